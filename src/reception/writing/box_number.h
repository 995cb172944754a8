#pragma once
// Box numbers that the reception windows make for new boxes: the next value of the plant's box
// sequence, padded with zeros to the box-number width, followed by the company prefix.
#include <optional>
#include <string>

namespace kovra::db {
class Session;
}

namespace kovra::reception {

// Width of a box number when the caller gives none (the plant's "00000000").
inline constexpr int kLarguraNumeroCaixaPadrao = 8;

// The sequence value padded to `largura` digits (at least 1), then `prefixo`. A negative or
// fractional value, or one with more digits than the width, gives nothing: a longer number would
// not be read back by the layout that gave the width.
std::optional<std::string> FormataNumeroCaixa(double sequencia, int largura, const std::string& prefixo);

// The next value of kovra_pcp.sq_numero_caixa.
double BuscaProximaSequenceCaixa(db::Session& sessao);

} // namespace kovra::reception
