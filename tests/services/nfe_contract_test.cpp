// Contracts of the invoice client: an order and an invoice filled one level, a page of invoices in
// its envelope, and the company contracts whose wire names the two clients swap.
#include "services/nfe/nfe_client.h"
#include "trees.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kovra;
using namespace kovra::services::nfe;
using namespace kovra::soap::testing;
using soap::liveObjectCount;

namespace {

// Every contract and decimal field of an invoice set, and one item in each list of contracts: the
// invoice, 9 contracts, 29 decimals and 3 items.
std::unique_ptr<NotaFiscal4> invoice()
{
    // Contracts nested in the invoice stay unfilled, so each setter below adds exactly one object
    // to the count.
    auto n = make<NotaFiscal4>();
    n->setCanhoto(make<Canhoto2>());
    n->setContabilizacao(make<NotaFiscalContabilizacao2>());
    n->setDestinatario(make<Pessoa2>());
    n->setEmitente(make<Pessoa2>());
    n->setExpedidor(make<Pessoa2>());
    n->setRecebedor(make<Pessoa2>());
    n->setTomador(make<Pessoa2>());
    n->setTransportador(make<Empresa3>());
    n->setVeiculo(make<Veiculo2>());
    using N = NotaFiscal4;
    // The braces need setters of one identical signature, since a single type is deduced for the
    // whole list. A field of another type has to be set outside this loop.
    for (auto set : {&N::setAliquotaICMS,
                     &N::setBaseCalculoICMS,
                     &N::setBaseCalculoST,
                     &N::setCubagem,
                     &N::setKMRota,
                     &N::setMetroCubico,
                     &N::setPesoAferido,
                     &N::setPesoBruto,
                     &N::setPesoLiquido,
                     &N::setQuantidadePallets,
                     &N::setValor,
                     &N::setValorCOFINS,
                     &N::setValorComponenteAdValorem,
                     &N::setValorComponenteAdicionalEntrega,
                     &N::setValorComponenteDescarga,
                     &N::setValorComponenteFreteCrossDocking,
                     &N::setValorComponentePedagio,
                     &N::setValorDesconto,
                     &N::setValorFrete,
                     &N::setValorFreteLiquido,
                     &N::setValorICMS,
                     &N::setValorIPI,
                     &N::setValorImpostoImportacao,
                     &N::setValorOutros,
                     &N::setValorPIS,
                     &N::setValorST,
                     &N::setValorSeguro,
                     &N::setValorTotalProdutos,
                     &N::setVolumesTotal})
        (n.get()->*set)(decimal());
    // Each list receives a single item; the item counts as an object, the list around it does not.
    n->setContaineres(one<ArrayOfContainer>(make<Container2>()));
    n->setProdutos(one<ArrayOfProduto>(make<Produto2>()));
    n->setVolumes(one<ArrayOfVolume>(make<Volume2>()));
    return n;
}
// Comes to 42. It has to follow any change to invoice(), because the page test multiplies it by
// the number of invoices.
constexpr std::size_t invoiceObjects = 1 + 9 + 29 + 3;

} // namespace

TEST(NfeContract, OrderFilledOneLevelIsFreedWhole)
{
    const auto before = liveObjectCount();
    {
        // The order gets 22 contracts of its own, then 7 decimals and one item in each of 4 lists.
        // The contracts stay empty inside, which keeps the expected count a plain sum.
        auto p = make<Pedido2>();
        p->setCentroCusto(make<CentroCusto2>());
        p->setContainer(make<Container2>());
        p->setDestinatario(make<Pessoa2>());
        p->setDestino(make<Endereco2>());
        p->setEmbarcador(make<Pessoa2>());
        p->setEmpresaResponsavel(make<Empresa4>());
        p->setExpedidor(make<Pessoa2>());
        p->setOrigem(make<Endereco2>());
        p->setPortoDestino(make<Porto2>());
        p->setPortoOrigem(make<Porto2>());
        p->setPropostaComercial(make<PropostaComercial2>());
        p->setProvedorOS(make<Pessoa2>());
        p->setRecebedor(make<Pessoa2>());
        p->setRemetente(make<Pessoa2>());
        p->setTerminalPortoDestino(make<TerminalPorto2>());
        p->setTerminalPortoOrigem(make<TerminalPorto2>());
        p->setTomador(make<Pessoa2>());
        p->setTransportadoraEmitente(make<Empresa4>());
        // Takes the short company record, whereas the issuing carrier set just before and the
        // responsible company take Empresa4. The similar setter names don't show this difference.
        p->setTransportadoraEmitentePedido(make<Empresa3>());
        p->setValorFrete(make<FreteValor2>());
        p->setViagem(make<Viagem2>());
        p->setViagemLongoCurso(make<Viagem2>());
        for (auto set : {&Pedido2::setCubagemTotal, &Pedido2::setPercentualADValorem, &Pedido2::setPesoBruto,
                         &Pedido2::setValorDescarga, &Pedido2::setValorPedagio, &Pedido2::setValorTaxaDocumento,
                         &Pedido2::setValorTotalPaletes})
            (p.get()->*set)(decimal());
        p->setNotasFiscais(one<ArrayOfNotaFiscal2>(make<NotaFiscal3>()));
        p->setProdutos(one<ArrayOfCargaPedidoProduto>(make<CargaPedidoProduto2>()));
        p->setProdutosPedido(one<ArrayOfProduto>(make<Produto2>()));
        p->setTransbordo(one<ArrayOfTransbordo>(make<Transbordo2>()));
        // These are plain strings rather than contracts, so they add nothing to the object count.
        p->setCNPJsDestinatariosNaoAutorizados({"00000000000191"});
        // The sum is 34: the order, its contracts, its decimals and the four list items.
        EXPECT_EQ(liveObjectCount(), before + 1 + 22 + 7 + 4);
        // The order's invoices are the load-side contract (NotaFiscal3), not the shipper's NotaFiscal4.
        EXPECT_EQ(&p->NotasFiscais()[0]->classInfo(), &typeinfo::NotaFiscal3);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(NfeContract, PageOfInvoicesInItsEnvelopeIsFreedWhole)
{
    const auto before = liveObjectCount();
    {
        auto envelope = make<RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2>();
        auto page = make<PaginacaoOfNotaFiscal6G1AQy_Sx2>();
        // This list holds NotaFiscal4 entries, while the order's list is an ArrayOfNotaFiscal2 of
        // NotaFiscal3.
        ArrayOfNotaFiscal itens;
        itens.append(invoice());
        itens.append(invoice());
        page->setItens(std::move(itens));
        envelope->setObjeto(std::move(page));
        // The envelope and the page make 2 and the two invoices 84, so 86 objects are expected.
        EXPECT_EQ(liveObjectCount(), before + 2 + 2 * invoiceObjects);
        // An invoice cannot be handed to a second page while the first holds it.
        std::unique_ptr<NotaFiscal4> alias(envelope->Objeto()->Itens()[0]);
        ArrayOfNotaFiscal other;
        // The pointer in alias is a second owner of an invoice the first page still holds. The
        // append has to refuse it, and alias has to be released before it leaves the scope, or its
        // destructor would delete an invoice that the page deletes as well.
        EXPECT_THROW(other.append(std::move(alias)), soap::OwnershipError);
        (void)alias.release(); // still the first page's
        // The refused invoice must not have been left behind in the second list.
        EXPECT_TRUE(other.empty());
        // A page with an empty list frees nothing but itself.
        envelope->Objeto()->setItens(ArrayOfNotaFiscal{});
        // Replacing the list frees the two old invoices at once, so the count falls from 86 to the
        // envelope and the page before either of them is destroyed.
        EXPECT_EQ(liveObjectCount(), before + 2);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(NfeContract, CompanyContractsOfTheTwoNamespaces)
{
    // Empresa3 is the short company record, Empresa4 the full one with its certificate data.
    EXPECT_EQ(typeinfo::Empresa3.propertyCount, 19u);
    EXPECT_EQ(typeinfo::Empresa4.propertyCount, 37u);
    // Looking up a property the contract doesn't have gives null, so these checks show which
    // record carries which field: the short one has Certificado but no SenhaCertificado.
    EXPECT_NE(typeinfo::Empresa3.property("Certificado"), nullptr);
    EXPECT_NE(typeinfo::Empresa4.property("SenhaCertificado"), nullptr);
    EXPECT_EQ(typeinfo::Empresa3.property("SenhaCertificado"), nullptr);
    const auto before = liveObjectCount();
    {
        auto e = make<Empresa3>();
        e->setCertificado(make<Certificado2>());
        // The certificate has to be set on the company first, because the dates are reached
        // through the company's getter and end up in the object it already owns.
        e->Certificado()->setDataInicio(std::make_unique<soap::DateTime>());
        e->Certificado()->setDataFim(std::make_unique<soap::DateTime>());
        e->setDadosBancarios(make<DadosBancarios2>());
        e->DadosBancarios()->setPortadorConta(make<Pessoa2>());
        e->setEndereco(make<Endereco2>());
        // Seven objects: the company, its certificate with two dates, the bank data with its
        // account holder, and the address.
        EXPECT_EQ(liveObjectCount(), before + 7);
    }
    EXPECT_EQ(liveObjectCount(), before);
}
