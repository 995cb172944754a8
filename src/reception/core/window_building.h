#pragma once
// Building the reception windows' widgets in code: each widget named as the form names it, put in
// its layout.
#include "platform/ui/widgets.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QString>
#include <QWidget>

namespace kovra::reception::montagem {

template <class W>
W* cria(QWidget* pai, const char* nome, QLayout* layout = nullptr)
{
    auto* w = new W(pai);
    w->setObjectName(nome);
    if (layout)
        layout->addWidget(w);
    return w;
}

inline QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, QLayout* layout)
{
    auto* l = cria<QLabel>(pai, nome, layout);
    l->setText(texto);
    return l;
}

// A panel laying its children out in a row (or a column), without margins.
inline QFrame* painel(QWidget* pai, const char* nome, QLayout* layout, bool vertical = false)
{
    auto* f = cria<QFrame>(pai, nome, layout);
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(f)) : new QHBoxLayout(f);
    l->setContentsMargins(0, 0, 0, 0);
    return f;
}

inline ui::TSpeedButton* botao(QWidget* pai, const char* nome, const QString& texto, QLayout* layout)
{
    auto* b = new ui::TSpeedButton(nome, texto, pai);
    if (layout)
        layout->addWidget(b);
    return b;
}

} // namespace kovra::reception::montagem
