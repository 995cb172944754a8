#pragma once
// How much of a server's text the webhook client keeps: a reply may be large (up to the transfer's
// limit), but the integration log and the operator's message get only its beginning, with a note that
// says it was cut and how long it was.
#include <cstddef>
#include <string>

namespace kovra::reception::webhook {

// Bytes of a reply kept in a column of kovra_mat.integracao_log.
inline constexpr std::size_t kMaximoTextoLog = std::size_t{64} * 1024;
// Bytes of a reply shown to the operator (and returned to the caller as the exchange's result).
inline constexpr std::size_t kMaximoTextoOperador = 1024;

// texto when it fits in maximo bytes; otherwise its beginning, cut where no UTF-8 character is
// split, followed by " [... texto cortado: N de M bytes]".
std::string cortaTexto(const std::string& texto, std::size_t maximo);

} // namespace kovra::reception::webhook
