#pragma once
// Small widgets the windows are built from, named as the windows' design names them, so that code
// which walks a window's components by class (read-only mode, HabilitaControles) finds them.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QToolButton>

#include <functional>

namespace kovra::ui {

// A flat tool-bar button.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(const QString& name, const QString& caption, QWidget* parent = nullptr);
};

// A menu item (pop-up menus and their shortcuts).
class TMenuItem : public QAction {
    Q_OBJECT
public:
    TMenuItem(const QString& name, const QString& caption, const QKeySequence& shortcut, QObject* parent);
};

// The hourglass-with-SQL cursor for as long as the object lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Processes pending window messages once (the original's Application.ProcessMessages).
void processMessages();

// Shows a window modally and returns its result. Tests install a runner that plays the operator's
// part instead of entering a nested event loop (the runner shows, acts and returns a result).
using ModalRunner = std::function<int(QDialog& dialog)>;
int execModal(QDialog& dialog);
ModalRunner setModalRunner(ModalRunner runner); // returns the previous one; null: QDialog::exec

} // namespace kovra::ui
