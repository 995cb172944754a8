// kovra-host webhook-responder over TLS: the client, trusting the authority the command made,
// publishes a reception; the command prints the request with its credentials masked and answers OK.
#include "webhook_fixture.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

class ResponderCommand : public WebhookFixture {};

// Reads the process's output until a line starting with prefix (bounded).
QString linhaCom(QProcess& p, QString& saida, const QString& prefix)
{
    QDeadlineTimer prazo(20000);
    for (;;) {
        saida += QString::fromUtf8(p.readAllStandardOutput()); // what an event loop may have read already
        for (const QString& l : saida.split('\n'))
            if (l.startsWith(prefix) && saida.contains(l + "\n"))
                return l.mid(prefix.size()).trimmed();
        if (prazo.hasExpired() || !p.waitForReadyRead(static_cast<int>(prazo.remainingTime())))
            return {};
    }
}

TEST_F(ResponderCommand, PrintsTheRequestWithTheCredentialsMaskedAndAnswersOk)
{
    QTemporaryDir pasta;
    QProcess p;
    p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
    p.setArguments({"webhook-responder", "--port", "0", "--tls", "--pki", pasta.filePath("pki")});
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
    QString saida;
    const QString ca = linhaCom(p, saida, "ca-file:");
    const QString endereco = linhaCom(p, saida, "listening:");
    ASSERT_FALSE(ca.isEmpty()) << saida.toStdString() << p.readAllStandardError().toStdString();
    ASSERT_TRUE(endereco.startsWith("https://127.0.0.1:")) << saida.toStdString();
    aponta(endereco.toStdString());

    OpcoesConexao o = opcoes();
    o.http.arquivoCa = ca;
    TRecebimentoProdutos r(o);
    EXPECT_EQ(r.Post_RecebimentoProdutos("9100", "N", "I", "N"), "OK");
    EXPECT_EQ(coluna("JSON_RETORNO"), R"({"status":"OK","message":"Recebido: insert"})");

    const QString corpo = linhaCom(p, saida, "{\"documento\":");
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    saida += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(saida.contains("POST /webhooks/recebimento-produtos HTTP/1.1\n")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("Authorization: Basic ****\n")) << saida.toStdString();
    EXPECT_FALSE(corpo.isEmpty()) << saida.toStdString();
    const QByteArray base64 = QByteArray::fromStdString(std::string(kUsuario) + ":" + kSenha).toBase64();
    EXPECT_FALSE(saida.contains(kSenha));
    EXPECT_FALSE(saida.contains(QString::fromLatin1(base64)));
    EXPECT_FALSE(QFile::exists(pasta.filePath("pki/ca.key"))) << "the authority's key is not kept";
}

} // namespace
} // namespace kovra::test
