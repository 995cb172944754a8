#pragma once
// The stock-return weighing: a stable net weight confirmed on the scale becomes the box's weight
// and a code of the window's own (box number, the product's EAN, the grams, "3", the reception
// date, "01") that travels the returned-box path like a read label.
#include "platform/db/value.h"
#include "reception/reading/box_reader.h"
#include "reception/stock_return/stock_return_box_reader.h"
#include "reception/weighing/weighing_machine.h"

#include <string>
#include <variant>

namespace kovra::reception {

// A net weight the stock return accepts lies strictly between these (kg).
inline constexpr double kPesoLiquidoMinimoRetorno = 1.0;
inline constexpr double kPesoLiquidoMaximoRetorno = 300.0;
inline constexpr const char* kMsgPesoForaDaFaixa =
    "Peso líquido fora da faixa permitida (acima de 1 e abaixo de 300 kg)!";
inline constexpr const char* kMsgPesoCaixaZero = "Peso do produto deve ser maior que zero!";

// Round half to even at `casas` decimals, on the decimal value (2.25 → 2.2, 2.35 → 2.4).
double ArredondaPar(double valor, int casas);

struct ConfirmacaoRetorno {
    double pesoCampo = 0;          // the weight field (the net weighed)
    bool gancheira = false;        // "Gancheira" ticked
    int caixasGancheira = 1;       // SpinGancheira
    bool comOsso = false;          // the product is bone-in
    bool arredondaUmaCasa = false; // ARREDONDA_PESO_GANCHEIRA = 1
    std::string numeroCaixa;       // the box-number field
    std::string ean;               // the product's EAN for the company
    bool prefixoEmpresa = false;   // PrefixoEmpresaEtiqueta is not empty
    db::DateTime dataRecepcao{};   // the reception's "Data Recepção"
};

struct PesagemConfirmada {
    std::string codigo;          // the weighing code
    PesagemRetornoCaixa pesagem; // what the box path writes
};

// The code and weights of a confirmation, or why it is refused (nothing written).
std::variant<PesagemConfirmada, Recusa> MontaPesagemRetorno(const ConfirmacaoRetorno& c);

} // namespace kovra::reception
