#pragma once
// The reception's windows as the Qt side of what its engines show, installed at start by the host,
// the library's load and the window tests (engines that link no widget never call it): the forms'
// services (message boxes, sound, the large message window).
namespace kovra::reception {

void installReceptionWindows();

} // namespace kovra::reception
