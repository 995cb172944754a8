#pragma once
// The one place that puts the reception's detail windows together: the window of each reception
// type with its parts (header lookups, weighing panel as typed, window actions, material panel,
// export and storage-return buttons, the weighing, the box reads with the supplier labels), each a
// wiring class made over the window and owned by it, and the openers of the windows they open
// ("Detalhes", "Estornar"). Only this unit and the
// opening include a detail window's header; the parts include it for the window they are given.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"

#include <memory>
#include <string>

class QWidget;

namespace kovra::forms {
class TF_DetailGrid5;
}

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;
class WeighingWiring;

// The product detail window with its own parts, without the box reads and the weighing (tests of a
// single part build on it).
std::unique_ptr<TF_Recepcao_Produto_Detalhe> MontaJanelaDetalhe(ReceptionContext& contexto, ReceptionServices& servicos,
                                                                QWidget* dono = nullptr);
// Gives a window of MontaJanelaDetalhe its weighing (over `servicos`; the window owns it).
WeighingWiring& MontaPesagem(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto,
                             ReceptionServices& servicos);

// The window the list opens for a reception of type `tipo` (the list's DetailWindowFactory): the
// stock-return window for "N", for every other type the product detail window with its parts, its
// weighing and its box reads. Each window works on a copy of `servicos` of its own.
std::unique_ptr<forms::TF_DetailGrid5> AbreJanelaRecepcao(const std::string& tipo, ReceptionContext& contexto,
                                                          ReceptionServices& servicos, QWidget* dono);

// "Detalhes" of the detail window: the boxes of the product of its current items row (or the
// weighings of its current material) in their dialog, shown modally and released; then the
// window's items are read again on the same row. The serial reader is suspended meanwhile.
void AbreDetalhesRecepcao(TF_Recepcao_Produto_Detalhe& janela);

// "Estornar" of the detail window: the reversal over its layouts, box counter and antenna; its
// items are read again afterwards.
bool AbreEstornoDetalhe(TF_Recepcao_Produto_Detalhe& janela);

} // namespace kovra::reception
