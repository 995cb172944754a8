// The Marunde full-layout certificate and transit guide printed from a real shipment, page by page
// against reviewed pages, and the page plan's edge cases.
#include "printing_test_support.h"

#include "platform/db/datetime.h"
#include "platform/db/query.h"
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"
#include "printing/lot_marking.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::apara;
using kovra::printing::test::areaDeItens;
using kovra::printing::test::comparaComPaginasRevisadas;
using kovra::printing::test::PrintingDb;
using kovra::printing::test::rep;

// ---------------------------------------------------------------------------------------------
// The demo shipment, reviewed pages.

TEST_F(PrintingDb, CertificateOfTheShipmentMatchesTheReviewedPages)
{
    auto f = janela({1000, 1001});
    f->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
    // The year starts at column 150, so this width makes that column the last valid one. Without
    // it the report refuses the write, as the test of the year beyond the form width shows.
    f->RDprint1.TamanhoQteColunas = 150; // a form wide enough for the year
    Impressao_Certificado_Sanitario_Marunde(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 1);
    const auto& p = f->RDprint1.Pagina(1);
    // Item columns of the edible layout: description 8, weight 80 (15 wide), quantity 103 (10), kind 122.
    EXPECT_EQ(p.text(16, 8, 24), "PICANHA BOVINA RESFRIADA");
    EXPECT_EQ(p.text(16, 80, 15), "        250,500");
    EXPECT_EQ(p.text(16, 103, 10), "     10,00");
    EXPECT_EQ(p.text(16, 122, 5), "CAIXA");
    EXPECT_EQ(p.text(17, 80, 15), "      2.512,345");
    EXPECT_EQ(p.text(17, 103, 10), "    120,00");
    // The two orders go to two clients: the host's query gives "DIVERSOS" for both parties on
    // every row, so the block never pairs one order's consignee with the other's destination.
    EXPECT_FALSE(f->vDiversos);
    EXPECT_EQ(p.text(39, 106, 22), "DIVERSOS              ");
    EXPECT_EQ(p.text(43, 106, 13), "DIVERSOS     ");
    // Observation (56 characters, one reserved line) on the last line of the item area.
    EXPECT_EQ(p.text(33, 8, 56), "PRODUTO INSPECIONADO PELO S.I.F. MANTER SOB REFRIGERACAO");
    // Filler lines are 120 characters wide and run down to the line above the observation, so no
    // blank line is left in the item area.
    EXPECT_EQ(p.text(32, 8, 120), std::string(120, 'x'));
    // Totals of the page, the issue date of the first row.
    EXPECT_EQ(p.text(35, 80, 15), "      2.882,845");
    // The two rows checked above bring 130 of this quantity and 2.762,845 of the weight; the other
    // rows on the page bring the remaining 5 and 120,000.
    EXPECT_EQ(p.text(35, 103, 10), "    135,00");
    EXPECT_EQ(p.text(50, 101, 2), "05");
    // Widths are counted in characters and not bytes: five columns hold the whole month name
    // although ç takes two bytes in UTF-8.
    EXPECT_EQ(p.text(50, 115, 5), "Março");
    EXPECT_EQ(p.text(50, 150, 4), "2026");
    comparaComPaginasRevisadas(f->RDprint1, "certificado_marunde");
}

TEST_F(PrintingDb, GuideOfTheShipmentMatchesTheReviewedPages)
{
    auto f = janela({1000, 1001}, true);
    f->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
    f->RDprint1.TamanhoQteColunas = 150;
    Impressao_Guia_Transito_Marunde(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 1);
    const auto& p = f->RDprint1.Pagina(1);
    // In the guide the blocks checked here stand one line lower than in the certificate: items
    // from 17 instead of 16, the consignee on 40 instead of 39, the date on 51 instead of 50.
    EXPECT_EQ(p.text(17, 8, 24), "PICANHA BOVINA RESFRIADA");
    EXPECT_EQ(p.text(17, 80, 15), "        250,500");
    EXPECT_EQ(p.text(40, 107, 22), "DIVERSOS              ");
    // Only the first 32 columns are compared here; whatever follows on the line is left to the
    // comparison with the reviewed pages.
    EXPECT_EQ(p.text(34, 8, 32), "PRODUTO INSPECIONADO PELO S.I.F.");
    // The guide's issue date is the day of printing, whatever the invoices say.
    EXPECT_EQ(p.text(51, 101, 2), "17");
    EXPECT_EQ(p.text(51, 115, 5), "Abril");
    comparaComPaginasRevisadas(f->RDprint1, "guia_marunde");
}

// ---------------------------------------------------------------------------------------------
// Lots.

TEST_F(PrintingDb, CertificateMarksTheBoxesOfEveryPrintedRowWithItsKindAndNumber)
{
    auto f = janela({1000, 1001});
    Impressao_Certificado_Sanitario_Marunde(f.get());
    using P = std::pair<std::string, std::int64_t>;
    // A marking is compared as kind and document number together. A box that no document has
    // listed reads as an empty kind and -1.
    EXPECT_EQ(documentoDaCaixa(1), P("C", 4321));
    EXPECT_EQ(documentoDaCaixa(2), P("C", 4321));
    EXPECT_EQ(documentoDaCaixa(4), P("C", 4321));
    EXPECT_EQ(documentoDaCaixa(5), P("C", 4321));
    // This box starts out marked as G 77, which the rollback test below finds again.
    EXPECT_EQ(documentoDaCaixa(7), P("C", 4321)) << "an earlier document is overwritten";
    EXPECT_EQ(documentoDaCaixa(3), P("", -1)) << "a box of another plant's SIF keeps its marking";
    EXPECT_EQ(documentoDaCaixa(6), P("", -1)) << "an order not printed is not marked";
}

// The guide marks, before its first item, the boxes of every row it prints (not only the first
// row's order and product): a box carries the document that lists it.
TEST_F(PrintingDb, GuideMarksTheBoxesOfEveryRowItPrints)
{
    // The third argument is the document number, and 88 is what the boxes must carry after the
    // print.
    auto f = janela({1000, 1001}, true, 88);
    Impressao_Guia_Transito_Marunde(f.get());
    using P = std::pair<std::string, std::int64_t>;
    EXPECT_EQ(documentoDaCaixa(1), P("G", 88));
    EXPECT_EQ(documentoDaCaixa(2), P("G", 88));
    EXPECT_EQ(documentoDaCaixa(4), P("G", 88));
    EXPECT_EQ(documentoDaCaixa(5), P("G", 88));
    EXPECT_EQ(documentoDaCaixa(7), P("G", 88)) << "an earlier document is overwritten";
    EXPECT_EQ(documentoDaCaixa(3), P("", -1)) << "a box of another plant's SIF keeps its marking";
    EXPECT_EQ(documentoDaCaixa(6), P("", -1)) << "an order not printed is not marked";
}

TEST_F(PrintingDb, AdditionalCertificateIsKindC)
{
    auto f = janela({1000});
    // Choosing another entry of the group changes the sort of certificate but not the kind written
    // to the boxes.
    f->AdrockRadioGroup1.ItemIndex = 2;
    Impressao_Certificado_Sanitario_Marunde(f.get());
    EXPECT_EQ(documentoDaCaixa(1).first, "C");
}

TEST_F(PrintingDb, OrderWithoutProductsShowsTheMessageAndPrintsNothing)
{
    auto f = janela({3000});
    // The message is shown first and the abort then leaves the routine, so a caller has to expect
    // SilentAbort and need not report it again.
    EXPECT_THROW(Impressao_Certificado_Sanitario_Marunde(f.get()), SilentAbort);
    EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
    // Page 1 can be read even when nothing was printed, so the page number alone proves nothing;
    // the empty line count does.
    EXPECT_EQ(f->RDprint1.Pagina(1).lineCount(), 0);
    EXPECT_EQ(f->RDprint1.PaginaAtual(), 1);
}

// A print that fails half-way, in the host's transaction: the rollback leaves no box marked.
TEST_F(PrintingDb, FailedPrintRolledBackLeavesNoLotMarked)
{
    // The transaction has to be open before the print starts, so that the box updates made during
    // it belong to it and can be undone.
    auto tx = session->startTransaction();
    auto f = janela({1000, 1001});
    // A report without the seal number: the first data block fails after rows were marked.
    f->Q_Relatorio.close();
    // The column is renamed in the query text, so a later read of NUMERO_LACRE fails. The match is
    // exact, with its seven leading blanks: if the host's line changes, nothing is replaced and
    // the expected exception does not come.
    auto linhas = host::relatorioSql();
    for (auto& l : linhas)
        if (l == "       R.NUMERO_LACRE,")
            l = "       R.NUMERO_LACRE LACRE_DO_ROMANEIO,";
    f->Q_Relatorio.setSql(linhas);
    f->Q_Relatorio.open();
    EXPECT_THROW(Impressao_Certificado_Sanitario_Marunde(f.get()), DatabaseError);
    EXPECT_EQ(documentoDaCaixa(1).first, "C") << "marked before the failure, inside the transaction";
    tx.rollback();
    for (int caixa : {1, 2, 4, 5})
        EXPECT_EQ(documentoDaCaixa(caixa).first, "") << "box " << caixa;
    // Rolling back restores the earlier marking of box 7 and does not merely clear it.
    EXPECT_EQ(documentoDaCaixa(7), (std::pair<std::string, std::int64_t>("G", 77)));
}

// ---------------------------------------------------------------------------------------------
// Page plan.

struct CasoPagina {
    // Used as the test's suffix by the name generator below.
    const char* nome;
    bool guia;
    std::int64_t pedido; // 1000 edible, 2000 inedible
    int itens;
    int obs;                             // characters of observation
    std::vector<std::string> areas;      // item area of each page
    std::vector<std::string> totaisPeso; // page weight total of each data block (trimmed)
};

// Joins the printing database to one page case, so each case starts from its own fixture.
class PlanoDePagina : public PrintingDb, public ::testing::WithParamInterface<CasoPagina> {};

TEST_P(PlanoDePagina, ItemsObservationAndFillersStandWhereTheFormHasThem)
{
    const auto& c = GetParam();
    auto f = janela({c.pedido}, c.guia);
    // Observation lines hold 120 characters, so 150 reserve two. On the edible certificate that
    // leaves 16 of 18 lines for items, and the 17th goes to a second page. The area never gives
    // more than eight lines to the observation: 1200 characters would need ten, and the case
    // expects eight.
    itens(*f, c.itens, c.pedido, std::string(static_cast<std::size_t>(c.obs), 'o'));
    if (c.guia)
        Impressao_Guia_Transito_Marunde(f.get());
    else
        Impressao_Certificado_Sanitario_Marunde(f.get());
    const bool comestivel = c.pedido == 1000;
    // First line of the item area. With capacidade it gives the area's last line, and the totals
    // stand two lines below that: 16 + 18 lines end on 33 with totals on 35, and 19 + 14 end on 32
    // with totals on 34.
    const int inicio = c.guia ? 17 : (comestivel ? 16 : 19);
    const int capacidade = c.guia ? (comestivel ? 18 : 17) : (comestivel ? 18 : 14);
    const int linhaTotais = c.guia ? (comestivel ? 36 : 35) : (comestivel ? 35 : 34);
    // Only the inedible certificate has its weight at column 78.
    const int colPeso = (c.guia || comestivel) ? 80 : 78;
    // Stops the test on a wrong page count, because the loop below uses the page number to index
    // the expected lists.
    ASSERT_EQ(f->RDprint1.PaginaAtual(), static_cast<int>(c.areas.size()));
    for (int p = 1; p <= f->RDprint1.PaginaAtual(); ++p) {
        const auto& pg = f->RDprint1.Pagina(p);
        // Items may fill the last page completely. With 35 items and one observation line, page 2
        // holds 18 items, so the observation moves to a third page of filler lines.
        EXPECT_EQ(areaDeItens(pg, inicio, capacidade), c.areas[p - 1]) << "page " << p;
        // Totals belong to the page and do not run on. For twenty inedible items both pages show
        // 1.050,000, since 1 to 14 and 15 to 20 each add up to 105, times 10. A page with only an
        // observation shows 0,000.
        EXPECT_EQ(apara(pg.text(linhaTotais, colPeso, 15)), c.totaisPeso[p - 1]) << "page " << p;
        EXPECT_EQ(pg.line(inicio - 1), "") << "nothing above the item area";
    }
}

// Weight of item i is 10 * i.
INSTANTIATE_TEST_SUITE_P(
    Casos, PlanoDePagina,
    ::testing::Values(
        CasoPagina{"EdibleFiveItems", false, 1000, 5, 0, {rep('I', 5) + rep('x', 13)}, {"150,000"}},
        CasoPagina{"EdibleTwoObservationLines", false, 1000, 5, 150, {rep('I', 5) + rep('x', 11) + "OO"}, {"150,000"}},
        CasoPagina{"EdiblePageBreakInsideTheItems",
                   false,
                   1000,
                   17,
                   150,
                   {rep('I', 16) + "OO", "I" + rep('x', 15) + "OO"},
                   {"1.360,000", "170,000"}},
        CasoPagina{"EdibleTwoFullPages", false, 1000, 36, 0, {rep('I', 18), rep('I', 18)}, {"1.710,000", "4.950,000"}},
        CasoPagina{"EdibleObservationWaitsForANewPage",
                   false,
                   1000,
                   35,
                   1,
                   {rep('I', 17) + "O", rep('I', 18), rep('x', 17) + "O"},
                   {"1.530,000", "4.770,000", "0,000"}},
        CasoPagina{"InedibleTwentyItems",
                   false,
                   2000,
                   20,
                   0,
                   {rep('I', 14), rep('I', 6) + rep('x', 8)},
                   {"1.050,000", "1.050,000"}},
        CasoPagina{"ObservationLongerThanTheReservedLines",
                   false,
                   1000,
                   3,
                   1200,
                   {"III" + rep('x', 7) + rep('O', 8)},
                   {"60,000"}},
        CasoPagina{"GuideEdibleFiveItems", true, 1000, 5, 0, {rep('I', 5) + rep('x', 13)}, {"150,000"}},
        CasoPagina{
            "GuideEdibleTwoObservationLines", true, 1000, 5, 150, {rep('I', 5) + rep('x', 11) + "OO"}, {"150,000"}},
        CasoPagina{"GuideInedibleTwentyItems",
                   true,
                   2000,
                   20,
                   0,
                   {rep('I', 17), rep('I', 3) + rep('x', 14)},
                   {"1.530,000", "570,000"}},
        CasoPagina{"GuideInedibleObservationWaits",
                   true,
                   2000,
                   33,
                   1,
                   {rep('I', 16) + "O", rep('I', 17), rep('x', 16) + "O"},
                   {"1.360,000", "4.250,000", "0,000"}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PrintingDb, ObservationLinesAreCutAt120CharactersWithBreaksAsBlanks)
{
    auto f = janela({1000});
    // The items carry no observation of their own, so the lines checked below come from the memo
    // alone.
    itens(*f, 2, 1000, "");
    f->Memo1.Text = std::string(50, 'a') + "\r\n" + std::string(150, 'b');
    Impressao_Certificado_Sanitario_Marunde(f.get());
    const auto& p = f->RDprint1.Pagina(1);
    // 202 characters: two reserved lines (32, 33); the break counts in the first 120 as two blanks.
    EXPECT_EQ(p.line(32), std::string(7, ' ') + std::string(50, 'a') + "  " + std::string(68, 'b'));
    // The first line takes 50 letters a, two blanks and 68 letters b, which makes 120; the other
    // 82 letters b remain for this one. The cut goes by count and not by word.
    EXPECT_EQ(p.line(33), std::string(7, ' ') + std::string(82, 'b'));
    EXPECT_EQ(p.line(31), std::string(7, ' ') + std::string(120, 'x'));
}

// ---------------------------------------------------------------------------------------------
// Data block.

TEST_F(PrintingDb, ConsigneeAndDestinationVaryOnlyWhenBothDiffer)
{
    // registros is the record count given to the window; diversos is the decision expected from
    // it.
    struct Caso {
        const char* consignatario;
        const char* destino;
        int registros;
        bool diversos;
    };
    // DIVERSOS needs three things at once: another consignee, another destination and more than
    // one record. Each of the last three cases takes away one of them.
    for (const auto& c : {Caso{"CLIENTE B", "DESTINO B", 2, true}, Caso{"CLIENTE B", "DESTINO B", 1, false},
                          Caso{"CLIENTE B", "DESTINO A", 2, false}, Caso{"CLIENTE A", "DESTINO B", 2, false}}) {
        auto f = janela({1000});
        itens(*f, 2);
        // Both rows receive the same pair, so they do not differ from each other; the difference
        // is against the values the window held before these updates.
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CONSIGNATARIO = :C, DESTINO = :D WHERE ORDEM = 2",
            {{"C", std::string(c.consignatario)}, {"D", std::string(c.destino)}});
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CONSIGNATARIO = :C, DESTINO = :D WHERE ORDEM = 1",
            {{"C", std::string(c.consignatario)}, {"D", std::string(c.destino)}});
        // The open query still holds the old rows, so it must be read again before printing.
        f->Q_Relatorio.refresh();
        // Set by hand, because the table holds two rows in every case and the single-record case
        // would otherwise not exist.
        f->vQuantidadeRegistros = c.registros;
        Impressao_Certificado_Sanitario_Marunde(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        SCOPED_TRACE(std::string(c.consignatario) + "/" + c.destino + "/" + std::to_string(c.registros));
        EXPECT_EQ(f->vDiversos, c.diversos);
        // Without DIVERSOS the block prints the consignee and destination of the row itself.
        EXPECT_EQ(apara(p.text(39, 106, 20)), c.diversos ? "DIVERSOS" : c.consignatario);
        EXPECT_EQ(apara(p.text(43, 106, 20)), c.diversos ? "DIVERSOS" : c.destino);
    }
}

TEST_F(PrintingDb, EditsOverrideTheReportAndTransferSplitSwitchesFiveItems)
{
    auto f = janela({1000});
    itens(*f, 1);
    f->edit_notas.Text = "9 a 12";
    // Blanks count as a filled edit here and override the report's consignee, unlike the SIF edit
    // in the next test, where blanks count as empty.
    f->edit_consignatario.Text = "  ";
    f->edit_destino.Text = "PORTO";
    f->edGrau1.Text = "";
    f->edVias.Text = "0";
    // Turns the transfer split on: the loading point and the origin then come from their own
    // edits, which are empty here, and the origin no longer falls back to a SIF.
    f->CheckBox2.Checked = true;
    f->edtMarca.Text = "MARCA T";
    // Times are fractions of a day: 14:05 is 845 minutes of 1440.
    f->AdrockDateTimeEdit3.Time = (14 * 60 + 5) / 1440.0;
    Impressao_Certificado_Sanitario_Marunde(f.get());
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(apara(p.text(35, 30, 20)), "9 a 12");
    EXPECT_EQ(p.text(35, 122, 7), " GRAUS ") << "an empty degrees number prints a blank and the label";
    EXPECT_EQ(p.text(37, 37, 20), std::string(20, ' ')) << "transfer split with an empty loading point";
    EXPECT_EQ(apara(p.text(39, 37, 10)), "MARCA T");
    EXPECT_EQ(p.text(39, 106, 10), std::string(10, ' ')) << "a consignee edit of blanks prints the blanks";
    EXPECT_EQ(apara(p.text(41, 49, 20)), "") << "transfer split with an empty origin";
    EXPECT_EQ(apara(p.text(43, 106, 10)), "PORTO");
    EXPECT_EQ(p.text(45, 49, 8), "14:05:00");
    EXPECT_EQ(apara(p.text(47, 99, 4)), "") << "no copies when edVias is 0";
}

TEST_F(PrintingDb, OriginFallsBackToTheSifEditOrTheRowsSif)
{
    auto f = janela({1000});
    itens(*f, 1);
    // An edit with only blanks is treated as empty, so the origin takes the SIF of the row, 1234.
    f->EdtSIF.Text = "  ";
    Impressao_Certificado_Sanitario_Marunde(f.get());
    EXPECT_EQ(apara(f->RDprint1.Pagina(1).text(41, 49, 20)), "SIF - 1234");
    auto g = janela({1000});
    itens(*g, 1);
    g->EdtSIF.Text = "555";
    Impressao_Certificado_Sanitario_Marunde(g.get());
    EXPECT_EQ(apara(g->RDprint1.Pagina(1).text(41, 49, 20)), "SIF - 555");
    // With edVias left as the window has it, the number of copies prints with two digits.
    EXPECT_EQ(apara(g->RDprint1.Pagina(1).text(47, 99, 4)), "03");
    // The 14 characters are pushed right in a field of 30, so the city begins on column 80 and
    // ends on 93.
    EXPECT_EQ(g->RDprint1.Pagina(1).text(50, 64, 30), printing::AlinhaDireita("Rio Claro - SP", 30));
}

TEST_F(PrintingDb, YearBeyondTheFormWidthIsRefusedWithItsMessageOncePerDataBlock)
{
    auto f = janela({1000});
    // Twenty items make two pages of 18 and 2, each with its own data block, hence two attempts to
    // print the year.
    itens(*f, 20);
    std::vector<std::string> erros;
    // The handler only collects the message and returns; the print then goes on to its end. The
    // form keeps its default width here, which is what makes column 150 invalid.
    f->RDprint1.OnErrorEvent = [&](const std::string& m) { erros.push_back(m); };
    Impressao_Certificado_Sanitario_Marunde(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 2);
    EXPECT_EQ(erros, (std::vector<std::string>(2, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha 50, Coluna 150")));
    EXPECT_EQ(f->RDprint1.Pagina(1).text(50, 101, 2), "05") << "the rest of the line prints";
}

TEST_F(PrintingDb, PrintWithoutAnOpenReportReportsEveryWriteAndPlacesNothing)
{
    auto f = janela({1000});
    itens(*f, 20);
    // Closing the report before the print makes each write and each page change fail on the open
    // check. No exception is raised, so the routine runs through all its steps.
    f->RDprint1.Fechar();
    std::vector<std::string> caixas;
    f->RDprint1.MessageBox = [&](const std::string& m) { caixas.push_back(m); };
    Impressao_Certificado_Sanitario_Marunde(f.get());
    const std::string imp = "Erro #06 - (IMP/IMPF) Relatório não foi aberto...";
    const std::string pagina = "Erro #04 - (NOVA PÁGINA) Relatório não foi aberto...";
    int nImp = 0, nPagina = 0;
    for (const auto& m : caixas) {
        // A true comparison adds one, so the loop counts both messages in one pass.
        nImp += m == imp;
        nPagina += m == pagina;
    }
    // 20 items of 4 texts, 16 filler lines after items 19 and 20 on the second page, two data
    // blocks of 18 texts (no degrees for "0", no seal time for zero), the year included: the
    // open check comes before the position check.
    const int blocos = 2, textosPorBloco = 18;
    EXPECT_EQ(nPagina, 1);
    // That is 80 item texts, 16 fillers and 36 block texts, 132 in all; the page change brings the
    // messages to 133.
    EXPECT_EQ(nImp, 20 * 4 + 16 + blocos * textosPorBloco);
    // Holds only if no message other than these two appeared, such as a position error for the
    // year.
    EXPECT_EQ(static_cast<int>(caixas.size()), nImp + nPagina);
    EXPECT_EQ(f->RDprint1.Pagina(1).lineCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Window routines.

TEST_F(PrintingDb, VerificaDiversosKeepsItsFirstDecisionAndFollowsMetodoC)
{
    auto f = janela({1000});
    itens(*f, 2);
    // Both references differ from the first row, which has CLIENTE A and DESTINO A, so the first
    // call decides for DIVERSOS.
    f->vConsignatarioReferencia = "A";
    f->vDestinoReferencia = "X";
    // The routine reads the current row, so the query is placed on a known one first.
    f->Q_Relatorio.first();
    f->VerificaDiversos();
    EXPECT_TRUE(f->vDiversos);
    EXPECT_EQ(f->vConsignatarioAtual, "CLIENTE A");
    // The references now equal the row and a new comparison would give false, but the earlier
    // decision stands.
    f->vConsignatarioReferencia = "CLIENTE A";
    f->vDestinoReferencia = "DESTINO A";
    f->VerificaDiversos();
    EXPECT_TRUE(f->vDiversos) << "decided once per window";

    sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = 'METODO_C'");
    // Clearing this flag is what allows a second decision in the same window.
    f->vDiversosVerificado = false;
    f->vPrimeiroConsignatario = "CLIENTE A";
    f->vPrimeiroDestino = "DESTINO A";
    // Under METODO_C the first consignee and destination replace the references before the
    // comparison. OUTRO is therefore overwritten, the row matches and vDiversos goes back to
    // false.
    f->vConsignatarioReferencia = "OUTRO";
    f->vDestinoReferencia = "OUTRO";
    f->VerificaDiversos();
    EXPECT_EQ(f->vConsignatarioReferencia, "CLIENTE A");
    EXPECT_EQ(f->vDestinoReferencia, "DESTINO A");
    EXPECT_FALSE(f->vDiversos);
}

TEST(RetiraQuebraLinha, ReplacesBreaksWithinTheTrimmedLength)
{
    TF_CertificadoInspecaoAvulsa avulsa;
    struct Caso {
        std::string entrada, saida;
    };
    // CR and LF each become one blank, so the length does not change. The trimmed length only
    // limits how far the search goes, and the outer blanks stay: two blanks, ab, a break and c
    // trim to four characters, and the break is the fifth, so it is kept.
    for (const auto& c :
         {Caso{"um\r\ndois", "um  dois"}, Caso{"", ""}, Caso{"  ab\nc", "  ab\nc"}, Caso{"a\nb\rc", "a b c"}}) {
        EXPECT_EQ(avulsa.RetiraQuebraLinha(c.entrada), c.saida);
    }
}

TEST_F(PrintingDb, RetornaConfiguracaoReadsOnlyTheTablesOwnColumns)
{
    // The column name is accepted in lower case.
    const db::Value v = RetornaConfiguracao("calculo_faturamento");
    ASSERT_TRUE(v.isText());
    EXPECT_EQ(std::get<std::string>(v.storage()), "METODO_A");
    // Anything that is not exactly a column of the table, be it an unknown name, a valid name with
    // more SQL behind it or an empty text, ends in Oracle's invalid identifier error.
    for (const char* coluna : {"NAO_EXISTE", "CALCULO_FATURAMENTO FROM KOVRA.USUARIO --", "1; DELETE FROM X", ""}) {
        try {
            RetornaConfiguracao(coluna);
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << coluna;
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("ORA-00904"), std::string::npos) << e.what();
        }
    }
    sql("DELETE FROM KOVRA.CONFIG_KOVRA");
    // A configuration table without rows gives null and not an error.
    EXPECT_TRUE(RetornaConfiguracao("CALCULO_FATURAMENTO").isNull());
}

TEST(TextosDoFormulario, NumbersDatesAndAlignment)
{
    EXPECT_EQ(FormataNumero(1234567.8915, 3), "1.234.567,892");
    // Halves round away from zero and not to the even digit, as 0.5 giving 1 also shows.
    EXPECT_EQ(FormataNumero(0.005, 2), "0,01");
    EXPECT_EQ(FormataNumero(-1500, 2), "-1.500,00");
    struct Numero {
        double valor;
        int decimais;
        const char* texto;
    };
    // The value 2.675 is stored slightly below itself in binary and must still give 2,68. A
    // negative that rounds to zero loses its sign, 999.9995 carries into a new thousands group,
    // and the last value lies beyond the whole numbers a double can hold exactly, so it ends in
    // 568.
    for (const auto& c :
         {Numero{2.675, 2, "2,68"}, Numero{-0.004, 2, "0,00"}, Numero{999.9995, 3, "1.000,000"}, Numero{0.5, 0, "1"},
          Numero{41.3, 0, "41"}, Numero{12345678901234567.0, 2, "12.345.678.901.234.568,00"}})
        EXPECT_EQ(FormataNumero(c.valor, c.decimais), c.texto) << c.valor << " " << c.decimais;
    EXPECT_EQ(FormataDoisDigitos(3), "03");
    // Four characters in a width of six get two blanks in front, and only then are the text's own
    // outer blanks dropped.
    EXPECT_EQ(printing::AlinhaDireita(" 12 ", 6), "  12") << "outer blanks count in the width";
    // A text longer than the width comes back whole, so it can run past its field.
    EXPECT_EQ(printing::AlinhaDireita("1234567", 3), "1234567");
    // The whole part of the number is the day and the fraction is the time, so 0.5 is noon.
    const auto d = DecompoeDataHora(db::DateTime{db::encodeDate(2026, 3, 5) + 0.5});
    EXPECT_EQ(d.Ano, 2026);
    EXPECT_EQ(d.Mes, 3);
    EXPECT_EQ(d.Dia, 5);
    EXPECT_EQ(d.Hora, 12);
    EXPECT_EQ(NomeMes(3), "Março");
    EXPECT_EQ(HoraLonga(0.75), "18:00:00");
    // The width is 10 characters. The break ends a line first, then words wrap: segunda linha
    // would take 13, so linha moves down and joins bem for 9.
    Memo m{"linha um\r\nsegunda linha bem comprida", 10};
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"linha um", "segunda", "linha bem", "comprida"}));
}
