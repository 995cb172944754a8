#pragma once
// DetailWidgets: the controls of the reception detail window that its parts work on, typed, as
// the window's panel builders make them (each keeps the form's design name as its object name,
// which the view state, the tests and the window check go by). The window hands it to its
// wirings, so that none looks a control up by its name.
#include "forms/NumEdit.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace kovra::reception {

struct DetailWidgets {
    // The header (Panel1): the record's fields with their search buttons.
    ui::TDBEdit* DBEdit1 = nullptr; // entity
    ui::TSpeedButton* B_Entidade = nullptr;
    ui::TDBDateEdit* AdrockDBDateTimeEdit1 = nullptr; // reception date
    ui::TDBEdit* DBEdit2 = nullptr;                   // order
    ui::TSpeedButton* B_Pedido = nullptr;
    ui::TDBEdit* DBEdit6 = nullptr; // purchase order: year
    ui::TDBEdit* DBEdit8 = nullptr; // and number
    ui::TSpeedButton* B_OrdemCompra = nullptr;
    ui::TDBEdit* DBEdit3 = nullptr; // entry invoice
    ui::TSpeedButton* btnNota = nullptr;
    ui::TDBEdit* dbRomaneio = nullptr;
    ui::TSpeedButton* btnRomaneio = nullptr;
    ui::TDBEdit* dbOvExportacao = nullptr;
    ui::TDBEdit* dbPedLocalExportacao = nullptr;
    ui::TDBEdit* dbPecuarista = nullptr;
    ui::TSpeedButton* btnPecuarista = nullptr;
    ui::TDBEdit* dbAlmoxarifado = nullptr;
    ui::TSpeedButton* B_Almoxarifado = nullptr;
    ui::TDBEdit* dbDestino = nullptr;
    ui::TSpeedButton* b_Destino = nullptr;
    ui::TDBEdit* DBEdit5 = nullptr; // carrier
    ui::TSpeedButton* SpeedButton1 = nullptr;
    QLineEdit* edtPesagem = nullptr; // the weighbridge weighing
    ui::TSpeedButton* btnPesagem = nullptr;
    QLineEdit* edtSif = nullptr;
    QFrame* pnlProcedencia = nullptr;
    ui::TDBEdit* dbProcedencia = nullptr;
    ui::TSpeedButton* btnProcedencia = nullptr;
    QCheckBox* ckbPedidoVenda = nullptr;
    QLineEdit* edtPedidoVenda = nullptr;
    ui::TSpeedButton* btnPedidoVenda = nullptr;

    // The item area's top: the export order's button and the barcode bar.
    QFrame* pnlTopoProdutos = nullptr;
    ui::TSpeedButton* btnRecepcionaExp = nullptr;

    // The weighing panel: the category, a box's fields (pnlProduto), a material's (pnlMaterial).
    QFrame* pnlCategoriaRecepcao = nullptr;
    ui::TDBEdit* DBEditCategoria = nullptr;
    QFrame* pnlProduto = nullptr;
    QLineEdit* edtNumeroCaixa = nullptr;
    ui::TSpeedButton* btnNumeroCaixa = nullptr;
    TNumEdit* edProduto = nullptr;
    ui::TSpeedButton* B_Produto = nullptr;
    QLabel* L_Produto = nullptr;
    QLabel* lblDescricaoGrupo = nullptr;
    QLabel* lblDescricaoFamilia = nullptr;
    QLineEdit* cxDataValidade = nullptr;
    QLineEdit* cxDataAbate = nullptr;
    QLineEdit* EdtNumeroLote = nullptr;
    TNumEdit* edtTara = nullptr;
    TNumEdit* edPecas = nullptr;
    TNumEdit* edPeso = nullptr;
    QLabel* lblPeso = nullptr;
    ui::TSpeedButton* B_Pesagem = nullptr;
    QFrame* pnlMaterial = nullptr;
    TNumEdit* edMaterial = nullptr;
    QLabel* lblMaterial = nullptr;
    TNumEdit* edPesoMaterial = nullptr;
    TNumEdit* edtTaraMaterial = nullptr;
    ui::TSpeedButton* b_PesagemMaterial = nullptr;
    QFrame* pnlImportacaoProdutosArmazenagem = nullptr; // the storage return's file
    ui::TSpeedButton* btnImportacao = nullptr;
    QFrame* pnlPesagemConfirmada = nullptr;

    // The right-hand controls: the label's printer port and language, the layout, the pallet frame.
    QFrame* pnlPortaImpressora = nullptr;
    QLineEdit* edtIdioma = nullptr;
    QLabel* lblDescIdioma = nullptr;
    QFrame* pnlPaletizar = nullptr;
};

} // namespace kovra::reception
