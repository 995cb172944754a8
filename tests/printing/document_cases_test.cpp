// One document covers one truck and says what its orders shipped, and nothing else: each of the
// 38 exports, prepared as the host prepares the window, on a three-order shipment with a
// cancelled invoice, a product never invoiced and two orders' observations, and on the orders a
// document must refuse (two shipping lists, two companies, only a cancelled invoice, edible and
// inedible products on a form of one class). The boxes a document marks are the boxes of the rows
// it prints.
#include "print_exports.h"
#include "printing_test_support.h"

#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "printing/lot_marking_block.h"

#include <set>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::DemoPrint;
using kovra::printing::test::Exportacao;
using kovra::printing::test::kExportacoes;

namespace {

const char* const kObservacao7001 = "PRODUTO MANTIDO ENTRE 0 E 4 GRAUS.";
const char* const kObservacao7002 = "LOTE EXPORTACAO 7002";

// The exports whose procedures mark the shipped lots (the others mark none).
const std::set<std::string> kMarcam = {
    "ex_impressao_certificado_sanitario_marunde",
    "ex_impressao_certificado_sanitario_marunde_ferlisco",
    "ex_impressao_certificado_sanitario_marunde_dravana",
    "ex_ImpressaoCertificadoSanitarioMarundeSolmaro",
    "ex_impressao_certificado_sanitario_nuvrale",
    "ex_impressao_certificado_sanitario_tilbaro",
    "ex_impressao_guia_transito_holvera",
    "ex_impressao_guia_transito_marunde",
    "ex_impressao_guia_transito_marunde_ferlisco",
    "ex_ImpressaoGuiaTransitoMarundeSolmaro",
    "ex_impressao_certificado_sanitario_kestoval",
    "ex_ImpressaoGuiaTransitoKestoval",
    "ex_impressao_certificado_sanitario_jastrel",
    "ex_impressao_guia_transito_jastrel",
    "ex_impressao_certificado_sanitario_grenvik",
    "ex_impressao_guia_transito_grenvik",
    "ex_ImpressaoGuiaTransitoQuillam",
    "ex_impressao_guia_transito_quillam_corvath",
    "ex_impressao_guia_transito_solmaro",
    "ex_impressao_certificado_sanitario_ruskard",
    "ex_impressao_guia_transito_ruskard",
    "ex_impressao_certificado_sanitario_stelvane",
    "ex_impressao_guia_transito_stelvane",
};

// The exports whose form is chosen by the product class (edible or inedible): the full layouts
// and the Kestoval certificate.
const std::set<std::string> kFormaPorClasse = {
    "ex_impressao_certificado_sanitario_marunde",
    "ex_impressao_certificado_sanitario_marunde_ferlisco",
    "ex_impressao_certificado_sanitario_marunde_dravana",
    "ex_ImpressaoCertificadoSanitarioMarundeSolmaro",
    "ex_impressao_certificado_sanitario_nuvrale",
    "ex_impressao_certificado_sanitario_tilbaro",
    "ex_impressao_guia_transito_holvera",
    "ex_impressao_guia_transito_marunde",
    "ex_impressao_guia_transito_marunde_ferlisco",
    "ex_ImpressaoGuiaTransitoMarundeSolmaro",
    "ex_impressao_certificado_sanitario_kestoval",
};

const char* const kSeboNoComestivel =
    "Produtos não comestíveis não podem sair no mesmo documento que os comestíveis: SEBO BOVINO INDUSTRIAL.";
const char* const kPicanhaNoNaoComestivel =
    "Produtos comestíveis não podem sair no mesmo documento que os não comestíveis: PICANHA BOVINA RESFRIADA.";

// The forms that print no order's observation: the body memo alone (Pindoro, Traskel, the
// Velmora guide, Jastrel, the stand-alone pair), or the order's only under the METODO_C billing
// (the Grenvik certificate, the Quillam, QuillamCorvath and Grenvik guides); the demo plant bills
// by METODO_A.
const std::set<std::string> kSemObservacaoDoPedido = {
    "ex_impressao_certificado_sanitario_avulso_velmora",
    "ex_impressao_certificado_sanitario_grenvik",
    "ex_impressao_certificado_sanitario_jastrel",
    "ex_impressao_certificado_sanitario_pindoro",
    "ex_impressao_certificado_sanitario_traskel",
    "ex_impressao_guia_transito_avulso_velmora",
    "ex_impressao_guia_transito_grenvik",
    "ex_impressao_guia_transito_jastrel",
    "ex_impressao_guia_transito_pindoro",
    "ex_ImpressaoGuiaTransitoQuillam",
    "ex_impressao_guia_transito_quillam_corvath",
    "ex_impressao_guia_transito_traskel",
    "ex_impressao_guia_transito_zambrel",
};

// The boxes of the three-order shipment's printed rows that carry the plant's SIF: 7001's
// PICANHA (1, 2) and CONTRAFILE (3), 7002's ACEM (4; box 5 is the sister plant's), 7013's
// PICANHA (31). The demo's inedible tallow travels on order 7004 (box 6), under its own form.
const std::set<std::int64_t> kCaixasDasLinhas = {1, 2, 3, 4, 31};

struct Documento {
    bool impresso = false;
    std::string recusa;                 // the host's refusal (OperatorError), if any
    std::vector<std::string> mensagens; // the library's messages to the operator
    std::string paginas;                // every page, a form feed between two
    std::string serie, horaLacre;       // the host's series and seal time edits
    std::vector<std::string> sifs;      // the window's SIF list
    std::set<std::int64_t> marcadas;    // boxes carrying the document's number after the print
};

class DocumentoDoEmbarque : public DemoPrint,
                            public ::testing::WithParamInterface<std::tuple<Exportacao, kovra::test::Engine>> {
protected:
    kovra::test::Engine engine() const override { return std::get<1>(GetParam()); }
    static const Exportacao& exportacao() { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        DemoPrint::SetUp();
        const char* const caixa =
            "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO,"
            " QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, EXPEDIDO, CANCELADO,"
            " TIPO_DOCUMENTO, NUMERO_DOCUMENTO) VALUES (:ID, :CAIXA, :PRODUTO, 1, 10, 1, TO_DATE('12/12/2026',"
            " 'DD/MM/YYYY'), TO_DATE('26/01/2027', 'DD/MM/YYYY'), :LOTE, :SIF, 1, 0, :TIPO, :NUMERO)";
        auto itemComCaixas = [&](std::int64_t item, std::int64_t pedido, std::int64_t produto,
                                 const std::vector<std::tuple<int, std::string, bool>>& caixas) {
            base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,"
                          " SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:ITEM, :PEDIDO, :PRODUTO, 1, 10)",
                          {{"ITEM", item}, {"PEDIDO", pedido}, {"PRODUTO", produto}});
            base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
                          " QUANTIDADE, PESO, FATURADO) VALUES (:LOTE, :ITEM, 1, 10, 1)",
                          {{"LOTE", item}, {"ITEM", item}});
            for (const auto& [id, sif, marcada] : caixas)
                base->execute(caixa, {{"ID", id},
                                      {"CAIXA", "000009" + std::to_string(id)},
                                      {"PRODUTO", produto},
                                      {"LOTE", item},
                                      {"SIF", sif},
                                      {"TIPO", marcada ? db::Value(std::string("G")) : db::Value()},
                                      {"NUMERO", marcada ? db::Value(std::int64_t{77}) : db::Value()}});
        };
        auto pedido = [&](std::int64_t numero, int empresa, int cliente, int romaneio, const char* observacao) {
            base->execute(
                "INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                " SEQUENCIAL_ROMANEIO, SITUACAO, EXPEDIDO, OBSERVACAO_CERTIFICADO) VALUES (:P, :P, :E, :C,"
                " :R, 'F', 1, :O)",
                {{"P", numero},
                 {"E", empresa},
                 {"C", cliente},
                 {"R", romaneio},
                 {"O", observacao ? db::Value(std::string(observacao)) : db::Value()}});
        };
        auto nota = [&](std::int64_t id, int numero, int empresa, std::int64_t doPedido, int romaneio,
                        const char* situacao, std::int64_t produto) {
            base->execute("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA,"
                          " CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO, DATA_SAIDA,"
                          " MARCA) VALUES (:ID, :N, '1', :E, 3001, :P, :R, :S, TO_DATE('15/12/2026', 'DD/MM/YYYY'),"
                          " TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'VALE VERDE')",
                          {{"ID", id},
                           {"N", numero},
                           {"E", empresa},
                           {"P", doPedido},
                           {"R", romaneio},
                           {"S", std::string(situacao)}});
            base->execute("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                          " QUANTIDADE, PESO) VALUES (:ID, :PRODUTO, 1, 10)",
                          {{"ID", id}, {"PRODUTO", produto}});
        };

        // The three-order shipment on shipping list 500 (truck ABC1D23, seal 0012345, left at 18:30).
        base->execute("UPDATE KOVRA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = :O WHERE SEQUENCIAL_PEDIDO = 7002",
                      {{"O", std::string(kObservacao7002)}});
        pedido(7013, 1, 3001, 500, kObservacao7001); // 7001's observation again: printed once
        itemComCaixas(70131, 7013, 101, {{31, "1234", false}});
        nota(9013, 1513, 1, 7013, 500, "G", 101);
        // 7001's ACEM only on a cancelled invoice; 7002's PICANHA never invoiced (box 35 keeps
        // the guide it had).
        itemComCaixas(70013, 7001, 103, {{32, "8888", false}, {34, "1234", false}});
        nota(9005, 1499, 1, 7001, 500, "C", 103);
        itemComCaixas(70023, 7002, 101, {{33, "9999", false}, {35, "1234", true}});

        // Orders a document refuses with 7001: another truck's, another company's, and one whose
        // only invoice was cancelled.
        base->execute("INSERT INTO KOVRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, NUMERO_ROMANEIO, CODIGO_EMPRESA,"
                      " LOCAL_EXPEDICAO, CODIGO_VEICULO, PLACA_VEICULO, NUMERO_LACRE, DATA_SAIDA) VALUES (501, 501, 1,"
                      " 'A', 1, 'XYZ9Z99', '0099999', TO_DATE('15/12/2026 19:10', 'DD/MM/YYYY HH24:MI'))");
        pedido(7093, 1, 3002, 501, nullptr);
        itemComCaixas(70931, 7093, 104, {{93, "1234", false}});
        nota(9093, 1593, 1, 7093, 501, "G", 104);
        pedido(7094, 2, 3001, 500, nullptr);
        itemComCaixas(70941, 7094, 103, {{94, "5678", false}});
        nota(9094, 1594, 2, 7094, 500, "G", 103);
        pedido(7095, 1, 3001, 500, nullptr);
        itemComCaixas(70951, 7095, 102, {{95, "1234", false}});
        nota(9095, 1595, 1, 7095, 500, "C", 102);
    }

    // The document of the orders through the export, in one transaction as the host prints it.
    Documento imprime(const std::vector<std::int64_t>& pedidos)
    {
        const Exportacao& e = exportacao();
        const host::PerfilImpressao* perfil = host::perfilImpressao(e.exportacao);
        Documento d;
        mensagens.clear();
        auto guardaPaginas = [&](const textprint::TextReport& r) {
            for (int p = 1; p <= r.PaginaAtual(); ++p)
                d.paginas += (p > 1 ? "\f" : "") + r.Pagina(p).toText();
        };
        db::Transaction tx = session->startTransaction();
        try {
            if (e.imprimeAvulso) {
                TF_CertificadoInspecaoAvulsa a;
                host::DocumentoCertificado doc;
                doc.pedidos = pedidos;
                doc.numeroDocumento = 555;
                host::aplicaPerfil(a, *perfil);
                host::preparaJanelaAvulsa(a, doc, session);
                d.serie = a.Edit9.Text;
                d.horaLacre = a.Edit5.Text;
                e.imprimeAvulso(&a);
                guardaPaginas(a.RDprint1);
            } else {
                auto f = std::make_unique<TF_CertificadoInspecao>();
                host::configuraJanelaHost(*f);
                host::DocumentoCertificado doc;
                doc.pedidos = pedidos;
                doc.guia = perfil->guia;
                doc.relatorio = perfil->relatorio;
                doc.numeroDocumento = 555;
                host::aplicaPerfil(*f, *perfil);
                host::preparaJanela(*f, doc, session);
                d.serie = f->edSerie.Text;
                d.horaLacre = f->AdrockDateTimeEdit3.Time != 0.0 ? HoraLonga(f->AdrockDateTimeEdit3.Time) : "";
                for (f->Q_SIF.first(); !f->Q_SIF.eof(); f->Q_SIF.next())
                    d.sifs.push_back(f->Q_SIF.fieldByName("SIF").asString());
                e.imprime(f.get());
                guardaPaginas(perfil->relatorio == 2 ? f->RDprint2 : f->RDprint1);
            }
            tx.commit();
            d.impresso = true;
        } catch (const SilentAbort&) {
            tx.rollback();
        } catch (const OperatorError& erro) {
            tx.rollback();
            d.recusa = erro.what();
        }
        d.mensagens = mensagens;
        for (const auto& r :
             base->execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 555").rows)
            d.marcadas.insert(static_cast<std::int64_t>(std::stod(db::valueToString(r[0]))));
        return d;
    }
};

TEST_P(DocumentoDoEmbarque, OrdersADocumentCannotCoverAreRefusedAndNothingIsMarked)
{
    struct Caso {
        const char* nome;
        std::vector<std::int64_t> pedidos;
        const char* recusa;   // the host's refusal
        const char* mensagem; // or the library's message
        // Refused only where the product class picks the form; a form for both classes prints it.
        bool soNaFormaPorClasse = false;
    } const casos[] = {
        {"two shipping lists", {7001, 7093}, "Os pedidos selecionados são de romaneios diferentes.", nullptr},
        {"two companies", {7001, 7094}, "Os pedidos selecionados são de empresas diferentes.", nullptr},
        {"only a cancelled invoice", {7095}, nullptr, "Não há produtos para imprimir!"},
        // The first row's order (7001) makes the document edible; 7004's tallow cannot go on it.
        {"an inedible product on the edible form", {7001, 7004}, nullptr, kSeboNoComestivel, true},
        // The first row's order (7004) makes it inedible, and 7013's PICANHA cannot go on that one;
        // the Kestoval certificate takes the edible form whenever the orders have an edible product.
        {"an edible product on the inedible form",
         {7004, 7013},
         nullptr,
         exportacao().exportacao == std::string("ex_impressao_certificado_sanitario_kestoval")
             ? kSeboNoComestivel
             : kPicanhaNoNaoComestivel,
         true},
    };
    const bool formaPorClasse = kFormaPorClasse.count(exportacao().exportacao) > 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Documento d = imprime(c.pedidos);
        if (c.soNaFormaPorClasse && !formaPorClasse) {
            EXPECT_TRUE(d.impresso) << d.recusa;
            EXPECT_EQ(d.mensagens, std::vector<std::string>{});
            continue;
        }
        EXPECT_FALSE(d.impresso);
        EXPECT_EQ(d.recusa, c.recusa ? c.recusa : "");
        EXPECT_EQ(d.mensagens, c.mensagem ? std::vector<std::string>{c.mensagem} : std::vector<std::string>{});
        EXPECT_EQ(d.marcadas, std::set<std::int64_t>{});
    }
}

TEST_P(DocumentoDoEmbarque, TheThreeOrderShipmentPrintsWhatItsOrdersShipped)
{
    const Documento d = imprime({7001, 7002, 7013});
    ASSERT_TRUE(d.impresso) << d.recusa;
    EXPECT_EQ(d.mensagens, std::vector<std::string>{});
    // The edits the host fills: the invoices' series, the truck's departure as the seal time.
    EXPECT_EQ(d.serie, "1");
    EXPECT_EQ(d.horaLacre, "18:30:00");
    // The SIF list is the printed rows' plants: neither the cancelled invoice's box (8888) nor the
    // never invoiced product's (9999).
    if (!exportacao().imprimeAvulso) {
        EXPECT_EQ(d.sifs, (std::vector<std::string>{"1234", "5678"}));
    }
    EXPECT_EQ(d.paginas.find("00:00:00"), std::string::npos) << d.paginas;
    EXPECT_NE(d.paginas.find("18:30:00"), std::string::npos) << d.paginas;
    // Every order's instruction, or none where the form prints no order's observation.
    // Words as read: a justified line's blanks and a piece's line end count as one blank.
    std::string palavras;
    for (char c : d.paginas)
        if (!(c == ' ' || c == '\n' || c == '\f') || (!palavras.empty() && palavras.back() != ' '))
            palavras += c == '\n' || c == '\f' ? ' ' : c;
    const bool obs7001 = palavras.find(kObservacao7001) != std::string::npos;
    const bool obs7002 = palavras.find(kObservacao7002) != std::string::npos;
    const bool semObservacao = kSemObservacaoDoPedido.count(exportacao().exportacao) > 0;
    EXPECT_EQ(obs7001, !semObservacao) << d.paginas;
    EXPECT_EQ(obs7002, !semObservacao) << d.paginas;
    // No SIF of a box the document does not print (a cancelled invoice's, a product never invoiced).
    EXPECT_EQ(d.paginas.find("8888"), std::string::npos) << d.paginas;
    EXPECT_EQ(d.paginas.find("9999"), std::string::npos) << d.paginas;
    // The boxes marked are those of the printed rows.
    if (kMarcam.count(exportacao().exportacao)) {
        EXPECT_EQ(d.marcadas, kCaixasDasLinhas);
    } else {
        EXPECT_EQ(d.marcadas, std::set<std::int64_t>{});
    }
    EXPECT_EQ(documentoDaCaixa(35), (std::pair<std::string, std::int64_t>{"G", 77})) << "a product never invoiced";
    EXPECT_EQ(documentoDaCaixa(34).second, -1) << "a cancelled invoice's product";
}

// The marks of a print beside those the per-row block gives each row of the document's report
// (the order and product of the row, the boxes of the own plant's SIF), on the three-order
// shipment made harder: an order's product on a cancelled and on a valid invoice, a product of two
// order items, a box of another plant on a printed row, a box already marked by another document.
class MarcacaoDoEmbarque : public DocumentoDoEmbarque {
protected:
    // The boxes the per-row block marks, row after row of the report the host prepares for the
    // orders, with document number 556; undone afterwards.
    std::set<std::int64_t> marcasLinhaALinha(const std::vector<std::int64_t>& pedidos)
    {
        const host::PerfilImpressao* perfil = host::perfilImpressao(exportacao().exportacao);
        std::set<std::int64_t> marcadas;
        db::Transaction tx = session->startTransaction();
        auto f = std::make_unique<TF_CertificadoInspecao>();
        host::configuraJanelaHost(*f);
        host::DocumentoCertificado doc;
        doc.pedidos = pedidos;
        doc.guia = perfil->guia;
        doc.relatorio = perfil->relatorio;
        doc.numeroDocumento = 556;
        host::aplicaPerfil(*f, *perfil);
        host::preparaJanela(*f, doc, session);
        db::Query bloco(session);
        bloco.setSql(BlocoMarcacaoLotes(true));
        for (f->Q_Relatorio.first(); !f->Q_Relatorio.eof(); f->Q_Relatorio.next()) {
            bloco.paramByName("SEQUENCIAL_PEDIDO")
                .setAsInteger(f->Q_Relatorio.fieldByName("SEQUENCIAL_PEDIDO").asInteger());
            bloco.paramByName("SEQUENCIAL_PRODUTO")
                .setAsInteger(f->Q_Relatorio.fieldByName("SEQUENCIAL_PRODUTO").asInteger());
            bloco.paramByName("TIPO_DOCUMENTO").setAsString("C");
            bloco.paramByName("NUMERO_DOCUMENTO").setAsInteger(556);
            bloco.execSql();
        }
        for (const auto& r :
             base->execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 556").rows)
            marcadas.insert(static_cast<std::int64_t>(std::stod(db::valueToString(r[0]))));
        tx.rollback();
        return marcadas;
    }
};

TEST_P(MarcacaoDoEmbarque, APrintMarksTheBoxesThePerRowBlockMarksForEachOfItsRows)
{
    // 7013's CONTRAFILE on a cancelled and on a valid invoice, in two order items (boxes 36, 37),
    // with a box of the sister plant (38) and one another document marked (39).
    base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO,"
                  " QUANTIDADE, PESO) SELECT 70130 + N, 7013, 102, 1, 10 FROM (SELECT 2 N FROM DUAL UNION ALL"
                  " SELECT 3 FROM DUAL)");
    base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE,"
                  " PESO, FATURADO) SELECT SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_ITEM_PEDIDO, 1, 10, 1"
                  " FROM KOVRA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO IN (70132, 70133)");
    struct Caixa {
        int id;
        std::int64_t lote;
        const char* sif;
        bool marcada;
    } const caixas[] = {
        {36, 70132, "1234", false}, {37, 70133, "1234", false}, {38, 70133, "5678", false}, {39, 70132, "1234", true}};
    for (const Caixa& c : caixas)
        base->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
                      " CODIGO_EMPRESA, PESO, QUANTIDADE, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, EXPEDIDO, CANCELADO,"
                      " TIPO_DOCUMENTO, NUMERO_DOCUMENTO) VALUES (:ID, :CAIXA, 102, 1, 10, 1, :LOTE, :SIF, 1, 0, :TIPO,"
                      " :NUMERO)",
                      {{"ID", c.id},
                       {"CAIXA", "000009" + std::to_string(c.id)},
                       {"LOTE", c.lote},
                       {"SIF", std::string(c.sif)},
                       {"TIPO", c.marcada ? db::Value(std::string("G")) : db::Value()},
                       {"NUMERO", c.marcada ? db::Value(std::int64_t{77}) : db::Value()}});
    for (const auto& [nota, numero, situacao] : {std::tuple{9014, 1514, "C"}, std::tuple{9015, 1515, "I"}}) {
        base->execute("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA,"
                      " CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO, MARCA)"
                      " VALUES (:ID, :N, '1', 1, 3001, 7013, 500, :S, TO_DATE('15/12/2026', 'DD/MM/YYYY'),"
                      " 'VALE VERDE')",
                      {{"ID", nota}, {"N", numero}, {"S", std::string(situacao)}});
        base->execute("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                      " QUANTIDADE, PESO) VALUES (:ID, 102, 1, 10)",
                      {{"ID", nota}});
    }

    const std::vector<std::int64_t> pedidos = {7001, 7002, 7013};
    const std::set<std::int64_t> linhaALinha = marcasLinhaALinha(pedidos);
    std::set<std::int64_t> esperadas = kCaixasDasLinhas;
    esperadas.insert({36, 37, 39});
    EXPECT_EQ(linhaALinha, esperadas);
    const Documento d = imprime(pedidos);
    ASSERT_TRUE(d.impresso) << d.recusa;
    EXPECT_EQ(d.marcadas, linhaALinha);
    EXPECT_EQ(documentoDaCaixa(38).second, -1) << "another plant's box";
    EXPECT_EQ(documentoDaCaixa(35), (std::pair<std::string, std::int64_t>{"G", 77})) << "a product never invoiced";
}

std::vector<Exportacao> exportacoesQueMarcam()
{
    std::vector<Exportacao> v;
    for (const Exportacao& e : kExportacoes)
        if (kMarcam.count(e.exportacao))
            v.push_back(e);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, MarcacaoDoEmbarque,
                         ::testing::Combine(::testing::ValuesIn(exportacoesQueMarcam()),
                                            ::testing::ValuesIn(kovra::test::kEngines)),
                         [](const auto& caso) {
                             return std::string(std::get<0>(caso.param).nome) + "_" +
                                    kovra::test::engineName(std::get<1>(caso.param));
                         });

INSTANTIATE_TEST_SUITE_P(Exportacoes, DocumentoDoEmbarque,
                         ::testing::Combine(::testing::ValuesIn(kExportacoes),
                                            ::testing::ValuesIn(kovra::test::kEngines)),
                         [](const auto& caso) {
                             return std::string(std::get<0>(caso.param).nome) + "_" +
                                    kovra::test::engineName(std::get<1>(caso.param));
                         });

} // namespace
