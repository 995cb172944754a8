// The webhook's answers: what the service (or the network) does → what the closing flow is told and
// which log rows are written.
#include "webhook_fixture.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

// Expected for {"ok":true}, while the WordsWithoutStatusKey row, whose body holds "status" only as
// a value, gets its own body back instead.
const std::string kForaDoPadrao = "Atenção Json fora do padrão esperado pelo Dolvanti ERP! Campos esperados: "
                                  "status e message, por favor verifique!";

// Only Responde uses the status and corpo of a row. Fecha drops the connection unanswered, Para
// accepts the request and stays silent, and PortaFechada points the client at a port where nothing
// listens.
enum class Servidor { Responde, Fecha, Para, PortaFechada };

// One row of the table. A resultado ending in '*' is compared only up to the star, so a bare "*"
// accepts any text, still subject to the later check on failures. linhas is compared whole, so the
// order and number of log rows matter.
struct Caso {
    const char* nome;
    Servidor servidor;
    int status;
    const char* corpo;
    std::string resultado;           // what Post_RecebimentoProdutos returns
    std::vector<std::string> linhas; // situacao|resolve of each log row
    std::string retornoUltima;       // json_retorno of the last row ("*": not checked)
};

// googletest finds this by argument-dependent lookup and prints the row's name on a failure,
// instead of a dump of the struct's bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// The message is pasted in unescaped, so a caller must pass text already escaped for JSON, as the
// ConnectionRefused row does with \\r\\n. The errorCode is 404 in every case, also for an answer
// of 403 or 302.
std::string erro(const std::string& m) { return R"({"errorCode":"404","status":"Erro","message":")" + m + "\"}"; }

class WebhookTable : public WebhookFixture, public ::testing::WithParamInterface<Caso> {};

TEST_P(WebhookTable, ResultAndLogRows)
{
    const Caso& c = GetParam();
    responder.setScript([&](const WebhookRequest&) {
        switch (c.servidor) {
        case Servidor::Fecha:
            return WebhookReply::close();
        case Servidor::Para:
            // The client waits on its event loop: the time-out falls due once the request is here.
            QTimer::singleShot(0, [this] { scheduler->advance(30s); });
            // Returned before the zero timer can fire, since that needs the event loop again, so
            // the request is already stalled when 30 s pass on the scheduler.
            return WebhookReply::stall();
        default:
            return WebhookReply::answer(c.status, c.corpo);
        }
    });
    if (c.servidor == Servidor::PortaFechada)
        aponta("http://127.0.0.1:" + std::to_string(WebhookResponder::closedPort()));
    else
        aponta(responder);

    const std::string resultado = publica("I");

    // back() needs a non-empty resultado, so a new row must give at least "*".
    if (c.resultado.back() == '*') {
        EXPECT_EQ(resultado.substr(0, c.resultado.size() - 1), c.resultado.substr(0, c.resultado.size() - 1));
    } else {
        EXPECT_EQ(resultado, c.resultado);
    }
    // For ClosedWithoutReply this is the only check on the result: some text must come back, and
    // it must not read as success.
    if (c.resultado != "OK") {
        EXPECT_TRUE(!resultado.empty() && resultado != "OK") << resultado;
    }
    std::vector<std::string> linhas;
    for (const auto& l : logs()) {
        // identificador|chave|situacao|resolve|id_resolve → situacao|resolve
        const auto a = l.find('|', l.find('|') + 1) + 1;
        // In "INCLUSÃO|9100|Integração Concluida|0|55", a is the position after the second bar and
        // b that of the fourth, which leaves "Integração Concluida|0".
        const auto b = l.find('|', l.find('|', a) + 1);
        linhas.push_back(l.substr(a, b - a));
        EXPECT_EQ(l.substr(0, a), "INCLUSÃO|9100|");
    }
    EXPECT_EQ(linhas, c.linhas);
    if (c.retornoUltima != "*") {
        // Rows are counted from zero, so two expected rows read the column at index 1.
        EXPECT_EQ(coluna("JSON_RETORNO", static_cast<int>(c.linhas.size()) - 1), c.retornoUltima);
    }
    if (c.servidor == Servidor::Fecha) {
        // Qt's HTTP client sends a request again once when the connection drops before any answer.
        EXPECT_GE(responder.requests().size(), 1u);
    } else if (c.servidor != Servidor::PortaFechada) {
        // Exactly one request, so neither a refusal nor a time-out makes the client send again. A
        // closed port is left out because the responder never sees that request.
        EXPECT_EQ(responder.requests().size(), 1u);
    }
    EXPECT_EQ(scheduler->pending(), 0u) << "the time-out outlived its request";
}

// A 200 that refuses with a status key leaves two rows, the delivery as concluded and then the
// refusal as pending at the client; the other failures leave one. The array is initialised at run
// time in file order, so kForaDoPadrao has to stay above it.
const Caso kCasos[] = {
    {"Ok",
     Servidor::Responde,
     200,
     R"({"status":"OK","message":"recebido"})",
     "OK",
     {"Integração Concluida|0"},
     R"({"status":"OK","message":"recebido"})"},
    {"MensagemBecomesMessage",
     Servidor::Responde,
     200,
     R"({"status":"OK","mensagem":"recebido"})",
     "OK",
     {"Integração Concluida|0"},
     R"({"status":"OK","message":"recebido"})"},
    {"CreatedIsOk",
     Servidor::Responde,
     201,
     R"({"status":"OK","message":"criado"})",
     "OK",
     {"Integração Concluida|0"},
     "*"},
    {"LowerCaseOkRefused",
     Servidor::Responde,
     200,
     R"({"status":"ok","message":"x"})",
     "x",
     {"Integração Concluida|0", "Integração Pendente (Cliente)|1"},
     erro("x")},
    {"ServiceRefuses",
     Servidor::Responde,
     200,
     R"({"status":"Erro","message":"Documento duplicado"})",
     "Documento duplicado",
     {"Integração Concluida|0", "Integração Pendente (Cliente)|1"},
     "*"},
    {"RefusalWithoutReason",
     Servidor::Responde,
     200,
     R"({"status":"Erro","message":""})",
     R"({"status":"Erro","message":""})",
     {"Integração Concluida|0", "Integração Pendente (Cliente)|1"},
     "*"},
    {"WordsWithoutStatusKey",
     Servidor::Responde,
     200,
     R"({"message":"x","info":"status"})",
     R"({"message":"x","info":"status"})",
     {"Integração Concluida|0"},
     "*"},
    {"OutsideTheStandard",
     Servidor::Responde,
     200,
     R"({"ok":true})",
     kForaDoPadrao,
     {"Integração Pendente (Cliente)|1"},
     R"({"ok":true})"},
    {"ServerError",
     Servidor::Responde,
     500,
     R"({"status":"Erro","message":"banco fora"})",
     R"({"status":"Erro","message":"banco fora"})",
     {"Integração Pendente (Servidor)|1"},
     "<null>"},
    {"ForbiddenBlank",
     Servidor::Responde,
     403,
     "",
     erro("403 : Permissão negada"),
     {"Integração Pendente (Cliente)|1"},
     "<null>"},
    {"RedirectNotFollowed",
     Servidor::Responde,
     302,
     "",
     erro("302 : Found"),
     {"Integração Pendente (Cliente)|1"},
     "<null>"},
    {"UnprocessableIsUnknown",
     Servidor::Responde,
     422,
     "campo inválido",
     "campo inválido",
     {"ERRO DESCONHECIDO|1"},
     "<null>"},
    {"Status512IsUnknown", Servidor::Responde, 512, "x", "x", {"ERRO DESCONHECIDO|1"}, "<null>"},
    {"ConnectionRefused",
     Servidor::PortaFechada,
     0,
     "",
     "Socket Error # 10061\r\nConnection refused.",
     {"Conexão Recusada (Servidor não está online)|1"},
     erro("Socket Error # 10061\\r\\nConnection refused.")},
    {"ClosedWithoutReply", Servidor::Fecha, 0, "", "*", {"Integração Pendente (Cliente)|1"}, "*"},
    {"TimeOut",
     Servidor::Para,
     0,
     "",
     "Tempo limite de 30 s esgotado sem resposta do servidor.",
     {"Integração Pendente (Cliente)|1"},
     erro("Tempo limite de 30 s esgotado sem resposta do servidor.")},
};

// The row names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, WebhookTable, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace kovra::test
