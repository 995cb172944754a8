#pragma once
// Small widgets the windows are built from, named as the windows' design names them, so that code
// which walks a window's components by class (read-only mode, HabilitaControles) finds them.
#include <QAction>
#include <QApplication>
#include <QToolButton>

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

} // namespace kovra::ui
