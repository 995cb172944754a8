/*
 * Turns three function keys into clicks on the pallet frame's own buttons and passes the writer's
 * pallet calls on to the frame's filler, so keyboard, mouse and writer share the frame's state.
 * The grid refresh is the one writer call that goes to the frame itself.
 */
#include "reception/windows/pallet_frame.h"

#include "pallets/U_FramePaletizar.h"

namespace kovra::reception {

bool TeclaPallet(pallets::TF_FramePaletizar& frame, int tecla, Qt::KeyboardModifiers modificadores,
                 const std::function<void()>& atualizaGrid)
{
    // Other modifiers are let through, so a key that carries the keypad flag still counts as
    // plain.
    if ((modificadores & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != Qt::NoModifier)
        return false;
    // A disabled button falls through to the final false, which leaves the key to the caller.
    if (tecla == Qt::Key_F3 && frame.btnEncerrarPallet->isEnabled()) {
        frame.btnEncerrarPallet->click();
        // Runs once the click has returned, so the grid is read after the close; an empty callback
        // is allowed.
        if (atualizaGrid)
            atualizaGrid();
        return true;
    }
    if (tecla == Qt::Key_F8 && frame.btnEtiquetaPallet->isEnabled()) {
        frame.btnEtiquetaPallet->click();
        return true;
    }
    if (tecla == Qt::Key_F7 && frame.btnEnderecarPallet->isEnabled()) {
        frame.btnEnderecarPallet->click();
        return true;
    }
    return false;
}

double PalletizadorFrame::RetornaPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao)
{
    return frame_.filler().RetornaPallet(sequencialProduto, codigoAlmoxarifado, idRecepcao, 0);
}

void PalletizadorFrame::AtualizaGridPallet(double sequencialProduto, double idRecepcao)
{
    frame_.AtualizaGridPallet(sequencialProduto, 1, 0, idRecepcao);
}

bool PalletizadorFrame::PalletCompleto(double idPallet) { return frame_.filler().PalletCompleto(idPallet); }

std::string PalletizadorFrame::situacao(double idPallet) { return frame_.filler().situacao(idPallet); }

void PalletizadorFrame::FechaPallet(double idPallet, double codigoEmpresa, const std::string& porta)
{
    frame_.filler().FechaPallet(idPallet, codigoEmpresa, porta);
}

} // namespace kovra::reception
