#pragma once
// The traced reception item a production draws on: what was received under it, what was already
// produced from it, and the balance.
#include "platform/db/value.h"

#include <string>

namespace kovra::db {
class Session;
}

namespace kovra::devices {

struct TRastreioOrigem {
    double idOrdemRecebimento = 0;
    db::DateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    std::string unidadeMedida;
};

// Reads the item on the session (the label job's own). With no row every number is 0, the date
// is 0 and the unit is empty.
TRastreioOrigem RetornaRastreioOrigem(db::Session& sessao, double idRastreioOrigem);

} // namespace kovra::devices
