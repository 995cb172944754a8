#pragma once
// The palletizing panel that the reception windows embed: it lists the product's pallets of the
// reception with their fill level, closes a pallet and starts its label, and opens the pallet
// addressing window; the decisions (which pallet the next box goes onto, when one is full) are its
// PalletFiller's (pallets/pallet_filler.h), which it hands to the item writer.
#include "pallets/pallet_filler.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/widgets.h"

#include <QFrame>
#include <QGroupBox>

#include <memory>
#include <string>

namespace kovra::devices {
class LabelRunner;
}

namespace kovra::pallets {

class TF_FramePaletizar : public QFrame {
    Q_OBJECT
public:
    explicit TF_FramePaletizar(QWidget* parent = nullptr);
    ~TF_FramePaletizar() override;

    // Written by the owner.
    std::string porta_impressora;
    double sequencial_produto = 0;
    // Where the pallet labels go (null: the library's label runner).
    devices::LabelRunner* runner = nullptr;
    // The session the frame works on (default: the one of the alias "Data_Base"); a second
    // station's frame in the same process has its own.
    void setSessao(std::shared_ptr<db::Session> sessao);

    // The palletizing behind the panel, with the panel's session and label runner.
    PalletFiller& filler();

    void PrepararFrame(double codigo_empresa, double sequencial_produto_, double recepcao, double devolucao, double vId,
                       const std::string& vOrigem);
    void AtualizaGridPallet(double sequencial_produto_, double recepcao, double devolucao, double vId);
    // The open pallet for the next box, opened when the product has none in the reception.
    double RetornaPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                         double id_lote_devolucao);
    double NovoPallet(double SequencialProduto, double CodigoAlmoxarifado, double id_recepcao_produto,
                      double id_lote_devolucao, const std::string& Origem);
    // Asks, then closes the pallet and starts its label (both only when what encloses the call commits).
    void EncerrarPallet(double id_pallet, double codigo_empresa, const std::string& porta);
    // The close without questions, for the owners' full pallets: sets 'C' and starts the label in
    // one transaction (a savepoint inside the caller's); a refused label leaves the pallet open.
    void FechaPallet(double id_pallet, double codigo_empresa, const std::string& porta);
    void ImprimeEtiquetaPallet(double id_pallet, double codigo_empresa, const std::string& porta);
    // Whether the pallet of row `linha` (1-based) of Q_Pallet is full: Restante 0 or less.
    bool PalletCompleto(int linha) const;

    void btnEncerrarPalletClick();
    void btnEnderecarPalletClick();
    void btnEtiquetaPalletClick();
    void Q_PalletAfterScroll();

    QGroupBox* GroupBox1;
    QFrame* pnlBottom;
    ui::TSpeedButton* btnEncerrarPallet;
    ui::TSpeedButton* btnEnderecarPallet;
    ui::TSpeedButton* btnEtiquetaPallet;
    ui::TDBGrid* grbPallet;

    std::unique_ptr<db::Query> Q_Pallet;
    std::unique_ptr<ui::DataSource> DS_Pallet; // after the query: destroyed first

private:
    void AtualizaBotoes();
    PalletFiller filler_;
    double recepcao_ = 0, devolucao_ = 0, idRecepcao_ = 0, idLote_ = 0;
};

} // namespace kovra::pallets
