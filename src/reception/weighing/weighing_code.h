#pragma once
// The internal weighing code: a confirmed weighing travels the read-code path as a barcode of the
// window's own, in this order and without separators:
//   box number (8 digits, 11 when the company's code is printed on labels), the product's EAN-13,
//   the weight in grams (7 digits), "3" (decimals of the weight), the reception date YYMMDD, "01",
//   and, from the reception detail window only, a final "A".
// A value that does not fit its field is refused: the code would be read back as another box,
// product or weight.
#include "platform/db/value.h"
#include <string>
#include <variant>

namespace kovra::reception {

struct PesagemInterna {
    std::string numeroCaixa;     // typed or generated (a generated one carries the company code)
    bool prefixoEmpresa = false; // PrefixoEmpresaEtiqueta is not empty: the box field is 11 wide
    std::string ean;             // the product's EAN (left-padded with "0" to 13)
    double pesoKg = 0;           // already rounded as the product asks
    db::DateTime dataRecepcao{};
    bool marcador = true; // the final "A" of the reception detail window
};

struct CodigoRecusado {
    std::string mensagem; // what the operator is told
};

// The box field of the code: the number, all digits, left-padded with zeros to 8 (11 when the
// company's code is printed on labels); empty when it is not digits or does not fit (leading zeros
// do not count).
std::string CampoCaixa(const std::string& numeroCaixa, bool prefixoEmpresa);

// The code, or why it cannot be made.
std::variant<std::string, CodigoRecusado> CodigoPesagemInterna(const PesagemInterna& p);

} // namespace kovra::reception
