// Shelf slots on a large plant: 2,000 shelves of 50 slots (100 products, 20 shelves each, numbers
// 1 to 10 in corridors A and B), the first 25 slots of each shelf taken, and 100,000 boxes.
// OcupaPrateleira alone (in the label's transaction, and on its own with its commit), and a
// registered label with a shelf and two slaughter lots from the caller's commit to the printer
// (LPT1, a pseudo-terminal).
#include "bench_main.h"
#include "label_plant.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <string>

using namespace kovra;

namespace {

struct Plant : bench::LabelPlant {
    Plant()
        : bench::LabelPlant([](sqlite::SqliteConnection& conn) {
              conn.executeNative("DELETE FROM KOVRA_PCP__ITEM_PRATELEIRA");
              conn.executeNative("DELETE FROM KOVRA_PCP__PRATELEIRA");
              // Shelf s (0..1999): product 101 + s / 20, number 1 + s % 10, corridor A or B.
              conn.executeNative("WITH RECURSIVE n(s) AS (SELECT 0 UNION ALL SELECT s + 1 FROM n WHERE s < 1999) "
                                 "INSERT INTO KOVRA_PCP__PRATELEIRA (ID_PRATELEIRA, NUMERO_PRATELEIRA, CORREDOR, "
                                 "SEQUENCIAL_PRODUTO) SELECT s + 1, 1 + s % 10, CASE WHEN (s / 10) % 2 = 0 THEN 'A' "
                                 "ELSE 'B' END, 101 + s / 20 FROM n");
              conn.executeNative("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 99999) "
                                 "INSERT INTO KOVRA_PCP__ITEM_PRATELEIRA (ID_ITEM_PRATELEIRA, ORDEM, ID_PRATELEIRA, "
                                 "ID_LOTE_ENTRADA) SELECT k + 1, 1 + k % 50, 1 + k / 50, "
                                 "CASE WHEN k % 50 < 25 THEN 100001 + k / 2 END FROM n");
          })
    {}
    // Slots taken by the boxes the benchmark registered or placed go free again.
    void liberaSlots()
    {
        session->execute("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = NULL WHERE ID_LOTE_ENTRADA < 100001 "
                         "OR ID_LOTE_ENTRADA > 200000");
    }
};

Plant& plant()
{
    static bench::Fixture<Plant> p;
    return p.get();
}

devices::TEtiqueta pedidoPrateleira()
{
    devices::TEtiqueta e;
    e.atualizaPrateleira = true;
    e.tipoPrateleira = "P";
    e.sequencialProduto = 150;
    e.geraLoteEntrada = true;
    e.idLoteEntradaGerado = 250000;
    return e;
}

// OcupaPrateleira as a label runs it: inside the label's transaction, whose write lock is already
// held and whose commit the label's figure below counts; rolled back after each call. Argument 1:
// every shelf number of the product has its last slot taken (each number offers its smallest free
// order); 0: none has (the order after the greatest taken).
void BM_OcupaPrateleira(benchmark::State& state)
{
    Plant& p = plant();
    devices::TGeraEtiquetaTesteira job(pedidoPrateleira(), false);
    job.sessao = p.session;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto t = p.session->startTransaction();
            if (state.range(0) == 1)
                p.session->execute(
                    "UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = 250001 WHERE ORDEM = 50 AND "
                    "ID_PRATELEIRA IN (SELECT ID_PRATELEIRA FROM KOVRA_PCP.PRATELEIRA WHERE SEQUENCIAL_PRODUTO = 150)");
            state.ResumeTiming();
            if (!job.OcupaPrateleira() || job.idItemPrateleira.isNull())
                state.SkipWithError("no slot taken");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// The same step called on its own: its own transaction and commit (a durable commit of the file
// database), for comparison with the figure above.
void BM_OcupaPrateleiraComCommit(benchmark::State& state)
{
    Plant& p = plant();
    devices::TGeraEtiquetaTesteira job(pedidoPrateleira(), false);
    job.sessao = p.session;
    for (auto _ : state) {
        if (!job.OcupaPrateleira() || job.idItemPrateleira.isNull())
            state.SkipWithError("no slot taken");
        state.PauseTiming();
        p.liberaSlots();
        state.ResumeTiming();
    }
}

void BM_EtiquetaPrateleiraLotes(benchmark::State& state)
{
    Plant& p = plant();
    std::string recebido;
    for (auto _ : state) {
        {
            auto t = p.session->startTransaction();
            devices::TEtiqueta e;
            e.imprimeTesteira = true;
            e.geraLoteEntrada = true;
            e.idLinhaProducao = 1;
            e.idLoteEntrada = 100001;
            e.sequencialProduto = 101;
            e.pesoLiquido = 20.65L;
            e.qtdPC = 4;
            e.dataProducao = db::DateTime{46372.5};
            e.dataImpressa = e.dataProducao;
            e.dataValidade = db::DateTime{46402.5};
            e.idLayoutImpressao = 2;
            e.portaImpressora = "LPT1";
            e.atualizaPrateleira = true;
            e.tipoPrateleira = "P";
            e.atualizaLoteAbate = 1;
            e.listaLoteAbate = {{db::Value(501), db::Value(6)}, {db::Value(502), db::Value(4)}};
            devices::TGeraEtiquetaTesteira::CriarEtq(*p.runner, std::move(e), false);
            t.commit();
        }
        recebido = p.recebeEtiqueta("\r\n");
        state.PauseTiming();
        p.liberaSlots();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

BENCHMARK(BM_OcupaPrateleira)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_OcupaPrateleiraComCommit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_EtiquetaPrateleiraLotes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
