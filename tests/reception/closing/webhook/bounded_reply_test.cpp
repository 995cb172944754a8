// A server's reply read within bounds: a reply above the size limit (announced, or found while
// reading, or without end) is refused with its own message and logged as a failed exchange; a reply
// still coming at the overall deadline ends there, said as such; a long text the service sends is
// logged and shown cut, saying so.
#include "webhook_fixture.h"

#include "reception/closing/webhook/bounded_text.h"
#include "support/memory_peak.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

using reception::webhook::cortaTexto;
using reception::webhook::HttpSettings;

constexpr qint64 k16MiB = qint64{16} * 1024 * 1024;
const std::string kGrandeDemais =
    "A resposta do servidor excede o limite de 1024 KiB (KOVRA_WEBHOOK_MAX_REPLY_KB) e não foi lida";

std::string erro(const std::string& m) { return R"({"errorCode":"404","status":"Erro","message":")" + m + "\"}"; }

struct Grande {
    const char* nome;
    int status;
    qint64 tamanho;  // -1: without end
    qint64 anuncia;  // Content-Length (-1: none)
    std::string fim; // how the message ends
};
void PrintTo(const Grande& g, std::ostream* os) { *os << g.nome; }

class OversizedReply : public WebhookFixture, public ::testing::WithParamInterface<Grande> {};

TEST_P(OversizedReply, IsRefusedAtTheLimitWithItsMessageAndLogged)
{
    const Grande& g = GetParam();
    responder.setScript([&](const WebhookRequest&) { return WebhookReply::stream(g.status, g.tamanho, g.anuncia); });
    const PicoMemoria pico;
    const std::string resultado = publica();
    EXPECT_EQ(resultado, kGrandeDemais + g.fim);
    EXPECT_EQ(logs(), std::vector<std::string>{"INCLUSÃO|9100|Integração Pendente (Cliente)|1|-"});
    EXPECT_EQ(coluna("JSON_RETORNO"), erro(kGrandeDemais + g.fim));
    EXPECT_EQ(scheduler->pending(), 0u) << "no time-out or deadline outlived the request";
    if (const auto subida = pico.subidaMiB()) {
        EXPECT_LT(*subida, 96) << "MiB held for a reply refused at 1 MiB";
    }
}

const Grande kGrandes[] = {
    {"AnnouncedSixteenMiB", 200, k16MiB, k16MiB, ": o servidor anunciou 16777216 bytes."},
    {"SixteenMiBWithoutLength", 200, k16MiB, -1, "."},
    {"EndlessStream", 200, -1, -1, "."},
    {"EndlessErrorPage", 500, -1, -1, "."},
};
INSTANTIATE_TEST_SUITE_P(Replies, OversizedReply, ::testing::ValuesIn(kGrandes),
                         [](const ::testing::TestParamInfo<Grande>& i) { return std::string(i.param.nome); });

class BoundedReply : public WebhookFixture {};

// A small compressed reply that inflates past the limit is the limit's refusal, not a reply of
// another shape: the limit counts what the reply holds, not what crossed the wire.
TEST_F(BoundedReply, ACompressedReplyInflatingPastTheLimitIsRefusedAtTheLimit)
{
    const QByteArray inicio = R"({"status":"OK","message":")";
    const QByteArray corpo = inicio + QByteArray(k16MiB, ' ') + "\"}";
    const QByteArray comprimido = qCompress(corpo, 9).mid(4); // the zlib stream of HTTP's "deflate"
    ASSERT_LT(comprimido.size(), 1024 * 1024) << "what crosses the wire is under the limit";
    responder.setScript([&](const WebhookRequest&) {
        WebhookReply r = WebhookReply::answer(200, comprimido);
        r.contentEncoding = "deflate";
        return r;
    });
    const PicoMemoria pico;
    EXPECT_EQ(publica(), kGrandeDemais + ".");
    EXPECT_EQ(logs(), std::vector<std::string>{"INCLUSÃO|9100|Integração Pendente (Cliente)|1|-"});
    if (const auto subida = pico.subidaMiB()) {
        EXPECT_LT(*subida, 96) << "MiB held for a reply refused at 1 MiB";
    }

    // Within the limit once inflated, the compressed reply is read as any other.
    const QByteArray pequeno = R"({"status":"OK","message":"Recebido )" + QByteArray(2000, ' ') + "\"}";
    responder.setScript([&](const WebhookRequest&) {
        WebhookReply r = WebhookReply::answer(200, qCompress(pequeno, 9).mid(4));
        r.contentEncoding = "deflate";
        return r;
    });
    EXPECT_EQ(publica(), "OK");
}

// The limit is the setting's: a reply of exactly that size is read, one byte more is not.
TEST_F(BoundedReply, AReplyOfTheLimitIsReadOneByteMoreIsNot)
{
    const QByteArray inicio = R"({"status":"OK","message":")";
    QByteArray resposta = inicio + QByteArray(4096 - inicio.size() - 2, 'a') + "\"}";
    ASSERT_EQ(resposta.size(), 4096);
    responder.setScript([&](const WebhookRequest&) { return WebhookReply::answer(200, resposta); });
    OpcoesConexao o = opcoes();
    o.http.tamanhoMaximoResposta = 4096;
    EXPECT_EQ(TRecebimentoProdutos(o).Post_RecebimentoProdutos("9100", "N", "I", "N"), "OK");
    resposta.insert(inicio.size(), 'a');
    EXPECT_EQ(TRecebimentoProdutos(o).Post_RecebimentoProdutos("9100", "N", "I", "N"),
              "A resposta do servidor excede o limite de 4 KiB (KOVRA_WEBHOOK_MAX_REPLY_KB) e não foi lida: o "
              "servidor anunciou 4097 bytes.");
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9100|Integração Concluida|0|-",
                                                "INCLUSÃO|9100|Integração Pendente (Cliente)|1|-"}));
}

// A server that keeps sending below the limit is stopped at the overall deadline, and the message
// says so (not that nothing came).
TEST_F(BoundedReply, AReplyStillComingAtTheDeadlineEndsThere)
{
    responder.setScript([&](const WebhookRequest&) {
        WebhookReply r = WebhookReply::stream(200, -1, -1);
        bool uma = false;
        r.onPiece = [this, uma](qint64) mutable {
            if (!uma)
                QTimer::singleShot(0, [this] { scheduler->advance(120s); });
            uma = true;
        };
        return r;
    });
    OpcoesConexao o = opcoes();
    o.http.tempoLimite = 3600s; // progress never stops: only the deadline can end it
    o.http.prazoTotal = 120s;
    o.http.tamanhoMaximoResposta = qint64(1) << 40;
    TRecebimentoProdutos r(o);
    const std::string m = "Prazo total de 120 s esgotado antes do fim da resposta do servidor.";
    EXPECT_EQ(r.Post_RecebimentoProdutos("9100", "N", "I", "N"), m);
    EXPECT_EQ(logs(), std::vector<std::string>{"INCLUSÃO|9100|Integração Pendente (Cliente)|1|-"});
    EXPECT_EQ(coluna("JSON_RETORNO"), erro(m));
    EXPECT_EQ(scheduler->pending(), 0u);
}

// The service's long texts: the operator sees their beginning, the log keeps more, both say they
// were cut and how long the text was; no character is split.
TEST_F(BoundedReply, LongTextsAreLoggedAndShownCutSayingSo)
{
    std::string motivo;
    for (int i = 0; i < 100000; ++i)
        motivo += "ç"; // two bytes each
    const std::string resposta = R"({"status":"Erro","message":")" + motivo + "\"}";
    int vez = 0;
    responder.setScript([&](const WebhookRequest&) {
        return vez++ == 0 ? WebhookReply::answer(200, QByteArray::fromStdString(resposta))
                          : WebhookReply::answer(500, QByteArray::fromStdString(motivo));
    });
    const std::string mostrado = publica();
    EXPECT_EQ(mostrado, cortaTexto(motivo, 1024));
    EXPECT_EQ(mostrado.substr(0, 1024), motivo.substr(0, 1024));
    EXPECT_NE(mostrado.find("[... texto cortado: 1024 de 200000 bytes]"), std::string::npos);
    const std::string registrado = coluna("JSON_RETORNO", 0);
    EXPECT_EQ(registrado, cortaTexto(resposta, std::size_t{64} * 1024));
    EXPECT_NE(registrado.find("texto cortado: 65536 de 200030 bytes]"), std::string::npos);
    EXPECT_EQ(coluna("MENSAGEM_RETORNO", 0), registrado);
    EXPECT_EQ(coluna("JSON_RETORNO", 1), erro(cortaTexto(motivo, 1024)));

    // An error page: shown cut as well.
    EXPECT_EQ(publica(), cortaTexto(motivo, 1024));
    EXPECT_EQ(logs().size(), 3u);
}

TEST(WebhookText, CutsAtACharacterAndSaysHowMuch)
{
    EXPECT_EQ(cortaTexto("abc", 3), "abc");
    EXPECT_EQ(cortaTexto("abcd", 3), "abc [... texto cortado: 3 de 4 bytes]");
    EXPECT_EQ(cortaTexto("aç", 2), "a [... texto cortado: 1 de 3 bytes]");
    EXPECT_EQ(cortaTexto("a€b", 3), "a [... texto cortado: 1 de 5 bytes]");
}

// The limits are deployment settings: a deadline in seconds and the reply's size in KiB.
TEST(WebhookSettings, DeadlineAndReplyLimitFromTheEnvironment)
{
    struct Restaura {
        ~Restaura()
        {
            ::unsetenv(HttpSettings::kPrazoTotal);
            ::unsetenv(HttpSettings::kTamanhoMaximo);
        }
    } restaura;
    ::unsetenv(HttpSettings::kPrazoTotal);
    ::unsetenv(HttpSettings::kTamanhoMaximo);
    EXPECT_EQ(HttpSettings::fromEnvironment().prazoTotal, std::chrono::seconds(120));
    EXPECT_EQ(HttpSettings::fromEnvironment().tamanhoMaximoResposta, 1024 * 1024);
    ::setenv(HttpSettings::kPrazoTotal, " 45 ", 1);
    ::setenv(HttpSettings::kTamanhoMaximo, "64", 1);
    EXPECT_EQ(HttpSettings::fromEnvironment().prazoTotal, std::chrono::seconds(45));
    EXPECT_EQ(HttpSettings::fromEnvironment().tamanhoMaximoResposta, 64 * 1024);
    for (const char* nome : {HttpSettings::kPrazoTotal, HttpSettings::kTamanhoMaximo}) {
        for (const char* ruim : {"abc", "0", "-1", "2.5", "99999999"}) {
            ::setenv(nome, ruim, 1);
            try {
                HttpSettings::fromEnvironment();
                ADD_FAILURE() << nome << "=" << ruim << " was accepted";
            } catch (const OperatorError& e) {
                EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
            }
        }
        ::setenv(nome, "10", 1);
    }
}

} // namespace
} // namespace kovra::test
