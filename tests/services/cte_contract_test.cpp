// Contracts of the transport-document client: ownership of whole document trees, refused cycles,
// replaced objects handed back. Every object is counted (and LeakSanitizer watches the sanitizer
// build): after each tree the live count is back at its baseline.
#include "services/cte/cte_client.h"
#include "trees.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kovra;
using namespace kovra::services::cte;
using namespace kovra::soap::testing;
using soap::liveObjectCount;

namespace {

std::unique_ptr<soap::DateTime> when() { return std::make_unique<soap::DateTime>(2024, 2, 29, 23, 59, 59, 0); }

// A vehicle with a trailer that has a trailer of its own: 3 vehicles, each with a model.
std::unique_ptr<Veiculo2> vehicleTrain()
{
    std::unique_ptr<Veiculo2> last;
    for (int i = 0; i < 3; ++i) {
        auto v = make<Veiculo2>();
        v->setModelo(make<Modelo2>());
        if (last)
            v->setReboques(one<ArrayOfVeiculo>(std::move(last)));
        last = std::move(v);
    }
    return last;
}
constexpr std::size_t vehicleTrainObjects = 6;

// A web-service document with every contract and decimal field set and one item in each list of
// contracts: the document, its 14 contracts, 23 decimals and 6 list items, and the vehicle train
// in place of a plain vehicle.
std::unique_ptr<CTe4> webServiceDocument()
{
    auto c = make<CTe4>();
    c->setCentroResultado(make<CentroResultado3>());
    c->setCentroResultadoDestinatario(make<CentroResultado3>());
    c->setCentroResultadoEscrituracao(make<CentroResultado3>());
    c->setDestinatario(make<Pessoa2>());
    c->setExpedidor(make<Pessoa2>());
    c->setRecebedor(make<Pessoa2>());
    c->setRemetente(make<Pessoa2>());
    c->setTomador(make<Pessoa2>());
    c->setTransportadoraEmitente(make<Empresa2>());
    c->setLocalidadeFimPrestacao(make<Localidade2>());
    c->setLocalidadeInicioPrestacao(make<Localidade2>());
    c->setTipoOperacao(make<TipoOperacao2>());
    c->setValorFrete(make<FreteValor2>());
    c->setVeiculo(vehicleTrain());
    for (auto set : {&CTe4::setAliquotaCofins,
                     &CTe4::setAliquotaISS,
                     &CTe4::setAliquotaIcmsDestinatario,
                     &CTe4::setAliquotaIcmsPobreza,
                     &CTe4::setAliquotaIcmsRemetente,
                     &CTe4::setAliquotaPis,
                     &CTe4::setPercentualIcmsDestinatario,
                     &CTe4::setPercentualIcmsRemetente,
                     &CTe4::setPeso,
                     &CTe4::setPesoCubado,
                     &CTe4::setPesoFaturado,
                     &CTe4::setValorBaseIcms,
                     &CTe4::setValorBaseIcmsDestinatario,
                     &CTe4::setValorBaseIcmsPobreza,
                     &CTe4::setValorBaseIcmsRemetente,
                     &CTe4::setValorIcmsDestinatario,
                     &CTe4::setValorIcmsPobreza,
                     &CTe4::setValorIcmsReduzido,
                     &CTe4::setValorIcmsRemetente,
                     &CTe4::setValorIss,
                     &CTe4::setValorReducao,
                     &CTe4::setValorTaxaFeeder,
                     &CTe4::setValorTotalMercadoria})
        (c.get()->*set)(decimal());
    c->setContaineres(one<ArrayOfContainer>(make<Container2>()));
    c->setContasContabeis(one<ArrayOfContaContabil>(make<ContaContabil2>()));
    c->setDocumentos(one<ArrayOfDocumentosCTe>(make<DocumentosCTe2>()));
    c->setDocumentosAnterior(one<ArrayOfCTeAnterior>(make<CTeAnterior2>()));
    c->setMotoristas(one<ArrayOfMotorista>(make<Motorista4>()));
    c->setObservacoesContribuinte(one<ArrayOfObservacao2>(make<Observacao4>()));
    c->setProtocolosDePedidos({7, 8, 9}); // plain integers: nothing to own
    return c;
}
constexpr std::size_t webServiceDocumentObjects = 1 + 13 + vehicleTrainObjects + 23 + 6;

// A shipper-side document with every contract, decimal and date-time field set and one item in each
// of its 11 lists of contracts.
std::unique_ptr<CTe3> shipperDocument()
{
    auto c = make<CTe3>();
    c->setCTeAnulacao(make<CTeAnulacao2>());
    c->setCTeComplementar(make<CTeComplementar4>());
    c->setCTeSubstituicao(make<CTeSubstituicao2>());
    c->setDuplicata(make<Duplicata2>());
    c->setEmitente(make<Empresa2>());
    c->setDestinatario(make<Pessoa2>());
    c->setExpedidor(make<Pessoa2>());
    c->setRecebedor(make<Pessoa2>());
    c->setRemetente(make<Pessoa2>());
    c->setTomador(make<Pessoa2>());
    c->setInformacaoCarga(make<InformacaoCarga2>());
    c->setInformacaoModal(make<InformacaoModal2>());
    c->setLocalidadeFimPrestacao(make<Localidade2>());
    c->setLocalidadeInicioPrestacao(make<Localidade2>());
    c->setModalAereo(make<ModalAereo2>());
    c->setModalAquaviario(make<ModalAquaviario2>());
    c->setModalDutoviario(make<ModalDutoviario2>());
    c->setModalFerroviario(make<ModalFerroviario2>());
    c->setModalMultimodal(make<ModalMultimodal2>());
    c->setModalRodoviario(make<ModalRodoviario2>());
    c->setObservacoesGeral(make<Observacao3>());
    c->setValorFrete(make<FreteValor2>());
    c->setDataCancelamento(when());
    c->setDataEmissao(when());
    c->setPesoTotal(decimal());
    c->setContainers(one<ArrayOfModalAquaviarioContainer>(make<ModalAquaviarioContainer2>()));
    c->setDocumentosAnteriores(one<ArrayOfDocumentoAnterior>(make<DocumentoAnterior2>()));
    c->setDocumentosAnterioresDePapel(one<ArrayOfDocumentoAnteriorPapel>(make<DocumentoAnteriorPapel2>()));
    c->setNFEs(one<ArrayOfNFe>(make<NFe2>()));
    c->setNotasFiscais(one<ArrayOfNotaFiscal>(make<NotaFiscal2>()));
    c->setObservacoesContribuinte(one<ArrayOfObservacao>(make<Observacao3>()));
    c->setObservacoesFisco(one<ArrayOfObservacao>(make<Observacao3>()));
    c->setOutrosDocumentos(one<ArrayOfOutroDocumento>(make<OutroDocumento2>()));
    c->setProdutosPerigosos(one<ArrayOfProdutoPerigoso>(make<ProdutoPerigoso2>()));
    c->setQuantidadesCarga(one<ArrayOfQuantidadeCarga>(make<QuantidadeCarga2>()));
    c->setSeguros(one<ArrayOfSeguro>(make<Seguro2>()));
    return c;
}
constexpr std::size_t shipperDocumentObjects = 1 + 22 + 2 + 1 + 11;

} // namespace

TEST(CteContract, PageEnvelopeOfWebServiceDocumentsIsFreedWhole)
{
    const auto before = liveObjectCount();
    {
        auto envelope = make<RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2>();
        auto page = make<PaginacaoOfCTepIzbOyUQ2>();
        ArrayOfCTe itens;
        for (int i = 0; i < 3; ++i)
            itens.append(webServiceDocument());
        itens.append(nullptr);      // a nil item
        itens.append(make<CTe2>()); // an element class object as item
        page->setItens(std::move(itens));
        page->setNumeroTotalDeRegistro(5);
        envelope->setObjeto(std::move(page));
        EXPECT_EQ(liveObjectCount(), before + 2 + 3 * webServiceDocumentObjects + 1);
        EXPECT_EQ(envelope->Objeto()->Itens()[0]->owner(), envelope->Objeto()); // the page holds its items
        EXPECT_EQ(envelope->Objeto()->owner(), envelope.get());
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CteContract, EndorsementHoldingAWholeShipperDocumentIsFreedWhole)
{
    const auto before = liveObjectCount();
    {
        auto dados = make<DadosAverbacao2>();
        auto apolice = make<ApoliceSeguro2>();
        apolice->setDataUltimoAlerta(when());
        apolice->setInicioVigencia(when());
        apolice->setFimVigencia(when());
        apolice->setEmpresa(make<Empresa2>());
        apolice->setGrupoPessoa(make<GrupoPessoa2>());
        apolice->setPessoa(make<Pessoa2>());
        apolice->setSeguradora(make<Seguradora2>());
        apolice->setValorLimiteApolice(decimal());
        dados->setApoliceSeguroAverbacao(std::move(apolice));
        dados->setCTe(shipperDocument());
        dados->setDataRetorno(when());
        for (auto set : {&DadosAverbacao2::setAdicional, &DadosAverbacao2::setDesconto, &DadosAverbacao2::setIOF,
                         &DadosAverbacao2::setPercentual})
            (dados.get()->*set)(decimal());
        EXPECT_EQ(liveObjectCount(), before + 1 + 1 + 8 + shipperDocumentObjects + 1 + 4);

        // A list of endorsements in its envelope, as the endorsement search returns it.
        auto envelope = make<RetornoOfArrayOfDadosAverbacao_S2VakUsz2>();
        envelope->setObjeto(one<ArrayOfDadosAverbacao>(std::move(dados)));
        envelope->Objeto()[0]->setCTe(shipperDocument()); // the first document is handed back and dropped
        EXPECT_EQ(liveObjectCount(), before + 1 + 1 + 1 + 8 + shipperDocumentObjects + 1 + 4);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CteContract, PersonAndBankDataNestThreeDeepButNeverInACycle)
{
    const auto before = liveObjectCount();
    {
        // Pessoa2 -> DadosBancarios2 -> PortadorConta Pessoa2 -> ... three levels deep.
        auto root = make<Pessoa2>();
        Pessoa2* person = root.get();
        std::vector<DadosBancarios2*> accounts;
        for (int depth = 0; depth < 3; ++depth) {
            auto conta = make<DadosBancarios2>();
            conta->setBanco(make<Banco2>());
            accounts.push_back(conta.get());
            person->setDadosBancarios(std::move(conta));
            auto holder = make<Pessoa2>();
            Pessoa2* next = holder.get();
            accounts.back()->setPortadorConta(std::move(holder));
            person = next;
        }
        EXPECT_EQ(liveObjectCount(), before + 1 + std::size_t{3} * 3);
        EXPECT_EQ(accounts[2]->PortadorConta()->owner(), accounts[2]);

        // The root, or a holder further up, cannot become the holder of an account beneath it.
        EXPECT_THROW(accounts[2]->setPortadorConta(std::move(root)), soap::OwnershipError);
        ASSERT_NE(root, nullptr); // still the caller's
        EXPECT_FALSE(accounts[2]->PortadorConta() == root.get());
        auto taken = accounts[0]->setPortadorConta(nullptr); // handed back: the holder and all beneath it
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->owner(), nullptr);
        EXPECT_THROW(accounts[1]->setPortadorConta(std::move(taken)), soap::OwnershipError); // its own subtree
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(liveObjectCount(), before + 1 + std::size_t{3} * 3);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CteContract, VehicleCannotBeItsOwnTrailer)
{
    const auto before = liveObjectCount();
    {
        auto train = vehicleTrain();
        Veiculo2* lastTrailer = train->Reboques()[0]->Reboques()[0];
        // The head of the train as the trailer of its own last trailer: refused, nothing changes.
        ArrayOfVeiculo loop;
        loop.append(std::move(train));
        EXPECT_THROW(lastTrailer->setReboques(std::move(loop)), soap::OwnershipError);
        EXPECT_TRUE(lastTrailer->Reboques().empty());
        EXPECT_EQ(loop.size(), 1u); // NOLINT(bugprone-use-after-move): a refused set leaves it with the caller
        EXPECT_EQ(liveObjectCount(), before + vehicleTrainObjects);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CteContract, ReplacedNestedObjectIsHandedBackOrFreed)
{
    const auto before = liveObjectCount();
    auto doc = make<CTe4>();
    doc->setVeiculo(vehicleTrain());
    doc->setVeiculo(vehicleTrain()); // the first train is handed back and dropped
    EXPECT_EQ(liveObjectCount(), before + 1 + vehicleTrainObjects);
    auto kept = doc->setVeiculo(make<Veiculo2>());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->owner(), nullptr); // free to go elsewhere
    auto titulo = make<Titulo2>();
    titulo->setCTe(make<CTe4>());
    titulo->CTe()->setVeiculo(std::move(kept));
    EXPECT_EQ(titulo->CTe()->Veiculo()->owner(), titulo->CTe());
    EXPECT_EQ(liveObjectCount(), before + 1 + 1 + 1 + 1 + vehicleTrainObjects);
    doc.reset();
    titulo.reset();
    EXPECT_EQ(liveObjectCount(), before);
}
