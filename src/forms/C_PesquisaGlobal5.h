#pragma once
// The shared search window: the rows of a caller's SELECT in a read-only grid, narrowed by one
// column, an operator and a typed word (always a bound value), sorted by a clicked title; returns
// one column of the chosen row, or NULL when the operator cancels. One instance lives while the
// library is loaded, so the word, the case choice and the window size persist between searches.
#include "forms/ClausulasSql.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <memory>
#include <string>

namespace kovra::forms {

enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// Name of the search's bind parameter (no caller's statement uses it).
inline constexpr const char* kParametroPesquisa = "PESQUISA_GLOBAL_VALOR";

class TF_PesquisaGlobal5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    db::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                   const std::string& OrderField, const db::Params& Parametros = {});

    // Components.
    QFrame* Panel1;
    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Localiza;
    ui::TSpeedButton* B_Tabela;
    QMenu* PopupMenu1;
    ui::TMenuItem* Pesquisar1;
    ui::TMenuItem* OK1;
    ui::TMenuItem* Cancela1;
    QMenu* PopupMenu2;
    ui::TMenuItem* Localizar1;
    std::unique_ptr<db::Query> Query;
    std::unique_ptr<ui::DataSource> DataSource1; // after Query: destroyed first

    // Declared for callers of older variants; not used here.
    int ResultField = 0;
    bool WordSearch = false;
    QWidget* TableForm = nullptr;
    int Tag = 0;

    // The condition for one operator ("LIKE :param" and its value).
    Predicado Predicado_(const std::string& operador, const std::string& valor) const;

    // Handlers.
    void FormShow();
    void QueryAfterOpen();
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void DBGrid1TitleClick(int column);
    void Localizar1Click();
    void Word_SearchChange();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

protected:
    // What the older variants do differently.
    bool ocultaRowid_ = true;     // ROWID is neither a search field nor a visible column
    bool aceitaUnico_ = true;     // a search with one hit accepts it at once
    bool desabilitaVazio_ = true; // no search for an empty word

private:
    void reabre();
    db::Params parametros_;
};

// The older variant kept for callers outside this library: no order field, no ROWID handling,
// "Contendo" first, the search button B_Pesquisa, no acceptance of a single hit.
class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    db::Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
};

// The variant of the second database layer; here it runs on the same session as the others.
class TF_PesquisaGlobalXE : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobalXE(QWidget* parent = nullptr);
};

// The oldest variant: the caller prepares Query (its statement holds the parameter WordSearch)
// and sets ResultField and WordSearch before Open.
class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    std::unique_ptr<db::Query> Query;
    std::unique_ptr<ui::DataSource> DataSource1;
    QFrame* Panel1;
    QLineEdit* Word_Search;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* B_OK;
    ui::TSpeedButton* B_Cancela;
    ui::TSpeedButton* B_Pesquisa;
    ui::TMenuItem* Pesquisar1;
    int ResultField = 1;
    bool WordSearch = false;

    db::Value Open();
    db::Value GetResults(int indice) const; // 1-based column of the chosen row
    void B_PesquisaClick();
    void OrdenaPorTitulo(int column);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::vector<db::Value> Results;
};

// Title sort of the oldest variant on the whole statement text: the condition after the first
// "where" is kept, the sort after the first "order by" replaced; clicking the same title again
// alternates ascending and descending.
std::string OrdenaPorTituloTexto(const std::string& texto, const std::string& campo);

// The instances created when the library loads (null before).
TF_PesquisaGlobal5*& F_PesquisaGlobal5();
TF_PesquisaGlobal2*& F_PesquisaGlobal2();
TF_PesquisaGlobalXE*& F_PesquisaGlobalXE();
TF_PesquisaGlobal*& F_PesquisaGlobal();

} // namespace kovra::forms
