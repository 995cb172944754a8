// One box from the reader's frame to its label: on a plant with a reception of 100,000 received
// items (and their stock boxes), each iteration hands a 37-character reader frame to the box
// reader, whose item writer inserts the item (and so its stock box) and commits, and the clock
// stops when the printer side (LPT1, a pseudo-terminal) holds the whole ZPL label. Budget: 10 ms.
// A second benchmark times the reader alone (decoding, lookups, checks) with a writer that writes
// nothing.
#include "labels/label_plant.h"

#include "devices/U_GeraEtiquetaTesteira.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/box_reader.h"
#include "reception/item_writer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace kovra;

namespace {

struct Plant : bench::LabelPlant {
    Plant()
        : bench::LabelPlant([](sqlite::SqliteConnection& c) {
              c.execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
                        "FORMA_ENTRADA, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO) "
                        "VALUES (90000, 1, 'E', 'L', 10, 1, SYSDATE)");
              // Stock-box ids of the boxes read later past every box below.
              c.execute("DROP SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA");
              c.execute("CREATE SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA START WITH 10000000");
              // 100,000 received items with their stock boxes, written in bulk: the item's trigger
              // (one stock-box id from the sequence store a row) is set aside meanwhile.
              auto gatilho = c.executeNative("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                             "AND tbl_name = 'KOVRA_VEN__ITEM_RECEPCAO_PRODUTO' AND name LIKE '%_AI'");
              for (const auto& g : gatilho.rows)
                  c.executeNative("DROP TRIGGER \"" + db::valueToString(g[0]) + "\"");
              c.executeNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                              "INSERT INTO KOVRA_VEN__ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                              "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, FORMA_ENTRADA, "
                              "DATA_PRODUCAO) "
                              "SELECT 5000000 + i, 90000, printf('%08d', 30000000 + i), 101, 20.5, 4, 10, 'L', 46370 FROM n");
              c.executeNative("INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_RECEPCAO_PRODUTO, "
                              "ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, "
                              "CODIGO_EMPRESA, CANCELADO, EXPEDIDO) "
                              "SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_RECEPCAO_PRODUTO, 90000, NUMERO_CAIXA, 101, 20.5, 4, "
                              "46370, 1, 0, 0 FROM KOVRA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 90000");
              for (const auto& g : gatilho.rows)
                  c.executeNative(db::valueToString(g[1]));
          })
    {
        record = std::make_unique<db::Query>(session);
        record->setSqlText("SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", "
                           "R.DATA_ENCERRAMENTO \"Data Encerramento\", R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", "
                           "D.CODIGO_DESTINO, R.FORMA_ENTRADA \"Forma Entrada\", R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", "
                           "R.ID_DESTINO_RECEPCAO_PRODUTO, R.TIPO_DOCUMENTO "
                           "FROM KOVRA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
                           "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO "
                           "WHERE R.ID_RECEPCAO_PRODUTO = 90000");
        record->open();
        contexto.session = session;
        contexto.record = record.get();
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "KOVRA-BENCH";
        db::Query ven(session);
        ven.setSqlText("SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        ven.open();
        contexto.parametrosVen = reception::SettingsRow::from(ven);
        db::Query pcp(session);
        pcp.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        pcp.open();
        contexto.parametrosPcp = reception::SettingsRow::from(pcp);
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

Plant& plant()
{
    static Plant p;
    return p;
}

void BM_CaixaLidaAteEtiqueta(benchmark::State& state)
{
    Plant& p = plant();
    auto leitor = p.leitor([&p](const reception::ItemRecepcao& item) { return p.writer->GravaItemRecepcao(item); });
    std::string recebido;
    for (auto _ : state) {
        const auto o = leitor->LeituraPorta(p.quadro());
        if (!o.recebido) {
            state.SkipWithError("the item writer wrote no item");
            break;
        }
        recebido.clear();
        while (recebido.find("^XZ\r\n") == std::string::npos)
            recebido += p.lpt1->read(1, 5000);
        p.runner->aguardaOcioso(std::chrono::seconds(10));
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

void BM_LeituraSemGravar(benchmark::State& state)
{
    Plant& p = plant();
    auto leitor = p.leitor([](const reception::ItemRecepcao&) { return reception::ItemWriteOutcome{}; });
    for (auto _ : state) {
        const auto o = leitor->LeituraPorta(p.quadro());
        benchmark::DoNotOptimize(o.caixasContadas);
        if (o.caixasContadas != 1) {
            state.SkipWithError("the box was not read");
            break;
        }
    }
}

BENCHMARK(BM_CaixaLidaAteEtiqueta)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_LeituraSemGravar)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
