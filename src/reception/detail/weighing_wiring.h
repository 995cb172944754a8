#pragma once
// The detail window's weighing panel: the scale read (ScaleReader) shows the weight and arms the
// confirmation, the confirm button (BotaoPesagem, with the request protocol) runs the weighing
// confirmation (ConfirmacaoPesagem) through a box reader over the item writer, and the product
// field's exit fills the panel (LeProdutoDigitado). Everything lives with the window.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/writing/item_writer.h"

#include <QObject>

#include <memory>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;
class ConfirmacaoPesagem;
class BotaoPesagem;
class ScaleReader;

// The weighing of the window, connected when made (B_Pesagem, the product's exit, the scale, the
// material panel's seams and the label-quantity dialog's repeat).
class WeighingWiring : public QObject {
public:
    WeighingWiring(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos);
    ~WeighingWiring() override;

    // A transfer box the reader staged for its weighing: the confirmation keeps it, and the panel
    // shows it (box number, product, tare and pieces locked, the weight edit focused for the
    // scale) until the scale's weight writes it.
    void EstagiaTransferencia(const ItemRecepcao& item);

    // For tests and the host: the parts of the weighing.
    ConfirmacaoPesagem& confirmacao();
    BotaoPesagem& botao();
    ScaleReader& leitor();

private:
    struct Pesagem;
    std::unique_ptr<Pesagem> p_;
};

} // namespace kovra::reception
