#pragma once
// The client of the configured integration APIs (kovra_mat.integracao_api and its resources):
// sends a JSON document to a resource's path under the API's address with Basic authentication,
// reads the service's answer and logs every exchange in kovra_mat.integracao_log. The log goes
// through a database session of the module's own, so its rows stay whatever happens to the
// caller's transaction. One object serves one publication.
#include "reception/closing/webhook/http_exchange.h"
#include "reception/closing/webhook/ordered_json.h"
#include "reception/core/reception_services.h"

#include "platform/db/session.h"

#include <memory>
#include <optional>
#include <string>

namespace kovra::reception::webhook {

// What a publication is given: the transfer settings, the scheduler that keeps the time-out, what
// is told when a wait begins and ends (the window disables itself meanwhile), and the session
// whose database the module opens again.
struct OpcoesConexao {
    HttpSettings http = HttpSettings::fromEnvironment();
    std::shared_ptr<Scheduler> scheduler; // null: a QtScheduler
    AvisoEspera aguardando;
    std::string aliasBase = db::kDataBase;
};

// Status of an exchange that is no HTTP status: a refused connection.
inline constexpr int kConexaoRecusada = 10061;

class TConexao {
public:
    // Opens the module's own session on the database of opcoes.aliasBase (DatabaseError when that
    // session is not connected).
    explicit TConexao(OpcoesConexao opcoes = {});
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Whether the API has an address and a resource named ANomeRecurso (case-insensitive).
    bool RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso);
    // The path of the resource under the API's address (its stored_procedure), or ANomeRecurso.
    std::string RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso);
    // "delete" for D..., "insert" for I..., "update" otherwise.
    static std::string RetornaOperacao(const std::string& AOperacao);
    // Sends AJson; see the class comment. Raises the error of a failed exchange after logging it.
    std::string RequestJson(const std::string& ANomeApi, const std::string& AOperacao, const std::string& AServico,
                            const std::string& Aid_integracao, const JsonValue& AJson, int& AStatusCode,
                            const std::string& AMetodoLog, const std::string& AJsonRetorno);

    // {"errorCode":"404","status":"Erro","message": mensagem}
    static std::string RetornaJsonErro(const std::string& mensagem);
    // 0 I, 1 U, 2 G, 3 D, 4 anything else.
    static int RetornaCodigoOperacao(const std::string& letra);
    // The operation word of a code ("INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH").
    static std::string PalavraOperacao(int codigo);

    // The module's own session (the log is written on it).
    std::shared_ptr<db::Session> Conexao;

private:
    struct Api {
        bool encontrada = false;
        double id = 0;
        std::string nome;
        std::string url; // without trailing "/"
    };
    // The API of a name: the one whose upper-case name is the upper-case nomeApi, else the only one
    // whose name contains it; OperatorError naming them when several do.
    Api LocalizaApi(const std::string& nomeApi);
    struct Recurso {
        std::string nome;
        std::string servico; // stored_procedure: the path under the API's address
    };
    // The API's first resource whose name (porNome) or path equals valor without regard to case;
    // nothing for an API that is missing or has no address.
    std::optional<Recurso> LocalizaRecurso(const Api& api, bool porNome, const std::string& valor);
    void GravaLogIntegracao(const Api& api, const std::string& servico, int operacao, int status,
                            const std::string& chave, const std::string& jsonEnvio, const std::string& jsonRetorno,
                            const std::string& mensagem);
    double ProximoSequencial(const std::string& nomeSequence);

    OpcoesConexao opcoes_;
};

// situacao, resource message and resolve_integracao of a status.
struct SituacaoIntegracao {
    std::string situacao;
    std::string mensagemRecurso;
    int resolve = 1;
};
SituacaoIntegracao SituacaoDoStatus(int status);

} // namespace kovra::reception::webhook
