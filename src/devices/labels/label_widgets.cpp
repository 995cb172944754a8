/*
 * Adapts three Qt widgets to the interfaces the label job reports through, so the job never
 * handles a widget type itself. The factories at the end return the adapter, or null for a null
 * widget.
 */
#include "devices/labels/label_widgets.h"

#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

namespace kovra::devices {

namespace {
class ProgressoNaBarra : public QObject, public LabelProgress {
public:
    explicit ProgressoNaBarra(QProgressBar* barra) : QObject(barra), barra_(barra) {}
    void inicia(int total) override
    {
        // The maximum goes first because Qt ignores a value outside the current range.
        barra_->setMaximum(total);
        barra_->setValue(0);
    }
    void avanca() override { barra_->setValue(barra_->value() + 1); }

private:
    QProgressBar* barra_;
};

class StatusNaBarra : public QObject, public LabelStatus {
public:
    explicit StatusNaBarra(QStatusBar* barra) : QObject(barra), barra_(barra) {}
    void mostra(const QString& texto) override { barra_->showMessage(texto); }

private:
    QStatusBar* barra_;
};

class PainelNoWidget : public QObject, public ConfirmationPanel {
public:
    explicit PainelNoWidget(QWidget* painel) : QObject(painel), painel_(painel) {}
    void mostra(bool visivel) override
    {
        painel_->setVisible(visivel);
        // repaint() draws at once, without waiting for the event loop; after hiding, the redraw is
        // left to normal event processing.
        if (visivel)
            painel_->repaint();
    }

private:
    QWidget* painel_;
};
} // namespace

LabelProgress* progressoEm(QProgressBar* barra) { return barra ? new ProgressoNaBarra(barra) : nullptr; }
LabelStatus* statusEm(QStatusBar* barra) { return barra ? new StatusNaBarra(barra) : nullptr; }
ConfirmationPanel* painelEm(QWidget* painel) { return painel ? new PainelNoWidget(painel) : nullptr; }

} // namespace kovra::devices
