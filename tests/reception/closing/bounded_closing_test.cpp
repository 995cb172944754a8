// Closing against a service whose reply has no bound: a 16 MiB reply and an endless stream each end
// the closing well before the deadline, with the too-large message, the memory held small, the log
// row cut, and the reception left open as any failed publication leaves it.
#include "closing_fixture.h"

#include "support/memory_peak.h"

#include <QElapsedTimer>

#include <cstdlib>

using namespace kovra;
using namespace kovra::test;

namespace {

struct Resposta {
    const char* nome;
    qint64 tamanho; // -1: without end
};
void PrintTo(const Resposta& r, std::ostream* os) { *os << r.nome; }

class BoundedClosing : public ClosingFixture, public ::testing::WithParamInterface<Resposta> {
protected:
    void SetUp() override
    {
        ClosingFixture::SetUp();
        ::setenv("KOVRA_WEBHOOK_DEADLINE", "20", 1);
    }
    void TearDown() override
    {
        ::unsetenv("KOVRA_WEBHOOK_DEADLINE");
        ClosingFixture::TearDown();
    }
};

TEST_P(BoundedClosing, EndsTheClosingWithinTheDeadlineAsAFailure)
{
    const qint64 tamanho = GetParam().tamanho;
    responder.setScript([&](const host::WebhookRequest&) { return host::WebhookReply::stream(200, tamanho, -1); });
    mostraLista();
    const PicoMemoria pico;
    QElapsedTimer relogio;
    relogio.start();
    const auto textos = clica();
    EXPECT_LT(relogio.elapsed(), 20000) << "the deadline, not the limit, ended it";
    EXPECT_EQ(textos, (std::vector<std::string>{
                          reception::kMsgConfirmaEncerramento, reception::MensagemPalletsAbertos({9301}),
                          std::string(reception::kMsgErroWebhook) +
                              "A resposta do servidor excede o limite de 1024 KiB (KOVRA_WEBHOOK_MAX_REPLY_KB) e não "
                              "foi lida."}));
    if (const auto subida = pico.subidaMiB()) {
        EXPECT_LT(*subida, 96) << "MiB held while a reply was refused at 1 MiB";
    }
    // The failure path: open, nothing of the closing written or pending, one unresolved log row.
    EXPECT_FALSE(fechada());
    EXPECT_FALSE(lista->MainTable->updatesPending());
    EXPECT_TRUE(lista->MainTable->fieldByName("Data Encerramento").isNull());
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9300|Integração Pendente (Cliente)|1|-"}));
    EXPECT_LT(scalar("SELECT LENGTH(JSON_RETORNO) FROM KOVRA_MAT.INTEGRACAO_LOG").number().value_or(1e9), 1000);
}

const Resposta kRespostas[] = {{"SixteenMiB", qint64{16} * 1024 * 1024}, {"EndlessStream", -1}};
INSTANTIATE_TEST_SUITE_P(Replies, BoundedClosing, ::testing::ValuesIn(kRespostas),
                         [](const ::testing::TestParamInfo<Resposta>& i) { return std::string(i.param.nome); });

} // namespace
