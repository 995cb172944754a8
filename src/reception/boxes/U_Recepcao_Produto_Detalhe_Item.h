#pragma once
// TF_Recepcao_Produto_Detalhe_Item: the boxes a reception received of one product, with totals;
// an authorised operator deletes one or several of them (each in its own transaction) or changes
// a box's destination. The caller hands over what the window needs and shows it modally.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"
#include "reception/core/reception_context.h"

#include <QLabel>

#include <memory>
#include <string>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;

// What the boxes list takes from its caller.
struct ListaCaixasRecepcao {
    std::shared_ptr<db::Session> sessao;
    double idRecepcao = 0;
    double sequencialProduto = 0;
    std::string produto;      // caption: CODIGO_DESCRICAO_PRODUTO of the caller's items row
    std::string tipoRecepcao; // "Tipo Recepção" of the reception
    SettingsRow parametros;   // the company's KOVRA_VEN.PARAMETROS row (which columns show)

    static ListaCaixasRecepcao de(const ReceptionContext& contexto, double sequencialProduto,
                                  const std::string& produto);
};

class TF_Recepcao_Produto_Detalhe_Item : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Recepcao_Produto_Detalhe_Item(ListaCaixasRecepcao lista, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Detalhe_Item() override;

    ui::TSpeedButton* B_Exclui;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* b_seleciona;
    ui::TMenuItem* Excluir1;
    QLabel* DBText1;
    ui::TDBGrid* DBGrid1;
    QLabel* lblQuantidadeCaixaTotal;
    QLabel* lblPesoMedioCaixa;
    QLabel* lblQuantidadePcTotal;
    QLabel* lblPesoMedioPeca;
    QLabel* lblPesoTotal;
    std::unique_ptr<db::Query> Q_Item_Recepcao;
    std::unique_ptr<ui::DataSource> DataSource1;

    const ListaCaixasRecepcao& lista() const { return lista_; }

    // Opens (again) the list and shows its totals.
    void AbreLista();
    // Reads the user's right and the reception's state from the database and enables the buttons;
    // columns by the settings.
    void FormShow() override;
    void B_ExcluiClick();
    void B_AlteraClick();
    void b_selecionaClick();
    void DBGrid1DblClick();

private:
    // Takes one row back; false when the walk must stop (a refusal or No).
    bool excluiLinha();
    void mostraTotais();
    void configuraColunas();
    ListaCaixasRecepcao lista_;
};

} // namespace kovra::reception
