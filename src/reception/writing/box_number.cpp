/*
 * Draws values from the box sequence and turns them into padded text, refusing those that cannot
 * form a whole box number.
 */
#include "reception/writing/box_number.h"
#include "platform/db/session.h"

#include <cmath>
#include <string>

namespace kovra::reception {

std::optional<std::string> FormataNumeroCaixa(double sequencia, int largura, const std::string& prefixo)
{
    // The 1e18 limit keeps the cast to long long in range.
    if (!std::isfinite(sequencia) || sequencia < 0 || sequencia != std::floor(sequencia) || sequencia >= 1e18)
        return std::nullopt;
    if (largura < 1)
        largura = 1;
    std::string digitos = std::to_string(static_cast<long long>(sequencia));
    if (static_cast<int>(digitos.size()) > largura)
        return std::nullopt;
    // The width covers the digits alone: 123 at width 8 with prefix "01" gives "0000012301".
    return std::string(static_cast<std::size_t>(largura) - digitos.size(), '0') + digitos + prefixo;
}

double BuscaProximaSequenceCaixa(db::Session& sessao)
{
    auto rs = sessao.execute("select /*PRG #315*/ kovra_pcp.sq_numero_caixa.nextval caixa from dual");
    if (rs.rows.empty() || rs.rows[0].empty())
        return 0;
    return rs.rows[0][0].number().value_or(0);
}

} // namespace kovra::reception
