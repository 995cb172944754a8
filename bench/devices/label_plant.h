#pragma once
// The plant of the label benchmarks: a demo plant database with 100,000 boxes of product 101 (ids
// 100001 to 200000), the session "Data_Base", LPT1 mapped to a pseudo-terminal, and a label runner
// on the station's output that treats any operator message as a failure; recebeEtiqueta waits for
// one whole label on the printer side. The plant is a database file of the embedded engine, or a
// database of a private PostgreSQL cluster (the tests' helper: started by the program in a
// temporary folder and removed at its end) made by the server's init-db.
#include "devices/pty_pair.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"
#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/session.h"
#include "support/pg_database.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace kovra::bench {

enum class Engine { Embedded, Server };
inline const char* engineName(Engine e) { return e == Engine::Server ? "server" : "embedded"; }

struct LabelPlant {
    QTemporaryDir dir;
    std::unique_ptr<kovra::test::PgTestDatabase> server; // the plant's database on the server
    std::shared_ptr<db::Session> session;
    std::unique_ptr<kovra::testing::PtyPair> lpt1;
    std::unique_ptr<devices::LabelRunner> runner;

    // extra: engine statements run on the new database before the session opens.
    explicit LabelPlant(const std::function<void(sqlite::SqliteConnection&)>& extra = {})
        : LabelPlant(Engine::Embedded, extra, {})
    {}
    LabelPlant(Engine engine, const std::function<void(sqlite::SqliteConnection&)>& extra,
               const std::function<void(postgres::PgConnection&)>& serverExtra)
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        std::shared_ptr<db::Connection> conn;
        if (engine == Engine::Server) {
            server = std::make_unique<kovra::test::PgTestDatabase>();
            plantdb::CreateOptions options;
            options.demo = true;
            options.createUsers = false;
            auto pg = plantdb::createServerDatabase(server->conninfo(), options).connection;
            pg->executeNative("INSERT INTO kovra_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, "
                              "peso, data_producao, codigo_empresa, quantidade) "
                              "SELECT 100000 + i, lpad((100000 + i)::text, 8, '0'), 101, 20.5, "
                              "(date '1899-12-30' + 46370)::oracle.date, 1, 4 FROM generate_series(1, 100000) i");
            if (serverExtra)
                serverExtra(*pg);
            pg->executeNative("ANALYZE");
            conn = pg;
        } else {
            const std::string path = dir.filePath("plant.db").toStdString();
            plantdb::createDatabase(path, true);
            auto embedded = plantdb::openPlantConnection(path);
            embedded->executeNative(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
                "DATA_PRODUCAO, CODIGO_EMPRESA, QUANTIDADE) "
                "SELECT 100000 + i, printf('%08d', 100000 + i), 101, 20.5, 46370, 1, 4 FROM n");
            if (extra)
                extra(*embedded);
            conn = embedded;
        }
        session = db::Session::create("Data_Base", conn);
        session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        lpt1 = std::make_unique<kovra::testing::PtyPair>();
        devices::StationPorts mapa = MapaPortasEstacao();
        mapa.map("LPT1", lpt1->slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        devices::LabelRunner::Services s;
        s.output = std::make_shared<devices::StationLabelOutput>();
        s.mensagem = [](const std::string& texto, int, bool) { throw std::runtime_error(texto); };
        s.pausa = [](std::chrono::milliseconds) {};
        runner = std::make_unique<devices::LabelRunner>(std::move(s));
    }

    // The label jobs end first; then the session leaves the registry and lets its connection go,
    // before the server's database is dropped.
    ~LabelPlant()
    {
        runner.reset();
        if (session) {
            session->unregister();
            session->close();
        }
    }
    LabelPlant(const LabelPlant&) = delete;
    LabelPlant& operator=(const LabelPlant&) = delete;

    // What the printer side received up to and including `fim` (the end of one label), once the
    // runner has finished the job (its outbox row marked). A label that stops arriving for 5 s
    // fails the benchmark rather than waiting for ever.
    std::string recebeEtiqueta(const std::string& fim)
    {
        std::string recebido;
        while (recebido.find(fim) == std::string::npos) {
            const std::string parte = lpt1->read(1, 5000);
            if (parte.empty())
                throw std::runtime_error("the label did not reach the printer; received: " + recebido);
            recebido += parte;
        }
        runner->aguardaOcioso(std::chrono::seconds(10));
        return recebido;
    }
};

} // namespace kovra::bench
