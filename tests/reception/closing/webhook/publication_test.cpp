// Publishing a reception: the document on the wire, the request's form, where it may go, which API
// row answers for the name, the log's resolution chain and the credentials' secrecy.
#include "webhook_fixture.h"

#include "platform/ui/habilita.h"

#include <QWidget>

#include <cstdlib>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

const char* const kGolden =
    R"({"documento":"RecebimentoProdutos","operacao":"insert","id_integracao":9100,)"
    R"("dados":{"codigo_empresa":1,"id_recebimento":9100,"tipo_recepcao":"T","tipo_documento":"R",)"
    R"("documento":"800","serie":"1","cnpj":"12.345.678/0001-90","data":"2026-12-17 09:30:05",)"
    R"("itens":[{"codigo_produto":"A100","quantidade":1,"peso":7.25},)"
    R"({"codigo_produto":"B200","quantidade":2,"peso":16.4}]}})";

class Publication : public WebhookFixture {};

TEST_F(Publication, ClosingPostsTheGoldenDocumentWithItsHeaders)
{
    EXPECT_EQ(publica("I"), "OK");
    ASSERT_EQ(responder.requests().size(), 1u);
    const WebhookRequest& r = responder.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/webhooks/recebimento-produtos");
    EXPECT_EQ(r.body.toStdString(), kGolden);
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Content-Encoding"), "UTF-8");
    EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(r.header("Authorization"),
              "Basic " + QByteArray::fromStdString(std::string(kUsuario) + ":" + kSenha).toBase64());
    EXPECT_EQ(coluna("JSON_ENVIO"), kGolden);
    EXPECT_NEAR(scalar("SELECT TIMESTAMP_LOG FROM KOVRA_MAT.INTEGRACAO_LOG").number().value_or(0), agora, 1e-6);
    EXPECT_EQ(show(scalar("SELECT PONTEIRO_INTEGRACAO || '|' || ULTIMA_MENSAGEM FROM KOVRA_MAT.INTEGRACAO_RECURSO")),
              "17/12/2026 10:00:00|Integração OK");
}

// The log keeps the whole document and answer, however many products the reception has.
TEST_F(Publication, ALargeReceptionIsPublishedAndLoggedWhole)
{
    for (int i = 0; i < 150; ++i) {
        connection->execute("INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) "
                            "VALUES (:S, :C, 'Produto de teste')",
                            {{"S", 9500 + i}, {"C", "P" + std::to_string(1000 + i)}});
        connection->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, "
                            " ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, QUANTIDADE, PESO) "
                            " VALUES (:I, 9100, :P, :C, 1, 10.5)",
                            {{"I", 95000 + i}, {"P", 9500 + i}, {"C", 950000 + i}});
    }
    const std::string resposta = R"({"status":"OK","message":")" + std::string(6000, 'x') + "\"}";
    responder.setScript(
        [&](const WebhookRequest&) { return WebhookReply::answer(200, QByteArray::fromStdString(resposta)); });
    EXPECT_EQ(publica(), "OK");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_GT(responder.requests()[0].body.size(), 6000);
    EXPECT_EQ(coluna("JSON_ENVIO"), responder.requests()[0].body.toStdString());
    EXPECT_EQ(coluna("JSON_RETORNO"), resposta);
}

TEST_F(Publication, ReopeningPostsADeleteLoggedAsExclusao)
{
    EXPECT_EQ(publica("D"), "OK");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].method, "POST");
    EXPECT_NE(responder.requests()[0].body.indexOf(R"("operacao":"delete")"), -1);
    EXPECT_EQ(logs(), std::vector<std::string>{"EXCLUSÃO|9100|Integração Concluida|0|-"});
}

TEST_F(Publication, AnAddressEndingInASlashGetsOneSeparator)
{
    aponta(responder, "/api/");
    EXPECT_EQ(publica(), "OK");
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_EQ(responder.requests()[0].target, "/api/webhooks/recebimento-produtos");
}

TEST_F(Publication, NothingIsSentOrLoggedWithoutAnAddressOrADocument)
{
    aponta(""); // the API without an address: not configured
    EXPECT_EQ(publica(), "OK");
    aponta(responder);
    EXPECT_EQ(publica("I", false, "9200"), "Recepção não localizada, verifique.");
    EXPECT_EQ(publica("I", false, "abc"), "Recepção não localizada, verifique.");
    connection->execute("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9100");
    EXPECT_EQ(publica(), "Não foi localizado item referente a recepção: 9100");
    EXPECT_TRUE(responder.requests().empty());
    EXPECT_TRUE(logs().empty());
}

// Operation letters of the generic client: the request's method and the log's word.
TEST_F(Publication, OperationLettersChooseTheMethod)
{
    TConexao conexao(opcoes());
    reception::webhook::JsonValue doc = reception::webhook::JsonValue::object();
    doc.set("documento", reception::webhook::JsonValue::string("Teste"));
    struct {
        const char* letra;
        const char* metodo;
    } casos[] = {{"I", "POST"}, {"U", "PUT"}, {"D", "DELETE"}};
    for (const auto& c : casos) {
        int status = 0;
        EXPECT_EQ(conexao.RequestJson("DolvantiWebhooks", c.letra, kServico, "1", doc, status, c.letra, "N"), "OK");
        EXPECT_EQ(status, 200);
        ASSERT_FALSE(responder.requests().empty());
        EXPECT_EQ(responder.requests().back().method, c.metodo) << c.letra;
        EXPECT_EQ(responder.requests().back().body, R"({"documento":"Teste"})") << c.letra;
    }
    // G and anything else send nothing; the empty answer is outside the standard.
    int status = 0;
    EXPECT_THROW(conexao.RequestJson("DolvantiWebhooks", "G", kServico, "1", doc, status, "G", "N"), OperatorError);
    EXPECT_EQ(responder.requests().size(), 3u);
    EXPECT_EQ(logs(), (std::vector<std::string>{
                          "INCLUSÃO|1|Integração Concluida|0|-", "ALTERAÇÃO|1|Integração Concluida|0|-",
                          "EXCLUSÃO|1|Integração Concluida|0|-", "CONSULTA|1|Integração Pendente (Cliente)|1|-"}));
    EXPECT_EQ(TConexao::RetornaOperacao("Delete"), "delete");
    EXPECT_EQ(TConexao::RetornaOperacao("I"), "insert");
    EXPECT_EQ(TConexao::RetornaOperacao(""), "update");
}

// A failed exchange stays unresolved until the next one of the same operation and key, which
// resolves it and leaves the resource's pointer as the failure set it.
TEST_F(Publication, TheNextExchangeResolvesAnEarlierFailure)
{
    int proxima = 500;
    responder.setScript([&](const WebhookRequest&) {
        return proxima == 200 ? WebhookReply::answer(200, R"({"status":"OK","message":"ok"})")
                              : WebhookReply::answer(proxima, "indisponível");
    });
    EXPECT_EQ(publica("I"), "indisponível");
    EXPECT_EQ(publica("D"), "indisponível"); // another operation word: its own chain
    const std::string ponteiro = "17/12/2026 10:00:00|Integração com pendências";
    const auto recurso = [&] {
        return show(scalar("SELECT PONTEIRO_INTEGRACAO || '|' || ULTIMA_MENSAGEM FROM KOVRA_MAT.INTEGRACAO_RECURSO"));
    };
    EXPECT_EQ(recurso(), ponteiro);
    agora += 1.0 / 24; // an hour later
    proxima = 200;
    EXPECT_EQ(publica("I"), "OK");
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9100|Integração Pendente (Servidor)|0|3",
                                                "EXCLUSÃO|9100|Integração Pendente (Servidor)|1|-",
                                                "INCLUSÃO|9100|Integração Concluida|0|-"}));
    EXPECT_EQ(recurso(), ponteiro) << "a resolving exchange leaves the pointer alone";
    // With nothing left to resolve, the pointer moves.
    EXPECT_EQ(publica("I"), "OK");
    EXPECT_EQ(recurso(), "17/12/2026 11:00:00|Integração OK");
}

TEST_F(Publication, TlsIsVerifiedAgainstTheConfiguredAuthority)
{
    ASSERT_TRUE(pki().ok()) << pki().error.toStdString();
    WebhookResponder seguro(pki().serverConfiguration());
    ASSERT_TRUE(seguro.listen());
    aponta(seguro);
    // Not trusted: the handshake fails, nothing reaches the service, the failure is logged.
    const std::string recusado = publica("I", false);
    EXPECT_NE(recusado, "OK");
    EXPECT_TRUE(seguro.requests().empty());
    EXPECT_EQ(logs(), std::vector<std::string>{"INCLUSÃO|9100|Integração Pendente (Cliente)|1|-"});
    // Trusted through the CA file setting.
    EXPECT_EQ(publica("I", true), "OK");
    ASSERT_EQ(seguro.requests().size(), 1u);
    EXPECT_EQ(seguro.requests()[0].body.toStdString(), kGolden);
    // A CA file that holds no certificate is an error of its own; nothing is sent.
    OpcoesConexao o = opcoes();
    o.http.arquivoCa = pki().keyFile + ".absent";
    TRecebimentoProdutos r(o);
    EXPECT_NE(r.Post_RecebimentoProdutos("9100", "N", "I", "N").find("não pôde ser lido"), std::string::npos);
    EXPECT_EQ(seguro.requests().size(), 1u);
}

TEST_F(Publication, CredentialsNeverTravelInTheClearToAnotherHost)
{
    aponta("http://192.0.2.10:8080/api"); // not this machine, not encrypted
    const std::string resultado = publica();
    EXPECT_NE(resultado.find("as credenciais não são enviadas"), std::string::npos) << resultado;
    EXPECT_TRUE(logs().empty());
    EXPECT_EQ(scheduler->pending(), 0u);
}

// The password and its Base64 form appear in no log row, result or output, even when the service
// echoes the Authorization header back.
TEST_F(Publication, ThePasswordIsNeverLoggedShownOrPrinted)
{
    int vez = 0;
    responder.setScript([&](const WebhookRequest& r) {
        const QByteArray eco = r.header("Authorization") + " " + QByteArray(kSenha);
        switch (vez++) {
        case 0:
            return WebhookReply::answer(200, R"({"status":"Erro","message":")" + eco + "\"}");
        case 1:
            return WebhookReply::answer(401, eco);
        default:
            return WebhookReply::answer(200, R"({"eco":")" + eco + "\"}");
        }
    });
    const std::string base64 = QByteArray::fromStdString(std::string(kUsuario) + ":" + kSenha).toBase64().toStdString();
    std::string resultados;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        resultados += publica() + "\n";
    const std::string saida = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(responder.requests().size(), 3u);
    EXPECT_EQ(responder.requests()[0].header("Authorization").toStdString(), "Basic " + base64);
    const std::string registrado = tudoRegistrado();
    EXPECT_EQ(logs().size(), 4u);
    for (const std::string& segredo : {std::string(kSenha), base64}) {
        EXPECT_EQ(registrado.find(segredo), std::string::npos) << registrado;
        EXPECT_EQ(resultados.find(segredo), std::string::npos) << resultados;
        EXPECT_EQ(saida.find(segredo), std::string::npos) << saida;
    }
    EXPECT_NE(resultados.find("****"), std::string::npos) << resultados;
}

// One API row answers for the name: the exact name wins, else the only one containing it; several
// are an error naming them (never "enabled" by one row and sent to another's address).
TEST_F(Publication, OneApiRowAnswersForTheName)
{
    connection->execute("UPDATE KOVRA_MAT.INTEGRACAO_API SET NOME = 'DolvantiWebhooks Produção', URL = :U, "
                        " USUARIO = 'kovra', SENHA = 'x' WHERE ID_INTEGRACAO_API = 1",
                        {{"U", "http://127.0.0.1:" + std::to_string(responder.port())}});
    EXPECT_EQ(publica(), "OK") << "the single API containing the name is the one used";
    connection->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) "
                        "VALUES (2, 'DolvantiWebhooks Teste', 'http://127.0.0.1:1')");
    EXPECT_EQ(publica(), "Mais de uma API de integração corresponde a \"DolvantiWebhooks\": DolvantiWebhooks "
                         "Produção, DolvantiWebhooks Teste. Verifique o cadastro de integrações.");
    connection->execute("INSERT INTO KOVRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) "
                        "VALUES (3, 'DOLVANTIWEBHOOKS', NULL)");
    EXPECT_EQ(publica(), "OK") << "the exact name wins: without an address it is not configured";
    EXPECT_EQ(responder.requests().size(), 1u);
}

// The exchange says when its wait begins and ends; the window the list hands it disables itself
// meanwhile, and one already disabled stays so.
TEST_F(Publication, TheWindowIsDisabledWhileTheRequestRuns)
{
    for (const bool habilitadaAntes : {true, false}) {
        SCOPED_TRACE(habilitadaAntes ? "enabled" : "disabled before");
        QWidget janela;
        janela.setEnabled(habilitadaAntes);
        bool habilitadaDurante = true;
        responder.setScript([&](const WebhookRequest&) {
            habilitadaDurante = janela.isEnabled();
            return WebhookReply::answer(200, R"({"status":"OK","message":"ok"})");
        });
        std::vector<bool> avisos;
        OpcoesConexao o = opcoes();
        o.aguardando = [&avisos, desabilita = ui::DesabilitaDuranteEspera(&janela)](bool aguardando) {
            avisos.push_back(aguardando);
            desabilita(aguardando);
        };
        TRecebimentoProdutos r(o);
        EXPECT_EQ(r.Post_RecebimentoProdutos("9100", "N", "I", "N"), "OK");
        EXPECT_FALSE(habilitadaDurante);
        EXPECT_EQ(janela.isEnabled(), habilitadaAntes);
        EXPECT_EQ(avisos, (std::vector<bool>{true, false}));
    }
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

using reception::webhook::HttpSettings;

// The deployment settings: time-out in seconds (30 by default; anything else than 1..3600 is refused
// with the setting's name) and the optional CA file.
TEST(WebhookSettings, ReadFromTheEnvironment)
{
    struct Restaura {
        ~Restaura()
        {
            ::unsetenv(HttpSettings::kTempoLimite);
            ::unsetenv(HttpSettings::kArquivoCa);
        }
    } restaura;
    ::unsetenv(HttpSettings::kTempoLimite);
    ::unsetenv(HttpSettings::kArquivoCa);
    EXPECT_EQ(HttpSettings::fromEnvironment().tempoLimite, std::chrono::seconds(30));
    EXPECT_TRUE(HttpSettings::fromEnvironment().arquivoCa.isEmpty());
    ::setenv(HttpSettings::kTempoLimite, " 5 ", 1);
    ::setenv(HttpSettings::kArquivoCa, "/etc/kovra/ca.pem", 1);
    EXPECT_EQ(HttpSettings::fromEnvironment().tempoLimite, std::chrono::seconds(5));
    EXPECT_EQ(HttpSettings::fromEnvironment().arquivoCa, "/etc/kovra/ca.pem");
    for (const char* ruim : {"abc", "0", "-1", "3601", "2.5"}) {
        ::setenv(HttpSettings::kTempoLimite, ruim, 1);
        try {
            HttpSettings::fromEnvironment();
            ADD_FAILURE() << ruim << " was accepted";
        } catch (const OperatorError& e) {
            EXPECT_NE(std::string(e.what()).find("KOVRA_WEBHOOK_TIMEOUT"), std::string::npos);
        }
    }
}

} // namespace
} // namespace kovra::test
