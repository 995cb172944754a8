#pragma once
// TF_Recepcao_Produto_Detalhe_Material_Item: the weighings of one material of a reception, with
// their total and mean; an open reception's weighing is deleted here (committed at once).
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QLabel>

#include <memory>
#include <string>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe_Material_Item : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // material: the caption (NOME of the caller's material row).
    TF_Recepcao_Produto_Detalhe_Material_Item(std::shared_ptr<db::Session> sessao, double idRecepcao,
                                              double codigoMaterial, const std::string& material,
                                              QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Detalhe_Material_Item() override;

    ui::TSpeedButton* B_Exclui;
    ui::TMenuItem* Excluir1;
    QLabel* DBText1;
    ui::TDBGrid* DBGrid1;
    QLabel* lblPesoTotal;
    QLabel* lblPesoMedio;
    std::unique_ptr<db::Query> Q_Item_Recepcao;
    std::unique_ptr<ui::DataSource> DataSource1;

    void AbreLista();
    // The delete button only for a reception the database has open.
    void FormShow() override;
    void B_ExcluiClick();

private:
    std::shared_ptr<db::Session> sessao_;
    double idRecepcao_;
    double codigoMaterial_;
};

} // namespace kovra::reception
