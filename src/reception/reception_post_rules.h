#pragma once
// The save of a reception record (MainTableBeforePost of the list window) as an ordered list of
// rules. Each rule completes derived fields of the record or refuses the save: a refusal shows its
// message and ends in a silent abort, and the rules after it do not run. The closing rules join
// the list at their places.
#include "reception/reception_context.h"

#include "platform/db/query.h"

#include <functional>
#include <string>
#include <vector>

namespace kovra::reception {

inline constexpr const char* kMsgAlterarEncerrada = "Não é permitido alterar uma recepção já encerrada!";
inline constexpr const char* kMsgEntidadeObrigatoria = "O campo entidade é obrigatório. Verifique!";
inline constexpr const char* kMsgDataRecepcaoObrigatoria = "O campo Data Recepção é obrigatório. Verifique!";

struct RegraGravacao {
    std::string nome;   // what the rule sees to, for tests and logs
    std::function<void(db::Query& registro, const ReceptionContext& contexto)> aplica;
};

// The rules in the order they run.
const std::vector<RegraGravacao>& RegrasGravacaoRecepcao();

// Runs the rules in order on the record being posted (insert or edit state).
void AplicaRegrasGravacao(db::Query& registro, const ReceptionContext& contexto,
                          const std::vector<RegraGravacao>& regras = RegrasGravacaoRecepcao());

// Descriptions the record shows for a reception type and an entry form ("" when the letter has
// none: the field keeps its value).
std::string DescricaoTipoRecepcao(const std::string& tipo);
std::string DescricaoFormaEntrada(const std::string& forma);

// "Data Encerramento" of the reception as stored now (Null when open or not stored).
db::Value DataEncerramentoGravada(double idRecepcao);

} // namespace kovra::reception
