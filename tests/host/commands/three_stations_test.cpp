// Three stations on one reception, each its own kovra-host process with its own station name
// (ClientName), on one plant: the embedded engine's file on this machine, and the plant's server
// (a database of the test run's private cluster made by `kovra-host init-db`). The same cases run on
// both engines.
//
// Stock return 901 takes back the boxes of product 101 (four to a pallet) that cancelled invoice
// 1503 shipped; each station reads its boxes with "Paletizar" and "Imprimir Etiqueta" ticked, all
// at once, and one box is read at two stations. Then one station closes the reception while the
// other two try to read one more box into it. And a closing made while the three stations go on
// reading a box every 200 ms: it completes, and their later boxes are refused as closed.
#include "support/host_process.h"
#include "support/pg_database.h"

#include "webhook/webhook_responder.h"

#include "platform/db/format.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::test;

namespace {

struct Engine {
    const char* name;
    bool server;
};

const char* const kEstacoes[] = {"KOVRA-DEMO", "KOVRA-EST2", "KOVRA-EST3"};
constexpr int kPorPallet = 4;

// The reader's frame of a returned box of product 101 (20,600 kg, 10 pieces).
std::string quadro(const std::string& caixa)
{
    return caixa + "7891000001011"
                   "0020600"
                   "3"
                   "261214"
                   "10";
}

class ThreeStations : public ::testing::TestWithParam<Engine> {
protected:
    static void SetUpTestSuite() { TemplateDatabase::prepare("demo", build); }
    static void build(const std::string& file) { buildDemoPlant(file); }

    void SetUp() override
    {
        if (GetParam().server) {
            server_ = std::make_unique<PgTestDatabase>();
            plant = server_->conninfo();
            work = TemplateDatabase::filePath("server-" + std::to_string(::getpid())) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
            HostProcess init;
            init.start("init-db", plant, {"--demo"}, work + "-init");
            const HostRun r = init.wait(60000);
            ASSERT_EQ(r.rc, 0) << "kovra-host init-db on the server: " << r.out;
            connection = server_->open();
        } else {
            plant = TemplateDatabase::copy("demo", build);
            work = plant;
            connection = plantdb::openPlantConnection(plant);
        }
        preparaPlanta();
    }

    // The second and third stations as the first is set up; ten more boxes of invoice 1503.
    void preparaPlanta()
    {
        copiaLinha("KOVRA_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA", 1,
                   {{11, {{"ESTACAO", std::string(kEstacoes[1])}}}, {12, {{"ESTACAO", std::string(kEstacoes[2])}}}});
        for (int item : {1, 2})
            copiaLinha("KOVRA_PCP.PARAMETRO_BALANCA_ITEM", "ID_PARAMETRO_BALANCA_ITEM", item,
                       {{10 + 10 * item + 1, {{"ID_PARAMETRO_BALANCA", 11}}},
                        {10 + 10 * item + 2, {{"ID_PARAMETRO_BALANCA", 12}}}});
        exec("UPDATE KOVRA_VEN.PRODUTO SET QUANTIDADE_CAIXA_PALLET = :N WHERE SEQUENCIAL_PRODUTO = 101",
             {{"N", kPorPallet}});
        exec("UPDATE KOVRA_VEN.ITEM_PEDIDO SET QUANTIDADE = 120, PESO = 247.2 WHERE SEQUENCIAL_ITEM_PEDIDO = 70031");
        for (int i = 121; i <= 130; ++i)
            caixaDevolvida(i, caixa(i));
        // Shipped boxes carry the lot row of their shipping: the new ones point at theirs.
        exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ITEM_PEDIDO_LOTE = ID_LOTE_ENTRADA - 800 "
             "WHERE ID_LOTE_ENTRADA BETWEEN 921 AND 930");
    }

    // A box of product 101 that cancelled invoice 1503 shipped (lot item i, stock box 800 + i).
    void caixaDevolvida(int i, const std::string& numero)
    {
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
             "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, QUANTIDADE, PESO, FATURADO) VALUES (:ID, 70031, 101, :C, 10, 20.6, 1)",
             {{"ID", i}, {"C", numero}});
        exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, "
             "PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF, EXPEDIDO, CANCELADO, "
             "ID_LINHA_PRODUCAO) VALUES (:ID, :C, 101, 1, 20.6, 10, TO_DATE('14/12/2026', 'DD/MM/YYYY'), "
             "TO_DATE('28/01/2027', 'DD/MM/YYYY'), :ID, '1234', 1, 0, 1)",
             {{"ID", 800 + i}, {"C", numero}});
    }

    // Copies row id of table as each new id with the values given changed.
    void copiaLinha(const std::string& tabela, const std::string& chave, int id,
                    const std::vector<std::pair<int, db::Params>>& copias)
    {
        const auto rs = connection->execute("SELECT * FROM " + tabela + " WHERE " + chave + " = :ID", {{"ID", id}});
        ASSERT_EQ(rs.rows.size(), 1u) << tabela;
        for (const auto& [novo, mudancas] : copias) {
            std::string colunas, valores;
            db::Params p;
            for (std::size_t c = 0; c < rs.columns.size(); ++c) {
                const std::string& nome = rs.columns[c].name;
                db::Value v = rs.rows[0][c];
                if (nome == chave)
                    v = db::Value(novo);
                for (const auto& [n, valor] : mudancas)
                    if (n == nome)
                        v = valor;
                colunas += (c ? ", " : "") + nome;
                valores += (c ? ", :" : ":") + nome;
                p.emplace_back(nome, v);
            }
            exec("INSERT INTO " + tabela + " (" + colunas + ") VALUES (" + valores + ")", p);
        }
    }

    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }
    static std::string caixa(int n) { return "00000" + std::to_string(n); }

    std::vector<std::vector<std::string>> linhas(const std::string& sql)
    {
        std::vector<std::vector<std::string>> r;
        for (const auto& l : connection->execute(sql).rows) {
            r.emplace_back();
            for (const auto& v : l)
                r.back().push_back(show(v));
        }
        return r;
    }
    std::string valor(const std::string& sql)
    {
        const auto r = linhas(sql);
        return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
    }

    // Station s reading boxes into reception 901.
    struct Estacao {
        HostProcess processo;
        std::string labels;
    };
    void le(Estacao& e, int s, const std::vector<std::string>& caixas, const std::string& fase,
            const QStringList& mais = {})
    {
        const std::string base = work + "-" + kEstacoes[s] + "-" + fase;
        std::string frames;
        for (const auto& c : caixas)
            frames += quadro(c) + "\n";
        QFile f(QString::fromStdString(base + ".frames"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(frames.data(), static_cast<qint64>(frames.size()));
        f.close();
        e.labels = base + ".labels";
        const QStringList args{"--user",
                               "KOVRA",
                               "--open",
                               "901",
                               "--station",
                               kEstacoes[s],
                               "--unattended",
                               "--screenshot",
                               QString::fromStdString(base + ".png"),
                               "--labels",
                               QString::fromStdString(e.labels),
                               "--reader-frames",
                               QString::fromStdString(base + ".frames"),
                               "--palletize",
                               "--print-labels",
                               "1"};
        e.processo.start("reception", plant, args + mais, base + "-tmp");
    }
    static std::string conteudo(const std::string& nome)
    {
        QFile f(QString::fromStdString(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    std::unique_ptr<PgTestDatabase> server_;
    std::string plant, work;
    std::shared_ptr<db::Connection> connection;
};

TEST_P(ThreeStations, ShareOneReceptionItsNumbersItsOpenPalletAndItsClosing)
{
    // Station 1 and 2 both read box 121; eleven boxes in all, four to a pallet.
    const std::vector<std::vector<std::string>> porEstacao{
        {caixa(121), caixa(122), caixa(123), caixa(124)},
        {caixa(125), caixa(121), caixa(126), caixa(127)},
        {caixa(128), caixa(129), caixa(130), "00000106"},
    };
    Estacao estacoes[3];
    for (int s = 0; s < 3; ++s)
        le(estacoes[s], s, porEstacao[static_cast<std::size_t>(s)], "leitura");
    std::string saidas, etiquetas;
    for (auto& e : estacoes) {
        const HostRun r = e.processo.wait(90000);
        EXPECT_FALSE(r.held) << r.out;
        EXPECT_EQ(r.rc, 0) << r.out;
        EXPECT_NE(r.out.find("Paletizar: marcado"), std::string::npos) << r.out;
        saidas += r.out;
        etiquetas += conteudo(e.labels);
    }

    // One item per box, whoever read it; every number unique; each station wrote its own.
    EXPECT_EQ(linhas("SELECT COUNT(*), COUNT(DISTINCT NUMERO_CAIXA), COUNT(DISTINCT ID_ITEM_RECEPCAO_PRODUTO) "
                     "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"),
              (std::vector<std::vector<std::string>>{{"11", "11", "11"}}))
        << saidas;
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                    "WHERE ID_RECEPCAO_PRODUTO = 901 AND NUMERO_CAIXA = '00000121'"),
              "1")
        << "a box read at two stations is one item";
    // Refused once: by the reader when the other station's item was committed before it looked, by
    // the writer under the reception's lock when both read it at once.
    EXPECT_EQ(occurrences(saidas, "Esta etiqueta já foi recepcionada!") +
                  occurrences(saidas, "Esta Caixa ja foi recepcionada!"),
              1u)
        << "the second reading is refused" << saidas;
    EXPECT_EQ(linhas("SELECT COUNT(*), COUNT(DISTINCT ID_LOTE_ENTRADA), COUNT(DISTINCT ID_ITEM_RECEPCAO_PRODUTO) "
                     "FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 901"),
              (std::vector<std::vector<std::string>>{{"11", "11", "11"}}))
        << "one stock box of its own per item";

    // The pallets: every closed one full with one label, whichever station closed it; one pallet
    // open with the rest (pallet numbers come in blocks per process, not in the order of opening).
    const auto pallets = linhas("SELECT P.SITUACAO, COUNT(*), P.ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I "
                                "JOIN KOVRA_PCP.PALLET P ON P.ID_PALLET = I.ID_PALLET "
                                "WHERE I.ID_RECEPCAO_PRODUTO = 901 GROUP BY P.ID_PALLET, P.SITUACAO "
                                "ORDER BY P.SITUACAO, P.ID_PALLET");
    ASSERT_EQ(pallets.size(), 3u) << saidas;
    const std::vector<std::string> situacoes{pallets[0][0], pallets[1][0], pallets[2][0]};
    const std::vector<std::string> caixas{pallets[0][1], pallets[1][1], pallets[2][1]};
    EXPECT_EQ(situacoes, (std::vector<std::string>{"C", "C", "I"}));
    const std::string cheio = std::to_string(kPorPallet);
    EXPECT_EQ(caixas, (std::vector<std::string>{cheio, cheio, "3"}));
    for (const auto& p : pallets) {
        const std::string estacao = valor("SELECT NOME_TERMINAL FROM KOVRA_PCP.PALLET WHERE ID_PALLET = " + p[2]);
        EXPECT_TRUE(estacao == kEstacoes[0] || estacao == kEstacoes[1] || estacao == kEstacoes[2])
            << "pallet " << p[2] << " opened at " << estacao;
        EXPECT_EQ(occurrences(etiquetas, "^FDPALLET " + p[2] + "^FS"), p[0] == "C" ? 1u : 0u)
            << "pallet " << p[2] << "\n"
            << etiquetas << "\n---\n"
            << saidas;
    }
    EXPECT_EQ(occurrences(etiquetas, "^XZ"), 2u) << etiquetas;

    // Station 1 closes the reception; then stations 2 and 3 read box 107 into it at once.
    {
        Estacao fecha;
        fecha.processo.start("reception", plant,
                             {"--user", "KOVRA", "--open", "901", "--station", kEstacoes[0], "--unattended", "--close"},
                             work + "-fecha-tmp");
        const HostRun r = fecha.processo.wait(90000);
        ASSERT_EQ(r.rc, 0) << r.out;
        EXPECT_NE(r.out.find("recepção 901: encerrada"), std::string::npos) << r.out;
    }
    const std::string encerramento =
        valor("SELECT TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') || ' ' || USUARIO_ENCERRAMENTO "
              "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901");
    ASSERT_NE(encerramento, "<null>");
    Estacao depois[2];
    for (int s = 1; s < 3; ++s)
        le(depois[s - 1], s, {"00000107"}, "depois");
    for (auto& e : depois) {
        const HostRun r = e.processo.wait(90000);
        EXPECT_FALSE(r.held) << r.out;
        EXPECT_NE(r.out.find("Recepção Encerrada !!! Será possível somente visualizar os dados."), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("Recepção encerrada! / Impossível adicionar algum item."), std::string::npos) << r.out;
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"), "11")
        << "a closed reception takes no box at any station";
    EXPECT_EQ(valor("SELECT TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') || ' ' || USUARIO_ENCERRAMENTO "
                    "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"),
              encerramento)
        << "the closing holds";
}

TEST_P(ThreeStations, AClosingUnderASteadyFeedCompletesAndLaterBoxesAreRefusedAsClosed)
{
    // 60 boxes a station, one every 200 ms: the feed outlasts the closing.
    constexpr int kPorEstacao = 60;
    exec("UPDATE KOVRA_VEN.ITEM_PEDIDO SET QUANTIDADE = :Q, PESO = :P WHERE SEQUENCIAL_ITEM_PEDIDO = 70031",
         {{"Q", 10 * (12 + 3 * kPorEstacao)}, {"P", 20.6 * (12 + 3 * kPorEstacao)}});
    std::vector<std::vector<std::string>> porEstacao(3);
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k < kPorEstacao; ++k) {
            const int i = 2000 + s * kPorEstacao + k;
            const std::string numero = "0000" + std::to_string(i);
            caixaDevolvida(i, numero);
            porEstacao[static_cast<std::size_t>(s)].push_back(numero);
        }
    exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ITEM_PEDIDO_LOTE = ID_LOTE_ENTRADA - 800 "
         "WHERE ID_LOTE_ENTRADA BETWEEN 2800 AND 3000");
    const auto itens = [this] {
        return std::stoi(valor("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"));
    };
    Estacao estacoes[3];
    for (int s = 0; s < 3; ++s)
        le(estacoes[s], s, porEstacao[static_cast<std::size_t>(s)], "fluxo", {"--pace", "200"});
    QElapsedTimer espera;
    espera.start();
    while (itens() < 3 && espera.elapsed() < 60000)
        QThread::msleep(100);
    ASSERT_GE(itens(), 3) << "the stations are reading";

    // Closed, reopened and closed again while the stations read, each step published to a service
    // that takes 300 ms to answer: each step completes.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "host_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv); // the webhook responder's events
    }
    host::WebhookResponder servico;
    ASSERT_TRUE(servico.listen());
    servico.setScript([](const host::WebhookRequest&) {
        QThread::msleep(300);
        return host::WebhookReply::answer(200, R"({"status":"OK","message":"Recebido"})");
    });
    exec("UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, SENHA = 'Senha-Do-Teste-8' WHERE NOME = 'DolvantiWebhooks'",
         {{"U", "http://127.0.0.1:" + std::to_string(servico.port())}});
    Estacao fecha;
    fecha.processo.start("reception", plant,
                         {"--user", "KOVRA", "--open", "901", "--station", kEstacoes[0], "--unattended", "--close"},
                         work + "-fecha-fluxo-tmp");
    const HostRun r = fecha.processo.wait(90000, [] { QCoreApplication::processEvents(); });
    EXPECT_EQ(servico.requests().size(), 3u) << r.out;
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(occurrences(r.out, "recepção 901: encerrada"), 2u) << r.out;
    EXPECT_EQ(occurrences(r.out, "Foram gravados itens"), 0u) << r.out;
    const int noFechamento = itens();
    const std::string encerramento =
        valor("SELECT TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') || ' ' || USUARIO_ENCERRAMENTO "
              "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901");
    ASSERT_NE(encerramento, "<null>");

    std::string saidas;
    for (auto& e : estacoes) {
        const HostRun fim = e.processo.wait(120000);
        EXPECT_FALSE(fim.held) << fim.out;
        saidas += fim.out;
    }
    EXPECT_GT(occurrences(saidas, "Recepção encerrada! / Impossível adicionar algum item."), 0u)
        << "the boxes read after the closing are refused as closed\n"
        << saidas;
    EXPECT_EQ(itens(), noFechamento) << "no box entered the closed reception";
    EXPECT_EQ(linhas("SELECT COUNT(*) - COUNT(DISTINCT NUMERO_CAIXA) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                     "WHERE ID_RECEPCAO_PRODUTO = 901"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(valor("SELECT TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY HH24:MI:SS') || ' ' || USUARIO_ENCERRAMENTO "
                    "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"),
              encerramento)
        << "the closing holds";
}

INSTANTIATE_TEST_SUITE_P(Engines, ThreeStations, ::testing::Values(Engine{"Embedded", false}, Engine{"Server", true}),
                         [](const auto& caso) { return std::string(caso.param.name); });

} // namespace
