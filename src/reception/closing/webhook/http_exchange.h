#pragma once
// One HTTP request of the webhook client over Qt Network, waited for on a local event loop: the
// caller's window (when given) is disabled meanwhile, so the operator cannot act on it while the
// network thread does the transfer. The server's certificate is verified against the system's
// roots and the CA file of the settings; a certificate error ends the request, it is never
// ignored. Redirects are not followed. A transfer that shows no progress for the time-out is
// aborted and reported as such.
#include "reception/core/reception_services.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <memory>

namespace kovra::reception::webhook {

struct HttpSettings {
    std::chrono::milliseconds tempoLimite{30000};
    QString arquivoCa; // PEM certificates trusted besides the system's roots; empty: none

    // The deployment settings: KOVRA_WEBHOOK_TIMEOUT (seconds, 30 when absent) and
    // KOVRA_WEBHOOK_CA_FILE. An unreadable time-out raises OperatorError naming the setting.
    static constexpr const char* kTempoLimite = "KOVRA_WEBHOOK_TIMEOUT";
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
    enum class Kind { Reply, Refused, TimedOut, Failed };
    Kind kind = Kind::Failed;
    int status = 0;  // Reply: the HTTP status
    QByteArray body; // Reply: the body as received
    QString reason;  // Reply: the reason phrase
    QString error;   // otherwise: what went wrong
};

class HttpExchange {
public:
    HttpExchange(HttpSettings settings, std::shared_ptr<Scheduler> scheduler, QPointer<QWidget> janela = {});
    HttpOutcome send(const HttpRequest& request);

private:
    HttpSettings settings_;
    std::shared_ptr<Scheduler> scheduler_;
    QPointer<QWidget> janela_;
};

// Whether a URL's host is this machine (127.0.0.0/8, ::1, "localhost").
bool isLoopback(const QUrl& url);

} // namespace kovra::reception::webhook
