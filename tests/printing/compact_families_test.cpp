// The shared-data-block guides and certificate, the intermediate certificates and the
// stand-alone pair: page fill, block choice, column shift, observation pieces, and the faults
// these forms had (each case says what it pins).
#include "printing_test_support.h"

#include "platform/db/datetime.h"
#include "printing/intermediate/procedures.h"
#include "printing/shared/procedures.h"
#include "printing/standalone/ModeloAvulso.h"

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::apara;
using kovra::printing::test::PrintingDb;
using kovra::printing::test::rep;

namespace {

using Procedimento = void (*)(TF_CertificadoInspecao*);

bool contem(const textprint::Page& p, const std::string& texto) { return p.toText().find(texto) != std::string::npos; }

// Lines of a page (from..to) that hold an item.
int itensNaPagina(const textprint::Page& p)
{
    int n = 0;
    for (int l = 1; l <= p.lineCount(); ++l)
        n += p.line(l).find("ITEM") != std::string::npos;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared-data-block guides: page fill, memo lines, block choice.

struct CasoGuia {
    const char* nome;
    Procedimento imprime;
    int itens;
    std::string memo;
    std::vector<int> itensPorPagina;
    int linhaObs; // line of "OBS : " on the last page (0: none)
};

class GuiasCompartilhadas : public PrintingDb, public ::testing::WithParamInterface<CasoGuia> {};

TEST_P(GuiasCompartilhadas, ItemsPerPageAndMemoLines)
{
    const auto& c = GetParam();
    auto f = janela({1000}, true);
    itens(*f, c.itens);
    f->Memo1.Text = c.memo;
    c.imprime(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), static_cast<int>(c.itensPorPagina.size()));
    for (int p = 1; p <= f->RDprint1.PaginaAtual(); ++p) {
        EXPECT_EQ(itensNaPagina(f->RDprint1.Pagina(p)), c.itensPorPagina[p - 1]) << "page " << p;
    }
    const auto& ultima = f->RDprint1.Pagina(f->RDprint1.PaginaAtual());
    if (c.linhaObs > 0) {
        EXPECT_EQ(ultima.text(c.linhaObs, 1, 6), "OBS : ");
    } else {
        EXPECT_FALSE(contem(ultima, "OBS :"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, GuiasCompartilhadas,
    // The fixture's company takes the GRENVIK brand block, whose first line is the Quillam form's
    // twelfth item line: eleven items a page.
    ::testing::Values(CasoGuia{"QuillamExactFillNoMemo", ImpressaoGuiaTransitoQuillam, 11, "", {11}, 0},
                      CasoGuia{"QuillamExactFillWithMemo", ImpressaoGuiaTransitoQuillam, 11, "MEMO", {11, 0}, 11},
                      CasoGuia{"QuillamTwelve", ImpressaoGuiaTransitoQuillam, 12, "", {11, 1}, 0},
                      CasoGuia{"QuillamThreeWithMemo", ImpressaoGuiaTransitoQuillam, 3, "MEMO", {3}, 15},
                      CasoGuia{"GrenvikExactFillNoMemo", Impressao_Guia_Transito_Grenvik, 9, "", {9}, 0},
                      CasoGuia{"GrenvikExactFillWithMemo", Impressao_Guia_Transito_Grenvik, 9, "MEMO", {9, 0}, 13},
                      CasoGuia{"GrenvikTen", Impressao_Guia_Transito_Grenvik, 10, "", {9, 1}, 0},
                      // Solmaro's block takes lines 27 to 40: the twelfth item is the page's last, the
                      // thirteenth starts a new page instead of printing over the block.
                      CasoGuia{"SolmaroTwelve", Impressao_Guia_Transito_Solmaro, 12, "", {12}, 0},
                      CasoGuia{"SolmaroThirteenStartsANewPage", Impressao_Guia_Transito_Solmaro, 13, "", {12, 1}, 0}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PrintingDb, SolmaroThirteenthItemOnLine15OfPageTwoWithItsBlockOnPageOne)
{
    auto f = janela({1000}, true);
    itens(*f, 13);
    Impressao_Guia_Transito_Solmaro(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 2);
    EXPECT_NE(f->RDprint1.Pagina(1).line(26).find("ITEM 12"), std::string::npos);
    EXPECT_FALSE(f->RDprint1.Pagina(1).line(27).empty()) << "the block's first line";
    EXPECT_EQ(f->RDprint1.Pagina(1).line(27).find("ITEM"), std::string::npos);
    EXPECT_NE(f->RDprint1.Pagina(2).line(15).find("ITEM 13"), std::string::npos);
}

// The Quillam guide's item lines end where its block starts: twelve items a page above its own
// block (line 23), eleven above the GRENVIK brand block (line 22), never an item on a block's line.
TEST_F(PrintingDb, QuillamItemsNeverPrintOnTheBlocksFirstLine)
{
    struct Caso {
        int somaFrete;
        int itensPorPagina, linhaDoBloco;
    };
    for (const Caso c : {Caso{1, 12, 23}, Caso{0, 11, 22}}) {
        SCOPED_TRACE(c.linhaDoBloco);
        sql("UPDATE KOVRA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 1, SOMA_FRETE_NOTA = :S",
            {{"S", c.somaFrete}});
        auto f = janela({1000}, true);
        itens(*f, 12);
        ImpressaoGuiaTransitoQuillam(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(itensNaPagina(p), c.itensPorPagina);
        EXPECT_EQ(p.line(c.linhaDoBloco).find("ITEM"), std::string::npos) << p.line(c.linhaDoBloco);
        EXPECT_NE(p.line(c.linhaDoBloco).find("45101"), std::string::npos) << "the block's notes";
    }
}

// IMPRIME_DADOS_CERTIFICADO 1 with SOMA_FRETE_NOTA 0 takes the GRENVIK brand block; anything else
// the plant's own.
TEST_F(PrintingDb, GuideBlockChoice)
{
    struct Caso {
        int imprimeDados, somaFrete;
        bool marcaGrenvik;
    };
    for (const Caso c : {Caso{1, 0, true}, Caso{1, 1, false}, Caso{0, 0, false}, Caso{2, 1, false}}) {
        for (Procedimento imprime : {ImpressaoGuiaTransitoQuillam, Impressao_Guia_Transito_Grenvik}) {
            SCOPED_TRACE(std::to_string(c.imprimeDados) + "/" + std::to_string(c.somaFrete));
            sql("UPDATE KOVRA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :I, SOMA_FRETE_NOTA = :S",
                {{"I", c.imprimeDados}, {"S", c.somaFrete}});
            auto f = janela({1000}, true);
            itens(*f, 2);
            imprime(f.get());
            EXPECT_EQ(contem(f->RDprint1.Pagina(1), "GRENVIK - S.I.F") || contem(f->RDprint1.Pagina(1), " / S.I.F"),
                      c.marcaGrenvik);
        }
    }
}

// Solmaro keeps the first order's certificate observation in Memo1 for the print only; the memo
// ends as its former text joined into one line, also when the print fails.
TEST_F(PrintingDb, SolmaroMemoEndsJoinedAlsoWhenThePrintFails)
{
    for (bool falha : {false, true}) {
        SCOPED_TRACE(falha);
        auto f = janela({1000}, true);
        itens(*f, 2, 1000, "OBSERVACAO DO PEDIDO");
        f->Memo1.Text = "  LINHA UM \r\nLINHA DOIS  ";
        if (falha)
            sql("DROP TABLE KOVRA_PCP.LOTE_ENTRADA");
        if (falha) {
            EXPECT_ANY_THROW(Impressao_Guia_Transito_Solmaro(f.get()));
        } else {
            Impressao_Guia_Transito_Solmaro(f.get());
            EXPECT_TRUE(contem(f->RDprint1.Pagina(1), "LINHA DOIS OBSERVACAO DO PEDIDO"));
        }
        EXPECT_EQ(f->Memo1.Text, "LINHA UM LINHA DOIS");
    }
}

// ---------------------------------------------------------------------------------------------
// Grenvik certificate.

TEST_F(PrintingDb, GrenvikCertificateFinalizadoContinuaAndShift)
{
    struct Caso {
        const char* nome;
        int itens;
        bool metodoC;
        int paginas;
        int colunaItem; // where "ITEM" starts
        int linhaMarca; // line of "FINALIZADO" or "CONTINUA..." on page 1
        const char* marca;
    };
    const Caso casos[] = {
        {"TenRowsOnePage", 10, false, 1, 20, 21, "FINALIZADO"},
        {"ElevenRows", 11, false, 2, 20, 21, "CONTINUA..."},
        {"MethodCShiftsTenLeft", 10, true, 1, 10, 21, "FINALIZADO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = :M",
            {{"M", std::string(c.metodoC ? "METODO_C" : "METODO_A")}});
        auto f = janela({1000});
        itens(*f, c.itens);
        f->RDprint1.TamanhoQteColunas = 155;
        Impressao_Certificado_Sanitario_Grenvik(f.get());
        ASSERT_EQ(f->RDprint1.PaginaAtual(), c.paginas);
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(p.text(12, c.colunaItem, 4), "ITEM");
        // The mark's place (140) falls on the last item's packing ("CAIXA" from 137): it follows
        // the packing, one blank apart.
        const std::string linha = std::string("CAIXA ") + c.marca;
        EXPECT_EQ(p.text(c.linhaMarca, 137 + (c.metodoC ? -10 : 0), static_cast<int>(linha.size())), linha);
        EXPECT_FALSE(contem(p, "*****")) << "a full page without memo has no separator";
    }
}

// Every character of the observation is printed: one alone, and the 253rd in a third piece.
TEST_F(PrintingDb, GrenvikCertificateObservationPieces)
{
    struct Caso {
        int comprimento;
        std::vector<std::string> pecas;
    };
    const Caso casos[] = {
        {1, {"o"}},
        {126, {rep('o', 126)}},
        {127, {rep('o', 126), "o"}},
        {253, {rep('o', 126), rep('o', 126), "o"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comprimento);
        auto f = janela({1000});
        itens(*f, 2);
        f->RDprint1.TamanhoQteColunas = 155;
        f->Memo1.Text = rep('o', c.comprimento);
        Impressao_Certificado_Sanitario_Grenvik(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(p.text(14, 15, 5), "*****");
        for (std::size_t i = 0; i < c.pecas.size(); ++i)
            EXPECT_EQ(apara(p.line(15 + static_cast<int>(i))), c.pecas[i]) << i;
        EXPECT_EQ(p.line(15 + static_cast<int>(c.pecas.size())), "");
    }
}

// After a page break that follows the last item, the window's stored sums are 0: a "METODO_C"
// block of a page without items shows zero, not the previous page's sums.
TEST_F(PrintingDb, StoredSumsClearedAfterAPageBreakPastTheLastItem)
{
    sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = 'METODO_C'");
    sql("UPDATE KOVRA_VEN.PARAMETROS SET SOMA_FRETE_NOTA = 1"); // the Quillam block, which takes the stored sums
    auto f = janela({1000}, true);
    itens(*f, 12);
    f->Memo1.Text = "MEMO";
    ImpressaoGuiaTransitoQuillam(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), 2);
    EXPECT_EQ(f->vSomaPeso, 0.0);
    EXPECT_TRUE(contem(f->RDprint1.Pagina(1), "780,000"));
    EXPECT_FALSE(contem(f->RDprint1.Pagina(2), "780,000"));
}

// ---------------------------------------------------------------------------------------------
// Intermediate certificates.

struct CasoIntermediario {
    const char* nome;
    Procedimento imprime;
    int itens;
    int obs; // characters of Memo1 ("o"); the order observation is empty
    std::vector<int> itensPorPagina;
    std::vector<std::string> pecas; // observation lines on the last page, after the separator
    int linhaPeso, colunaPeso;      // page weight total (0: the form has none)
    std::vector<std::string> totais;
};

class Intermediarios : public PrintingDb, public ::testing::WithParamInterface<CasoIntermediario> {};

TEST_P(Intermediarios, PagesObservationAndTotals)
{
    const auto& c = GetParam();
    auto f = janela({2000});
    itens(*f, c.itens, 2000);
    f->Memo1.Text = rep('o', c.obs);
    f->RDprint1.TamanhoQteColunas = 155;
    c.imprime(f.get());
    ASSERT_EQ(f->RDprint1.PaginaAtual(), static_cast<int>(c.itensPorPagina.size()));
    for (int p = 1; p <= f->RDprint1.PaginaAtual(); ++p) {
        const auto& pg = f->RDprint1.Pagina(p);
        EXPECT_EQ(itensNaPagina(pg), c.itensPorPagina[p - 1]) << "page " << p;
        if (c.linhaPeso > 0) {
            EXPECT_EQ(apara(pg.text(c.linhaPeso, c.colunaPeso, 15)), c.totais[p - 1]) << "page " << p;
        }
    }
    const auto& ultima = f->RDprint1.Pagina(f->RDprint1.PaginaAtual());
    std::vector<std::string> pecas;
    for (int l = 1; l <= ultima.lineCount(); ++l) {
        const std::string t = apara(ultima.line(l));
        if (!t.empty() && t[0] == 'o')
            pecas.push_back(t);
    }
    EXPECT_EQ(pecas, c.pecas);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Intermediarios,
    ::testing::Values(
        CasoIntermediario{
            "MirvaldoTenRows", Impressao_Certificado_Sanitario_Mirvaldo, 10, 0, {10}, {}, 25, 68, {"550,000"}},
        // Every block carries its own page's totals, not only the last one.
        CasoIntermediario{"MirvaldoElevenRowsTotalsOnEveryPage",
                          Impressao_Certificado_Sanitario_Mirvaldo,
                          11,
                          0,
                          {10, 1},
                          {},
                          25,
                          68,
                          {"550,000", "110,000"}},
        CasoIntermediario{"MirvaldoTenRowsThenObservation",
                          Impressao_Certificado_Sanitario_Mirvaldo,
                          10,
                          5,
                          {10, 0},
                          {rep('o', 5)},
                          25,
                          68,
                          {"550,000", "0,000"}},
        CasoIntermediario{
            "MirvaldoOneCharacter", Impressao_Certificado_Sanitario_Mirvaldo, 2, 1, {2}, {"o"}, 25, 68, {"30,000"}},
        CasoIntermediario{
            "Mirvaldo126", Impressao_Certificado_Sanitario_Mirvaldo, 2, 126, {2}, {rep('o', 126)}, 25, 68, {"30,000"}},
        CasoIntermediario{"Mirvaldo127PrintsThe127th",
                          Impressao_Certificado_Sanitario_Mirvaldo,
                          2,
                          127,
                          {2},
                          {rep('o', 126), "o"},
                          25,
                          68,
                          {"30,000"}},
        CasoIntermediario{"Mirvaldo253LastSingleOne",
                          Impressao_Certificado_Sanitario_Mirvaldo,
                          2,
                          253,
                          {2},
                          {rep('o', 126), rep('o', 126), "o"},
                          25,
                          68,
                          {"30,000"}},
        CasoIntermediario{"LumbracElevenRows", Impressao_Certificado_Sanitario_Lumbrac, 11, 0, {10, 1}, {}, 0, 0, {}},
        CasoIntermediario{"LumbracOneCharacter", Impressao_Certificado_Sanitario_Lumbrac, 2, 1, {2}, {"o"}, 0, 0, {}},
        CasoIntermediario{"Lumbrac173PrintsThe173rd",
                          Impressao_Certificado_Sanitario_Lumbrac,
                          2,
                          173,
                          {2},
                          {rep('o', 86), rep('o', 86), "o"},
                          0,
                          0,
                          {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(PrintingDb, MirvaldoContinuaAndLumbracPage)
{
    auto f = janela({2000});
    itens(*f, 11, 2000);
    f->RDprint1.TamanhoQteColunas = 155;
    Impressao_Certificado_Sanitario_Mirvaldo(f.get());
    EXPECT_EQ(f->RDprint1.Pagina(1).text(24, 124, 11), "CONTINUA...");
    EXPECT_EQ(f->RDprint2.FonteTamanhoPadrao, textprint::Fonte::S17cpp);

    auto g = janela({2000});
    itens(*g, 11, 2000);
    Impressao_Certificado_Sanitario_Lumbrac(g.get());
    EXPECT_EQ(g->RDprint1.Pagina(1).text(22, 4, 11), "CONTINUA...");
    EXPECT_EQ(g->RDprint1.TamanhoQteLinhas, 44);
    EXPECT_EQ(g->RDprint1.TamanhoQteColunas, 94);
    EXPECT_EQ(g->RDprint1.FonteTamanhoPadrao, textprint::Fonte::S10cpp);
}

// Lumbrac's issue date: the edit, else the company's billing date, else (no answer, or a failing
// function) today's date.
TEST_F(PrintingDb, LumbracBillingDate)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        double edicao;
        const char* dia;
        const char* mes;
    };
    const Caso casos[] = {
        {"BillingDate", "UPDATE KOVRA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('09/03/2026', 'DD/MM/YYYY')", 0,
         "09", "Março"},
        {"EditWins", "UPDATE KOVRA_VEN.PARAMETROS SET DATA_FATURAMENTO = TO_DATE('09/03/2026', 'DD/MM/YYYY')",
         db::encodeDate(2026, 1, 2), "02", "Janeiro"},
        {"FailingFunctionGivesToday", "DROP TABLE KOVRA_VEN.PARAMETROS", 0, "17", "Abril"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = janela({1000});
        itens(*f, 1);
        sql(c.preparo);
        f->edit_data_emissao.Date = c.edicao;
        Impressao_Certificado_Sanitario_Lumbrac(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(p.text(34, 66, 2), c.dia);
        EXPECT_EQ(apara(p.text(34, 71, 10)), c.mes);
    }
}

// Lumbrac prints "DIVERSOS" for consignee and destination whenever they vary, over the edit.
TEST_F(PrintingDb, LumbracDiversosOverTheEdit)
{
    auto f = janela({1000});
    itens(*f, 2);
    sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CONSIGNATARIO = 'OUTRO', DESTINO = 'LONGE' WHERE ORDEM = 2");
    f->Q_Relatorio.close();
    f->Q_Relatorio.open();
    f->edit_consignatario.Text = "DO OPERADOR";
    Impressao_Certificado_Sanitario_Lumbrac(f.get());
    EXPECT_EQ(f->RDprint1.Pagina(1).text(26, 56, 8), "DIVERSOS");
    EXPECT_EQ(f->RDprint1.Pagina(1).text(29, 53, 8), "DIVERSOS");
}

// ---------------------------------------------------------------------------------------------
// Stand-alone guide and certificate.

class Avulsos : public PrintingDb {
protected:
    std::unique_ptr<TF_CertificadoInspecaoAvulsa> avulsa(int n, const std::string& memo)
    {
        auto f = janela({1000});
        itens(*f, n);
        auto a = std::make_unique<TF_CertificadoInspecaoAvulsa>();
        a->Q_Certificado_Avulsa.setSql({"SELECT DESCRICAO, PESO, QUANTIDADE VOLUME, NATUREZA_VOLUME NATUREZA",
                                        "  FROM KOVRA_VEN.TESTE_RELATORIO ORDER BY ORDEM"});
        a->Q_Certificado_Avulsa.open();
        a->Q_Empresa.setSql({"SELECT 'Rio Claro - SP' DESCRICAO_CIDADE FROM DUAL"});
        a->Q_Empresa.open();
        a->Memo1.Text = memo;
        a->RDprint1.Abrir();
        return a;
    }
};

// What stands on each item line of a page: I item, * separator, O observation, X "X" line.
std::string areaAvulsa(const textprint::Page& p, int inicio, int capacidade)
{
    std::string s;
    for (int l = inicio; l < inicio + capacidade; ++l) {
        const std::string t = apara(p.line(l));
        if (t.rfind("ITEM", 0) == 0)
            s += 'I';
        else if (t.rfind("***", 0) == 0)
            s += '*';
        else if (t.rfind("XXX", 0) == 0)
            s += 'X';
        else if (t.empty())
            s += '.';
        else
            s += 'O';
    }
    return s;
}

// A stand-alone document without an item is refused, not printed empty.
TEST_F(Avulsos, AnEmptyQueryIsRefused)
{
    for (auto imprime : {Impressao_Guia_Transito_Avulso_Velmora, Impressao_Certificado_Sanitario_Avulso_Velmora}) {
        mensagens.clear();
        auto a = avulsa(0, "");
        EXPECT_THROW(imprime(a.get()), SilentAbort);
        EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
    }
}

TEST_F(Avulsos, GuidePages)
{
    struct Caso {
        const char* nome;
        int itens;
        int memo;
        std::vector<std::string> areas; // lines 12 to 26 of each page
    };
    const std::string longo = rep('m', 200);
    const Caso casos[] = {
        {"FifteenRowsNoMemo", 15, 0, {rep('I', 15)}},
        {"ThreeRowsNoMemo", 3, 0, {"III*" + rep('X', 10) + "."}},
        {"FifteenRowsWithMemo", 15, 10, {rep('I', 15), "O" + rep('X', 13) + "."}},
        // 13 or 14 rows: the observation goes to the next page instead of being left out.
        {"ThirteenRowsWithMemo", 13, 10, {rep('I', 13) + "*.", "O" + rep('X', 13) + "."}},
        {"FourteenRowsWithMemo", 14, 10, {rep('I', 14) + "*", "O" + rep('X', 13) + "."}},
        {"TwelveRowsLongMemo", 12, 200, {rep('I', 12) + "*O.", "O" + rep('X', 13) + "."}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto a = avulsa(c.itens, rep('m', c.memo));
        Impressao_Guia_Transito_Avulso_Velmora(a.get());
        ASSERT_EQ(a->RDprint1.PaginaAtual(), static_cast<int>(c.areas.size()));
        for (int p = 1; p <= a->RDprint1.PaginaAtual(); ++p) {
            EXPECT_EQ(areaAvulsa(a->RDprint1.Pagina(p), 12, 15), c.areas[p - 1]) << "page " << p;
            EXPECT_EQ(a->RDprint1.Pagina(p).text(31, 28, 15), "CARIMBO OFICIAL");
        }
    }
    auto a = avulsa(12, longo);
    Impressao_Guia_Transito_Avulso_Velmora(a.get());
    EXPECT_EQ(apara(a->RDprint1.Pagina(1).line(25)), "OBS:" + rep('m', 122));
    EXPECT_EQ(apara(a->RDprint1.Pagina(2).line(12)), rep('m', 78) + rep('X', 48));
}

TEST_F(Avulsos, CertificatePages)
{
    struct Caso {
        const char* nome;
        int itens;
        int memo;
        std::vector<std::string> areas; // lines 11 to 22 of each page
        bool continua;
    };
    const Caso casos[] = {
        {"TwelveRowsNoMemo", 12, 0, {rep('I', 12)}, false},
        {"TwelveRowsWithMemo", 12, 5, {rep('I', 12), "O" + rep('X', 11)}, true},
        // Eleven rows: the separator takes the last line, the observation the next page.
        {"ElevenRowsWithMemo", 11, 5, {rep('I', 11) + "*", "O" + rep('X', 11)}, true},
        // A last single character of the observation is printed too.
        {"ObservationOf127", 2, 127, {"II*" + std::string("OO") + rep('X', 7)}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto a = avulsa(c.itens, rep('m', c.memo));
        Impressao_Certificado_Sanitario_Avulso_Velmora(a.get());
        ASSERT_EQ(a->RDprint1.PaginaAtual(), static_cast<int>(c.areas.size()));
        for (int p = 1; p <= a->RDprint1.PaginaAtual(); ++p) {
            EXPECT_EQ(areaAvulsa(a->RDprint1.Pagina(p), 11, 12), c.areas[p - 1]) << "page " << p;
        }
        if (c.continua) {
            EXPECT_EQ(a->RDprint1.Pagina(1).text(c.itens == 12 ? 22 : 21, 124, 11), "CONTINUA...");
            EXPECT_EQ(apara(a->RDprint1.Pagina(2).text(24, 76, 15)), "0,000") << "page sums restart";
        }
    }
    auto a = avulsa(2, rep('m', 127));
    Impressao_Certificado_Sanitario_Avulso_Velmora(a.get());
    EXPECT_EQ(apara(a->RDprint1.Pagina(1).line(15)), "m" + rep('X', 125));
}
