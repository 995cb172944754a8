/*
 * Sets up buttons and menu items, pumps pending events, and shows dialogs through one process-wide
 * runner when set, else through Qt's own loop.
 */
#include "platform/ui/widgets.h"

#include <QCoreApplication>

namespace kovra::ui {

TSpeedButton::TSpeedButton(const QString& name, const QString& caption, QWidget* parent) : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
}

TMenuItem::TMenuItem(const QString& name, const QString& caption, const QKeySequence& shortcut, QObject* parent)
    : QAction(caption, parent)
{
    setObjectName(name);
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    setShortcutContext(Qt::WindowShortcut);
}

void processMessages() { QCoreApplication::processEvents(); }

namespace {
ModalRunner& runner()
{
    static ModalRunner r;
    return r;
}
} // namespace

int execModal(QDialog& dialog)
{
    if (runner()) {
        // Calls a copy, so that a setModalRunner call made while it runs cannot destroy the
        // function being executed.
        auto r = runner(); // a runner may open another window modally
        return r(dialog);
    }
    return dialog.exec();
}

ModalRunner setModalRunner(ModalRunner r)
{
    // The move leaves runner() unspecified until the next line assigns it; a null there sends
    // execModal back to exec().
    auto previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

} // namespace kovra::ui
