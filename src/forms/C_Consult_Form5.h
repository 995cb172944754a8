#pragma once
// TF_Consult_Form5: the base of the consultation windows: a sizeable plain window whose tool bar
// adds locate, details, print and chart, and sorts a data grid by a clicked title.
#include "forms/C_Single_Form5.h"
#include "platform/ui/dbcontrols.h"

namespace kovra::forms {

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* b_detalhe;
    ui::TSpeedButton* b_imprime;
    ui::TSpeedButton* b_grafico;

    virtual void B_LocalizaClick();
    // Sorts the grid's query by the clicked column, as the record editor's title sort does.
    void CliqueTitulo(ui::TDBGrid& grid, int column);
};

} // namespace kovra::forms
