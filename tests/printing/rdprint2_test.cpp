// The second-report family (RDprint2): the demo shipment against reviewed pages, each member's
// page plan on a shipment of numbered items, the invoice data of per-invoice documents, and the
// members' own report statements on the embedded engine.
#include "printing_test_support.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "printing/compact/procedures.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::apara;
using kovra::printing::test::DemoPrint;

namespace {

// Every line gets a newline, the last one included, so a joined text never equals the bare string
// of a single line. Expected rows therefore go through this function too, even when there is one.
// It also turns a statement held as a vector of lines into the one text that the dialect
// translates.
std::string junta(const std::vector<std::string>& linhas)
{
    std::string s;
    for (const auto& l : linhas)
        s += l + "\n";
    return s;
}

// The memo text of n characters: the digits 1 to 9 and 0 over and over, so that any piece shows
// where it was cut.
std::string memo(int n)
{
    std::string s;
    // The character at position i, counted from 1, is the last digit of i: position 10 gives '0',
    // 127 gives '7' and 253 gives '3'. A test can thus tell from the first character of a printed
    // piece where the cut fell, up to a multiple of ten. With n at 0 the result is empty.
    for (int i = 1; i <= n; ++i)
        s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

// What stands on each line of an item area: I item, * closing row, O observation, . nothing.
std::string area(const textprint::Page& p, int inicio, int linhas, int colItem)
{
    // The result holds one letter for each page line, so a case table can state a whole page as a
    // picture. Two items, the closing row and one observation line in an area of twelve read
    // "II*O........".
    std::string s;
    for (int l = inicio; l < inicio + linhas; ++l) {
        // The item column is read before the rest of the line. An item line that also carries
        // "CONTINUA..." further right therefore still counts as I, which the cases with a
        // continuation on the last item line rely on.
        const std::string t = p.text(l, colItem, 4);
        if (t == "ITEM")
            s += 'I';
        else if (t == "****")
            s += '*';
        else if (p.line(l).empty())
            s += '.';
        else
            s += 'O';
    }
    return s;
}

} // namespace

using Procedimento = void (*)(TF_CertificadoInspecao*);

// A shipment of numbered items on the demo plant: one order and one invoice per entry, invoice
// 2001, 2002, ..., alternately for customers 3001 and 3002; item k of every invoice is product
// 9000 + k ("ITEM kk"), quantity k, weight 10 k.
class RDprint2 : public DemoPrint {
protected:
    // Returns the new order numbers in invoice order, ready for janela or selecionaPedidos. The
    // keys are fixed, so a second call in the same test would insert the same numbers again; a
    // test that needs more rows adds them by hand with keys built the same way.
    std::vector<std::int64_t> remessa(const std::vector<int>& itensPorNota)
    {
        // Products are shared by the invoices, so they are created once, up to the longest
        // invoice. For {15, 1} that is products 9001 to 9015, and the second invoice uses 9001
        // alone. For {0} no product is created, but the order and its invoice still are.
        int maior = 0;
        for (int n : itensPorNota)
            maior = std::max(maior, n);
        for (int k = 1; k <= maior; ++k) {
            char desc[16];
            // The description must begin with "ITEM", since area() recognises an item line by
            // those four characters. Two digits keep the text seven characters long up to item 99,
            // well inside the buffer.
            std::snprintf(desc, sizeof desc, "ITEM %02d", k);
            exec(
                "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_CERTIFICADO, ESPECIE_VOLUME)"
                " VALUES (:P, :C, :D, 'CAIXA')",
                {{"P", 9000 + k}, {"C", std::to_string(9000 + k)}, {"D", std::string(desc)}});
        }
        std::vector<std::int64_t> pedidos;
        for (std::size_t n = 0; n < itensPorNota.size(); ++n) {
            // Order and invoice number run in step from the index: entry 0 gives order 8001 and
            // invoice 2001, entry 1 gives 8002 and 2002. The invoice's key is 90000 plus its
            // number, so 2001 is stored under 92001, and the item rows below must use that key.
            const int pedido = 8001 + static_cast<int>(n), nota = 2001 + static_cast<int>(n);
            // Neighbouring invoices get different customers, so a block that printed the next or
            // the previous invoice's consignee would show the wrong name.
            const int cliente = n % 2 == 0 ? 3001 : 3002;
            exec("INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                 " SEQUENCIAL_ROMANEIO, SITUACAO) VALUES (:P, :P, 1, :C, 500, 'F')",
                 {{"P", pedido}, {"C", cliente}});
            exec(
                "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                " SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO)"
                " VALUES (:S, :N, '1', 1, :C, :P, 500, 'G', TO_DATE('15/12/2026', 'DD/MM/YYYY'))",
                {{"S", 90000 + nota}, {"N", nota}, {"C", cliente}, {"P", pedido}});
            // Quantity k makes the page totals recognisable: items 1 to n add up to n(n+1)/2, so
            // twelve items give 78 and the thirteenth alone gives 13. An entry of 0 leaves the
            // invoice without rows.
            for (int k = 1; k <= itensPorNota[n]; ++k)
                exec(
                    "INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
                    " VALUES (:S, :P, :Q, :W)",
                    {{"S", 90000 + nota}, {"P", 9000 + k}, {"Q", k}, {"W", 10.0 * k}});
            pedidos.push_back(pedido);
        }
        return pedidos;
    }
    void exec(const std::string& sql, const db::Params& p = {}) { conn->execute(sql, p); }
    // Key 0 of KOVRA.CLAUSULA_IN holds exactly these orders, as the host leaves it for a statement.
    void selecionaPedidos(const std::vector<std::int64_t>& pedidos)
    {
        // The whole table is emptied, not just key 0, so the statement under test sees exactly the
        // orders inserted below. Call it before opening the query.
        exec("DELETE FROM KOVRA.CLAUSULA_IN");
        for (auto p : pedidos)
            exec("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :N)", {{"N", p}});
    }
    // The rows of an open query, one line each: the texts of `campos` joined by `separador`.
    static std::string linhas(db::Query& q, const std::vector<std::string>& campos, const std::string& separador)
    {
        std::vector<std::string> l;
        // Rewinding first lets a test call this on a query that has already been read. Afterwards
        // the query stands at its end, so a caller that wants fields of the first row must call
        // first() again.
        for (q.first(); !q.eof(); q.next()) {
            std::string linha;
            // The first field is recognised by its address, which works because the loop takes
            // references into the vector. An empty field still gets its separator, so a row whose
            // last field is empty ends in the separator; the expected texts must keep that
            // trailing blank.
            for (const auto& c : campos)
                linha += (&c == &campos.front() ? "" : separador) + q.fieldByName(c).asString();
            l.push_back(linha);
        }
        return junta(l);
    }
    // The demo company's legal name becomes "MOSTERVAL"; company 3 is TRASKEL ALIMENTOS S.A.
    void empresaMosterval()
    {
        exec("UPDATE KOVRA_FIS.EMPRESA SET RAZAO_SOCIAL = 'MOSTERVAL' WHERE CODIGO_EMPRESA = 1");
        // Company 3 may or may not be in the plant's data already. Counting first lets the helper
        // insert or update as needed, so it ends with the same name in both situations and can run
        // more than once.
        const auto n3 =
            conn->execute("SELECT COUNT(*) FROM KOVRA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3").rows[0][0].number();
        if (n3 == 0)
            exec("INSERT INTO KOVRA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'TRASKEL ALIMENTOS S.A.')");
        else
            exec("UPDATE KOVRA_FIS.EMPRESA SET RAZAO_SOCIAL = 'TRASKEL ALIMENTOS S.A.' WHERE CODIGO_EMPRESA = 3");
    }
};

// ---------------------------------------------------------------------------------------------
// Pindoro certificate

struct DemoSegundoRelatorio {
    // This becomes the test's name suffix, so it must be made of letters, digits and underscores
    // and differ from the other entries. The golden name below is a separate key: it tells the
    // comparison which reviewed pages to read.
    const char* nome;
    const char* exportacao;
    Procedimento imprime;
    const char* golden;
};

// One print of the demo shipment per member: the parameter brings the export name for the window,
// the procedure to run and the pages to compare with, while the fixture brings the database.
class PaginasRevisadasSegundoRelatorio : public RDprint2, public ::testing::WithParamInterface<DemoSegundoRelatorio> {};

// The steps are the same for all members: open the window under the export name, type a memo,
// print, then compare all pages. A new member needs an entry in the list below and its reviewed
// pages, not a new test.
TEST_P(PaginasRevisadasSegundoRelatorio, DemoShipmentMatchesTheReviewedPages)
{
    const DemoSegundoRelatorio& m = GetParam();
    auto f = janela(m.exportacao);
    f->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
    std::vector<std::string> recusas;
    // The handler has to be set before the print, because it collects refusals as they happen. A
    // text that the page refuses would otherwise show up merely as a difference between pages.
    f->RDprint2.OnErrorEvent = [&](const std::string& e) { recusas.push_back(e); };
    m.imprime(f.get());
    // An EXPECT rather than an ASSERT: the page comparison still runs after a refusal, so one run
    // shows both the refused texts and what the pages look like.
    EXPECT_EQ(recusas, std::vector<std::string>{}) << "the profile's page takes every text";
    printing::test::comparaComPaginasRevisadas(f->RDprint2, m.golden);
}

// Each entry pairs an export name with a procedure, and the two must belong together. They do not
// always share a name: the guide printed by Impressao_Guia_Transito_Velmora opens its window as
// ex_impressao_guia_transito_zambrel.
INSTANTIATE_TEST_SUITE_P(
    Membros, PaginasRevisadasSegundoRelatorio,
    ::testing::Values(DemoSegundoRelatorio{"CertificadoTraskel", "ex_impressao_certificado_sanitario_traskel",
                                           Impressao_Certificado_Sanitario_Traskel, "certificado_traskel"},
                      DemoSegundoRelatorio{"GuiaPindoro", "ex_impressao_guia_transito_pindoro",
                                           Impressao_Guia_Transito_Pindoro, "guia_pindoro"},
                      DemoSegundoRelatorio{
                          "CertificadoMirvaldoBexlund", "ex_impressao_certificado_sanitario_mirvaldo_bexlund",
                          Impressao_Certificado_Sanitario_Mirvaldo_Bexlund, "certificado_mirvaldo_bexlund"},
                      DemoSegundoRelatorio{"GuiaOstrenz", "ex_impressao_guia_transito_ostrenz",
                                           Impressao_Guia_Transito_Ostrenz, "guia_ostrenz"},
                      DemoSegundoRelatorio{"GuiaPravela", "ex_impressao_guia_transito_pravela",
                                           Impressao_Guia_Transito_Pravela, "guia_pravela"},
                      DemoSegundoRelatorio{"GuiaTraskel", "ex_impressao_guia_transito_traskel",
                                           Impressao_Guia_Transito_Traskel, "guia_traskel"},
                      DemoSegundoRelatorio{"CertificadoVelmora", "ex_impressao_certificado_sanitario_velmora",
                                           Impressao_Certificado_Sanitario_Velmora, "certificado_velmora"},
                      DemoSegundoRelatorio{"GuiaVelmora", "ex_impressao_guia_transito_zambrel",
                                           Impressao_Guia_Transito_Velmora, "guia_velmora"},
                      DemoSegundoRelatorio{"GuiaMirvaldo", "ex_impressao_guia_transito_mirvaldo",
                                           Impressao_Guia_Transito_Mirvaldo, "guia_mirvaldo"},
                      DemoSegundoRelatorio{"GuiaMirvaldoBexlund", "ex_impressao_guia_transito_mirvaldo_bexlund",
                                           Impressao_Guia_Transito_Mirvaldo_Bexlund, "guia_mirvaldo_bexlund"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// The whole demo shipment, the tallow's order 7004 with it: the form covers both classes.
TEST_F(RDprint2, PindoroDemoShipmentMatchesTheReviewedPages)
{
    // Orders 7001, 7002 and 7004 are given explicitly, as the demo's default selection does not
    // have to hold the tallow. They bring invoices 1501, 1502 and 1505, which the page checks
    // below expect in that order.
    auto f = janela("ex_impressao_certificado_sanitario_pindoro", {7001, 7002, 7004});
    f->Memo1.Text = "PRODUTO INSPECIONADO PELO S.I.F.";
    std::vector<std::string> recusas;
    f->RDprint2.OnErrorEvent = [&](const std::string& e) { recusas.push_back(e); };
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    EXPECT_EQ(recusas, std::vector<std::string>{}) << "the profile's page takes every text";
    EXPECT_EQ(mensagens, std::vector<std::string>{});
    // ASSERT, since the lines below read pages 1 to 3 and make no sense with another page count.
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 3) << "one certificate per invoice";
    printing::test::comparaComPaginasRevisadas(f->RDprint2, "certificado_pindoro");

    // The reviewed pages already cover these places. The separate checks name what matters on
    // them, so that renewing the page files cannot silently accept a block with another invoice's
    // data.
    const auto& p1 = f->RDprint2.Pagina(1);
    const auto& p2 = f->RDprint2.Pagina(2);
    EXPECT_EQ(apara(p1.text(24, 22, 10)), "1501");
    EXPECT_EQ(apara(p2.text(24, 22, 10)), "1502");
    EXPECT_EQ(apara(f->RDprint2.Pagina(3).text(24, 22, 10)), "1505");
    EXPECT_EQ(apara(f->RDprint2.Pagina(3).text(11, 9, 40)), "GORDURA BOVINA INDUSTRIAL (SEBO)")
        << "the tallow under its composition";
    // The block closing invoice 1501 prints that invoice's consignee and destination.
    EXPECT_EQ(apara(p1.text(27, 86, 40)), "SUPERMERCADOS BOA COMPRA LTDA");
    EXPECT_EQ(apara(p1.text(29, 86, 30)), "GOIANIA - GO");
    EXPECT_EQ(apara(p2.text(27, 86, 40)), "DISTRIBUIDORA SUL CARNES LTDA");
    EXPECT_EQ(apara(p2.text(29, 86, 30)), "CAMPO GRANDE - MS");
}

namespace {

// A member's item area and the places the case table reads.
struct MembroSegundoRelatorio {
    // The figures of this struct are page positions counted from 1. One set per form lets the same
    // test body read forms whose item areas start on different lines and have different lengths.
    const char* exportacao;
    Procedimento imprime;
    // For the Pindoro certificate 11, 12 and 9 mean twelve lines, 11 to 22, with descriptions
    // starting at column 9. The area's last line is primeiraLinha + linhas - 1.
    int primeiraLinha, linhas, colItem; // item area
    int linhaBloco, colQuantidade;      // page quantity of the data block
    // Zero doubles as a switch: the continuation search is skipped, and the case must then expect
    // 0 on its pages.
    int colContinua;                    // "CONTINUA...", 0 when the form has none
};

// The values are positional: first item line, number of item lines, item column, line and column
// of the page quantity, column of "CONTINUA...". Swapping two of them still compiles, so check the
// order against the struct when adding a form.
const MembroSegundoRelatorio kPindoro{
    "ex_impressao_certificado_sanitario_pindoro", Impressao_Certificado_Sanitario_Pindoro, 11, 12, 9, 24, 96, 124};
const MembroSegundoRelatorio kTraskel{
    "ex_impressao_certificado_sanitario_traskel", Impressao_Certificado_Sanitario_Traskel, 11, 12, 9, 24, 97, 124};
const MembroSegundoRelatorio kGuiaTraskel{
    "ex_impressao_guia_transito_traskel", Impressao_Guia_Transito_Traskel, 12, 15, 5, 27, 96, 0};
const MembroSegundoRelatorio kBexlund{"ex_impressao_certificado_sanitario_mirvaldo_bexlund",
                                      Impressao_Certificado_Sanitario_Mirvaldo_Bexlund,
                                      15,
                                      14,
                                      4,
                                      30,
                                      85,
                                      122};
const MembroSegundoRelatorio kGuiaOstrenz{
    "ex_impressao_guia_transito_ostrenz", Impressao_Guia_Transito_Ostrenz, 14, 10, 6, 24, 90, 0};
const MembroSegundoRelatorio kGuiaPravela{
    "ex_impressao_guia_transito_pravela", Impressao_Guia_Transito_Pravela, 19, 19, 4, 39, 95, 0};
const MembroSegundoRelatorio kGuiaPindoro{
    "ex_impressao_guia_transito_pindoro", Impressao_Guia_Transito_Pindoro, 11, 12, 9, 24, 96, 0};
const MembroSegundoRelatorio kVelmora{
    "ex_impressao_certificado_sanitario_velmora", Impressao_Certificado_Sanitario_Velmora, 11, 12, 9, 24, 97, 124};
const MembroSegundoRelatorio kGuiaVelmora{
    "ex_impressao_guia_transito_zambrel", Impressao_Guia_Transito_Velmora, 12, 15, 5, 27, 96, 0};
const MembroSegundoRelatorio kGuiaMirvaldo{
    "ex_impressao_guia_transito_mirvaldo", Impressao_Guia_Transito_Mirvaldo, 15, 10, 6, 25, 90, 0};
const MembroSegundoRelatorio kGuiaBexlund{
    "ex_impressao_guia_transito_mirvaldo_bexlund", Impressao_Guia_Transito_Mirvaldo_Bexlund, 15, 14, 4, 30, 85, 0};

// One row of the case table: what goes in (items per invoice, memo length) and what each page must
// show. The three page vectors run in parallel, entry i belonging to page i + 1.
struct CasoSegundoRelatorio {
    const char* nome;
    const MembroSegundoRelatorio* membro;
    std::vector<int> notas;               // items per invoice
    int memo;                             // characters of Memo1
    // The size of this vector is also the expected number of pages. The other two vectors are
    // indexed by the same page, so they must be as long as this one.
    std::vector<std::string> areas;       // the item area of each page
    std::vector<std::string> quantidades; // page quantity of each data block
    std::vector<int> continua;            // line of "CONTINUA..." on each page, 0 none
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a parameter. Without it
// a failing case would be shown as a dump of the struct's bytes instead of its name.
void PrintTo(const CasoSegundoRelatorio& c, std::ostream* os) { *os << c.nome; }

} // namespace

class Paginas : public RDprint2, public ::testing::WithParamInterface<CasoSegundoRelatorio> {};

// Runs one table row: build the shipment, print it with a memo of the given length, then compare
// item area, page quantity and continuation line page by page.
TEST_P(Paginas, ItemAreaTotalsAndContinuation)
{
    const CasoSegundoRelatorio& c = GetParam();
    const MembroSegundoRelatorio& m = *c.membro;
    // The shipment has to exist before the window opens, and it does: remessa runs as the argument
    // of janela and hands over the order numbers it created.
    auto f = janela(m.exportacao, remessa(c.notas));
    f->Memo1.Text = memo(c.memo);
    // The sum is over all invoices, so {0} ends here whatever the memo holds: a memo alone does
    // not make a printable document. The procedure must throw and leave exactly one message, and
    // no page is read.
    if (std::accumulate(c.notas.begin(), c.notas.end(), 0) == 0) {
        // Nothing to print: refused, not an empty form.
        EXPECT_THROW(m.imprime(f.get()), SilentAbort);
        EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
        return;
    }
    m.imprime(f.get());
    const auto& r = f->RDprint2;
    // Stops the test on a wrong page count. The loop uses the actual count to index the expected
    // vectors, so going on with more pages than expected would read past their ends.
    ASSERT_EQ(r.PaginaAtual(), static_cast<int>(c.areas.size()));
    for (int n = 1; n <= r.PaginaAtual(); ++n) {
        const auto& p = r.Pagina(n);
        const std::size_t i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(area(p, m.primeiraLinha, m.linhas, m.colItem), c.areas[i]) << "page " << n;
        // This is the quantity of the page, not of the invoice. A page that holds just observation
        // lines must therefore print "0,00".
        EXPECT_EQ(apara(p.text(m.linhaBloco, m.colQuantidade, 10)), c.quantidades[i]) << "page " << n;
        int linhaContinua = 0;
        for (int l = m.primeiraLinha; m.colContinua && l <= m.primeiraLinha + m.linhas; ++l)
            if (p.text(l, m.colContinua, 11) == "CONTINUA...")
                linhaContinua = l;
        EXPECT_EQ(linhaContinua, c.continua[i]) << "page " << n;
    }
}

// Page quantities are sums of item numbers. Twenty-five items at twelve a page give 1+...+12 = 78,
// 13+...+24 = 222 and 25. For invoices {15, 1} with a break per invoice they are 78, 13+14+15 = 42
// and 1. Where an observation is repeated at the foot of the pages, fewer items fit: the Traskel
// guide's forty items go twelve to a page, giving 78, 222, 366 and 154. Recompute these figures
// whenever an area string changes.
INSTANTIATE_TEST_SUITE_P(
    Casos, Paginas,
    ::testing::Values(
        // Pindoro certificate: one certificate per invoice.
        CasoSegundoRelatorio{"Pindoro_NoRow", &kPindoro, {0}, 0, {"............"}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_NoRowWithMemo", &kPindoro, {0}, 20, {"O..........."}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_TwelveItemsNoMemo", &kPindoro, {12}, 0, {"IIIIIIIIIIII"}, {"78,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_TwelveItemsAndMemo",
                             &kPindoro,
                             {12},
                             20,
                             {"IIIIIIIIIIII", "O..........."},
                             {"78,00", "0,00"},
                             {22, 0}},
        CasoSegundoRelatorio{
            "Pindoro_ThirteenItems", &kPindoro, {13}, 0, {"IIIIIIIIIIII", "I*.........."}, {"78,00", "13,00"}, {22, 0}},
        CasoSegundoRelatorio{
            "Pindoro_TwoInvoices", &kPindoro, {2, 3}, 0, {"II..........", "III*........"}, {"3,00", "6,00"}, {0, 0}},
        CasoSegundoRelatorio{"Pindoro_FifteenAndOneItems",
                             &kPindoro,
                             {15, 1},
                             0,
                             {"IIIIIIIIIIII", "III.........", "I*.........."},
                             {"78,00", "42,00", "1,00"},
                             {22, 0, 0}},
        CasoSegundoRelatorio{"Pindoro_MemoOf1", &kPindoro, {2}, 1, {"II*O........"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_MemoOf126", &kPindoro, {2}, 126, {"II*O........"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_MemoOf127", &kPindoro, {2}, 127, {"II*OO......."}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_MemoOf253", &kPindoro, {2}, 253, {"II*OOO......"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_MemoOf254", &kPindoro, {2}, 254, {"II*OOO......"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Pindoro_ElevenItemsAndLongMemo",
                             &kPindoro,
                             {11},
                             300,
                             {"IIIIIIIIIII*", "OOO........."},
                             {"66,00", "0,00"},
                             {21, 0}},
        // Traskel certificate: one certificate for the shipment, no break per invoice.
        CasoSegundoRelatorio{"Traskel_NoRow", &kTraskel, {0}, 0, {"............"}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"Traskel_TwelveItemsNoMemo", &kTraskel, {12}, 0, {"IIIIIIIIIIII"}, {"78,00"}, {0}},
        CasoSegundoRelatorio{"Traskel_TwelveItemsAndMemo",
                             &kTraskel,
                             {12},
                             20,
                             {"IIIIIIIIIIII", "O..........."},
                             {"78,00", "0,00"},
                             {22, 0}},
        CasoSegundoRelatorio{"Traskel_TwentyFiveItems",
                             &kTraskel,
                             {25},
                             0,
                             {"IIIIIIIIIIII", "IIIIIIIIIIII", "I*.........."},
                             {"78,00", "222,00", "25,00"},
                             {22, 22, 0}},
        CasoSegundoRelatorio{"Traskel_TwoInvoicesOnePage", &kTraskel, {2, 3}, 0, {"IIIII*......"}, {"9,00"}, {0}},
        CasoSegundoRelatorio{"Traskel_MemoOf1", &kTraskel, {2}, 1, {"II*O........"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Traskel_MemoOf253", &kTraskel, {2}, 253, {"II*OOO......"}, {"3,00"}, {0}},
        // Pindoro guide: no "CONTINUA...", "OBS:" and eight memo lines of X filler.
        CasoSegundoRelatorio{"GuiaPindoro_NoRow", &kGuiaPindoro, {0}, 0, {"OOOOOOOO...."}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"GuiaPindoro_TwelveItems",
                             &kGuiaPindoro,
                             {12},
                             0,
                             {"IIIIIIIIIIII", "OOOOOOOO...."},
                             {"78,00", "0,00"},
                             {0, 0}},
        CasoSegundoRelatorio{"GuiaPindoro_ElevenItems",
                             &kGuiaPindoro,
                             {11},
                             0,
                             {"IIIIIIIIIII*", "OOOOOOOO...."},
                             {"66,00", "0,00"},
                             {0, 0}},
        CasoSegundoRelatorio{"GuiaPindoro_ThreeItems", &kGuiaPindoro, {3}, 10, {"III*OOOOOOOO"}, {"6,00"}, {0}},
        // Traskel guide: fifteen items from line 12, the X-filled observation block.
        CasoSegundoRelatorio{"GuiaTraskel_NoRowBlankMemo", &kGuiaTraskel, {0}, 0, {"..............."}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"GuiaTraskel_NoRowWithMemo", &kGuiaTraskel, {0}, 20, {"*OOOOOOOOOOOOOO"}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"GuiaTraskel_FifteenItems", &kGuiaTraskel, {15}, 0, {"IIIIIIIIIIIIIII"}, {"120,00"}, {0}},
        CasoSegundoRelatorio{"GuiaTraskel_SixteenItems",
                             &kGuiaTraskel,
                             {16},
                             0,
                             {"IIIIIIIIIIIIIII", "I*............."},
                             {"120,00", "16,00"},
                             {0, 0}},
        CasoSegundoRelatorio{"GuiaTraskel_FortyItemsThreeLineObservation",
                             &kGuiaTraskel,
                             {40},
                             200,
                             {"IIIIIIIIIIII*OO", "IIIIIIIIIIII*OO", "IIIIIIIIIIII*OO", "IIII*OOOOOOOOOO"},
                             {"78,00", "222,00", "366,00", "154,00"},
                             {0, 0, 0, 0}},
        CasoSegundoRelatorio{"GuiaTraskel_MemoOf1", &kGuiaTraskel, {2}, 1, {"II*OOOOOOOOOOOO"}, {"3,00"}, {0}},
        // Mirvaldo_Bexlund certificate: fourteen items from line 15, the temperature line last.
        CasoSegundoRelatorio{"Bexlund_NoRow", &kBexlund, {0}, 0, {"O............."}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"Bexlund_FourteenItemsTemperatureOnANewPage",
                             &kBexlund,
                             {14},
                             0,
                             {"IIIIIIIIIIIIII", "O............."},
                             {"105,00", "0,00"},
                             {28, 0}},
        CasoSegundoRelatorio{"Bexlund_FourteenItemsAndObservation",
                             &kBexlund,
                             {14},
                             20,
                             {"IIIIIIIIIIIIII", "OO............"},
                             {"105,00", "0,00"},
                             {28, 0}},
        CasoSegundoRelatorio{"Bexlund_FifteenItems",
                             &kBexlund,
                             {15},
                             0,
                             {"IIIIIIIIIIIIII", "I*O..........."},
                             {"105,00", "15,00"},
                             {28, 0}},
        CasoSegundoRelatorio{"Bexlund_MemoOf1", &kBexlund, {2}, 1, {"II*OO........."}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Bexlund_MemoOf253", &kBexlund, {2}, 253, {"II*OOOOO......"}, {"3,00"}, {0}},
        CasoSegundoRelatorio{"Bexlund_TwelveItemsAndLongObservation",
                             &kBexlund,
                             {12},
                             300,
                             {"IIIIIIIIIIII*O", "OOOO.........."},
                             {"78,00", "0,00"},
                             {26, 0}},
        // Ostrenz guide: ten items from line 14, memo lines under "OBS:".
        CasoSegundoRelatorio{"GuiaOstrenz_TenItemsNoMemo", &kGuiaOstrenz, {10}, 0, {"IIIIIIIIII"}, {"55,00"}, {0}},
        CasoSegundoRelatorio{"GuiaOstrenz_ElevenItems",
                             &kGuiaOstrenz,
                             {11},
                             20,
                             {"IIIIIIIIII", "I*O......."},
                             {"55,00", "11,00"},
                             {0, 0}},
        // Pravela guide: nineteen items from line 19 on a 68-line page.
        CasoSegundoRelatorio{
            "GuiaPravela_NineteenItems", &kGuiaPravela, {19}, 0, {"IIIIIIIIIIIIIIIIIII"}, {"190,00"}, {0}},
        CasoSegundoRelatorio{"GuiaPravela_TwentyItems",
                             &kGuiaPravela,
                             {20},
                             20,
                             {"IIIIIIIIIIIIIIIIIII", "I*O................"},
                             {"190,00", "20,00"},
                             {0, 0}},
        CasoSegundoRelatorio{"GuiaOstrenz_TenItemsAndMemo",
                             &kGuiaOstrenz,
                             {10},
                             20,
                             {"IIIIIIIIII", "O........."},
                             {"55,00", "0,00"},
                             {0, 0}},
        // Velmora certificate: one per invoice, "CONTINUA..." on the line after the item area, the
        // observation of each invoice at the foot of its pages and after its last item.
        CasoSegundoRelatorio{"Velmora_NoRow", &kVelmora, {0}, 0, {"............"}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"Velmora_TwelveItemsNoObservation", &kVelmora, {12}, 0, {"IIIIIIIIIIII"}, {"78,00"}, {0}},
        CasoSegundoRelatorio{"Velmora_ThirteenItemsNoObservation",
                             &kVelmora,
                             {13},
                             0,
                             {"IIIIIIIIIIII", "I*.........."},
                             {"78,00", "13,00"},
                             {23, 0}},
        CasoSegundoRelatorio{"Velmora_FifteenItemsTwoLineObservation",
                             &kVelmora,
                             {15},
                             20,
                             {"IIIIIIIIII*O", "IIIII*OOOOOO"},
                             {"55,00", "65,00"},
                             {23, 0}},
        CasoSegundoRelatorio{
            "Velmora_TwoInvoices", &kVelmora, {2, 3}, 20, {"II*OOOOOOOOO", "III*OOOOOOOO"}, {"3,00", "6,00"}, {0, 0}},
        CasoSegundoRelatorio{"Velmora_FifteenAndOneItems",
                             &kVelmora,
                             {15, 1},
                             0,
                             {"IIIIIIIIIIII", "III.........", "I*.........."},
                             {"78,00", "42,00", "1,00"},
                             {23, 0, 0}},
        CasoSegundoRelatorio{"Velmora_TwelveItemsThenTheObservationOnANewPage",
                             &kVelmora,
                             {12},
                             20,
                             {"IIIIIIIIII*O", "II*OOOOOOOOO"},
                             {"55,00", "23,00"},
                             {23, 0}},
        // The observation longer than the item area goes on on a new page instead of running
        // over the data block.
        CasoSegundoRelatorio{"Velmora_ObservationLongerThanThePage",
                             &kVelmora,
                             {2},
                             1600,
                             {"II*OOOOOOOOO", "OOOOOOOOOOOO"},
                             {"3,00", "0,00"},
                             {23, 0}},
        // Velmora guide: one per invoice, fifteen items from line 12, the invoice block (lines 24
        // to 34) closing an invoice, the observation loop stopping at line 24.
        CasoSegundoRelatorio{"GuiaVelmora_NoRow", &kGuiaVelmora, {0}, 0, {"..............."}, {"0,00"}, {0}},
        CasoSegundoRelatorio{"GuiaVelmora_FifteenItems", &kGuiaVelmora, {15}, 0, {"IIIIIIIIIIIIIII"}, {"120,00"}, {0}},
        CasoSegundoRelatorio{"GuiaVelmora_SixteenItems",
                             &kGuiaVelmora,
                             {16},
                             0,
                             {"IIIIIIIIIIIIIII", "I*............."},
                             {"120,00", "16,00"},
                             {0, 0}},
        CasoSegundoRelatorio{"GuiaVelmora_ThirteenItemsObservationOnANewPage",
                             &kGuiaVelmora,
                             {13},
                             20,
                             {"IIIIIIIIIIIII*.", "OOOOO.........."},
                             {"91,00", "0,00"},
                             {0, 0}},
        // Mirvaldo guides: ten items from line 15 (Mirvaldo), fourteen (Mirvaldo_Bexlund).
        CasoSegundoRelatorio{"GuiaMirvaldo_TenItems", &kGuiaMirvaldo, {10}, 0, {"IIIIIIIIII"}, {"55,00"}, {0}},
        CasoSegundoRelatorio{"GuiaMirvaldo_ElevenItems",
                             &kGuiaMirvaldo,
                             {11},
                             20,
                             {"IIIIIIIIII", "I*O......."},
                             {"55,00", "11,00"},
                             {0, 0}},
        CasoSegundoRelatorio{
            "GuiaMirvaldoBexlund_FourteenItems", &kGuiaBexlund, {14}, 0, {"IIIIIIIIIIIIII"}, {"105,00"}, {0}},
        CasoSegundoRelatorio{"GuiaMirvaldoBexlund_FifteenItems",
                             &kGuiaBexlund,
                             {15},
                             20,
                             {"IIIIIIIIIIIIII", "I*O..........."},
                             {"105,00", "15,00"},
                             {0, 0}}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Checks the exact cut points that the case table shows just as a number of O lines. Three pieces
// of 126 characters make 378, so the last 22 of the 400 characters are outside what the test
// expects on the page.
TEST_F(RDprint2, PindoroObservationPiecesPrintEveryCharacterUpTo378)
{
    const auto pedidos = remessa({1});
    auto f = janela("ex_impressao_certificado_sanitario_pindoro", pedidos);
    f->Memo1.Text = memo(400);
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    const std::string todo = memo(400);
    EXPECT_EQ(p.line(13).substr(8), todo.substr(0, 126));
    EXPECT_EQ(p.line(14).substr(8), todo.substr(126, 126));
    EXPECT_EQ(p.line(15).substr(8), todo.substr(252, 126)) << "the 253rd character starts the third piece";
    // Opens the report afresh, so that Pagina(1) below belongs to the second print and not to the
    // first.
    f->RDprint2.Abrir();
    f->Memo1.Text = memo(253);
    // 253 is 126 + 126 + 1, so the third piece is a single character, and position 253 of the
    // pattern is "3". A cut that is off by one would lose it or print another digit.
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    EXPECT_EQ(f->RDprint2.Pagina(1).line(15).substr(8), "3");
}

// The closing block a full page prints while the item area is being closed carries the shipper
// a second time at column 30; the block of the last page does not.
TEST_F(RDprint2, PindoroPostLoopShipperOnlyInTheClosingBlock)
{
    const auto pedidos = remessa({12});
    auto f = janela("ex_impressao_certificado_sanitario_pindoro", pedidos);
    f->Memo1.Text = "OBS";
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(28, 30, 40)), "FRIGORIFICO VALE VERDE LTDA");
    EXPECT_EQ(apara(f->RDprint2.Pagina(2).text(28, 30, 40)), "");
    // The shipper does stand at its regular column 86 on the last page, so the empty place at
    // column 30 is not just the sign of a block that failed to print.
    EXPECT_EQ(apara(f->RDprint2.Pagina(2).text(28, 86, 40)), "FRIGORIFICO VALE VERDE LTDA");
}

// Invoice 2001 goes to customer 3001 and 2002 to 3002: each invoice's block prints its own
// consignee, destination and invoice, also when the next invoice is current as the block prints.
class BlocoDaNota : public RDprint2, public ::testing::WithParamInterface<const MembroSegundoRelatorio*> {};

TEST_P(BlocoDaNota, InvoiceBlockPrintsItsOwnInvoiceData)
{
    const MembroSegundoRelatorio& m = *GetParam();
    // Fifteen and one give the three block situations: page 1 is full inside invoice 2001, page 2
    // closes 2001 when the query may already stand on 2002, and page 3 closes the last invoice.
    // Page 2 is the one that would show the wrong customer.
    const auto pedidos = remessa({15, 1});
    auto f = janela(m.exportacao, pedidos);
    // An empty memo keeps the page count at three. An observation could push lines onto further
    // pages, and the arrays below hold one entry for each of the three.
    f->Memo1.Text.clear();
    m.imprime(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 3);
    const char* consignatario[] = {"SUPERMERCADOS BOA COMPRA LTDA", "SUPERMERCADOS BOA COMPRA LTDA",
                                   "DISTRIBUIDORA SUL CARNES LTDA"};
    const char* nota[] = {"2001", "2001", "2002"};
    for (int n = 1; n <= 3; ++n) {
        const auto& p = f->RDprint2.Pagina(n);
        EXPECT_EQ(apara(p.text(27, 86, 40)), consignatario[n - 1]) << "page " << n;
        EXPECT_EQ(apara(p.text(24, 22, 10)), nota[n - 1]) << "page " << n;
    }
    EXPECT_EQ(apara(f->RDprint2.Pagina(2).text(29, 86, 30)), "GOIANIA - GO");
    EXPECT_EQ(apara(f->RDprint2.Pagina(3).text(29, 86, 30)), "CAMPO GRANDE - MS");
}

// The name comes from comparing the pointer with &kPindoro, and everything else is called
// "Velmora". Adding a third member needs a change here too, as GoogleTest does not accept two
// cases with the same name.
INSTANTIATE_TEST_SUITE_P(Certificados, BlocoDaNota, ::testing::Values(&kPindoro, &kVelmora),
                         [](const auto& caso) { return std::string(caso.param == &kPindoro ? "Pindoro" : "Velmora"); });

// Key 0 holds exactly the orders selected in the grid, whatever the host put there.
TEST_F(RDprint2, PindoroRefillsKeyZeroFromTheGridSelection)
{
    auto f = janela("ex_impressao_certificado_sanitario_pindoro");
    // Shrinking the selection after the window is set up leaves it at odds with the orders already
    // in the table. If the print used that older list, more than order 7001 would remain and two
    // pages would come out.
    f->DBGrid2.SelectedRows.resize(1); // order 7001 only
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    const auto r = conn->execute("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0");
    // ASSERT, because the next line reads the first row.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].number(), 7001.0);
    EXPECT_EQ(f->RDprint2.PaginaAtual(), 1);

    // No selection: the list is emptied and nothing is left to print, which is refused.
    f->RDprint2.Abrir();
    f->DBGrid2.SelectedRows.clear();
    EXPECT_THROW(Impressao_Certificado_Sanitario_Pindoro(f.get()), SilentAbort);
    EXPECT_EQ(conn->execute("SELECT COUNT(*) FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0").rows[0][0].number(), 0.0);
    // The list holds one message although two prints ran: the first, successful one must not have
    // added any.
    EXPECT_EQ(mensagens, std::vector<std::string>{"Não há produtos para imprimir!"});
}

// ---------------------------------------------------------------------------------------------
// Report statements

TEST_F(RDprint2, PindoroStatementComposesLeavesOutOtherSituationsAndOrdersByInvoice)
{
    // Product 101 gets a composition, whose description replaces the product's own in the first
    // expected row. Its quantity multiplies the item's: two units times 3 give the 6 printed
    // there.
    exec(
        "INSERT INTO KOVRA_VEN.COMPOSICAO_CERTIFICADO (ID_COMPOSICAO_CERTIFICADO, SEQUENCIAL_PRODUTO, DESCRICAO, QUANTIDADE,"
        " PERCENTUAL) VALUES (2, 101, 'CORTES BOVINOS COMPOSTOS', 3, 50)");
    const auto pedidos = remessa({2, 1});
    // The two situations are treated differently. Invoice 2002 with 'C' drops out of the expected
    // rows although its order is selected, while 1502 with 'I' stays. Without the second update
    // the test could not tell "leave out cancelled rows" from "keep 'G' alone".
    exec("UPDATE KOVRA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE NOTA_SAIDA = 2002");
    exec("UPDATE KOVRA_MAT.NOTA_SAIDA SET SITUACAO = 'I' WHERE NOTA_SAIDA = 1502");
    // Orders from the demo and from remessa are mixed on purpose, so the expected rows also show
    // the ordering by invoice number across both groups.
    selecionaPedidos({7001, 7002, 7004, pedidos[0], pedidos[1]});
    db::Query q("Data_Base");
    q.setSql(SqlCertificadoPindoro());
    q.open();
    EXPECT_EQ(linhas(q, {"NOTAS", "DESCRICAO", "QUANTIDADE", "PESO", "CONSIGNATARIO"}, " "),
              junta({
                  "1501 CORTES BOVINOS COMPOSTOS 6 20,65 SUPERMERCADOS BOA COMPRA LTDA",
                  "1501 CARNE BOVINA RESFRIADA - CONTRAFILE 1 24,6 SUPERMERCADOS BOA COMPRA LTDA",
                  "1502 CARNE BOVINA CONGELADA - ACEM 2 50,2 DISTRIBUIDORA SUL CARNES LTDA",
                  "1505 GORDURA BOVINA INDUSTRIAL (SEBO) 1 25 DISTRIBUIDORA SUL CARNES LTDA",
                  "2001 ITEM 01 1 10 SUPERMERCADOS BOA COMPRA LTDA",
                  "2001 ITEM 02 2 20 SUPERMERCADOS BOA COMPRA LTDA",
              }));
    // linhas() has left the query at its end, so the totals need the first row again.
    q.first();
    // The total here is 6, not the 13 that the six quantities printed above add up to
    // (6+1+2+1+1+2). Do not "correct" the expectation to the sum.
    EXPECT_EQ(q.fieldByName("QUANTIDADE_TOTAL").asFloat(), 6.0);
    // The weight total runs over all selected invoices, 150.45 in this case, and is readable on
    // the first row. The tolerance is for the binary sum of decimal fractions.
    EXPECT_NEAR(q.fieldByName("PESO_TOTAL").asFloat(), 20.65 + 24.6 + 50.2 + 25 + 10 + 20, 1e-9);
    EXPECT_EQ(q.fieldByName("HORA_LACRE").asString(), "18:30");
}

TEST_F(RDprint2, StatementsTranslateForTheEmbeddedEngine)
{
    // A cast to a reference throws when the connection uses another dialect, so the test fails at
    // this point instead of going on with a null pointer.
    auto& dialect = dynamic_cast<sqlite::OracleDialect&>(conn->dialect());
    EXPECT_NO_THROW(dialect.translate(junta(SqlCertificadoPindoro())));
}

// The second-report documents mark no lot.
TEST_F(RDprint2, PindoroMarksNoLot)
{
    auto f = janela("ex_impressao_certificado_sanitario_pindoro");
    Impressao_Certificado_Sanitario_Pindoro(f.get());
    // The count covers the whole table, so it proves the point just as long as the plant's data
    // starts without document numbers on its lots.
    const auto r = conn->execute("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL");
    EXPECT_EQ(r.rows[0][0].number(), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Traskel certificate and Pindoro guide

TEST_F(RDprint2, TraskelMostervalSenderAndShipperUnlessTheTransferEditsAreTicked)
{
    // The legal name must be changed before the print: it is the value that makes the form name
    // company 3 as the sender instead of company 1.
    empresaMosterval();
    auto f = janela("ex_impressao_certificado_sanitario_traskel");
    Impressao_Certificado_Sanitario_Traskel(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(26, 86, 40)), "TRASKEL ALIMENTOS S.A.");
    EXPECT_EQ(apara(p.text(28, 86, 40)), "FRIGORIFICO TRASKEL LTDA");

    f->RDprint2.Abrir();
    // The same window and database are printed twice and the tick comes with the two edits, so the
    // difference between both prints is due to these three controls. The edits win over the
    // special names of this company.
    f->CheckBox2.Checked = true;
    f->edtRemetente.Text = "REMETENTE DA TRANSFERENCIA";
    f->edtEmbarcador.Text = "EMBARCADOR DA TRANSFERENCIA";
    Impressao_Certificado_Sanitario_Traskel(f.get());
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(26, 86, 40)), "REMETENTE DA TRANSFERENCIA");
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(28, 86, 40)), "EMBARCADOR DA TRANSFERENCIA");
}

TEST_F(RDprint2, PindoroGuideOriginColumnInsideTheLoopAndAfterIt)
{
    // The establishment needs a value that differs from the plant's other texts, since the test
    // looks for it at two columns. Thirteen items make page 1 close inside the loop and page 2
    // after it.
    exec("UPDATE KOVRA_FIS.EMPRESA SET ESTABELECIMENTO_ORIGEM = 'ESTAB 1234' WHERE CODIGO_EMPRESA = 1");
    auto f = janela("ex_impressao_guia_transito_pindoro", remessa({13}));
    Impressao_Guia_Transito_Pindoro(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    EXPECT_EQ(f->RDprint2.Pagina(1).text(28, 24, 10), "ESTAB 1234");
    EXPECT_EQ(f->RDprint2.Pagina(2).text(28, 30, 10), "ESTAB 1234");
    // Column 30 was just found filled; this proves that the last page does not carry the text at
    // the loop's column as well. "ESTAB 1234" printed from 24 would leave characters in these six
    // places.
    EXPECT_EQ(apara(f->RDprint2.Pagina(2).text(28, 24, 6)), "");
}

TEST_F(RDprint2, PindoroGuidePrintsEightMemoLinesAndPutsTheMemoBack)
{
    auto f = janela("ex_impressao_guia_transito_pindoro", remessa({1}));
    std::string vinte;
    // Twenty typed lines are more than the eight the form takes, so the test sees the limit and
    // not just the end of the text. Each line carries its number, which shows that the first eight
    // are printed, in order.
    for (int i = 1; i <= 20; ++i)
        vinte += "LINHA " + std::to_string(i) + "\r\n";
    f->Memo1.Text = vinte;
    Impressao_Guia_Transito_Pindoro(f.get());
    // Compared before the pages: the print works on the memo's text, and the twenty lines must all
    // be back, not the eight that were printed.
    EXPECT_EQ(f->Memo1.Text, vinte);
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(area(p, 11, 12, 9), "I*OOOOOOOO..");
    // "OBS:" at column 9; on its line the memo line follows it, the other lines start at column 9.
    EXPECT_EQ(p.text(13, 9, 6), "OBS: L");
    for (int l = 13; l <= 20; ++l) {
        const std::string linha = apara(p.text(l, l == 13 ? 14 : 10, 74));
        EXPECT_EQ(linha.substr(0, 5), "LINHA") << l;
        EXPECT_EQ(linha.substr(linha.size() - std::to_string(l - 12).size()), std::to_string(l - 12)) << l;
        EXPECT_EQ(p.estilo(l, 10), textprint::Estilo::Normal10);
    }
    EXPECT_EQ(p.line(21), "");
}

// A database error while the memo lines print leaves Memo1 as the operator typed it.
TEST_F(RDprint2, PindoroGuidePutsTheMemoBackOnError)
{
    auto f = janela("ex_impressao_guia_transito_pindoro", remessa({11}));
    f->Q_Relatorio.close();
    // The replacement returns one row for each of the eleven products with a few fixed columns.
    // The item lines find what they need, and a later read of a column that this statement does
    // not give raises the database error.
    f->Q_Relatorio.setSql({"SELECT DESCRICAO_CERTIFICADO DESCRICAO, 1 PESO, 1 QUANTIDADE, 'C' NATUREZA_VOLUME,",
                           " 'X' CONSIGNATARIO, 'Y' DESTINO FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO > 9000"});
    f->Q_Relatorio.open();
    // Leading blanks and the closing line break are deliberate. They show that the typed text
    // itself comes back, not a trimmed or re-wrapped form of it.
    f->Memo1.Text = "  OBSERVACAO DO OPERADOR\r\n";
    EXPECT_THROW(Impressao_Guia_Transito_Pindoro(f.get()), DatabaseError);
    EXPECT_EQ(f->Memo1.Text, "  OBSERVACAO DO OPERADOR\r\n");
}

// ---------------------------------------------------------------------------------------------
// Traskel guide

TEST_F(RDprint2, TraskelGuideStatementJoinsInvoiceNumbersAndMarksMixedClientsDiversos)
{
    // A second invoice of order 7001 goes to customer 3002: the order's picanha row holds two clients.
    exec("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE,"
         " SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO)"
         " VALUES (9003, 1503, '1', 1, 3002, 7001, 500, 'G', TO_DATE('15/12/2026', 'DD/MM/YYYY'))");
    // One more unit of product 101 for the other customer. The statement adds it to the row of the
    // same product, so the expected quantity becomes 3 and that row mixes two customers.
    exec("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
         " VALUES (9003, 101, 1, 10)");
    selecionaPedidos({7001, 7002});
    db::Query q("Data_Base");
    q.setSqlText(SqlGuiaTraskel());
    q.open();
    // The separator has bars because the consignee and the destination contain blanks. Invoice
    // 1502 lies between the two ends in "1501 a 1503" and so appears through the range alone.
    EXPECT_EQ(linhas(q, {"NOTAS", "DESCRICAO", "QUANTIDADE", "CONSIGNATARIO", "DESTINO"}, " | "),
              junta({
                  "1501 a 1503 | CARNE BOVINA RESFRIADA - PICANHA | 3 | DIVERSOS | DIVERSOS",
                  "1501 a 1503 | CARNE BOVINA RESFRIADA - CONTRAFILE | 1 | DIVERSOS | DIVERSOS",
                  "1501 a 1503 | CARNE BOVINA CONGELADA - ACEM | 2 | DIVERSOS | DIVERSOS",
              }))
        << "the guide prints the first row's consignee beside the last row's destination: never two orders' pair";
    auto& dialect = dynamic_cast<sqlite::OracleDialect&>(conn->dialect());
    EXPECT_NO_THROW(dialect.translate(SqlGuiaTraskel()));

    // One order of one client: its own consignee and destination on every row.
    exec("DELETE FROM KOVRA.CLAUSULA_IN WHERE NUMERO = 7001");
    // An open query keeps its rows. It has to be closed and opened again before the changed order
    // list takes effect.
    q.close();
    q.open();
    EXPECT_EQ(linhas(q, {"CONSIGNATARIO", "DESTINO"}, " | "),
              junta({"DISTRIBUIDORA SUL CARNES LTDA | CAMPO GRANDE - MS"}));
}

TEST_F(RDprint2, TraskelGuideOriginFallsBackToTheSifAndCopiesOnlyWhenGiven)
{
    exec("UPDATE KOVRA_FIS.EMPRESA SET ESTABELECIMENTO_ORIGEM = NULL WHERE CODIGO_EMPRESA = 1");
    auto f = janela("ex_impressao_guia_transito_traskel");
    f->edVias.Text = "0";
    Impressao_Guia_Transito_Traskel(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(32, 35, 30)), "S.I.F 1234");
    EXPECT_EQ(apara(p.text(35, 84, 30)), "0012345 / S.I.F 1234");
    EXPECT_EQ(apara(p.text(37, 74, 4)), "");
    EXPECT_EQ(apara(p.text(27, 18, 20)), "1501 a 1502");
    EXPECT_EQ(p.text(39, 128, 4), "2026");
}

// ---------------------------------------------------------------------------------------------
// Mirvaldo_Bexlund certificate

TEST_F(RDprint2, BexlundSenderUnderTheSifPitchAndTheShipperBeforeTheThirdPiece)
{
    // Eleven items are chosen so that the page has room for exactly two of the three memo pieces:
    // items on 15 to 25, closing row on 26, pieces on 27 and 28.
    auto f = janela("ex_impressao_certificado_sanitario_mirvaldo_bexlund", remessa({11}));
    f->edit_remetente.Text = " REMETENTE DIGITADO";
    // 300 characters cut at 126 give pieces of 126, 126 and 48.
    f->Memo1.Text = memo(300);
    Impressao_Certificado_Sanitario_Mirvaldo_Bexlund(f.get());
    EXPECT_EQ(f->RDprint2.FonteTamanhoPadrao, textprint::Fonte::S17cpp);
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    const auto& p1 = f->RDprint2.Pagina(1);
    // The two blanks after the dash are the separator's own and the one typed at the start of the
    // edit. The text is read at its exact width, without trimming, so that a trimmed edit would
    // fail.
    EXPECT_EQ(p1.text(32, 88, 26), "1234 -  REMETENTE DIGITADO") << "the edit as typed";
    // Items on 15 to 25, "*" on 26, pieces 1 and 2 on 27 and 28: the page is full before the
    // third piece, and that block prints the company's name as the shipper.
    EXPECT_EQ(apara(p1.text(34, 88, 40)), "1234 - FRIGORIFICO VALE VERDE LTDA");
    const auto& p2 = f->RDprint2.Pagina(2);
    // The last page prints the name in mixed case, the full page in capitals. The two blocks take
    // the shipper from different places, so the expected texts must not be made alike.
    EXPECT_EQ(apara(p2.text(34, 88, 40)), "1234 - Frigorífico Vale Verde Ltda");
    // Position 253 of the pattern is "3", so "3456" proves that nothing was lost or repeated at
    // the page change.
    EXPECT_EQ(p2.text(15, 4, 4), "3456") << "the third piece starts at character 253";
    EXPECT_EQ(apara(p2.text(16, 4, 20)), "0 GRAUS");
    EXPECT_EQ(apara(p2.text(17, 4, 20)), "Temp.: 0 GRAUS");
}

// ---------------------------------------------------------------------------------------------
// Ostrenz guide

TEST_F(RDprint2, OstrenzTransferEditsOnlyWhenTickedAndFilledAndTheFixedFirm)
{
    // The firm's number comes from the environment, so it is set before the print. It is removed
    // at the end of the test because the environment belongs to the process and later tests would
    // see it.
    setenv("KOVRA_SIF_OSTRENZ", "4321", 1);
    auto f = janela("ex_impressao_guia_transito_ostrenz");
    f->AdrockDateTimeEdit3.Time = 0.0; // the seal time the operator cleared
    // The box is ticked while two of its edits, brand and shipper, stay empty. On this form
    // ticking is not enough: an empty edit falls back to the fixed firm or to the plant's name.
    f->CheckBox2.Checked = true;
    f->edtRemetente.Text = "REMETENTE DA TRANSFERENCIA";
    // The text is thirty characters long and the place takes 21, which ends exactly after "COM".
    // The cut therefore leaves whole words and no trailing blank that trimming could hide.
    f->edtPontoEmbarque.Text = "PONTO DE EMBARQUE COM TRINTA C";
    Impressao_Guia_Transito_Ostrenz(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(27, 90, 40)), "REMETENTE DA TRANSFERENCIA");
    EXPECT_EQ(apara(p.text(27, 31, 30)), "PONTO DE EMBARQUE COM") << "its first 21 characters";
    EXPECT_EQ(apara(p.text(28, 25, 40)), "OSTRENZ - S.I.F.: 4321") << "edtMarca empty";
    EXPECT_EQ(apara(p.text(29, 90, 40)), "Frigorífico Vale Verde Ltda") << "edtEmbarcador empty";
    EXPECT_EQ(apara(p.text(31, 39, 10)), "") << "seal time 0";
    EXPECT_EQ(apara(p.text(24, 110, 20)), "Temp.: 0 GRAUS");
    EXPECT_EQ(f->RDprint2.FonteTamanhoPadrao, textprint::Fonte::S17cpp);

    f->RDprint2.Abrir();
    f->edtMarca.Text = "MARCA DA TRANSFERENCIA";
    Impressao_Guia_Transito_Ostrenz(f.get());
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(28, 25, 40)), "MARCA DA TRANSFERENCIA");
    unsetenv("KOVRA_SIF_OSTRENZ");
}

// The order's observation joins the memo for the print only; a memo line prints its first 72
// characters; the date is the invoice's while the company has a billing date.
TEST_F(RDprint2, OstrenzOrderObservationMemoLinesAndDate)
{
    auto f = janela("ex_impressao_guia_transito_ostrenz");
    // Without wrapping, the hundred characters remain one memo line. The cut at 72 seen below is
    // then made by the print and not by the memo.
    f->Memo1.WrapWidth = 0;
    f->Memo1.Text = std::string(100, 'M');
    Impressao_Guia_Transito_Ostrenz(f.get());
    EXPECT_EQ(f->Memo1.Text, std::string(100, 'M'));
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(p.text(18, 6, 4), "OBS:");
    EXPECT_EQ(apara(p.text(18, 12, 80)), std::string(72, 'M')) << "the order's observation joins the memo line";
    EXPECT_EQ(p.text(35, 88, 2), "15") << "DATA_EMISSAO of the first row";
    EXPECT_EQ(apara(p.text(35, 33, 30)), "CAMPO VERDE - MT");
}

// The billing-date query binds the company instead of splicing it; a database error of that
// query dates the guide today.
TEST_F(RDprint2, OstrenzBillingDateQueryFailureDatesTheGuideToday)
{
    // The wrapper records the statements that pass through it and works on the same connection.
    // The session has to be closed and created anew under the same name before the window opens,
    // so that the window's queries take the recorded way.
    auto gravada = std::make_shared<printing::test::ConexaoGravada>(conn);
    session->close();
    session = db::Session::create("Data_Base", gravada);
    auto f = janela("ex_impressao_guia_transito_ostrenz");
    Impressao_Guia_Transito_Ostrenz(f.get());
    // The flag keeps the loop from passing for want of a match: if the query were no longer sent,
    // or its text changed, no EXPECT inside the loop would run at all.
    bool achou = false;
    for (const auto& t : gravada->textos)
        if (t.find("data_faturamento") != std::string::npos) {
            achou = true;
            EXPECT_NE(t.find(":CODIGO_EMPRESA"), std::string::npos) << t;
        }
    EXPECT_TRUE(achou);
    EXPECT_EQ(f->RDprint2.Pagina(1).text(35, 88, 2), "15");

    // Dropping the table makes the billing-date query fail, while the report's rows have already
    // been read by the window. The table stays gone for the rest of the test, so this part must
    // come last.
    exec("DROP TABLE KOVRA_VEN.PARAMETROS");
    f->RDprint2.Abrir();
    // The first print has read the report query to its end, and this guide prints from the query
    // as it stands. Without the rewind the second print would not start on the first item.
    f->Q_Relatorio.first();
    Impressao_Guia_Transito_Ostrenz(f.get());
    // The invoice is dated the 15th and the clock stands on the 17th, so the day alone tells which
    // source dated the guide.
    EXPECT_EQ(f->RDprint2.Pagina(1).text(35, 88, 2), "17") << "today, the fixed clock";
}

// ---------------------------------------------------------------------------------------------
// Pravela guide

TEST_F(RDprint2, PravelaPageDiversosOrderObservationAndTheMemoTrimmedBack)
{
    auto f = janela("ex_impressao_guia_transito_pravela");
    f->AdrockDateTimeEdit3.Time = 0.0; // the seal time the operator cleared
    f->Memo1.Text = "  OBSERVACAO DO OPERADOR  ";
    f->edit_consignatario.Text = "CONSIGNATARIO DIGITADO";
    // The two flags are set by hand, as if an earlier check had found several consignees. They
    // must win over the consignee typed above, and the print must clear both, so that the window's
    // next print starts undecided.
    f->vDiversos = true;
    f->vDiversosVerificado = true;
    Impressao_Guia_Transito_Pravela(f.get());
    EXPECT_EQ(f->RDprint2.TamanhoQteLinhas, 68);
    EXPECT_EQ(f->RDprint2.TamanhoQteLPP, textprint::Lpp::Oito);
    // Unlike the guides that give the memo back as typed, this one leaves it trimmed. The blanks
    // at both ends of the typed text are there to show it.
    EXPECT_EQ(f->Memo1.Text, "OBSERVACAO DO OPERADOR");
    EXPECT_FALSE(f->vDiversos);
    EXPECT_FALSE(f->vDiversosVerificado);
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(44, 88, 30)), "DIVERSOS") << "the override gives way to the window's state";
    EXPECT_EQ(apara(p.text(48, 84, 30)), "DIVERSOS");
    EXPECT_EQ(p.estilo(44, 88), textprint::Estilo::Comprimir20);
    // The memo's own text, then the order's observation, justified to 74 under "OBS:".
    EXPECT_EQ(p.text(23, 4, 4), "OBS:");
    const std::string linha = p.line(23);
    EXPECT_LT(linha.find("OPERADOR"), linha.find("PRODUTO")) << linha;
    // A justified line fills its whole width: after trimming it still measures 74 characters. A
    // line that was merely wrapped at a word would usually be shorter.
    EXPECT_EQ(apara(p.text(23, 9, 74)).size(), 74u) << linha;
    EXPECT_EQ(apara(p.text(50, 23, 10)), "") << "seal time 0";
    EXPECT_EQ(p.text(54, 97, 2), "15") << "the company's billing date";
}

// The billing method is read once per print, not once per window or process: a change between
// two prints of the same window shows in the second ("METODO_C" takes the window's empty first
// consignee and destination as the reference, so two rows of one customer print "DIVERSOS").
TEST_F(RDprint2, BillingMethodChangedBetweenTwoPrintsIsSeenByTheSecond)
{
    const auto pedidos = remessa({2});
    // Changes the method, prepares the same window again with another number, prints, and returns
    // the destination. Using one window for all calls is the point: a value kept in the window or
    // in a static would survive from one call to the next.
    const auto imprime = [&](TF_CertificadoInspecao& f, const char* metodo, std::int32_t numero) {
        exec("UPDATE KOVRA.CONFIG_KOVRA SET CALCULO_FATURAMENTO = :M", {{"M", std::string(metodo)}});
        prepara(f, "ex_impressao_guia_transito_pravela", pedidos, numero);
        Impressao_Guia_Transito_Pravela(&f);
        return apara(f.RDprint2.Pagina(1).text(48, 84, 30));
    };
    auto f = janela("ex_impressao_guia_transito_pravela", pedidos);
    const std::string destino = imprime(*f, "METODO_A", 556);
    // The first result serves as the reference for the third call, so it must be a real
    // destination. An empty text or "DIVERSOS" would make the comparisons below prove nothing.
    EXPECT_FALSE(destino.empty());
    EXPECT_NE(destino, "DIVERSOS");
    EXPECT_EQ(imprime(*f, "METODO_C", 557), "DIVERSOS");
    // Going back to the first method must bring the first text back. This shows that the second
    // print left no "DIVERSOS" state behind in the window.
    EXPECT_EQ(imprime(*f, "METODO_A", 558), destino);
}

TEST_F(RDprint2, PravelaEmptySealNumberLeavesItsPlaceEmpty)
{
    exec("UPDATE KOVRA_VEN.ROMANEIO SET NUMERO_LACRE = NULL");
    auto f = janela("ex_impressao_guia_transito_pravela");
    Impressao_Guia_Transito_Pravela(f.get());
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(50, 84, 30)), "");
}

// ---------------------------------------------------------------------------------------------
// Velmora certificate

// Each invoice prints its own observation: a first invoice without order observation does not
// silence the second's, and the second does not repeat the first's.
TEST_F(RDprint2, VelmoraObservationTakenPerInvoice)
{
    // Two items each, so both invoices fit on one page and the page number equals the invoice's
    // position.
    const auto pedidos = remessa({2, 2});
    exec("UPDATE KOVRA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'OBS DA NOTA 2002' WHERE SEQUENCIAL_PEDIDO = 8002");
    auto f = janela("ex_impressao_certificado_sanitario_velmora", pedidos);
    // A memo of blanks counts as empty. The first page must therefore show neither a closing row
    // nor an observation, which the string of ten dots below states.
    f->Memo1.Text = "  ";
    Impressao_Certificado_Sanitario_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    EXPECT_EQ(area(f->RDprint2.Pagina(1), 11, 12, 9), "II..........");
    EXPECT_EQ(area(f->RDprint2.Pagina(2), 11, 12, 9), "II*OOOOOOOOO");
    EXPECT_EQ(f->RDprint2.Pagina(2).text(14, 9, 20), "Obs:OBS DA NOTA 2002");
    EXPECT_EQ(f->RDprint2.Pagina(2).text(22, 9, 126), std::string(126, 'X'));

    exec("UPDATE KOVRA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'OBS DA NOTA 2001' WHERE SEQUENCIAL_PEDIDO = 8001");
    f->RDprint2.Abrir();
    // Now both sources are present: the memo comes first, then a blank, then the invoice's own
    // order observation. The memo repeats on both pages, the order's text must not.
    f->Memo1.Text = "MEMO";
    Impressao_Certificado_Sanitario_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    EXPECT_EQ(f->RDprint2.Pagina(1).text(14, 9, 25), "Obs:MEMO OBS DA NOTA 2001");
    EXPECT_EQ(f->RDprint2.Pagina(2).text(14, 9, 25), "Obs:MEMO OBS DA NOTA 2002");
}

// REMETENTE "MOSTERVAL" ignores the sender and shipper edits but not the consignee edit; a blank
// issue date edit dates the certificate by the server.
TEST_F(RDprint2, VelmoraMostervalTheEditsAndTheServerDate)
{
    empresaMosterval();
    auto f = janela("ex_impressao_certificado_sanitario_velmora");
    f->edit_consignatario.Text = "CONSIGNATARIO DIGITADO";
    f->edit_remetente.Text = "REMETENTE DIGITADO";
    f->edit_embarcador.Text = "EMBARCADOR DIGITADO";
    // Half a day is added so that the clock stands at noon of the 19th. The date differs both from
    // the invoices' 15th and from the usual fixed clock's 17th, so "19" can come from this clock
    // alone.
    db::setClock([] { return db::encodeDate(2026, 12, 19) + 0.5; }); // the server's (and workstation's) clock
    Impressao_Certificado_Sanitario_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    // Both pages are read because each invoice prints a block of its own, and the rule for the
    // parties has to hold in each of them.
    for (int n = 1; n <= 2; ++n) {
        const auto& p = f->RDprint2.Pagina(n);
        EXPECT_EQ(apara(p.text(26, 86, 40)), "TRASKEL ALIMENTOS S.A.") << n;
        EXPECT_EQ(apara(p.text(27, 86, 40)), "CONSIGNATARIO DIGITADO") << n;
        EXPECT_EQ(apara(p.text(28, 86, 40)), "FRIGORIFICO TRASKEL LTDA") << n;
        EXPECT_EQ(p.text(34, 76, 2), "19") << n;
    }

    // With the plant's ordinary name back, the same edits that were ignored before take effect.
    // They have not been touched in between, so the company's name alone decides.
    exec("UPDATE KOVRA_FIS.EMPRESA SET RAZAO_SOCIAL = 'FRIGORIFICO VALE VERDE LTDA' WHERE CODIGO_EMPRESA = 1");
    f->RDprint2.Abrir();
    // A filled issue date wins over the clock, which still stands on the 19th. The form prints the
    // year with two digits, hence "26".
    f->edit_data_emissao.Date = db::encodeDate(2026, 12, 21);
    Impressao_Certificado_Sanitario_Velmora(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(26, 86, 40)), "REMETENTE DIGITADO");
    EXPECT_EQ(apara(p.text(28, 86, 40)), "EMBARCADOR DIGITADO");
    EXPECT_EQ(p.text(34, 76, 2), "21");
    EXPECT_EQ(p.text(34, 126, 2), "26");
}

TEST_F(RDprint2, VelmoraStatementCountsEachInvoicesRowsAndReadsTheOrderObservation)
{
    // Invoices of different sizes, two and three rows, tell a count per invoice from a count over
    // the whole result, which would be 8 on every row.
    const auto pedidos = remessa({2, 3});
    exec("UPDATE KOVRA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = 'OBS 8002' WHERE SEQUENCIAL_PEDIDO = 8002");
    selecionaPedidos({7001, 7002, pedidos[0], pedidos[1]});
    db::Query q("Data_Base");
    q.setSql(SqlCertificadoVelmora());
    q.open();
    // The count repeats on each row of its invoice. Rows of orders without an observation end in
    // the separator's blank, because linhas() writes it before the empty field too.
    EXPECT_EQ(linhas(q, {"NOTAS", "QTDE_ITEM_NOTA", "OBSERVACAO_CERTIFICADO"}, " "),
              junta({
                  "1501 2 PRODUTO MANTIDO ENTRE 0 E 4 GRAUS.",
                  "1501 2 PRODUTO MANTIDO ENTRE 0 E 4 GRAUS.",
                  "1502 1 ",
                  "2001 2 ",
                  "2001 2 ",
                  "2002 3 OBS 8002",
                  "2002 3 OBS 8002",
                  "2002 3 OBS 8002",
              }));
    // The Pindoro lines with the three changes.
    const auto pindoro = SqlCertificadoPindoro();
    const auto velmora = SqlCertificadoVelmora();
    // Stops before the fixed index below if the statement has another length.
    ASSERT_EQ(velmora.size(), pindoro.size() + 3);
    EXPECT_EQ(velmora[4], "      , COUNT(1) OVER(PARTITION BY NOTAS) QTDE_ITEM_NOTA");
    // The two observation lines differ in nothing but their indentation, one for each nesting
    // level of the statement. Counting exact texts makes sure that the column was added once at
    // each level; re-indenting the statement breaks these checks.
    EXPECT_EQ(std::count(velmora.begin(), velmora.end(), "            , PED.OBSERVACAO_CERTIFICADO "), 1);
    EXPECT_EQ(std::count(velmora.begin(), velmora.end(), "               , PED.OBSERVACAO_CERTIFICADO "), 1);
    EXPECT_EQ(std::count(velmora.begin(), velmora.end(), "               , EMPRESA.ENDERECO||' ' ||EMPRESA.NUMERO"), 1);
    auto& dialect = dynamic_cast<sqlite::OracleDialect&>(conn->dialect());
    EXPECT_NO_THROW(dialect.translate(junta(velmora)));
}

// ---------------------------------------------------------------------------------------------
// Velmora guide

// The invoice block closes an invoice (the certificate's block, lines 24 to 34, over the guide's
// last item lines as the form has it), the page block a full page and the last one (line 27 to
// 39); each prints the invoice's own data.
TEST_F(RDprint2, VelmoraGuideInvoiceBlockOrPageBlock)
{
    // Two invoices of three items: the first closes in the middle of the shipment and gets the
    // invoice block, the last one gets the page block. The quantities are 1+2+3 = 6 on both, so
    // the places tell the blocks apart, not the figures.
    auto f = janela("ex_impressao_guia_transito_zambrel", remessa({3, 3}));
    f->Memo1.Text = memo(20);
    Impressao_Guia_Transito_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 3) << "the observation's last lines reach line 24";
    const auto& p1 = f->RDprint2.Pagina(1);
    EXPECT_EQ(area(p1, 12, 12, 5), "III.........");
    EXPECT_EQ(apara(p1.text(24, 22, 10)), "2001");
    EXPECT_EQ(apara(p1.text(24, 97, 10)), "6,00");
    EXPECT_EQ(apara(p1.text(27, 86, 40)), "SUPERMERCADOS BOA COMPRA LTDA");
    EXPECT_EQ(apara(p1.text(29, 86, 30)), "GOIANIA - GO");
    EXPECT_EQ(p1.text(34, 126, 2), "26");
    // These two places belong to the page block alone. Their being empty proves that the invoice
    // block replaced it and was not printed on top of it.
    EXPECT_EQ(apara(p1.text(27, 18, 10)), "") << "no page block";
    EXPECT_EQ(apara(p1.text(39, 128, 4)), "");
    const auto& p2 = f->RDprint2.Pagina(2);
    EXPECT_EQ(area(p2, 12, 15, 5), "III*OOOOO......");
    EXPECT_EQ(apara(p2.text(27, 18, 10)), "2002");
    EXPECT_EQ(apara(p2.text(27, 96, 9)), "6,00");
    EXPECT_EQ(apara(p2.text(31, 84, 40)), "DISTRIBUIDORA SUL CARNES LTDA");
    EXPECT_EQ(apara(p2.text(34, 84, 30)), "CAMPO GRANDE - MS");
    EXPECT_EQ(p2.text(39, 128, 4), "2026");
    // The page 2 area stops taking observation lines before the page block, and the single O here
    // is the part that was carried over.
    EXPECT_EQ(area(f->RDprint2.Pagina(3), 12, 15, 5), "O..............");
}

// Fifteen items and one of another invoice: the invoice block closes page 1; sixteen items of one
// invoice: the page block.
TEST_F(RDprint2, VelmoraGuideFifteenAndOneOrSixteenItems)
{
    auto f = janela("ex_impressao_guia_transito_zambrel", remessa({15, 1}));
    f->Memo1.Text.clear();
    Impressao_Guia_Transito_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(24, 22, 10)), "2001");
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(27, 18, 10)), "");
    EXPECT_EQ(f->RDprint2.Pagina(2).text(12, 5, 7), "ITEM 01") << "the second invoice's item";
    EXPECT_EQ(apara(f->RDprint2.Pagina(2).text(27, 18, 10)), "2002");

    // Sixteen items of invoice 2001 alone: the page block closes page 1.
    exec("INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_CERTIFICADO, ESPECIE_VOLUME)"
         " VALUES (9016, '9016', 'ITEM 16', 'CAIXA')");
    // The key 92001 is 90000 plus invoice 2001, as remessa builds it. Product 9016 had to be added
    // first, since the longest invoice above had fifteen items.
    exec("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
         " VALUES (92001, 9016, 16, 160)");
    // A new window is needed here, not just Abrir, because the selection changes to the first
    // order alone. The fifteen earlier items and the added one then belong to one invoice.
    f = janela("ex_impressao_guia_transito_zambrel", {8001});
    f->Memo1.Text.clear();
    Impressao_Guia_Transito_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    // 1+...+15 = 120: the sixteenth item goes to the next page and must not be counted on this
    // one.
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(27, 96, 9)), "120,00");
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(34, 126, 2)), "") << "no invoice block";
}

// The memo's text and its " X" filler in pieces of 126 from column 9, five at most; "OBS:" on the
// first line; the memo back as typed.
TEST_F(RDprint2, VelmoraGuideObservationPieces)
{
    auto f = janela("ex_impressao_guia_transito_zambrel", remessa({2}));
    // Five pieces of 126 take 630 characters, so 70 of the 700 exceed the limit. The memo must
    // still come back with all of them.
    f->Memo1.Text = memo(700);
    Impressao_Guia_Transito_Velmora(f.get());
    EXPECT_EQ(f->Memo1.Text, memo(700));
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(area(p, 12, 15, 5), "II*OOOOO.......");
    EXPECT_EQ(p.text(15, 5, 4), "OBS:");
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(p.text(15 + k, 9, 126), memo(700).substr(static_cast<std::size_t>(126 * k), 126)) << k;
    EXPECT_EQ(p.estilo(15, 9), textprint::Estilo::Normal10);

    // Twelve typed lines: the memo keeps its first ten, the filler falls with the rest.
    std::string doze;
    for (int i = 1; i <= 12; ++i)
        doze += "LINHA " + std::to_string(i) + "\r\n";
    f->RDprint2.Abrir();
    f->Memo1.Text = doze;
    Impressao_Guia_Transito_Velmora(f.get());
    EXPECT_EQ(f->Memo1.Text, doze);
    const std::string peca = f->RDprint2.Pagina(1).line(15);
    EXPECT_NE(peca.find("LINHA 10"), std::string::npos) << peca;
    EXPECT_EQ(peca.find("LINHA 11"), std::string::npos) << peca;
    EXPECT_EQ(peca.find('X'), std::string::npos) << peca;
    EXPECT_EQ(apara(f->RDprint2.Pagina(1).text(16, 9, 126)), "");
}

// After fourteen items and the "*" row the observation would start on line 27, where the page
// block prints: it goes to a new page under "OBS:".
TEST_F(RDprint2, VelmoraGuideObservationNeverRunsIntoThePageBlock)
{
    // Fourteen items on 12 to 25 and the closing row on 26 use up the area exactly. One item fewer
    // would leave room for a line and the page change would not be tested.
    auto f = janela("ex_impressao_guia_transito_zambrel", remessa({14}));
    f->Memo1.Text = "OBSERVACAO";
    Impressao_Guia_Transito_Velmora(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    const auto& p1 = f->RDprint2.Pagina(1);
    EXPECT_EQ(area(p1, 12, 15, 5), "IIIIIIIIIIIIII*");
    EXPECT_EQ(apara(p1.text(27, 5, 12)), "") << "no observation on the block's first line";
    EXPECT_EQ(apara(p1.text(27, 18, 10)), "2001");
    const auto& p2 = f->RDprint2.Pagina(2);
    EXPECT_EQ(p2.text(12, 5, 4), "OBS:");
    EXPECT_EQ(p2.text(12, 9, 10), "OBSERVACAO");
    EXPECT_EQ(apara(p2.text(27, 96, 9)), "0,00");
}

// ---------------------------------------------------------------------------------------------
// Mirvaldo guides

struct GuiaDaMirvaldo {
    const char* nome;
    const char* exportacao;
    Procedimento imprime;
    bool aparado; // the memo comes back trimmed
};

// Both guides join the order's observation to the memo and share the checks; the flag in the
// parameter carries the one difference, whether the typed blanks survive.
class GuiasMirvaldo : public RDprint2, public ::testing::WithParamInterface<GuiaDaMirvaldo> {};

// The order observation joins the memo for the print; the memo comes back on every exit, also
// when the print fails halfway.
TEST_P(GuiasMirvaldo, OrderObservationJoinsTheMemoOnlyForThePrint)
{
    const GuiaDaMirvaldo& g = GetParam();
    const std::string digitado = "  OBSERVACAO DO OPERADOR  ";
    // The same expected text serves both exits, so the form that trims must do so after a failed
    // print as well.
    const std::string depois = g.aparado ? "OBSERVACAO DO OPERADOR" : digitado;
    auto f = janela(g.exportacao);
    f->Memo1.Text = digitado;
    g.imprime(f.get());
    EXPECT_EQ(f->Memo1.Text, depois);
    EXPECT_EQ(f->RDprint2.FonteTamanhoPadrao, textprint::Fonte::S17cpp);
    std::string obs;
    for (int l = 15; l <= 28; ++l)
        if (f->RDprint2.Pagina(1).line(l).find("OBS:") != std::string::npos)
            obs = f->RDprint2.Pagina(1).line(l);
    // One word from each source on the same line: "OPERADOR" was typed, "MANTIDO" comes from the
    // order's observation.
    EXPECT_NE(obs.find("OPERADOR"), std::string::npos) << obs;
    EXPECT_NE(obs.find("MANTIDO"), std::string::npos) << obs;

    // A report query without DESCRICAO fails on the first item, after the memo took the order's
    // observation.
    f->RDprint2.Abrir();
    f->Q_Relatorio.close();
    // The single row must contain OBSERVACAO_CERTIFICADO. Otherwise the memo would not have been
    // changed by the time DESCRICAO fails, and finding it intact would prove nothing.
    f->Q_Relatorio.setSql({"SELECT 'CONSIG' CONSIGNATARIO, 'REM' REMETENTE, 'EMB' EMBARCADOR, '99' SIF_EMPRESA,",
                           " 'FANTASIA' NOME_FANTASIA, 'OBS DO PEDIDO' OBSERVACAO_CERTIFICADO, NULL DATA_EMISSAO",
                           " FROM DUAL"});
    f->Q_Relatorio.open();
    f->Memo1.Text = digitado;
    EXPECT_THROW(g.imprime(f.get()), DatabaseError);
    EXPECT_EQ(f->Memo1.Text, depois);
}

INSTANTIATE_TEST_SUITE_P(Guias, GuiasMirvaldo,
                         ::testing::Values(GuiaDaMirvaldo{"Mirvaldo", "ex_impressao_guia_transito_mirvaldo",
                                                          Impressao_Guia_Transito_Mirvaldo, false},
                                           GuiaDaMirvaldo{"MirvaldoBexlund",
                                                          "ex_impressao_guia_transito_mirvaldo_bexlund",
                                                          Impressao_Guia_Transito_Mirvaldo_Bexlund, true}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// Unticked, the sender and shipper print under the plant's SIF and the brand is the trade name
// with the SIF; ticked, the transfer edits print as they are, empty ones included.
TEST_F(RDprint2, MirvaldoGuidePartiesUnderTheSifOrTheTransferEdits)
{
    auto f = janela("ex_impressao_guia_transito_mirvaldo");
    f->AdrockDateTimeEdit3.Time = 0.0; // the seal time the operator cleared
    // The typed consignee is used without the tick. The box governs the transfer edits, which the
    // second print below fills.
    f->edit_consignatario.Text = "CONSIGNATARIO DIGITADO";
    Impressao_Guia_Transito_Mirvaldo(f.get());
    const auto& p = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(p.text(27, 90, 45)), "1234 - Frigorífico Vale Verde Ltda");
    EXPECT_EQ(apara(p.text(28, 90, 40)), "CONSIGNATARIO DIGITADO");
    EXPECT_EQ(apara(p.text(29, 90, 45)), "1234 - Frigorífico Vale Verde Ltda");
    EXPECT_EQ(apara(p.text(25, 110, 20)), "Temp.: 0 GRAUS");
    EXPECT_EQ(apara(p.text(31, 35, 10)), "") << "seal time 0";
    EXPECT_EQ(p.text(35, 91, 2), "15") << "DATA_EMISSAO of the first row";

    f->RDprint2.Abrir();
    // After ticking, the sender's place is empty because its edit is. This differs from the
    // Ostrenz guide, where an empty transfer edit falls back to a name; keep the two apart when
    // changing either.
    f->CheckBox2.Checked = true;
    f->edtMarca.Text = "MARCA DA TRANSFERENCIA";
    f->edtPontoEmbarque.Text = "PONTO DE EMBARQUE COM TRINTA C";
    Impressao_Guia_Transito_Mirvaldo(f.get());
    const auto& t = f->RDprint2.Pagina(1);
    EXPECT_EQ(apara(t.text(27, 90, 40)), "") << "edtRemetente empty";
    EXPECT_EQ(apara(t.text(28, 25, 40)), "MARCA DA TRANSFERENCIA");
    EXPECT_EQ(apara(t.text(35, 54, 30)), "PONTO DE EMBARQUE COM") << "its first 21 characters";
}

// The block a full page prints while the observation prints has the invoices at column 27 and
// the series at 50; the others at 23 and 53.
TEST_F(RDprint2, MirvaldoBexlundGuideInvoiceColumnInTheObservationBlock)
{
    // Thirteen items on 15 to 27 and the closing row on 28 leave no room, so the observation
    // itself causes the page change. That is the one path with the shifted invoice and series
    // columns.
    auto f = janela("ex_impressao_guia_transito_mirvaldo_bexlund", remessa({13}));
    // A one-digit series that does not occur at these places otherwise makes both columns, 50 and
    // 53, easy to tell apart.
    f->edSerie.Text = "7";
    f->Memo1.Text = "UM\r\nDOIS";
    Impressao_Guia_Transito_Mirvaldo_Bexlund(f.get());
    ASSERT_EQ(f->RDprint2.PaginaAtual(), 2);
    const auto& p1 = f->RDprint2.Pagina(1);
    EXPECT_EQ(area(p1, 15, 14, 4), "IIIIIIIIIIIII*");
    EXPECT_EQ(p1.text(30, 27, 4), "2001");
    EXPECT_EQ(p1.text(30, 50, 1), "7");
    // Checks that the invoice number is not printed at the regular column as well. On page 2 the
    // same block, printed at the end, is expected at 23 and 53.
    EXPECT_EQ(apara(p1.text(30, 23, 4)), "");
    const auto& p2 = f->RDprint2.Pagina(2);
    EXPECT_EQ(p2.text(15, 4, 4), "OBS:");
    EXPECT_EQ(p2.estilo(15, 4), textprint::Estilo::Normal10);
    EXPECT_EQ(p2.text(30, 23, 4), "2001");
    EXPECT_EQ(p2.text(30, 53, 1), "7");
    EXPECT_EQ(p2.text(40, 125, 4), "2026");
}
