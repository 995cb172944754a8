/*
 * Browses the reception categories in a grid and edits them in a second window, both working on
 * one query. The grid window gives that query its select, insert, update and delete statements,
 * and the editor binds its boxes to the same query. The buttons hand the query to the editor's
 * record methods, while a search yields an id to which the grid then moves. The editor holds a
 * plain reference to the query, so it has to be destroyed first.
 */
#include "demo_browse.h"

#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/errors.h"
#include "platform/ui/guard.h"

#include <QFormLayout>
#include <QHeaderView>

namespace kovra::host {

TF_CategoriaRecepcaoDetalhe::TF_CategoriaRecepcaoDetalhe(db::Query& tabela, QWidget* parent)
    : forms::TF_DetailGrid5(parent)
{
    setObjectName("F_CategoriaRecepcaoDetalhe");
    setWindowTitle("Categoria de Recepção");
    // Points at the caller's query, not at a copy, so tabela must outlive this window.
    DS_Categoria = std::make_unique<ui::DataSource>(nullptr, &tabela);
    auto* form = new QFormLayout;
    DBEditCodigo = new ui::TDBEdit(ClientArea);
    DBEditCodigo->setObjectName("DBEditCodigo");
    DBEditCodigo->setDataSource(DS_Categoria.get(), "CODIGO_CATEGORIA");
    DBEditDescricao = new ui::TDBEdit(ClientArea);
    DBEditDescricao->setObjectName("DBEditDescricao");
    DBEditDescricao->setDataSource(DS_Categoria.get(), "DESCRICAO_CATEGORIA");
    DBEditPesoMinimo = new ui::TDBEdit(ClientArea);
    DBEditPesoMinimo->setObjectName("DBEditPesoMinimo");
    DBEditPesoMinimo->setDataSource(DS_Categoria.get(), "PESO_MINIMO");
    form->addRow("Código", DBEditCodigo);
    form->addRow("Descrição", DBEditDescricao);
    form->addRow("Peso mínimo", DBEditPesoMinimo);
    ClientLayout->addLayout(form);
    ClientLayout->addStretch(1);
    resize(460, 190);
    FirstTabField = DBEditCodigo;
}

TF_CategoriaRecepcaoDetalhe::~TF_CategoriaRecepcaoDetalhe() = default;

TF_CategoriaRecepcao::TF_CategoriaRecepcao(QWidget* parent) : forms::TF_EntryGrid5(parent)
{
    setObjectName("F_CategoriaRecepcao");
    setWindowTitle("Categorias de Recepção");
    // The id is selected although the editor has no box for it: the update, the delete and the
    // search all identify a row by it.
    MainTable->setSql({"SELECT ID_CATEGORIA_RECEPCAO_PRODUTO, CODIGO_CATEGORIA, DESCRICAO_CATEGORIA, PESO_MINIMO",
                       "  FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY CODIGO_CATEGORIA"});
    UPD_MainTable->insertSql = {
        "INSERT INTO KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO (ID_CATEGORIA_RECEPCAO_PRODUTO, CODIGO_CATEGORIA, "
        "DESCRICAO_CATEGORIA, PESO_MINIMO) VALUES (:ID_CATEGORIA_RECEPCAO_PRODUTO, :CODIGO_CATEGORIA, "
        ":DESCRICAO_CATEGORIA, :PESO_MINIMO)"};
    // The id is not in the SET list, so an edit cannot change the key; the row is found by the
    // OLD_ parameter.
    UPD_MainTable->modifySql = {"UPDATE KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO SET CODIGO_CATEGORIA = :CODIGO_CATEGORIA, "
                                "DESCRICAO_CATEGORIA = :DESCRICAO_CATEGORIA, PESO_MINIMO = :PESO_MINIMO "
                                "WHERE ID_CATEGORIA_RECEPCAO_PRODUTO = :OLD_ID_CATEGORIA_RECEPCAO_PRODUTO"};
    UPD_MainTable->deleteSql = {"DELETE FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO "
                                "WHERE ID_CATEGORIA_RECEPCAO_PRODUTO = :OLD_ID_CATEGORIA_RECEPCAO_PRODUTO"};
    // The labels are set again after each open, by field name; a field the query does not have is
    // skipped.
    MainTable->afterOpen = [this](db::Query& q) {
        Ativa_Desativa_Botoes();
        const std::pair<const char*, const char*> rotulos[] = {{"ID_CATEGORIA_RECEPCAO_PRODUTO", "Id"},
                                                               {"CODIGO_CATEGORIA", "Código"},
                                                               {"DESCRICAO_CATEGORIA", "Descrição"},
                                                               {"PESO_MINIMO", "Peso mínimo"}};
        for (auto [campo, rotulo] : rotulos)
            if (auto* f = q.findField(campo))
                f->displayLabel = rotulo;
    };
    // A new category takes the next free id.
    MainTable->onNewRecord = [](db::Query& q) {
        // NVL turns the null MAX of an empty table into 0, so the first category gets 1. Gaps are
        // not filled: with ids 1, 2 and 7 the new one is 8.
        auto rs = q.session()->execute(
            "SELECT NVL(MAX(ID_CATEGORIA_RECEPCAO_PRODUTO), 0) + 1 FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO");
        q.fieldByName("ID_CATEGORIA_RECEPCAO_PRODUTO").setValue(rs.rows.at(0).at(0));
    };
    Grid = new ui::TDBGrid(ClientArea);
    Grid->setObjectName("DBGrid1");
    Grid->setDataSource(DS_MainTable.get());
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->TitleClick = [this](ui::TDBGrid& g, int column) { CliqueTitulo(g, column); };
    // A double click goes through the button, so it does the same as B_Altera and does nothing
    // while that is disabled.
    Grid->OnDblClick = [this](ui::TDBGrid&) {
        if (B_Altera->isEnabled())
            B_Altera->click();
    };
    ClientLayout->addWidget(Grid);
    // Created once and reused for each edit. It needs MainTable, and this window is its parent.
    F_Detalhe = new TF_CategoriaRecepcaoDetalhe(*MainTable, this);
    resize(720, 360);
}

TF_CategoriaRecepcao::~TF_CategoriaRecepcao()
{
    // Left to its parent, the editor would be deleted only in the QWidget destructor, when the
    // members of the derived classes are already gone.
    delete F_Detalhe; // before the query it edits
    F_Detalhe = nullptr;
}

// This and the next two pass the query the editor's boxes are already bound to, so the editor
// works on the grid's own rows.
void TF_CategoriaRecepcao::B_NovoClick() { F_Detalhe->NovoRegistro(*MainTable); }

void TF_CategoriaRecepcao::B_AlteraClick() { F_Detalhe->AlteraRegistro(*MainTable); }

void TF_CategoriaRecepcao::B_ExcluiClick() { F_Detalhe->ExcluiRegistro(*MainTable, true, 0); }

void TF_CategoriaRecepcao::B_LocalizaClick()
{
    forms::TF_EntryGrid5::B_LocalizaClick();
    forms::TF_PesquisaGlobal5* pesquisa = forms::F_PesquisaGlobal5();
    // Declared outside the if, so that a search window made here lives until Open has returned; it
    // is used only when F_PesquisaGlobal5 gives none.
    std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
    if (!pesquisa) {
        propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const db::Value id =
        pesquisa->Open("SELECT CODIGO_CATEGORIA \"Código\", DESCRICAO_CATEGORIA \"Descrição\", "
                       "ID_CATEGORIA_RECEPCAO_PRODUTO \"Id\" FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO",
                       3, 2, 3, forms::pgWordSearch, "");
    // With a null id the grid stays on its current row.
    if (!id.isNull())
        MainTable->locate("ID_CATEGORIA_RECEPCAO_PRODUTO", id);
}

} // namespace kovra::host
