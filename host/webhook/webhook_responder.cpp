/*
 * Answers HTTP requests over TLS or plain TCP as a script tells it, and records what it received.
 * accept wires up each new socket, read gathers bytes until a whole request is there, and respond
 * asks the script for a reply: an answer, a stall, a dropped connection or a paced stream of
 * filler bytes. Everything is driven by socket signals, so it needs a running event loop. The
 * counters and the request list are shared by all connections.
 */
#include "webhook/webhook_responder.h"

#include <QElapsedTimer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace kovra::host {

namespace {
// 64 KiB for a head whose end has not been found yet and 16 MiB for a declared body; a connection
// going past either is aborted.
constexpr qsizetype kMaxHead = qsizetype{64} * 1024;
constexpr qsizetype kMaxBody = qsizetype{16} * 1024 * 1024;
// Names the dynamic property in which a socket keeps the bytes of its unfinished request, so
// connections do not mix.
const char* const kBuffer = "kovraWebhookBuffer";
} // namespace

// Returns the first match, ignoring case. A missing header and an empty one both give an empty
// array.
QByteArray WebhookRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 511:
        return "Network Authentication Required";
    default:
        return "Status";
    }
}

WebhookResponder::WebhookResponder(const QSslConfiguration& tls, QObject* parent) : QObject(parent)
{
    // The certificate alone decides the mode: a null one gives a plain TCP server.
    if (!tls.localCertificate().isNull()) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(tls);
        // Connected before the move, while the pointer still has the QSslServer type that declares
        // this signal.
        connect(server.get(), &QSslServer::errorOccurred, this,
                [this](QSslSocket*, QAbstractSocket::SocketError) { ++failedHandshakes_; });
        server_ = std::move(server);
        tls_ = true;
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &WebhookResponder::accept);
}

WebhookResponder::~WebhookResponder() = default;

bool WebhookResponder::listen(const QHostAddress& address, quint16 port) { return server_->listen(address, port); }
quint16 WebhookResponder::port() const { return server_->serverPort(); }
bool WebhookResponder::tls() const { return tls_; }
QString WebhookResponder::errorString() const { return server_->errorString(); }
void WebhookResponder::setScript(Script script) { script_ = std::move(script); }
const std::vector<WebhookRequest>& WebhookResponder::requests() const { return requests_; }
int WebhookResponder::connections() const { return connections_; }
int WebhookResponder::failedHandshakes() const { return failedHandshakes_; }
qint64 WebhookResponder::streamed() const { return streamed_; }

// Port 0 lets the system pick a free port, which is then released. Nothing reserves the number
// afterwards, so use it soon.
quint16 WebhookResponder::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void WebhookResponder::accept()
{
    // Drains the queue, as several connections may be waiting by the time the slot runs.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++connections_;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected raise no new signal, so they are read
        // here.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

// Called again for each arrival: it joins the saved bytes to the new ones and parses from the
// start until head and body are complete. Nothing is recorded or answered before that.
void WebhookResponder::read(QTcpSocket* socket)
{
    QByteArray buffer = socket->property(kBuffer).toByteArray() + socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > kMaxHead)
            socket->abort();
        else
            socket->setProperty(kBuffer, buffer);
        return;
    }
    // Splitting at '\n' leaves a '\r' at the line ends, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    WebhookRequest request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.version = first.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.emplace_back(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    bool ok = false;
    // A missing or non-numeric length leaves ok false, and the body is then taken as empty.
    const qsizetype length = request.header("Content-Length").toLongLong(&ok);
    if (ok && (length < 0 || length > kMaxBody)) {
        socket->abort();
        return;
    }
    // With the head ending at 96 and a length of 20, need is 96 + 4 + 20 = 120; at 110 bytes the
    // request waits for more.
    const qsizetype need = headEnd + 4 + (ok ? length : 0);
    if (buffer.size() < need) {
        socket->setProperty(kBuffer, buffer);
        return;
    }
    request.body = buffer.mid(headEnd + 4, need - headEnd - 4);
    socket->setProperty(kBuffer, QByteArray());
    // Recorded before the signal and the script run, so both already find it in requests().
    requests_.push_back(request);
    emit requestReceived(request);
    respond(socket, request);
}

void WebhookResponder::respond(QTcpSocket* socket, const WebhookRequest& request)
{
    // Without a script, requests get a 200 with a small JSON body.
    const WebhookReply reply =
        script_ ? script_(request) : WebhookReply::answer(200, R"({"status":"OK","message":"Recebido"})");
    switch (reply.kind) {
    // Nothing is written and the socket stays open, so the client is left waiting.
    case WebhookReply::Kind::Stall:
        return;
    case WebhookReply::Kind::Close:
        socket->abort();
        return;
    case WebhookReply::Kind::Stream:
        stream(socket, reply);
        return;
    case WebhookReply::Kind::Answer:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    if (!reply.contentEncoding.isEmpty())
        out += "Content-Encoding: " + reply.contentEncoding + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Closes after the pending bytes are written, where abort would discard them.
    socket->disconnectFromHost();
}

// Sends the head, then filler in pieces as the socket drains. The announced length is separate
// from the length sent, so a reply can announce 1000 bytes and send 500.
void WebhookResponder::stream(QTcpSocket* socket, const WebhookReply& reply)
{
    // A negative length means chunks without end: they go on until the connection closes.
    const bool chunked = reply.streamLength < 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.announcedLength >= 0)
        head += "Content-Length: " + QByteArray::number(reply.announcedLength) + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    // Pieces are made while little waits to be written (the socket's buffer stays small), at most
    // kWaiting a millisecond: a fast link's pace (2 Gbit/s). On loopback both ends run at memory
    // speed, and a client's socket that never empties keeps its network thread reading, where on
    // a network it empties between the link's packets.
    static constexpr qint64 kPiece = qint64{16} * 1024;
    static constexpr qint64 kWaiting = qint64{256} * 1024;
    struct State {
        qint64 sent = 0;
        qint64 inWindow = 0; // bytes made since the window began
        QElapsedTimer window;
        bool resuming = false; // a pump is due at the next millisecond
        std::function<void()> pump;
    };
    auto state = std::make_shared<State>();
    state->window.start();
    // pump is stored inside the state, so a shared pointer captured in it would keep the state
    // alive for good.
    std::weak_ptr<State> weak = state;
    // length and onPiece are copied because reply is gone when later calls run.
    state->pump = [this, socket, weak, chunked, length = reply.streamLength, onPiece = reply.onPiece] {
        const auto st = weak.lock();
        if (!st)
            return;
        if (st->window.elapsed() >= 1) {
            st->window.restart();
            st->inWindow = 0;
        }
        // Stops at a full buffer, a spent window or the end of the data. One window holds 256 / 16
        // = 16 full pieces.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kWaiting &&
               st->inWindow < kWaiting && (chunked || st->sent < length)) {
            // A length of 40000 goes out as 16384, 16384 and 7232 bytes. A chunk of 16384 is
            // headed by "4000", its size in hex, and that framing is not counted in sent.
            const qint64 n = chunked ? kPiece : std::min(kPiece, length - st->sent);
            const QByteArray piece(n, 'x');
            socket->write(chunked ? QByteArray::number(n, 16) + "\r\n" + piece + "\r\n" : piece);
            st->sent += n;
            st->inWindow += n;
            streamed_ += n;
            if (onPiece)
                onPiece(st->sent);
        }
        if (!chunked && st->sent >= length && socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
        } else if (st->inWindow >= kWaiting && !st->resuming && socket->state() == QAbstractSocket::ConnectedState) {
            // If the buffer has drained, no bytesWritten would call pump again, so a timer does.
            // The flag keeps it to one timer at a time, and with the socket as context it does not
            // fire once the socket is deleted.
            st->resuming = true;
            QTimer::singleShot(1, socket, [weak] {
                if (const auto later = weak.lock()) {
                    later->resuming = false;
                    later->pump();
                }
            });
        }
    };
    // The state lives as long as the socket's connection to it.
    connect(socket, &QTcpSocket::bytesWritten, socket, [state] { state->pump(); });
    // Starts the first pieces at once; with a length of 0 this call closes the connection.
    state->pump();
}

} // namespace kovra::host
