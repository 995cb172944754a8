#pragma once
// TF_SelecionarBalanca: the operator picks which of the station's scales to use; the choice
// becomes the station's only default scale.
#include "common/RotinasPeriferico.h"
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include <QComboBox>
#include <memory>
#include <string>

namespace kovra::reception {

class TF_SelecionarBalanca : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_SelecionarBalanca(QWidget* parent = nullptr);
    ~TF_SelecionarBalanca() override;

    // The company, the station and its current scale item (0: none): opens the list on it.
    void setarParametros(int codigoEmpresa, const std::string& nomeEstacao, int idParametroBalancaItem);

    int indiceBalancaSeleciona() const { return iindiceBalancaSeleciona; }
    const TParametrizacaoPeriferico& parametroPeriferico() const { return pparametroPeriferico; }
    bool balancaSelecionada() const { return bbalancaSelecionada; }

    void spSelecionarClick();
    void spCancelarClick();

    QComboBox* cmbBalanca;
    ui::TSpeedButton* spSelecionar;
    ui::TSpeedButton* spCancelar;
    std::unique_ptr<db::Query> qryBalanca;

private:
    int iindiceBalancaSeleciona = 0;
    int icodigoEmpresa = 0;
    std::string snomeEstacao;
    bool bbalancaSelecionada = false;
    int iidParametroBalancaItem = 0;
    TParametrizacaoPeriferico pparametroPeriferico;
};

} // namespace kovra::reception
