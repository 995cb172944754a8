#pragma once
// A certificate authority and a server certificate for 127.0.0.1 and localhost, made by the openssl
// command in a folder of the caller's, for one run of a TLS responder.
#include <QSslConfiguration>
#include <QString>

namespace kovra::host {

struct WebhookPki {
    QString caFile;   // the authority's certificate (PEM): what a client must trust
    QString certFile; // the server's certificate, signed by the authority
    QString keyFile;  // the server's private key
    QString error;    // empty when made
    bool ok() const { return error.isEmpty(); }
    // The server side of a QSslServer: certificate and key loaded (null certificate on failure).
    QSslConfiguration serverConfiguration() const;
};

// Makes the files in folder (which must exist and be private to the caller).
WebhookPki makeWebhookPki(const QString& folder);

} // namespace kovra::host
