#pragma once
// The palletizing of received boxes without a window: finds or opens the open pallet of a
// product in a reception or return lot, reads a pallet's fill and situation, closes a pallet and
// asks for its label. The palletizing panel (TF_FramePaletizar) shows its list and buttons over it;
// the item writer palletizes through it.
// Every decision rereads the database, so two stations receiving the same product into the same
// reception share its open pallet.
#include "platform/db/query.h"
#include "platform/db/session.h"

#include <memory>
#include <string>

namespace kovra::devices {
class LabelRunner;
}

namespace kovra::pallets {

// The pallets' filter shared by the panel's list and the open-pallet search: origin 'R', the
// product, and the reception or return-lot switches (1 restricts to the given id, 0 takes any).
extern const char* const kFiltroPallets;
// The pallet list of a product (capacity, boxes on it, remaining, chamber, address, situation),
// open pallets first, filtered by kFiltroPallets.
std::string SqlListaPallets();

class PalletFiller {
public:
    // On the session given (null: the one of the alias "Data_Base" at each use).
    explicit PalletFiller(std::shared_ptr<db::Session> sessao = nullptr);
    void setSessao(std::shared_ptr<db::Session> sessao);

    // Where the pallet labels go (null: the library's label runner).
    devices::LabelRunner* runner = nullptr;

    // Reads the company's pallet settings (dismantling flag, the homogeneous pallet's layout).
    void Prepara(double codigoEmpresa);
    // The open pallet for the next box, opened when the product has none in the reception.
    double RetornaPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao, double idLote);
    double NovoPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao, double idLote,
                      const std::string& origem);
    // Sets 'C' and asks for the label in one transaction (a savepoint inside the caller's); the pallet
    // stays closed when its label is refused (SilentAbort after the message).
    void FechaPallet(double idPallet, double codigoEmpresa, const std::string& porta);
    // Asks for the pallet's label (sent when what encloses the call commits); an inactive or missing
    // layout is refused with its message (SilentAbort).
    void ImprimeEtiquetaPallet(double idPallet, double codigoEmpresa, const std::string& porta);
    // The pallet's situation as stored ("" when there is no such pallet) and whether it is full
    // (no box left of its product's capacity).
    std::string situacao(double idPallet);
    bool PalletCompleto(double idPallet);
    // The company's code as the settings read it (0 before Prepara or without settings).
    double codigoEmpresa() const;

    // The statements, in the windows' names (tests watch them).
    std::unique_ptr<db::Query> Q_BuscaPallet;
    std::unique_ptr<db::Query> Q_Parametros;
    std::unique_ptr<db::Query> Q_LayoutPallet;
    std::unique_ptr<db::Query> Q_Arquivos;
    std::unique_ptr<db::Query> Q_EstadoPallet;

    std::shared_ptr<db::Session> sessao() const;

private:
    std::shared_ptr<db::Session> sessao_;
};

// Binds the pallets' filter of a statement that holds kFiltroPallets.
void LigaFiltroPallets(db::Query& q, double sequencialProduto, double recepcao, double idRecepcao, double devolucao,
                       double idLote);

} // namespace kovra::pallets
