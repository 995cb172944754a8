#pragma once
// TF_Recepcao_Produto_Detalhe_Item_Altera: changes the destination of one received box, the boxes
// list's current row. Only an active destination is written; saving commits at once.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <string>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe_Item_Altera : public forms::TFilter5 {
    Q_OBJECT
public:
    // linha: the boxes list positioned on the box (read only here).
    TF_Recepcao_Produto_Detalhe_Item_Altera(std::shared_ptr<db::Session> sessao, const std::string& produto,
                                            db::Query& linha, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Detalhe_Item_Altera() override;

    QLabel* lblProduto;
    QLabel* lblNumeroCaixa;
    QLabel* lblPeso;
    QLabel* lblQuantidade;
    QLabel* lblDataProducao;
    QLabel* lblDestino;          // description of the destination typed
    QLineEdit* DBEdit5;          // CODIGO_DESTINO
    ui::TSpeedButton* b_Destino; // its search (F3 in the field)

    // The description of the active destination of the code typed (empty when there is none).
    void DBEdit5Exit();
    // The search of the active destinations: a chosen code goes to the field and its exit runs.
    void b_DestinoClick();
    // Writes the destination: a code that is no active destination is refused and nothing written.
    bool Grava();
    void SpeedButton2Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The id of the active destination with that code; 0 when none.
    double destinoAtivo(const std::string& codigo, std::string* descricao = nullptr) const;
    std::shared_ptr<db::Session> sessao_;
    double idItem_ = 0;
};

} // namespace kovra::reception
