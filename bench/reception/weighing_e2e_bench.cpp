// One weighed box from the scale's settling frame to its label: on a plant whose purchase reception
// already holds 100,000 received items (and their stock boxes), each iteration gives the weighing
// machine an empty scale and then a settled 20,650 kg; with automatic weighing the machine
// confirms, the confirmation builds the internal weighing code, the box reader reads it, the item
// writer inserts the item (and its stock box) and commits, and the clock stops when the printer
// side (LPT1, a pseudo-terminal) holds the whole ZPL label. Budget: 10 ms median.
#include "labels/label_plant.h"

#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/box_reader.h"
#include "reception/item_writer.h"
#include "reception/reception_weighing.h"
#include "reception/weighing/weighing_machine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

using namespace kovra;

namespace {

constexpr int kItens = 100000;

struct Plant : bench::LabelPlant {
    Plant()
        : bench::LabelPlant([](sqlite::SqliteConnection& c) {
              c.execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
                        "FORMA_ENTRADA, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO) "
                        "VALUES (91000, 1, 'C', 'B', 10, 1, SYSDATE)");
              c.execute("INSERT INTO KOVRA_MAT.ESTOQUE (ATIVO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) "
                        "SELECT 1, 10, CODIGO_MATERIAL FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = '1001'");
              c.execute("DROP SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA");
              c.execute("CREATE SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA START WITH 10000000");
              // The received items in bulk, the item's trigger set aside meanwhile.
              auto gatilho = c.executeNative("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                             "AND tbl_name = 'KOVRA_VEN__ITEM_RECEPCAO_PRODUTO' AND name LIKE '%_AI'");
              for (const auto& g : gatilho.rows)
                  c.executeNative("DROP TRIGGER \"" + db::valueToString(g[0]) + "\"");
              c.executeNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(kItens) +
                              ") INSERT INTO KOVRA_VEN__ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, "
                              "ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, "
                              "FORMA_ENTRADA, DATA_PRODUCAO) "
                              "SELECT 6000000 + i, 91000, printf('%08d', 40000000 + i), 101, 20.5, 1, 10, 'B', 46370 FROM n");
              c.executeNative("INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_RECEPCAO_PRODUTO, "
                              "ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, "
                              "CODIGO_EMPRESA, CANCELADO, EXPEDIDO) "
                              "SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_RECEPCAO_PRODUTO, 91000, NUMERO_CAIXA, 101, 20.5, 1, "
                              "46370, 1, 0, 0 FROM KOVRA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 91000");
              for (const auto& g : gatilho.rows)
                  c.executeNative(db::valueToString(g[1]));
          })
    {
        record = std::make_unique<db::Query>(session);
        record->setSqlText("SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", "
                           "R.DATA_RECEPCAO \"Data Recepção\", R.DATA_ENCERRAMENTO \"Data Encerramento\", "
                           "R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", D.CODIGO_DESTINO, R.FORMA_ENTRADA \"Forma Entrada\", "
                           "R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.ID_DESTINO_RECEPCAO_PRODUTO, R.TIPO_DOCUMENTO "
                           "FROM KOVRA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
                           "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO "
                           "WHERE R.ID_RECEPCAO_PRODUTO = 91000");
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
        writer->mensagem = [](const std::string& texto, int) { throw std::runtime_error(texto); };
        writer->tocaSomOk = [] {};

        reception::ReaderHooks hooks;
        hooks.DefineImpressaoEtiqueta = [](double) { return true; };
        hooks.VerificaPaletizacaoAutomatica = [](double) { return false; };
        hooks.mostraRecusa = [](const reception::Recusa& r) { throw std::runtime_error(r.id + ": " + r.texto); };
        atual = std::make_shared<std::optional<reception::LeituraPesagem>>();
        leitor = std::make_unique<reception::BoxReader>(
            contexto, servicos,
            reception::EscritorDaPesagem([this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); },
                                         atual),
            reception::BoxChecks{}, std::move(hooks));
        leitor->janela.formaEntrada = 1;
        leitor->janela.idioma = "1";
        leitor->janela.portaImpressora = "LPT1";
        leitor->janela.permiteEnderecarCamara = 1;
        confirmacao = std::make_unique<reception::ConfirmacaoPesagem>(contexto, reception::LeitorDaPesagem(*leitor, atual),
                                                                      reception::ItemWriterFn{});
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
    static Plant p;
    return p;
}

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
        maquina.leitura(vazia, painel);
        const reception::ResultadoLeitura r = maquina.leitura(caixa, painel);
        if (!r.confirmar || !r.pesoProduto) {
            state.SkipWithError("the machine did not confirm the settled weight");
            break;
        }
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
        recebido.clear();
        while (recebido.find("^XZ\r\n") == std::string::npos)
            recebido += p.lpt1->read(1, 5000);
        p.runner->aguardaOcioso(std::chrono::seconds(10));
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

BENCHMARK(BM_QuadroEstavelAteEtiqueta)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
