/*
 * Performs one HTTP request on Qt's network classes and blocks until it ends, reducing the result
 * to an HttpOutcome. HttpExchange::send runs a local event loop while two timers, an idle one and
 * a total one, and a size limit watch the reply. Whichever trips first sets its flag and aborts
 * the reply, which ends the loop; the flags are then read in a fixed order to choose the outcome.
 * The limits come from HttpSettings, which can be filled from environment variables.
 */
#include "reception/closing/webhook/http_exchange.h"

#include "platform/db/errors.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace kovra::reception::webhook {

namespace {

// A whole number setting between minimo and maximo; absent: nothing.
std::optional<int> numeroDoAmbiente(const char* nome, int minimo, int maximo, const std::string& oQue)
{
    const char* v = std::getenv(nome);
    // An empty variable counts as absent, but one holding only blanks does not: it fails the
    // conversion below and raises.
    if (!v || !*v)
        return std::nullopt;
    bool ok = false;
    // The whole text must be a number: " 30 " gives 30, while "30s" is refused.
    const int n = QString::fromUtf8(v).trimmed().toInt(&ok);
    if (!ok || n < minimo || n > maximo)
        throw OperatorError(oQue + " (" + nome + ") deve ser um número entre " + std::to_string(minimo) + " e " +
                            std::to_string(maximo) + ".");
    return n;
}

// Rounds down, so 1500 ms shows as 1; used for the messages only.
qint64 segundos(std::chrono::milliseconds t) { return std::chrono::duration_cast<std::chrono::seconds>(t).count(); }

} // namespace

HttpSettings HttpSettings::fromEnvironment()
{
    // Starts from the defaults of HttpSettings; a variable that is absent leaves its default in
    // place.
    HttpSettings s;
    if (auto n = numeroDoAmbiente(kTempoLimite, 1, 3600, "O tempo limite do webhook em segundos"))
        s.tempoLimite = std::chrono::seconds(*n);
    if (auto n = numeroDoAmbiente(kPrazoTotal, 1, 3600, "O prazo total do webhook em segundos"))
        s.prazoTotal = std::chrono::seconds(*n);
    // The variable is in KiB and the field in bytes: 64 becomes 65536.
    if (auto n = numeroDoAmbiente(kTamanhoMaximo, 1, 1024 * 1024, "O tamanho máximo da resposta do webhook em KiB"))
        s.tamanhoMaximoResposta = qint64(*n) * 1024;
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

HttpExchange::HttpExchange(HttpSettings settings, std::shared_ptr<Scheduler> scheduler, AvisoEspera aguardando)
    : settings_(std::move(settings)), scheduler_(std::move(scheduler)), aguardando_(std::move(aguardando))
{
    // send uses the scheduler without testing it, so it must not stay null.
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
    // HTTP/2 replies carry no reason phrase, and outcome.reason is filled from it.
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect is not followed: a 302 comes back as an ordinary reply with its status, and the
    // body and credentials go to no other address.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(0); // the scheduler below keeps the time

    if (request.url.scheme().compare("https", Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // The file's certificates are added to the system's, not put in their place. If none can
        // be loaded, send returns before anything goes out and before aguardando_ is called.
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

    // At least 1, because Qt takes a read buffer size of 0 as unlimited and a threshold of -1 as
    // no check at all.
    const qint64 limite = std::max<qint64>(settings_.tamanhoMaximoResposta, 1);
    // A compressed reply is held to the limit as it inflates, not as it crosses the wire: past it,
    // the network side stops the inflating (of a reply far smaller than what it holds) itself.
    req.setDecompressedSafetyCheckThreshold(limite);

    QEventLoop loop;
    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    QNetworkReply* reply = nullptr;
    if (request.method == "POST")
        reply = manager.post(req, request.body);
    else if (request.method == "PUT")
        reply = manager.put(req, request.body);
    else
        reply = manager.sendCustomRequest(req, request.method, request.body);
    // Declared after manager so that it is destroyed first. The manager is the reply's parent and
    // would delete it too if it went first.
    std::unique_ptr<QNetworkReply> owned(reply);

    // The caller's window stays disabled while the loop runs: paint and network events go on, the
    // operator's input to it is dropped.
    if (aguardando_)
        aguardando_(true);

    // What waits unread in the reply stays small: the network side stops reading the socket there.
    reply->setReadBufferSize(std::min<qint64>(limite + 1, qint64{256} * 1024));
    bool timedOut = false;
    bool prazoEsgotado = false;
    bool cabecalho = false; // the reply's head arrived
    qint64 anunciado = -1;  // the Content-Length above the limit
    bool grandeDemais = false;
    QByteArray corpo;
    Scheduler::Id timer = 0;
    // Restarts the idle countdown. Progress in either direction calls it, so tempoLimite measures
    // silence, not the length of the exchange. The callback clears timer, as a fired timer needs
    // no cancelling, and sets its flag before abort, which can emit signals at once.
    auto arm = [&] {
        if (timer)
            scheduler_->cancel(timer);
        timer = scheduler_->after(settings_.tempoLimite, [&] {
            timer = 0;
            timedOut = true;
            reply->abort();
        });
    };
    // Started once and never renewed: a server that sends a byte every few seconds keeps the idle
    // timer from firing but still meets this deadline.
    Scheduler::Id prazo = scheduler_->after(settings_.prazoTotal, [&] {
        prazo = 0;
        prazoEsgotado = true;
        reply->abort();
    });
    const auto parado = [&] { return timedOut || prazoEsgotado || grandeDemais; };
    // The body as it arrives, never past the limit.
    const auto le = [&] {
        if (parado())
            return;
        // What waits, never more than the limit leaves room for: a read of n bytes takes n bytes
        // first, whatever waits (with a limit of a TiB, an allocation that fails).
        const qint64 n = std::min(reply->bytesAvailable(), limite + 1 - corpo.size());
        if (n > 0)
            corpo += reply->read(n);
        if (corpo.size() > limite) {
            grandeDemais = true;
            corpo.clear();
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        cabecalho = true;
        bool ok = false;
        // An announced length above the limit ends the exchange before the body is read. Without a
        // usable header ok is false, and the count in le decides.
        const qint64 tamanho = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && tamanho > limite && !parado()) {
            anunciado = tamanho;
            grandeDemais = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, le);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64, qint64) {
        if (!parado())
            arm();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64, qint64) {
        if (!parado())
            arm();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    arm();
    // A quit issued before exec has no effect, so a reply that has already finished must not enter
    // the loop.
    if (!reply->isFinished())
        loop.exec();
    // The callbacks refer to locals of this call, so neither timer may outlive it.
    if (timer)
        scheduler_->cancel(timer);
    if (prazo)
        scheduler_->cancel(prazo);
    if (aguardando_)
        aguardando_(false);
    // Must precede the choice below, since this last read can itself pass the limit. After a stop
    // it does nothing.
    le(); // what arrived with the end

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The inflating stopped at the limit (its message is the network side's own English).
    if (!parado() && reply->error() != QNetworkReply::NoError &&
        reply->errorString().contains("decompress", Qt::CaseInsensitive))
        grandeDemais = true;
    // The stops made here are tested before the status: a reply can deliver a 200 and then stall,
    // and its partial body must not pass as a Reply.
    if (grandeDemais) {
        outcome.kind = HttpOutcome::Kind::TooLarge;
        // Rounded up to whole KiB: a limit of 1500 bytes shows as 2.
        outcome.error = QString("A resposta do servidor excede o limite de %1 KiB (%2) e não foi lida")
                            .arg((limite + 1023) / 1024)
                            .arg(HttpSettings::kTamanhoMaximo);
        outcome.error += anunciado >= 0 ? QString(": o servidor anunciou %1 bytes.").arg(anunciado) : QString(".");
    } else if (prazoEsgotado) {
        outcome.kind = HttpOutcome::Kind::TimedOut;
        outcome.error = QString("Prazo total de %1 s esgotado antes do fim da resposta do servidor.")
                            .arg(segundos(settings_.prazoTotal));
    } else if (timedOut) {
        outcome.kind = HttpOutcome::Kind::TimedOut;
        outcome.error = cabecalho ? QString("Tempo limite de %1 s esgotado: o servidor parou no meio da resposta.")
                                        .arg(segundos(settings_.tempoLimite))
                                  : QString("Tempo limite de %1 s esgotado sem resposta do servidor.")
                                        .arg(segundos(settings_.tempoLimite));
    } else if (status.isValid() && status.toInt() > 0) {
        // Error statuses such as 404 or 500 land here too. Qt also reports them through error(),
        // so the status has to be tested first.
        outcome.kind = HttpOutcome::Kind::Reply;
        outcome.status = status.toInt();
        outcome.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        outcome.body = std::move(corpo);
    } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
        outcome.kind = HttpOutcome::Kind::Refused;
        outcome.error = "Socket Error # 10061\r\nConnection refused.";
    } else {
        // No status and no stop of our own, as when the host name is not found or the TLS
        // handshake fails; the text is Qt's.
        outcome.kind = HttpOutcome::Kind::Failed;
        outcome.error = reply->errorString();
    }
    return outcome;
}

} // namespace kovra::reception::webhook
