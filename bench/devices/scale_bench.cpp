// Scale frames and RFID tags through the device code as a station receives them: socket data in
// random chunks, framed and parsed. Budget: under 5 µs per frame (a 9600-baud line takes some
// 26 ms to deliver one) and under 5 µs per tag. The "per_frame" and "per_tag" counters are
// seconds per frame and per tag.
#include "devices/rfid/U_RFID.h"
#include "devices/scale/U_RotinaBalanca.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

using namespace kovra;

namespace {

constexpr int kQuadros = 10000;

// The chunks of `data` cut at random lengths of 1 to 40 bytes (seeded, the same every run).
std::vector<std::string> pedacos(const std::string& data)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::size_t> tamanho(1, 40);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < data.size();) {
        const std::size_t n = std::min(tamanho(rng), data.size() - i);
        out.push_back(data.substr(i, n));
        i += n;
    }
    return out;
}

// 25-byte socket frames after STX: stability byte at 2, 16 digits with 3 decimals at 4.
std::string dadosBalanca()
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> peso(0, 999999);
    std::string data;
    for (int i = 0; i < kQuadros; ++i) {
        std::string digitos = std::to_string(peso(rng));
        std::string quadro = " " + std::string(i % 4 == 0 ? "U" : "S") + " " + std::string(16 - digitos.size(), '0') +
                             digitos + "      ";
        data += '\x02' + quadro;
    }
    return data;
}

void BM_ScaleFrames(benchmark::State& state)
{
    const std::vector<std::string> chunks = pedacos(dadosBalanca());
    int quadros = 0;
    for (auto _ : state) {
        TBalanca b;
        b.CaracterInicioString = 2;
        b.PosicaoCaracterEstabilizacao = 2;
        b.CaracterPesoEstavel = "S";
        b.PosicaoInicioPeso = 4;
        b.TamanhoPeso = 16;
        b.CasasDecimaisPeso = 3;
        b.UtilizaEstabilizacaoBalanca = 1;
        quadros = 0;
        for (const std::string& c : chunks)
            for (std::string q = b.geraStringLeitura(c); !q.empty(); q = b.geraStringLeitura({})) {
                b.processarString(q);
                ++quadros;
            }
        benchmark::DoNotOptimize(b.Peso());
    }
    if (quadros != kQuadros)
        state.SkipWithError("frames lost");
    state.counters["per_frame"] =
        benchmark::Counter(quadros, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScaleFrames)->Unit(benchmark::kMillisecond);

void BM_RfidTags(benchmark::State& state)
{
    std::string data;
    for (int i = 0; i < kQuadros; ++i)
        data += ";E2003" + std::to_string(100000 + i) + ";";
    const std::vector<std::string> chunks = pedacos(data);
    TReaderRFID leitor;
    leitor.delimitador = ";";
    leitor.tamanho_tag = 30;
    int tags = 0;
    for (auto _ : state) {
        std::string pendente, ultima = "0";
        tags = 0;
        for (const std::string& c : chunks)
            for (const std::string& leitura : MontaLeituraRFID(pendente, c, leitor)) {
                ultima = LeTagRFID(leitura, ultima, leitor);
                ++tags;
            }
        benchmark::DoNotOptimize(ultima);
    }
    if (tags != kQuadros)
        state.SkipWithError("tags lost");
    state.counters["per_tag"] =
        benchmark::Counter(tags, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RfidTags)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
