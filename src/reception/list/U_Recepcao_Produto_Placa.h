#pragma once
// TF_Recepcao_Produto_Placa: the vehicle plate of a truck, checked against the weighbridge: a gross
// weighing without tare in the last three days.
#include "forms/C_Single_Form5.h"
#include "platform/db/session.h"
#include <QLineEdit>
#include <memory>
#include <string>

namespace kovra::reception {

// A gross weighing (no tare yet) of the plate between SYSDATE - 3 and SYSDATE. The plate is a
// whole one ("LLL 0A00"), so LIKE meets no wildcard in it.
bool PesagemRecentePlaca(db::Session& sessao, const std::string& placa);

// A whole plate: three letters, a blank, a digit, a letter or digit, two digits.
bool PlacaCompleta(const std::string& placa);

class TF_Recepcao_Produto_Placa : public forms::TFilter5 {
    Q_OBJECT
public:
    explicit TF_Recepcao_Produto_Placa(std::shared_ptr<db::Session> sessao, QWidget* parent = nullptr);

    QLineEdit* MaskEdit1;
    bool pesagem_ok = false;
    bool cancelou = false;

    void SpeedButton2Click() override;
    void SpeedButton1Click() override;

private:
    std::shared_ptr<db::Session> sessao_;
};

} // namespace kovra::reception
