/*
 * Sends a JSON body to a configured integration API over HTTP and records the outcome in log
 * tables. RequestJson drives the path: it finds the API row, builds the address and the
 * credentials, exchanges, hides the credentials in what came back, logs, and then either returns a
 * text or raises OperatorError. The lookups, the sequence and the log all run on Conexao, a second
 * session opened in the constructor and closed in the destructor, so a log row commits apart from
 * the host's transaction. Operation letters become codes that choose both the HTTP verb and the
 * word stored in the log.
 */
#include "reception/closing/webhook/Webhooks.API.Conn.h"

#include "reception/closing/webhook/bounded_text.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/text/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <optional>
#include <stdexcept>

namespace kovra::reception::webhook {

namespace {

// Shared by all TConexao objects of the process and only counted up here, so two of them, even on
// different threads, do not get the same session name.
std::atomic<int> g_sessoes{0};

const char* const kForaDoPadrao = "Atenção Json fora do padrão esperado pelo Dolvanti ERP! Campos esperados: "
                                  "status e message, por favor verifique!";

// Overwrites a secret before its memory goes.
void apaga(std::string& s)
{
    // The fill has to come before clear, which only sets the length to zero and may leave the
    // characters in the buffer.
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}
void apaga(QByteArray& b)
{
    // Without a size argument fill keeps the length, so the whole content is overwritten.
    // QByteArray shares its data between copies and separates them on writing, so each copy needs
    // its own call.
    b.fill('\0');
    b.clear();
}

// Removes the credentials from a text before it is logged, returned or shown: a server may echo
// them, an error text may carry them.
class Ocultador {
public:
    void adiciona(const std::string& segredo, std::size_t minimo = 1)
    {
        // The default minimum of 1 keeps empty texts out: an empty one would match at every
        // position in operator() and the replacing would not end. A higher minimum leaves out
        // texts so short that they would also match ordinary words or numbers.
        if (segredo.size() >= minimo)
            segredos_.push_back(segredo);
    }
    std::string operator()(std::string texto) const
    {
        // The search resumes after the four asterisks just written, so a secret made of asterisks
        // cannot match its own replacement forever. With the secret "abc", "xabcabc" becomes
        // "x****abc", the search goes on at position 5, and the result is "x********".
        for (const auto& s : segredos_)
            for (auto p = texto.find(s); p != std::string::npos; p = texto.find(s, p + 4))
                texto.replace(p, s.size(), "****");
        return texto;
    }
    ~Ocultador()
    {
        // The kept copies are secrets too, so they are overwritten when the request that
        // registered them ends, by return or by exception.
        for (auto& s : segredos_)
            apaga(s);
    }

private:
    std::vector<std::string> segredos_;
};

// An error of a failed exchange, logged, whose text the caller receives.
struct FalhaTroca {
    // 404 stands for failures without an HTTP status of their own; SituacaoDoStatus files it as
    // pending on the client side, with resolve 1.
    int status = 404;
    std::string mensagem;
    std::optional<std::string> retornoMantido; // the reply kept for the log (an unexpected one)
};

// The text of a reply's value: a string as it is, anything else as JSON.
std::string textoJson(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().toStdString();
    // Empty here means "no reason given": RequestJson then shows the whole reply instead.
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isBool())
        return v.toBool() ? "true" : "false";
    // Only numbers are left at this point, since the other JSON kinds have returned above.
    return jsonNumber(v.toDouble());
}

} // namespace

// Turns a status into the log's situation, the resource's last message and the open flag (0 only
// for 200 to 299, otherwise 1). The ranges leave gaps: 415 to 499, anything above 511 and the 0 of
// an exchange that never happened fall to the last line.
SituacaoIntegracao SituacaoDoStatus(int status)
{
    if (status >= 200 && status <= 299)
        return {"Integração Concluida", "Integração OK", 0};
    if (status >= 300 && status <= 414)
        return {"Integração Pendente (Cliente)", "Integração com pendências", 1};
    if (status >= 500 && status <= 511)
        return {"Integração Pendente (Servidor)", "Integração com pendências", 1};
    // Tested after the ranges, so kConexaoRecusada must lie outside them for its own text to be
    // reached.
    if (status == kConexaoRecusada)
        return {"Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1};
    return {"ERRO DESCONHECIDO", "Integração com pendências", 1};
}

TConexao::TConexao(OpcoesConexao opcoes) : opcoes_(std::move(opcoes))
{
    // The module's own session: the host's database and parameters, its own connection and
    // transaction. The embedded engine has no roles, so nothing is set after connecting.
    auto base = db::Session::byAlias(opcoes_.aliasBase);
    Conexao = base->openSecond("KOVRA_WEBHOOK_" + std::to_string(++g_sessoes));
}

TConexao::~TConexao()
{
    if (Conexao) {
        Conexao->close();
        Conexao->unregister();
    }
}

// The errorCode is a fixed "404" whatever happened; a real status travels in the message text, as
// in "500 : reason", and in AStatusCode.
std::string TConexao::RetornaJsonErro(const std::string& mensagem)
{
    JsonValue o = JsonValue::object();
    o.set("errorCode", JsonValue::string("404"));
    o.set("status", JsonValue::string("Erro"));
    o.set("message", JsonValue::string(mensagem));
    return o.toString();
}

// The comparison takes the whole text and its case: "i", "" or "INSERT" all give 4. RequestJson
// sends for 0, 1 and 3 only.
int TConexao::RetornaCodigoOperacao(const std::string& letra)
{
    if (letra == "I")
        return 0;
    if (letra == "U")
        return 1;
    if (letra == "G")
        return 2;
    if (letra == "D")
        return 3;
    return 4;
}

// The word is stored as IDENTIFICADOR and compared again when earlier rows are resolved, so
// rewording one would leave the open rows already stored under the old word unmatched.
std::string TConexao::PalavraOperacao(int codigo)
{
    switch (codigo) {
    case 0:
        return "INCLUSÃO";
    case 1:
        return "ALTERAÇÃO";
    case 2:
        return "CONSULTA";
    case 3:
        return "EXCLUSÃO";
    default:
        return "PATCH";
    }
}

// Unlike RetornaCodigoOperacao it looks at the first character only, so "D" and "DELETE" both give
// "delete". An empty text gives "update".
std::string TConexao::RetornaOperacao(const std::string& AOperacao)
{
    const char c = AOperacao.empty() ? '\0' : AOperacao[0];
    if (c == 'D')
        return "delete";
    if (c == 'I')
        return "insert";
    return "update";
}

// Searches by part of the name, ignoring case. No match returns an Api with encontrada false,
// which the callers test; several equally good matches raise an error rather than pick one.
TConexao::Api TConexao::LocalizaApi(const std::string& nomeApi)
{
    db::Query q(Conexao);
    q.setSql({" SELECT ID_INTEGRACAO_API, NOME, URL, ",
              "        CASE WHEN UPPER(NOME) = UPPER(:NOME_API) THEN 1 ELSE 0 END EXATO ",
              "   FROM KOVRA_MAT.INTEGRACAO_API ", "  WHERE INSTR(UPPER(NOME), UPPER(:NOME_API)) > 0 ",
              "  ORDER BY ID_INTEGRACAO_API "});
    q.paramByName("NOME_API").setAsString(nomeApi);
    q.defineField("EXATO", db::FieldType::Integer);
    q.open();
    std::vector<Api> exatas, contem;
    for (q.first(); !q.eof(); q.next()) {
        Api a;
        a.encontrada = true;
        a.id = q.fieldByName("ID_INTEGRACAO_API").asFloat();
        a.nome = q.fieldByName("NOME").asString();
        a.url = text::trim(q.fieldByName("URL").asString());
        // RequestJson puts its own "/" between address and service, so trailing slashes go here:
        // "base//" becomes "base", and the request uses "base/service".
        while (!a.url.empty() && a.url.back() == '/')
            a.url.pop_back();
        (q.fieldByName("EXATO").asInteger() == 1 ? exatas : contem).push_back(a);
    }
    // Exact names win over partial ones. Asked for "NF" with rows "NF" and "NF-e", the single
    // exact row is returned; with only "NF-e" and "NF-s" both are partial and the error lists
    // them.
    const auto& escolha = !exatas.empty() ? exatas : contem;
    if (escolha.size() == 1)
        return escolha.front();
    if (escolha.empty())
        return {};
    std::string nomes;
    for (const auto& a : escolha)
        nomes += (nomes.empty() ? "" : ", ") + a.nome;
    throw OperatorError("Mais de uma API de integração corresponde a \"" + nomeApi + "\": " + nomes +
                        ". Verifique o cadastro de integrações.");
}

// Finds a resource of the API by its name or, with porNome false, by its stored procedure,
// ignoring case. When several rows match, the one with the lowest ID_INTEGRACAO_RECURSO is used.
std::optional<TConexao::Recurso> TConexao::LocalizaRecurso(const Api& api, bool porNome, const std::string& valor)
{
    // An API without an address counts as having no resources, so RecursoHabilitado answers false
    // for it.
    if (!api.encontrada || api.url.empty())
        return std::nullopt;
    db::Query q(Conexao);
    q.setSql(
        {" SELECT NOME_RECURSO, STORED_PROCEDURE ", "   FROM KOVRA_MAT.INTEGRACAO_RECURSO ",
         "  WHERE ID_INTEGRACAO_API = :ID ",
         porNome ? "    AND UPPER(NOME_RECURSO) = UPPER(:VALOR) " : "    AND UPPER(STORED_PROCEDURE) = UPPER(:VALOR) ",
         "  ORDER BY ID_INTEGRACAO_RECURSO "});
    q.paramByName("ID").setAsFloat(api.id);
    q.paramByName("VALOR").setAsString(valor);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return Recurso{q.fieldByName("NOME_RECURSO").asString(), q.fieldByName("STORED_PROCEDURE").asString()};
}

bool TConexao::RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso)
{
    return LocalizaRecurso(LocalizaApi(ANomeApi), true, ANomeRecurso).has_value();
}

std::string TConexao::RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso)
{
    const auto r = LocalizaRecurso(LocalizaApi(ANomeApi), true, ANomeRecurso);
    // A resource that is not configured falls back to the name asked for, so the caller still has
    // something to use as the service.
    return r ? r->servico : ANomeRecurso;
}

// Any standard exception, be it from the statement or from a missing row or value, ends in the
// same message to the operator.
double TConexao::ProximoSequencial(const std::string& nomeSequence)
{
    // The name is this module's own constant, never data.
    const std::string nome = text::trim(nomeSequence);
    try {
        auto rs = Conexao->execute("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
        return rs.rows.at(0).at(0).number().value();
    } catch (const std::exception&) {
        throw OperatorError("Sequence " + nome + " não existe!");
    }
}

// Writes one row per call and closes the open rows it supersedes. It returns without writing when
// the API has no matching resource.
void TConexao::GravaLogIntegracao(const Api& api, const std::string& servico, int operacao, int status,
                                  const std::string& chave, const std::string& jsonEnvio,
                                  const std::string& jsonRetorno, const std::string& mensagem)
{
    const std::string identificador = PalavraOperacao(operacao);
    const SituacaoIntegracao s = SituacaoDoStatus(status);
    // A reply is kept up to a length that says when it was cut.
    const std::string retorno = cortaTexto(jsonRetorno, kMaximoTextoLog);
    // Without a message of its own the row repeats the reply, already cut, as its message.
    const std::string mensagemRetorno = mensagem.empty() ? retorno : cortaTexto(mensagem, kMaximoTextoLog);

    db::Query recurso(Conexao);
    recurso.setSql({" SELECT ID_INTEGRACAO_RECURSO ", "   FROM KOVRA_MAT.INTEGRACAO_RECURSO R ",
                    "  WHERE R.ID_INTEGRACAO_API = :ID_INTEGRACAO_API ",
                    "    AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO) ",
                    "    AND INSTR(UPPER(R.STORED_PROCEDURE), UPPER(:STORED_PROCEDURE)) > 0 ",
                    "  ORDER BY ID_INTEGRACAO_RECURSO "});
    recurso.paramByName("ID_INTEGRACAO_API").setAsFloat(api.id);
    // The service is first looked up as an exact stored procedure to learn the resource's name;
    // failing that, the service text itself is tried as the name. The query then needs both the
    // name and a procedure containing the service.
    const auto porServico = LocalizaRecurso(api, false, servico);
    recurso.paramByName("NOME_RECURSO").setAsString(porServico ? porServico->nome : servico);
    recurso.paramByName("STORED_PROCEDURE").setAsString(servico);
    recurso.open();
    if (recurso.isEmpty())
        return; // a resource that is not configured keeps no log
    const double idRecurso = recurso.fieldByName("ID_INTEGRACAO_RECURSO").asFloat();

    const double idLog = ProximoSequencial("kovra_mat.sq_integracao_log");
    const db::DateTime agora{db::clockNow()};
    // The earlier unresolved rows, the new row and the resource's pointer: written together.
    auto tx = Conexao->startTransaction();
    // Open rows of the same resource, operation and key are closed and pointed at the new row,
    // even if the new one failed too. If row 10 is open and row 12 fails, 10 gets resolve 0 and
    // ID_RESOLVE_INTEGRACAO 12, while 12 is stored with resolve 1, so the newest attempt carries
    // the open state.
    const auto resolvidas = Conexao->execute(
        " UPDATE KOVRA_MAT.INTEGRACAO_LOG SET ID_RESOLVE_INTEGRACAO = :ID_NOVO, RESOLVE_INTEGRACAO = 0 "
        "  WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO AND ID_INTEGRACAO_LOG < :ID_NOVO "
        "    AND IDENTIFICADOR = :IDENTIFICADOR AND RESOLVE_INTEGRACAO = 1 AND CHAVE = :CHAVE ",
        {{"ID_NOVO", idLog}, {"ID_INTEGRACAO_RECURSO", idRecurso}, {"IDENTIFICADOR", identificador}, {"CHAVE", chave}});
    Conexao->execute(
        " INSERT INTO KOVRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
        "   IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO) "
        " VALUES (:ID, :RECURSO, :AGORA, :IDENTIFICADOR, :CHAVE, :SITUACAO, :ENVIO, :RETORNO, "
        "   :MENSAGEM, :RESOLVE) ",
        {{"ID", idLog},
         {"RECURSO", idRecurso},
         {"AGORA", agora},
         {"IDENTIFICADOR", identificador},
         {"CHAVE", chave},
         {"SITUACAO", s.situacao},
         {"ENVIO", jsonEnvio},
         {"RETORNO", retorno},
         {"MENSAGEM", mensagemRetorno},
         {"RESOLVE", s.resolve}});
    // The pointer and last message move only when this row closed no earlier one; a retry that
    // resolves an open row leaves them as they were.
    if (resolvidas.rowsAffected == 0)
        Conexao->execute(" UPDATE KOVRA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :PONTEIRO, "
                         "        ULTIMA_MENSAGEM = :MENSAGEM WHERE ID_INTEGRACAO_RECURSO = :ID ",
                         {{"PONTEIRO", db::formatDateTime(agora)}, {"MENSAGEM", s.mensagemRecurso}, {"ID", idRecurso}});
    tx.commit();
}

// AOperacao chooses the HTTP verb and AMetodoLog the word in the log, so the two may differ.
// AServico is both the end of the address and the procedure name used to find the log's resource;
// Aid_integracao is the log key. With AJsonRetorno "N" the reply is judged and only "OK" or an
// error comes out in the usual case; otherwise the reply text is returned.
std::string TConexao::RequestJson(const std::string& ANomeApi, const std::string& AOperacao,
                                  const std::string& AServico, const std::string& Aid_integracao,
                                  const JsonValue& AJson, int& AStatusCode, const std::string& AMetodoLog,
                                  const std::string& AJsonRetorno)
{
    const std::string corpo = AJson.toString();
    const int codigo = RetornaCodigoOperacao(AOperacao);
    const int codigoLog = RetornaCodigoOperacao(AMetodoLog);

    const Api api = LocalizaApi(ANomeApi);
    if (!api.encontrada || api.url.empty())
        return RetornaJsonErro("URL API não informado.");
    const QUrl url(QString::fromStdString(api.url + "/" + AServico), QUrl::StrictMode);
    // A valid address can still lack a host: "localhost:8080/x" parses with "localhost" as its
    // scheme, and is turned away here.
    if (!url.isValid() || url.host().isEmpty())
        return RetornaJsonErro("URL API inválido: " + api.url);

    // The credentials live for this request only.
    Ocultador oculta;
    HttpRequest pedido;
    {
        auto rs = Conexao->execute(" SELECT TRIM(USUARIO), TRIM(SENHA) FROM KOVRA_MAT.INTEGRACAO_API "
                                   "  WHERE ID_INTEGRACAO_API = :ID ",
                                   {{"ID", api.id}});
        // A NULL column is not text and reads as an empty string; when user and password are both
        // empty the request goes without an authorization header.
        const auto texto = [](const db::Value& v) {
            return v.isText() ? std::get<std::string>(v.storage()) : std::string();
        };
        std::string usuario = rs.rows.empty() ? std::string() : texto(rs.rows[0][0]);
        std::string senha = rs.rows.empty() ? std::string() : texto(rs.rows[0][1]);
        if (!usuario.empty() || !senha.empty()) {
            // Basic credentials travel only encrypted, or to this machine.
            if (url.scheme().compare("https", Qt::CaseInsensitive) != 0 && !isLoopback(url)) {
                apaga(senha);
                return RetornaJsonErro("A API " + api.nome +
                                       " usa um endereço sem criptografia (http) para "
                                       "outro servidor: as credenciais não são enviadas. Informe um endereço https.");
            }
            QByteArray credencial = QByteArray::fromStdString(usuario + ":" + senha).toBase64();
            pedido.authorization = "Basic " + credencial;
            // Both the encoded form and the password itself are registered, and this must happen
            // before the two are wiped below.
            oculta.adiciona(credencial.toStdString());
            oculta.adiciona(senha, 4);
            apaga(credencial);
        }
        apaga(senha);
    }

    std::string resposta;
    std::optional<FalhaTroca> falha;
    // The returns above leave AStatusCode as the caller passed it and write no log; from here on
    // it is set by the outcome.
    AStatusCode = 0;
    const bool envia = codigo == 0 || codigo == 1 || codigo == 3;
    std::optional<HttpOutcome> troca;
    if (envia) {
        pedido.method = codigo == 0 ? "POST" : codigo == 1 ? "PUT" : "DELETE";
        pedido.url = url;
        pedido.body = QByteArray::fromStdString(corpo);
        HttpExchange http(opcoes_.http, opcoes_.scheduler, opcoes_.aguardando);
        troca = http.send(pedido);
    }
    // Wiped only after send, which needs the header.
    apaga(pedido.authorization);

    // Error statuses are returned as text, not raised, so a caller has to look at AStatusCode. The
    // log row carries the status and the sent body, with an empty reply and message.
    if (troca && troca->kind == HttpOutcome::Kind::Reply && (troca->status < 200 || troca->status > 299)) {
        // The server answered with an error status: its text is the result.
        AStatusCode = troca->status;
        std::string erro = oculta(troca->body.toStdString());
        std::string resultado;
        // A blank body still yields a readable text: status 500 with the reason "Internal Server
        // Error" gives the message "500 : Internal Server Error".
        if (text::trim(erro).empty())
            resultado = AStatusCode == 403
                            ? RetornaJsonErro("403 : Permissão negada")
                            : RetornaJsonErro(std::to_string(AStatusCode) + " : " + troca->reason.toStdString());
        else
            resultado = cortaTexto(erro, kMaximoTextoOperador);
        GravaLogIntegracao(api, AServico, codigoLog, AStatusCode, Aid_integracao, corpo, "", "");
        return resultado;
    }

    // No reply arrived. A refused connection keeps its own code so that the log can tell it from
    // other transport errors, which are filed as 404.
    if (troca && troca->kind != HttpOutcome::Kind::Reply) {
        falha = FalhaTroca{troca->kind == HttpOutcome::Kind::Refused ? kConexaoRecusada : 404,
                           oculta(troca->error.toStdString()), std::nullopt};
    } else {
        if (troca) {
            AStatusCode = troca->status;
            resposta = oculta(troca->body.toStdString());
        }
        const std::string de = "\"mensagem\"";
        // Renames the first quoted "mensagem", so a reply using that key passes the test below and
        // is read through "message".
        if (const auto p = resposta.find(de); p != std::string::npos)
            resposta.replace(p, de.size(), "\"message\"");
        // This is a plain text search, not a parse: both words may stand anywhere in the reply,
        // even nested. Codes 2 and 4 send nothing, so their empty text fails here and ends in the
        // raise.
        if (resposta.find("status") != std::string::npos && resposta.find("message") != std::string::npos) {
            GravaLogIntegracao(api, AServico, codigoLog, AStatusCode, Aid_integracao, corpo, resposta, "");
            if (AJsonRetorno != "N")
                return cortaTexto(resposta, kMaximoTextoOperador);
            QJsonParseError erro{};
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(resposta), &erro);
            // The exchange is already logged under its HTTP status. A failure found from here on
            // adds a second row with 404, which stays open.
            if (!doc.isObject()) {
                falha =
                    FalhaTroca{404, "Resposta do servidor não é um objeto JSON: " + erro.errorString().toStdString(),
                               std::nullopt};
            } else {
                const QJsonObject o = doc.object();
                // The word was found in the text but not as a top-level key, so there is nothing
                // to judge and the reply goes back as it is.
                if (!o.contains("status"))
                    return cortaTexto(resposta, kMaximoTextoOperador);
                // Only the exact string "OK" counts as success; "ok" or a number is treated as a
                // refusal.
                if (o.value("status") == QJsonValue("OK"))
                    return "OK";
                // A refusal without its reason would reach the operator blank: the reply says more.
                std::string motivo = textoJson(o.value("message"));
                falha =
                    FalhaTroca{404, cortaTexto(motivo.empty() ? resposta : motivo, kMaximoTextoOperador), std::nullopt};
            }
        } else {
            falha = FalhaTroca{404, kForaDoPadrao, resposta};
        }
    }

    // A failed exchange: logged, then raised with its message.
    const std::string resultado = falha->retornoMantido ? *falha->retornoMantido : RetornaJsonErro(falha->mensagem);
    // Set before the throw, so a caller that catches the error can still read the status.
    AStatusCode = falha->status;
    // An unexpected reply is logged as received with the error as its message; other failures log
    // the JSON error text for both. The log is written before the raise, which would otherwise
    // skip it.
    GravaLogIntegracao(api, AServico, codigoLog, falha->status, Aid_integracao, corpo, resultado,
                       falha->retornoMantido ? falha->mensagem : std::string());
    throw OperatorError(falha->mensagem);
}

} // namespace kovra::reception::webhook
