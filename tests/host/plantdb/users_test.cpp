// Database users: salted PBKDF2 hashes, authentication, logon of a second session.
#include "fixture.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <chrono>

namespace kovra::plantdb::test {
namespace {

// Turns the raw key bytes into lower-case hex, the form of the expected strings below. The
// conversion goes by length, so zero bytes inside a key do not cut it short.
std::string hex(const std::string& s) { return QByteArray::fromStdString(s).toHex().toStdString(); }

// The last argument counts bytes, so 64 gives 128 hex digits. SHA-256 yields 32 bytes at a time,
// which makes the first vector the one that also covers joining a second block.
TEST(PlantDbPbkdf2, KnownVectors)
{
    // RFC 7914 section 11 (PBKDF2-HMAC-SHA256).
    EXPECT_EQ(hex(pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(hex(pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    // Same password and salt as before with one more iteration: the smallest case in which the
    // result of one round is fed into the next.
    EXPECT_EQ(hex(pbkdf2Sha256("password", "salt", 2, 32)),
              "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    EXPECT_EQ(hex(pbkdf2Sha256("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // A key longer than the hash block is hashed first.
    EXPECT_EQ(pbkdf2Sha256(std::string(100, 'k'), "s", 3, 32).size(), 32u);
}

// The demo plant's users with a known password, hashed once in the template each test copies.
class PlantDbUsers : public PlantDb {
protected:
    // Does not call the base SetUp; it fills dir, path and conn itself, because the file must be
    // the copy of the template. The copy has to be in place before the connection is opened.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant-users",
            [](const std::string& file) {
                auto c = createDatabase(file, true);
                createUser(*c, "KOVRA", "demo-test-pw");
                createUser(*c, "SUPERVISOR", "demo-test-pw");
            },
            path);
        conn = openPlantConnection(path);
        ASSERT_TRUE(conn);
    }
};

TEST_F(PlantDbUsers, Authenticate)
{
    struct Case {
        const char* user;
        const char* password;
        bool ok;
    };
    // The table fixes the rules: user names match in any case, passwords only exactly and in full.
    // An empty name or password is refused, and a name containing quotes is just a name that
    // nobody has.
    const Case cases[] = {
        {"KOVRA", "demo-test-pw", true},    {"kovra", "demo-test-pw", true}, {"SUPERVISOR", "demo-test-pw", true},
        {"KOVRA", "DEMO-TEST-PW", false},   {"KOVRA", "demo-test-p", false}, {"KOVRA", "", false},
        {"NINGUEM", "demo-test-pw", false}, {"", "demo-test-pw", false},     {"KOVRA' OR '1'='1", "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        EXPECT_EQ(authenticate(*conn, c.user, c.password), c.ok);
    }
}

// A wrong user name, or a user who was switched off, costs as much as a wrong password, so that
// the time of the answer does not tell which user names exist.
TEST_F(PlantDbUsers, UnknownOrInactiveUserTakesAsLongAsAWrongPassword)
{
    // The user gets a valid password first and is then switched off, so there is a stored hash and
    // only the ATIVO flag sets this account apart from KOVRA.
    createUser(*conn, "DESLIGADO", "demo-test-pw");
    q("UPDATE KOVRA.USUARIO SET ATIVO = 0 WHERE USERNAME = 'DESLIGADO'");
    // Takes the shortest of three attempts, since other load on the machine can only lengthen a
    // measurement. Each attempt must also be refused.
    auto fastest = [&](const char* user) {
        auto best = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(authenticate(*conn, user, "senha-errada")) << user;
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        return best;
    };
    const auto wrongPassword = fastest("KOVRA");
    // The limit is loose on purpose: if a wrong password takes 200 ms, these answers must take
    // more than 50 ms. An answer given without computing the hash would fall far below that.
    EXPECT_GT(fastest("NINGUEM"), wrongPassword / 4);
    EXPECT_GT(fastest("DESLIGADO"), wrongPassword / 4);
}

TEST_F(PlantDb, PasswordsAreStoredOnlyAsSaltedHashes)
{
    // Both users get the same password, so different hashes can come only from different salts.
    createUser(*conn, "OPERADOR1", "mesma-senha");
    createUser(*conn, "OPERADOR2", "mesma-senha");
    auto rows =
        q("SELECT USERNAME, SENHA_SALT, SENHA_HASH, SENHA_ITERACOES FROM KOVRA.USUARIO WHERE USERNAME LIKE 'OPERADOR%' "
          "ORDER BY USERNAME");
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_NE(show(rows.rows[0][1]), show(rows.rows[1][1]));
    EXPECT_NE(show(rows.rows[0][2]), show(rows.rows[1][2]));
    // The iteration count is stored with each user, next to the salt and the hash it belongs to.
    EXPECT_EQ(number(rows.rows[0][3]), 600000.0);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.USUARIO WHERE SENHA_HASH LIKE '%mesma%' OR SENHA_SALT LIKE '%mesma%'"),
              0);
}

TEST_F(PlantDb, UserMaintenanceErrors)
{
    // Created in mixed case and then used in capitals and in lower case: every spelling must reach
    // the same user, which is also why the second createUser counts as a duplicate.
    createUser(*conn, "Balanceiro", "abc123");
    EXPECT_TRUE(authenticate(*conn, "BALANCEIRO", "abc123"));
    EXPECT_THROW(createUser(*conn, "BALANCEIRO", "outra"), DatabaseError);
    EXPECT_THROW(createUser(*conn, "", "x"), DatabaseError);
    EXPECT_THROW(createUser(*conn, "NOVO", ""), DatabaseError);
    setPassword(*conn, "balanceiro", "nova-senha");
    // Changing the password must replace the old one, so the old is tried as well as the new.
    EXPECT_FALSE(authenticate(*conn, "BALANCEIRO", "abc123"));
    EXPECT_TRUE(authenticate(*conn, "BALANCEIRO", "nova-senha"));
    EXPECT_THROW(setPassword(*conn, "NAOEXISTE", "x"), DatabaseError);
    // Switching the user off comes last because the checks above need an active account. The
    // password tried afterwards is the correct one, so only the flag can cause the refusal.
    q("UPDATE KOVRA.USUARIO SET ATIVO = 0 WHERE USERNAME = 'BALANCEIRO'");
    EXPECT_FALSE(authenticate(*conn, "BALANCEIRO", "nova-senha"));
}

TEST_F(PlantDbUsers, LogonMakesTheUserTheSessionsUser)
{
    auto second = std::static_pointer_cast<sqlite::SqliteConnection>(conn->openSibling());
    EXPECT_FALSE(logon(*second, "SUPERVISOR", "errada"));
    // A failed logon leaves the session with the user it had when it was opened.
    EXPECT_EQ(show(second->execute("SELECT USER FROM DUAL").rows[0][0]), "KOVRA");
    EXPECT_TRUE(logon(*second, "supervisor", "demo-test-pw"));
    EXPECT_EQ(show(second->execute("SELECT USER FROM DUAL").rows[0][0]), "SUPERVISOR");
    // The logon changes only the session it was made on; the first connection keeps its own user.
    EXPECT_EQ(show(one("SELECT USER FROM DUAL")), "KOVRA");
    // The confirmation dialog reads the user's id from the dictionary view.
    auto id =
        second->execute("SELECT user_id id FROM all_users WHERE  username = :usuario", {{"usuario", "SUPERVISOR"}});
    ASSERT_EQ(id.rows.size(), 1u);
    EXPECT_EQ(number(id.rows[0][0]), 2.0);
}

TEST(PlantDbCreate, DemoPasswordsAreRandomWhenNotGiven)
{
    QTemporaryDir dir;
    CreateOptions o;
    o.demo = true;
    auto a = createDatabase(dir.filePath("a.db").toStdString(), o);
    // Both databases are created from the same options, so a fixed or derived demo password would
    // show up as equal in the comparison below.
    auto b = createDatabase(dir.filePath("b.db").toStdString(), o);
    ASSERT_EQ(a.users.size(), 2u);
    EXPECT_GE(a.users[0].second.size(), 12u);
    EXPECT_NE(a.users[0].second, b.users[0].second);
    EXPECT_TRUE(authenticate(*a.connection, a.users[0].first, a.users[0].second));
    // The password confirmation dialog sends what is typed in lower case: a printed demo password
    // must still be accepted when typed there.
    for (const auto& [user, password] : a.users) {
        SCOPED_TRACE(user);
        // Authenticate distinguishes case, so the lower-cased text is accepted only if the
        // generated password contains no capitals in the first place.
        EXPECT_TRUE(authenticate(*a.connection, user, QString::fromStdString(password).toLower().toStdString()));
    }
}

} // namespace
} // namespace kovra::plantdb::test
