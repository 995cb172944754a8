// kovra-host webhook-responder --port N [--tls [--pki DIR]]
// An outside service for the reception webhook, on loopback: prints each request it receives (the
// Authorization header as "Basic ****") and answers {"status":"OK","message":"..."}. With --tls it
// makes a certificate authority and a server certificate for the run (in DIR, or in a private
// temporary folder) and prints the authority's file, which the client must trust
// (KOVRA_WEBHOOK_CA_FILE). Runs until it is stopped.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "webhook/webhook_pki.h"
#include "webhook/webhook_responder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace kovra::host {
namespace {

volatile std::sig_atomic_t g_stop = 0;
void stop(int) { g_stop = 1; }

// The request as printed: request line, headers (credentials masked), body.
std::string describe(const WebhookRequest& r)
{
    std::string out = r.method.toStdString() + " " + r.target.toStdString() + " " + r.version.toStdString() + "\n";
    for (const auto& [name, value] : r.headers) {
        QByteArray shown = value;
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            const qsizetype blank = value.indexOf(' ');
            shown = (blank > 0 ? value.left(blank) : QByteArray("?")) + " ****";
        }
        out += name.toStdString() + ": " + shown.toStdString() + "\n";
    }
    out += r.body.toStdString() + "\n";
    return out;
}

const std::vector<OptionSpec> kOptions{
    {"--port", "N", "listen on 127.0.0.1:N (0: any free port, printed)", true},
    {"--tls", "", "answer over TLS, with a certificate authority made for the run"},
    {"--pki", "DIR", "with --tls: keep the certificate authority and the certificate in DIR"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (!o.positional.empty() || !o.has("--port") || (o.has("--pki") && !o.has("--tls")))
        throw UsageError("give --port (--pki with --tls)");
    const int port = o.integer("--port", 0, 0, 65535); // 0: any free port (printed)

    CommandRun execucao(CommandRun::Kind::Console);

    std::optional<QTemporaryDir> temporary;
    QSslConfiguration tls;
    if (o.has("--tls")) {
        QString folder;
        if (o.has("--pki")) {
            folder = QString::fromStdString(o.value("--pki"));
            if (!QDir().mkpath(folder))
                throw std::runtime_error("cannot create " + o.value("--pki"));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            temporary.emplace();
            if (!temporary->isValid())
                throw std::runtime_error("cannot create a temporary folder");
            folder = temporary->path();
        }
        const WebhookPki pki = makeWebhookPki(folder);
        if (!pki.ok())
            throw std::runtime_error(pki.error.toStdString());
        tls = pki.serverConfiguration();
        if (tls.localCertificate().isNull())
            throw std::runtime_error("cannot load the server certificate made in " + folder.toStdString());
        std::cout << "ca-file: " << pki.caFile.toStdString() << std::endl;
    }

    WebhookResponder responder(tls);
    if (!responder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 responder.errorString().toStdString());
    responder.setScript([](const WebhookRequest& r) {
        std::cout << describe(r) << std::flush;
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        QString message = "Recebido";
        if (body.contains("operacao"))
            message += ": " + body.value("operacao").toString();
        // Written by hand: the service puts "status" first.
        const QByteArray quoted = QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        return WebhookReply::answer(200, R"({"status":"OK","message":)" + quoted + "}");
    });
    std::cout << "listening: " << (responder.tls() ? "https" : "http") << "://127.0.0.1:" << responder.port()
              << std::endl;
    // Stopped by SIGINT or SIGTERM: the loop ends, so that a temporary folder and its key go.
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &execucao.app(), [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    watch.start(100);
    return QCoreApplication::exec();
}

Command command{"webhook-responder", "", "print webhook requests and answer OK", kOptions, &run};

} // namespace
} // namespace kovra::host
