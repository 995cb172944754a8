#pragma once
// Header fields of the reception detail window that belong to particular kinds of reception: the
// cattle owner of a purchase, the weighbridge weighing that gives the vehicle plate, the sales order
// of a storage return, the storage warehouse that decides whether a storage return can come from a
// file, the provenance (inspection licence) of the goods, the lock of receptions a transfer order
// generated, and the state of the export-order reception button.
//
// ReceptionExtras works on the reception's record like ReceptionHeaderLookups (same search seam,
// messages through ui::dialogs()) and gives window changes as a ReceptionViewState.
#include "reception/closing/reception_post_rules.h" // the messages shared with the save rules
#include "reception/core/reception_context.h"
#include "reception/header/reception_header_lookups.h"
#include "reception/layout/reception_view_state.h"

#include <optional>
#include <string>

namespace kovra::reception {

inline constexpr const char* kMsgPesagemCancelada = "ATENÇÃO! Pesagem Balanção informada foi Cancelada.";
inline constexpr const char* kMsgPedidoVendaNaoEncontrado = "Pedido Venda não encontrado!";
inline constexpr const char* kMsgSemArmazem =
    "ATENÇÃO! É necessário vincular a Entidade a um Armazém. Por favor verifique.";
inline constexpr const char* kMsgHabilitacaoInvalida = "Habilitação não cadastrada ou inativa!";
inline constexpr const char* kMsgRecepcaoOrdemTransferencia =
    "Recepção Gerada Automaticamente através do processo de Ordem de Transferência. Somente é permitido "
    "visualizar os dados";

// What the storage-warehouse lookup decides.
struct Armazenagem {
    ReceptionViewState estado; // "Arquivo" entry form and import panel, the entry form switched
    bool abortou = false;      // no warehouse and the caller asked to abort
    db::Value formaIntegracao; // FORMA_INTEGRACAO of the warehouse (Null: none)
    db::Value idArmazem;       // ID_ARMAZEM_EXPORTACAO
};

// The export-order reception button (caption, hint, enabled) for the boxes of the local export
// order not yet received and the rows of the item grid; nothing when it stays as it is.
struct BotaoRecepcaoExportacao {
    std::string caption;
    std::string hint;
    std::optional<bool> habilitado;
};
std::optional<BotaoRecepcaoExportacao> EstadoBotaoRecepcaoExportacao(bool restamCaixas, bool gradeComLinhas);

// The sales-order switch of a storage return clicked: the order edit and its button follow the
// switch unless the reception is closed; unticking clears the order of an edited record.
ReceptionViewState CliquePedidoVenda(bool encerrada, bool marcado, bool editando);

class ReceptionExtras {
public:
    ReceptionExtras(ReceptionContext& contexto, Pesquisador pesquisa);

    ReceptionContext& contexto;
    Pesquisador pesquisa;

    // Cattle owner.
    bool btnPecuaristaClick();
    bool dbPecuaristaExit(); // false: inactive, focus stays

    // Weighbridge weighing (only with SOLICITA_PLACA_RECEPCAO = 1). The weighings offered and
    // accepted are the company's, not cancelled, created from three days before today's midnight
    // up to now.
    db::Value btnPesagemClick(); // the chosen id (written to ID_PESAGEM, exit run) or Null
    bool edtPesagemExit();       // reads ID_PESAGEM; false: cancelled, focus stays

    // Sales order of a storage return (SEQUENCIAL_PEDIDO_VENDA).
    bool btnPedidoVendaClick(ReceptionHeaderLookups& cabecalho);
    void edtPedidoVendaExit();

    // Storage warehouse of the entity (type "A" only; other types: nothing). `formaEntrada` is the
    // entry-form item selected now.
    Armazenagem localizaArmazenagem(bool abortarProcesso, int formaEntrada, bool comMensagem = true);

    // Provenance.
    bool btnProcedenciaClick();
    bool dbProcedenciaExit(); // false: refused, focus stays

    // Transfer orders.
    bool VerificarOrdemTransferencia(double idRecepcao);
    bool v_gerada_automatico_ordem_transferencia = false;

    // Boxes of the local export order not yet in any reception of that order.
    bool RestamCaixasPedidoExportacao();

private:
    bool solicitaPlaca() const { return contexto.parametrosVen.number("SOLICITA_PLACA_RECEPCAO") == 1; }
};

} // namespace kovra::reception
