// The simple-layout page plan through its nine members: pages, item areas, observation pieces,
// fill, where each page's block and "CONTINUA..." stand, and the members' own switches.
#include "printing_test_support.h"

#include "platform/db/errors.h"
#include "printing/simple/procedures.h"

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::apara;
using kovra::printing::test::PrintingDb;
using kovra::printing::test::rep;

namespace {

using Procedimento = void (*)(TF_CertificadoInspecao*);

struct Posicao {
    int linha = 0;
    int coluna = 0;
};

// What stands on each line of an item area: I item, V expiry line, O observation (or memo line),
// * a row of "*", C only "CONTINUA...", . nothing.
std::string area(const textprint::Page& p, int inicio, int capacidade)
{
    std::string s;
    for (int l = inicio; l < inicio + capacidade; ++l) {
        const std::string t = p.line(l);
        if (t.find("ITEM") != std::string::npos)
            s += 'I';
        else if (t.find("VALIDADE") != std::string::npos)
            s += 'V';
        else if (t.find("OBS") != std::string::npos || apara(t).rfind('o', 0) == 0)
            s += 'O';
        else if (apara(t) == "CONTINUA...")
            s += 'C';
        else if (t.find("****") != std::string::npos)
            s += '*';
        else if (t.empty())
            s += '.';
        else
            s += '?';
    }
    return s;
}

std::string repete(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

struct CasoSimples {
    const char* nome;
    Procedimento imprime;
    std::int64_t pedido; // 1000 edible, 2000 inedible
    int itens;           // item i weighs 10 * i
    int obs;             // characters of Memo1 ("o")
    int inicio, capacidade;
    std::vector<std::string> areas;
    Posicao peso; // the weight total of every page's block
    std::vector<std::string> totais;
    Posicao continua; // "CONTINUA..." on page 1 when there is a second page
    int alternativo = 0;
    bool validade = false; // expiry texts on the rows, CheckBox1 ticked
};

class PlanoSimples : public PrintingDb, public ::testing::WithParamInterface<CasoSimples> {};

TEST_P(PlanoSimples, PagesItemAreasBlocksAndContinuation)
{
    const auto& c = GetParam();
    auto f = janela({c.pedido}, false);
    itens(*f, c.itens, c.pedido);
    if (c.validade)
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET PRODUCAO_VALIDADE_PRODUTO = 'VALIDADE 01/02/2027'");
    f->Q_Relatorio.close();
    f->Q_Relatorio.open();
    f->CheckBox1.Checked = c.validade;
    f->RDprint1.TamanhoQteColunas = 155;
    f->RDprint1.TamanhoQteLinhas = 66;
    f->DBMemo1.Text.clear();
    f->Memo1.Text = rep('o', c.obs);
    f->vLayoutAlternativo = c.alternativo;
    std::vector<std::string> recusas;
    f->RDprint1.OnErrorEvent = [&](const std::string& e) { recusas.push_back(e); };
    if (c.itens == 0) {
        // Nothing to print: refused, not an empty form.
        EXPECT_THROW(c.imprime(f.get()), SilentAbort);
        EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
        return;
    }
    c.imprime(f.get());
    EXPECT_EQ(recusas, std::vector<std::string>{});
    ASSERT_EQ(f->RDprint1.PaginaAtual(), static_cast<int>(c.areas.size()));
    for (int p = 1; p <= f->RDprint1.PaginaAtual(); ++p) {
        const auto& pg = f->RDprint1.Pagina(p);
        EXPECT_EQ(area(pg, c.inicio, c.capacidade), c.areas[p - 1]) << "page " << p;
        EXPECT_EQ(apara(pg.text(c.peso.linha, c.peso.coluna, 15)), c.totais[p - 1]) << "page " << p;
        EXPECT_EQ(pg.line(c.inicio - 1), "") << "nothing above the item area, page " << p;
    }
    const auto& p1 = f->RDprint1.Pagina(1);
    if (c.areas.size() > 1) {
        EXPECT_EQ(p1.text(c.continua.linha, c.continua.coluna, 11), "CONTINUA...");
    } else {
        for (int l = 1; l <= p1.lineCount(); ++l) {
            EXPECT_EQ(p1.line(l).find("CONTINUA"), std::string::npos) << "line " << l;
        }
    }
}

const std::string I10 = rep('I', 10), I12 = rep('I', 12);

INSTANTIATE_TEST_SUITE_P(
    Membros, PlanoSimples,
    ::testing::Values(
        // Kestoval certificate: edible ten from 15, inedible twelve from 12; the block on line 25 in both.
        CasoSimples{"KestovalCertificateEmptyReport",
                    ImpressaoCertificadoSanitarioKestoval,
                    1000,
                    0,
                    0,
                    15,
                    10,
                    {rep('*', 10)},
                    {25, 72},
                    {"0,000"},
                    {}},
        CasoSimples{"KestovalCertificateEdibleFull",
                    ImpressaoCertificadoSanitarioKestoval,
                    1000,
                    10,
                    0,
                    15,
                    10,
                    {I10},
                    {25, 72},
                    {"550,000"},
                    {}},
        CasoSimples{"KestovalCertificateInedibleFull",
                    ImpressaoCertificadoSanitarioKestoval,
                    2000,
                    12,
                    0,
                    12,
                    12,
                    {I12},
                    {25, 76},
                    {"780,000"},
                    {}},
        CasoSimples{"KestovalCertificateInedibleThirteen",
                    ImpressaoCertificadoSanitarioKestoval,
                    2000,
                    13,
                    0,
                    12,
                    12,
                    {I12, "I" + rep('*', 11)},
                    {25, 76},
                    {"780,000", "130,000"},
                    {25, 124}},
        // Kestoval guide: exact fill with and without observation; the block moves the line to 26.
        CasoSimples{"KestovalGuideExactFill",
                    ImpressaoGuiaTransitoKestoval,
                    1000,
                    10,
                    0,
                    15,
                    10,
                    {I10},
                    {26, 77},
                    {"550,000"},
                    {}},
        CasoSimples{"KestovalGuideExactFillWithObservation",
                    ImpressaoGuiaTransitoKestoval,
                    1000,
                    10,
                    10,
                    15,
                    10,
                    {I10, "O" + rep('*', 9)},
                    {26, 77},
                    {"550,000", "0,000"},
                    {26, 125}},
        CasoSimples{"KestovalGuideEleven",
                    ImpressaoGuiaTransitoKestoval,
                    1000,
                    11,
                    0,
                    15,
                    10,
                    {I10, "I" + rep('*', 9)},
                    {26, 77},
                    {"550,000", "110,000"},
                    {26, 125}},
        // Ruskard guide: normal nine from 15 (block 25), alternative twelve from 16 (block 29).
        CasoSimples{"RuskardGuideNormalFull",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    9,
                    0,
                    15,
                    9,
                    {rep('I', 9)},
                    {25, 70},
                    {"450,000"},
                    {}},
        CasoSimples{"RuskardGuideNormalTen",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    10,
                    0,
                    15,
                    9,
                    {rep('I', 9), "I" + rep('*', 8)},
                    {25, 70},
                    {"450,000", "100,000"},
                    {26, 125}},
        CasoSimples{"RuskardGuideAlternativeFull",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    12,
                    0,
                    16,
                    12,
                    {I12},
                    {29, 70},
                    {"780,000"},
                    {},
                    1},
        CasoSimples{"RuskardGuideAlternativeThirteen",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    13,
                    0,
                    16,
                    12,
                    {I12, "I" + rep('*', 11)},
                    {29, 70},
                    {"780,000", "130,000"},
                    {30, 125},
                    1},
        // Observation of N characters (with "OBS: ") is one piece, N + 1 two.
        CasoSimples{"RuskardGuideObservationOfN",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    3,
                    123,
                    15,
                    9,
                    {"IIIO" + rep('*', 5)},
                    {25, 70},
                    {"60,000"},
                    {}},
        CasoSimples{"RuskardGuideObservationOfNPlusOne",
                    ImpressaoGuiaTransitoRuskard,
                    1000,
                    3,
                    124,
                    15,
                    9,
                    {"IIIOO" + rep('*', 4)},
                    {25, 70},
                    {"60,000"},
                    {}},
        CasoSimples{"RuskardCertificateEleven",
                    ImpressaoCertificadoSanitarioRuskard,
                    1000,
                    11,
                    0,
                    14,
                    10,
                    {I10, "I" + rep('*', 9)},
                    {24, 78},
                    {"550,000", "110,000"},
                    {25, 125}},
        CasoSimples{"StelvaneCertificateTwelve",
                    ImpressaoCertificadoSanitarioStelvane,
                    1000,
                    12,
                    0,
                    12,
                    11,
                    {rep('I', 11), "I" + rep('*', 10)},
                    {24, 75},
                    {"660,000", "120,000"},
                    {25, 125}},
        CasoSimples{"StelvaneGuideThirteen",
                    ImpressaoGuiaTransitoStelvane,
                    1000,
                    13,
                    0,
                    12,
                    12,
                    {I12, "I" + rep('*', 11)},
                    {24, 75},
                    {"780,000", "130,000"},
                    {24, 127}}, // after "0 GRAUS" (119 to 125), where the mark's place falls
        // Jastrel: 22 a page without expiry lines (the guide 21), 11 with them.
        CasoSimples{"JastrelCertificateWithoutExpiry",
                    ImpressaoCertificadoSanitarioJastrel,
                    1000,
                    23,
                    0,
                    15,
                    22,
                    {rep('I', 22), "I" + rep('*', 21)},
                    {38, 93},
                    {"2.530,000", "230,000"},
                    {36, 135}},
        CasoSimples{"JastrelCertificateWithExpiry",
                    ImpressaoCertificadoSanitarioJastrel,
                    1000,
                    12,
                    0,
                    15,
                    22,
                    {repete("IV", 11), "IV" + rep('*', 20)},
                    {38, 93},
                    {"660,000", "120,000"},
                    {37, 135}, // below the last expiry line, which fills its own line's columns
                    0,
                    true},
        CasoSimples{"JastrelGuideWithoutExpiry",
                    ImpressaoGuiaTransitoJastrel,
                    1000,
                    22,
                    0,
                    15,
                    22,
                    {rep('I', 21) + "C", "I" + rep('*', 21)},
                    {38, 93},
                    {"2.310,000", "220,000"},
                    {36, 135}},
        CasoSimples{"JastrelGuideExpiryOnTheLastLine",
                    ImpressaoGuiaTransitoJastrel,
                    1000,
                    12,
                    0,
                    15,
                    22,
                    {repete("IV", 11), "IV" + rep('*', 20)},
                    {38, 93},
                    {"660,000", "120,000"},
                    {37, 135},
                    0,
                    true},
        // QuillamCorvath: no fill, no "CONTINUA...".
        CasoSimples{"QuillamCorvathTwelve",
                    ImpressaoGuiaTransitoQuillamCorvath,
                    1000,
                    12,
                    0,
                    11,
                    12,
                    {I12},
                    {24, 68},
                    {"780,000"},
                    {}},
        CasoSimples{"QuillamCorvathThree",
                    ImpressaoGuiaTransitoQuillamCorvath,
                    1000,
                    3,
                    0,
                    11,
                    12,
                    {"III*" + rep('.', 8)},
                    {24, 68},
                    {"60,000"},
                    {}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace

// Observation pieces of N characters: the text whole, then the next with "*" after it.
TEST_F(PrintingDb, ObservationPiecesAreFilledWithStars)
{
    auto f = janela({1000}, true);
    itens(*f, 1);
    f->DBMemo1.Text.clear();
    f->Memo1.Text = rep('o', 124); // "OBS: " + 124 = 129 characters: 128 and 1
    ImpressaoGuiaTransitoRuskard(f.get());
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.line(16), rep(' ', 7) + "OBS: " + rep('o', 123));
    EXPECT_EQ(p.line(17), rep(' ', 7) + "o" + rep('*', 127));
    EXPECT_EQ(p.line(18), rep(' ', 7) + rep('*', 128));
}

// Four members check the orders' products first: without any, the operator's message, nothing
// printed and no lot marked.
TEST_F(PrintingDb, NoProductsShowsTheMessageAndPrintsAndMarksNothing)
{
    for (Procedimento imprime : {ImpressaoCertificadoSanitarioKestoval, ImpressaoGuiaTransitoKestoval,
                                 ImpressaoCertificadoSanitarioRuskard, ImpressaoCertificadoSanitarioStelvane}) {
        mensagens.clear();
        auto f = janela({3000});
        itens(*f, 3);
        EXPECT_THROW(imprime(f.get()), SilentAbort);
        EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
        EXPECT_EQ(f->RDprint1.Pagina(1).lineCount(), 0);
        for (int caixa : {1, 2, 4, 5, 6})
            EXPECT_EQ(documentoDaCaixa(caixa).second, -1) << caixa;
    }
}

// The boxes of the rows printed, with the window's kind and number, and no other box of the
// order list; an empty report is refused and marks nothing.
TEST_F(PrintingDb, SimpleLayoutMarksThePrintedRowsAndRefusesAnEmptyReport)
{
    auto f = janela({1000}, true, 808);
    itens(*f, 3); // three rows of order 1000's product 100
    ImpressaoGuiaTransitoStelvane(f.get());
    EXPECT_EQ(documentoDaCaixa(1), (std::pair<std::string, std::int64_t>{"G", 808}));
    EXPECT_EQ(documentoDaCaixa(2), (std::pair<std::string, std::int64_t>{"G", 808}));
    EXPECT_EQ(documentoDaCaixa(4).second, -1) << "a product of the order the guide does not print";
    EXPECT_EQ(documentoDaCaixa(3).second, -1) << "another plant's SIF";
    EXPECT_EQ(documentoDaCaixa(5).second, -1) << "another order";

    auto g = janela({1001}, false, 909);
    itens(*g, 0);
    EXPECT_THROW(ImpressaoCertificadoSanitarioJastrel(g.get()), SilentAbort);
    EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
    EXPECT_EQ(g->RDprint1.Pagina(1).lineCount(), 0);
    EXPECT_EQ(documentoDaCaixa(5).second, -1);
    EXPECT_EQ(documentoDaCaixa(7), (std::pair<std::string, std::int64_t>{"G", 77}));
}

// Stelvane: a 40-character consignee from the edit prints as its first 34 characters on both
// documents; from the report the certificate cuts it and the guide prints it whole.
TEST_F(PrintingDb, StelvaneCutsTheConsigneeTo34)
{
    const std::string quarenta = "CONSIGNATARIO COM NOME DE QUARENTA LETRA";
    struct Caso {
        const char* nome;
        Procedimento imprime;
        bool daEdicao;
        Posicao lugar;
        std::string esperado;
    };
    const Caso casos[] = {
        {"CertificateEdit", ImpressaoCertificadoSanitarioStelvane, true, {27, 89}, quarenta.substr(0, 34)},
        {"CertificateColumn", ImpressaoCertificadoSanitarioStelvane, false, {27, 89}, quarenta.substr(0, 34)},
        {"GuideEdit", ImpressaoGuiaTransitoStelvane, true, {26, 104}, quarenta.substr(0, 34)},
        {"GuideColumn", ImpressaoGuiaTransitoStelvane, false, {26, 104}, quarenta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto f = janela({1000});
        itens(*f, 2);
        sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET CONSIGNATARIO = :C", {{"C", quarenta}});
        f->Q_Relatorio.close();
        f->Q_Relatorio.open();
        if (c.daEdicao)
            f->edit_consignatario.Text = quarenta;
        f->RDprint1.TamanhoQteColunas = 155;
        c.imprime(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(apara(p.text(c.lugar.linha, c.lugar.coluna, 45)), c.esperado);
        if (c.imprime == ImpressaoCertificadoSanitarioStelvane) {
            EXPECT_EQ(f->vPrimeiroConsignatario, quarenta.substr(0, 34));
        }
    }
}

// Stelvane guide: the same page for both layouts, the brand at 30 from the transfer edit.
TEST_F(PrintingDb, StelvaneGuideLayoutsPrintTheSamePage)
{
    std::string paginas[2];
    for (int alt : {0, 1}) {
        auto f = janela({1000}, true);
        itens(*f, 2);
        f->vLayoutAlternativo = alt;
        ImpressaoGuiaTransitoStelvane(f.get());
        paginas[alt] = f->RDprint1.Pagina(1).toText();
        EXPECT_EQ(f->RDprint1.Pagina(1).text(26, 34, 5), "MARCA");
    }
    EXPECT_EQ(paginas[0], paginas[1]);
}

// Jastrel's origin is left empty under "METODO_C" unless the transfer split gives it.
TEST_F(PrintingDb, JastrelOriginUnderTheBillingMethodC)
{
    for (bool metodoC : {false, true}) {
        sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = :M",
            {{"M", std::string(metodoC ? "METODO_C" : "METODO_A")}});
        auto f = janela({1000});
        itens(*f, 1);
        f->RDprint1.TamanhoQteColunas = 155;
        ImpressaoCertificadoSanitarioJastrel(f.get());
        EXPECT_EQ(apara(f->RDprint1.Pagina(1).text(43, 35, 30)), metodoC ? "" : "MARCA - S.I.F 1234") << metodoC;
        EXPECT_EQ(f->RDprint1.Pagina(1).text(51, 152, 4), "2026") << "the four-digit year at 152";
    }
}

// QuillamCorvath: the SIF list five columns apart, after "S.I.F." under "METODO_C" and led by
// commas otherwise; under "METODO_C" a memo-only page shows zero totals, not the last item
// page's stored sums.
TEST_F(PrintingDb, QuillamCorvathSifListAndMemoOnlyPage)
{
    for (bool metodoC : {false, true}) {
        SCOPED_TRACE(metodoC);
        sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = :M",
            {{"M", std::string(metodoC ? "METODO_C" : "METODO_A")}});
        auto f = janela({1000}, true);
        itens(*f, 12);
        f->Q_SIF.close();
        f->Q_SIF.setSql({"SELECT 1234 SIF FROM DUAL UNION ALL SELECT 5678 FROM DUAL UNION ALL SELECT 9012 FROM DUAL"});
        f->Q_SIF.open();
        f->Memo1.Text = "ooo um\r\nooo dois";
        ImpressaoGuiaTransitoQuillamCorvath(f.get());
        ASSERT_EQ(f->RDprint1.PaginaAtual(), 2);
        const auto& p1 = f->RDprint1.Pagina(1);
        const auto& p2 = f->RDprint1.Pagina(2);
        if (metodoC) {
            // Each number's leading blank keeps what lies under it: the label's last dot.
            EXPECT_EQ(p1.text(28, 28, 20), "S.I.F.1234 5678 9012");
            EXPECT_EQ(p1.text(28, 43, 5), " 9012");
        } else {
            EXPECT_EQ(p1.text(28, 47, 15), ",1234,5678,9012");
        }
        EXPECT_EQ(apara(p1.text(24, 68, 15)), "780,000");
        EXPECT_EQ(apara(p2.text(24, 68, 15)), "0,000") << "the memo-only page";
        EXPECT_EQ(area(p2, 11, 12), "OO" + rep('.', 10));
        EXPECT_EQ(p2.text(11, 6, 6), "OBS : ");
        EXPECT_EQ(p2.text(12, 6, 6), "      ") << "one label, on the first memo line";
    }
}

// Kestoval certificate: the edible form prints the loading point, brand, origin, vehicle, copies
// and city; the inedible form none of them, and its date row further left.
TEST_F(PrintingDb, KestovalEdibleAndInedibleBlocks)
{
    for (std::int64_t pedido : {1000, 2000}) {
        SCOPED_TRACE(pedido);
        auto f = janela({pedido});
        itens(*f, 1, pedido);
        f->RDprint1.TamanhoQteColunas = 155;
        f->edVias.Text = "0";
        ImpressaoCertificadoSanitarioKestoval(f.get());
        const auto& p = f->RDprint1.Pagina(1);
        const bool comestivel = pedido == 1000;
        EXPECT_EQ(apara(p.text(30, 33, 25)), comestivel ? "RODOVIARIO - ABC1D23" : "");
        EXPECT_EQ(apara(p.text(33, 71, 2)), comestivel ? "00" : "") << "copies always printed on the edible form";
        EXPECT_EQ(p.text(35, comestivel ? 94 : 75, 2), "17");
        EXPECT_EQ(apara(p.text(25, comestivel ? 92 : 96, 9)), "1,000") << "quantity total with three decimals";
    }
}
