// The weighing machine on a stream of generic frames: a box put on, settling, taken off.
#include "reception/weighing/weighing_machine.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;

namespace {

// The layout must match the positions set in the benchmark below, counted from 1: quadro(12345,
// true) gives " S 0012345", with the stability mark at 2 and seven weight digits from 4, read with
// three decimals as 12.345. The buffer has room for just those digits and the terminator.
std::string quadro(int gramas, bool estavel)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%07d", gramas);
    return std::string(" ") + (estavel ? "S" : "M") + " " + buf;
}

void BM_WeighingMachineFrame(benchmark::State& state)
{
    TParametrizacaoPeriferico p;
    p.TipoRotinaBalanca = "G";
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = "S";
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 7;
    p.NumeroDecimais = 3;
    p.UtilizaEstabilizacaoBalanca = 1;
    WeighingMachine m(p);
    PainelPesagem painel;
    painel.produto = 1001;
    painel.tara = 0.5;
    painel.foco = CampoPeso::Produto;
    painel.pesoMinimo = 3;
    painel.automatico = true;
    // The cycle starts and ends on an empty scale, so wrapping around looks like one box leaving
    // before the next arrives. The machine keeps its state between frames, which makes their order
    // matter.
    const std::vector<std::string> ciclo = {quadro(0, true),     quadro(8000, false), quadro(12100, false),
                                            quadro(12345, true), quadro(12345, true), quadro(12345, true),
                                            quadro(4000, false), quadro(0, true)};
    std::size_t i = 0;
    int confirmadas = 0;
    for (auto _ : state) {
        auto r = m.leitura(ciclo[i], painel);
        confirmadas += r.confirmar ? 1 : 0;
        benchmark::DoNotOptimize(r);
        i = (i + 1) % ciclo.size();
    }
    state.counters["confirmadas"] = confirmadas;
}
BENCHMARK(BM_WeighingMachineFrame);

} // namespace

BENCHMARK_MAIN();
