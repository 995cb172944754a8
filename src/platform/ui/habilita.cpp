/*
 * Locks and unlocks the controls of a window, either by walking a container's children and
 * treating them by type, or by disabling a whole window while a wait lasts.
 */
#include "platform/ui/habilita.h"

#include "platform/ui/dbcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <QTextEdit>
#include <memory>

namespace kovra::ui {

void HabilitaControles(QWidget* container, bool habilita)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Dialogs parented to the container are among its children too, but are windows of their
        // own.
        if (child->isWindow())
            continue;
        const QMetaObject* mo = child->metaObject();
        // Compares the exact class, so other classes derived from QLineEdit fall to the next
        // branch and are disabled instead of made read-only.
        if (mo == &QLineEdit::staticMetaObject || mo == &TDBEdit::staticMetaObject) {
            static_cast<QLineEdit*>(child)->setReadOnly(!habilita);
        } else if (qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
                   qobject_cast<QTextEdit*>(child) || qobject_cast<QAbstractSpinBox*>(child) ||
                   qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child) ||
                   qobject_cast<QAbstractItemView*>(child)) {
            child->setEnabled(habilita);
        } else if (!child->children().isEmpty()) {
            // A container: its controls first.
            HabilitaControles(child, habilita);
        }
    }
}

std::function<void(bool)> DesabilitaDuranteEspera(QWidget* janela)
{
    struct Estado {
        QPointer<QWidget> janela;
        bool desabilitou = false;
    };
    // Copies of the returned function share this state, so the call that ends the wait sees what
    // the beginning recorded. QPointer turns null once the window is destroyed.
    auto estado = std::make_shared<Estado>(Estado{janela});
    return [estado](bool aguardando) {
        if (aguardando) {
            estado->desabilitou = estado->janela && estado->janela->isEnabled();
            if (estado->desabilitou)
                estado->janela->setEnabled(false);
        } else if (estado->desabilitou && estado->janela) {
            estado->janela->setEnabled(true);
            estado->desabilitou = false;
        }
    };
}

} // namespace kovra::ui
