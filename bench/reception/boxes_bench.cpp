// Taking boxes back on a plant of 100,000 received boxes: the boxes list of one product of a
// reception that received 5,000 of them, with its totals (budget 300 ms), and a hook of 50 boxes
// read and reversed through the reversal window, committed (budget 100 ms).
#include "bench_main.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/windows/reception_windows.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Both benchmarks draw on one plant, built on first use and kept for later calls, so the bulk load
// stays outside the timed loops. The list benchmark reloads a single window on reception 7001,
// while the reversal benchmark adds a fresh hook to reception 7000 for each iteration. Keeping the
// two receptions apart means the hooks cannot change the 5,000 boxes the list expects, in whatever
// order the benchmarks run. Each benchmark checks its outcome and reports an error if the work
// timed was not really done.
constexpr int kItens = 100000;
constexpr int kRecepcoes = 20; // 5,000 boxes each
constexpr int kCaixasGancheira = 50;

// Members are destroyed in reverse order, so dir, declared first, removes the database folder only
// after the query and the session pointer are gone.
struct Planta {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> sessao;
    db::Query registro{"Data_Base"};
    ReceptionContext contexto;
    // Both counters start clear of the bulk load, whose items end at 599999; they are incremented
    // before use, so the first hook is 5001 and its first item 1000001.
    int proximoItem = 1000000;
    int proximaGancheira = 5000;

    Planta()
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        auto conexao = plantdb::openPlantConnection(path);
        sqlite::OracleDialect::setUser(*conexao, "KOVRA");
        sessao = db::Session::create("Data_Base", conexao);
        // One transaction covers the whole load; otherwise SQLite would commit each of the 100,000
        // inserts by itself.
        db::Transaction t = sessao->startTransaction();
        for (int r = 0; r < kRecepcoes; ++r)
            sessao->execute(
                "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO,"
                " TIPO_DOCUMENTO) VALUES (:R, 1, 'C', 'N')",
                {{"R", 7000 + r}});
        // Integer division deals the items out in blocks: i = 4999 gives reception 7000 and i =
        // 5000 gives 7001. Weights cycle from 20.0 to 24.9, so each reception's 5,000 boxes add up
        // to 112,250.
        for (int i = 0; i < kItens; ++i)
            sessao->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                " SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, PESO,"
                " QUANTIDADE) VALUES (:I, :R, 101, 1, 10, :N, :K, 2)",
                {{"I", 500000 + i},
                 {"R", 7000 + i / (kItens / kRecepcoes)},
                 {"N", std::to_string(60000000 + i)},
                 {"K", 20.0 + (i % 50) / 10.0}});
        t.commit();
        registro.setSqlText(
            "SELECT ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO \"Tipo Recepção\" FROM KOVRA_VEN.RECEPCAO_PRODUTO"
            " WHERE ID_RECEPCAO_PRODUTO = 7000");
        registro.open();
        contexto.session = sessao;
        // The context only borrows the query, which must stay open on reception 7000, where the
        // hooks are added, while a window uses it.
        contexto.record = &registro;
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "SEM-LEITOR";
    }

    // The session leaves the registry with its plant.
    ~Planta()
    {
        // The query is closed while its session is still registered.
        registro.close();
        sessao->unregister();
    }

    // A new hook of 50 boxes in reception 7000; returns its id.
    int novaGancheira()
    {
        const int g = ++proximaGancheira;
        db::Transaction t = sessao->startTransaction();
        sessao->execute("INSERT INTO KOVRA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO) VALUES (:G, 101)",
                        {{"G", g}});
        for (int i = 0; i < kCaixasGancheira; ++i) {
            const int id = ++proximoItem;
            sessao->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                " SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_GANCHEIRA)"
                " VALUES (:I, 7000, 101, 1, :N, 20, 1, :G)",
                {{"I", id}, {"N", std::to_string(80000000 + id)}, {"G", g}});
        }
        t.commit();
        return g;
    }
};

Planta& planta()
{
    static bench::Fixture<Planta> p;
    return p.get();
}

void BM_ListaCaixas5000ComTotais(benchmark::State& state)
{
    auto& p = planta();
    ListaCaixasRecepcao l;
    l.sessao = p.sessao;
    l.idRecepcao = 7001;
    l.sequencialProduto = 101;
    l.tipoRecepcao = "C";
    TF_Recepcao_Produto_Detalhe_Item janela(l);
    // The window is built once, so only the reload and the reading of its total are timed; the
    // check below sees the last load.
    for (auto _ : state) {
        janela.AbreLista();
        benchmark::DoNotOptimize(janela.lblPesoTotal->text());
    }
    if (janela.Q_Item_Recepcao->recordCount() != kItens / kRecepcoes ||
        janela.lblQuantidadeCaixaTotal->text() != QString::number(kItens / kRecepcoes))
        state.SkipWithError("the list does not hold the reception's 5,000 boxes");
}
BENCHMARK(BM_ListaCaixas5000ComTotais)->Unit(benchmark::kMillisecond);

void BM_EstornaGancheira50Caixas(benchmark::State& state)
{
    auto& p = planta();
    AberturaEstorno a;
    a.scheduler = std::make_shared<ManualScheduler>();
    TF_Recepcao_Produto_Estornar janela(p.contexto, a);
    janela.FormShow();
    bool falhou = false;
    // A reversed hook has no boxes left, so every iteration needs a new one; creating and checking
    // it happen with the clock paused.
    for (auto _ : state) {
        state.PauseTiming();
        const int g = p.novaGancheira();
        state.ResumeTiming();
        // The hook is entered as a G followed by its id, such as G5001, and must be read by
        // Executar before btnOkClick confirms the reversal.
        janela.edtNumeroCaixa->setText("G" + QString::number(g));
        janela.Executar();
        janela.btnOkClick();
        state.PauseTiming();
        // Zero rows still tied to the hook means success; a result that is not a number becomes -1
        // and counts as failure. Once one hook fails, the flag stays set and the query is no
        // longer run.
        falhou =
            falhou || p.sessao->execute("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_GANCHEIRA = :G",
                                        {{"G", g}})
                              .rows[0][0]
                              .number()
                              .value_or(-1) != 0;
        state.ResumeTiming();
    }
    if (falhou)
        state.SkipWithError("a hook was not reversed");
}
BENCHMARK(BM_EstornaGancheira50Caixas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is constructed, so the default must be set before
    // that; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovra::reception::installReceptionWindows();
    // Has to live until RunBenchmarks returns, since the windows are used inside it.
    ui::ScopedScriptedDialogs dialogos;
    ui::setSoundService(std::make_unique<ui::RecordingSound>());
    ui::setErrorHandler([](const std::exception& e) { std::fprintf(stderr, "erro: %s\n", e.what()); });
    return bench::RunBenchmarks(argc, argv);
}
