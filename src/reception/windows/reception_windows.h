#pragma once
// The reception's windows as the Qt side of what its engines show, installed at start by the host,
// the library's load and the window tests (engines that link no widget never call it): the forms'
// services (message boxes, sound, the large message window), the shared search window as the
// header lookups' default search, and the scanned-box message's window.
#include "reception/header/reception_header_lookups.h"

class QWidget;

namespace kovra::reception {

void installReceptionWindows();

// The library's shared search window (TF_PesquisaGlobal5) as a search of the header lookups; one
// of its own, owned by `parent`, when the library has none open.
Pesquisador PesquisaGlobal(QWidget* parent = nullptr);

} // namespace kovra::reception
