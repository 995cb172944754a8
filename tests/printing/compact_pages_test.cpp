// The seventeen shared-data-block, intermediate, stand-alone and simple-layout exports on the
// demo shipment against reviewed pages, and what each family does to the shipped lots.
#include "printing_test_support.h"

#include "printing/intermediate/procedures.h"
#include "printing/shared/procedures.h"
#include "printing/simple/procedures.h"
#include "printing/standalone/ModeloAvulso.h"

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::DemoPrint;

namespace {

// Each row fills exactly one of the two function pointers. imprime() tests imprimeAvulso first and
// takes the stand-alone window when it is set; otherwise it calls the other pointer without a
// test, so a new row must not leave both null.
struct Documento {
    // Becomes the suffix of the generated test names, so googletest needs it unique in the table
    // and made of letters, digits or underscores.
    const char* nome;
    // Key under which the host finds the print profile. It must belong to the routine in the same
    // row, because the profile also decides the kind letter the marking test looks for.
    const char* exportacao;
    void (*imprime)(TF_CertificadoInspecao*);
    void (*imprimeAvulso)(TF_CertificadoInspecaoAvulsa*);
    const char* golden;
    bool marca; // marks the shipment's lots with the document
};

// Each row runs through both tests, giving 34 cases from 17 documents. Four rows have marca false:
// the two stand-alone ones, CertificadoMirvaldo and CertificadoLumbrac. A new row also needs
// reviewed pages under its golden name.
const Documento kDocumentos[] = {
    {"CertificadoGrenvik", "ex_impressao_certificado_sanitario_grenvik", Impressao_Certificado_Sanitario_Grenvik,
     nullptr, "certificado_grenvik", true},
    {"GuiaQuillam", "ex_ImpressaoGuiaTransitoQuillam", ImpressaoGuiaTransitoQuillam, nullptr, "guia_quillam", true},
    {"GuiaSolmaro", "ex_impressao_guia_transito_solmaro", Impressao_Guia_Transito_Solmaro, nullptr, "guia_solmaro",
     true},
    {"GuiaGrenvik", "ex_impressao_guia_transito_grenvik", Impressao_Guia_Transito_Grenvik, nullptr, "guia_grenvik",
     true},
    {"CertificadoMirvaldo", "ex_impressao_certificado_sanitario_mirvaldo", Impressao_Certificado_Sanitario_Mirvaldo,
     nullptr, "certificado_mirvaldo", false},
    {"CertificadoLumbrac", "ex_impressao_certificado_sanitario_lumbrac", Impressao_Certificado_Sanitario_Lumbrac,
     nullptr, "certificado_lumbrac", false},
    {"GuiaAvulsoVelmora", "ex_impressao_guia_transito_avulso_velmora", nullptr, Impressao_Guia_Transito_Avulso_Velmora,
     "guia_avulso_velmora", false},
    {"CertificadoAvulsoVelmora", "ex_impressao_certificado_sanitario_avulso_velmora", nullptr,
     Impressao_Certificado_Sanitario_Avulso_Velmora, "certificado_avulso_velmora", false},
    {"CertificadoKestoval", "ex_impressao_certificado_sanitario_kestoval", ImpressaoCertificadoSanitarioKestoval,
     nullptr, "certificado_kestoval", true},
    {"GuiaRuskard", "ex_impressao_guia_transito_ruskard", ImpressaoGuiaTransitoRuskard, nullptr, "guia_ruskard", true},
    {"GuiaKestoval", "ex_ImpressaoGuiaTransitoKestoval", ImpressaoGuiaTransitoKestoval, nullptr, "guia_kestoval", true},
    {"CertificadoRuskard", "ex_impressao_certificado_sanitario_ruskard", ImpressaoCertificadoSanitarioRuskard, nullptr,
     "certificado_ruskard", true},
    {"CertificadoStelvane", "ex_impressao_certificado_sanitario_stelvane", ImpressaoCertificadoSanitarioStelvane,
     nullptr, "certificado_stelvane", true},
    {"GuiaStelvane", "ex_impressao_guia_transito_stelvane", ImpressaoGuiaTransitoStelvane, nullptr, "guia_stelvane",
     true},
    {"CertificadoJastrel", "ex_impressao_certificado_sanitario_jastrel", ImpressaoCertificadoSanitarioJastrel, nullptr,
     "certificado_jastrel", true},
    {"GuiaJastrel", "ex_impressao_guia_transito_jastrel", ImpressaoGuiaTransitoJastrel, nullptr, "guia_jastrel", true},
    {"GuiaQuillamCorvath", "ex_impressao_guia_transito_quillam_corvath", ImpressaoGuiaTransitoQuillamCorvath, nullptr,
     "guia_quillam_corvath", true},
};

} // namespace

class PaginasCompactas : public DemoPrint, public ::testing::WithParamInterface<Documento> {
protected:
    // Prints the document of orders 7001 and 7002 (number 555) as the host does; its report.
    const textprint::TextReport& imprime(const Documento& d)
    {
        const host::PerfilImpressao* perfil = host::perfilImpressao(d.exportacao);
        EXPECT_NE(perfil, nullptr);
        if (d.imprimeAvulso) {
            // Held in a member because the report handed back lives inside the window; a local
            // window would be destroyed on return and leave the reference dangling.
            avulsa = std::make_unique<TF_CertificadoInspecaoAvulsa>();
            avulsa->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
            avulsa->RDprint1.OnErrorEvent = [this](const std::string& e) { recusas.push_back(e); };
            host::DocumentoCertificado doc;
            doc.pedidos = {7001, 7002};
            doc.numeroDocumento = 555;
            // The profile goes in first, then the orders, the number and the session, and the
            // routine runs last, on a window that is already filled.
            host::aplicaPerfil(*avulsa, *perfil);
            host::preparaJanelaAvulsa(*avulsa, doc, session);
            d.imprimeAvulso(avulsa.get());
            return avulsa->RDprint1;
        }
        janelaCertificado = janela(d.exportacao);
        janelaCertificado->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
        janelaCertificado->RDprint1.OnErrorEvent = [this](const std::string& e) { recusas.push_back(e); };
        d.imprime(janelaCertificado.get());
        return janelaCertificado->RDprint1;
    }

    std::unique_ptr<TF_CertificadoInspecao> janelaCertificado;
    std::unique_ptr<TF_CertificadoInspecaoAvulsa> avulsa;
    // Filled by the report's error event, which both branches of imprime() connect before they
    // print, so a text the page refuses is recorded here instead of passing unnoticed.
    std::vector<std::string> recusas;
};

TEST_P(PaginasCompactas, DemoShipmentMatchesTheReviewedPages)
{
    const Documento& d = GetParam();
    const auto& r = imprime(d);
    // Not fatal, so after a refused text the page comparison still runs and shows where the page
    // differs.
    EXPECT_EQ(recusas, std::vector<std::string>{}) << "the profile's page takes every text";
    kovra::printing::test::comparaComPaginasRevisadas(r, d.golden);
}

// The shared-data-block and simple-layout documents mark the boxes of the rows they print that
// were produced under their company's SIF (on the demo shipment every product is invoiced, so
// every such box of its orders) with the window's kind and number; the others mark none.
TEST_P(PaginasCompactas, LotsOfThePrintedRowsMarkedOrNoneAtAll)
{
    const Documento& d = GetParam();
    // Read before printing and sorted by key, so the later comparison lines up row by row whatever
    // order the database would return.
    const auto antes =
        conn->execute("SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA"
                      " ORDER BY ID_LOTE_ENTRADA");
    imprime(d);
    const host::PerfilImpressao* perfil = host::perfilImpressao(d.exportacao);
    const std::string tipo = perfil->guia ? "G" : "C";
    // Counts over the whole table, not just the two orders, so a box of another order marked with
    // 555 and this kind would push the count above the expected one.
    const auto marcadas = conn->execute(
        "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = :T AND NUMERO_DOCUMENTO = 555",
        {{"T", tipo}});
    // The expected count comes from the data itself: a lot is followed through its item lot, item
    // and order to the company, and counts when its CODIGO_SIF equals that company's SIF. TO_CHAR
    // turns the SIF into text for the comparison. A lot with another SIF stays out.
    const auto esperadas =
        conn->execute("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA LE"
                      "  JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE"
                      "  JOIN KOVRA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
                      "  JOIN KOVRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"
                      "  JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
                      " WHERE IP.SEQUENCIAL_PEDIDO IN (7001, 7002) AND TO_CHAR(E.SIF) = LE.CODIGO_SIF");
    // Without a matching lot the marking check would pass as 0 equals 0 with nothing marked, so
    // the test stops here.
    ASSERT_GT(esperadas.rows[0][0].number(), 0.0);
    if (d.marca) {
        EXPECT_EQ(marcadas.rows[0][0].number(), esperadas.rows[0][0].number());
    } else {
        // Compares full rows rather than a count, so it also catches a mark with another number or
        // kind, and an earlier mark that was cleared or overwritten.
        const auto depois =
            conn->execute("SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA"
                          " ORDER BY ID_LOTE_ENTRADA");
        EXPECT_EQ(depois.rows, antes.rows) << "no lot touched";
    }
}

INSTANTIATE_TEST_SUITE_P(Documentos, PaginasCompactas, ::testing::ValuesIn(kDocumentos),
                         [](const auto& caso) { return std::string(caso.param.nome); });
