#include "reception/closing/webhook/http_exchange.h"

#include "platform/db/errors.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <cstdlib>
#include <string>

namespace kovra::reception::webhook {

HttpSettings HttpSettings::fromEnvironment()
{
    HttpSettings s;
    if (const char* v = std::getenv(kTempoLimite); v && *v) {
        bool ok = false;
        const int segundos = QString::fromUtf8(v).trimmed().toInt(&ok);
        if (!ok || segundos <= 0 || segundos > 3600)
            throw OperatorError(std::string("O tempo limite do webhook (") + kTempoLimite +
                                ") deve ser um número de segundos entre 1 e 3600.");
        s.tempoLimite = std::chrono::seconds(segundos);
    }
    if (const char* v = std::getenv(kArquivoCa); v && *v)
        s.arquivoCa = QString::fromLocal8Bit(v);
    return s;
}

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

HttpExchange::HttpExchange(HttpSettings settings, std::shared_ptr<Scheduler> scheduler, QPointer<QWidget> janela)
    : settings_(std::move(settings)), scheduler_(std::move(scheduler)), janela_(std::move(janela))
{
    if (!scheduler_)
        scheduler_ = std::make_shared<QtScheduler>();
}

HttpOutcome HttpExchange::send(const HttpRequest& request)
{
    HttpOutcome outcome;
    QNetworkRequest req(request.url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    req.setRawHeader("Content-Encoding", "UTF-8");
    req.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    req.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    if (!request.authorization.isEmpty())
        req.setRawHeader("Authorization", request.authorization);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(0); // the scheduler below keeps the time

    if (request.url.scheme().compare("https", Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!settings_.arquivoCa.isEmpty()) {
            const QList<QSslCertificate> extra = QSslCertificate::fromPath(settings_.arquivoCa, QSsl::Pem);
            if (extra.isEmpty()) {
                outcome.error = "O arquivo de certificados " + settings_.arquivoCa +
                                " não pôde ser lido ou não contém certificados.";
                return outcome;
            }
            tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
        }
        req.setSslConfiguration(tls);
    }

    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    QNetworkReply* reply = nullptr;
    if (request.method == "POST")
        reply = manager.post(req, request.body);
    else if (request.method == "PUT")
        reply = manager.put(req, request.body);
    else
        reply = manager.sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply> owned(reply);

    // The window stays disabled while the loop runs: paint and network events go on, the
    // operator's input to it is dropped.
    const bool disable = janela_ && janela_->isEnabled();
    if (disable)
        janela_->setEnabled(false);

    QEventLoop loop;
    bool timedOut = false;
    Scheduler::Id timer = 0;
    auto arm = [&] {
        if (timer)
            scheduler_->cancel(timer);
        timer = scheduler_->after(settings_.tempoLimite, [&] {
            timer = 0;
            timedOut = true;
            reply->abort();
        });
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64, qint64) {
        if (!timedOut)
            arm();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64) {
        if (!timedOut)
            arm();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    arm();
    if (!reply->isFinished())
        loop.exec();
    if (timer)
        scheduler_->cancel(timer);
    if (disable && janela_)
        janela_->setEnabled(true);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        outcome.kind = HttpOutcome::Kind::TimedOut;
        outcome.error = QString("Tempo limite de %1 s esgotado sem resposta do servidor.")
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(settings_.tempoLimite).count());
    } else if (status.isValid() && status.toInt() > 0) {
        outcome.kind = HttpOutcome::Kind::Reply;
        outcome.status = status.toInt();
        outcome.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        outcome.body = reply->readAll();
    } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
        outcome.kind = HttpOutcome::Kind::Refused;
        outcome.error = "Socket Error # 10061\r\nConnection refused.";
    } else {
        outcome.kind = HttpOutcome::Kind::Failed;
        outcome.error = reply->errorString();
    }
    return outcome;
}

} // namespace kovra::reception::webhook
