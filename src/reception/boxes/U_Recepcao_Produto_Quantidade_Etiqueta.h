#pragma once
// TF_Recepcao_Produto_Quantidade_Etiqueta: how many labels of a standard-weight product to print;
// the caller's weighing runs that many times.
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "platform/db/query.h"
#include <QLabel>
#include <QProgressBar>
#include <functional>
#include <memory>

namespace kovra::reception {

class TF_Recepcao_Produto_Quantidade_Etiqueta : public forms::TFilter5 {
    Q_OBJECT
public:
    // pesagem: the caller's weighing (true when it wrote its box); detalhe: the caller's "Detalhes".
    TF_Recepcao_Produto_Quantidade_Etiqueta(double codigoEmpresa, std::function<bool()> pesagem,
                                            std::function<void()> detalhe, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Quantidade_Etiqueta() override;

    ::TNumEdit* nedQtdEtq;
    QProgressBar* Gauge1;
    QLabel* BarEtiquetas;
    ui::TSpeedButton* SpeedButton3; // &Detalhe
    ui::TMenuItem* Imprimir1;       // hidden, Enter: "&Imprimir"
    ui::TMenuItem* Cancela1;        // hidden, Esc: "&Cancela"
    std::unique_ptr<db::Query> Q_Parametros;

    // Above this many labels, with no company maximum, the operator confirms first.
    static constexpr int kConfirmaAcima = 100;

    void FormShow();
    // The quantity check on leaving the field; false (a message shown) when refused.
    bool nedQtdEtqExit();
    void SpeedButton2Click() override; // &Imprimir
    void SpeedButton1Click() override; // &Cancela
    void SpeedButton3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    double maximo() const;
    double codigoEmpresa_;
    std::function<bool()> pesagem_;
    std::function<void()> detalhe_;
};

} // namespace kovra::reception
