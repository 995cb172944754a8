#pragma once
// The pallet frame as the reception's writer and windows use it: the frame behind the item
// writer's Palletizer seam, and the frame's keys (F3 close, F7 address, F8 label).
#include "reception/core/reception_services.h"

#include <Qt>

#include <functional>
#include <string>

namespace kovra::pallets {
class TF_FramePaletizar;
}

namespace kovra::reception {

// The pallet frame's keys while its panel shows: F3 closes the pallet (then its grid is
// refreshed), F8 prints its label, F7 addresses it, each only with its button enabled and no
// modifier (Ctrl+Shift+F3 is the manual barcode box and nothing more). True when handled.
bool TeclaPallet(pallets::TF_FramePaletizar& frame, int tecla, Qt::KeyboardModifiers modificadores,
                 const std::function<void()>& atualizaGrid);

// The pallet frame behind the writer's seam: the writer palletizes through the frame's PalletFiller
// and the frame's list is refreshed after each box; `visivel` says whether the pallet panel shows
// (false once the window that holds the frame is gone).
class PalletizadorFrame : public Palletizer {
public:
    PalletizadorFrame(pallets::TF_FramePaletizar& frame, std::function<bool()> visivel)
        : frame_(frame), visivel_(std::move(visivel))
    {}
    bool visivel() const override { return visivel_ && visivel_(); }
    double RetornaPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao) override;
    void AtualizaGridPallet(double sequencialProduto, double idRecepcao) override;
    bool PalletCompleto(double idPallet) override;
    std::string situacao(double idPallet) override;
    void FechaPallet(double idPallet, double codigoEmpresa, const std::string& porta) override;

private:
    pallets::TF_FramePaletizar& frame_;
    std::function<bool()> visivel_;
};

} // namespace kovra::reception
