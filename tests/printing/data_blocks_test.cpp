// The certificate window's plant data blocks: Quillam, Grenvik, Marca Grenvik and Solmaro guides,
// and the Grenvik certificate, under the billing method (M), the company's print parameter (I)
// and the transfer split (CheckBox2).
#include "printing_test_support.h"

#include "platform/db/datetime.h"
#include "platform/db/query.h"

#include <stdexcept>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::PrintingDb;

namespace {

using Rotina = void (TF_CertificadoInspecao::*)();

// Rows and columns count from 1: a text at column 55 has 54 blanks before it. texto is what the
// finished page shows there after any overprinting, not what a single write sent.
struct Texto {
    int linha, coluna;
    std::string texto; // "" expects nothing there (checked over 10 columns)
};

struct CasoBloco {
    const char* nome;
    Rotina rotina;
    bool m, i, transferencia;
    std::vector<Texto> esperado;
};

} // namespace

class BlocoDeDados : public PrintingDb {
protected:
    // One report row (see PrintingDb::itens), the window's sums and transfer edits filled.
    std::unique_ptr<TF_CertificadoInspecao> janelaComBloco(bool m, bool i, const std::string& observacao = "")
    {
        // METODO_C turns M on, METODO_A turns it off. This and the next setting are stored before
        // the window is created, so the window finds them whether it reads them on opening or
        // while printing.
        sql("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = :M",
            {{"M", std::string(m ? "METODO_C" : "METODO_A")}});
        sql("UPDATE KOVRA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :I", {{"I", i ? 1 : 0}});
        auto f = janela({1000});
        itens(*f, 1, 1000, observacao);
        // The rightmost text in the cases is the certificate's year at column 150, which ends at
        // 153 and so fits on a page of 155 columns.
        f->RDprint1.TamanhoQteColunas = 155;
        // The running sums and the totals hold different values, so the page shows which pair a
        // block used: 1.234,500 and 12 come from the sums, 99,000 and 7 from the totals.
        f->vSomaPeso = 1234.5;
        f->vSomaQuantidade = 12;
        f->vTotalPeso = 99;
        f->vTotalQuantidade = 7;
        // The EDT prefix tells an edit's text from the report row's: EDT MARCA on the page comes
        // from edtMarca, while MARCA alone can come from the row.
        f->edtPontoEmbarque.Text = "EDT PONTO";
        f->edtMarca.Text = "EDT MARCA";
        f->edtEstabelecimentoOrigem.Text = "EDT ORIGEM";
        f->edtRemetente.Text = "EDT REM";
        f->edtEmbarcador.Text = "EDT EMB";
        f->edObsGeral.Text = "OBS GERAL";
        f->vConsignatarioReferencia = "CLIENTE A";
        return f;
    }
};

class BlocoPorCaso : public BlocoDeDados, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(BlocoPorCaso, PrintsItsItemsAtItsPositions)
{
    const auto& c = GetParam();
    auto f = janelaComBloco(c.m, c.i);
    // Set before the call, since the block chooses between the report's texts and the EDT ones as
    // it prints.
    f->CheckBox2.Checked = c.transferencia;
    ((*f).*c.rotina)();
    const auto& p = f->RDprint1.Pagina(1);
    for (const auto& t : c.esperado) {
        // An empty texto gives no width, so ten blank columns are compared instead. Otherwise the
        // width is counted in characters: Março takes five columns but six bytes in UTF-8, and a
        // byte count would read one column too far.
        if (t.texto.empty())
            EXPECT_EQ(p.text(t.linha, t.coluna, 10), std::string(10, ' ')) << t.linha << "," << t.coluna;
        else
            EXPECT_EQ(p.text(t.linha, t.coluna, static_cast<int>(textprint::toU32(t.texto).size())), t.texto)
                << t.linha << "," << t.coluna;
    }
    // The SIF list moves vColuna from number to number and must put it back, or whatever prints
    // next would be shifted to the right.
    EXPECT_EQ(f->vColuna, 0);
}

// Where two places of a block meet on the form, the later text prints over the earlier one and its
// blanks keep what lies under them (the origin and the SIF list); the Grenvik certificate's list
// follows the report's SIF instead of starting under it.
using T = TF_CertificadoInspecao;
const std::string kCidade24 = "               Rio Claro"; // CIDADE right-aligned to 24

// Overprinting decides some of these strings. In QuillamNotMTransfer, EDT ORIGEM starts at column
// 39 and the label S.I.F. at 45, so EDT OR is what remains of it. The number's text starts at
// column 50 with a blank, which keeps the label's last dot, and its digits follow from 51. Empty
// entries show that the other layout's date is absent: Quillam has its day at row 32, column 77
// under M and at row 33, column 86 without it. Guides print the current date, certificates the
// issue date.
INSTANTIATE_TEST_SUITE_P(
    Casos, BlocoPorCaso,
    ::testing::Values(
        CasoBloco{"QuillamM",
                  &T::ImprimeRodapeGuiaQuillam,
                  true,
                  true,
                  false,
                  {{23, 71, "      1.234,500"},
                   {23, 92, "    12,00"},
                   {25, 28, "MARCA"},
                   {26, 39, "MARCA - S.I.F,1234"},
                   {26, 52, ",1234"},
                   {29, 80, "03"},
                   {32, 25, kCidade24},
                   {32, 77, "17"},
                   {32, 95, "Abril"},
                   {32, 126, "2026"},
                   {33, 86, ""}}},
        CasoBloco{"QuillamNotMTransfer",
                  &T::ImprimeRodapeGuiaQuillam,
                  false,
                  false,
                  true,
                  {{23, 71, "         99,000"},
                   {24, 31, "EDT PONTO"},
                   {25, 28, "EDT MARCA"},
                   {26, 39, "EDT ORS.I.F.1234"},
                   {26, 97, "EDT EMB"},
                   {29, 75, "03"},
                   {33, 45, kCidade24},
                   {33, 86, "17"},
                   {34, 125, "2026"},
                   {32, 77, ""}}},
        CasoBloco{"QuillamNotMNoOrigin",
                  &T::ImprimeRodapeGuiaQuillam,
                  false,
                  true,
                  false,
                  {{26, 39, "      S.I.F."}, {24, 31, "Rio Claro - SP"}, {27, 30, "CAMINHAO BAU PLACA: ABC1D23"}}},
        CasoBloco{"GrenvikM",
                  &T::ImprimeRodapeGuiaGrenvik,
                  true,
                  false,
                  false,
                  {{23, 49, "1"}, // the invoices' series, filled by the host
                   {23, 71, "      1.234,500"},
                   {26, 31, "Rio Claro - SP"},
                   {28, 39, "MARCA - S.I.F,1234"},
                   {28, 52, ",1234"},
                   {30, 96, "778899"},
                   {31, 80, "03"},
                   {34, 45, kCidade24},
                   {34, 90, "17"},
                   {34, 130, "2026"}}},
        CasoBloco{"GrenvikNotMTransfer",
                  &T::ImprimeRodapeGuiaGrenvik,
                  false,
                  true,
                  true,
                  {{23, 71, "         99,000"},
                   {28, 39, "EDT ORIGEM"},
                   {28, 52, "S.I.F."},
                   {28, 58, " 1234"},
                   {32, 75, "03"},
                   {33, 86, "17"},
                   {34, 125, "2026"}}},
        CasoBloco{"MarcaGrenvikM",
                  &T::ImprimeRodapeGuiaMarcaGrenvik,
                  true,
                  true,
                  true,
                  {{22, 71, "         99,000"},
                   {22, 92, "     7,00"},
                   {25, 31, "Rio Claro - SP"},
                   {26, 31, "GRENVIK"},
                   {28, 31, "GRENVIK - S.I.F 1234"},
                   {28, 95, "EMBARCADOR"},
                   {30, 40, "18:30"},
                   {31, 96, "778899 / S.I.F 1234"},
                   {33, 71, "03"},
                   {36, 48, kCidade24},
                   {36, 92, "17"},
                   {36, 134, "26"}}},
        CasoBloco{"SolmaroTransfer",
                  &T::ImprimeRodapeGuiaSolmaro,
                  false,
                  false,
                  true,
                  {{27, 80, "         99,000"},
                   {29, 40, "Rio Claro - SP"},
                   {30, 40, "EDT MARCA"},
                   {31, 40, " - S.I.F 1234"},
                   {33, 49, "18:30"},
                   {33, 105, "778899 / S.I.F 1234"},
                   {34, 89, "03"},
                   {40, 49, kCidade24},
                   {40, 99, "17"},
                   {40, 113, "Abril"},
                   {40, 143, "26"}}},
        CasoBloco{"SolmaroM",
                  &T::ImprimeRodapeGuiaSolmaro,
                  true,
                  true,
                  false,
                  {{27, 80, "         99,000"}, {30, 40, "MARCA"}, {30, 104, "CLIENTE A"}, {32, 104, "DESTINO A"}}},
        CasoBloco{"CertificateMWithI",
                  &T::ImprimeRodapeCertificadoGrenvik,
                  true,
                  true,
                  false,
                  {{22, 80, "Totais"},
                   {22, 88, "      1.234,500"},
                   {22, 107, "       12,00"},
                   {23, 25, "45101"},
                   {24, 5, "OBS GERAL"},
                   {25, 28, "Rio Claro - SP"},
                   {25, 92, "REMETENTE"},
                   {26, 37, "Rio Claro - SP"},
                   {26, 27, "GRENVIK"},
                   {27, 52, "S.I.F."},
                   {27, 58, " 1234"},
                   {28, 27, "CAMINHAO BAU PLACA: ABC1D23"},
                   {30, 20, "778899"},
                   {31, 93, "03"},
                   {34, 84, "05"},
                   {34, 96, "Março"},
                   {34, 125, "2026"},
                   {33, 71, ""}}},
        CasoBloco{"CertificateMWithoutITransfer",
                  &T::ImprimeRodapeCertificadoGrenvik,
                  true,
                  false,
                  true,
                  {{25, 28, "EDT PONTO"},
                   {25, 92, "EDT REM"},
                   {26, 27, "EDT MARCA"},
                   {26, 37, ""},
                   {27, 36, "EDT ORIGEM"},
                   {27, 93, "EDT EMB"},
                   {33, 71, "Rio Claro - SP"},
                   {33, 109, "05"},
                   {33, 121, "Março"},
                   {33, 150, "2026"}}},
        CasoBloco{"CertificateNotMWithI",
                  &T::ImprimeRodapeCertificadoGrenvik,
                  false,
                  true,
                  false,
                  {{22, 80, ""},
                   {23, 77, "         99,000"},
                   {23, 97, "      7,00"},
                   {23, 30, "45101"},
                   {25, 15, "OBS GERAL"},
                   {25, 28, ""},
                   {26, 37, "Rio Claro - SP"},
                   {26, 103, "MARUNDE"},
                   {27, 33, "MARCA"},
                   {27, 103, "CLIENTE A"},
                   {28, 47, "S.I.F. 1234 "}, // the list follows the report's SIF, without repeating it
                   {28, 103, "MARUNDE"},
                   {29, 39, "Rodoviário - CAMINHAO"},
                   {29, 96, "DESTINO A"},
                   {30, 100, "778899"},
                   {31, 87, "03"},
                   {34, 94, "05"},
                   {34, 106, "Março"},
                   {34, 135, "2026"},
                   {34, 55, ""}}},
        CasoBloco{"CertificateNotMWithoutITransfer",
                  &T::ImprimeRodapeCertificadoGrenvik,
                  false,
                  false,
                  true,
                  {{27, 33, "EDT MARCA"},
                   {26, 103, ""},
                   {28, 52, " 1234"},
                   {29, 35, "CAMINHAO BAU"},
                   {34, 55, "Rio Claro - SP"},
                   {34, 94, "05"}}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Every block under every combination of M, I and CheckBox2: the running sums replace the totals
// only in the Quillam, Grenvik and certificate blocks under M; the transfer brand prints only
// where a block honours CheckBox2; the company's name only in the certificate without M and
// with I; vColuna is back to 0.
struct Combinacao {
    const char* bloco;
    Rotina rotina;
    bool somasSobM, marcaTransferencia, nomeEmpresaComI;
    bool m, i, transferencia;
};

class TodasAsCombinacoes : public BlocoDeDados, public ::testing::WithParamInterface<Combinacao> {};

TEST_P(TodasAsCombinacoes, SumsTransferAndCompanyData)
{
    const auto& c = GetParam();
    auto f = janelaComBloco(c.m, c.i);
    f->CheckBox2.Checked = c.transferencia;
    ((*f).*c.rotina)();
    const std::string pagina = f->RDprint1.toText();
    // This check and the next are exact opposites: a report carries either the sums' weight or the
    // totals' weight, not both and not neither. For Quillam under M, 1.234,500 must be found and
    // 99,000 must not.
    EXPECT_EQ(pagina.find("1.234,500") != std::string::npos, c.somasSobM && c.m);
    EXPECT_EQ(pagina.find("99,000") != std::string::npos, !(c.somasSobM && c.m));
    EXPECT_EQ(pagina.find("EDT MARCA") != std::string::npos, c.marcaTransferencia && c.transferencia);
    EXPECT_EQ(pagina.find("MARUNDE") != std::string::npos, c.nomeEmpresaComI && c.i && !c.m);
    EXPECT_EQ(f->vColuna, 0);
}

std::vector<Combinacao> combinacoes()
{
    // The last three values of each row are placeholders for m, i and transferencia; the loops
    // below overwrite them, so changing them here has no effect.
    const Combinacao blocos[] = {
        {"Quillam", &TF_CertificadoInspecao::ImprimeRodapeGuiaQuillam, true, true, false, false, false, false},
        {"Grenvik", &TF_CertificadoInspecao::ImprimeRodapeGuiaGrenvik, true, true, false, false, false, false},
        {"MarcaGrenvik", &TF_CertificadoInspecao::ImprimeRodapeGuiaMarcaGrenvik, false, false, false, false, false,
         false},
        {"Solmaro", &TF_CertificadoInspecao::ImprimeRodapeGuiaSolmaro, false, true, false, false, false, false},
        {"CertificadoGrenvik", &TF_CertificadoInspecao::ImprimeRodapeCertificadoGrenvik, true, true, true, false, false,
         false},
    };
    std::vector<Combinacao> out;
    for (const auto& b : blocos)
        for (bool m : {false, true})
            for (bool i : {false, true})
                for (bool t : {false, true}) {
                    // The copy carries the block's name, routine and expectations; just the three
                    // settings change. Five blocks times eight settings give 40 cases.
                    Combinacao c = b;
                    c.m = m, c.i = i, c.transferencia = t;
                    out.push_back(c);
                }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Blocos, TodasAsCombinacoes, ::testing::ValuesIn(combinacoes()), [](const auto& caso) {
    const auto& c = caso.param;
    return std::string(c.bloco) + (c.m ? "_M" : "_NotM") + (c.i ? "_I" : "_NotI") +
           (c.transferencia ? "_Transfer" : "");
});

TEST_F(BlocoDeDados, TheBlocksPrintDateLinesAtTenCharactersPerInch)
{
    auto f = janelaComBloco(true, true);
    f->ImprimeRodapeGuiaQuillam();
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.estilo(32, 77), textprint::Estilo::Normal10);
    // The weight is 15 characters wide from column 71, so 71 + 14 is its last digit, at column 85.
    // Column 71 itself gets a blank, which leaves what lies under it and would not show the
    // weight's style.
    EXPECT_EQ(p.estilo(23, 71 + 14), textprint::Estilo::Comprimir17);
    auto g = janelaComBloco(true, true);
    g->ImprimeRodapeCertificadoGrenvik();
    EXPECT_EQ(g->RDprint1.Pagina(1).estilo(24, 5), textprint::Estilo::Expandido) << "the general observation";
}

TEST_F(BlocoDeDados, ConsigneeAndDestinationRules)
{
    struct Caso {
        bool diversos;
        const char* consignatario;
        const char* destino;
        const char* esperadoConsignatario;
        const char* esperadoDestino;
    };
    // With vDiversos set, an empty edit prints DIVERSOS and a filled one prints its own text;
    // without it, the reference's consignee and the report's destination print. The third row
    // leaves both edits empty, so it says nothing about filled edits when vDiversos is off.
    for (const auto& c : {Caso{true, "", "", "DIVERSOS", "DIVERSOS"}, Caso{true, "OUTRO", "PORTO", "OUTRO", "PORTO"},
                          Caso{false, "", "", "CLIENTE A", "DESTINO A"}}) {
        auto f = janelaComBloco(false, true);
        f->vDiversos = c.diversos;
        f->vConsignatarioReferencia = "CLIENTE A";
        f->edit_consignatario.Text = c.consignatario;
        f->edit_destino.Text = c.destino;
        f->ImprimeRodapeGuiaQuillam();
        const auto& p = f->RDprint1.Pagina(1);
        EXPECT_EQ(p.text(25, 98, 10).substr(0, std::string(c.esperadoConsignatario).size()), c.esperadoConsignatario);
        EXPECT_EQ(p.text(27, 92, 10).substr(0, std::string(c.esperadoDestino).size()), c.esperadoDestino);
    }
}

TEST_F(BlocoDeDados, SifNumbersStandFiveColumnsApart)
{
    auto f = janelaComBloco(true, true);
    // The query is closed before its SQL is replaced; the block opens it again itself when it
    // prints the list.
    f->Q_SIF.close();
    f->Q_SIF.setSql({"SELECT 1111 SIF FROM DUAL UNION ALL SELECT 2222 FROM DUAL UNION ALL SELECT 3333 FROM DUAL"});
    f->ImprimeRodapeCertificadoGrenvik();
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.text(27, 52, 6), "S.I.F.");
    // Each number's text is a blank and four digits, and each step moves vColuna by 5, so the list
    // runs 58, 63, 68 without gaps or overlap.
    EXPECT_EQ(p.text(27, 58, 5), " 1111");
    EXPECT_EQ(p.text(27, 63, 5), " 2222");
    EXPECT_EQ(p.text(27, 68, 5), " 3333");
    EXPECT_EQ(f->vColuna, 0);
    EXPECT_TRUE(f->Q_SIF.eof()) << "left reopened after its last row";

    // Quillam without M, two numbers: the label, then each number after a blank.
    auto g = janelaComBloco(false, true);
    g->Q_SIF.close();
    g->Q_SIF.setSql({"SELECT 1111 SIF FROM DUAL UNION ALL SELECT 2222 FROM DUAL"});
    g->ImprimeRodapeGuiaQuillam();
    // The first number's text starts at column 50, on the label's last dot, and the second at 55,
    // so the digits stand at 51 to 54 and 56 to 59.
    EXPECT_EQ(g->RDprint1.Pagina(1).text(26, 45, 15), "S.I.F.1111 2222") << "a blank keeps the dot under it";

    // An empty list under M prints nothing and leaves vColuna alone.
    auto h = janelaComBloco(true, true);
    h->Q_SIF.close();
    h->Q_SIF.setSql({"SELECT 1 SIF FROM DUAL WHERE 1 = 0"});
    // A value other than 0 tells an untouched vColuna from one that was reset, which a start at 0
    // could not.
    h->vColuna = 2;
    h->ImprimeRodapeGuiaQuillam();
    // Under M this block prints each number with a comma before it, as in ,1234, so a row without
    // a comma holds no number.
    EXPECT_EQ(h->RDprint1.Pagina(1).line(26).find(','), std::string::npos);
    EXPECT_EQ(h->vColuna, 2);
}

TEST_F(BlocoDeDados, ColumnOffsetMovesEveryItem)
{
    auto f = janelaComBloco(false, true);
    // Every position expected below is the usual one plus 3: GRENVIK goes from column 31 to 34 and
    // the year from 134 to 137.
    f->vColuna = 3;
    f->ImprimeRodapeGuiaMarcaGrenvik();
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.text(22, 28, 5), "45101");
    EXPECT_EQ(p.text(26, 34, 7), "GRENVIK");
    EXPECT_EQ(p.text(36, 137, 2), "26");
    // The columns where 45101 would begin without the offset stay blank, so the text was moved and
    // not printed twice.
    EXPECT_EQ(p.text(22, 25, 3), "   ");
    EXPECT_EQ(f->vColuna, 3);
}

// The SIF list puts vColuna back also when it ends with an error: a Q_SIF that cannot open, and
// a write the report's error event turns into an exception half-way through the list.
TEST_F(BlocoDeDados, ColumnOffsetIsRestoredWhenTheSifListFails)
{
    auto f = janelaComBloco(true, true);
    f->vColuna = 3;
    f->Q_SIF.close();
    f->Q_SIF.setSql({"SELECT SIF FROM KOVRA.TABELA_QUE_NAO_EXISTE"});
    EXPECT_THROW(f->ImprimeRodapeGuiaGrenvik(), DatabaseError);
    EXPECT_EQ(f->vColuna, 3);

    auto g = janelaComBloco(true, true);
    g->vColuna = 3;
    g->Q_SIF.close();
    g->Q_SIF.setSql({"SELECT 1111 SIF FROM DUAL UNION ALL SELECT 2222 FROM DUAL UNION ALL SELECT 3333 FROM DUAL"});
    g->RDprint1.TamanhoQteColunas = 60; // the third number (column 3 + 52 + 10) lies beyond the page
    // The event throws for one position alone. Other texts of the block also lie beyond column 60,
    // such as the weight, moved to 74, and a refusal of those has to pass so that printing reaches
    // the list's third number.
    g->RDprint1.OnErrorEvent = [](const std::string& m) {
        if (m.find("Linha 28, Coluna 65") != std::string::npos)
            throw std::runtime_error(m);
    };
    EXPECT_THROW(g->ImprimeRodapeGuiaGrenvik(), std::runtime_error);
    EXPECT_EQ(g->RDprint1.Pagina(1).text(28, 55, 5), ",1111");
    // When the third write fails, vColuna stands at 13 after two steps of 5, so a missing restore
    // would show up as 13 instead of 3.
    EXPECT_EQ(g->vColuna, 3);
}

TEST_F(BlocoDeDados, ObservationOnTwoLinesOf82UnderMOnly)
{
    const std::string obs = std::string(40, 'a') + "\r\n" + std::string(58, 'b'); // 100 characters
    auto f = janelaComBloco(true, true, obs);
    f->ImprimeRodapeGuiaQuillam();
    const auto& p = f->RDprint1.Pagina(1);
    // Row 30 takes the first 82 characters: 40 a, a blank each for the carriage return and the
    // line feed, and 40 b. The remaining 18 b go to row 31.
    EXPECT_EQ(p.text(30, 15, 82), std::string(40, 'a') + "  " + std::string(40, 'b'));
    EXPECT_EQ(p.text(31, 15, 19), std::string(18, 'b') + " ");
    auto g = janelaComBloco(false, true, obs);
    g->ImprimeRodapeGuiaQuillam();
    EXPECT_EQ(g->RDprint1.Pagina(1).line(30), "") << "no observation without M";
    auto h = janelaComBloco(true, true, obs);
    h->ImprimeRodapeCertificadoGrenvik();
    // From column 74 a line of 82 ends at column 155, the last of the page, and the same split
    // leaves 18 b for row 30.
    EXPECT_EQ(h->RDprint1.Pagina(1).text(29, 74, 40), std::string(40, 'a'));
    EXPECT_EQ(h->RDprint1.Pagina(1).text(30, 74, 18), std::string(18, 'b'));
}

TEST_F(BlocoDeDados, YearOfTwoOrFourDigits)
{
    // Replaces the fixture's current date before the window is made. A day below 10 shows the
    // leading zero, and March the accented month name.
    hoje = db::encodeDate(2024, 3, 5);
    auto f = janelaComBloco(false, true);
    f->ImprimeRodapeGuiaMarcaGrenvik();
    f->ImprimeRodapeGuiaQuillam();
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.text(36, 92, 2), "05");
    EXPECT_EQ(p.text(36, 104, 5), "Março");
    // Three columns are read to prove the year has two digits: a four-digit year starting here
    // would read 202.
    EXPECT_EQ(p.text(36, 134, 3), "24 ");
    EXPECT_EQ(p.text(33, 86, 2), "05");
    EXPECT_EQ(p.text(34, 125, 4), "2024");
}

TEST_F(BlocoDeDados, CertificateIssueDateCopiesAndSealTime)
{
    auto f = janelaComBloco(true, true);
    // The edit's date goes before the report's own issue date, so 1 February 2024 must print.
    f->edit_data_emissao.Date = db::encodeDate(2024, 2, 1);
    f->edVias.Text = "0";
    // A time is a fraction of a day: 845 minutes of 1440 is about 0.587 and prints as 14:05:00.
    f->AdrockDateTimeEdit3.Time = (14 * 60 + 5) / 1440.0;
    f->ImprimeRodapeCertificadoGrenvik();
    const auto& p = f->RDprint1.Pagina(1);
    EXPECT_EQ(p.text(34, 84, 2), "01");
    EXPECT_EQ(p.text(34, 96, 9), "Fevereiro");
    EXPECT_EQ(p.text(34, 125, 4), "2024");
    EXPECT_EQ(p.text(31, 93, 2), "  ") << "no copies for 0";
    EXPECT_EQ(p.text(29, 39, 8), "14:05:00");

    // No date in the edit and none in the report: the date line stays blank.
    auto g = janelaComBloco(false, false);
    // The row changes after the window was filled, so the query must be refreshed before the block
    // can see the null date.
    sql("UPDATE KOVRA_VEN.TESTE_RELATORIO SET DATA_EMISSAO = NULL");
    g->Q_Relatorio.refresh();
    g->ImprimeRodapeCertificadoGrenvik();
    const auto& q = g->RDprint1.Pagina(1);
    EXPECT_EQ(q.line(34), std::string(54, ' ') + "Rio Claro - SP") << "the city alone";
    // Day zero of the Delphi-style date count falls in 1899, so a missing date formatted as zero
    // would betray itself by that year.
    EXPECT_EQ(g->RDprint1.toText().find("1899"), std::string::npos);
}

TEST_F(BlocoDeDados, UnderMTheGuideBlocksTakeTheRunningSums)
{
    for (bool m : {true, false}) {
        auto f = janelaComBloco(m, true);
        f->ImprimeRodapeGuiaGrenvik();
        // Besides printing them, the Grenvik block stores the running sums in vTotalPeso and
        // vTotalQuantidade when M is on. The window stays changed after the call, and later code
        // reading the totals gets 1234.5 and 12.
        EXPECT_EQ(f->vTotalPeso, m ? 1234.5 : 99.0);
        EXPECT_EQ(f->vTotalQuantidade, m ? 12.0 : 7.0);
        // A second window is needed: after the Grenvik block under M the first one's totals are
        // already replaced, which would hide whether the Solmaro block changes them.
        auto g = janelaComBloco(m, true);
        g->ImprimeRodapeGuiaSolmaro();
        EXPECT_EQ(g->vTotalPeso, 99.0) << "the Solmaro block prints the totals as they stand";
    }
}
