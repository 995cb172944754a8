#pragma once
// The barcode layout of one code length (kovra_pcp.parametro_codigo_barras whose CAMPO_CHAVE is the
// length, with its items of kovra_pcp.item_parametro_codigo_barras), and the reading of a box code
// by it. The box reader and the scanned-box message decode with these same rules.
#include "platform/db/session.h"
#include "platform/db/value.h"

#include <map>
#include <optional>
#include <string>

namespace kovra::reception {

// One item of a layout; a column the layout does not name reads as position 0 and length 0.
struct ItemLayout {
    int posicao = 0;    // first character, from 1
    int qtdDigitos = 0; // length
    bool existe = false;
};

// A production date read from a code.
struct DataLida {
    enum class Estado { SemCampo, Invalida, Valida } estado = Estado::SemCampo;
    db::DateTime data;
};

class BarcodeLayout {
public:
    BarcodeLayout() = default;
    // The layout of codes of `comprimento` characters (no rows: existe() is false).
    static BarcodeLayout carrega(db::Session& session, int comprimento);

    int comprimento() const { return comprimento_; }
    bool existe() const { return !itens_.empty(); }
    ItemLayout item(const std::string& coluna) const;
    void define(const std::string& coluna, int posicao, int qtdDigitos); // for callers that build one

    // The text of the item's length from its position (empty for a missing item; a position
    // before the first character counts from the first, as the original's Copy).
    std::string corta(const std::string& texto, const std::string& coluna) const;

    // Implied decimal places of the weights: the NUMERO_DECIMAIS cut, 3 when that item is missing
    // or at position 0; nothing when the cut is not a number.
    std::optional<int> decimais(const std::string& texto) const;
    // The item's cut as a number divided by 10^decimais; nothing when it is not a number (an
    // empty cut included).
    std::optional<double> valorDecimal(const std::string& texto, const std::string& coluna, int decimais) const;
    // The item's cut as a whole number; nothing when it is not one.
    std::optional<double> valorInteiro(const std::string& texto, const std::string& coluna) const;
    // DATA_PRODUCAO: six characters YYMMDD at its position (its length is not used); a pair that is
    // not a number, or a day that does not exist, is an invalid date. The two-digit year falls in
    // the hundred years that begin fifty years before `hoje`'s year.
    DataLida dataProducao(const std::string& texto, db::DateTime hoje) const;

    // The fixed places of the internal weighing codes (37 characters, 40 with the company code):
    // the first rule this layout breaks, as the operator reads it; nothing when it keeps them.
    // `prefixoEmpresa`: the company prints its code on labels.
    std::optional<std::string> confereCodigoInterno(bool prefixoEmpresa) const;

private:
    int comprimento_ = 0;
    std::map<std::string, ItemLayout> itens_;
};

// The product of an EAN read from a code: the one product whose EAN (trimmed, left-padded with "0"
// to 13) ends with it, or else starts with it; `codigoProduto` restricts the search unless empty.
// Nothing for an empty EAN, one that is not digits, no product, or more than one.
struct ProdutoEan {
    std::string codigoProduto;
    double sequencialProduto = 0;
    std::string movimentacaoProducao;
};
std::optional<ProdutoEan> ProdutoPorEan(db::Session& session, const std::string& ean,
                                        const std::string& codigoProduto = {});

// The text as a whole number of digits only (blanks around allowed); nothing otherwise.
std::optional<long long> numeroDigitos(const std::string& texto);

} // namespace kovra::reception
