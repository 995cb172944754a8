// One box from the reader's frame to its label: on a plant with a reception of 100,000 received
// items (and their stock boxes), each iteration hands a 37-character reader frame to the box
// reader, whose item writer inserts the item (and so its stock box) and commits, and the clock
// stops when the printer side (LPT1, a pseudo-terminal) holds the whole ZPL label. Budget: 10 ms.
// A second benchmark times the reader alone (decoding, lookups, checks) with a writer that writes
// nothing. Both run on the embedded engine and on the server (a private cluster of the program's),
// side by side; on the server they count the exchanges with it per box.
#include "bench_main.h"
#include "reception_plant.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/reading/box_reader.h"
#include "reception/writing/item_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace kovra;

namespace {

struct Plant : bench::LabelPlant {
    explicit Plant(bench::Engine engine)
        : bench::LabelPlant(
              engine,
              [](sqlite::SqliteConnection& c) {
                  bench::RecepcaoComItens(c, 90000, "E", "L", 100000, 5000000, 30000000, 4);
              },
              [](postgres::PgConnection& c) {
                  bench::RecepcaoComItens(c, 90000, "E", "L", 100000, 5000000, 30000000, 4);
              })
    {
        record = bench::ContextoDaRecepcao(contexto, session, 90000);
        servicos.labels = std::make_shared<reception::EngineLabelRequester>(runner.get());
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos);
        // The real writer: its messages would need a window.
        writer->mensagem = [](const std::string& texto, int) { throw std::runtime_error(texto); };
        writer->tocaSomOk = [] {};
    }

    std::unique_ptr<reception::BoxReader> leitor(reception::ItemWriterFn grava)
    {
        reception::ReaderHooks hooks;
        hooks.DefineImpressaoEtiqueta = [](double) { return true; };
        hooks.VerificaPaletizacaoAutomatica = [](double) { return false; };
        hooks.mostraRecusa = [](const reception::Recusa& r) { throw std::runtime_error(r.id + ": " + r.texto); };
        auto r = std::make_unique<reception::BoxReader>(contexto, servicos, std::move(grava), reception::BoxChecks{},
                                                        std::move(hooks));
        r->janela.formaEntrada = 0;
        r->janela.idioma = "1";
        r->janela.portaImpressora = "LPT1";
        r->janela.permiteEnderecarCamara = 1;
        return r;
    }

    // A 37-character frame of product 101 for a box number never read before.
    std::string quadro()
    {
        char caixa[16];
        std::snprintf(caixa, sizeof caixa, "%08d", ++proximaCaixa);
        return std::string(caixa) + "7891000001011" + "0020650" + "3" + "261201" + "04" + "\r\n";
    }

    std::unique_ptr<db::Query> record;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::unique_ptr<reception::ItemWriter> writer;
    int proximaCaixa = 60000000;
};

// One plant per engine, made when its first benchmark runs; it takes the "Data_Base" alias then
// (the embedded engine's benchmarks run first).
bench::Fixture<Plant> plants[2];

Plant& plant(bench::Engine engine) { return plants[engine == bench::Engine::Server ? 1 : 0].get(engine); }

// On the server, the exchanges with it per box (the station's session and the label job's), and
// the statements prepared per box (none once every statement of the path has been seen).
void contaIdasAoServidor(benchmark::State& state, bench::Engine engine, const postgres::PgConnection::Counters& antes)
{
    if (engine != bench::Engine::Server || state.iterations() == 0)
        return;
    const auto depois = postgres::PgConnection::counters();
    const double n = static_cast<double>(state.iterations());
    state.counters["round_trips"] = static_cast<double>(depois.roundTrips - antes.roundTrips) / n;
    state.counters["prepared"] = static_cast<double>(depois.prepared - antes.prepared) / n;
}

void BM_CaixaLidaAteEtiqueta(benchmark::State& state, bench::Engine engine)
{
    Plant& p = plant(engine);
    auto leitor = p.leitor([&p](const reception::ItemRecepcao& item) { return p.writer->GravaItemRecepcao(item); });
    std::string recebido;
    const auto antes = postgres::PgConnection::counters();
    for (auto _ : state) {
        const auto o = leitor->LeituraPorta(p.quadro());
        if (!o.recebido) {
            state.SkipWithError("the item writer wrote no item");
            break;
        }
        recebido = p.recebeEtiqueta("^XZ\r\n");
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
    contaIdasAoServidor(state, engine, antes);
}

void BM_LeituraSemGravar(benchmark::State& state, bench::Engine engine)
{
    Plant& p = plant(engine);
    auto leitor = p.leitor([](const reception::ItemRecepcao&) { return reception::ItemWriteOutcome{}; });
    const auto antes = postgres::PgConnection::counters();
    for (auto _ : state) {
        const auto o = leitor->LeituraPorta(p.quadro());
        benchmark::DoNotOptimize(o.caixasContadas);
        if (o.caixasContadas != 1) {
            state.SkipWithError("the box was not read");
            break;
        }
    }
    contaIdasAoServidor(state, engine, antes);
}

BENCHMARK_CAPTURE(BM_CaixaLidaAteEtiqueta, embedded, bench::Engine::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LeituraSemGravar, embedded, bench::Engine::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CaixaLidaAteEtiqueta, server, bench::Engine::Server)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LeituraSemGravar, server, bench::Engine::Server)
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
