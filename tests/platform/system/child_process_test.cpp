// Children without the secrets, and the process's protection while it holds them.
#include "platform/system/child_process.h"

#include <sys/prctl.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

TEST(ChildEnvironment, SecretVariablesAreLeftOutAndTheRestKept)
{
    struct Variavel {
        const char* nome;
        bool segredo;
    } casos[] = {{"KOVRA_DB_PASSWORD", true},
                 {"KOVRA_ROLE_PASSWORD", true},
                 {"kovra_db_password", true},
                 {"API_SENHA", true},
                 {"SMTP_PASSWD", true},
                 {"CLIENT_SECRET", true},
                 {"GITHUB_TOKEN", true},
                 {"KOVRA_DB_USER_NAME", false},
                 {"KOVRA_WEBHOOK_TIMEOUT", false},
                 {"KOVRA_WEBHOOK_CA_FILE", false}};
    // Set before the environment is built, because env is a copy: the unsetenv calls in the loop
    // below no longer change it.
    for (const auto& c : casos)
        ::setenv(c.nome, "valor", 1);
    const QProcessEnvironment env = sys::environmentWithoutSecrets();
    for (const auto& c : casos) {
        // The name test and the filter are held to the same expectation, so they cannot drift
        // apart.
        EXPECT_EQ(sys::isSecretVariable(c.nome), c.segredo) << c.nome;
        EXPECT_EQ(env.contains(c.nome), !c.segredo) << c.nome;
        ::unsetenv(c.nome);
    }
    // Inherited from the test's own environment, so the test has to run with PATH set.
    EXPECT_TRUE(env.contains("PATH"));
}

// A child started through the helpers sees none of the process's passwords.
TEST(ChildEnvironment, AStartedProgramSeesNoPassword)
{
    ::setenv("KOVRA_DB_PASSWORD", "S3nha-Do-Banco", 1);
    ::setenv("KOVRA_ROLE_PASSWORD", "S3nha-Do-Papel", 1);
    ::setenv("KOVRA_TESTE_VISIVEL", "sim", 1);
    QProcess p;
    // Has to come before start(), which hands the environment to the child.
    sys::withoutSecrets(p);
    // Run without arguments, env prints the environment it received, one NAME=value to a line.
    p.start("/usr/bin/env", {});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QByteArray saida = p.readAllStandardOutput();
    ::unsetenv("KOVRA_DB_PASSWORD");
    ::unsetenv("KOVRA_ROLE_PASSWORD");
    ::unsetenv("KOVRA_TESTE_VISIVEL");
    // The first search finds a leaked name, the second a leaked value. The visible variable
    // checked last proves that the output is not merely empty.
    EXPECT_EQ(saida.indexOf("PASSWORD"), -1) << saida.toStdString();
    EXPECT_EQ(saida.indexOf("S3nha"), -1) << saida.toStdString();
    EXPECT_NE(saida.indexOf("KOVRA_TESTE_VISIVEL=sim"), -1) << saida.toStdString();
}

// Needs a process that is dumpable to begin with. Each object puts back the state it found, not
// "on", so the end of a nested one leaves the protection of the outer one in force.
TEST(NoCoreDumps, OffWhileHeldAndBackAfterwards)
{
    ASSERT_TRUE(sys::NoCoreDumps::dumpable());
    {
        const sys::NoCoreDumps fora;
        EXPECT_FALSE(sys::NoCoreDumps::dumpable());
        // Asks the kernel itself, where 0 means not dumpable, so dumpable() is not the sole
        // witness.
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        {
            const sys::NoCoreDumps dentro;
            EXPECT_FALSE(sys::NoCoreDumps::dumpable());
        }
        EXPECT_FALSE(sys::NoCoreDumps::dumpable()) << "the inner one gives back what it found";
    }
    EXPECT_TRUE(sys::NoCoreDumps::dumpable());
}

} // namespace
} // namespace kovra::test
