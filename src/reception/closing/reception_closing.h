#pragma once
// Closing and reopening a reception from the list (its "Encerrar" button). Closing, in order: the
// operator confirms; open pallets of the reception are closed on a second confirmation (the answer
// stands whatever happens next); the divergence history is rebuilt in a transaction of its own and,
// while divergences are left unjustified, the divergence window is shown (no transaction open
// meanwhile) and the closing stops with a message if any remain; incomplete labels stop it; the
// closing stamps are posted into the record's cache through every save rule; the ERP procedure is
// told; the record is written and committed in a transaction that takes the reception's row first
// (a box that another station reads meanwhile waits for it, then finds the reception closed and
// is refused); and only then the outside service is told. When the service refuses, the closing's
// stamps are put back and the reception is open again. Reopening tells the service first and
// writes after (a closed reception takes no box meanwhile); should its write fail, the service is
// told the opposite at once. Nothing is held open in the database while the service is asked.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"

#include "platform/db/query.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

inline constexpr const char* kMsgConfirmaEncerramento = "Confirma encerramento ?";
inline constexpr const char* kMsgConfirmaDesfazer = "Confirma desfazer encerramento ?";
inline constexpr const char* kMsgEtiquetasIncompletas =
    "Operação não permitida! Existem existe(m) etiqueta(s) incompleta(s) para esta Recepção. Verifique!";
inline constexpr const char* kMsgDesfazerNotaFechada =
    "Não é possível desfazer o Encerramento, pois a Nota de Entrada já esta Fechada!";
inline constexpr const char* kMsgErroWebhook = "Erro ao comunicar com o WebHooks \r";
inline constexpr const char* kApiWebhooks = "DolvantiWebhooks";
inline constexpr const char* kRecursoRecebimento = "RecebimentoProdutos";

// "Antes de Encerrar a Recepção é necessário Encerrar os seguintes Pallets: <ids>.\r\rDeseja encerrá-los agora ?"
std::string MensagemPalletsAbertos(const std::vector<double>& pallets);
// The message that stops a closing while divergences are left unjustified.
std::string MensagemDivergenciasPendentes(int quantidade);

// What the closing uses of its surroundings. The list window sets the first two; the others'
// defaults are the real ones.
struct ClosingSeams {
    // Shows the divergence window of the reception modally (unset: nothing is shown, the
    // divergences stay as they are).
    std::function<void(double idRecepcao, const std::string& tipoRecepcao)> mostraInconsistencias;
    // Told when the wait for the outside service begins and ends: the window disables itself.
    std::function<void(bool aguardando)> aguardando;
    // Tells the outside service: "OK" or the reason of the refusal; a failure to reach it raises.
    std::function<std::string(const std::string& idRecepcao, const std::string& operacao)> publica;
    // After a closing or reopening ended (written or not): the list refreshes.
    std::function<void()> depois;
};

class ReceptionClosing {
public:
    // registro: the list's MainTable on the reception to close (cached updates; its save rules run
    // on the post).
    ReceptionClosing(db::Query& registro, ReceptionServices& servicos);

    ClosingSeams seams;

    // The whole closing; true when the reception was closed and written.
    bool Encerra();
    // The whole reopening; true when the reception was reopened and written.
    bool DesfazEncerramento();

    // Open pallets (situation I) holding items of the reception, in id order.
    static std::vector<double> PalletsAbertos(double idRecepcao);
    // Rebuilds the divergence history of a shipping-list or invoice reception in a transaction of
    // its own (the package's commit ends only that) and tells whether none is left unjustified;
    // other document kinds: true, nothing run.
    static bool VerificaSeExisteJustificativa(double idRecepcao, const std::string& tipoDocumento);
    // Unjustified divergences of the reception as stored.
    static int DivergenciasPendentes(double idRecepcao);
    // Whether the operation may go on as far as divergences go (reopening always may).
    static bool PermiteEncerrar(double idRecepcao, const std::string& tipoDocumento, const std::string& v_operacao);
    // Shows the message and aborts when a label of the reception is incomplete.
    static void VerificaEtiquetasIncompletas(double idRecepcao);

private:
    enum class Operacao { Encerrar, Desfazer };
    bool executa(Operacao op);
    void publica(const std::string& id, const std::string& operacao);
    // Writes the record's posted stamps in a transaction that takes the reception's row first;
    // the refusal's or the failure's message when nothing was written.
    std::optional<std::string> grava();
    // Puts back the stamps of a closing whose publication was refused (when still its own).
    void devolveCarimbos();
    db::Query& registro_;
    ReceptionServices& servicos_;
};

} // namespace kovra::reception
