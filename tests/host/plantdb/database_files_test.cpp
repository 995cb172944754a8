// A plant database is two files, the database and its sequence store "<db>-seq": a copy without the
// store, or with another database's, is refused before anything is created; the rebuild command
// numbers on above every value in use; a backup taken while a station writes restores whole.
#include "fixture.h"

#include "platform/db/errors.h"
#include "platform/sqlite/sequences.h"

#include <QProcess>

#include <atomic>
#include <filesystem>
#include <thread>

namespace kovra::plantdb::test {
namespace {

namespace fs = std::filesystem;

std::string refusalOf(const std::string& path)
{
    try {
        openPlantConnection(path);
    } catch (const DatabaseError& e) {
        return e.what();
    }
    return {};
}

std::int64_t next(sqlite::SqliteConnection& c, const std::string& seq)
{
    return static_cast<std::int64_t>(number(c.execute("SELECT " + seq + ".NEXTVAL FROM DUAL").rows.at(0).at(0)));
}

class DatabaseFiles : public PlantDb {
protected:
    // A reception with a received item, numbered from the sequences, committed.
    void recebeUmaCaixa(sqlite::SqliteConnection& c, std::int64_t caixa)
    {
        const auto rec = next(c, "KOVRA_VEN.SQ_RECEPCAO_PRODUTO");
        c.execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, "
                  "TIPO_RECEPCAO, FORMA_ENTRADA, ID_ENTIDADE, TIPO_DOCUMENTO, ORIGEM, IMPRESSO) "
                  "VALUES (:ID, 1, SYSDATE, 'C', 'L', 1, 'P', 'M', 0)",
                  {{"ID", rec}});
        c.execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                  "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) "
                  "VALUES (KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL, :R, 101, :C, 10, 1)",
                  {{"R", rec}, {"C", std::to_string(caixa)}});
    }
    std::string copia(const std::string& nome) { return dir.filePath(QString::fromStdString(nome)).toStdString(); }
};

TEST_F(DatabaseFiles, ACopyWithoutItsStoreIsRefusedNamingBothFilesAndNothingIsCreated)
{
    recebeUmaCaixa(*conn, 1);
    conn.reset();
    const std::string sozinha = copia("sozinha.db");
    fs::copy_file(path, sozinha);
    const std::string recusa = refusalOf(sozinha);
    EXPECT_NE(recusa.find(sozinha + "-seq"), std::string::npos) << recusa;
    EXPECT_NE(recusa.find("of the database " + sozinha), std::string::npos) << recusa;
    EXPECT_NE(recusa.find("kovra-host rebuild-sequences " + sozinha), std::string::npos) << recusa;
    EXPECT_FALSE(fs::exists(sozinha + "-seq")) << "no empty store made in its place";
    // The pair, copied whole, opens and numbers on.
    const std::string inteira = copia("inteira.db");
    fs::copy_file(path, inteira);
    fs::copy_file(path + "-seq", inteira + "-seq");
    auto c = openPlantConnection(inteira);
    EXPECT_GT(next(*c, "KOVRA_VEN.SQ_RECEPCAO_PRODUTO"), 1);
}

TEST_F(DatabaseFiles, AnotherDatabasesStoreIsRefused)
{
    const std::string outra = copia("outra.db");
    createDatabase(outra, true).reset();
    conn.reset();
    fs::remove(path + "-seq");
    fs::copy_file(outra + "-seq", path + "-seq");
    const std::string recusa = refusalOf(path);
    EXPECT_NE(recusa.find("the sequence store " + path + "-seq belongs to another database, not to " + path),
              std::string::npos)
        << recusa;
    EXPECT_NE(recusa.find("kovra-host rebuild-sequences " + path), std::string::npos) << recusa;
}

// Every sequence starts above the highest value in use of its key column, box numbers without
// their company digits; the store found beside the database is kept aside, never deleted.
TEST_F(DatabaseFiles, TheRebuildNumbersAboveEveryValueInUse)
{
    recebeUmaCaixa(*conn, 1);
    conn->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, "
                  "TIPO_RECEPCAO, FORMA_ENTRADA, ID_ENTIDADE, TIPO_DOCUMENTO, ORIGEM, IMPRESSO) "
                  "VALUES (7000, 1, SYSDATE, 'C', 'L', 1, 'P', 'M', 0)");
    conn->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                  "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (4321, 7000, 101, '00054321001', 10, 1)");
    conn.reset();
    fs::rename(path + "-seq", copia("perdida-seq"));
    fs::remove(path + "-seq-wal");
    fs::remove(path + "-seq-shm");
    ASSERT_FALSE(refusalOf(path).empty());

    const auto refeitas = rebuildSequences(path);
    EXPECT_FALSE(refeitas.empty());
    conn = openPlantConnection(path);
    // Every sequence the database names gives values again, from where the rebuild said.
    for (const auto& [nome, proximo] : refeitas)
        EXPECT_EQ(next(*conn, nome), proximo) << nome;
    struct Caso {
        const char* sequencia;
        std::int64_t acimaDe;
        bool logoAcima; // the highest key in use: numbering goes on right above it
    } casos[] = {
        {"KOVRA_VEN.SQ_RECEPCAO_PRODUTO", 7000, true},
        {"KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO",
         count("SELECT MAX(ID_ITEM_RECEPCAO_PRODUTO) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"), true},
        {"KOVRA_PCP.SQ_NUMERO_CAIXA", 54321, false}, // 00054321 and the company digits 001
        {"KOVRA_PCP.SQ_LOTE_ENTRADA", count("SELECT MAX(ID_LOTE_ENTRADA) FROM KOVRA_PCP.LOTE_ENTRADA"), true},
        {"KOVRA_PCP.SQ_PALLET", count("SELECT MAX(ID_PALLET) FROM KOVRA_PCP.PALLET"), true},
    };
    for (const auto& c : casos) {
        const auto v = next(*conn, c.sequencia);
        EXPECT_GT(v, c.acimaDe) << c.sequencia;
        if (c.logoAcima)
            EXPECT_LT(v, c.acimaDe + 10) << c.sequencia << ": numbering goes on, it does not jump";
        else
            EXPECT_LT(v, 54321000) << c.sequencia << ": the company digits are not counted";
    }

    // A second rebuild keeps the store it replaces aside.
    conn.reset();
    rebuildSequences(path);
    EXPECT_TRUE(fs::exists(path + "-seq.old"));
    EXPECT_THROW(rebuildSequences(path), DatabaseError) << "the kept store is never overwritten";
}

// The backup runs while another station commits box after box: the copy passes the integrity
// check, opens as a pair and numbers on above everything it holds.
TEST_F(DatabaseFiles, ABackupTakenWhileAStationWritesRestoresWhole)
{
    std::atomic<bool> parar{false};
    std::atomic<int> gravadas{0};
    std::string falha;
    std::thread estacao([&] {
        try {
            auto c = openPlantConnection(path);
            // Fewer receptions than the demo's own numbers (800 on) leave room for.
            for (std::int64_t caixa = 1; !parar && caixa < 300; ++caixa) {
                recebeUmaCaixa(*c, caixa);
                ++gravadas;
            }
        } catch (const std::exception& e) {
            falha = e.what();
        }
    });
    while (gravadas < 5 && falha.empty())
        std::this_thread::yield();
    QTemporaryDir destino;
    ASSERT_TRUE(destino.isValid());
    std::vector<std::string> arquivos;
    EXPECT_NO_THROW(arquivos = backupDatabase(path, destino.path().toStdString()));
    parar = true;
    estacao.join();
    ASSERT_TRUE(falha.empty()) << falha;
    ASSERT_EQ(arquivos.size(), 2u);
    const std::string copiaDb = arquivos[0];
    EXPECT_EQ(arquivos[1], copiaDb + "-seq");

    auto c = openPlantConnection(copiaDb);
    EXPECT_EQ(show(c->execute("PRAGMA integrity_check").rows.at(0).at(0)), "ok");
    // The receptions the station numbered (the demo's own are numbered by hand from 800 on).
    const auto maior = static_cast<std::int64_t>(number(
        c->execute("SELECT MAX(ID_RECEPCAO_PRODUTO) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO < 800")
            .rows.at(0)
            .at(0)));
    EXPECT_GE(maior, 5) << "the copy holds the station's committed work";
    EXPECT_GT(next(*c, "KOVRA_VEN.SQ_RECEPCAO_PRODUTO"), maior);
    EXPECT_NO_THROW(recebeUmaCaixa(*c, 99999)) << "numbering goes on in the restored copy";
    // A second backup into the same folder overwrites nothing.
    EXPECT_THROW(backupDatabase(path, destino.path().toStdString()), DatabaseError);
}

#ifdef KOVRA_HOST_FILE
// The commands as an IT person runs them.
TEST_F(DatabaseFiles, TheHostCommandsBackUpAndRebuild)
{
    conn.reset();
    QTemporaryDir destino;
    ASSERT_TRUE(destino.isValid());
    QProcess p;
    p.start(KOVRA_HOST_FILE, {"backup", QString::fromStdString(path), destino.path()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const std::string copiaDb = destino.filePath("plant.db").toStdString();
    EXPECT_TRUE(fs::exists(copiaDb + "-seq"));

    fs::remove(copiaDb + "-seq");
    p.start(KOVRA_HOST_FILE, {"rebuild-sequences", QString::fromStdString(copiaDb)});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_NE(p.readAllStandardOutput().indexOf("KOVRA_VEN.SQ_RECEPCAO_PRODUTO"), -1);
    EXPECT_NO_THROW(openPlantConnection(copiaDb));

    p.start(KOVRA_HOST_FILE, {"backup", QString::fromStdString(path), destino.path()});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1) << "a backup never overwrites";
}
#endif

} // namespace
} // namespace kovra::plantdb::test
