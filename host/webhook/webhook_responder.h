#pragma once
// A small HTTP/1.1 server for webhook requests, on loopback: plain TCP or TLS (QSslServer). Each
// request is read whole (head and Content-Length body), recorded, and answered by the reply the
// script gives for it: a status and a body, no answer at all (the connection is closed), a stall
// (the connection is held open and nothing is sent), or a stream: a body made as the client takes
// it, of a given length or without end, so that a large or endless reply costs this side nothing.
// Every answer closes its connection.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>

#include <QtGlobal>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace kovra::host {

struct WebhookRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray version;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const; // the first of that name, without regard to case
};

struct WebhookReply {
    enum class Kind { Answer, Close, Stall, Stream };
    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QByteArray contentEncoding{}; // Answer: the body as sent is of that encoding ("deflate", "gzip")
    // Stream: bytes of "x" sent (-1: without end, in chunked encoding), the Content-Length header
    // announced (-1: none; then the body ends with the connection), and what to do after each piece
    // (the bytes sent so far).
    qint64 streamLength = -1;
    qint64 announcedLength = -1;
    std::function<void(qint64 sent)> onPiece{};

    static WebhookReply answer(int status, QByteArray body) { return {Kind::Answer, status, std::move(body)}; }
    static WebhookReply close() { return {Kind::Close, 0, {}}; }
    static WebhookReply stall() { return {Kind::Stall, 0, {}}; }
    static WebhookReply stream(int status, qint64 length, qint64 announced)
    {
        WebhookReply r{Kind::Stream, status, {}};
        r.streamLength = length;
        r.announcedLength = announced;
        return r;
    }
};

class WebhookResponder : public QObject {
    Q_OBJECT
public:
    using Script = std::function<WebhookReply(const WebhookRequest&)>;

    // tls: answers over TLS with that configuration (certificate and key set); empty: plain TCP.
    explicit WebhookResponder(const QSslConfiguration& tls = {}, QObject* parent = nullptr);
    ~WebhookResponder() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    bool tls() const;
    QString errorString() const;

    // The reply of each request; without a script every request gets 200 {"status":"OK",...}.
    void setScript(Script script);
    const std::vector<WebhookRequest>& requests() const;
    // Connections accepted and TLS handshakes that failed (a client that refused the certificate).
    int connections() const;
    int failedHandshakes() const;
    // Bytes of streamed bodies written so far.
    qint64 streamed() const;

    // A loopback port on which nothing listens (bound, then freed).
    static quint16 closedPort();

signals:
    void requestReceived(const kovra::host::WebhookRequest& request);

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const WebhookRequest& request);
    void stream(QTcpSocket* socket, const WebhookReply& reply);

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    Script script_;
    std::vector<WebhookRequest> requests_;
    int connections_ = 0;
    int failedHandshakes_ = 0;
    qint64 streamed_ = 0;
};

// The reason phrase of a status ("OK", "Not Found", ...; "Status" for one it does not know).
QByteArray reasonPhrase(int status);

} // namespace kovra::host
