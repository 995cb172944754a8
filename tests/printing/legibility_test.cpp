// What an inspector reads must be legible: no text of a document stands over another one of its
// texts, and every item's weight keeps its column whatever its size. Each of the 38 exports prints,
// as the host prepares the window, a shipment of three orders and three invoices whose products
// come from two plants, with descriptions of 74 and 120 characters, weights from 0,001 to
// 1.234.567,891, long observations and a long body memo: once with twelve items (a page full on
// most forms) and once with thirty (across page breaks).
#include "print_exports.h"
#include "printing_test_support.h"

#include "platform/textprint/textreport.h"

#include <map>
#include <set>
#include <sstream>

using namespace kovra;
using namespace kovra::printing;
using kovra::printing::test::DemoPrint;
using kovra::printing::test::Exportacao;
using kovra::printing::test::kExportacoes;

namespace {

// One text as a page took it.
struct Escrita {
    // Position as the report gives it; coluna is the column of the first character, so character k
    // of the text stands on coluna + k.
    int pagina = 0, linha = 0, coluna = 0;
    // Kept as UTF-32 so that one element is one column. In UTF-8 an accented letter takes two
    // bytes and would shift every column after it.
    std::u32string texto;
};

// Where two texts on one line of a page put different characters on the same column.
std::vector<std::string> sobreposicoes(const std::vector<Escrita>& escritas)
{
    std::vector<std::string> faltas;
    // page, line -> column -> the write that put a character there
    std::map<std::pair<int, int>, std::map<int, std::size_t>> celulas;
    // Writes are walked in printing order, so a clash names the later text as the one that prints
    // over the earlier one.
    for (std::size_t i = 0; i < escritas.size(); ++i) {
        const Escrita& e = escritas[i];
        auto& linha = celulas[{e.pagina, e.linha}];
        // Earlier writes already reported against this one. A pair of texts that clash on twenty
        // columns gives one failure, not twenty.
        std::set<std::size_t> jaDitas;
        for (std::size_t k = 0; k < e.texto.size(); ++k) {
            const char32_t ch = e.texto[k];
            // Blanks and control characters neither claim a cell nor clash, so the padding of an
            // aligned text may lie over a neighbour.
            if (ch <= U' ')
                continue;
            const int col = e.coluna + static_cast<int>(k);
            auto it = linha.find(col);
            if (it != linha.end()) {
                const Escrita& antes = escritas[it->second];
                // The index is in range because the cell was recorded from that very text: a text
                // placed at column 8 that holds column 10 put its character 2 there.
                const char32_t sob = antes.texto[static_cast<std::size_t>(col - antes.coluna)];
                // The same character printed twice on one cell still reads correctly and does not
                // count.
                if (sob != ch && jaDitas.insert(it->second).second) {
                    std::ostringstream s;
                    s << "page " << e.pagina << " line " << e.linha << ": '" << textprint::toUtf8(e.texto)
                      << "' at column " << e.coluna << " prints over '" << textprint::toUtf8(antes.texto)
                      << "' at column " << antes.coluna;
                    faltas.push_back(s.str());
                }
            }
            // The cell passes to the latest write even after a clash, so a third text is compared
            // with the second and not with the first.
            linha[col] = i;
        }
    }
    return faltas;
}

// A description of exactly n characters, its product's number first.
std::string descricao(int produto, std::size_t n)
{
    // With a three-digit product number this text has 145 characters, so the lengths used here are
    // cut from it and the padding loop serves only longer ones. It is plain ASCII, which makes
    // bytes and characters the same count.
    std::string s = "PRODUTO " + std::to_string(produto) +
                    " CARNE BOVINA RESFRIADA EMBALADA A VACUO PECA INTEIRA"
                    " SEM OSSO TIPO EXPORTACAO CORTE ESPECIAL DO TRASEIRO SELECIONADO CAIXA DE PAPELAO";
    while (s.size() < n)
        s += " MAIS";
    s = s.substr(0, n);
    // A final blank would vanish when the text is trimmed and leave it shorter than n. The cut at
    // 74 falls on the blank after OSSO, so that description ends in X.
    if (s.back() == ' ')
        s.back() = 'X';
    return s;
}

// The items' weights: the smallest and the largest the forms print, and ordinary ones.
constexpr double kPesos[] = {0.001, 1234567.891, 100000.0, 24.6, 999.999, 41.3};
// Picked by i % 3, as the order is, so each order has a single length: 7101 gets 74 characters,
// 7102 gets 120 and 7103 gets 22.
constexpr std::size_t kDescricoes[] = {74, 120, 22};

// SetUp writes the headers of orders and invoices, produtos hangs items on them, and imprime runs
// one export and returns the texts it placed. Items must be inserted before imprime, or the orders
// have nothing to list.
class Legibilidade : public DemoPrint, public ::testing::WithParamInterface<Exportacao> {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the inserts below run on its database.
        DemoPrint::SetUp();
        // The null entry becomes a database null, so the third order has no observation while the
        // other two have long ones.
        const char* const observacoes[] = {
            "MANTER ENTRE 0 E 4 GRAUS DURANTE TODO O TRANSPORTE, SEM INTERRUPCAO DA CADEIA DE FRIO, CONFORME"
            " A LEGISLACAO SANITARIA VIGENTE PARA PRODUTOS DE ORIGEM ANIMAL DESTINADOS AO CONSUMO HUMANO.",
            "LOTE DESTINADO A EXPORTACAO, CONFERIR OS LACRES NA CHEGADA E REGISTRAR A TEMPERATURA DO BAU.", nullptr};
        for (int o = 0; o < 3; ++o) {
            // Order 7101 + o pairs with invoice 9101 + o, numbered 1601 + o; produtos relies on
            // the same arithmetic to reach both headers. The middle order goes to another client.
            const std::int64_t pedido = 7101 + o;
            base->execute("INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA,"
                          " CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, SITUACAO, EXPEDIDO, OBSERVACAO_CERTIFICADO) VALUES"
                          " (:P, :P, 1, :C, 500, 'F', 1, :O)",
                          {{"P", pedido},
                           {"C", o == 1 ? 3002 : 3001},
                           {"O", observacoes[o] ? db::Value(std::string(observacoes[o])) : db::Value()}});
            base->execute("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE,"
                          " CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO,"
                          " DATA_EMISSAO, DATA_SAIDA, MARCA) VALUES (:ID, :N, '1', 1, :C, :P, 500, 'G',"
                          " TO_DATE('15/12/2026', 'DD/MM/YYYY'), TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'VALE VERDE')",
                          {{"ID", 9101 + o}, {"N", 1601 + o}, {"C", o == 1 ? 3002 : 3001}, {"P", pedido}});
        }
    }

    // The shipment's products [de, ate), spread over the three orders; each with one box of its plant.
    void produtos(int de, int ate)
    {
        for (int i = de; i < ate; ++i) {
            const int produto = 301 + i;
            // Orders cycle by three and plants by two, so six consecutive items cover every pair
            // and each order ships from both plants. Item 4, for example, goes to order 7102 from
            // plant 1234.
            const int o = i % 3;
            const std::string sif = i % 2 ? "5678" : "1234";
            base->execute(
                "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO,"
                " DESCRICAO_FATURAMENTO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, SEQUENCIAL_LINHA, ID_EMBALAGEM,"
                " TIPO_CLASSIFICACAO, DIAS_VALIDADE, QUANTIDADE_CAIXA_PALLET, TARA_PRODUCAO, TARA_CARRETILHA,"
                " TARA_GANCHEIRA, UTILIZA_GANCHEIRA, COMESTIVEL, ESPECIE_VOLUME, NATUREZA_VOLUME, SIF, ORIGEM,"
                " FORMA_MOVIMENTACAO, MOVIMENTACAO_PRODUCAO, VALIDA_PALLETIZACAO_EXPEDICAO,"
                " UTILIZA_ATUALIZACAO_ETQ_RECP, ATIVO) VALUES (:P, :C, :D, :D, :D, 5001, 10, 1, 1, 'C', 45, 48,"
                " 0.85, 0, 0, 0, 1, 'CAIXA', 'CAIXAS DE PAPELAO', :SIF, 'B', 'P', 1, 0, 0, 1)",
                {{"P", produto},
                 {"C", std::to_string(produto)},
                 {"D", descricao(produto, kDescricoes[i % 3])},
                 {"SIF", std::stoi(sif)}});
            const double peso = kPesos[i % std::size(kPesos)];
            // Spreads quantities over 1 to 999, never zero: item 1 gets 38, and item 27 gets 1
            // because 27 * 37 is exactly 999.
            const int quantidade = 1 + (i * 37) % 999;
            base->execute("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                          " QUANTIDADE, PESO) VALUES (:N, :P, :Q, :PESO)",
                          {{"N", 9101 + o}, {"P", produto}, {"Q", quantidade}, {"PESO", peso}});
            // The number 80000 + produto identifies the order item, its lot and its box alike,
            // which is how the three rows are joined. The box always weighs 10, whatever the
            // item's weight.
            base->execute(
                "INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,"
                " SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:I, :PED, :P, :Q, :PESO)",
                {{"I", 80000 + produto}, {"PED", 7101 + o}, {"P", produto}, {"Q", quantidade}, {"PESO", peso}});
            base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO,"
                          " QUANTIDADE, PESO, FATURADO) VALUES (:I, :I, :Q, :PESO, 1)",
                          {{"I", 80000 + produto}, {"Q", quantidade}, {"PESO", peso}});
            base->execute(
                "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,"
                " CODIGO_EMPRESA, PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF,"
                " EXPEDIDO, CANCELADO) VALUES (:I, :CX, :P, 1, 10, 1, TO_DATE('12/12/2026', 'DD/MM/YYYY'),"
                " TO_DATE('26/01/2027', 'DD/MM/YYYY'), :I, :SIF, 1, 0)",
                {{"I", 80000 + produto},
                 {"CX", "0000" + std::to_string(80000 + produto)},
                 {"P", produto},
                 {"SIF", sif}});
        }
    }

    // The document of the three orders through the export; every text it placed.
    std::vector<Escrita> imprime(const Exportacao& e)
    {
        const host::PerfilImpressao* perfil = host::perfilImpressao(e.exportacao);
        EXPECT_NE(perfil, nullptr) << e.exportacao;
        std::vector<Escrita> escritas;
        // The hook has to be set before the export runs, because it collects texts as they are
        // placed.
        auto observa = [&](textprint::TextReport& r) {
            r.OnTexto = [&escritas](int pagina, int linha, int coluna, const std::string& texto, std::uint16_t) {
                escritas.push_back({pagina, linha, coluna, textprint::toU32(texto)});
            };
        };
        std::string memo;
        // Whole sentences are added until 1500 is reached, then the text is cut to exactly that
        // length.
        while (memo.size() < 1500)
            memo += "PRODUTOS INSPECIONADOS NA ORIGEM, TRANSPORTADOS EM VEICULO FRIGORIFICO LACRADO. ";
        memo.resize(1500);
        if (e.imprimeAvulso) {
            TF_CertificadoInspecaoAvulsa a;
            host::DocumentoCertificado doc;
            doc.pedidos = {7101, 7102, 7103};
            doc.numeroDocumento = 555;
            host::aplicaPerfil(a, *perfil);
            host::preparaJanelaAvulsa(a, doc, session);
            // Set after the host's preparation, so the export finds this long text whatever the
            // preparation leaves in the memo.
            a.Memo1.Text = memo;
            observa(a.RDprint1);
            e.imprimeAvulso(&a);
        } else {
            auto f = janela(e.exportacao, {7101, 7102, 7103});
            f->Memo1.Text = memo;
            // The texts of both reports of the window go into one list, whichever of them the
            // export uses.
            observa(f->RDprint1);
            observa(f->RDprint2);
            e.imprime(f.get());
        }
        return escritas;
    }
};

TEST_P(Legibilidade, NoTextPrintsOverAnotherAndEveryWeightKeepsItsColumn)
{
    for (const int n : {12, 30}) {
        SCOPED_TRACE(std::to_string(n) + " items");
        // The second pass adds items 12 to 29 to the twelve already stored, which makes thirty;
        // inserting from 0 again would repeat their keys.
        produtos(n == 12 ? 0 : 12, n);
        const std::vector<Escrita> escritas = imprime(GetParam());
        ASSERT_FALSE(escritas.empty());
        EXPECT_EQ(mensagens, std::vector<std::string>{});
        for (const std::string& falta : sobreposicoes(escritas))
            ADD_FAILURE() << falta;

        // The weights stand in one column: all end on one column (or, left-aligned, all begin on one).
        std::set<std::string> pesos;
        for (double p : kPesos)
            pesos.insert(FormataNumero(p, 3));
        // Lines that hold a product description. The prefix includes the blank, so the memo, which
        // begins with PRODUTOS, does not make its line an item line.
        std::set<std::tuple<int, int>> linhasDeItem;
        for (const Escrita& e : escritas)
            if (kovra::printing::test::apara(textprint::toUtf8(e.texto)).rfind("PRODUTO ", 0) == 0)
                linhasDeItem.insert({e.pagina, e.linha});
        std::set<int> inicios, fins;
        // A second walk is needed because a weight may be placed before the description of its
        // line.
        for (const Escrita& e : escritas) {
            const std::string t = kovra::printing::test::apara(textprint::toUtf8(e.texto));
            // A total or another number equal to one of the weights is skipped unless it stands on
            // an item line.
            if (!pesos.count(t) || !linhasDeItem.count({e.pagina, e.linha}))
                continue;
            // Measures the visible digits, not the padding. In a 15-wide field at column 80,
            // 24,600 begins on 89 and 0,001 on 90, yet both end on 94.
            const auto b = e.texto.find_first_not_of(U' ');
            const auto f = e.texto.find_last_not_of(U' ');
            inicios.insert(e.coluna + static_cast<int>(b));
            fins.insert(e.coluna + static_cast<int>(f));
        }
        // One shared edge is enough, since weights of different lengths cannot share both. A form
        // that prints no weight on its item lines passes with empty sets.
        EXPECT_TRUE(inicios.size() <= 1 || fins.size() <= 1)
            << "weights begin on " << inicios.size() << " columns and end on " << fins.size();
    }
}

// The export's nome becomes the test's suffix, so it must be unique and made of characters
// GoogleTest accepts in a name.
INSTANTIATE_TEST_SUITE_P(Exportacoes, Legibilidade, ::testing::ValuesIn(kExportacoes),
                         [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
