#include "reception/windows/reception_windows.h"

#include "forms/form_services.h"

namespace kovra::reception {

void installReceptionWindows() { forms::installFormServices(); }

} // namespace kovra::reception
