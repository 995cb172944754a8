#pragma once
// Opening the reception: the window the library's export shows, the one reference to it that the
// export keeps (F_Recepcao_Produto, cleared whenever its window goes), the services and the
// detail-window factory it is given, and the filling of the context for one opening.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/list/U_Recepcao_Produto.h"

#include <functional>

namespace kovra::reception {

// The list window the export made last, while it lives; null otherwise.
TF_Recepcao_Produto* F_Recepcao_Produto();

// The detail-window factory of the windows the export makes: the assembly's (AbreJanelaRecepcao)
// unless one is set (none: the list's New and Change stay disabled).
void DefineFabricaJanelaDetalhe(DetailWindowFactory fabrica);
const DetailWindowFactory& FabricaJanelaDetalhe();

// The services of the windows the export makes: the Qt scheduler, the database's password check,
// and whatever later issues put into `ajustes` (label requests, pallet frame, antenna, hooks).
ReceptionServices ServicosPadrao();
void DefineAjusteServicos(std::function<void(ReceptionServices&)> ajuste);

// The export's work. Creates the list window and keeps it in F_Recepcao_Produto. Modal: reads the
// server's clock and then the local one through `relogioConfere`; when they differ by more than
// 3 hours warns and does not show the window; otherwise shows it modally; in both cases the window
// is freed and the reference cleared. Not modal: shows it and returns at once (no clock check); the
// window stays, hidden when closed, until LiberaJanelasRecepcao.
inline constexpr const char* kMsgRelogioDivergente = "Data/hora do servidor é muito diferente do computador local.";
void Ex_F_Recepcao_Produto(bool modal, const std::function<bool()>& relogioConfere);

// Frees the list windows the export left open (LibExit, after the label jobs have ended).
void LiberaJanelasRecepcao();

} // namespace kovra::reception
