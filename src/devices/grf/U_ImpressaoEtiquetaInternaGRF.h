#pragma once
// "Selecionar Pacotes GRF": the GRF packages (ZPL graphics) that the caller's label layouts need
// start selected; "&Arquivos" lists the files of the chosen packages in the sending window,
// "&Porta" chooses the station's printer port. The caller puts the layouts under key 99 of
// KOVRA.CLAUSULA_IN before showing the window. Check marks live only in memory (cached updates
// that are never applied).
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace kovra::devices {

class TF_ImpressaoEtiquetaInternaGRF : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetaInternaGRF(QWidget* parent = nullptr);
    ~TF_ImpressaoEtiquetaInternaGRF() override;

    db::Query Q_Grf;
    db::Query Q_GrfItem;
    db::Query Q_ExpGRF;
    db::Query Q_Layout;
    ui::DataSource DS_Grf;
    ui::DataSource DS_Layout;

    ui::TSpeedButton* btnConfirmar; // &Arquivos
    ui::TSpeedButton* btnPorta;
    QTabWidget* PageControl1;
    QWidget* tsPacotes;
    QWidget* tsLayouts;
    ui::TDBGrid* gridPacotes;
    ui::TDBGrid* gridLayouts;
    QPushButton* btnSelecionarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnInverterSelecao;

    void FormShow() override;
    void B_SairClick() override;
    void btnConfirmarClick();
    void btnPortaClick();
    void btnSelecionarTodosClick();
    void btnDesmarcarTodosClick();
    void btnInverterSelecaoClick();
    // Turns the mark of the current package (a double click in the grid).
    void InverteMarcaAtual();

private:
    void marcaTodos(const std::function<int(int)>& novaMarca);
};

} // namespace kovra::devices
