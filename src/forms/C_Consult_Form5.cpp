/*
 * Builds a resizable window whose tool bar gains four buttons, of which only locate is connected
 * here. Titles clicked in a grid reach OrdenaGrid through CliqueTitulo.
 */
#include "forms/C_Consult_Form5.h"

#include "forms/ClausulasSql.h"
#include "platform/ui/guard.h"

namespace kovra::forms {

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    AddSeparator(QStringLiteral("Divisor2"));
    B_Localiza =
        AddButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
    b_detalhe = AddButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                          QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = AddButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = AddButton(QStringLiteral("b_grafico"), QString::fromUtf8("&Gráfico"));
    // The chart button starts hidden, so a window that offers a chart must show it.
    b_grafico->hide();
    // The call is virtual, so a derived window's own B_LocalizaClick answers the click.
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::B_LocalizaClick() { ExecutaOnExit(this, false); }

void TF_Consult_Form5::CliqueTitulo(ui::TDBGrid& grid, int column)
{
    // Lasts until the method returns, so it covers the whole sort.
    ui::WaitCursor espera;
    OrdenaGrid(grid, column, OrdenaDetalhe);
}

} // namespace kovra::forms
