// A station on the plant's server when the server misbehaves, as an operator meets it: kovra-host
// reads a transfer's boxes into reception 800 through the library's reception window while
// another session holds the reception's row, and while the server restarts and then stays away
// for a while. The waiting box is refused in the embedded engine's words within its bound; a box
// in flight or read while the server is away is refused as not saved; the station never ends,
// and every box read once the server is back is an item with its label, none twice.
#include "support/host_process.h"
#include "support/pg_database.h"
#include "support/pg_private_cluster.h"

#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/sqlite_connection.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::test;

namespace {

// What the error window shows for the embedded engine's refusal of a wait past its bound
// (sqlite::kDatabaseBusy, ORA-00054), on either engine.
const char* const kOcupado = "Registro em uso por outro usuário. Tente novamente.";

// Box n of the transfer as the demo's 44-digit label reads: product 101, 21,450 kg, 12 pieces.
std::string caixa(int n) { return "000002011" + std::string(n < 10 ? "0" : "") + std::to_string(n); }
std::string quadro(int n) { return caixa(n) + "7891000001011" + "0021450" + "3" + "261210" + "012" + "087"; }

std::string conteudo(const std::string& nome)
{
    QFile f(QString::fromStdString(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

class ServerSurvival : public ::testing::Test {
protected:
    // The demo plant by init-db on a database, and boxes 1..n announced on transfer 800.
    void planta(const std::string& conninfo, int caixas)
    {
        plant = conninfo;
        work = TemplateDatabase::filePath("survival-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        HostProcess init;
        init.start("init-db", plant, {"--demo"}, work + "-init");
        const HostRun r = init.wait(90000);
        ASSERT_EQ(r.rc, 0) << "kovra-host init-db on the server: " << r.out;
        auto c = postgres::PgConnection::open(plant);
        for (int n = 1; n <= caixas; ++n) {
            c->execute("INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, "
                       "CODIGO_EMPRESA, CODIGO_EMPRESA_ORIGEM, CODIGO_EMPRESA_DESTINO, SEQUENCIAL_ROMANEIO, "
                       "NUMERO_DOCUMENTO, NUMERO_NOTA_SAIDA, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
                       "QUANTIDADE, DATA_PRODUCAO, SIF, CANCELADO) VALUES (:ID, 2, 2, 1, 800, 2201, 2201, '1', :C, "
                       "101, 21.45, 12, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 5678, 0)",
                       {{"ID", 100 + n}, {"C", caixa(n)}});
            c->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
                       "CODIGO_EMPRESA, PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, TARA_EMBALAGEM, TARA_CAIXA, "
                       "TARA_TOTAL, CODIGO_SIF, EXPEDIDO, CANCELADO, LIBERADO) VALUES (:ID, :C, 101, 2, 21.45, 12, "
                       "TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('24/01/2027', 'DD/MM/YYYY'), 0.02, 0.85, "
                       "0.87, '5678', 1, 0, 1)",
                       {{"ID", 1100 + n}, {"C", caixa(n)}});
        }
    }

    // Starts the station reading boxes 1..n into reception 800, labels printed.
    void le(HostProcess& p, int caixas)
    {
        std::string frames;
        for (int n = 1; n <= caixas; ++n)
            frames += quadro(n) + "\n";
        QFile f(QString::fromStdString(work + ".frames"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(frames.data(), static_cast<qint64>(frames.size()));
        f.close();
        labels = work + ".labels";
        estacao = work + "-tmp";
        p.start("reception", plant,
                {"--user", "KOVRA", "--open", "800", "--station", "KOVRA-DEMO", "--unattended", "--print-labels", "1",
                 "--labels", QString::fromStdString(labels), "--reader-frames",
                 QString::fromStdString(work + ".frames"), "--screenshot", QString::fromStdString(work + ".png")},
                estacao);
    }

    // The boxes of reception 800 that are items (none twice, each with its stock box).
    std::vector<std::string> itens(db::Connection& c)
    {
        std::vector<std::string> r;
        for (const auto& l : c.execute("SELECT NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                       "WHERE ID_RECEPCAO_PRODUTO = 800 ORDER BY NUMERO_CAIXA")
                                 .rows)
            r.push_back(show(l[0]));
        return r;
    }

    std::string plant, work, labels, estacao;
};

// Another session holds the reception's row (the lock every box takes): the waiting box is
// refused within the embedded engine's bound in its words, nothing of it written; once the row
// is free the next boxes go through, each with its label.
TEST_F(ServerSurvival, AHeldLockRefusesTheWaitingBoxWithinTheBoundAndTheNextGoThrough)
{
    PgTestDatabase db;
    ASSERT_NO_FATAL_FAILURE(planta(db.conninfo(), 3));
    auto outra = db.open();
    outra->begin();
    outra->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO "
                   "WHERE ID_RECEPCAO_PRODUTO = 800");

    HostProcess p;
    ASSERT_NO_FATAL_FAILURE(le(p, 3));
    // The station's wait is watched on the server: it begins with the first box and ends when the
    // box is refused; then the other session lets the row go.
    auto vigia = db.open();
    using Clock = std::chrono::steady_clock;
    Clock::time_point primeira{}, recusa{};
    const HostRun r = p.wait(120000, [&] {
        if (!outra->inTransaction())
            return;
        const bool esperando =
            show(vigia->execute("SELECT COUNT(*) FROM pg_locks WHERE NOT granted").rows.at(0).at(0)) != "0";
        if (primeira == Clock::time_point{}) {
            if (esperando)
                primeira = Clock::now();
        } else if (!esperando || Clock::now() - primeira > std::chrono::seconds(20)) {
            recusa = Clock::now();
            outra->rollback();
        }
    });
    ASSERT_FALSE(r.held) << r.out;
    EXPECT_EQ(r.rc, 0) << r.out;
    ASSERT_NE(recusa, Clock::time_point{}) << r.out;
    const double esperou = std::chrono::duration<double>(recusa - primeira).count();
    EXPECT_GE(esperou, postgres::kLockTimeoutMs / 1000.0 - 0.5) << r.out;
    EXPECT_LT(esperou, postgres::kLockTimeoutMs / 1000.0 + 8) << r.out;
    EXPECT_EQ(occurrences(r.out, kOcupado), 1u) << r.out;
    EXPECT_EQ(r.out.find("canceling statement"), std::string::npos) << r.out;

    auto c = db.open();
    EXPECT_EQ(itens(*c), (std::vector<std::string>{caixa(2), caixa(3)})) << r.out;
    EXPECT_EQ(
        show(
            c->execute("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800").rows.at(0).at(0)),
        "2")
        << "nothing of the refused box was written";
    const std::string etiquetas = conteudo(labels);
    EXPECT_EQ(occurrences(etiquetas, "^XZ"), 2u) << etiquetas;
    EXPECT_EQ(occurrences(etiquetas, "^FD" + caixa(1) + "^FS"), 0u) << etiquetas;
}

// The server restarts (immediate: its sessions end without a word) while the station reads, then
// stops and stays away until the station has refused a box, then starts again.
TEST_F(ServerSurvival, AServerRestartAndAnAbsenceMidFeedLoseAndDoubleNothing)
{
    constexpr int kCaixas = 40;
    PrivatePgCluster cluster;
    ASSERT_NO_FATAL_FAILURE(planta(cluster.conninfo(), kCaixas));

    HostProcess p;
    ASSERT_NO_FATAL_FAILURE(le(p, kCaixas));
    // The feed is followed on the server (this session is opened again after the restart too).
    auto vigia = postgres::PgConnection::open(plant);
    auto recebidasAgora = [&] {
        try {
            return static_cast<int>(vigia
                                        ->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                                  "WHERE ID_RECEPCAO_PRODUTO = 800")
                                        .rows.at(0)
                                        .at(0)
                                        .number()
                                        .value_or(0));
        } catch (const DatabaseError&) {
            return -1;
        }
    };
    enum Fase { Lendo, Reiniciado, Parado, Voltou } fase = Lendo;
    std::string erros;
    auto desde = std::chrono::steady_clock::now();
    const HostRun r = p.wait(180000, [&] {
        if (fase == Lendo && recebidasAgora() >= 3) {
            if (!cluster.pgCtl("restart -m immediate"))
                erros += "the restart failed\n";
            fase = Reiniciado;
        } else if (fase == Reiniciado && recebidasAgora() >= 8) {
            if (!cluster.pgCtl("stop -m fast"))
                erros += "the stop failed\n";
            fase = Parado;
            desde = std::chrono::steady_clock::now();
        } else if (fase == Parado && std::chrono::steady_clock::now() - desde > std::chrono::seconds(3)) {
            // Away for a few frames.
            if (!cluster.pgCtl("start"))
                erros += "the start failed\n";
            fase = Voltou;
        }
    });
    ASSERT_FALSE(r.held) << r.out;
    EXPECT_EQ(erros, "");
    EXPECT_EQ(fase, Voltou) << r.out;
    EXPECT_EQ(r.rc, 0) << "the station goes on\n" << r.out;
    // While the server was away the station said so, in its words, for every box it refused.
    std::size_t avisos = 0;
    for (std::size_t at = r.out.find("mensagem: "); at != std::string::npos; at = r.out.find("mensagem: ", at + 1)) {
        const std::string linha = r.out.substr(at, r.out.find('\n', at) - at);
        avisos += linha.find("Sem ligação com o servidor") != std::string::npos ||
                          linha.find("ligação ao servidor caiu") != std::string::npos ||
                          linha.find("servidor de banco de dados caiu") != std::string::npos
                      ? 1
                      : 0;
    }
    EXPECT_NE(r.out.find("Sem ligação com o servidor"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("end-of-file on communication channel"), std::string::npos) << r.out;

    auto c = postgres::PgConnection::open(plant);
    const auto recebidas = itens(*c);
    const std::string etiquetas = conteudo(labels);
    // None twice; each item has its stock box and its one label; a box not received has none.
    EXPECT_EQ(show(c->execute("SELECT COUNT(*) - COUNT(DISTINCT NUMERO_CAIXA) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                              "WHERE ID_RECEPCAO_PRODUTO = 800")
                       .rows.at(0)
                       .at(0)),
              "0");
    EXPECT_EQ(
        show(
            c->execute("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 800").rows.at(0).at(0)),
        std::to_string(recebidas.size()));
    EXPECT_EQ(occurrences(etiquetas, "^XZ"), recebidas.size()) << etiquetas;
    int recusadas = 0, ultimaRecusada = 0;
    for (int n = 1; n <= kCaixas; ++n) {
        const bool recebida = std::find(recebidas.begin(), recebidas.end(), caixa(n)) != recebidas.end();
        EXPECT_EQ(occurrences(etiquetas, "^FD" + caixa(n) + "^FS"), recebida ? 1u : 0u) << caixa(n);
        if (!recebida) {
            ++recusadas;
            ultimaRecusada = n;
        }
    }
    EXPECT_GE(recusadas, 1) << r.out;
    // Once the server is back the station takes the boxes again, without a restart.
    EXPECT_LE(ultimaRecusada, kCaixas - 5) << r.out;
    // A box not received was refused as not saved, never lost without a word.
    EXPECT_GE(avisos, static_cast<std::size_t>(recusadas)) << r.out;
}

} // namespace
