// What every print export prints must be the shipment's own data. One shipment holds the cases a
// sanitary document gets wrong most easily: a cancelled invoice on one of its orders, two clients
// with two destinations, a box produced by the sister plant, and invoices without an issue date.
// Each of the 38 exports prints it as the host prepares the window; its pages are compared with
// reviewed pages, checked for what must never appear, and written as PDF with every word inside
// the page.
#include "pdf_tools.h"
#include "print_exports.h"
#include "printing_test_support.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::DemoPrint;
using kovra::printing::test::Exportacao;
using kovra::printing::test::kExportacoes;

namespace {

QGuiApplication* aplicacao()
{
    static int argc = 1;
    static char name[] = "printing_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* a = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return a;
}

} // namespace

// The demo shipment (orders 7001 and 7002 of two clients; a box of order 7002 produced by the
// sister plant, SIF 5678) with a cancelled invoice 1499 on order 7001 (PICANHA, 2 units, 41,3 kg,
// issued the day before) and no issue date on the two valid invoices.
class RemessaComCasos : public DemoPrint {
protected:
    void SetUp() override
    {
        DemoPrint::SetUp();
        base->execute("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA,"
                      " CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO, DATA_SAIDA,"
                      " MARCA) VALUES (9005, 1499, '1', 1, 3001, 7001, 500, 'C', TO_DATE('14/12/2026', 'DD/MM/YYYY'),"
                      " TO_DATE('14/12/2026', 'DD/MM/YYYY'), 'VALE VERDE')");
        base->execute("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                      " PESO) VALUES (9005, 101, 2, 41.30)");
        base->execute(
            "UPDATE KOVRA_MAT.NOTA_SAIDA SET DATA_EMISSAO = NULL WHERE SEQUENCIAL_NOTA_SAIDA IN (9001, 9002)");
        const auto clientes = base->execute("SELECT C.RAZAO_SOCIAL, C.CIDADE || ' - ' || C.UF FROM KOVRA_VEN.PEDIDO P"
                                            "  JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                                            " WHERE P.SEQUENCIAL_PEDIDO IN (7001, 7002) ORDER BY P.SEQUENCIAL_PEDIDO");
        ASSERT_EQ(clientes.rows.size(), 2u);
        for (const auto& c : clientes.rows)
            partes.push_back({std::get<std::string>(c[0].storage()), std::get<std::string>(c[1].storage())});
        ASSERT_NE(partes[0].consignatario, partes[1].consignatario);
        ASSERT_NE(partes[0].destino, partes[1].destino);
    }

    // Prints the shipment (number 555) through the export as the host does; its report.
    const textprint::TextReport& imprime(const Exportacao& e)
    {
        const host::PerfilImpressao* perfil = host::perfilImpressao(e.exportacao);
        EXPECT_NE(perfil, nullptr) << e.exportacao;
        if (e.imprimeAvulso) {
            avulsa = std::make_unique<TF_CertificadoInspecaoAvulsa>();
            avulsa->RDprint1.OnErrorEvent = [this](const std::string& m) { recusas.push_back(m); };
            host::DocumentoCertificado doc;
            doc.pedidos = {7001, 7002};
            doc.numeroDocumento = 555;
            host::aplicaPerfil(*avulsa, *perfil);
            host::preparaJanelaAvulsa(*avulsa, doc, session);
            e.imprimeAvulso(avulsa.get());
            return avulsa->RDprint1;
        }
        f = janela(e.exportacao);
        textprint::TextReport& r = perfil->relatorio == 2 ? f->RDprint2 : f->RDprint1;
        r.OnErrorEvent = [this](const std::string& m) { recusas.push_back(m); };
        e.imprime(f.get());
        return r;
    }

    struct Partes {
        std::string consignatario, destino;
    };
    std::vector<Partes> partes; // of orders 7001 and 7002
    std::unique_ptr<TF_CertificadoInspecao> f;
    std::unique_ptr<TF_CertificadoInspecaoAvulsa> avulsa;
    std::vector<std::string> recusas;
};

// Every export on each engine: the same reviewed pages from the embedded plant and the server's.
class CasosPorExportacao : public RemessaComCasos,
                           public ::testing::WithParamInterface<std::tuple<Exportacao, kovra::test::Engine>> {
protected:
    kovra::test::Engine engine() const override { return std::get<1>(GetParam()); }
    static const Exportacao& exportacao() { return std::get<0>(GetParam()); }
};

TEST_P(CasosPorExportacao, PagesMatchTheReviewedPages)
{
    const textprint::TextReport& r = imprime(exportacao());
    EXPECT_EQ(recusas, std::vector<std::string>{});
    kovra::printing::test::comparaComPaginasRevisadas(r, std::string("casos_") + exportacao().golden);
}

// What must never reach a page: the cancelled invoice (its number, or PICANHA's weight doubled),
// the date a missing issue date would make, one client's consignee beside the other's destination.
TEST_P(CasosPorExportacao, NoPagePrintsWhatIsNotTheShipments)
{
    const textprint::TextReport& r = imprime(exportacao());
    ASSERT_GE(r.PaginaAtual(), 1);
    for (int p = 1; p <= r.PaginaAtual(); ++p) {
        // A page is one document (the per-invoice forms print one invoice a page).
        const std::string pagina = r.Pagina(p).toText();
        EXPECT_EQ(pagina.find("1499"), std::string::npos) << "page " << p << ": the cancelled invoice";
        EXPECT_EQ(pagina.find("82,600"), std::string::npos) << "page " << p << ": the cancelled invoice's weight";
        EXPECT_EQ(pagina.find("1899"), std::string::npos) << "page " << p << ": a null issue date";
        auto tem = [&](const std::string& s) { return pagina.find(s.substr(0, 15)) != std::string::npos; };
        EXPECT_FALSE(tem(partes[0].consignatario) && tem(partes[1].destino))
            << "page " << p << ": 7001's consignee, 7002's destination";
        EXPECT_FALSE(tem(partes[1].consignatario) && tem(partes[0].destino))
            << "page " << p << ": 7002's consignee, 7001's destination";
    }
}

// The PDF of every export keeps every word inside its page (poppler's word boxes).
TEST_P(CasosPorExportacao, PdfKeepsEveryWordInsideThePage)
{
    ASSERT_NE(QGuiApplication::instance() ? QGuiApplication::instance() : aplicacao(), nullptr);
    const textprint::TextReport& r = imprime(exportacao());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("documento.pdf");
    r.writePdf(pdf.toStdString(), exportacao().exportacao);
    const QString bbox = kovra::testing::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    const QRegularExpression pagina(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression palavra(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)"));
    int paginas = 0, palavras = 0;
    for (const QString& bloco : bbox.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        const auto m = pagina.match(QStringLiteral("<page ") + bloco);
        ASSERT_TRUE(m.hasMatch());
        ++paginas;
        const double largura = m.captured(1).toDouble(), altura = m.captured(2).toDouble();
        for (auto it = palavra.globalMatch(bloco); it.hasNext();) {
            const auto w = it.next();
            ++palavras;
            EXPECT_GE(w.captured(1).toDouble(), 0.0) << w.captured(5).toStdString();
            EXPECT_LE(w.captured(3).toDouble(), largura)
                << "page " << paginas << ": '" << w.captured(5).toStdString() << "' ends outside the page";
            EXPECT_GE(w.captured(2).toDouble(), 0.0) << w.captured(5).toStdString();
            EXPECT_LE(w.captured(4).toDouble(), altura) << w.captured(5).toStdString();
        }
    }
    EXPECT_EQ(paginas, r.PaginaAtual());
    EXPECT_GT(palavras, 10);
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, CasosPorExportacao,
                         ::testing::Combine(::testing::ValuesIn(kExportacoes),
                                            ::testing::ValuesIn(kovra::test::kEngines)),
                         [](const auto& caso) {
                             return std::string(std::get<0>(caso.param).nome) + "_" +
                                    kovra::test::engineName(std::get<1>(caso.param));
                         });

TEST_F(RemessaComCasos, TableCoversEveryPrintExport)
{
    std::set<std::string> naTabela;
    for (const auto& e : kExportacoes)
        naTabela.insert(e.exportacao);
    std::set<std::string> perfis;
    for (const auto& p : host::perfisImpressao())
        perfis.insert(p.exportacao);
    EXPECT_EQ(naTabela, perfis);
    EXPECT_EQ(naTabela.size(), 38u);
}

// The host's report query: only the valid invoices, "DIVERSOS" for both parties on every row, no
// issue date; the SIF list holds both producing plants.
TEST_F(RemessaComCasos, ReportQueryAndSifListAreTheShipments)
{
    auto janelaCasos = janela("ex_impressao_certificado_sanitario_marunde");
    db::Query& q = janelaCasos->Q_Relatorio;
    std::vector<std::string> linhas;
    for (q.first(); !q.eof(); q.next())
        linhas.push_back(q.fieldByName("SEQUENCIAL_PRODUTO").asString() + " " + q.fieldByName("PESO").asString() + " " +
                         q.fieldByName("NOTAS").asString() + " " + q.fieldByName("CONSIGNATARIO").asString() + " " +
                         q.fieldByName("DESTINO").asString() + " " +
                         (q.fieldByName("DATA_EMISSAO").isNull() ? "-" : "data"));
    EXPECT_EQ(linhas, (std::vector<std::string>{"101 41,3 1501 a 1502 DIVERSOS DIVERSOS -",
                                                "102 24,6 1501 a 1502 DIVERSOS DIVERSOS -",
                                                "103 50,2 1501 a 1502 DIVERSOS DIVERSOS -"}));
    EXPECT_DOUBLE_EQ(janelaCasos->vTotalPeso, 116.1);

    std::vector<std::string> sifs;
    db::Query& s = janelaCasos->Q_SIF;
    for (s.first(); !s.eof(); s.next())
        sifs.push_back(s.fieldByName("SIF").asString());
    EXPECT_EQ(sifs, (std::vector<std::string>{"1234", "5678"}));

    // One order: its own consignee and destination, its company's SIF only when it has no lot of
    // another plant.
    auto so7001 = janela("ex_impressao_certificado_sanitario_marunde", {7001});
    so7001->Q_Relatorio.first();
    EXPECT_EQ(so7001->Q_Relatorio.fieldByName("CONSIGNATARIO").asString(), partes[0].consignatario);
    EXPECT_EQ(so7001->Q_Relatorio.fieldByName("DESTINO").asString(), partes[0].destino);
    EXPECT_EQ(so7001->Q_Relatorio.fieldByName("NOTAS").asString(), "1501");
    sifs.clear();
    for (so7001->Q_SIF.first(); !so7001->Q_SIF.eof(); so7001->Q_SIF.next())
        sifs.push_back(so7001->Q_SIF.fieldByName("SIF").asString());
    EXPECT_EQ(sifs, (std::vector<std::string>{"1234"}));
}

// The stand-alone window's typed items come from the valid invoices only.
TEST_F(RemessaComCasos, StandAloneItemsLeaveTheCancelledInvoiceOut)
{
    TF_CertificadoInspecaoAvulsa w;
    host::DocumentoCertificado doc;
    doc.pedidos = {7001, 7002};
    host::preparaJanelaAvulsa(w, doc, session);
    std::vector<std::string> itens;
    for (w.Q_Certificado_Avulsa.first(); !w.Q_Certificado_Avulsa.eof(); w.Q_Certificado_Avulsa.next())
        itens.push_back(w.Q_Certificado_Avulsa.fieldByName("PESO").asString());
    EXPECT_EQ(itens, (std::vector<std::string>{"41,3", "24,6", "50,2"}));
    EXPECT_EQ(w.Edit8.Text, "1501 a 1502");
    EXPECT_EQ(w.Edit2.Text, "DIVERSOS");
    EXPECT_EQ(w.Edit4.Text, "DIVERSOS");
}
