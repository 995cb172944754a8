#pragma once
// The demo of the base windows: the reception categories of the plant database
// (KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO) in a browse window, edited in a record editor.
#include "forms/C_DetailGrid5.h"
#include "forms/C_EntryGrid5.h"
#include "platform/ui/dbcontrols.h"

#include <QDialog>
#include <memory>

namespace kovra::host {

class TF_CategoriaRecepcaoDetalhe : public forms::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_CategoriaRecepcaoDetalhe(db::Query& tabela, QWidget* parent = nullptr);
    ~TF_CategoriaRecepcaoDetalhe() override;

    std::unique_ptr<ui::DataSource> DS_Categoria;
    ui::TDBEdit* DBEditCodigo;
    ui::TDBEdit* DBEditDescricao;
    ui::TDBEdit* DBEditPesoMinimo;
};

class TF_CategoriaRecepcao : public forms::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_CategoriaRecepcao(QWidget* parent = nullptr);
    ~TF_CategoriaRecepcao() override;

    TF_CategoriaRecepcaoDetalhe* F_Detalhe;

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
};

} // namespace kovra::host
