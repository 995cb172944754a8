// The reception detail window shown on a reception of 5,000 and of 100,000 received boxes (four
// products, two destinations), against the 300 ms an opening may take: the station and its scale
// loaded, the devices opened, the grouped item query run and the whole layout applied. The
// statements of one opening are caught once; each iteration also runs them through SQLite's own
// interface (timed apart): "ratio" is the opening's time over SQLite's own time for them.
#include "bench_main.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/reception_record.h"
#include "reception/windows/reception_windows.h"
#include "sqlite_statements.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

using namespace kovra;
using namespace kovra::reception;

namespace {

struct Planta {
    QTemporaryDir dir;
    std::shared_ptr<sqlite::SqliteConnection> conexao;
    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
    int itens = 0;

    Planta()
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        ::setenv("KOVRA_PASTA_ESTACAO", dir.filePath("estacao").toLocal8Bit().constData(), 1);
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        conexao = plantdb::openPlantConnection(path);
        sessao = db::Session::create("Data_Base", conexao);
        sessao->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'E', FORMA_ENTRADA = 'L', "
                        "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900");
        registro = test::abreRegistroRecepcao900();
        test::preparaContextoDemo(contexto, sessao, *registro);
        servicos.scheduler = std::make_shared<ManualScheduler>();
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->MainTable = registro.get();
    }

    // The session leaves the registry with its plant.
    ~Planta()
    {
        janela.reset();
        registro.reset();
        sessao->unregister();
    }

    // Reception 900 holding `n` received boxes (items from 500000, box numbers from 70000000),
    // written by the engine in bulk, each with its stock box.
    void recebe(int n)
    {
        db::Transaction t = sessao->startTransaction();
        conexao->executeNative("DELETE FROM KOVRA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO >= :N",
                               {{"N", 500000 + n}});
        if (n > itens)
            conexao->executeNative(
                "WITH RECURSIVE n(i) AS (SELECT :DE UNION ALL SELECT i + 1 FROM n WHERE i + 1 < :ATE) "
                "INSERT INTO KOVRA_VEN__ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                "SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, PESO, "
                "QUANTIDADE, FORMA_ENTRADA) "
                "SELECT 500000 + i, 900, 101 + i % 4, 1 + (i / 4) % 2, 10, CAST(70000000 + i AS TEXT), "
                "20.0 + (i % 50) / 10.0, 1, 'L' FROM n",
                {{"DE", itens}, {"ATE", n}});
        t.commit();
        itens = n;
    }
};

Planta& planta()
{
    static bench::Fixture<Planta> p;
    return p.get();
}

void BM_MostraDetalhe(benchmark::State& state)
{
    auto& p = planta();
    const int itens = static_cast<int>(state.range(0));
    p.recebe(itens);
    // One opening caught, then SQLite's own interface made ready on its statements (prepared once).
    bench::SqliteStatements sql;
    sql.capture(p.conexao->handle(), [&p] {
        p.janela->show();
        QApplication::processEvents();
    });
    p.janela->close();
    p.conexao->begin();
    sql.run(p.conexao->handle());
    p.conexao->rollback();
    double segundosJanela = 0, segundosDireto = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        p.janela->show();
        QApplication::processEvents();
        state.PauseTiming();
        segundosJanela += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        p.janela->close();
        p.conexao->begin();
        segundosDireto += sql.run(p.conexao->handle());
        p.conexao->rollback();
        state.ResumeTiming();
    }
    const auto& q = p.janela->Q_Item_Recepcao_Produto;
    if (!q.active() || q.recordCount() != 8 ||
        const_cast<db::Query&>(q).fieldByName("QUANTIDADE_CAIXA_TOTAL").asInteger() != itens)
        state.SkipWithError("the grid does not hold the boxes in 8 groups");
    state.SetLabel("budget: under 300 ms at 5,000");
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["statements"] = static_cast<double>(sql.sql().size());
    state.counters["open_ms"] = segundosJanela * 1000 / n;
    state.counters["raw_ms"] = segundosDireto * 1000 / n;
    state.counters["ratio"] = segundosDireto > 0 ? segundosJanela / segundosDireto : 0;
}
BENCHMARK(BM_MostraDetalhe)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovra::reception::installReceptionWindows();
    // The station's ports are not on this machine: their warnings are answered by themselves.
    ui::ScopedScriptedDialogs dialogos;
    return bench::RunBenchmarks(argc, argv);
}
