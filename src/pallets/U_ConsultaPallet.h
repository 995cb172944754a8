#pragma once
// Where a pallet, or the pallets of a product, are stored: the addresses of the allocated pallets
// (open or complete) that match the pallet and product typed (0 for any).
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"

#include <QLabel>

#include <memory>

namespace kovra::pallets {

class TF_ConsultaPallet : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaPallet(QWidget* parent = nullptr);
    ~TF_ConsultaPallet() override;

    TNumEdit* NumEdit1; // Pallet
    TNumEdit* NumEdit2; // Produto
    ui::TSpeedButton* b_pallet;
    ui::TSpeedButton* b_produto;
    QLabel* Label3;
    ui::TDBGrid* DBGrid1;
    std::unique_ptr<db::Query> Q_Pallet;
    std::unique_ptr<ui::DataSource> DS_Pallet;

    void AtualizaConsulta();
    void NumEdit1Exit();
    void NumEdit2Exit();
    void b_palletClick();
    void b_produtoClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace kovra::pallets
