#include "reception/closing/webhook/bounded_text.h"

namespace kovra::reception::webhook {

std::string cortaTexto(const std::string& texto, std::size_t maximo)
{
    if (texto.size() <= maximo)
        return texto;
    std::size_t fim = maximo;
    // Back to the first byte of a character: continuation bytes are 10xxxxxx.
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80)
        --fim;
    return texto.substr(0, fim) + " [... texto cortado: " + std::to_string(fim) + " de " +
           std::to_string(texto.size()) + " bytes]";
}

} // namespace kovra::reception::webhook
