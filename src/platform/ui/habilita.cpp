#include "platform/ui/habilita.h"

#include "platform/ui/dbcontrols.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kovra::ui {

void HabilitaControles(QWidget* container, bool habilita)
{
    if (!container)
        return;
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow())
            continue;
        const QMetaObject* mo = child->metaObject();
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

} // namespace kovra::ui
