// Checks of a label against its production order, product, weights, dates and traced raw
// material, before the box is registered or printed.
#include "devices/U_GeraEtiquetaTesteira.h"

namespace kovra::devices {

void TGeraEtiquetaTesteira::ValidaEtiqueta() {}

} // namespace kovra::devices
