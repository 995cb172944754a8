#pragma once
// The label job's screen (label_screen.h) over Qt's widgets, for the windows that ask for labels.
// Each piece is a child object of the widget it drives, so it goes with its widget.
#include "devices/labels/label_screen.h"

class QProgressBar;
class QStatusBar;
class QWidget;

namespace kovra::devices {

// The bar's maximum is the request's labels; each label sent moves it by one.
LabelProgress* progressoEm(QProgressBar* barra);
// The count shown as the bar's message.
LabelStatus* statusEm(QStatusBar* barra);
// The panel shown and repainted at once (the job waits with it on screen), then hidden.
ConfirmationPanel* painelEm(QWidget* painel);

} // namespace kovra::devices
