#pragma once
// One HTTP request of the webhook client over Qt Network, waited for on a local event loop: the
// caller is told when the wait begins and when it ends (its window disables itself meanwhile, so
// the operator cannot act on it while the network thread does the transfer). The server's certificate is verified against the system's
// roots and the CA file of the settings; a certificate error ends the request, it is never
// ignored. Redirects are not followed. A transfer that shows no progress for the time-out is
// aborted and reported as such, and so is one still running at the overall deadline (a server that
// keeps sending). The reply is read as it arrives up to a size limit: a Content-Length above it is
// refused before the body, and a body that passes it is aborted there, so a broken or hostile
// server holds neither memory nor the operator.
#include "reception/core/reception_services.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace kovra::reception::webhook {

struct HttpSettings {
    std::chrono::milliseconds tempoLimite{30000};       // without progress
    std::chrono::milliseconds prazoTotal{120000};       // the whole exchange, whatever the progress
    qint64 tamanhoMaximoResposta = qint64{1024} * 1024; // bytes of the reply's body
    QString arquivoCa; // PEM certificates trusted besides the system's roots; empty: none

    // The deployment settings: KOVRA_WEBHOOK_TIMEOUT (seconds, 30 when absent),
    // KOVRA_WEBHOOK_DEADLINE (seconds, 120 when absent), KOVRA_WEBHOOK_MAX_REPLY_KB (KiB, 1024 when
    // absent) and KOVRA_WEBHOOK_CA_FILE. An unreadable number raises OperatorError naming the setting.
    static constexpr const char* kTempoLimite = "KOVRA_WEBHOOK_TIMEOUT";
    static constexpr const char* kPrazoTotal = "KOVRA_WEBHOOK_DEADLINE";
    static constexpr const char* kTamanhoMaximo = "KOVRA_WEBHOOK_MAX_REPLY_KB";
    static constexpr const char* kArquivoCa = "KOVRA_WEBHOOK_CA_FILE";
    static HttpSettings fromEnvironment();
};

struct HttpRequest {
    QByteArray method; // POST, PUT or DELETE (with the body)
    QUrl url;
    QByteArray body;
    QByteArray authorization; // the Authorization header's value; empty: none
};

struct HttpOutcome {
    enum class Kind { Reply, Refused, TimedOut, TooLarge, Failed };
    Kind kind = Kind::Failed;
    int status = 0;  // Reply: the HTTP status
    QByteArray body; // Reply: the body as received (never above the size limit)
    QString reason;  // Reply: the reason phrase
    QString error;   // otherwise: what went wrong
};

// Told true when the exchange starts waiting and false when the wait ended.
using AvisoEspera = std::function<void(bool aguardando)>;

class HttpExchange {
public:
    HttpExchange(HttpSettings settings, std::shared_ptr<Scheduler> scheduler, AvisoEspera aguardando = {});
    HttpOutcome send(const HttpRequest& request);

private:
    HttpSettings settings_;
    std::shared_ptr<Scheduler> scheduler_;
    AvisoEspera aguardando_;
};

// Whether a URL's host is this machine (127.0.0.0/8, ::1, "localhost").
bool isLoopback(const QUrl& url);

} // namespace kovra::reception::webhook
