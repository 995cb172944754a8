#pragma once
// The detail window's weighing panel: the scale read (ScaleReader) shows the weight and arms the
// confirmation, the confirm button (BotaoPesagem, with the request protocol) runs the weighing
// confirmation (ConfirmacaoPesagem) through a box reader over the item writer, and the product
// field's exit fills the panel (LeProdutoDigitado). Everything lives with the window.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/writing/item_writer.h"

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;
class ConfirmacaoPesagem;
class BotaoPesagem;
class ScaleReader;

// What LigaPesagem attached to the window (owned by the window).
struct PesagemJanela;
PesagemJanela* LigaPesagem(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto,
                           ReceptionServices& servicos);

// --- staged transfer
// A transfer box the reader staged for its weighing: the confirmation keeps it, and the panel shows
// it (box number, product, tare and pieces locked, the weight edit focused for the scale) until the
// scale's weight writes it.
void EstagiaTransferencia(PesagemJanela& p, const ItemRecepcao& item);
// --- end staged transfer

// For tests and the host: the parts of an attached weighing.
ConfirmacaoPesagem& Confirmacao(PesagemJanela& p);
BotaoPesagem& Botao(PesagemJanela& p);
ScaleReader& Leitor(PesagemJanela& p);

} // namespace kovra::reception
