// One weighed box from the scale's settling frame to its label: on a plant whose purchase reception
// already holds 100,000 received items (and their stock boxes), each iteration gives the weighing
// machine an empty scale and then a settled 20,650 kg; with automatic weighing the machine
// confirms, the confirmation builds the internal weighing code, the box reader reads it, the item
// writer inserts the item (and its stock box) and commits, and the clock stops when the printer
// side (LPT1, a pseudo-terminal) holds the whole ZPL label. Budget: 10 ms median.
#include "bench_main.h"
#include "reception_plant.h"

#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/reading/box_reader.h"
#include "reception/weighing/reception_weighing.h"
#include "reception/weighing/weighing_machine.h"
#include "reception/writing/item_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace kovra;

namespace {

// Received items already in the reception before the first weighing; each measured iteration adds
// one more.
constexpr int kItens = 100000;

// Member order matters: contexto keeps a raw pointer to the query owned by record, and confirmacao
// is built on *leitor, whose write callback goes through writer. Reverse destruction takes the
// users down before what they use.
struct Plant : bench::LabelPlant {
    Plant()
        : bench::LabelPlant([](sqlite::SqliteConnection& c) {
              // Item ids run from 6000001 to 6100000 and box numbers from 40000001 to 40100000,
              // with one piece in each box.
              bench::RecepcaoComItens(c, 91000, "C", "B", kItens, 6000000, 40000000, 1);
              // Links the material of product code 1001, the one weighed below, to warehouse 10,
              // which is also the warehouse of the reception. The SELECT inserts nothing if the
              // plant has no such product.
              c.execute("INSERT INTO KOVRA_MAT.ESTOQUE (ATIVO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) "
                        "SELECT 1, 10, CODIGO_MATERIAL FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = '1001'");
          })
    {
        record = bench::ContextoDaRecepcao(contexto, session, 91000);
        servicos.labels = std::make_shared<reception::EngineLabelRequester>(runner.get());
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos);
        // Messages and refusals become exceptions, so a box that is turned down stops the run
        // instead of being timed as a quick success.
        writer->mensagem = [](const std::string& texto, int) { throw std::runtime_error(texto); };
        writer->tocaSomOk = [] {};

        reception::ReaderHooks hooks;
        hooks.DefineImpressaoEtiqueta = [](double) { return true; };
        hooks.VerificaPaletizacaoAutomatica = [](double) { return false; };
        hooks.mostraRecusa = [](const reception::Recusa& r) { throw std::runtime_error(r.id + ": " + r.texto); };
        // One shared slot for the weighing in progress: the reading side and the writing side get
        // the same pointer, so what one stores the other sees. Giving each its own slot would
        // break that link.
        atual = std::make_shared<std::optional<reception::LeituraPesagem>>();
        leitor = std::make_unique<reception::BoxReader>(
            contexto, servicos,
            reception::EscritorDaPesagem(
                [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); }, atual),
            reception::BoxChecks{}, std::move(hooks));
        leitor->janela.formaEntrada = 1;
        leitor->janela.idioma = "1";
        leitor->janela.portaImpressora = "LPT1";
        leitor->janela.permiteEnderecarCamara = 1;
        confirmacao = std::make_unique<reception::ConfirmacaoPesagem>(
            contexto, reception::LeitorDaPesagem(*leitor, atual), reception::ItemWriterFn{});
    }

    std::unique_ptr<db::Query> record;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::unique_ptr<reception::ItemWriter> writer;
    std::shared_ptr<std::optional<reception::LeituraPesagem>> atual;
    std::unique_ptr<reception::BoxReader> leitor;
    std::unique_ptr<reception::ConfirmacaoPesagem> confirmacao;
};

Plant& plant()
{
    static bench::Fixture<Plant> p;
    return p.get();
}

// Builds a frame that is marked stable: 20650 becomes " S 0020650", which the settings below read
// as 20.650 kg. Weights must fit in seven digits.
std::string quadro(int gramas)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%07d", gramas);
    return std::string(" S ") + buf;
}

void BM_QuadroEstavelAteEtiqueta(benchmark::State& state)
{
    Plant& p = plant();
    TParametrizacaoPeriferico parametros;
    parametros.TipoRotinaBalanca = "G";
    parametros.PosicoesInicioEstab = 2;
    parametros.CaracterEstab = "S";
    parametros.PosicoesInicioPeso = 4;
    parametros.TamanhoString = 7;
    parametros.NumeroDecimais = 3;
    parametros.UtilizaEstabilizacaoBalanca = 1;
    reception::WeighingMachine maquina(parametros);
    reception::PainelPesagem painel;
    painel.produto = 1001;
    painel.foco = reception::CampoPeso::Produto;
    painel.formaEntrada = 1;
    painel.automatico = true;
    painel.pesoMinimo = 3.15;
    const std::string vazia = quadro(0);
    const std::string caixa = quadro(20650);
    std::string recebido;
    for (auto _ : state) {
        // The result is dropped; this frame stands for the previous box being taken off, so that
        // each weighing starts from an empty scale.
        maquina.leitura(vazia, painel);
        const reception::ResultadoLeitura r = maquina.leitura(caixa, painel);
        // Both conditions are needed: the flag says the machine accepted the weight, and the
        // optional must hold a value because it is dereferenced below.
        if (!r.confirmar || !r.pesoProduto) {
            state.SkipWithError("the machine did not confirm the settled weight");
            break;
        }
        // The machine is told of the confirmation before the item is written, and this call is
        // part of the measured time.
        maquina.confirmada();
        reception::PainelConfirmacao confirma;
        confirma.produto = "1001";
        confirma.peso = *r.pesoProduto;
        confirma.formaEntrada = 1;
        const auto o = p.confirmacao->ExecutaPesagemProduto(confirma);
        if (!o.resultado) {
            state.SkipWithError(("the weighing wrote no item: " + o.mensagem).c_str());
            break;
        }
        // ^XZ ends a ZPL label, so waiting for it keeps the clock running until the last bytes
        // have arrived. It also leaves no label pending for the next iteration to pick up.
        recebido = p.recebeEtiqueta("^XZ\r\n");
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

// Wall time is used because part of the path is waiting for the printer side, which CPU time would
// leave out. The aggregates over the three repetitions include the median that the budget refers
// to.
BENCHMARK(BM_QuadroEstavelAteEtiqueta)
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
