/*
 * Reads fixed-position box codes and finds the product an EAN belongs to. A layout is a map from
 * an upper-cased column name to a position and a length, filled by carrega from the database or by
 * define. The weight, decimals and whole-number readers cut their text with corta and pass it to
 * numeroDigitos, so one rule decides what counts as a number; dataProducao cuts its own pairs but
 * uses the same rule. confereCodigoInterno looks at the layout alone, before any code is decoded
 * with it.
 */
#include "reception/reading/barcode_layout.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/text/text.h"

#include <cctype>
#include <cmath>

namespace kovra::reception {

std::optional<long long> numeroDigitos(const std::string& texto)
{
    const std::string t = text::trim(texto);
    // Eighteen digits fit in a signed 64-bit number, so the sum below cannot overflow; a longer
    // text is no number here.
    if (t.empty() || t.size() > 18)
        return std::nullopt;
    long long n = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Runs one query with two patterns. DISTINCT folds several EANs of one product into one row, so
// rows that differ in SEQUENCIAL_PRODUTO mean the EAN is ambiguous.
std::optional<ProdutoEan> ProdutoPorEan(db::Session& session, const std::string& eanLido,
                                        const std::string& codigoProduto)
{
    const std::string ean = text::trim(eanLido);
    // Only digits go into the pattern: a "%" or "_" of the code would match any product.
    if (!numeroDigitos(ean) || ean.size() > 13)
        return std::nullopt;
    auto procura = [&](const std::string& padrao) {
        return session.execute(
            "SELECT /*PRG #315*/ DISTINCT P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.MOVIMENTACAO_PRODUCAO "
            "FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.PRODUTO_EAN E "
            "WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
            "AND LPAD(TRIM(E.CODIGO_EAN), 13, '0') LIKE :CODIGO_BARRA "
            "AND (:SEM_RESTRICAO = 1 OR TRIM(P.CODIGO_PRODUTO) = :CODIGO_PRODUTO)",
            {{"CODIGO_BARRA", padrao},
             {"SEM_RESTRICAO", codigoProduto.empty() ? 1 : 0},
             {"CODIGO_PRODUTO", codigoProduto}});
    };
    // The ending is tried first because stored EANs are padded on the left: "12345678" meets
    // "0000012345678". Only when that finds nothing is the text taken as a beginning, as when
    // twelve digits of a thirteen-digit EAN were read.
    auto rs = procura("%" + ean);
    if (rs.rows.empty())
        rs = procura(ean + "%");
    if (rs.rows.empty())
        return std::nullopt;
    ProdutoEan p;
    p.codigoProduto = text::trim(db::valueToString(rs.rows[0][0]));
    p.sequencialProduto = rs.rows[0][1].number().value_or(0);
    p.movimentacaoProducao = text::trim(db::valueToString(rs.rows[0][2]));
    for (const auto& row : rs.rows)
        if (row[1].number().value_or(0) != p.sequencialProduto)
            return std::nullopt; // more than one product: never some product
    return p;
}

BarcodeLayout BarcodeLayout::carrega(db::Session& session, int comprimento)
{
    BarcodeLayout l;
    l.comprimento_ = comprimento;
    auto rs = session.execute(
        "SELECT /*PRG #315*/ I.COLUNA_RELACIONADA, I.POSICAO, I.QTD_DIGITOS "
        "FROM KOVRA_PCP.PARAMETRO_CODIGO_BARRAS P, KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I "
        "WHERE I.ID_PARAMETRO_CODIGO_BARRAS = P.ID_PARAMETRO_CODIGO_BARRAS AND P.CAMPO_CHAVE = :CAMPO_CHAVE "
        "ORDER BY I.ID_ITEM_PARAMETRO_CODIGO_BARRAS",
        {{"CAMPO_CHAVE", comprimento}});
    for (const auto& row : rs.rows) {
        const std::string coluna = text::upperAscii(text::trim(db::valueToString(row[0])));
        if (coluna.empty() || l.itens_.count(coluna))
            continue; // the first row of a column is the one read
        ItemLayout it;
        it.posicao = static_cast<int>(row[1].number().value_or(0));
        it.qtdDigitos = static_cast<int>(row[2].number().value_or(0));
        it.existe = true;
        l.itens_[coluna] = it;
    }
    return l;
}

ItemLayout BarcodeLayout::item(const std::string& coluna) const
{
    // The name is upper-cased here as it is in carrega and define, so callers may write a column
    // in any case.
    auto it = itens_.find(text::upperAscii(coluna));
    return it == itens_.end() ? ItemLayout{} : it->second;
}

void BarcodeLayout::define(const std::string& coluna, int posicao, int qtdDigitos)
{
    itens_[text::upperAscii(coluna)] = ItemLayout{posicao, qtdDigitos, true};
}

std::string BarcodeLayout::corta(const std::string& texto, const std::string& coluna) const
{
    const ItemLayout it = item(coluna);
    if (it.qtdDigitos <= 0)
        return {};
    // Position 9 with length 13 takes indexes 8 to 20. When the text ends inside the item, substr
    // returns the shorter rest, so a cut may have fewer characters than qtdDigitos.
    const std::size_t inicio = static_cast<std::size_t>(std::max(it.posicao, 1)) - 1;
    if (inicio >= texto.size())
        return {};
    return texto.substr(inicio, static_cast<std::size_t>(it.qtdDigitos));
}

std::optional<int> BarcodeLayout::decimais(const std::string& texto) const
{
    if (item("NUMERO_DECIMAIS").posicao == 0)
        return 3;
    auto n = numeroDigitos(corta(texto, "NUMERO_DECIMAIS"));
    // Above 9 is refused, which bounds the divisor of valorDecimal at ten to the ninth when it is
    // given this result.
    if (!n || *n > 9)
        return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<double> BarcodeLayout::valorDecimal(const std::string& texto, const std::string& coluna,
                                                  int decimais) const
{
    auto n = numeroDigitos(corta(texto, coluna));
    if (!n)
        return std::nullopt;
    // The cut "0012345" with 3 decimals gives 12.345.
    return static_cast<double>(*n) / std::pow(10.0, decimais);
}

std::optional<double> BarcodeLayout::valorInteiro(const std::string& texto, const std::string& coluna) const
{
    auto n = numeroDigitos(corta(texto, coluna));
    if (!n)
        return std::nullopt;
    return static_cast<double>(*n);
}

DataLida BarcodeLayout::dataProducao(const std::string& texto, db::DateTime hoje) const
{
    DataLida r;
    const ItemLayout it = item("DATA_PRODUCAO");
    if (it.posicao == 0)
        return r;
    // Set before the pairs are read, so each early return below reports an invalid date; SemCampo
    // is left for a layout without the field.
    r.estado = DataLida::Estado::Invalida;
    auto par = [&](int desloca) -> std::optional<long long> {
        const std::size_t inicio = static_cast<std::size_t>(std::max(it.posicao + desloca, 1)) - 1;
        if (inicio >= texto.size())
            return std::nullopt;
        return numeroDigitos(texto.substr(inicio, 2));
    };
    auto aa = par(0), mm = par(2), dd = par(4);
    if (!aa || !mm || !dd)
        return r;
    // The hundred years that begin fifty years before this year.
    const int anoAtual = db::decodeDateTime(hoje).year;
    // With 2025 as this year the window opens in 1975 and the base is 1900: "80" gives 1980, while
    // "24" gives 1924, which lies before the window and becomes 2024.
    const int inicioJanela = anoAtual - 50;
    int ano = static_cast<int>(inicioJanela - inicioJanela % 100 + *aa);
    if (ano < inicioJanela)
        ano += 100;
    if (!db::isValidDate(ano, static_cast<int>(*mm), static_cast<int>(*dd)))
        return r;
    r.estado = DataLida::Estado::Valida;
    r.data = db::makeDateTime(ano, static_cast<int>(*mm), static_cast<int>(*dd));
    return r;
}

// The rules are tried in order and the first broken one is returned: any layout at all, then
// NUMERO_CAIXA, then the table of fixed places.
std::optional<std::string> BarcodeLayout::confereCodigoInterno(bool prefixoEmpresa) const
{
    const int l = comprimento_;
    const std::string n = std::to_string(l);
    if (!existe())
        return "É necessário parametrizar o Código de Barras de " + n +
               " posições no Parâmetros de Código de Barra!\n\r"
               "Código de Barras lido com " +
               n +
               " posições.\n\r"
               "Verifique se o produto possui Código de Barras com 13 posições.";
    const bool longo = l == 40;
    const bool fabrica = prefixoEmpresa && longo && item("CODIGO_FABRICA").existe;
    auto lugar = [](const ItemLayout& it, int posicao, int digitos) {
        return it.posicao == posicao && it.qtdDigitos == digitos;
    };

    const ItemLayout caixa = item("NUMERO_CAIXA");
    if (!caixa.existe)
        return std::string("É necessário parametrizar a coluna NUMERO_CAIXA.");
    if (!longo || prefixoEmpresa) {
        // Eight digits when the box number stands alone, which in the 40-character code needs
        // CODIGO_FABRICA as an item of its own; eleven when the company digits are part of the
        // number. A 40-character layout without a company prefix skips this check and needs only
        // the column.
        const int digitos = (!longo || fabrica) ? 8 : 11;
        if (!lugar(caixa, 1, digitos))
            return "O campo NUMERO_CAIXA dever ter posição inicial 1 com " + std::to_string(digitos) + " dígitos.";
    }
    struct Regra {
        const char* coluna;
        int curto, comprido, digitos;
        const char* unidade;
    };
    // The 40-character code holds each of these fields three places later than the 37-character
    // one, as 9 and 12 for EAN13. The lengths are the same in both.
    static const Regra regras[] = {
        {"EAN13", 9, 12, 13, "dígitos"},
        {"PESO_LIQUIDO", 22, 25, 7, "dígitos"},
        {"NUMERO_DECIMAIS", 29, 32, 1, "dígito"},
    };
    for (const auto& r : regras) {
        const ItemLayout it = item(r.coluna);
        if (!it.existe)
            return std::string("É necessário parametrizar a coluna ") + r.coluna + ".";
        const int posicao = longo ? r.comprido : r.curto;
        if (!lugar(it, posicao, r.digitos))
            return std::string("O campo ") + r.coluna + " dever ter posição inicial " + std::to_string(posicao) +
                   " com " + std::to_string(r.digitos) + " " + r.unidade + ".";
    }
    return std::nullopt;
}

} // namespace kovra::reception
