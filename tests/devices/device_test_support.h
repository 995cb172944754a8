#pragma once
// Shared by the device tests: bounded waits on the event loop, and the demo plant database on the
// "Data_Base" alias in a temporary folder.
#include "session_fixture.h"
#include "support/template_database.h"

#include "common/RotinasPeriferico.h"
#include "devices/pty_pair.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kovra::testing {

// Runs the event loop until cond holds or timeoutMs passed; returns cond.
inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return cond();
}

// The demo station's scale layout: the stability byte at 2 ("S" settled, "U" in motion), the weight
// in 16 digits with 3 implied decimals at 4, STX (2) starts and ETX (3) ends a frame.
inline TParametrizacaoPeriferico escalaDemo()
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.CaracterEstab = "S";
    p.CaracterOsc = "U";
    p.PosicoesInicioEstab = 2;
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 16;
    p.NumeroDecimais = 3;
    p.UtilizaEstabilizacaoBalanca = 1;
    p.CaracterInicio = 2;
    p.CaracterFim = 3;
    return p;
}

class DemoPlant : public kovra::test::SessionFixture {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); }, path);
        conn = plantdb::openPlantConnection(path);
        sqlite::OracleDialect::setUser(*conn, "KOVRA");
        session = registerSession(conn);
    }
    db::ResultSet q(const std::string& sql, const db::Params& p = {}) { return conn->execute(sql, p); }
    db::Value one(const std::string& sql, const db::Params& p = {})
    {
        auto r = q(sql, p);
        return r.rows.empty() ? db::Value() : r.rows[0][0];
    }

    QTemporaryDir dir;
    std::string path;
    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::shared_ptr<db::Session> session;
};

} // namespace kovra::testing
