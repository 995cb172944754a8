#pragma once
// The save of a reception record (MainTableBeforePost of the list window) as an ordered list of
// rules. Each rule completes derived fields of the record or refuses the save: a refusal shows its
// message and ends in a silent abort, and the rules after it do not run. The closing rules join
// the list at their places.
#include "reception/core/reception_context.h"
#include "reception/layout/reception_view_state.h"

#include "platform/db/query.h"

#include <functional>
#include <string>
#include <vector>

namespace kovra::reception {

inline constexpr const char* kMsgAlterarEncerrada = "Não é permitido alterar uma recepção já encerrada!";
inline constexpr const char* kMsgEncerramentoAlterado =
    "Atenção! Esta recepção foi encerrada ou reaberta em outra estação depois de aberta nesta tela.\r"
    "As alterações não foram gravadas. Feche a tela e abra a recepção novamente.";
inline constexpr const char* kMsgEntidadeObrigatoria = "O campo entidade é obrigatório. Verifique!";
inline constexpr const char* kMsgDataRecepcaoObrigatoria = "O campo Data Recepção é obrigatório. Verifique!";
inline constexpr const char* kMsgDevolucaoBoletim =
    "Não é possível efetuar a Devolução por este programa. Utilize o Boletim de Ocorrência de Devoluções!";
inline constexpr const char* kMsgRastreados =
    "Não é possível informar uma Recepção de Rastreados! Utilize o Cadastro de Recepção Produto.";
inline constexpr const char* kMsgOrdemCompraObrigatoria = "A ordem de compra é campo obrigatório. Verifique!";
inline constexpr const char* kMsgAlmoxarifadoObrigatorio = "O campo Almoxarifado é obrigatório. Verifique!";
inline constexpr const char* kMsgPedidoExportacaoLocal = "Pedido Exportação Local informado não encontrado!";
inline constexpr const char* kTituloAdvertencia = ".:: Advertência ::.";
inline constexpr const char* kMsgDocumentoObrigatorio = "É necessário informar o número do documento! ";
inline constexpr const char* kMsgPesagemObrigatoria =
    "ATENÇÃO! É necessário informar a Pesagem Balanção, pois o Parâmetro \"Solicita Placa do Caminhão\" está "
    "marcado. Por favor verifique.";
inline constexpr const char* kMsgPesagemNaoLocalizada =
    "ATENÇÃO! Pesagem Balanção não localizada. Por favor verifique.";
inline constexpr const char* kMsgTransportadoraObrigatoria =
    "ATENÇÃO. É Obrigatório informar a Transportadora. Por favor verifique.";
inline constexpr const char* kMsgTransportadoraInvalida = "ATENÇÃO! Transportadora inválida. Por favor verifique.";
inline constexpr const char* kMsgEntidadeInativa =
    "Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ";
inline constexpr const char* kMsgTransportadoraInativa =
    "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ";
inline constexpr const char* kMsgPecuaristaInativo =
    "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";
inline constexpr const char* kMsgInformeAlmoxarifado = "Atenção! Informe o Almoxarifado!";
inline constexpr const char* kMsgConsistenciaEntrada =
    "Documento Inválido! Nota de Entrada não localizada na Consistência de Entrada para a Entidade Informada. Por "
    "favor verifique.";
inline constexpr const char* kMsgNotaFechada = "Documento Inválido! Nota Entrada informada já está Fechada! Verifique!";
inline constexpr const char* kMsgSemConsistenciaTransferencia =
    "ATENÇÃO! Não foi encontrado Consistência Entrada na Trasnferência de Produtos para o Documento informado. Por "
    "favor Verifique.";

struct RegraGravacao {
    std::string nome; // what the rule sees to, for tests and logs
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

// The entry-invoice checks of the record (nothing for type N): the first invoice of that number,
// series and entity under physical reception "O" must not be closed, and its entry day must be the
// reception's day (the times of day do not matter). A failing check shows its message and aborts.
void validarNotaEntrada(db::Query& registro);

// The announced boxes of a transfer document must exist: by shipping list for document kinds other
// than N, by outgoing invoice, series, destination company and the sending company of the entity for
// N. None: the message and a silent abort.
void consistencia(double p_sequencial_romaneio, double p_numero_nota_saida, double p_codigo_empresa, double p_entidade,
                  const std::string& p_serie, const std::string& p_tipo_documento);

// The received items of the reception as stored (the rules count these, not what a window shows).
int QuantidadeItensRecepcao(double idRecepcao);

// The layout inputs that the reception's record (contexto.record) and settings give (no station, no
// window, neither the closed state nor the items).
ViewInputs EntradasDoRegistro(const ReceptionContext& contexto);
// The same for a record being saved, with its stored items and the opening's closed state.
ViewInputs EntradasDaRecepcao(const db::Query& registro, const ReceptionContext& contexto);

// Whether the detail window of the reception's type shows its warehouse field able to take the
// focus (shown and enabled, and so is its panel).
bool AlmoxarifadoRecebeFoco(const ReceptionViewState& estado);

} // namespace kovra::reception
