// The full-layout members beside Marunde: the demo shipment against reviewed pages, each member's
// page plan with its own geometry, and the quirks that set a member apart.
#include "printing_test_support.h"

#include "platform/db/datetime.h"
#include "platform/db/query.h"
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

#include <map>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::apara;
using kovra::printing::test::areaDeItens;
using kovra::printing::test::ConexaoGravada;
using kovra::printing::test::DemoPrint;
using kovra::printing::test::PrintingDb;
using kovra::printing::test::rep;

namespace {

using Procedimento = void (*)(TF_CertificadoInspecao*);

// Ties an export to the pages it has to reproduce: exportacao selects the host profile through
// janela, imprime runs on the resulting form, and golden names the reviewed pages that the output
// is compared with.
struct Membro {
    // Doubles as the GoogleTest case name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* nome; // the procedure
    const char* exportacao;
    Procedimento imprime;
    const char* golden;
};

// Adding a member here is enough to have it tested, because ValuesIn turns each row into its own
// case. A row needs an export name that janela accepts and a set of reviewed pages under the
// golden name.
const Membro kMembros[] = {
    {"Marunde_Ferlisco", "ex_impressao_certificado_sanitario_marunde_ferlisco",
     Impressao_Certificado_Sanitario_Marunde_Ferlisco, "certificado_marunde_ferlisco"},
    {"Marunde_Dravana", "ex_impressao_certificado_sanitario_marunde_dravana",
     Impressao_Certificado_Sanitario_Marunde_Dravana, "certificado_marunde_dravana"},
    {"MarundeSolmaro", "ex_ImpressaoCertificadoSanitarioMarundeSolmaro", ImpressaoCertificadoSanitarioMarundeSolmaro,
     "certificado_marundesolmaro"},
    {"Nuvrale", "ex_impressao_certificado_sanitario_nuvrale", Impressao_Certificado_Sanitario_Nuvrale,
     "certificado_nuvrale"},
    {"Tilbaro", "ex_impressao_certificado_sanitario_tilbaro", Impressao_Certificado_Sanitario_Tilbaro,
     "certificado_tilbaro"},
    {"GuiaHolvera", "ex_impressao_guia_transito_holvera", Impressao_Guia_Transito_Holvera, "guia_holvera"},
    {"GuiaMarunde_Ferlisco", "ex_impressao_guia_transito_marunde_ferlisco", Impressao_Guia_Transito_Marunde_Ferlisco,
     "guia_marunde_ferlisco"},
    {"GuiaMarundeSolmaro", "ex_ImpressaoGuiaTransitoMarundeSolmaro", ImpressaoGuiaTransitoMarundeSolmaro,
     "guia_marundesolmaro"},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The demo shipment (orders 7001 and 7002) through each export's host profile, reviewed pages.

class PaginasRevisadas : public DemoPrint, public ::testing::WithParamInterface<Membro> {};

// Refusals are collected before the pages are compared, so a text the page would not take is
// reported by its own message and not just as a difference in the page.
TEST_P(PaginasRevisadas, DemoShipmentMatchesTheReviewedPages)
{
    const Membro& m = GetParam();
    // Passing the export name, not a list of orders, makes janela build the form with that
    // export's profile. The page size therefore comes from the profile, and the test does not
    // adjust it.
    auto f = janela(m.exportacao);
    f->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
    std::vector<std::string> recusas;
    // The handler must be in place before printing starts. It holds recusas by reference, so the
    // vector has to stay alive for as long as the form can raise errors.
    f->RDprint1.OnErrorEvent = [&](const std::string& e) { recusas.push_back(e); };
    m.imprime(f.get());
    // Comparing with an empty vector instead of testing empty() makes a failure list the refused
    // texts themselves.
    EXPECT_EQ(recusas, std::vector<std::string>{}) << "the profile's page takes every text";
    printing::test::comparaComPaginasRevisadas(f->RDprint1, m.golden);
}

// The generator names each case after its row, so a failure reads as the member and not as an
// index.
INSTANTIATE_TEST_SUITE_P(Membros, PaginasRevisadas, ::testing::ValuesIn(kMembros),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------------------------------------
// Page plan of each member with its own geometry.

struct CasoPlano {
    // Used as the GoogleTest case name, so the same limits apply as for Membro: unique, with
    // letters, digits and underscores only.
    const char* nome;
    Procedimento imprime;
    // The class of the order can change the layout: Nuvrale has 16 rows from row 18 for order 1000
    // but 14 for order 2000, and Tilbaro moves its first row from 20 to 24.
    std::int64_t pedido; // 1000 edible, 2000 inedible
    int itens;
    // Printed below the fillers, in the last rows of the item area, so each line it takes removes
    // one filler: Holvera with five items has 8 fillers at 131 characters and 7 at 132.
    int obs; // characters of observation
    // First row of the item area, number of rows in it, and the column where observation lines
    // start. A start of 17 with a capacity of 12 covers rows 17 to 28.
    int inicio, capacidade, colObs;
    Posicao totalPeso; // where each page's weight total stands
    std::vector<std::string> areas;
    // One total per page, in the same order as areas and with at least as many entries, because
    // the test indexes both with the same page number.
    std::vector<std::string> totais;
};

// Joins the database fixture, which supplies janela and itens, with the table of cases, so every
// case starts from a fixture of its own.
class PlanoDosMembros : public PrintingDb, public ::testing::WithParamInterface<CasoPlano> {};

// Checks each page as a whole: the sequence of rows in the item area, the weight total at its
// fixed position, and the blank row above the area.
TEST_P(PlanoDosMembros, ItemsFillersObservationAndTotalsPerPage)
{
    const auto& c = GetParam();
    auto f = janela({c.pedido});
    // The observation is a run of a single letter, so only its length matters, and the helper can
    // tell its rows from items and fillers.
    itens(*f, c.itens, c.pedido, rep('o', c.obs));
    c.imprime(f.get());
    // Has to be an ASSERT: the loop below indexes areas by page, and an extra page would read past
    // the end of the vector.
    ASSERT_EQ(f->RDprint1.PaginaAtual(), static_cast<int>(c.areas.size()));
    // Pages count from 1 and the vectors from 0, hence the p - 1 in the lookups.
    for (int p = 1; p <= f->RDprint1.PaginaAtual(); ++p) {
        const auto& pg = f->RDprint1.Pagina(p);
        EXPECT_EQ(areaDeItens(pg, c.inicio, c.capacidade, c.colObs), c.areas[p - 1]) << "page " << p;
        // The total covers the items of its own page and does not accumulate. With 13 items on a
        // 12-row page, page 1 shows 10 + 20 + ... + 120 = 780 and page 2 only the 130 of item 13.
        EXPECT_EQ(apara(pg.text(c.totalPeso.linha, c.totalPeso.coluna, 15)), c.totais[p - 1]) << "page " << p;
        // Catches an area that starts one row early, which the check of the area alone could miss
        // because it reads from inicio onwards.
        EXPECT_EQ(pg.line(c.inicio - 1), "") << "nothing above the item area, page " << p;
    }
}

// Weight of item i is 10 * i.
INSTANTIATE_TEST_SUITE_P(Casos, PlanoDosMembros,
                         ::testing::Values(CasoPlano{"FerliscoFiveItems",
                                                     Impressao_Certificado_Sanitario_Marunde_Ferlisco,
                                                     1000,
                                                     5,
                                                     0,
                                                     17,
                                                     12,
                                                     8,
                                                     {29, 85},
                                                     {rep('I', 5) + rep('x', 7)},
                                                     {"150,000"}},
                                           CasoPlano{"FerliscoInedibleSameGeometry",
                                                     Impressao_Certificado_Sanitario_Marunde_Ferlisco,
                                                     2000,
                                                     5,
                                                     0,
                                                     17,
                                                     12,
                                                     8,
                                                     {29, 85},
                                                     {rep('I', 5) + rep('x', 7)},
                                                     {"150,000"}},
                                           CasoPlano{"FerliscoThirteenItems",
                                                     Impressao_Certificado_Sanitario_Marunde_Ferlisco,
                                                     1000,
                                                     13,
                                                     0,
                                                     17,
                                                     12,
                                                     8,
                                                     {29, 85},
                                                     {rep('I', 12), "I" + rep('x', 11)},
                                                     {"780,000", "130,000"}},
                                           CasoPlano{"DravanaFiveItemsTwoObservationLines",
                                                     Impressao_Certificado_Sanitario_Marunde_Dravana,
                                                     1000,
                                                     5,
                                                     200,
                                                     20,
                                                     16,
                                                     8,
                                                     {38, 77},
                                                     {rep('I', 5) + rep('x', 9) + "OO"},
                                                     {"150,000"}},
                                           CasoPlano{"MarundeSolmaroSeventeenItems",
                                                     ImpressaoCertificadoSanitarioMarundeSolmaro,
                                                     2000,
                                                     17,
                                                     0,
                                                     16,
                                                     18,
                                                     8,
                                                     {35, 80},
                                                     {rep('I', 17) + "x"},
                                                     {"1.530,000"}},
                                           CasoPlano{"NuvraleEdible",
                                                     Impressao_Certificado_Sanitario_Nuvrale,
                                                     1000,
                                                     17,
                                                     0,
                                                     18,
                                                     16,
                                                     12,
                                                     {35, 84},
                                                     {rep('I', 16), "I" + rep('x', 15)},
                                                     {"1.360,000", "170,000"}},
                                           CasoPlano{"NuvraleInedible",
                                                     Impressao_Certificado_Sanitario_Nuvrale,
                                                     2000,
                                                     5,
                                                     1,
                                                     18,
                                                     14,
                                                     12,
                                                     {34, 82},
                                                     {rep('I', 5) + rep('x', 8) + "O"},
                                                     {"150,000"}},
                                           CasoPlano{"TilbaroEdible",
                                                     Impressao_Certificado_Sanitario_Tilbaro,
                                                     1000,
                                                     5,
                                                     0,
                                                     20,
                                                     16,
                                                     8,
                                                     {37, 80},
                                                     {rep('I', 5) + rep('x', 11)},
                                                     {"150,000"}},
                                           CasoPlano{"TilbaroInedibleTwelveItems",
                                                     Impressao_Certificado_Sanitario_Tilbaro,
                                                     2000,
                                                     12,
                                                     0,
                                                     24,
                                                     11,
                                                     8,
                                                     {36, 78},
                                                     {rep('I', 11), "I" + rep('x', 10)},
                                                     {"660,000", "120,000"}},
                                           CasoPlano{"HolveraFiveItems",
                                                     Impressao_Guia_Transito_Holvera,
                                                     1000,
                                                     5,
                                                     0,
                                                     17,
                                                     14,
                                                     1,
                                                     {33, 68},
                                                     {rep('I', 5) + rep('x', 9)},
                                                     {"150,000"}},
                                           CasoPlano{"HolveraObservationOf131",
                                                     Impressao_Guia_Transito_Holvera,
                                                     2000,
                                                     5,
                                                     131,
                                                     17,
                                                     14,
                                                     1,
                                                     {33, 68},
                                                     {rep('I', 5) + rep('x', 8) + "O"},
                                                     {"150,000"}},
                                           CasoPlano{"HolveraObservationOf132",
                                                     Impressao_Guia_Transito_Holvera,
                                                     1000,
                                                     5,
                                                     132,
                                                     17,
                                                     14,
                                                     1,
                                                     {33, 68},
                                                     {rep('I', 5) + rep('x', 7) + "OO"},
                                                     {"150,000"}},
                                           CasoPlano{"HolveraFifteenItems",
                                                     Impressao_Guia_Transito_Holvera,
                                                     1000,
                                                     15,
                                                     0,
                                                     17,
                                                     14,
                                                     1,
                                                     {33, 68},
                                                     {rep('I', 14), "I" + rep('x', 13)},
                                                     {"1.050,000", "150,000"}},
                                           CasoPlano{"GuideFerliscoThirteenItems",
                                                     Impressao_Guia_Transito_Marunde_Ferlisco,
                                                     2000,
                                                     13,
                                                     0,
                                                     17,
                                                     12,
                                                     8,
                                                     {29, 85},
                                                     {rep('I', 12), "I" + rep('x', 11)},
                                                     {"780,000", "130,000"}},
                                           CasoPlano{"GuideMarundeSolmaroFiveItems",
                                                     ImpressaoGuiaTransitoMarundeSolmaro,
                                                     1000,
                                                     5,
                                                     0,
                                                     16,
                                                     18,
                                                     8,
                                                     {35, 80},
                                                     {rep('I', 5) + rep('x', 13)},
                                                     {"150,000"}}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Pins the width of a Holvera row. The area covers rows 17 to 30; two items take 17 and 18, and
// the 140-character observation takes the last two rows, leaving 19 to 28 for fillers.
TEST_F(PrintingDb, HolveraFillsWith131CharactersFromColumnOne)
{
    // The second argument asks janela for the form of a guide instead of a certificate.
    auto f = janela({1000}, true);
    itens(*f, 2, 1000, rep('o', 140));
    Impressao_Guia_Transito_Holvera(f.get());
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.line(19), rep('x', 131));
    // The observation breaks at exactly 131 characters, whatever the words: 140 characters give
    // 131 on row 29 and the remaining 9 on row 30.
    EXPECT_EQ(p.line(29), rep('o', 131)) << "the observation's first 131 characters";
    EXPECT_EQ(p.line(30), rep('o', 9));
    // Read after printing, so these are the dimensions in force once the guide has run, wide
    // enough for the 131 characters from column 1.
    EXPECT_EQ(f->RDprint1.TamanhoQteColunas, 136);
    EXPECT_EQ(f->RDprint1.TamanhoQteLinhas, 48);
}

// ---------------------------------------------------------------------------------------------
// Member quirks.

TEST_F(PrintingDb, DravanaSealTimeConsigneeYearAndItsColumn115)
{
    // One window setup with the texts expected at given positions. Each check also wants a blank
    // right after the text, so a longer value or one shifted by a column fails.
    struct Caso {
        const char* nome;
        std::int64_t pedido;
        int itens;
        std::string consignatario, destino;                    // window edits
        std::vector<std::pair<Posicao, std::string>> esperado; // on the last page
        // Filled only where a page break matters; an empty list skips the check of page 1.
        std::vector<std::pair<Posicao, std::string>> primeiraPagina;
    };
    // Exactly 40 letters and blanks, four more than the 36 that print. The cut text ends in
    // "QUARENTA L", and the blank expected after it proves that nothing of the rest follows.
    const std::string quarenta = "CONSIGNATARIO COM NOME DE QUARENTA LETRA";
    // The same field stands at column 112 or 115 depending on the class, on whether the window was
    // edited, and on whether the block closes a page or the document. With 17 inedible items the
    // seal is at 115 on page 1 and at 112 on the last page, while the consignee does the opposite.
    const std::vector<Caso> casos = {
        {"EdibleFinalBlock",
         1000,
         1,
         "",
         "",
         {{{46, 115}, "DESTINO A"}, {{48, 115}, "778899"}, {{42, 112}, "CLIENTE A"}},
         {}},
        {"EdibleDestinationEditStaysAt112", 1000, 1, "", "PORTO", {{{46, 112}, "PORTO"}, {{48, 115}, "778899"}}, {}},
        {"InedibleFinalBlock",
         2000,
         1,
         "",
         "",
         {{{42, 115}, "CLIENTE A"}, {{48, 112}, "778899"}, {{46, 112}, "DESTINO A"}},
         {}},
        {"InedibleConsigneeEditCutTo36At112", 2000, 1, quarenta, "", {{{42, 112}, quarenta.substr(0, 36)}}, {}},
        {"InedibleItemBreakPutsTheSealAt115",
         2000,
         17,
         "",
         "",
         {{{48, 112}, "778899"}, {{42, 115}, "CLIENTE A"}},
         {{{48, 115}, "778899"}, {{42, 112}, "CLIENTE A"}}},
    };
    // A new form per case keeps window edits and page settings from leaking into the next one.
    // SCOPED_TRACE adds the case name to any failure, since all cases share one test.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = janela({c.pedido});
        itens(*f, c.itens, c.pedido);
        // The year is read from column 150, beyond the 136 columns that a form from janela starts
        // with, so the page must be widened before printing.
        f->RDprint1.TamanhoQteColunas = 155;
        f->edit_consignatario.Text = c.consignatario;
        f->edit_destino.Text = c.destino;
        // A year other than the printing day's, so the "24" read below can only come from this
        // field.
        f->edit_data_emissao.Date = db::encodeDate(2024, 3, 5);
        Impressao_Certificado_Sanitario_Marunde_Dravana(f.get());
        // The final block is on the last page, and PaginaAtual is that page's number once printing
        // has ended.
        const auto& p = f->RDprint1.Pagina(f->RDprint1.PaginaAtual());
        // Reads one character more than the expected text and compares it with the text plus a
        // blank, so "DESTINO A" would not match a longer destination.
        for (const auto& [pos, texto] : c.esperado)
            EXPECT_EQ(p.text(pos.linha, pos.coluna, static_cast<int>(texto.size()) + 1), texto + " ")
                << pos.linha << "," << pos.coluna;
        for (const auto& [pos, texto] : c.primeiraPagina)
            EXPECT_EQ(f->RDprint1.Pagina(1).text(pos.linha, pos.coluna, static_cast<int>(texto.size()) + 1),
                      texto + " ")
                << "page 1 " << pos.linha << "," << pos.coluna;
        // No case sets the seal time, so its field holds zero and prints as a row of X instead of
        // as midnight.
        EXPECT_EQ(p.text(48, 49, 7), "XXXXXX ") << "a zero seal time";
        EXPECT_EQ(p.text(53, 150, 3), "24 ") << "two-digit year";
    }
}

// Complements the table above with the \"diversos\" flags, a real seal time, and no issue date in
// the window.
TEST_F(PrintingDb, DravanaPrintsDiversosWholeAndAGivenSealTime)
{
    auto f = janela({1000});
    itens(*f, 2);
    f->RDprint1.TamanhoQteColunas = 155;
    // Both flags are raised here, and the word then replaces consignee and destination at the
    // positions that the edible final block uses for them, columns 112 and 115.
    f->vDiversos = f->vDiversosVerificado = true;
    // A time is a fraction of a day: 0.5 × 24 hours = 12:00:00.
    f->AdrockDateTimeEdit3.Time = 0.5;
    Impressao_Certificado_Sanitario_Marunde_Dravana(f.get());
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.text(42, 112, 9), "DIVERSOS ");
    EXPECT_EQ(p.text(46, 115, 9), "DIVERSOS ");
    EXPECT_EQ(p.text(48, 49, 8), "12:00:00");
    EXPECT_EQ(p.text(53, 150, 3), "26 ") << "the day of printing when no issue date is given (2026)";
}

// The shipper of the inedible certificate depends on the company: 6 and 2 print fixed names, 3
// prints what the window holds. The edible certificate prints the window's shipper even for
// company 6.
TEST_F(PrintingDb, NuvraleShipperOfTheInedibleCertificateByCompany)
{
    struct Caso {
        std::int64_t pedido;
        int empresa;
        // The signature block of the inedible page stands one row higher than the edible one, so
        // the shipper is at row 40 instead of 41.
        Posicao onde;
        const char* embarcador;
    };
    // Company 6 appears with both classes, which shows that the class decides first and the
    // company only matters for inedible goods.
    for (const auto& c :
         {Caso{2000, 6, {40, 110}, "IND. COM. ALIM. CORVANEL LTDA"},
          Caso{2000, 2, {40, 110}, "FRIGORIFICO MARUNDE S/A"}, Caso{2000, 3, {40, 110}, "EMBARCADOR DA JANELA"},
          Caso{1000, 6, {41, 110}, "EMBARCADOR DA JANELA"}}) {
        SCOPED_TRACE(std::to_string(c.pedido) + "/" + std::to_string(c.empresa));
        auto f = janela({c.pedido});
        itens(*f, 1, c.pedido);
        // There is no WHERE clause, so the company changes on every report row, whichever order
        // the case uses.
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CODIGO_EMPRESA = :E", {{"E", c.empresa}});
        // The form opened its report query before the update, so without a refresh the procedure
        // would still see the old company.
        f->Q_Relatorio.refresh();
        f->edit_embarcador.Text = "EMBARCADOR DA JANELA";
        Impressao_Certificado_Sanitario_Nuvrale(f.get());
        // Thirty columns are enough for the longest name here, which has 29 characters; the
        // padding is trimmed before comparing.
        EXPECT_EQ(apara(f->RDprint1.Pagina(1).text(c.onde.linha, c.onde.coluna, 30)), c.embarcador);
    }
    // With the transfer split the window's transfer shipper prints instead.
    auto f = janela({2000});
    itens(*f, 1, 2000);
    // Company 6 on purpose: it would print its fixed name, so the result shows that the transfer
    // shipper takes precedence over the company rule.
    sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CODIGO_EMPRESA = 6");
    f->Q_Relatorio.refresh();
    f->CheckBox2.Checked = true;
    f->edtEmbarcador.Text = "TRANSFERENCIA";
    Impressao_Certificado_Sanitario_Nuvrale(f.get());
    EXPECT_EQ(apara(f->RDprint1.Pagina(1).text(40, 110, 30)), "TRANSFERENCIA");
}

// Runs the same print with the parameter off and on. The typed date and the printing day differ in
// day, month and year, so each part shows which date it came from.
TEST_F(PrintingDb, NuvraleDateIsTodaysUnlessTheCompanyPrintsItsData)
{
    for (int imprime : {0, 1}) {
        SCOPED_TRACE(imprime);
        // The parameter is written before janela builds the form, so the new value is in place
        // however early the form or the procedure reads it.
        sql("UPDATE KOVRA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :I", {{"I", imprime}});
        auto f = janela({1000});
        itens(*f, 1);
        f->RDprint1.TamanhoQteColunas = 155;
        // Typed in both rounds: with the parameter at 0 the window's date is ignored and the day
        // of printing, 17 April 2026, is used.
        f->edit_data_emissao.Date = db::encodeDate(2024, 3, 5);
        Impressao_Certificado_Sanitario_Nuvrale(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(p.text(49, 96, 2), imprime ? "05" : "17");
        EXPECT_EQ(apara(p.text(49, 112, 9)), imprime ? "Março" : "Abril");
        EXPECT_EQ(p.text(49, 146, 4), imprime ? "2024" : "2026");
        // The city is right-aligned in 30 columns: its 14 characters follow 16 blanks and end at
        // column 86, next to the day at 96.
        EXPECT_EQ(p.text(49, 57, 30), printing::AlinhaDireita("Rio Claro - SP", 30)) << "the city prints alike";
    }
}

// The body memo joins untrimmed: "a", a line break, a blank and 117 characters make 121 and
// reserve two lines; the reference trims the memo first (119 characters, one line).
TEST_F(PrintingDb, NuvraleJoinsTheMemoAsTyped)
{
    // Compares members that join the memo untrimmed with Marunde, the reference. area uses the
    // letters of CasoPlano, one per row.
    struct Caso {
        const char* nome;
        Procedimento imprime;
        int inicio, capacidade, colObs;
        std::string area;
    };
    // Only the last rows tell the two rules apart: OO for Nuvrale and Tilbaro, a single O for
    // Marunde, with the fillers making up the rest of 16 or 18 rows.
    for (const auto& c :
         {Caso{"Nuvrale", Impressao_Certificado_Sanitario_Nuvrale, 18, 16, 12, rep('I', 5) + rep('x', 9) + "OO"},
          Caso{"Tilbaro", Impressao_Certificado_Sanitario_Tilbaro, 20, 16, 8, rep('I', 5) + rep('x', 9) + "OO"},
          Caso{"Marunde", Impressao_Certificado_Sanitario_Marunde, 16, 18, 8, rep('I', 5) + rep('x', 12) + "O"}}) {
        SCOPED_TRACE(c.nome);
        auto f = janela({1000});
        itens(*f, 5, 1000, rep('o', 117));
        // The line break counts as two characters. They are what lifts the joined text from 119 to
        // 121 and costs Nuvrale and Tilbaro a second observation row.
        f->Memo1.Text = "a\r\n";
        c.imprime(f.get());
        EXPECT_EQ(areaDeItens(f->RDprint1.Pagina(1), c.inicio, c.capacidade, c.colObs), c.area);
    }
}

// Covers what Tilbaro decides for itself: page format, sender, inspection number and plate, plus
// the date that differs between the block at a page break and the last one.
TEST_F(PrintingDb, TilbaroSetsItsPageAndPrintsItsOwnSender)
{
    // With the parameter off, Nuvrale would print today's date; the last page below still shows
    // the issue date, so Tilbaro does not follow that rule.
    sql("UPDATE KOVRA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 0");
    auto f = janela({1000});
    // One item more than the 16 rows of the edible area, to force a second page and with it a
    // block before the break.
    itens(*f, 17);
    // Both edits are decoys: neither this sender nor the number below may appear on the page.
    f->edit_remetente.Text = "REMETENTE DA JANELA";
    f->EdtSIF.Text = "555";
    Impressao_Certificado_Sanitario_Tilbaro(f.get());
    // Nothing in this test sets the format, so these four values come from the procedure itself.
    // The form starts with 44 lines and 136 columns.
    EXPECT_EQ(f->RDprint1.TamanhoQteLinhas, 57);
    EXPECT_EQ(f->RDprint1.TamanhoQteColunas, 155);
    EXPECT_EQ(f->RDprint1.TamanhoQteLPP, textprint::Lpp::Oito);
    EXPECT_EQ(f->RDprint1.FonteTamanhoPadrao, textprint::Fonte::S20cpp);
    // Pagina(2) is read below, so the test has to stop here if the break did not happen.
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 2);
    for (int pg : {1, 2}) {
        SCOPED_TRACE(pg);
        const auto& p = f->RDprint1.Pagina(pg);
        EXPECT_EQ(apara(p.text(40, 106, 30)), "FRIGORIFICO TILBARO LTDA");
        EXPECT_EQ(apara(p.text(43, 49, 20)), "SIF - 1234") << "EdtSIF is not consulted";
        EXPECT_EQ(apara(p.text(44, 36, 13)), "ROD: ABC1D23") << "the truck's own plate";
    }
    // The block before the new page prints the day of printing, the last one the issue date.
    EXPECT_EQ(f->RDprint1.Pagina(1).text(53, 101, 2), "17");
    EXPECT_EQ(f->RDprint1.Pagina(1).text(53, 150, 4), "2026");
    EXPECT_EQ(f->RDprint1.Pagina(2).text(53, 101, 2), "05");
    EXPECT_EQ(apara(f->RDprint1.Pagina(2).text(53, 115, 9)), "Março");

    // A second form with a single item shows the one case in which the window does change the
    // sender: the transfer box with its own field.
    auto g = janela({1000});
    itens(*g, 1);
    g->CheckBox2.Checked = true;
    g->edtRemetente.Text = "TRANSFERENCIA";
    Impressao_Certificado_Sanitario_Tilbaro(g.get());
    EXPECT_EQ(apara(g->RDprint1.Pagina(1).text(40, 106, 30)), "TRANSFERENCIA");
}

TEST_F(PrintingDb, PageFormatBeforeOrAfterTheClassQuery)
{
    // An order without products: Holvera has set its page already, Tilbaro has not.
    auto h = janela({3000}, true);
    // The abort must reach the caller as SilentAbort, since the user has already been told by the
    // message checked at the end.
    EXPECT_THROW(Impressao_Guia_Transito_Holvera(h.get()), SilentAbort);
    EXPECT_EQ(h->RDprint1.TamanhoQteLinhas, 48);
    EXPECT_EQ(h->RDprint1.TamanhoQteLPP, textprint::Lpp::Oito);
    auto t = janela({3000});
    EXPECT_THROW(Impressao_Certificado_Sanitario_Tilbaro(t.get()), SilentAbort);
    // Still the 44 lines and 136 columns the form was created with. After a successful run they
    // would be 57 and 155, so moving the format ahead of the query would show here.
    EXPECT_EQ(t->RDprint1.TamanhoQteLinhas, 44);
    EXPECT_EQ(t->RDprint1.TamanhoQteColunas, 136);
    // Exactly two entries, one per procedure: neither repeats its message nor aborts without
    // giving one.
    EXPECT_EQ(mensagens, std::vector<std::string>(2, "Não há produtos para imprimir!"));
}

// These two layouts ignore the class of the goods, unlike Nuvrale and Tilbaro, so the full text of
// both pages must be identical for orders 1000 and 2000.
TEST_F(PrintingDb, MarundeSolmaroPrintsTheSamePageForBothClasses)
{
    for (Procedimento imprime : {ImpressaoCertificadoSanitarioMarundeSolmaro, ImpressaoGuiaTransitoMarundeSolmaro}) {
        std::string paginas[2];
        int k = 0;
        for (std::int64_t pedido : {1000, 2000}) {
            auto f = janela({pedido});
            // The same items and observation for both orders, so that the class is the only thing
            // that could make the pages differ.
            itens(*f, 5, pedido, "MANTER REFRIGERADO");
            imprime(f.get());
            paginas[k++] = f->RDprint1.toText();
        }
        EXPECT_EQ(paginas[0], paginas[1]);
        // Guards the comparison above, which two equally empty pages would also pass.
        EXPECT_NE(paginas[0].find("ITEM 05"), std::string::npos);
    }
}

// With no date typed in the window, Holvera and Tilbaro take the report's issue date and the other
// three the day of printing. The days 05 and 17 tell the sources apart.
TEST_F(PrintingDb, IssueDateOfTheReportOrTheDayOfPrinting)
{
    struct Caso {
        const char* nome;
        Procedimento imprime;
        bool guia;
        // Row and column of the two-digit day, the only part of the date needed to identify its
        // source.
        Posicao dia;
        const char* esperado; // report's 05/03/2026, or today 17/04/2026
    };
    for (const auto& c : {Caso{"Holvera", Impressao_Guia_Transito_Holvera, true, {49, 73}, "05"},
                          Caso{"GuideFerlisco", Impressao_Guia_Transito_Marunde_Ferlisco, true, {47, 101}, "17"},
                          Caso{"Ferlisco", Impressao_Certificado_Sanitario_Marunde_Ferlisco, false, {47, 101}, "17"},
                          Caso{"Solmaro", ImpressaoCertificadoSanitarioMarundeSolmaro, false, {50, 101}, "17"},
                          Caso{"Tilbaro", Impressao_Certificado_Sanitario_Tilbaro, false, {53, 101}, "05"}}) {
        SCOPED_TRACE(c.nome);
        auto f = janela({1000}, c.guia);
        // A single item keeps the output on one page. This matters for Tilbaro, whose block before
        // a page break prints the day of printing and not the issue date.
        itens(*f, 1);
        c.imprime(f.get());
        EXPECT_EQ(f->RDprint1.Pagina(1).text(c.dia.linha, c.dia.coluna, 2), c.esperado);
    }
}

// No date in the window and none in the report: the date stays blank (not 30 December 1899).
TEST_F(PrintingDb, NoIssueDateLeavesTheDateBlank)
{
    // One certificate and one guide, both of which must treat a missing date as blank and not as
    // day zero.
    for (Procedimento imprime : {Impressao_Certificado_Sanitario_Marunde, Impressao_Guia_Transito_Holvera}) {
        auto f = janela({1000});
        itens(*f, 1);
        // Removes the last source of a date, since the window is left without one. The form has
        // already read the row, so the refresh that follows is required.
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET DATA_EMISSAO = NULL");
        f->Q_Relatorio.refresh();
        f->RDprint1.TamanhoQteColunas = 155;
        imprime(f.get());
        const std::string texto = f->RDprint1.toText();
        // Day zero of the date type is 30 December 1899. Year and month are searched separately,
        // so a partly printed date is caught too.
        EXPECT_EQ(texto.find("1899"), std::string::npos);
        EXPECT_EQ(texto.find("Dezembro"), std::string::npos);
        EXPECT_NE(texto.find("Rio Claro - SP"), std::string::npos) << "the city still prints";
    }
}

// Every member marks the boxes of every printed row (certificates after the last row, guides
// before the first item) in one block, with its own program tags in the text it sends.
TEST_F(PrintingDb, EveryMemberMarksTheBoxesWithItsTagsInTheTextSent)
{
    // Expected program tags for each statement; an empty tag means that the statement must be sent
    // without one.
    struct Caso {
        const char* nome;
        Procedimento imprime;
        bool guia;
        const char* tagSelect;
        const char* tagUpdate;
        const char* tagClasse;
    };
    const Caso casos[] = {
        {"Ferlisco", Impressao_Certificado_Sanitario_Marunde_Ferlisco, false, "/*PRG# 6111*/", "", ""},
        {"Dravana", Impressao_Certificado_Sanitario_Marunde_Dravana, false, "/*PRG# 6111*/", "", ""},
        {"Solmaro", ImpressaoCertificadoSanitarioMarundeSolmaro, false, "/*PRG# 8274*/", "/*PRG# 8274*/", ""},
        {"Nuvrale", Impressao_Certificado_Sanitario_Nuvrale, false, "/*PRG# 8159*/", "", ""},
        {"Tilbaro", Impressao_Certificado_Sanitario_Tilbaro, false, "/*PRG# 8165*/", "", ""},
        {"Holvera", Impressao_Guia_Transito_Holvera, true, "", "", ""},
        {"GuideFerlisco", Impressao_Guia_Transito_Marunde_Ferlisco, true, "", "", ""},
        {"GuideSolmaro", ImpressaoGuiaTransitoMarundeSolmaro, true, "/*PRG# 8273*/", "/*PRG# 8273*/", "/*PRG# 8273*/"},
    };
    // The fixture's session has to leave the registry before its replacement enters. The new one
    // wraps the same conn, so the data stays the same while each text sent is recorded in
    // gravada->textos.
    session->close();
    session->unregister();
    auto gravada = std::make_shared<ConexaoGravada>(conn);
    session = registerSession(gravada);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the marks left by the previous member. All cases use document 4321, so without
        // this reset a member that marks nothing would pass on its predecessor's marks.
        sql("UPDATE KOVRA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = NULL, NUMERO_DOCUMENTO = NULL WHERE ID_LOTE_ENTRADA <> 7");
        // Two orders, so the marking must cover rows of both; 4321 is the document number expected
        // in the boxes.
        auto f = janela({1000, 1001}, c.guia, 4321);
        // Placed after the reset and after janela, so that only statements sent by the procedure
        // itself are examined.
        gravada->textos.clear();
        c.imprime(f.get());
        // Boxes record the kind of document next to its number: G for a guide, C for a
        // certificate.
        const std::string tipo = c.guia ? "G" : "C";
        using P = std::pair<std::string, std::int64_t>;
        EXPECT_EQ(documentoDaCaixa(1), P(tipo, 4321));
        EXPECT_EQ(documentoDaCaixa(2), P(tipo, 4321));
        EXPECT_EQ(documentoDaCaixa(4), P(tipo, 4321));
        // The reset left this box without a document, which the helper reports as an empty type
        // and -1, so the check shows that the marking did not touch it.
        EXPECT_EQ(documentoDaCaixa(3), P("", -1)) << "another plant's box";

        std::string classe, bloco;
        int blocos = 0;
        // Picks the two statements of interest out of everything sent. If several match, the last
        // one is kept, which is why the blocks are also counted.
        for (const auto& t : gravada->textos) {
            if (t.find("NVL(PROD.COMESTIVEL,0)") != std::string::npos)
                classe = t;
            // rfind with position 0 tests for a prefix. It separates the anonymous block from
            // plain queries that merely mention the same table.
            if (t.find("KOVRA_PCP.LOTE_ENTRADA") != std::string::npos && t.rfind("BEGIN", 0) == 0) {
                bloco = t;
                ++blocos;
            }
        }
        // A block per row would mark the same boxes, so the checks on the boxes alone could not
        // tell the difference.
        EXPECT_EQ(blocos, 1) << "one block for the printed rows";
        const std::string select = std::string("FOR REG IN (SELECT ") +
                                   (*c.tagSelect ? std::string(c.tagSelect) + " " : "") + "LE.ID_LOTE_ENTRADA";
        // The UPDATE has its own tag: Ferlisco tags only the SELECT, while both Solmaro procedures
        // tag the two statements.
        const std::string update =
            std::string("   UPDATE ") + (*c.tagUpdate ? std::string(c.tagUpdate) + " " : "") + "KOVRA_PCP.LOTE_ENTRADA";
        EXPECT_NE(bloco.find(select), std::string::npos) << bloco;
        EXPECT_NE(bloco.find(update), std::string::npos) << bloco;
        const std::string primeira = std::string("SELECT ") + (*c.tagClasse ? std::string(c.tagClasse) + " " : "") +
                                     "DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ";
        // The class query must begin with this text. A result of 0 means a match at the first
        // character, and a query that was never sent leaves classe empty and fails here.
        EXPECT_EQ(classe.rfind(primeira, 0), 0u) << classe;
    }
}
