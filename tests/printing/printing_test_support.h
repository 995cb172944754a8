#pragma once
// A plant database in memory with a small shipment, the library's "Data_Base" session on it,
// and a certificate window prepared by the host's own statements.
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

class PrintingDb : public ::testing::Test {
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
    std::vector<std::string> mensagens;   // operator error messages shown
    double hoje = 0.0;                    // the injected clock's day
};

} // namespace kovra::printing::test
