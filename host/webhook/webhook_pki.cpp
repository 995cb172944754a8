/*
 * Makes a short-lived certificate authority and a server certificate by running openssl three
 * times, and loads the results into a TLS configuration. makeWebhookPki returns the file paths
 * with either an empty error or the reason it stopped. serverConfiguration reads the certificate
 * and key from those paths when called, so the files must still be there.
 */
#include "webhook/webhook_pki.h"

#include "platform/system/child_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

namespace kovra::host {

namespace {

// Runs openssl with args in folder; an error text, empty on success.
QString openssl(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // Joins stderr to stdout so that the readAll below carries openssl's own message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    sys::withoutSecrets(p);
    p.start("openssl", args);
    if (!p.waitForStarted(10000))
        return "openssl could not be started (is it installed?)";
    // A timeout, a crash and a non-zero exit all count as failure; after a timeout, the destructor
    // of p kills the process.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "openssl " + args.value(0) + " failed: " + QString::fromLocal8Bit(p.readAll()).trimmed();
    return {};
}

} // namespace

WebhookPki makeWebhookPki(const QString& folder)
{
    WebhookPki pki;
    // Absolute: openssl runs in the folder, and the files it names are the folder's.
    const QDir dir(QDir(folder).absolutePath());
    pki.caFile = dir.filePath("ca.pem");
    pki.certFile = dir.filePath("server.pem");
    pki.keyFile = dir.filePath("server.key");
    const QString caKey = dir.filePath("ca.key");
    const QString csr = dir.filePath("server.csr");
    const QString ext = dir.filePath("server.ext");
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly)) {
        pki.error = "cannot write " + ext;
        return pki;
    }
    // Handed over at signing through -extfile. The two names let a client connect by address or by
    // host name and still match the certificate.
    extFile.write("basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    extFile.close();
    // The order matters: the last step signs server.csr with ca.pem and ca.key from the steps
    // before. -nodes leaves the keys without a passphrase, so openssl has nothing to ask.
    const QList<QStringList> steps = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", pki.caFile, "-days", "2", "-subj",
         "/CN=Kovra Webhook Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", pki.keyFile, "-out", csr, "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", csr, "-CA", pki.caFile, "-CAkey", caKey, "-CAcreateserial", "-out", pki.certFile,
         "-days", "2", "-extfile", ext},
    };
    for (const auto& args : steps) {
        pki.error = openssl(dir.path(), args);
        if (!pki.error.isEmpty())
            return pki;
    }
    QFile::remove(caKey); // nothing more is signed with it
    return pki;
}

QSslConfiguration WebhookPki::serverConfiguration() const
{
    QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
    QFile cert(certFile), key(keyFile);
    // The configuration returned here has a null certificate, which WebhookResponder takes as a
    // request for plain TCP.
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return cfg;
    cfg.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
    cfg.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    cfg.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for a certificate
    return cfg;
}

} // namespace kovra::host
