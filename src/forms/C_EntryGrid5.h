#pragma once
// TF_EntryGrid5: the browse window base. It lists the rows of its MainTable, enables new, change,
// delete and print by the user's rights and by whether a row exists, sorts by a clicked title and
// filters through the criteria dialog TF_FiltroGlobal2, which rewrites the filter block of the
// query (values bound, never typed into the text) and checks it with an always-false condition
// before reopening the query.
#include "forms/C_Single_Form5.h"
#include "forms/ClausulasSql.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::forms {

class TF_EntryGrid5;

// Applies criteria to the query: builds the filter block, tests it, and reopens the query with it.
// Returns false (the query unchanged) after the date message or "Erro no Critério de Seleção!".
bool AplicaFiltro(db::Query& MTable, const std::vector<Criterio>& criterios);

class TF_FiltroGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);

    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* Navigator_Insert; // DBNavigator1: insert and delete only
    ui::TSpeedButton* Navigator_Delete;
    QTableWidget* DBCtrlGrid1; // one criterion per row

    std::vector<Criterio> Q_Criterio; // the criteria being edited
    bool OK = false;

    // Shows the dialog over the query; on OK with valid criteria rewrites and reopens it.
    void Filtro(db::Query& MTable);

    // Row handling (the control grid's rows and Q_Criterio are kept in step).
    void Q_CriterioAfterInsert(Criterio& c);
    void AdicionaCriterio();
    void ExcluiCriterio();
    void DBComboBox2Change(int row);
    void LeLinhas();     // controls -> Q_Criterio
    void MostraLinhas(); // Q_Criterio -> controls

private:
    void criaLinha(int row, const Criterio& c);
    std::vector<std::string> campos_;
    std::string CampoDefault;
};

class TF_EntryGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Altera;
    ui::TSpeedButton* B_Exclui;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* B_Pesquisa_Principal;
    ui::TSpeedButton* B_Filtro;
    ui::TSpeedButton* B_Print;
    ui::TSpeedButton* B_Sair;
    QMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Altera1;
    ui::TMenuItem* Exclui1;
    ui::TMenuItem* Filtro1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* Sair1;

    std::unique_ptr<db::Query> MainTable; // cached updates through UPD_MainTable
    std::shared_ptr<db::UpdateSql> UPD_MainTable;
    std::unique_ptr<ui::DataSource> DS_MainTable; // after MainTable: destroyed first
    std::vector<Criterio> Q_Criterio_Filtro2;     // the criteria in force
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;

    ui::TDBGrid* Grid = nullptr; // the grid a listing reproduces
    std::string Log_Kovra;

    bool NoInsert() const { return NO_Insert; }
    bool NoUpdate() const { return NO_Update; }
    bool NoDelete() const { return NO_Delete; }

    // Handlers; a descendant's own handler calls these first.
    virtual void FormShow();
    virtual void FormClose();
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_NovoClick() {}
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    void Ativa_Desativa_Botoes();
    void CliqueTitulo(ui::TDBGrid& grid, int column);
    // The title click of a grid that shows its sort: the grid of this window named as pGrid is
    // sorted by its focused column (Column is not consulted), descending when that column is shown
    // sorted ascending, otherwise ascending; the grid then shows the new sort.
    void CliqueTituloCxGrid(ui::TDBGrid& pGrid, int Column);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

} // namespace kovra::forms
