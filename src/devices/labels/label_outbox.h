#pragma once
// The label outbox (KOVRA_PCP.ETIQUETA_PENDENTE): a label of a box is recorded in the transaction
// that commits the box (the caller's, for a box the caller wrote; the label's own, for a box the
// label job registers) and marked printed once the port or spooler took its bytes. A station that
// stopped in between (a crash, a kill, a port that failed) finds the labels still pending at the
// next opening of a reception window, where the operator prints them again or discards them.
// Nothing is printed again without the operator's word.
//
// The row keeps what the label prints from: the request's values (REQUISICAO, JSON) and the box
// it labels. A reprint is a request for that box that registers, numbers and validates nothing.
#include "devices/labels/label_request.h"
#include "platform/db/value.h"

#include <functional>
#include <string>
#include <vector>

namespace kovra::db {
class Session;
}

namespace kovra::devices {

struct EtiquetaPendente {
    db::Value id;
    std::string estacao;
    db::Value idLoteEntrada;
    std::string numeroCaixa;
    db::Value idLayout;
    std::string porta;
    db::Value dataCriacao;
    TEtiqueta requisicao; // the request that reprints the label
};

// Records a label of the request on the session's open transaction, for the current station
// (RetornaNomeEstacao); the box is idLoteEntrada (null: the request's own). Returns the row's id.
db::Value RegistraEtiquetaPendente(db::Session& sessao, const TEtiqueta& e, const db::Value& idLoteEntrada);
// The label left: marked printed. A row already marked keeps its state.
void MarcaEtiquetaImpressa(db::Session& sessao, const db::Value& id);
// The label will not print (the operator discarded it, or its box was undone).
void DescartaEtiquetaPendente(db::Session& sessao, const db::Value& id);
// The labels of the station still pending, oldest first.
std::vector<EtiquetaPendente> EtiquetasPendentes(db::Session& sessao, const std::string& estacao);

// A job of this process has the row's label in hand (true) or has let it go (false): while in
// hand, the row is not listed as pending.
void MarcaEtiquetaEmAndamento(const db::Value& id, bool emAndamento);

// The request's values as the row keeps them, and back.
std::string SerializaRequisicao(const TEtiqueta& e);
TEtiqueta RequisicaoSerializada(const std::string& texto);

// How a pending label is printed again: queued as a request for its box (the label job's
// ReimprimeEtiquetaPendente); empty when no label runner was started.
using Reimpressao = std::function<void(const EtiquetaPendente&)>;

// At the opening of a reception window: the station's pending labels listed to the operator, who
// prints them all again (Yes, each through reimprime), discards them all (No) or leaves them for
// later (Cancel). Returns how many were queued again. Does nothing when the station has none; a
// database error is shown and leaves the rows as they are.
int ListaEtiquetasPendentes(db::Session& sessao, const Reimpressao& reimprime);

} // namespace kovra::devices
