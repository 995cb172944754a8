// Session adoption (DBSync), the load-time objects and LibExit.
#include "demo_database.h"

#include "forms/C_PesquisaGlobal5.h"
#include "platform/ui/translation.h"
#include "shell/DataModule_Library.h"
#include "shell/U_Erro.h"
#include "shell/library.h"

#include <QTemporaryDir>

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_runner.h"

#include <chrono>
#include <thread>

using namespace kovra;

namespace {

// Exercises the library's start and end against a demo database. The host session plays the
// program that loads the library: a test writes rows to kovra_session, DBSync turns the prefixed
// ones into parameters of the Data_Base session and sets the language, and LibExit frees what was
// created. DBSync comes before anything that reads Data_Base, and LibExit before the demo database
// goes away. The later tests build TDataModule_Library directly, with a connection of its own or
// with none.
class DBSyncTest : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        host = session("Host");
    }
    void TearDown() override
    {
        // Runs before the base teardown because Data_Base still shares the host's connection. Some
        // tests have already called LibExit or never got through DBSync, so it must also work with
        // nothing left to free.
        shell::LibExit();
        DemoDatabase::TearDown();
    }

    // The order goes into n_value, the column that decides the sequence of the parameters. The
    // values are bound, so names with asterisks and empty strings arrive unchanged.
    void row(const std::string& name, const db::Value& value, const db::Value& order)
    {
        host->execute("insert into kovra.kovra_session (name, c_value, n_value) values (:n, :v, :o)",
                      {{"n", name}, {"v", value}, {"o", order}});
    }
    // Sorted by name, so the expected lists do not depend on the order of insertion.
    std::vector<std::string> rowsLeft()
    {
        std::vector<std::string> names;
        for (auto& r : host->execute("select name from kovra.kovra_session order by name").rows)
            names.push_back(std::get<std::string>(r[0].storage()));
        return names;
    }
    std::vector<std::string> params() { return db::Session::byAlias("Data_Base")->params(); }

    std::shared_ptr<db::Session> host;
};

TEST_F(DBSyncTest, TakesThePrefixedRowsInOrderAndLeavesTheOthers)
{
    // Inserted with order 2 ahead of the row with order 1, so the expected list can only come from
    // sorting by n_value.
    row("*BDE*USER NAME", "X", 2);
    row("*BDE*SERVER NAME", "plant", 1);
    row("PASSWORD", "secret", 0);   // another user's row: neither read nor deleted
    row("*bde*LANGUAGE", "3", 4);   // the prefix is case-sensitive
    row("X*BDE*Y", "z", 5);         // prefix only at the start
    row("*BDE*A*BDE*B", "both", 3); // every occurrence of the prefix is taken out
    row("*BDE*", "", 6);            // empty name and value still give a line

    shell::DBSync(host.get());

    // "*BDE*A*BDE*B" loses both prefixes and gives "AB=both"; the bare "*BDE*" with an empty value
    // gives "=".
    EXPECT_EQ(params(), (std::vector<std::string>{"SERVER NAME=plant", "USER NAME=X", "AB=both", "="}));
    EXPECT_EQ(rowsLeft(), (std::vector<std::string>{"*bde*LANGUAGE", "PASSWORD", "X*BDE*Y"}));
    // The lower-case LANGUAGE row asked for 3 but was not taken, so the language is 1.
    EXPECT_EQ(ui::language(), 1);
}

TEST_F(DBSyncTest, SharesTheHostsConnectionAndTransaction)
{
    row("*BDE*USER NAME", "KOVRA", 1);
    // The row above is written before this transaction begins; the rollback therefore undoes the
    // deletion by DBSync and not the insert.
    host->connection()->begin();
    shell::DBSync(host.get());
    // The alias is found whatever its case: "data_base" here, "Data_Base" elsewhere.
    auto dataBase = db::Session::byAlias("data_base");
    EXPECT_EQ(dataBase->connection(), host->connection());
    // Nothing was committed: the host's transaction is still open and its rollback brings the
    // rows back.
    EXPECT_TRUE(rowsLeft().empty());
    EXPECT_TRUE(host->inTransaction());
    host->rollback();
    EXPECT_EQ(rowsLeft(), (std::vector<std::string>{"*BDE*USER NAME"}));
}

TEST_F(DBSyncTest, NoRowsGiveAnEmptyListAndPortuguese)
{
    // Starts from another language, so the 1 below shows that DBSync sets it even without a
    // LANGUAGE row.
    ui::setLanguage(3);
    shell::DBSync(host.get());
    EXPECT_TRUE(params().empty());
    EXPECT_EQ(ui::language(), 1);
}

TEST_F(DBSyncTest, LanguageParameter)
{
    struct Case {
        const char* value;
        int language;
    };
    // Leading zeros and a leading space are accepted ("03" and " 3" give 3). Trailing characters,
    // numbers outside 1 to 3 and one too large for a 32-bit integer fall back to 1.
    for (const Case& c : {Case{"3", 3}, Case{"2", 2}, Case{"1", 1}, Case{"abc", 1}, Case{"", 1}, Case{"4", 1},
                          Case{"0", 1}, Case{"3x", 1}, Case{"-2", 1}, Case{"03", 3}, Case{"0002", 2}, Case{" 3", 3},
                          Case{"3 ", 1}, Case{"99999999999", 1}}) {
        SCOPED_TRACE(c.value);
        // Removes what the previous case may have left, so each case has a single LANGUAGE row.
        host->execute("delete from kovra.kovra_session");
        row("*BDE*LANGUAGE", c.value, 1);
        ui::setLanguage(2);
        shell::DBSync(host.get()); // a later DBSync repeats every step
        EXPECT_EQ(ui::language(), c.language);
    }
}

TEST_F(DBSyncTest, EnglishTextsAfterLanguage3)
{
    // The texts stand in language order 1, 2, 3, which makes "Exit" the one for language 3.
    ui::registerTexts("F_Teste", {{"IDS_0", "Sair", "Salir", "Exit"}});
    row("*BDE*LANGUAGE", "3", 1);
    shell::DBSync(host.get());
    EXPECT_EQ(ui::windowText("F_Teste", "IDS_0"), "Exit");
}

TEST_F(DBSyncTest, AClosedOrMissingHandleIsAnError)
{
    EXPECT_THROW(shell::DBSync(nullptr), DatabaseError);
    // A session that was created but never connected.
    auto closed = db::Session::create("");
    EXPECT_THROW(shell::DBSync(closed.get()), DatabaseError);
}

TEST_F(DBSyncTest, ErrorsOfTheSessionTableReachTheCaller)
{
    host->execute("drop table kovra.kovra_session");
    EXPECT_THROW(shell::DBSync(host.get()), DatabaseError);
}

TEST_F(DBSyncTest, LibExitFreesTheObjectsInCreationOrderReferenceFirst)
{
    // The functions read the module-level reference anew at each call; a pointer copied here would
    // never show that it was cleared.
    shell::DBSync(host.get());
    // Each object with its module-level reference, in creation order.
    const std::vector<std::pair<QObject*, std::function<bool()>>> objects{
        {forms::F_PesquisaGlobal(), [] { return forms::F_PesquisaGlobal() == nullptr; }},
        {forms::F_PesquisaGlobal2(), [] { return forms::F_PesquisaGlobal2() == nullptr; }},
        {forms::F_PesquisaGlobal5(), [] { return forms::F_PesquisaGlobal5() == nullptr; }},
        {forms::F_PesquisaGlobalXE(), [] { return forms::F_PesquisaGlobalXE() == nullptr; }},
        {shell::F_Erro, [] { return shell::F_Erro == nullptr; }},
        {shell::DataModule_Library, [] { return shell::DataModule_Library == nullptr; }},
    };
    std::vector<std::string> freed;
    for (const auto& [object, cleared] : objects) {
        ASSERT_NE(object, nullptr);
        // QObject emits destroyed from its own destructor, when the derived parts are already
        // gone. The object name is still readable then, so it identifies the object.
        QObject::connect(object, &QObject::destroyed, [&freed, cleared = cleared](QObject* gone) {
            freed.push_back(gone->objectName().toStdString());
            EXPECT_TRUE(cleared()) << "the reference is cleared before its object goes: " << freed.back();
        });
    }
    shell::LibExit();
    EXPECT_EQ(freed, (std::vector<std::string>{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                               "F_PesquisaGlobalXE", "F_Erro", "DataModule_Library"}));
    EXPECT_FALSE(shell::ObjetosCriados());
    // Database1 let go of the host's connection and of its alias.
    EXPECT_EQ(db::Session::findAlias("Data_Base"), nullptr);
    // The connection belongs to the host and has to outlive the library.
    EXPECT_TRUE(host->connected());
}

TEST_F(DBSyncTest, LibExitReturnsWhileALabelJobWaitsToShowAMessage)
{
    shell::DBSync(host.get());
    ASSERT_NE(devices::LabelRunner::atual(), nullptr);
    // Box 1's label to a port the station does not have: the job fails and waits for the screen
    // to show why; the screen thread goes straight to LibExit.
    devices::TEtiqueta e;
    e.imprimeTesteira = true;
    e.numeroCaixa = "ISENTO";
    e.idLayoutImpressao = 1;
    e.idLoteEntrada = 1;
    e.portaImpressora = "LPT9";
    devices::TGeraEtiquetaTesteira::CriarEtq(e, false);
    auto* runner = devices::LabelRunner::atual();
    // A limit on the wait: a job that never reaches the waiting state fails the assertion below
    // instead of hanging the test.
    const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (runner->esperandoInterface() == 0 && std::chrono::steady_clock::now() < ate)
        std::this_thread::yield();
    ASSERT_EQ(runner->esperandoInterface(), 1);
    const auto inicio = std::chrono::steady_clock::now();
    shell::LibExit();
    // If LibExit waited for the job while the job waits for this thread, neither would go on; the
    // time limit tells that apart from a normal return.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_EQ(devices::LabelRunner::atual(), nullptr);
    // After LibExit there is no runner, and a new label is refused with an error for the operator.
    EXPECT_THROW(devices::TGeraEtiquetaTesteira::CriarEtq(e, false), OperatorError);
}

class OwnConnection : public test::DemoDatabase {
protected:
    void TearDown() override
    {
        // The environment belongs to the whole process, so a password left here would reach the
        // tests that follow.
        unsetenv(shell::TDataModule_Library::kRolePasswordSetting);
        DemoDatabase::TearDown();
    }
    shell::TDataModule_Library::Connector plant()
    {
        // Ignores the session it is given and opens the demo database. It captures the fixture, so
        // it must not be used after the test ends.
        return [this](const db::Session&) { return plantdb::openPlantConnection(path); };
    }
};

TEST_F(OwnConnection, DefaultCompanyFromTheParametersOr1)
{
    struct Case {
        const char* line; // DEFAULT COMPANY line, nullptr for none
        int empresa;
    };
    for (const Case& c : {Case{nullptr, 1}, Case{"DEFAULT COMPANY=2", 2}, Case{"DEFAULT COMPANY=abc", 1},
                          Case{"DEFAULT COMPANY=", 1}}) {
        SCOPED_TRACE(c.line ? c.line : "<none>");
        shell::TDataModule_Library dm(nullptr, QDir::tempPath());
        auto& params = dm.Database1->params();
        // The module starts with "DEFAULT COMPANY=1". Without removing that line, the nullptr case
        // would not test a missing one.
        std::erase_if(params, [](const std::string& l) { return l.rfind("DEFAULT COMPANY=", 0) == 0; });
        if (c.line)
            params.push_back(c.line);
        dm.Connect(plant());
        // Asks the database package for the company, which shows that the value was handed over on
        // connecting and not merely kept in the list.
        EXPECT_EQ(
            db::Session::byAlias("Data_Base")->execute("select kovra.pkg_kovra.get_empresa from dual").rows.at(0).at(0),
            db::Value(c.empresa));
    }
}

TEST_F(OwnConnection, RolePasswordIsASettingNeverShown)
{
    setenv(shell::TDataModule_Library::kRolePasswordSetting, "ROLEPW2024XYZ", 1);
    {
        // The block destroys this module before the next one is created, as both use the alias
        // Data_Base.
        shell::TDataModule_Library dm(nullptr, QDir::tempPath());
        EXPECT_NO_THROW(dm.Connect(plant()));
    }
    setenv(shell::TDataModule_Library::kRolePasswordSetting, "X' OR 1=1 --", 1);
    shell::TDataModule_Library dm(nullptr, QDir::tempPath());
    try {
        dm.Connect(plant());
        // Reached only if Connect accepted the value; the message must name the setting but not
        // repeat its content.
        ADD_FAILURE() << "a malformed role password was used";
    } catch (const OperatorError& e) {
        EXPECT_EQ(std::string(e.what()).find("OR 1=1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(shell::TDataModule_Library::kRolePasswordSetting), std::string::npos);
    }
}

TEST(DataModule, TranslationFileBesideTheHost)
{
    QTemporaryDir dir;
    {
        shell::TDataModule_Library dm(nullptr, dir.path());
        EXPECT_FALSE(dm.cxLocalizer.Active); // no file: built-in texts
        EXPECT_EQ(dm.cxLocalizer.text("cxSFilterBoxCaption", "Filter"), "Filter");
    }
    QFile f(QDir(dir.path()).filePath("traducaodevexpress.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is in a single-byte encoding: \xea is the ê of Português. The checks below expect
    // it converted, and the quotes around Filtro removed.
    f.write("[Portugu\xeas (Brasil)]\r\ncxSFilterBoxCaption=\"Filtro\"\r\ncxSGridNone=Nenhum\r\n");
    f.close();
    {
        shell::TDataModule_Library dm(nullptr, dir.path());
        EXPECT_TRUE(dm.cxLocalizer.Active);
        EXPECT_EQ(dm.cxLocalizer.LanguageIndex, 1);
        EXPECT_EQ(dm.cxLocalizer.languages().at(0), QString::fromUtf8("Português (Brasil)"));
        EXPECT_EQ(dm.cxLocalizer.text("cxSFilterBoxCaption", "Filter"), "Filtro");
        // A key the file lacks falls back to the text passed by the caller.
        EXPECT_EQ(dm.cxLocalizer.text("cxSOther", "Other"), "Other");
    }
    // A file that exists but cannot be read fails the creation.
    ASSERT_TRUE(f.setPermissions(QFileDevice::Permissions{}));
    if (!QFile(f.fileName()).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_THROW(shell::TDataModule_Library(nullptr, dir.path()), OperatorError);
    }
}

TEST(DataModule, DefaultParameters)
{
    shell::TDataModule_Library dm;
    EXPECT_EQ(dm.Database1->alias(), "Data_Base");
    EXPECT_EQ(dm.Database1->param("DEFAULT COMPANY"), "1");
    EXPECT_EQ(dm.Database1->param("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    EXPECT_EQ(dm.Database1->param("SCHEMA CACHE DIR"), "");
    // Fixes the number of default lines, so adding or dropping one has to be done here as well.
    EXPECT_EQ(shell::TDataModule_Library::DefaultParams().size(), 18u);
}

} // namespace
