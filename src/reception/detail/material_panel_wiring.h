#pragma once
// Connects the material panel of the detail window to the material weighing's engine
// (reception_material.h).
#include "reception/detail/reception_material.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;

// Connects the material panel of the detail window (edMaterial, btnMaterial and F3, the weight
// edit's change, exit and keys, b_PesagemMaterial) to the engine above. The scale's side (the
// weighing panel) fills the seams below.
class MaterialPanelWiring : public QObject {
    Q_OBJECT
public:
    explicit MaterialPanelWiring(TF_Recepcao_Produto_Detalhe& janela);
    ~MaterialPanelWiring() override;

    void edMaterialExit();
    void btnMaterialClick();
    void edPesoMaterialChange();
    void edPesoMaterialExit();
    // b_PesagemMaterialClick; doPacote: the scale's answer under the request protocol.
    void b_PesagemMaterialClick(bool doPacote);

    BotaoPesagemMaterial& botao() { return *botao_; }
    double pesoMinimo() const { return pesoMinimo_; }
    // The material panel is the one shown.
    bool visivel() const;
    // A confirmation (or one of its messages) is running: scale frames only show the weight.
    bool confirmando() const { return confirmando_; }

    // Seams of the scale reader.
    std::function<void()> armaBalanca;    // a new material arms the next weighing
    std::function<void()> desarmaBalanca; // a weighing was confirmed

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BotaoPesagemMaterial::Estado estado() const;
    void depoisDaPesagem();

    TF_Recepcao_Produto_Detalhe& janela_;
    std::shared_ptr<Scheduler> relogio_;
    std::unique_ptr<BotaoPesagemMaterial> botao_;
    double pesoMinimo_ = 0;
    double codigoPesagemAntigo_ = 0;
    bool confirmando_ = false;
    // The material's group and family captions, put beside its code here.
    QLabel* lblGrupoMaterial_ = nullptr;
    QLabel* lblFamiliaMaterial_ = nullptr;
};

} // namespace kovra::reception
