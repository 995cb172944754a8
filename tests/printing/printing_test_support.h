#pragma once
// A plant database in memory with a small shipment, the library's "Data_Base" session on it,
// and a certificate window prepared by the host's own statements.
#include "session_fixture.h"
#include "support/engines.h"
#include "support/pg_database.h"

#include "certificate_host.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "printing/certificate_window.h"
#include "printing/print_routines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kovra::printing::test {

class PrintingDb : public kovra::test::SessionFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host's preparation of the window for the orders (report open on RDprint1).
    std::unique_ptr<TF_CertificadoInspecao> janela(std::vector<std::int64_t> pedidos, bool guia = false,
                                                   std::int32_t numero = 4321);
    // Replaces the report rows with n rows of the test table for the order (edible 1000,
    // inedible 2000) and reopens Q_Relatorio on them.
    void itens(TF_CertificadoInspecao& f, int n, std::int64_t pedido = 1000, const std::string& observacao = "");
    // Document kind and number of a box.
    std::pair<std::string, std::int64_t> documentoDaCaixa(int id);
    // Runs a statement on the test connection.
    db::ResultSet sql(const std::string& text, const db::Params& p = {});

    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::shared_ptr<db::Session> session;
    std::vector<std::string> mensagens; // operator error messages shown
    double hoje = 0.0;                  // the injected clock's day
};

// The demo plant (its shipment: orders 7001 and 7002), the library's session on it, a fixed
// clock (17 December 2026), and windows prepared as the host prepares them for an export. The
// plant is the embedded engine's in memory, or (engine() Postgres) a copy of the demo plant on the
// test run's private server cluster.
class DemoPrint : public kovra::test::SessionFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual kovra::test::Engine engine() const { return kovra::test::Engine::Sqlite; }

    // The host's window for the export's profile, prepared on the orders (report open).
    std::unique_ptr<TF_CertificadoInspecao>
    janela(const std::string& exportacao, std::vector<std::int64_t> pedidos = {7001, 7002}, std::int32_t numero = 555);
    // The host's preparation of an existing window for another document (same window object).
    void prepara(TF_CertificadoInspecao& f, const std::string& exportacao, std::vector<std::int64_t> pedidos,
                 std::int32_t numero);
    std::pair<std::string, std::int64_t> documentoDaCaixa(int id);

    std::unique_ptr<kovra::test::PgTestDatabase> servidor;
    std::shared_ptr<sqlite::SqliteConnection> conn; // the embedded engine's (none on the server)
    std::shared_ptr<db::Connection> base;           // the plant's connection, either engine
    std::shared_ptr<db::Session> session;
    std::vector<std::string> mensagens;
};

// What stands on each line of the item area: I item ("ITEM nn" at colObs), x filler,
// O observation, . nothing.
std::string areaDeItens(const textprint::Page& p, int inicio, int capacidade, int colObs = 8);
std::string rep(char c, int n);
std::string apara(const std::string& s);

// Compares every page with golden/<nome>.p<N>.txt; KOVRA_UPDATE_GOLDEN=1 writes them instead.
void comparaComPaginasRevisadas(const textprint::TextReport& r, const std::string& nome);

// A connection that passes every statement to another and keeps its text (to see what was sent).
class ConexaoGravada : public db::Connection {
public:
    explicit ConexaoGravada(std::shared_ptr<db::Connection> real) : real_(std::move(real)) {}
    db::ResultSet execute(const std::string& sql, const db::Params& params = {}) override
    {
        textos.push_back(sql);
        return real_->execute(sql, params);
    }
    bool inTransaction() override { return real_->inTransaction(); }
    void begin() override { real_->begin(); }
    void commit() override { real_->commit(); }
    void rollback() override { real_->rollback(); }
    void savepoint(const std::string& n) override { real_->savepoint(n); }
    void releaseSavepoint(const std::string& n) override { real_->releaseSavepoint(n); }
    void rollbackToSavepoint(const std::string& n) override { real_->rollbackToSavepoint(n); }
    std::shared_ptr<db::Connection> openSibling() override { return real_->openSibling(); }

    std::vector<std::string> textos;

private:
    std::shared_ptr<db::Connection> real_;
};

} // namespace kovra::printing::test
