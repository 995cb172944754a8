/*
 * Gives each test its own database in a temporary folder, with one table of three known rows.
 * SetUp registers the rights functions first, opens the connection with that registry, registers
 * the session and only then creates and fills the table. The functions read the shared rights
 * values at the moment they are called, so a test can change an answer midway without reopening
 * anything. Tests change data through the session or the prepared query, and read the outcome back
 * with the small lookup helpers.
 */
#pragma once
// A small database on the Oracle dialect with rights functions the tests control, registered as
// the "Data_Base" session.
#include "session_fixture.h"

#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/widgets.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kovra::test {

// Plays the operator's part of the modal showings while it lives, then puts the previous runner back.
struct Runner {
    // Installing a runner returns the one it replaces, so nested Runners must end in reverse
    // order, as scoped objects do.
    explicit Runner(ui::ModalRunner r) { previous = ui::setModalRunner(std::move(r)); }
    ~Runner() { ui::setModalRunner(std::move(previous)); }
    ui::ModalRunner previous;
};

// The three values are returned to SQL as they stand. Only GET_NO_INSERT raises the call counter.
struct Rights {
    int noInsert = 0, noUpdate = 0, noDelete = 0;
    int calls = 0;
};

class FormsDb : public SessionFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its database.
        ASSERT_TRUE(dir.isValid());
        auto registry = std::make_shared<sqlite::RoutineRegistry>();
        auto* r = &rights;
        registry->addFunction("KOVRA.PKG_KOVRA.GET_NO_INSERT", [r](sqlite::RoutineContext&) {
            ++r->calls;
            return db::Value(r->noInsert);
        });
        registry->addFunction("KOVRA.PKG_KOVRA.GET_NO_UPDATE",
                              [r](sqlite::RoutineContext&) { return db::Value(r->noUpdate); });
        registry->addFunction("KOVRA.PKG_KOVRA.GET_NO_DELETE",
                              [r](sqlite::RoutineContext&) { return db::Value(r->noDelete); });
        connection = sqlite::openOracle((dir.path() + "/plant.db").toStdString(), registry);
        session = registerSession(connection);
        session->execute("CREATE TABLE KOVRA_VEN.CATEGORIA (ID NUMBER(10) NOT NULL PRIMARY KEY, CODIGO VARCHAR2(20), "
                         "DESCRICAO VARCHAR2(60), PESO_MINIMO NUMBER(12,3), DATA_CADASTRO DATE)");
        // The apostrophe in D'AVILA and the percent sign in "Costela 100%" are special in SQL
        // literals and LIKE patterns. Binding them as parameters stores them unchanged.
        const char* rows[][3] = {{"1", "ABC", "Picanha"}, {"2", "D'AVILA", "Costela 100%"}, {"3", "XYZ", "Fraldinha"}};
        for (auto& row : rows)
            session->execute("INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO, PESO_MINIMO, DATA_CADASTRO) "
                             "VALUES (:id, :codigo, :descricao, 10, TO_DATE('15/03/2024', 'DD/MM/YYYY'))",
                             {{"id", std::stoi(row[0])}, {"codigo", row[1]}, {"descricao", row[2]}});
    }

    // The editable main query of a browse window over the table, with its update object.
    std::unique_ptr<db::Query> mainQuery(const std::string& order = "ORDER BY ID")
    {
        auto q = std::make_unique<db::Query>(session);
        q->setSql({"SELECT ID, CODIGO, DESCRICAO, PESO_MINIMO, DATA_CADASTRO", "  FROM KOVRA_VEN.CATEGORIA",
                   "/* Clausula WHERE */", "/* Clausula ORDER BY */", order});
        q->cachedUpdates = true;
        auto upd = std::make_shared<db::UpdateSql>();
        // ID is not in the SET list, so an update never changes the key. DATA_CADASTRO is selected
        // but left out of both update and insert, so a row inserted this way has a null date.
        upd->modifySql = {"UPDATE KOVRA_VEN.CATEGORIA SET CODIGO = :CODIGO, DESCRICAO = :DESCRICAO, "
                          "PESO_MINIMO = :PESO_MINIMO WHERE ID = :OLD_ID"};
        upd->insertSql = {"INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO, PESO_MINIMO) "
                          "VALUES (:ID, :CODIGO, :DESCRICAO, :PESO_MINIMO)"};
        upd->deleteSql = {"DELETE FROM KOVRA_VEN.CATEGORIA WHERE ID = :OLD_ID"};
        q->setUpdateObject(upd);
        return q;
    }

    // Returns different markers for a missing row and a null value, so a test can tell a deleted
    // record from a cleared field.
    std::string descricao(int id)
    {
        auto rs = session->execute("SELECT DESCRICAO FROM KOVRA_VEN.CATEGORIA WHERE ID = :id", {{"id", id}});
        if (rs.rows.empty())
            return "<none>";
        const auto& v = rs.rows[0][0];
        return v.isNull() ? "<null>" : std::get<std::string>(v.storage());
    }
    std::int64_t count()
    {
        auto rs = session->execute("SELECT COUNT(*) FROM KOVRA_VEN.CATEGORIA");
        return std::get<std::int64_t>(rs.rows[0][0].storage());
    }

    // Members are destroyed in reverse order. The session and connection references go before
    // rights, which the registered functions point into, and before dir, which deletes the folder
    // holding the database.
    QTemporaryDir dir;
    Rights rights;
    std::shared_ptr<sqlite::SqliteConnection> connection;
    std::shared_ptr<db::Session> session;
};

} // namespace kovra::test
