#pragma once
// What a label job shows on the window that asked for it: the labels' count in its status bar, the
// progress of the labels sent, and the weighing's confirmation panel for a moment after each label.
// The window hands the job these over its own widgets (label_widgets.h makes them for Qt's); the
// job calls them on the window's thread only (LabelRunner::naInterface), and only while the window
// named by the request still exists. So the label engine needs no widget.
class QString;

namespace kovra::devices {

// The progress of the labels sent.
class LabelProgress {
public:
    virtual ~LabelProgress() = default;
    // A request of `total` labels begins: none sent yet.
    virtual void inicia(int total) = 0;
    // One more label sent.
    virtual void avanca() = 0;
};

// The status line that counts the labels.
class LabelStatus {
public:
    virtual ~LabelStatus() = default;
    virtual void mostra(const QString& texto) = 0;
};

// The panel that tells the operator a weighing was confirmed (shown at once, then hidden).
class ConfirmationPanel {
public:
    virtual ~ConfirmationPanel() = default;
    virtual void mostra(bool visivel) = 0;
};

} // namespace kovra::devices
