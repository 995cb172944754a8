// The library as the host sees it: what it exports, and a whole host session (kovra-host run).
#include "demo_database.h"
#include "host/plantdb/fixture.h"
#include "plantdb/server.h"
#include "platform/db/format.h"
#include "support/pg_database.h"

#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace kovra;

namespace {

#ifdef KOVRA_LIBRARY_FILE

// Symbols the linker and run time put into every shared library.
const std::set<std::string> kToolchain{"_init", "_fini", "_edata", "_end", "__bss_start"};
// The entry points that have landed.
const std::set<std::string> kExports{
    "DBSync", "LibExit", "Ex_F_Recepcao_Produto", "ex_impressao_certificado_sanitario_marunde",
    "ex_impressao_certificado_sanitario_marunde_ferlisco", "ex_impressao_certificado_sanitario_marunde_dravana",
    "ex_ImpressaoCertificadoSanitarioMarundeSolmaro", "ex_impressao_certificado_sanitario_nuvrale",
    "ex_impressao_certificado_sanitario_tilbaro", "ex_impressao_guia_transito_marunde",
    "ex_impressao_guia_transito_holvera", "ex_impressao_guia_transito_marunde_ferlisco",
    "ex_ImpressaoGuiaTransitoMarundeSolmaro",
    // second-report family
    "ex_impressao_certificado_sanitario_pindoro", "ex_impressao_certificado_sanitario_traskel",
    "ex_impressao_guia_transito_pindoro", "ex_impressao_guia_transito_traskel",
    "ex_impressao_certificado_sanitario_mirvaldo_bexlund", "ex_impressao_guia_transito_ostrenz",
    "ex_impressao_guia_transito_pravela", "ex_impressao_certificado_sanitario_velmora",
    "ex_impressao_guia_transito_zambrel", "ex_impressao_guia_transito_mirvaldo",
    "ex_impressao_guia_transito_mirvaldo_bexlund",
    // shared data block, intermediate, stand-alone and simple layouts
    "ex_impressao_certificado_sanitario_grenvik", "ex_ImpressaoGuiaTransitoQuillam",
    "ex_impressao_guia_transito_solmaro", "ex_impressao_guia_transito_grenvik",
    "ex_impressao_certificado_sanitario_mirvaldo", "ex_impressao_certificado_sanitario_lumbrac",
    "ex_impressao_guia_transito_avulso_velmora", "ex_impressao_certificado_sanitario_avulso_velmora",
    "ex_impressao_certificado_sanitario_kestoval", "ex_impressao_guia_transito_ruskard",
    "ex_ImpressaoGuiaTransitoKestoval", "ex_impressao_certificado_sanitario_ruskard",
    "ex_impressao_certificado_sanitario_stelvane", "ex_impressao_guia_transito_stelvane",
    "ex_impressao_certificado_sanitario_jastrel", "ex_impressao_guia_transito_jastrel",
    "ex_impressao_guia_transito_quillam_corvath"};

// The dynamic symbol table is compared with the expected set in both directions: an internal
// symbol that becomes visible fails the test, and so does an entry point that is no longer
// exported. A new export therefore has to be added to kExports together with the code.
TEST(Exports, OnlyTheEntryPointsLeaveTheLibrary)
{
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", KOVRA_LIBRARY_FILE});
    // Also false when nm could not be started, so a machine without the tool stops here instead of
    // comparing an empty set.
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    std::set<std::string> ours;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        // An nm line reads address, type, name. Taking the last field gives the name whatever the
        // number of columns before it.
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        const std::string name = parts.back().toStdString();
        // The linker's own symbols are dropped before the comparison, so kExports lists only names
        // the library declares on purpose.
        if (!kToolchain.count(name))
            ours.insert(name);
    }
    EXPECT_EQ(ours, kExports);
}

TEST(Exports, TheHostFindsTheEntryPoints)
{
    // RTLD_NOW resolves every undefined function at load time, so a missing dependency fails here
    // and not at the first call. RTLD_LOCAL keeps the library's symbols from serving other
    // libraries in the process.
    void* lib = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    EXPECT_NE(dlsym(lib, "DBSync"), nullptr);
    EXPECT_NE(dlsym(lib, "LibExit"), nullptr);
    EXPECT_NE(dlsym(lib, "Ex_F_Recepcao_Produto"), nullptr);
    // Errors reach the host as exceptions of the shared types.
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(lib, "DBSync"));
    // The exception is thrown inside the library and caught in the test program. That works only
    // if both sides see DatabaseError as the same type, and a duplicate private type in the
    // library would not match this check.
    EXPECT_THROW(dbSync(nullptr, nullptr, nullptr), DatabaseError);
    dlclose(lib);
}

// kovra-host with its arguments on the test's database; exit code and the merged output.
std::pair<int, std::string> rodaHost(const QStringList& args)
{
    QProcess host;
    // Standard output and error arrive as one text, so the tests can search for a message without
    // knowing which stream carried it.
    host.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    // Lets the host create its windows on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A value set in the environment of the test run must not reach the host; the database is
    // named by the arguments.
    env.remove("KOVRA_DATABASE");
    host.setProcessEnvironment(env);
    host.start(KOVRA_HOST_FILE, args);
    // The result -1 is no exit code a test expects. Tests that only ask for a nonzero code still
    // fail on a timeout, because they also look for a message that the text "timeout" does not
    // contain.
    if (!host.waitForFinished(120000))
        return {-1, "timeout"};
    return {host.exitCode(), host.readAll().toStdString()};
}

// Every print export the library offers has a row in the host's print profile, and every row
// names a print export of the interface (the library grows towards all of them).
TEST(Exports, EveryPrintExportHasAProfileRow)
{
    const auto [rc, out] = rodaHost({"print", "--list"});
    ASSERT_EQ(rc, 0) << out;
    std::set<std::string> linhas;
    std::istringstream in(out);
    // Rows of the profile start with the export's name, which ends at the first blank; headings
    // and other lines lack the prefix and are skipped. A row without a blank is taken whole.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("ex_", 0) == 0)
            linhas.insert(l.substr(0, l.find(' ')));
    // kExports holds 38 names starting with "ex_". Together with the loop below, which finds each
    // of them, this means that the two sets are equal. Adding a print export changes this number
    // too.
    EXPECT_EQ(linhas.size(), 38u) << out;
    for (const auto& e : kExports) {
        // The prefix test is case-sensitive, so Ex_F_Recepcao_Produto, DBSync and LibExit need no
        // profile row.
        if (e.rfind("ex_", 0) == 0) {
            EXPECT_EQ(linhas.count(e), 1u) << e << " has no profile row";
        }
    }
    // Two spellings are allowed: words joined by underscores, as in
    // ex_impressao_guia_transito_holvera, and run-together capitals, as in
    // ex_ImpressaoGuiaTransitoQuillam. regex_match demands that the whole name fits.
    const std::regex exportacao(
        "ex_(impressao_(certificado_sanitario|guia_transito)_[a-z_]+|Impressao(CertificadoSanitario|GuiaTransito)[A-Za-z]+)");
    for (const auto& l : linhas)
        EXPECT_TRUE(std::regex_match(l, exportacao)) << l;
    EXPECT_NE(out.find("ex_impressao_certificado_sanitario_tilbaro"), std::string::npos);
    EXPECT_NE(out.find("RDprint1    44  155"), std::string::npos) << out;
}

// Tests of the host's print command on a fresh demo database. They share one pattern: close the
// fixture's connection, run the host as a separate process, read the text file named after the
// export and the document number, then reopen the database to see which lots were marked.
class HostPrint : public test::DemoDatabase {};

TEST_F(HostPrint, HolveraGuideWritesOnePageWithFillerLinesFromColumnOne)
{
    // The host opens the database file itself, so the test gives up its own connection first. It
    // has to be opened again before scalar can look at the result.
    connection.reset();
    QTemporaryDir out;
    const auto [rc, texto] =
        rodaHost({"print", "ex_impressao_guia_transito_holvera", "--db", QString::fromStdString(path), "--orders",
                  "7001", "--document", "9", "--out", out.path()});
    ASSERT_EQ(rc, 0) << texto;
    EXPECT_NE(texto.find("1 page(s)"), std::string::npos) << texto;
    std::ifstream f(QDir(out.path()).filePath("ex_impressao_guia_transito_holvera-9.txt").toStdString());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string pagina = ss.str();
    // Pages are parted by form feeds, so none in the file means a single page.
    EXPECT_EQ(pagina.find('\f'), std::string::npos) << "one page";
    int enchimento = 0;
    std::istringstream linhas(pagina);
    // The comparison adds 0 or 1. It demands the whole line, so a filler line that is indented,
    // shorter or longer does not count.
    for (std::string l; std::getline(linhas, l);)
        enchimento += l == std::string(131, 'x');
    EXPECT_EQ(enchimento, 11) << pagina; // 14 lines, 2 items, 1 observation line
    connection = plantdb::openPlantConnection(path);
    // The guide marks the boxes of every row it prints: the two boxes of product 101 and the one
    // of product 102.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'G' AND NUMERO_DOCUMENTO = 9")
                  .number(),
              3.0);
    // The count alone would accept any three rows; this ties one of the marks to a known lot.
    EXPECT_EQ(scalar("SELECT NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 3").number(), 9.0);
}

// Orders of two shipping lists make no document: one truck's plates and seal cannot name the
// other's goods. kovra-host print says why, writes no page and marks nothing.
TEST_F(HostPrint, OrdersOfTwoShippingListsAreRefused)
{
    // A second shipping list with a complete chain behind it: order 7093, its invoice 9093 and one
    // item. Order 7093 thus has goods to print, so the refusal can only come from combining it
    // with 7001, which belongs to another list.
    connection->execute(
        "INSERT INTO KOVRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, NUMERO_ROMANEIO, CODIGO_EMPRESA, LOCAL_EXPEDICAO,"
        " CODIGO_VEICULO, PLACA_VEICULO, NUMERO_LACRE, DATA_SAIDA) VALUES (501, 501, 1, 'A', 1, 'XYZ9Z99', '0099999',"
        " TO_DATE('15/12/2026 19:10', 'DD/MM/YYYY HH24:MI'))");
    connection->execute(
        "INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE,"
        " SEQUENCIAL_ROMANEIO, SITUACAO, EXPEDIDO) VALUES (7093, 7093, 1, 3002, 501, 'F', 1)");
    connection->execute(
        "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE,"
        " SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, DATA_EMISSAO, DATA_SAIDA, MARCA) VALUES (9093, 1593,"
        " '1', 1, 3002, 7093, 501, 'G', TO_DATE('15/12/2026', 'DD/MM/YYYY'), TO_DATE('15/12/2026', 'DD/MM/YYYY'),"
        " 'VALE VERDE')");
    connection->execute(
        "INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO)"
        " VALUES (9093, 104, 1, 25)");
    connection.reset();
    QTemporaryDir out;
    const auto [rc, texto] =
        rodaHost({"print", "ex_impressao_certificado_sanitario_marunde", "--db", QString::fromStdString(path),
                  "--orders", "7001,7093", "--document", "12", "--out", out.path()});
    EXPECT_NE(rc, 0) << texto;
    EXPECT_NE(texto.find("Os pedidos selecionados são de romaneios diferentes."), std::string::npos) << texto;
    // The message alone is not enough, since a page written before the refusal would still be
    // taken for a valid document.
    EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath("ex_impressao_certificado_sanitario_marunde-12.txt")));
    connection = plantdb::openPlantConnection(path);
    // Counts marks of any document number, not just 12. The demo data starts without any, so zero
    // means that the refused run left the lots as they were.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL").number(), 0.0);
}

// An order whose only invoice was cancelled has nothing to print: the message, exit 1, nothing
// marked, whatever the export.
TEST_F(HostPrint, AnOrderWithoutAValidInvoiceIsRefused)
{
    // The order itself and its items stay in place, and only the invoice's status changes, so the
    // refusal depends on that status.
    connection->execute("UPDATE KOVRA_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_PEDIDO = 7001");
    connection.reset();
    // Three different layouts, among them a stand-alone one, so the rule is checked outside a
    // single report's own code.
    for (const char* exportacao : {"ex_impressao_guia_transito_stelvane", "ex_impressao_certificado_sanitario_grenvik",
                                   "ex_impressao_guia_transito_avulso_velmora"}) {
        QTemporaryDir out;
        const auto [rc, texto] = rodaHost({"print", exportacao, "--db", QString::fromStdString(path), "--orders",
                                           "7001", "--document", "13", "--out", out.path()});
        // Exactly 1, which separates an orderly refusal from a crash or from the -1 of a timeout.
        EXPECT_EQ(rc, 1) << exportacao << "\n" << texto;
        EXPECT_NE(texto.find("Não há produtos para imprimir!"), std::string::npos) << exportacao << "\n" << texto;
    }
    connection = plantdb::openPlantConnection(path);
    // One look after the loop covers all three runs, because a mark made by any of them would
    // still be there.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL").number(), 0.0);
}

// Each product class has its own form: the demo's tallow (order 7004) on the edible certificate of
// order 7001 is refused, exit 1, no page, nothing marked; on its own it prints the inedible form and
// marks its box.
TEST_F(HostPrint, TheTallowPrintsOnTheInedibleFormAndNotBesideEdibleGoods)
{
    connection.reset();
    const QString db = QString::fromStdString(path);
    {
        // The inner scope ends the first run's directory and results before the second run
        // declares its own under the same names.
        QTemporaryDir out;
        const auto [rc, texto] = rodaHost({"print", "ex_impressao_certificado_sanitario_marunde", "--db", db,
                                           "--orders", "7001,7004", "--document", "14", "--out", out.path()});
        EXPECT_EQ(rc, 1) << texto;
        EXPECT_NE(texto.find("Produtos não comestíveis não podem sair no mesmo documento que os comestíveis: SEBO "
                             "BOVINO INDUSTRIAL."),
                  std::string::npos)
            << texto;
        EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath("ex_impressao_certificado_sanitario_marunde-14.txt")));
    }
    // Opened between the two runs and closed again: the check has to come before the second run,
    // which does mark a lot.
    connection = plantdb::openPlantConnection(path);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL").number(), 0.0);
    connection.reset();

    QTemporaryDir out;
    const auto [rc, texto] = rodaHost({"print", "ex_impressao_certificado_sanitario_marunde", "--db", db, "--orders",
                                       "7004", "--document", "15", "--out", out.path()});
    ASSERT_EQ(rc, 0) << texto;
    std::ifstream f(QDir(out.path()).filePath("ex_impressao_certificado_sanitario_marunde-15.txt").toStdString());
    std::vector<std::string> linhas;
    for (std::string l; std::getline(f, l);)
        linhas.push_back(l);
    // The inedible layout's first item line is 19 (the edible one's 16).
    ASSERT_GE(linhas.size(), 19u);
    EXPECT_NE(linhas[18].find("SEBO BOVINO INDUSTRIAL"), std::string::npos) << linhas[18];
    connection = plantdb::openPlantConnection(path);
    // Lot 6 is the tallow's box, found through the document number of the second run.
    EXPECT_EQ(scalar("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 15").number(), 6.0);
}

// The Pindoro certificate of both demo orders: one page per invoice, the second starting with
// invoice 1502's items, and no lot marked.
TEST_F(HostPrint, PindoroCertificatePrintsOnePagePerInvoiceAndMarksNoLot)
{
    connection.reset();
    QTemporaryDir out;
    const auto [rc, texto] =
        rodaHost({"print", "ex_impressao_certificado_sanitario_pindoro", "--db", QString::fromStdString(path),
                  "--orders", "7001,7002", "--document", "5", "--out", out.path()});
    ASSERT_EQ(rc, 0) << texto;
    EXPECT_NE(texto.find("2 page(s)"), std::string::npos) << texto;
    // The exit code is 0 even so; this makes sure that no numbered error was reported along the
    // way.
    EXPECT_EQ(texto.find("Erro #"), std::string::npos) << texto;
    std::ifstream f(QDir(out.path()).filePath("ex_impressao_certificado_sanitario_pindoro-5.txt").toStdString());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string paginas = ss.str();
    // The first form feed separates the pages. The item must be on the second page and absent from
    // the first, which shows that the invoices were not merged.
    const auto ff = paginas.find('\f');
    ASSERT_NE(ff, std::string::npos) << paginas;
    const std::string segunda = paginas.substr(ff + 1);
    EXPECT_NE(segunda.find("CARNE BOVINA CONGELADA - ACEM"), std::string::npos) << segunda;
    EXPECT_NE(segunda.find("1502"), std::string::npos) << segunda;
    EXPECT_EQ(paginas.substr(0, ff).find("CARNE BOVINA CONGELADA - ACEM"), std::string::npos);
    connection = plantdb::openPlantConnection(path);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL").number(), 0.0);
}

TEST_F(HostPrint, AnUnknownMemberOrExportIsRefusedBeforeAnythingRuns)
{
    connection.reset();
    QTemporaryDir out;
    const QString db = QString::fromStdString(path);
    // Arguments of one run and the piece of the message that must name the rejected part.
    struct Caso {
        QStringList args;
        const char* mensagem;
    };
    // In order: a member that does not exist, a known member with an impossible hour, an unknown
    // export, and a member name the stand-alone window does not have. The last shows that names
    // are checked against the window the export uses.
    const Caso casos[] = {
        {{"print", "ex_impressao_guia_transito_holvera", "--db", db, "--orders", "7001", "--document", "9", "--out",
          out.path(), "--set", "NOPE=1"},
         "NOPE"},
        {{"print", "ex_impressao_guia_transito_holvera", "--db", db, "--orders", "7001", "--document", "9", "--out",
          out.path(), "--set", "AdrockDateTimeEdit3=25:00:00"},
         "AdrockDateTimeEdit3"},
        {{"print", "ex_impressao_guia_transito_nenhuma", "--db", db, "--orders", "7001", "--document", "9", "--out",
          out.path()},
         "ex_impressao_guia_transito_nenhuma"},
        {{"print", "ex_impressao_guia_transito_avulso_velmora", "--db", db, "--orders", "7001", "--document", "9",
          "--out", out.path(), "--set", "edVias=2"},
         "stand-alone certificate window has no member 'edVias'"},
    };
    for (const auto& c : casos) {
        const auto [rc, texto] = rodaHost(c.args);
        EXPECT_NE(rc, 0) << texto;
        EXPECT_NE(texto.find(c.mensagem), std::string::npos) << texto;
        // DBSync turns up in the output once the host hands over its session, so its absence shows
        // that the arguments were checked before the library was called.
        EXPECT_EQ(texto.find("DBSync"), std::string::npos) << texto;
    }
    // The four runs share the directory, so this one check covers them all.
    EXPECT_TRUE(QDir(out.path()).isEmpty()) << "nothing written";
    connection = plantdb::openPlantConnection(path);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 9").number(), 0.0);
}

TEST_F(HostPrint, SetGivesTheWindowMembersTheirValues)
{
    connection.reset();
    QTemporaryDir out;
    // In the last value the C++ literal holds a backslash and the letter n, not a line break. The
    // page is expected to show both parts on one line with two blanks between them. The date
    // 05/03/2024 is looked for by its month, "Março".
    const auto [rc, texto] =
        rodaHost({"print", "ex_impressao_certificado_sanitario_marunde_dravana", "--db", QString::fromStdString(path),
                  "--orders", "7001", "--document", "10", "--out", out.path(), "--set",
                  "edit_consignatario=CASA DE CARNES MODELO", "--set", "AdrockDateTimeEdit3=06:30:00", "--set",
                  "edit_data_emissao=05/03/2024", "--set", "Memo1=PRIMEIRA\\nSEGUNDA"});
    ASSERT_EQ(rc, 0) << texto;
    std::ifstream f(
        QDir(out.path()).filePath("ex_impressao_certificado_sanitario_marunde_dravana-10.txt").toStdString());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string pagina = ss.str();
    for (const char* t : {"CASA DE CARNES MODELO", "06:30:00", "Março", "PRIMEIRA  SEGUNDA"})
        EXPECT_NE(pagina.find(t), std::string::npos) << t << "\n" << pagina;
}

// The stand-alone guide on the host's stand-alone window: typed items from the order's invoice
// lines, edits from the shipment (overridable), "CARIMBO OFICIAL" at line 31, column 28; no lot marked.
TEST_F(HostPrint, StandAloneGuideOnTheStandAloneWindow)
{
    connection.reset();
    QTemporaryDir out;
    const auto [rc, texto] = rodaHost({"print", "ex_impressao_guia_transito_avulso_velmora", "--db",
                                       QString::fromStdString(path), "--orders", "7001", "--document", "1", "--out",
                                       out.path(), "--set", "Edit6=LACRE 42", "--set", "Memo1=OBSERVADO"});
    ASSERT_EQ(rc, 0) << texto;
    std::ifstream f(QDir(out.path()).filePath("ex_impressao_guia_transito_avulso_velmora-1.txt").toStdString());
    std::vector<std::string> linhas;
    for (std::string l; std::getline(f, l);)
        linhas.push_back(l);
    ASSERT_GE(linhas.size(), 31u);
    EXPECT_EQ(linhas[30].substr(27, 15), "CARIMBO OFICIAL");
    EXPECT_NE(linhas[34].find("LACRE 42 / "), std::string::npos) << linhas[34];
    bool obs = false, item = false;
    // The observation and the item are looked for on the whole page, since only their presence
    // matters here.
    for (const auto& l : linhas) {
        obs = obs || l.find("OBS:OBSERVADO") != std::string::npos;
        item = item || l.find("PICANHA") != std::string::npos;
    }
    EXPECT_TRUE(obs);
    EXPECT_TRUE(item);
    connection = plantdb::openPlantConnection(path);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO = 1").number(), 0.0);
}

// Tests of the host's run command. They start the process themselves instead of using rodaHost,
// because what they vary is the password in the environment.
class HostRun : public test::DemoDatabase {};

TEST_F(HostRun, AdoptsTheSessionAndExitsCleanly)
{
    connection.reset(); // the host opens the file itself
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The password travels in the environment and not among the arguments, where process listings
    // would show it.
    env.insert("KOVRA_DB_PASSWORD", test::kDemoPassword);
    host.setProcessEnvironment(env);
    host.start(KOVRA_HOST_FILE,
               {"run", QString::fromStdString(path), "--user", "KOVRA", "--company", "1", "--language", "3"});
    ASSERT_TRUE(host.waitForFinished(120000));
    const std::string out = host.readAll().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << out;
    // The library must work on the session the host opened, not log in a second time.
    EXPECT_NE(out.find("Data_Base shares the host's session"), std::string::npos) << out;
    // The session values must match the arguments given above. The last two lines report the end
    // of the run: the session's rows are gone and LibExit has returned.
    for (const char* line : {"SERVER NAME=", "USER NAME=KOVRA", "DEFAULT COMPANY=1", "LANGUAGE=3", "PASSWORD=********",
                             "session rows left: 0", "LibExit: done"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The masked line above is not enough; the password must not appear anywhere else in the
    // merged output either.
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
    // The rejected password is not repeated in the message.
    EXPECT_EQ(out.indexOf("errada"), -1);
}

TEST_F(HostRun, RefusesAUserWithoutPassword)
{
    connection.reset();
    // One user exists and the other does not, yet both get the message about the missing variable,
    // so the answer does not reveal which names are known.
    for (const char* user : {"KOVRA", "NINGUEM"}) {
        QProcess host;
        host.setProcessChannelMode(QProcess::MergedChannels);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The child inherits the environment of the test run, so a password set there would
        // otherwise hide the case.
        env.remove("KOVRA_DB_PASSWORD");
        host.setProcessEnvironment(env);
        host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path), "--user", user});
        ASSERT_TRUE(host.waitForFinished(120000));
        const QByteArray out = host.readAll();
        EXPECT_NE(host.exitCode(), 0) << user;
        EXPECT_NE(out.indexOf("KOVRA_DB_PASSWORD"), -1) << out.toStdString();
        // The refusal comes before the library is called.
        EXPECT_EQ(out.indexOf("DBSync"), -1) << out.toStdString();
    }
}

TEST_F(HostRun, RefusesAMissingDatabase)
{
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    // The path differs from the fixture's file, so the test's own connection can stay open here.
    host.start(KOVRA_HOST_FILE, {"run", QString::fromStdString(path + ".nothing"), "--user", "KOVRA"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_NE(host.exitCode(), 0);
    // The message has to point the operator to the command that creates a database.
    EXPECT_NE(host.readAll().indexOf("init-db"), -1);
}

// kovra-host print on the demo plant of each engine, a database file and a database of the test
// run's private server cluster: the same pages, and the lots of the printed rows marked alike.
TEST_F(HostPrint, TheCertificatePrintsTheSamePagesAndMarksTheSameLotsOnBothEngines)
{
    connection.reset();
    // Declared outside the loop, so the server database lives until the test has read back its
    // marks.
    kovra::test::PgTestDatabase servidor(plantdb::test::serverPlantTemplate());
    // One entry for each engine: where its database is, and what the run left there as comparable
    // text.
    struct Motor {
        QString db;
        std::string paginas, marcas;
    };
    Motor motores[] = {{QString::fromStdString(path), {}, {}}, {QString::fromStdString(servidor.conninfo()), {}, {}}};
    // Both rounds use the same export, orders and document number, so the database is the only
    // difference. A fresh directory in each round keeps the second from reading the first one's
    // file.
    for (auto& m : motores) {
        QTemporaryDir out;
        const auto [rc, texto] = rodaHost({"print", "ex_impressao_certificado_sanitario_marunde", "--db", m.db,
                                           "--orders", "7001,7002", "--document", "555", "--out", out.path()});
        ASSERT_EQ(rc, 0) << m.db.toStdString() << "\n" << texto;
        std::ifstream f(QDir(out.path()).filePath("ex_impressao_certificado_sanitario_marunde-555.txt").toStdString());
        std::stringstream ss;
        ss << f.rdbuf();
        m.paginas = ss.str();
        std::shared_ptr<db::Connection> c;
        // The marks are read back through the opener of the engine concerned, into a local
        // connection; the fixture's connection stays closed.
        if (plantdb::isServerDatabase(m.db.toStdString()))
            c = plantdb::openServerPlant(m.db.toStdString());
        else
            c = plantdb::openPlantConnection(path);
        // The sorting matters: without it the engines could return the same rows in a different
        // order, and the joined strings would differ for no real reason.
        for (const auto& r : c->execute("SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM "
                                        "KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_DOCUMENTO IS NOT NULL ORDER BY 1")
                                 .rows)
            m.marcas += db::valueToString(r[0]) + db::valueToString(r[1]) + db::valueToString(r[2]) + " ";
    }
    // This check and the one on the marks keep the comparisons meaningful, since two empty results
    // would also be equal.
    EXPECT_NE(motores[0].paginas.find("PICANHA"), std::string::npos) << motores[0].paginas;
    EXPECT_EQ(motores[1].paginas, motores[0].paginas);
    EXPECT_FALSE(motores[0].marcas.empty());
    EXPECT_EQ(motores[1].marcas, motores[0].marcas);
}

#endif

} // namespace
