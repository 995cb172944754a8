/*
 * Asks for a vehicle plate and reports whether it has a recent weighing that still has no tare.
 * The field's mask shapes the typing, and one pattern test decides when OK is enabled, when OK
 * goes through and whether the database is queried. Callers read the outcome from two flags:
 * cancelou tells how the dialog ended, pesagem_ok what the query found.
 */
#include "reception/list/U_Recepcao_Produto_Placa.h"
#include <QLabel>
#include <QRegularExpression>

namespace kovra::reception {

bool PlacaCompleta(const std::string& placa)
{
    // Fifth character is a digit, sixth a digit or letter: "ABC 1234" and "ABC 1D23" pass, "ABC
    // 12" fails.
    static const QRegularExpression forma("^[A-Z]{3} [0-9][A-Z0-9][0-9]{2}$");
    return forma.match(QString::fromStdString(placa)).hasMatch();
}

bool PesagemRecentePlaca(db::Session& sessao, const std::string& placa)
{
    if (!PlacaCompleta(placa))
        return false;
    // A plate that passed the test holds no % or _, so LIKE matches it literally. SYSDATE - 3
    // keeps the time of day, giving a rolling 72 hours.
    const auto rs = sessao.execute("SELECT /*PRG# 7617*/ 1 FROM KOVRA_PEC.PESAGEM P\n"
                                   " WHERE P.PESO_BRUTO > 0\n"
                                   "   AND P.TARA = 0\n"
                                   "   AND P.DATA_CRIACAO BETWEEN SYSDATE - 3 AND SYSDATE\n"
                                   "   AND P.PLACA LIKE :PLACA",
                                   {{"PLACA", placa}});
    return !rs.rows.empty();
}

TF_Recepcao_Produto_Placa::TF_Recepcao_Produto_Placa(std::shared_ptr<db::Session> sessao, QWidget* parent)
    : forms::TFilter5(parent), sessao_(std::move(sessao))
{
    setObjectName("F_Recepcao_Produto_Placa");
    setWindowTitle("Placa");
    auto* rotulo = new QLabel("Digite a Placa do Veículo:", ClientArea);
    MaskEdit1 = new QLineEdit(ClientArea);
    MaskEdit1->setObjectName("MaskEdit1");
    // Upper case; three letters, a blank, a digit, a letter or digit, two digits.
    MaskEdit1->setInputMask(">AAA 9N99;_");
    MaskEdit1->setMaxLength(8);
    ClientLayout->addWidget(rotulo);
    ClientLayout->addWidget(MaskEdit1);
    // OK only for a whole plate: a partial one would reach the LIKE with its blanks.
    const auto atualiza = [this] { SpeedButton2->setEnabled(PlacaCompleta(MaskEdit1->text().toStdString())); };
    connect(MaskEdit1, &QLineEdit::textChanged, this, atualiza);
    connect(MaskEdit1, &QLineEdit::returnPressed, this, [this] {
        if (SpeedButton2->isEnabled())
            SpeedButton2Click();
    });
    forms::TrataEnter(MaskEdit1); // Enter is OK
    // No textChanged has fired yet, so this call disables OK for the empty field.
    atualiza();
}

void TF_Recepcao_Produto_Placa::SpeedButton2Click()
{
    // Repeated here because a direct call does not depend on the button being enabled.
    if (!PlacaCompleta(MaskEdit1->text().toStdString()))
        return;
    forms::TFilter5::SpeedButton2Click();
    pesagem_ok = PesagemRecentePlaca(*sessao_, MaskEdit1->text().toStdString());
    cancelou = false;
}

void TF_Recepcao_Produto_Placa::SpeedButton1Click()
{
    forms::TFilter5::SpeedButton1Click();
    pesagem_ok = false;
    cancelou = true;
}

} // namespace kovra::reception
