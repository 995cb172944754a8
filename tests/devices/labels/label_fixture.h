#pragma once
// A plant database file with the demo plant, the session "Data_Base" on it, a label runner whose
// output records what it is given (label texts, and work files read when they are sent), and a
// message sink that records the operator's messages instead of showing them.
#include "host/plantdb/fixture.h"
#include "session_fixture.h"
#include "support/engines.h"
#include "support/pg_database.h"
#include "support/template_database.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_runner.h"
#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace kovra::devices::test {

// An output that keeps what it is given, in order.
class RecordingOutput : public LabelOutput {
public:
    struct Envio {
        std::string via;   // "texto", "porta" or "spool"
        std::string porta; // port, keyword or printer
        std::string bytes; // the text, or the work file's bytes
    };
    void EnviaTextoImpressora(const std::string& texto, const std::string& porta) override
    {
        if (falhaTexto)
            throw OperatorError("Problemas ao abrir conexão com a porta " + porta + " da impressora !");
        add({"texto", porta, texto});
    }
    bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) override
    {
        if (falhaPorta) {
            sink("Problemas ao abrir a porta " + porta + " da impressora !", 20);
            return true;
        }
        add({"porta", porta, ler(arquivo)});
        return false;
    }
    int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink&) override
    {
        add({"spool", impressora, ler(arquivo)});
        return 0;
    }
    std::vector<Envio> envios()
    {
        std::lock_guard l(m);
        return lista;
    }
    std::atomic<bool> falhaTexto{false};
    std::atomic<bool> falhaPorta{false};
    std::function<void(const Envio&)> aoEnviar; // runs on the job's thread before recording

private:
    static std::string ler(const std::string& caminho)
    {
        QFile f(QString::fromStdString(caminho));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }
    void add(Envio e)
    {
        if (aoEnviar)
            aoEnviar(e);
        std::lock_guard l(m);
        lista.push_back(std::move(e));
    }
    std::mutex m;
    std::vector<Envio> lista;
};

struct Mensagem {
    std::string texto;
    int fonte;
};

class LabelTest : public kovra::test::SessionFixture {
public:
    // The plant's engine: a database file of the embedded engine, or a copy of the demo plant on
    // the test run's private server cluster.
    virtual kovra::test::Engine engine() const { return kovra::test::Engine::Sqlite; }
    bool server() const { return engine() == kovra::test::Engine::Postgres; }

    void SetUp() override
    {
        session = registerSession(openPlant());
        session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        output = std::make_shared<RecordingOutput>();
        LabelRunner::Services s;
        s.output = output;
        s.mensagem = [this](const std::string& texto, int fonte, bool) {
            std::lock_guard l(mm);
            mensagens.push_back({texto, fonte});
        };
        s.pausa = [this](std::chrono::milliseconds t) { pausas += static_cast<int>(t.count()); };
        runner = std::make_unique<LabelRunner>(std::move(s));
    }
    void TearDown() override
    {
        runner.reset();
        SessionFixture::TearDown();
        session.reset();
        database.reset();
    }

    // A trigger written as the embedded plant's (triggers.sql: FOR EACH ROW, SELECT RAISE(ABORT,
    // 'text') to refuse), made on the plant of either engine.
    void trigger(const std::string& text)
    {
        if (!server()) {
            session->execute(text);
            return;
        }
        auto& pg = dynamic_cast<postgres::PgConnection&>(*session->connection());
        for (const auto& s : plantdb::serverTriggerText(text))
            pg.executeNative(s);
    }
    // A package variable of the test's session ("PKG.V_NAME").
    db::Value packageVariable(const std::string& name)
    {
        if (server())
            return scalar("SELECT KOVRA.VARIAVEL_PACOTE(:N) FROM DUAL", {{"N", name}});
        auto& c = dynamic_cast<sqlite::SqliteConnection&>(*session->connection());
        return sqlite::OracleDialect::packageVariable(c, name);
    }

    // The plant the test runs on: a copy of the demo plant's file (path), or on the server a
    // database made from the server's demo plant (database).
    std::shared_ptr<db::Connection> openPlant()
    {
        if (server()) {
            database = std::make_unique<kovra::test::PgTestDatabase>(plantdb::test::serverPlantTemplate());
            return plantdb::openServerPlant(serverConninfo());
        }
        path = kovra::test::TemplateDatabase::copy(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); });
        return plantdb::openPlantConnection(path);
    }
    // How the test's session reaches the server's plant (database, made already).
    virtual std::string serverConninfo() { return database->conninfo(); }
    // Another station's own connection to the plant.
    std::shared_ptr<db::Connection> openStation()
    {
        if (database)
            return plantdb::openServerPlant(database->conninfo());
        return plantdb::openPlantConnection(path);
    }

    db::Value scalar(const std::string& sql, const db::Params& p = {})
    {
        auto rs = session->execute(sql, p);
        return rs.rows.empty() ? db::Value() : rs.rows[0][0];
    }
    std::vector<Mensagem> msgs()
    {
        std::lock_guard l(mm);
        return mensagens;
    }
    // Runs a request through the runner and waits until it has finished.
    void roda(TEtiqueta e, bool interna = false)
    {
        TGeraEtiquetaTesteira::CriarEtq(*runner, std::move(e), interna);
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    }
    // A job with its own session, for driving one step at a time.
    std::shared_ptr<TGeraEtiquetaTesteira> job(TEtiqueta e)
    {
        auto j = std::make_shared<TGeraEtiquetaTesteira>(std::move(e), false);
        j->sessao = session;
        j->runner = runner.get();
        return j;
    }

    std::string path;
    std::unique_ptr<kovra::test::PgTestDatabase> database;
    std::shared_ptr<db::Session> session;
    std::shared_ptr<RecordingOutput> output;
    std::unique_ptr<LabelRunner> runner;
    std::mutex mm;
    std::vector<Mensagem> mensagens;
    std::atomic<int> pausas{0};
};

} // namespace kovra::devices::test
