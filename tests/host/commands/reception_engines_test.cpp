// The reception as a station works it, on both engines from one list of cases: each case runs
// kovra-host commands as their own processes on the demo plant, once on a copy of the embedded
// engine's file and once on a database of the test run's private cluster made by
// `kovra-host init-db ... --demo` (a template made once per run, copied for each case), and both
// must leave the same rows: reading the boxes of a transfer, weighing a purchase on the network
// scale, closing with the webhook, taking boxes back (the boxes list and the reversal window), a
// box's label on a text layout and a stock return.
#include "support/demo_database.h"
#include "support/host_process.h"
#include "support/pg_database.h"

#include "webhook/webhook_responder.h"

#include "plantdb/plantdb.h"
#include "platform/db/format.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::test;

namespace {

// One kovra-host run of a case. In its arguments, "@FRAMES" is a file holding `frames` (the
// reader's lines), "@LABELS" the file the station's printer port writes and "@SHOT" the window's
// picture at the end.
struct Step {
    const char* command;
    std::vector<const char*> args;
    // Written byte for byte into a new file before the run, even when empty, so "@FRAMES" names an
    // existing file in every step.
    const char* frames = "";
    // Exit code the run must end with. A step that is meant to fail says so here, as the second
    // one of DeletingABoxOfAClosedPallet does with 1; the steps after it still run.
    int rc = 0;
    std::vector<const char*> says = {}; // texts the run's output holds
};

// A query and the rows it must give ('|' between values, '\n' between rows).
struct Check {
    const char* sql;
    // Compared as one whole string with what rowsOf builds, so a query that can give several rows
    // needs an ORDER BY, and a query expected to give no rows takes an empty string.
    const char* rows;
};

// The cases fill these members by position, so a new member belongs at the end with a default that
// means "not checked"; anywhere else it would shift the values of the cases already written.
struct Case {
    const char* name;
    std::vector<const char*> prepare; // statements run on the plant before the steps
    std::vector<Step> steps;
    std::vector<Check> checks;
    int labels = -1; // ZPL labels the steps printed, -1 when not counted
    // Requests the webhook must have received over all steps. From 0 up, the test starts its own
    // responder and points the plant's integration at it; at -1 the integration row stays as the
    // demo has it and nothing is counted.
    int webhookCalls = -1;
    const char* printed = nullptr; // a text the printer port received
};

const char* const kLeitor800 = "00000201001789100000101100214503261210012087\n"
                               "00000201002789100000101100208003261210011087\n"
                               "00000201003789100000102800249503261211006087\n"
                               "00000201004789100000103500251003261211004110\n"
                               "00000201001789100000101100214503261210012087\n"
                               "0000020100178910000010110021450326121001208\n";

// Shared by the cases that need reception 800 already read. It must stay above kCases, which
// copies it while the statics of this file are initialised in order.
const Step kLeitura800{"reception",
                       {"--user", "KOVRA", "--open", "800", "--reader-frames", "@FRAMES", "--station", "KOVRA-DEMO",
                        "--unattended", "--print-labels", "1", "--labels", "@LABELS", "--screenshot", "@SHOT"},
                       kLeitor800};

// Expected weights follow from the simulated scale. The purchase shows 20,650 and 19,800, and less
// the 0.87 tare the items hold 19.78 and 18.93. The stock return weighs 10,000 for three boxes on
// one hook: 3.333, 3.333 and 3.334, the last one taking the remainder so that the sum stays 10. In
// that return's frames the second read of 00000106 and the read of 00000101 add no item.
const Case kCases[] = {
    {"ReadingTheBoxesOfATransfer",
     {},
     {kLeitura800},
     {{"SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
       "WHERE ID_RECEPCAO_PRODUTO = 800 ORDER BY NUMERO_CAIXA",
       "00000201001|101|21.45|12\n00000201002|101|20.8|11\n00000201003|102|24.95|6\n00000201004|103|25.1|4"},
      {"SELECT NUMERO_CAIXA, CODIGO_EMPRESA, PESO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800 "
       "ORDER BY NUMERO_CAIXA",
       "00000201001|1|21.45\n00000201002|1|20.8\n00000201003|1|24.95\n00000201004|1|25.1"}},
     4},
    {"WeighingAPurchaseOnTheNetworkScale",
     {"UPDATE KOVRA_VEN.PARAMETROS SET SOLICITA_SIF_COMPRA_PRODUTOS = 1, OBRIGA_SIF_COMPRA_PRODUTOS = 1 "
      "WHERE CODIGO_EMPRESA = 1"},
     {{"reception",
       {"--user",
        "KOVRA",
        "--open",
        "810",
        "--reader-frames",
        "@FRAMES",
        "--station",
        "KOVRA-DEMO",
        "--unattended",
        "--choose-scale",
        "2",
        "--print-labels",
        "1",
        "--entry-form",
        "B",
        "--product",
        "1001",
        "--auto-weigh",
        "--scale-sim",
        "0x3,20,650x5,0x3,19,800x5",
        "--labels",
        "@LABELS",
        "--screenshot",
        "@SHOT"}}},
     {{"SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, TARA_TOTAL, FORMA_ENTRADA, SIF "
       "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 810 ORDER BY ID_ITEM_RECEPCAO_PRODUTO",
       "00001000|101|19.78|0.87|B|4321\n00001001|101|18.93|0.87|B|4321"}},
     2},
    {"ClosingWithTheWebhook",
     {},
     {kLeitura800,
      {"reception", {"--user", "KOVRA", "--open", "800", "--close", "--station", "KOVRA-DEMO", "--unattended"}}},
     {{"SELECT IDENTIFICADOR, CHAVE, SITUACAO FROM KOVRA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG",
       "INCLUSÃO|800|Integração Concluida\nEXCLUSÃO|800|Integração Concluida\nINCLUSÃO|800|Integração Concluida"},
      {"SELECT CASE WHEN DATA_ENCERRAMENTO IS NULL THEN 'aberta' ELSE 'encerrada' END, USUARIO_ENCERRAMENTO "
       "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800",
       "encerrada|KOVRA"}},
     -1,
     3},
    {"DeletingABoxOfAClosedPallet",
     {},
     {{"boxes",
       {"--user", "KOVRA", "--reception", "802", "--product", "102", "--select", "1", "--delete", "--answer", "yes"}},
      {"boxes", {"--user", "KOVRA", "--reception", "802", "--product", "101", "--select", "2", "--delete"}, "", 1},
      {"boxes", {"--user", "KOVRA", "--reception", "802", "--product", "101", "--select", "1", "--destination", "02"}}},
     {{"SELECT ID_PALLET, SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 8021", "8021|I"},
      {"SELECT NUMERO_CAIXA, ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
       "WHERE ID_RECEPCAO_PRODUTO = 802 ORDER BY NUMERO_CAIXA",
       "00080201|1\n00080202|1\n00080203|1\n00080204|2"},
      {"SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '00080205'", "0"}}},
    {"ReversalOfAHookAndOfATaggedBox",
     {"INSERT INTO KOVRA_PCP.TAG_RFID (ID_TAG_RFID, CODIGO_EMPRESA, RFID, USUARIO, ID_LOTE_ENTRADA) "
      "VALUES (8024, 1, 'E2008024', 'KOVRA', 900080204)"},
     {{"reversal", {"--user", "KOVRA", "--reception", "802", "--reader-frames", "@FRAMES"}, "G57\r\n"},
      {"reversal",
       {"--user", "KOVRA", "--reception", "802", "--rfid-sim", "E2008024", "--station", "KOVRA-RFID", "--stock-version",
        "2"}}},
     {{"SELECT NUMERO_CAIXA, ID_GANCHEIRA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 802 "
       "ORDER BY NUMERO_CAIXA",
       "00080205|<null>"},
      {"SELECT ID_GANCHEIRA, USUARIO_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57", "57|KOVRA"},
      {"SELECT ID_TAG_RFID, ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID WHERE ID_TAG_RFID = 8024", "8024|<null>"}}},
    {"BoxLabelOfTheTextLayout",
     {},
     {{"label", {"--layout", "2", "--box", "1", "--capture", "@LABELS"}}},
     {},
     -1,
     -1,
     "1001    PICANHA BOVINA RESFRIADACAIXA 00000101   20,650    12/12/2026\r\n"},
    {"StockReturnReadAndPalletized",
     {},
     {{"reception",
       {"--user", "KOVRA", "--open", "901", "--station", "KOVRA-DEMO", "--unattended", "--palletize", "--reader-frames",
        "@FRAMES", "--labels", "@LABELS", "--screenshot", "@SHOT"},
       "0000010678910000010110020600326121410\n"
       "0000010778910000010110020600326121410\n"
       "0000010678910000010110020600326121410\n"
       "0000010178910000010110020650326121210\n"},
      {"reception", {"--user",         "KOVRA",      "--open",          "901",
                     "--station",      "KOVRA-DEMO", "--unattended",    "--palletize",
                     "--print-labels", "1",          "--reader-frames", "@FRAMES",
                     "--entry-form",   "B",          "--box",           "00000108",
                     "--hook",         "3",          "--scale-sim",     "0x3,10,000x5",
                     "--labels",       "@LABELS",    "--screenshot",    "@SHOT"}}},
     {{"SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, FORMA_ENTRADA, QUANTIDADE_GANCHEIRA "
       "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901 ORDER BY ID_ITEM_RECEPCAO_PRODUTO",
       "00000106|101|20.6|10|L|<null>\n00000107|101|20.6|10|L|<null>\n00000108|151|3.333|3|B|3\n"
       "00001000|151|3.333|3|B|3\n00001001|151|3.334|3|B|3"},
      {"SELECT SEQUENCIAL_PRODUTO, SITUACAO, COUNT(*) FROM KOVRA_PCP.PALLET WHERE ID_RECEPCAO_PRODUTO = 901 "
       "GROUP BY SEQUENCIAL_PRODUTO, SITUACAO ORDER BY 1, 2",
       "101|I|1\n151|C|1"}},
     -1},
};

// One case on one engine. The pointer goes into kCases, which lives as long as the program, so a
// Param can be copied freely.
struct Param {
    bool server;
    const Case* c;
};

// The demo plant on the cluster as `kovra-host init-db --demo` makes it: made once per test run
// (the run's processes take turns), then a template each case copies.
std::string serverDemoTemplate()
{
    // A fixed name, the same for every process of the run: finding it in the cluster is how a
    // process knows the template is already made.
    std::string name = "kovra_host_demo_plant";
    auto& cluster = PgCluster::instance();
    auto admin = postgres::PgConnection::open(cluster.conninfo("postgres"), postgres::PgConnection::Setup::None);
    // PostgreSQL keeps advisory locks per database, so the processes exclude each other only
    // because they all take this one while connected to "postgres". It belongs to the session and
    // would also go with it if an exception left the function early.
    admin->executeNative("SELECT pg_advisory_lock(4215004)");
    // Kept instead of thrown on the spot, so that the lock is released first and a waiting process
    // can go on to its own attempt.
    std::string failure;
    // Asked only with the lock held: a process that waited for another's build finds the name here
    // and skips its own.
    if (admin->execute("SELECT 1 FROM pg_database WHERE datname = :N", {{"N", name}}).rows.empty()) {
        // Built under a name of its own and renamed only after init-db ended with 0, so the fixed
        // name never stands for a half-made plant. PostgreSQL refuses to rename a database that is
        // in use or is the session's own, which is why init-db must have ended and the rename goes
        // through the admin session.
        PgTestDatabase building;
        HostProcess init;
        init.start("init-db", building.conninfo(), {"--demo"},
                   TemplateDatabase::filePath("init-db-" + std::to_string(::getpid())));
        const HostRun r = init.wait(120000);
        if (r.rc == 0)
            admin->executeNative("ALTER DATABASE " + building.name() + " RENAME TO " + name);
        else
            failure = "kovra-host init-db on the server: " + r.out;
    }
    admin->executeNative("SELECT pg_advisory_unlock(4215004)");
    if (!failure.empty())
        throw std::runtime_error(failure);
    return name;
}

// Gives a result in the form of Check::rows: a '|' before each value but the first of its row and
// a line break between rows, as in "8021|I". A NULL must come out as <null>, the way the cases
// write it.
std::string rowsOf(db::Connection& c, const std::string& sql)
{
    std::string out;
    for (const auto& r : c.execute(sql).rows) {
        if (!out.empty())
            out += "\n";
        for (std::size_t i = 0; i < r.size(); ++i)
            out += (i ? "|" : "") + show(r[i]);
    }
    return out;
}

// Gives each test a plant of its own, either a copy of the embedded file or a database copied from
// the server template, and hides the difference behind three members: what kovra-host is told to
// open, where the step files go, and the test's own session on the same data.
class ReceptionOnEngines : public ::testing::TestWithParam<Param> {
protected:
    static void SetUpTestSuite()
    {
        TemplateDatabase::prepare("demo", build);
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps references to argc and argv for its whole life, so they are
            // static like the application itself.
            static int argc = 1;
            static char name[] = "host_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv); // the webhook responder's events
        }
    }
    static void build(const std::string& file) { buildDemoPlant(file); }

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        if (GetParam().server) {
            // Called for every server test, but once the template exists the call only takes the
            // lock, finds the name and returns it.
            server_ = std::make_unique<PgTestDatabase>(serverDemoTemplate());
            plant = server_->conninfo();
            std::string caso = info->name();
            // The name of a parameterised test holds a slash, as in
            // LeavesTheRowsOfTheEmbeddedPlant/Server_ClosingWithTheWebhook, which in a path would
            // mean a folder that does not exist.
            for (char& ch : caso)
                if (ch == '/')
                    ch = '_';
            // On the server the plant is a connection string and cannot start a file name, so the
            // step files get a prefix from the process id and the test's name. The embedded plant
            // is a file and serves as its own prefix.
            work = TemplateDatabase::filePath("server-" + std::to_string(::getpid()) + "-" + caso);
            connection = server_->open();
        } else {
            plant = TemplateDatabase::copy("demo", build);
            work = plant;
            connection = plantdb::openPlantConnection(plant);
        }
    }
    void TearDown() override
    {
        // The session is closed before its database object goes, because PostgreSQL will not
        // normally drop a database that still has a session on it. On the embedded engine server_
        // is null and its reset does nothing.
        connection.reset();
        server_.reset();
    }

    std::unique_ptr<PgTestDatabase> server_;
    std::string plant, work;
    std::shared_ptr<db::Connection> connection;
};

// Prepares the plant through the test's own session, runs the steps one after another as separate
// processes, and only then compares rows, labels, printed text and webhook requests, so the checks
// see the sum of all steps.
TEST_P(ReceptionOnEngines, LeavesTheRowsOfTheEmbeddedPlant)
{
    const Case& c = *GetParam().c;
    for (const char* sql : c.prepare)
        connection->execute(sql);
    // The demo's network scale listens on 4001, which another run (the other engine's among them)
    // may hold: this run's gets a free loopback port of its own.
    int port = 0;
    {
        // Port 0 lets the system choose a free port. The block closes this server again before any
        // step runs, leaving the port to the scale.
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        port = livre.serverPort();
    }
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :P WHERE ID_PARAMETRO_BALANCA_ITEM = 2",
                        {{"P", port}});
    // Declared outside the condition because it has to answer during the steps and still hold its
    // requests for the count at the end. Its port is known only after listen, so the URL is
    // written after that.
    host::WebhookResponder responder;
    if (c.webhookCalls >= 0) {
        ASSERT_TRUE(responder.listen());
        connection->execute("UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, SENHA = 'Senha-Do-Teste-8' "
                            "WHERE NOME = 'DolvantiWebhooks'",
                            {{"U", "http://127.0.0.1:" + std::to_string(responder.port())}});
    }
    std::string labels, outputs;
    int n = 0;
    for (const Step& s : c.steps) {
        // The step number keeps the files of one step from overwriting another's: the second step
        // reads work-2.frames and prints to work-2.labels.
        const std::string base = work + "-" + std::to_string(++n);
        const std::string framesFile = base + ".frames", labelsFile = base + ".labels";
        QStringList args;
        // A placeholder is replaced only when it is the whole argument; one inside a longer text
        // would reach the program as it stands.
        for (const char* a : s.args)
            args << (std::string(a) == "@FRAMES"   ? QString::fromStdString(framesFile)
                     : std::string(a) == "@LABELS" ? QString::fromStdString(labelsFile)
                     : std::string(a) == "@SHOT"   ? QString::fromStdString(base + ".png")
                                                   : QString::fromUtf8(a));
        {
            // The inner block closes the file, and so writes it out, before the process that reads
            // it starts.
            QFile f(QString::fromStdString(framesFile));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(s.frames);
        }
        HostProcess p;
        p.start(s.command, plant, args, base + "-tmp");
        // The webhook responder lives in this process and answers only while its events run.
        // Without this callback a closing station would wait for a reply that cannot come.
        const HostRun r = p.wait(90000, [] { QCoreApplication::processEvents(); });
        // A run that hung ends the test here, since the later steps build on what it should have
        // written. A wrong exit code is only noted, and the remaining steps and checks still show
        // what the plant holds.
        ASSERT_FALSE(r.held) << s.command << ": " << r.out;
        EXPECT_EQ(r.rc, s.rc) << s.command << ": " << r.out;
        // Database error codes must not reach the operator's output on either engine, not even in
        // a step that is expected to fail.
        EXPECT_EQ(r.out.find("ORA-"), std::string::npos) << s.command << ": " << r.out;
        for (const char* text : s.says)
            EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        outputs += r.out;
        QFile l(QString::fromStdString(labelsFile));
        // Steps without "@LABELS" have no such file, so failing to open it is no error here; a
        // missing label shows up in the count or the text check below.
        if (l.open(QIODevice::ReadOnly))
            labels += l.readAll().toStdString();
    }
    for (const Check& k : c.checks) {
        EXPECT_EQ(rowsOf(*connection, k.sql), k.rows) << k.sql << "\n" << outputs;
    }
    if (c.labels >= 0) {
        // ^XZ closes each ZPL label, so its occurrences count whole labels over all steps.
        EXPECT_EQ(occurrences(labels, "^XZ"), static_cast<std::size_t>(c.labels)) << labels;
    }
    if (c.printed) {
        EXPECT_NE(labels.find(c.printed), std::string::npos) << labels;
    }
    if (c.webhookCalls >= 0) {
        EXPECT_EQ(responder.requests().size(), static_cast<std::size_t>(c.webhookCalls)) << outputs;
    }
}

// Lists each case twice, embedded engine first. The loop takes the case by reference because the
// address stored must be that of the element in kCases, not of a copy that ends with the
// iteration.
std::vector<Param> params()
{
    std::vector<Param> p;
    for (const Case& c : kCases)
        for (bool server : {false, true})
            p.push_back({server, &c});
    return p;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceptionOnEngines, ::testing::ValuesIn(params()),
                         [](const ::testing::TestParamInfo<Param>& p) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, so Case::name has to be a plain
                             // identifier used once; the prefix tells the two engines apart.
                             return std::string(p.param.server ? "Server_" : "Embedded_") + p.param.c->name;
                         });

} // namespace
