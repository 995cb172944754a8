// The library as the host sees it: what it exports, and a whole host session (kovra-host run).
#include "fixture.h"

#include <QProcess>

#include <dlfcn.h>

#include <regex>
#include <set>

using namespace kovra;

namespace {

#ifdef KOVRA_LIBRARY_FILE

// Symbols the linker and run time put into every shared library.
const std::set<std::string> kToolchain{"_init", "_fini", "_edata", "_end", "__bss_start"};
// The entry points that have landed.
const std::set<std::string> kExports{"DBSync",
                                     "LibExit",
                                     "ex_impressao_certificado_sanitario_marunde",
                                     "ex_impressao_certificado_sanitario_marunde_ferlisco",
                                     "ex_impressao_certificado_sanitario_marunde_dravana",
                                     "ex_ImpressaoCertificadoSanitarioMarundeSolmaro",
                                     "ex_impressao_certificado_sanitario_nuvrale",
                                     "ex_impressao_certificado_sanitario_tilbaro",
                                     "ex_impressao_guia_transito_marunde",
                                     "ex_impressao_guia_transito_holvera",
                                     "ex_impressao_guia_transito_marunde_ferlisco",
                                     "ex_ImpressaoGuiaTransitoMarundeSolmaro"};

TEST(Exports, OnlyTheEntryPointsLeaveTheLibrary)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", KOVRA_LIBRARY_FILE});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    std::set<std::string> ours;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        const std::string name = parts.back().toStdString();
        if (!kToolchain.count(name))
            ours.insert(name);
    }
    EXPECT_EQ(ours, kExports);
}

TEST(Exports, TheHostFindsTheEntryPoints)
{
    void* lib = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "DBSync"), nullptr);
    EXPECT_NE(dlsym(lib, "LibExit"), nullptr);
    EXPECT_EQ(dlsym(lib, "Ex_F_Recepcao_Produto"), nullptr); // lands with the reception windows
    // Errors reach the host as exceptions of the shared types.
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(lib, "DBSync"));
    EXPECT_THROW(dbSync(nullptr, nullptr, nullptr), DatabaseError);
    dlclose(lib);
}

class HostRun : public test::DemoDatabase {};

TEST_F(HostRun, AdoptsTheSessionAndExitsCleanly)
{
    connection.reset(); // the host opens the file itself
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KOVRA_DB_PASSWORD", test::kDemoPassword);
    host.setProcessEnvironment(env);
    host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path), "--user", "KOVRA", "--company", "1", "--language", "3"});
    ASSERT_TRUE(host.waitForFinished(120000));
    const std::string out = host.readAll().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << out;
    EXPECT_NE(out.find("Data_Base shares the host's session"), std::string::npos) << out;
    for (const char* line : {"SERVER NAME=", "USER NAME=KOVRA", "DEFAULT COMPANY=1", "LANGUAGE=3", "PASSWORD=********",
                             "session rows left: 0", "LibExit: done"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find(test::kDemoPassword), std::string::npos) << out;
}

TEST_F(HostRun, RefusesAWrongPassword)
{
    connection.reset();
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KOVRA_DB_PASSWORD", "errada");
    host.setProcessEnvironment(env);
    host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path), "--user", "KOVRA"});
    ASSERT_TRUE(host.waitForFinished(120000));
    const QByteArray out = host.readAll();
    EXPECT_NE(host.exitCode(), 0);
    EXPECT_NE(out.indexOf("wrong password"), -1) << out.toStdString();
    EXPECT_EQ(out.indexOf("errada"), -1);
}

TEST_F(HostRun, RefusesAUserWithoutPassword)
{
    connection.reset();
    for (const char* user : {"KOVRA", "NINGUEM"}) {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("KOVRA_DB_PASSWORD");
        host.setProcessEnvironment(env);
        host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path), "--user", user});
        ASSERT_TRUE(host.waitForFinished(120000));
        const QByteArray out = host.readAll();
        EXPECT_NE(host.exitCode(), 0) << user;
        EXPECT_NE(out.indexOf("KOVRA_DB_PASSWORD"), -1) << out.toStdString();
        EXPECT_EQ(out.indexOf("DBSync"), -1) << out.toStdString();
    }
}

TEST_F(HostRun, RefusesAMissingDatabase)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path + ".nothing"), "--user", "KOVRA"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_NE(host.exitCode(), 0);
    EXPECT_NE(host.readAll().indexOf("init-db"), -1);
}

#endif

} // namespace
