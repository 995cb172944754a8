// The plant database on a PostgreSQL server: kovra-host init-db on the test run's private cluster,
// and the logon of a second connection on both engines.
#include "fixture.h"

#include "platform/db/errors.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace kovra::plantdb::test {
namespace {

struct HostRun {
    int code = -1;
    std::string out, err;
};

HostRun initDb(const std::vector<QString>& args, const QProcessEnvironment& env)
{
    QProcess host;
    host.setProcessEnvironment(env);
    QStringList list{"init-db"};
    for (const auto& a : args)
        list << a;
    host.start(KOVRA_HOST_FILE, list);
    EXPECT_TRUE(host.waitForStarted(10000));
    EXPECT_TRUE(host.waitForFinished(120000));
    return {host.exitCode(), host.readAllStandardOutput().toStdString(), host.readAllStandardError().toStdString()};
}

TEST(ServerPlant, InitDbMakesTheDemoPlantOnTheServerAndRefusesASecondOne)
{
    kovra::test::PgTestDatabase database;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KOVRA_DB_PASSWORD", "senha-do-teste");
    const QString conninfo = QString::fromStdString(database.conninfo());
    auto run = initDb({conninfo, "--demo"}, env);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "created the plant database on the server with the demo plant\n"
                       "user KOVRA (password from KOVRA_DB_PASSWORD)\n"
                       "user SUPERVISOR (password from KOVRA_DB_PASSWORD)\n");

    auto conn = database.open();
    // The demo plant as the embedded engine holds it: reception 800 and its announced boxes,
    // the shipment's orders, and the users' hashes, never their passwords.
    EXPECT_EQ(number(conn->execute("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO").rows[0][0]), 6.0);
    auto rp = conn->execute("SELECT NUMERO_ROMANEIO, CODIGO_ALMOXARIFADO FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                            "WHERE ID_RECEPCAO_PRODUTO = 800");
    ASSERT_EQ(rp.rows.size(), 1u);
    EXPECT_EQ(number(rp.rows[0][0]), 800.0);
    EXPECT_EQ(number(rp.rows[0][1]), 10.0);
    EXPECT_EQ(
        number(
            conn->execute("SELECT COUNT(1) FROM KOVRA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (7001, 7002)").rows[0][0]),
        2.0);
    EXPECT_TRUE(authenticate(*conn, "KOVRA", "senha-do-teste"));
    EXPECT_FALSE(authenticate(*conn, "KOVRA", "outra"));
    EXPECT_FALSE(serverLogon(*conn, "SUPERVISOR", "outra"));
    EXPECT_EQ(show(conn->execute("SELECT USER FROM DUAL").rows[0][0]), "KOVRA");
    EXPECT_TRUE(serverLogon(*conn, "supervisor", "senha-do-teste"));
    EXPECT_EQ(show(conn->execute("SELECT USER FROM DUAL").rows[0][0]), "SUPERVISOR");
    EXPECT_EQ(number(conn->execute("SELECT COUNT(1) FROM KOVRA.USUARIO WHERE SENHA_HASH LIKE '%senha%'").rows[0][0]),
              0.0);
    // Declared sizes are the server's own types: a text too long is refused as Oracle refuses it, a
    // weight keeps its three decimals.
    const std::string material = " FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_ITEM_RECEPCAO_MATERIAL = 82000";
    try {
        conn->execute(
            "UPDATE KOVRA_VEN.ITEM_RECEPCAO_MATERIAL SET FORMA_ENTRADA = 'BB' WHERE ID_ITEM_RECEPCAO_MATERIAL = 82000");
        ADD_FAILURE() << "a two-letter entry form was stored";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(oraCode(e.what()), "ORA-12899");
    }
    conn->execute("UPDATE KOVRA_VEN.ITEM_RECEPCAO_MATERIAL SET PESO = 1.23456 WHERE ID_ITEM_RECEPCAO_MATERIAL = 82000");
    EXPECT_EQ(show(conn->execute("SELECT PESO" + material).rows[0][0]), "1.235");
    // The connection string is never repeated (it may hold a password).
    EXPECT_EQ(run.out.find(database.name()), std::string::npos);

    // A second init-db on the same database changes nothing.
    conn->execute("UPDATE KOVRA_VEN.PRODUTO SET DESCRICAO = 'MARCADO' WHERE SEQUENCIAL_PRODUTO = 101");
    auto again = initDb({conninfo, "--demo"}, env);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already holds a plant database"), std::string::npos) << again.err;
    EXPECT_EQ(show(conn->execute("SELECT DESCRICAO FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 101").rows[0][0]),
              "MARCADO");
}

// A password on the command line is refused before anything connects, and not repeated.
TEST(ServerPlant, InitDbRefusesAConnectionStringCarryingItsPassword)
{
    kovra::test::PgTestDatabase database;
    const auto run = initDb({QString::fromStdString(database.conninfo() + " password=Segredo-9"), "--demo"},
                            QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("carries a password"), std::string::npos) << run.err;
    EXPECT_EQ((run.out + run.err).find("Segredo-9"), std::string::npos);
    auto conn = database.open();
    EXPECT_EQ(
        number(conn->execute("SELECT COUNT(1) FROM pg_catalog.pg_tables WHERE schemaname LIKE 'kovra%'").rows[0][0]),
        0.0);
}

// A connection string libpq reads, whatever keys it holds, is never taken for a file's name: one
// that carries its password or that libpq cannot read is refused, and no file is made of it.
TEST(ServerPlant, InitDbMakesNoFileOfAConnectionString)
{
    struct Case {
        const char* name;
        const char* target;
        const char* says;
    } cases[] = {
        {"password first, no host", "password=Segredo-9 user=kovra", "carries a password"},
        {"blanks around the signs", "user = kovra password = Segredo-9", "carries a password"},
        {"URI without host", "postgresql://kovra:Segredo-9@/kovra", "carries a password"},
        {"unknown key", "usre=kovra passwrod=Segredo-9", "not one libpq reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcess host;
        host.setWorkingDirectory(dir.path());
        host.start(KOVRA_HOST_FILE, {"init-db", c.target, "--demo"});
        ASSERT_TRUE(host.waitForStarted(10000));
        ASSERT_TRUE(host.waitForFinished(60000));
        const std::string out = host.readAllStandardOutput().toStdString();
        const std::string err = host.readAllStandardError().toStdString();
        EXPECT_EQ(host.exitCode(), 1) << out << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ((out + err).find("Segredo-9"), std::string::npos) << out << err;
        EXPECT_TRUE(std::filesystem::is_empty(dir.path().toStdString()));
    }
}

TEST(ServerPlant, AFailingInitLeavesTheDatabaseEmpty)
{
    // The plant's SQL files with a demo statement the server refuses (a product of no company).
    QTemporaryDir copy;
    namespace fs = std::filesystem;
    fs::copy(dataDir(), copy.path().toStdString(), fs::copy_options::recursive);
    std::ofstream(fs::path(copy.path().toStdString()) / "demo" / "99_broken.sql")
        << "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO) VALUES (101);\n";
    kovra::test::PgTestDatabase database;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KOVRA_PLANTDB_DIR", copy.path());
    auto run = initDb({QString::fromStdString(database.conninfo()), "--demo"}, env);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("99_broken.sql"), std::string::npos) << run.err;
    auto conn = database.open();
    EXPECT_EQ(
        number(conn->execute("SELECT COUNT(1) FROM pg_catalog.pg_tables WHERE schemaname LIKE 'kovra%'").rows[0][0]),
        0.0);
}

// One source for what both plants hold: every table of the embedded demo plant has as many rows,
// and every sequence gives the same next value, on the server.
TEST(ServerPlant, TheDemoPlantHoldsTheSameRowsOnBothEngines)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("plant.db").toStdString();
    kovra::test::TemplateDatabase::copyTo(
        "plant", [](const std::string& file) { createDatabase(file, true); }, path);
    auto embedded = openPlantConnection(path);
    kovra::test::PgTestDatabase database(serverPlantTemplate());
    auto server = database.open();
    auto tables =
        embedded->executeNative("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE '%\\_\\_%' "
                                "ESCAPE '\\' ORDER BY name");
    ASSERT_GT(tables.rows.size(), 100u);
    std::size_t withRows = 0;
    for (const auto& t : tables.rows) {
        std::string name = show(t[0]);
        const auto cut = name.find("__");
        const std::string oracle = name.substr(0, cut) + "." + name.substr(cut + 2);
        SCOPED_TRACE(oracle);
        const double here = number(embedded->execute("SELECT COUNT(*) FROM " + oracle).rows[0][0]);
        const double there = number(server->execute("SELECT COUNT(*) FROM " + oracle).rows[0][0]);
        EXPECT_EQ(here, there);
        withRows += here > 0;
    }
    EXPECT_GT(withRows, 40u);
    for (const char* seq : {"KOVRA_PCP.SQ_LOTE_ENTRADA", "KOVRA_PCP.SQ_PALLET", "KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO"}) {
        SCOPED_TRACE(seq);
        const std::string next = std::string("SELECT ") + seq + ".NEXTVAL FROM DUAL";
        EXPECT_EQ(show(embedded->execute(next).rows[0][0]), show(server->execute(next).rows[0][0]));
    }
}

// The session tables on the server: each session reads and changes only its own rows; the rows of
// a session that has ended are never seen by another, and go when a later session first writes
// into the table (a first write rolled back keeps them, and the next write takes them).
TEST(ServerPlant, ASessionTableShowsEachSessionItsOwnRowsAndAnEndedSessionsGoAtALaterSessionsFirstWrite)
{
    kovra::test::PgTestDatabase database(serverPlantTemplate());
    auto admin = database.open();
    const auto pid = [](postgres::PgConnection& c) {
        return show(c.execute("SELECT pg_backend_pid() FROM DUAL").rows[0][0]);
    };
    const auto numeros = [](postgres::PgConnection& c) {
        std::string r;
        for (const auto& row : c.execute("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO").rows)
            r += show(row[0]) + " ";
        return r;
    };
    const auto linhasDe = [&](const std::string& processo) {
        return number(admin
                          ->execute("SELECT COUNT(*) FROM KOVRA.CLAUSULA_IN_SESSOES WHERE SESSAO_PID = :P",
                                    {{"P", std::int64_t{std::stoll(processo)}}})
                          .rows[0][0]);
    };
    // Ends a session and waits until the server's process is gone.
    const auto encerra = [&](std::shared_ptr<postgres::PgConnection>& c) {
        std::string processo = pid(*c);
        c.reset();
        for (int i = 0; i < 500; ++i) {
            if (number(admin
                           ->execute("SELECT COUNT(*) FROM PG_STAT_ACTIVITY WHERE PID = :P",
                                     {{"P", std::int64_t{std::stoll(processo)}}})
                           .rows[0][0]) == 0)
                return processo;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the session's process did not end";
        return processo;
    };
    const std::string insere = "INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :N)";

    auto a = openServerPlant(database.conninfo());
    auto b = openServerPlant(database.conninfo());
    a->execute(insere, {{"N", 1}});
    a->execute(insere, {{"N", 2}});
    b->execute(insere, {{"N", 3}});
    EXPECT_EQ(numeros(*a), "1 2 ");
    EXPECT_EQ(numeros(*b), "3 ");
    b->execute("DELETE FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0");
    EXPECT_EQ(numeros(*a), "1 2 ") << "a session's delete reaches only its own rows";

    const std::string fimA = encerra(a);
    b->execute(insere, {{"N", 4}});
    EXPECT_EQ(numeros(*b), "4 ") << "an ended session's rows are not seen";

    auto c = openServerPlant(database.conninfo());
    EXPECT_EQ(numeros(*c), "");
    EXPECT_EQ(linhasDe(fimA), 2.0) << "a read cleans nothing";
    c->execute(insere, {{"N", 5}});
    EXPECT_EQ(linhasDe(fimA), 0.0) << "the later session's first write removes them";
    EXPECT_EQ(numeros(*b), "4 ");
    EXPECT_EQ(numeros(*c), "5 ");

    const std::string fimC = encerra(c);
    auto d = openServerPlant(database.conninfo());
    d->begin();
    d->execute(insere, {{"N", 6}});
    d->rollback();
    EXPECT_EQ(linhasDe(fimC), 1.0) << "a first write rolled back takes its cleaning with it";
    d->execute(insere, {{"N", 7}});
    EXPECT_EQ(linhasDe(fimC), 0.0);
    EXPECT_EQ(numeros(*d), "7 ");
    EXPECT_EQ(numeros(*b), "4 ");
}

class Logon : public PlantDbOnEngines {};
KOVRA_PLANTDB_ON_EVERY_ENGINE(Logon);

// A hash of the former figure (60,000 iterations) is still a right one: the login with the right
// password makes it again at today's figure with a new salt, through the host's login as through
// the plant's LOGON; a wrong password changes nothing.
TEST_P(Logon, AnOldHashIsAcceptedAndMadeAgainAtTodaysFigure)
{
    createUser(*conn, "SUPERVISOR", "Senha-Certa");
    const auto antigo = [&] {
        const std::string sal = "sal-antigo-12345";
        q("UPDATE KOVRA.USUARIO SET SENHA_SALT = :S, SENHA_HASH = :H, SENHA_ITERACOES = 60000 "
          "WHERE USERNAME = 'SUPERVISOR'",
          {{"S", QByteArray::fromStdString(sal).toHex().toStdString()},
           {"H", QByteArray::fromStdString(pbkdf2Sha256("Senha-Certa", sal, 60000, 32)).toHex().toStdString()}});
    };
    const auto linha = [&] {
        const auto r = q("SELECT SENHA_SALT, SENHA_ITERACOES FROM KOVRA.USUARIO WHERE USERNAME = 'SUPERVISOR'");
        return show(r.rows.at(0).at(0)) + "|" + show(r.rows.at(0).at(1));
    };
    const std::string velha = QByteArray("sal-antigo-12345").toHex().toStdString() + "|60000";
    antigo();
    EXPECT_FALSE(authenticate(*conn, "SUPERVISOR", "senha-errada"));
    EXPECT_EQ(linha(), velha) << "a wrong password changes nothing";
    EXPECT_TRUE(authenticate(*conn, "supervisor", "Senha-Certa"));
    const std::string nova = linha();
    EXPECT_NE(nova.substr(0, nova.find('|')), velha.substr(0, velha.find('|'))) << "a new salt";
    EXPECT_EQ(nova.substr(nova.find('|') + 1), "600000");
    EXPECT_TRUE(authenticate(*conn, "SUPERVISOR", "Senha-Certa"));
    EXPECT_EQ(linha(), nova) << "today's hash is kept";

    antigo();
    auto second = conn->openSibling();
    second->execute("BEGIN KOVRA.PKG_KOVRA.LOGON(:usuario, :senha); END;",
                    {{"usuario", std::string("SUPERVISOR")}, {"senha", std::string("Senha-Certa")}});
    EXPECT_EQ(show(second->execute("SELECT USER FROM DUAL").rows[0][0]), "SUPERVISOR");
    EXPECT_EQ(linha().substr(linha().find('|') + 1), "600000");
    EXPECT_TRUE(authenticate(*conn, "SUPERVISOR", "Senha-Certa")) << "the LOGON's hash is the host's";
}

TEST_P(Logon, MakesTheUserTheSessionsUserOnlyWithTheRightPassword)
{
    createUser(*conn, "SUPERVISOR", "Senha-Certa");
    const std::string block = "BEGIN KOVRA.PKG_KOVRA.LOGON(:usuario, :senha); END;";
    auto second = conn->openSibling();
    auto user = [&] { return show(second->execute("SELECT USER FROM DUAL").rows[0][0]); };
    const std::string before = user();
    struct Case {
        db::Value usuario, senha;
        std::string error, after;
    };
    const Case cases[] = {
        {std::string("SUPERVISOR"), std::string("senha-certa"), "ORA-01017", before}, // case counts
        {std::string("NINGUEM"), std::string("Senha-Certa"), "ORA-01017", before},
        {std::string("SUPERVISOR"), db::Value(), "ORA-01017", before},
        {std::string("supervisor"), std::string("Senha-Certa"), "", "SUPERVISOR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.usuario) + " " + show(c.senha));
        std::string err;
        try {
            second->execute(block, {{"usuario", c.usuario}, {"senha", c.senha}});
        } catch (const std::exception& e) {
            err = e.what();
        }
        EXPECT_EQ(oraCode(err), c.error) << err;
        EXPECT_EQ(err.find("Senha"), std::string::npos); // the password is in no message
        EXPECT_EQ(user(), c.after);
    }
    // The first session keeps its user; the rights follow the user of each session.
    EXPECT_EQ(show(one("SELECT USER FROM DUAL")), before);
    q("INSERT INTO KOVRA.PERMISSAO_USUARIO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('SUPERVISOR', 1, 0, 0)");
    EXPECT_EQ(number(second->execute("SELECT KOVRA.PKG_KOVRA.GET_NO_INSERT FROM DUAL").rows[0][0]), 1.0);
    EXPECT_EQ(number(one("SELECT KOVRA.PKG_KOVRA.GET_NO_INSERT FROM DUAL")), 0.0);
}

} // namespace
} // namespace kovra::plantdb::test
