// A returned box from the reader's frame to its label: on a plant with 100,000 received items (and
// their stock boxes) and a cancelled invoice whose order shipped 20,000 boxes, each iteration hands
// a 37-character frame of one of those boxes to the stock-return path, whose item writer inserts
// the item and commits, and the clock stops when the printer side (LPT1, a pseudo-terminal) holds
// the whole label. Budget: 10 ms. A second benchmark times the check that the box left on the
// document and is not in the reception yet (budget: 1 ms).
#include "bench_main.h"
#include "reception_plant.h"

#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/stock_return/stock_return_box_reader.h"
#include "reception/writing/item_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>
#include <string>

using namespace kovra;

namespace {

constexpr int kCaixasExpedidas = 20000;

struct Plant : bench::LabelPlant {
    Plant()
        : bench::LabelPlant([](sqlite::SqliteConnection& c) {
              bench::RecepcaoComItens(c, 90000, "E", "L", 100000, 5000000, 30000000, 4);
              // Order 8000 shipped 20,000 boxes; cancelled invoice 9800 billed it.
              c.execute(
                  "INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) "
                  "VALUES (8000, 8000, 1, 3001, 'F')");
              c.execute(
                  "INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
                  "VALUES (80001, 8000, 101)");
              c.execute(
                  "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, "
                  "CODIGO_CLIENTE, SEQUENCIAL_PEDIDO, SITUACAO, ESPECIE) VALUES (9800, 9800, '1', 1, 3001, 8000, 'C', 'NFe')");
              c.executeNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kCaixasExpedidas) +
                              ") INSERT INTO KOVRA_VEN__ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
                              "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, QUANTIDADE, PESO, FATURADO) "
                              "SELECT 1000000 + i, 80001, 101, printf('%08d', 70000000 + i), 4, 20.5, 1 FROM n");
              c.executeNative(
                  "INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
                  "QUANTIDADE, DATA_PRODUCAO, CODIGO_EMPRESA, CANCELADO, EXPEDIDO, ID_ITEM_PEDIDO_LOTE) "
                  "SELECT 300000 + (ID_ITEM_PEDIDO_LOTE - 1000000), NUMERO_CAIXA, 101, 20.5, 4, 46370, 1, 0, 1, "
                  "ID_ITEM_PEDIDO_LOTE FROM KOVRA_VEN__ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 80001");
              c.execute(
                  "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
                  "FORMA_ENTRADA, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO, SEQUENCIAL_NOTA_SAIDA) "
                  "VALUES (90001, 1, 'N', 'L', 10, 1, SYSDATE, 9800)");
          })
    {
        record = bench::ContextoDaRecepcao(contexto, session, 90001);
        servicos.labels = std::make_shared<reception::EngineLabelRequester>(runner.get());
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos, reception::ItemWriterProfile::devolucao());
        writer->mensagem = [](const std::string& texto, int) { throw std::runtime_error(texto); };
        writer->tocaSomOk = [] {};
        reception::StockReturnHooks hooks;
        hooks.mostraRecusa = [](const reception::Recusa& r) { throw std::runtime_error(r.id + ": " + r.texto); };
        leitor = std::make_unique<reception::StockReturnBoxReader>(
            contexto, servicos, [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); },
            hooks);
        leitor->janela.imprimeEtiqueta = true;
        leitor->janela.idioma = "1";
        leitor->janela.portaImpressora = "LPT1";
        leitor->janela.permiteEnderecarCamara = true;
    }

    std::string caixa(int i)
    {
        char c[16];
        std::snprintf(c, sizeof c, "%08d", 70000000 + i);
        return c;
    }
    // The frame of the next shipped box never read back.
    std::string quadro() { return caixa(++proxima) + "7891000001011" + "0020500" + "3" + "261201" + "04" + "\r\n"; }

    std::unique_ptr<db::Query> record;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::unique_ptr<reception::ItemWriter> writer;
    std::unique_ptr<reception::StockReturnBoxReader> leitor;
    int proxima = 0;
};

Plant& plant()
{
    static bench::Fixture<Plant> p;
    return p.get();
}

void BM_CaixaRetornadaAteEtiqueta(benchmark::State& state)
{
    Plant& p = plant();
    std::string recebido;
    for (auto _ : state) {
        if (p.proxima >= kCaixasExpedidas) {
            state.SkipWithError("every shipped box was read");
            break;
        }
        const auto o = p.leitor->LeituraPorta(p.quadro());
        if (!o.recebido) {
            state.SkipWithError("the returned box was not written");
            break;
        }
        recebido = p.recebeEtiqueta("^XZ\r\n");
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

void BM_ValidaCaixa(benchmark::State& state)
{
    Plant& p = plant();
    int i = 0;
    for (auto _ : state) {
        i = i % kCaixasExpedidas + 1;
        auto r = p.leitor->validaCaixa(p.caixa(i));
        benchmark::DoNotOptimize(r);
    }
}

BENCHMARK(BM_CaixaRetornadaAteEtiqueta)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ValidaCaixa)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
