#pragma once
// Taking a received box back: the one deletion both the boxes list and the reversal window use,
// the decision on the box's pallet, and the operator's right to do it.
#include "platform/db/session.h"
#include "reception/writing/box_checks.h" // RecepcaoEncerradaNoBanco
#include <functional>
#include <memory>
#include <string>

namespace kovra::reception {

// Deletes a received item inside the caller's transaction (a savepoint when one is open): for an
// export-triangular reception its box's order lot and the order item's totals; the hook when
// idGancheira is not 0 (dismantled: user and day); every tag linked to the item's stock boxes;
// the item itself (the database drops its stock box and frees its announced box).
void ExcluiItemRecepcao(db::Session& sessao, double idItem, double idGancheira);

// The pallet of a received item as the deletion reads it.
struct PalletDoItem {
    bool temPallet = false;
    double idPallet = 0;
    std::string situacao;       // "I" open, "C" closed, ...
    double palletPosterior = 0; // a later open pallet of the product and reception, 0 when none
};
PalletDoItem LePalletDoItem(db::Session& sessao, double idItem);

struct DecisaoPallet {
    enum Acao { Segue, PerguntaReabrir, Recusa } acao = Segue;
    std::string mensagem; // the question or the refusal
};
// What to do with a box's pallet before the box is taken back.
DecisaoPallet DecidePallet(const PalletDoItem& p);

// Reopens a closed pallet (inside the caller's transaction).
void ReabrePallet(db::Session& sessao, double idPallet);

// Takes one box back in one transaction (a savepoint inside the caller's): the reception must still
// be open in the database, the pallet decision is applied (a closed pallet is reopened only when
// `reabrir` says yes) and the item deleted. A failure anywhere leaves the pallet as it was and the
// item in place.
struct ResultadoEstorno {
    enum Situacao { Estornado, Recusado, NaoReaberto } situacao = Estornado;
    std::string mensagem; // the refusal
};
ResultadoEstorno EstornaItemRecepcao(db::Session& sessao, double idItem, double idGancheira,
                                     const std::function<bool(const std::string& pergunta)>& reabrir);

// PERMITE_ESTORNAR_RECEPCAO of the connected user's employee row (USERNAME = USER); no row, no right.
bool PermiteEstornarRecepcao(db::Session& sessao);

} // namespace kovra::reception
