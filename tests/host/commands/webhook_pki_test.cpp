// The TLS responder's certificates, made in a folder named from the working directory
// (`webhook-responder --tls --pki DIR` with a relative DIR).
#include "webhook/webhook_pki.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

TEST(WebhookPki, ARelativeFolderIsTheWorkingDirectorysOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkpath("out/pki"));
    const host::WebhookPki pki = host::makeWebhookPki("out/pki");
    QDir::setCurrent(before);
    ASSERT_TRUE(pki.ok()) << pki.error.toStdString();
    for (const QString& f : {pki.caFile, pki.certFile, pki.keyFile}) {
        EXPECT_TRUE(QFileInfo(f).isAbsolute()) << f.toStdString();
        EXPECT_TRUE(f.startsWith(QDir(dir.path()).canonicalPath()) || f.startsWith(dir.path())) << f.toStdString();
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    }
    EXPECT_FALSE(pki.serverConfiguration().localCertificate().isNull());
}

} // namespace
