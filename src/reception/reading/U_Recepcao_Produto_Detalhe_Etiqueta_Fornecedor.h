#pragma once
// TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor: what a supplier's label did not say, typed by the
// operator. The detail window fills the edits with what it read, enables the fields that are
// missing (habilitaEdts), shows the dialog and reads Confirmado and the edits.
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "platform/db/value.h"
#include "reception/reading/supplier_label_reader.h"
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // codigoEntidade: the supplier of the reception, for the product search.
    explicit TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor(QWidget* parent = nullptr);

    bool Confirmado = false;
    db::Value codigoEntidade;

    QLineEdit* edtProduto;
    QLabel* lblProduto;
    QLineEdit* edtDataProducao; // "dd/mm/yyyy"
    QLineEdit* edtDataValidade;
    ::TNumEdit* edtPesoLiquido;
    ::TNumEdit* edtPesoBruto;
    ::TNumEdit* edtQuantidade;
    ::TNumEdit* edtTaraTotal;
    ui::TSpeedButton* B_Produto;      // F2
    ui::TSpeedButton* B_DataProducao; // F3
    ui::TSpeedButton* B_DataValidade; // F4
    ui::TSpeedButton* B_PesoLiquido;  // F5
    ui::TSpeedButton* B_PesoBruto;    // F6
    ui::TSpeedButton* B_Quantidade;   // F7
    ui::TSpeedButton* B_TaraTotal;    // F8
    ui::TSpeedButton* B_Ok;           // F9

    // Enables (light yellow) the fields the operator must fill, and their buttons.
    void habilitaEdts(bool pEdtProduto, bool pEdtDataProducao, bool pEdtDataValidade, bool pEdtPesoLiquido,
                      bool pEdtPesoBruto, bool pEdtQuantidade, bool pEdtTara);

    // A date edit's date; nothing when empty or not a date.
    static std::optional<db::DateTime> data(const QLineEdit* edit);

    void FormShow() override;
    void B_OkClick();
    void B_SairClick() override;
    void B_ProdutoClick();
    // The product exit check: empty clears the description; an unknown code warns "Produto
    // Inválido!" and keeps the focus (returns false).
    bool edtProdutoExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool recusa(QWidget* campo, const std::string& texto);
};

// The supplier-label dialog over the values: filled with what was read, the missing fields
// enabled; true when confirmed, the values then those of the dialog. `executa` runs it (default:
// modally). The detail window hands it to the supplier path (SupplierLabelHooks::completaValores).
bool CompletaPorDialogo(ValoresEtiquetaFornecedor& valores, const db::Value& codigoEntidade, QWidget* pai = nullptr,
                        const std::function<void(TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor&)>& executa = {});

} // namespace kovra::reception
