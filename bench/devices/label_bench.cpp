// One label from the caller's commit to the printer: on a plant database of 100,000 boxes, each
// iteration inserts a box, requests its label in the same transaction (LPT1, a pseudo-terminal),
// commits, and stops the clock when the printer side holds the whole label. ZPL (layout 1) and
// fixed width (layout 2); the confirmation panel's pause is not counted (it comes after the bytes).
// A third benchmark has the label job register the box itself (layout 1, as `label --register`).
// Each label's outbox row is written with its box and marked printed once the port took the bytes:
// a benchmark whose last label is not marked stops with an error. Budget: 10 ms a label.
#include "bench_main.h"
#include "label_plant.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "platform/db/format.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <string>

using namespace kovra;

namespace {

struct Plant : bench::LabelPlant {
    int proximaCaixa = 500000;
};

Plant& plant()
{
    static bench::Fixture<Plant> p;
    return p.get();
}

void verificaSaida(benchmark::State& state);

void etiqueta(benchmark::State& state, double layout, const std::string& fim)
{
    Plant& p = plant();
    std::string recebido;
    for (auto _ : state) {
        const int id = ++p.proximaCaixa;
        {
            auto t = p.session->startTransaction();
            p.session->execute(
                "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
                "DATA_PRODUCAO, DATA_VALIDADE, CODIGO_EMPRESA, QUANTIDADE) "
                "VALUES (:ID, :N, 101, 20.65, SYSDATE, SYSDATE + 30, 1, 4)",
                {{"ID", id}, {"N", std::to_string(id)}});
            devices::TEtiqueta e;
            e.imprimeTesteira = true;
            e.numeroCaixa = "ISENTO";
            e.idLoteEntrada = id;
            e.idLayoutImpressao = layout;
            e.portaImpressora = "LPT1";
            devices::TGeraEtiquetaTesteira::CriarEtq(*p.runner, e, false);
            t.commit();
        }
        recebido = p.recebeEtiqueta(fim);
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
    verificaSaida(state);
}

// The last label's outbox row says it was printed.
void verificaSaida(benchmark::State& state)
{
    auto rs = plant().session->execute("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE WHERE ID_ETIQUETA_PENDENTE = "
                                       "(SELECT MAX(ID_ETIQUETA_PENDENTE) FROM KOVRA_PCP.ETIQUETA_PENDENTE)");
    if (rs.rows.empty() || db::valueToString(rs.rows[0][0]) != "I")
        state.SkipWithError("the label's outbox row was not written or not marked printed");
}

void BM_EtiquetaCaixaRegistrada(benchmark::State& state)
{
    Plant& p = plant();
    std::string recebido;
    for (auto _ : state) {
        devices::TEtiqueta e;
        e.imprimeTesteira = true;
        e.geraLoteEntrada = true;
        e.idLinhaProducao = 1;
        e.sequencialProduto = 101;
        e.codigoEmpresa = 1;
        e.pesoLiquido = 20.65L;
        e.qtdPC = 4;
        e.idLayoutImpressao = 1;
        e.portaImpressora = "LPT1";
        devices::TGeraEtiquetaTesteira::CriarEtq(*p.runner, e, false);
        recebido = p.recebeEtiqueta("^XZ\r\n");
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
    verificaSaida(state);
}

void BM_EtiquetaZPL(benchmark::State& state) { etiqueta(state, 1, "^XZ\r\n"); }
void BM_EtiquetaLarguraFixa(benchmark::State& state) { etiqueta(state, 2, "\r\n"); }

BENCHMARK(BM_EtiquetaZPL)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_EtiquetaCaixaRegistrada)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_EtiquetaLarguraFixa)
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
