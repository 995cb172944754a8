// The host's print profile per export and the window members it sets from the command line.
#include "printing_test_support.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "printing/full/procedures.h"

#include <functional>
#include <set>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::DemoPrint;

// A format one procedure leaves on the window never reaches the next document.
TEST_F(DemoPrint, TilbaroThenMarundeOnOneWindowPrintsMarundeAtTheProfilesSize)
{
    // Tilbaro goes first because it leaves 57 lines at eight per inch on the window, values that
    // differ from those Marunde must get.
    auto f = janela("ex_impressao_certificado_sanitario_tilbaro", {7001}, 600);
    Impressao_Certificado_Sanitario_Tilbaro(f.get());
    EXPECT_EQ(f->RDprint1.TamanhoQteLinhas, 57);
    EXPECT_EQ(f->RDprint1.TamanhoQteLPP, textprint::Lpp::Oito);
    // The 24 characters are the full length of the company name, so the comparison covers columns
    // 106 to 129 exactly.
    EXPECT_EQ(f->RDprint1.Pagina(1).text(40, 106, 24), "FRIGORIFICO TILBARO LTDA");

    // The same window object is prepared again. The sizes are checked before Marunde's procedure
    // runs, so they can only come from the profile and the preparation, not from the printing.
    prepara(*f, "ex_impressao_certificado_sanitario_marunde", {7001, 7002}, 601);
    EXPECT_EQ(f->RDprint1.TamanhoQteLinhas, 44);
    EXPECT_EQ(f->RDprint1.TamanhoQteColunas, 155);
    EXPECT_EQ(f->RDprint1.TamanhoQteLPP, textprint::Lpp::Seis);
    EXPECT_EQ(f->RDprint1.FonteTamanhoPadrao, textprint::Fonte::S17cpp);
    EXPECT_EQ(f->RDprint2.TamanhoQteColunas, 92) << "the other report at its design";
    Impressao_Certificado_Sanitario_Marunde(f.get());
    // This is fatal on failure because the next line reads page 1.
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 1);
    // Columns 150 to 153 lie past column 136 but inside the profile's 155.
    EXPECT_EQ(f->RDprint1.Pagina(1).text(50, 150, 4), "2026") << "the year the designed 136 columns lost";
}

// The report query carries what the plant data blocks and members read beyond the page plan.
TEST_F(DemoPrint, ReportQueryCarriesCompanyTransportAndDepartureTime)
{
    // No print procedure runs here: the fields and the open report come from the window's
    // preparation alone.
    auto f = janela("ex_impressao_guia_transito_holvera", {7001});
    f->Q_Relatorio.first();
    EXPECT_EQ(f->Q_Relatorio.fieldByName("CODIGO_EMPRESA").asString(), "1");
    EXPECT_EQ(f->Q_Relatorio.fieldByName("MEIO_TRANSPORTE").asString(),
              "CAMINHAO BAU FRIGORIFICO VOLVO FH PLACA: ABC1D23");
    EXPECT_EQ(f->Q_Relatorio.fieldByName("HORA_LACRE").asString(), "18:30");
    EXPECT_EQ(f->Q_SIF.fieldByName("SIF").asString(), "1234");
    // Only the report chosen by the profile is opened; the other one must stay closed.
    EXPECT_TRUE(f->RDprint1.Aberto());
    EXPECT_FALSE(f->RDprint2.Aberto());
}

// Needs no database: it checks the profile table against itself and against the spelling of the
// export names.
TEST(PerfilImpressao, OneRowPerPrintExportWithItsWindowReportAndKind)
{
    // Bound by reference, since the address check below compares with the table's own elements; a
    // copy would make it fail.
    const auto& perfis = host::perfisImpressao();
    EXPECT_EQ(perfis.size(), 38u);
    std::set<std::string> nomes;
    for (const auto& p : perfis) {
        const std::string n = p.exportacao;
        SCOPED_TRACE(n);
        EXPECT_TRUE(nomes.insert(n).second) << "one row per export";
        // The lookup must return the row itself, not merely an equal one.
        EXPECT_EQ(host::perfilImpressao(n), &p);
        // Both capitalisations are needed: ex_ImpressaoGuiaTransitoQuillam has only the upper-case
        // form, ex_impressao_guia_transito_jastrel only the lower-case one.
        const bool guia = n.find("guia") != std::string::npos || n.find("Guia") != std::string::npos;
        EXPECT_EQ(p.guia, guia);
        EXPECT_EQ(p.avulsa, n.find("avulso") != std::string::npos);
        EXPECT_TRUE(p.relatorio == 1 || p.relatorio == 2);
        // Every start column of the forms written on RDprint1 fits the page.
        if (p.relatorio == 1) {
            EXPECT_GE(p.colunas, 154);
        }
    }
    // An unknown name gives a null pointer, not an exception, so callers have to test the result.
    EXPECT_EQ(host::perfilImpressao("ex_impressao_certificado_sanitario_MARUNDE"), nullptr) << "names are exact";
    EXPECT_EQ(host::perfilImpressao("DBSync"), nullptr);
}

// An adjustment works in two steps: leAjusteJanela parses and checks the text, then the callable
// it returns sets the member on a window. Bad text is thus refused before any window is touched.
TEST(AjusteJanela, MembersByNameWithCheckedValues)
{
    struct Caso {
        const char* ajuste;
        std::function<bool(const TF_CertificadoInspecao&)> confere;
    };
    // The cases fix the parsing rules. The text is split at the first equals sign, so
    // edit_notas=1=2 stores 1=2, and an empty value is accepted for a text field. A backslash
    // followed by n becomes a CR LF pair in the memo. A time is a fraction of a day: 14:05:30 is
    // 50730 seconds, divided by 86400.
    const Caso validos[] = {
        {"edit_consignatario=CASA DE CARNES",
         [](const auto& f) { return f.edit_consignatario.Text == "CASA DE CARNES"; }},
        {"edGrau1=", [](const auto& f) { return f.edGrau1.Text.empty(); }},
        {"Memo1=linha um\\nlinha dois", [](const auto& f) { return f.Memo1.Text == "linha um\r\nlinha dois"; }},
        {"CheckBox2=1", [](const auto& f) { return f.CheckBox2.Checked; }},
        {"CheckBox1=0", [](const auto& f) { return !f.CheckBox1.Checked; }},
        {"edit_data_emissao=29/02/2024",
         [](const auto& f) { return f.edit_data_emissao.Date == db::encodeDate(2024, 2, 29); }},
        {"AdrockDateTimeEdit3=14:05:30",
         [](const auto& f) { return f.AdrockDateTimeEdit3.Time == (14 * 3600 + 5 * 60 + 30) / 86400.0; }},
        {"edVias=4", [](const auto& f) { return f.edVias.Value() == 4.0; }},
        {"AdrockRadioGroup1=0", [](const auto& f) { return f.AdrockRadioGroup1.ItemIndex == 0; }},
        {"vColuna=-3", [](const auto& f) { return f.vColuna == -3; }},
        {"vLayoutAlternativo=1", [](const auto& f) { return f.vLayoutAlternativo == 1; }},
        {"edit_notas=1=2", [](const auto& f) { return f.edit_notas.Text == "1=2"; }},
    };
    for (const auto& c : validos) {
        // A new window for each case, so no value set by an earlier case can satisfy a later
        // check.
        TF_CertificadoInspecao f;
        host::leAjusteJanela(c.ajuste)(f);
        EXPECT_TRUE(c.confere(f)) << c.ajuste;
    }
    struct Invalido {
        const char* ajuste;
        const char* citado; // the message names it
    };
    // The refused texts cover unknown names, values of the wrong form, values out of range and a
    // missing name or equals sign. For 31/02/2024, well formed but no real day, the message must
    // quote the value; for 2024-01-05, in the wrong form, it must name the member.
    for (const auto& c :
         {Invalido{"NOPE=1", "NOPE"}, Invalido{"vTotalPeso=1", "vTotalPeso"}, Invalido{"CheckBox2=sim", "CheckBox2"},
          Invalido{"edit_data_emissao=31/02/2024", "31/02/2024"},
          Invalido{"edit_data_emissao=2024-01-05", "edit_data_emissao"},
          Invalido{"AdrockDateTimeEdit3=24:00:00", "AdrockDateTimeEdit3"},
          Invalido{"AdrockDateTimeEdit3=9:05", "AdrockDateTimeEdit3"}, Invalido{"edVias=tres", "edVias"},
          Invalido{"AdrockRadioGroup1=3", "AdrockRadioGroup1"}, Invalido{"vColuna=1x", "vColuna"},
          Invalido{"=1", "NAME=VALUE"}, Invalido{"edSerie", "NAME=VALUE"}}) {
        try {
            // The returned callable is dropped: the exception has to come from parsing alone.
            host::leAjusteJanela(c.ajuste);
            ADD_FAILURE() << c.ajuste << " accepted";
        } catch (const OperatorError& e) {
            // Only OperatorError is caught, so an exception of another type fails the test.
            EXPECT_NE(std::string(e.what()).find(c.citado), std::string::npos) << e.what();
        }
    }
}
