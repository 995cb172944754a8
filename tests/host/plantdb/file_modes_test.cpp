// The plant database holds the users' password hashes and the integration credentials: its file and
// its sequence store are the owner's only when made (by init-db as by the library's callers), and
// one that other users may read is opened with a warning.
#include "fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <filesystem>

namespace kovra::plantdb::test {
namespace {

unsigned modo(const std::string& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

// Sets the umask for one test (a wide one: what a careless shell gives).
struct Umask {
    explicit Umask(mode_t m) : antes(::umask(m)) {}
    ~Umask() { ::umask(antes); }
    mode_t antes;
};

TEST(PlantDbFiles, AreMadePrivateWhateverTheUmask)
{
    const Umask largo(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool demo : {false, true}) {
        const std::string path = dir.filePath(demo ? "demo.db" : "vazio.db").toStdString();
        auto conn = createDatabase(path, demo);
        // Written to after creation: the engine's own files keep the mode.
        conn->execute("SELECT KOVRA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL");
        conn.reset();
        EXPECT_EQ(modo(path), 0600u) << path;
        EXPECT_EQ(modo(path + "-seq"), 0600u) << path;
    }
}

// A rebuilt store and the one it keeps aside (made 0644 by a careless copy) are the owner's only:
// the next opening warns of nothing.
TEST(PlantDbFiles, RebuiltSequenceStoreAndTheOneKeptAsideArePrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("planta.db").toStdString();
    createDatabase(path, false).reset();
    ASSERT_EQ(::chmod((path + "-seq").c_str(), 0644), 0);
    {
        const Umask largo(0);
        rebuildSequences(path);
    }
    EXPECT_EQ(modo(path + "-seq"), 0600u);
    EXPECT_EQ(modo(path + "-seq.old"), 0600u);
    EXPECT_TRUE(widePermissionWarnings(path).empty());
    testing::internal::CaptureStderr();
    auto conn = openPlantConnection(path);
    conn->execute("SELECT KOVRA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL FROM DUAL");
    conn.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(modo(path + "-seq"), 0600u) << "written to after the rebuild";
}

#ifdef KOVRA_HOST_FILE
TEST(PlantDbFiles, InitDbMakesThemPrivate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("planta.db").toStdString();
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KOVRA_DB_PASSWORD", "senha-de-teste");
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::MergedChannels);
    // A wide umask for the child: the modes must not depend on it.
    const Umask largo(0);
    host.start(KOVRA_HOST_FILE, {"init-db", QString::fromStdString(path), "--demo"});
    ASSERT_TRUE(host.waitForFinished(120000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAll().toStdString();
    EXPECT_EQ(modo(path), 0600u);
    EXPECT_EQ(modo(path + "-seq"), 0600u);
}
#endif

TEST(PlantDbFiles, OpeningOneOthersMayReadWarns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("planta.db").toStdString();
    createDatabase(path, false).reset();
    EXPECT_TRUE(widePermissionWarnings(path).empty());
    testing::internal::CaptureStderr();
    openPlantConnection(path).reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod((path + "-seq").c_str(), 0660), 0);
    testing::internal::CaptureStderr();
    auto conn = openPlantConnection(path);
    const std::string aviso = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(conn) << "a warning, not a refusal";
    EXPECT_NE(aviso.find("warning: " + path + " can be read or written by other users of this machine (mode 0644)"),
              std::string::npos)
        << aviso;
    EXPECT_NE(aviso.find(path + "-seq can be read or written by other users of this machine (mode 0660)"),
              std::string::npos)
        << aviso;
    EXPECT_NE(aviso.find("chmod 600 " + path), std::string::npos) << aviso;
    // Each file is said for what it holds: the store holds numbers, not the password hashes.
    const std::string linhaDoArmazem = aviso.substr(aviso.find(path + "-seq can be read"));
    EXPECT_NE(linhaDoArmazem.find("it is the sequence store of " + path), std::string::npos) << aviso;
    EXPECT_EQ(linhaDoArmazem.find("password"), std::string::npos) << aviso;
    EXPECT_TRUE(widePermissionWarnings(":memory:").empty());
    EXPECT_TRUE(widePermissionWarnings(dir.filePath("nada.db").toStdString()).empty());
}

} // namespace
} // namespace kovra::plantdb::test
