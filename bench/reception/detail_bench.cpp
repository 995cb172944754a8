// The reception detail window shown on a reception of 5,000 received boxes (four products, two
// destinations), against the 300 ms an opening may take: the station and its scale loaded, the
// devices opened, the grouped item query run and the whole layout applied.
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/reception_record.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace kovra;
using namespace kovra::reception;

namespace {

constexpr int kItens = 5000;

struct Planta {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;

    Planta()
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        ::setenv("KOVRA_PASTA_ESTACAO", dir.filePath("estacao").toLocal8Bit().constData(), 1);
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        sessao = db::Session::create("Data_Base", plantdb::openPlantConnection(path));
        db::Transaction t = sessao->startTransaction();
        sessao->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'E', FORMA_ENTRADA = 'L', "
                        "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900");
        for (int i = 0; i < kItens; ++i)
            sessao->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                "SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, PESO, "
                "QUANTIDADE, FORMA_ENTRADA) VALUES (:I, 900, :P, :D, 10, :N, :K, 1, 'L')",
                {{"I", 500000 + i},
                 {"P", 101 + i % 4},
                 {"D", 1 + (i / 4) % 2},
                 {"N", std::to_string(70000000 + i)},
                 {"K", 20.0 + (i % 50) / 10.0}});
        t.commit();

        registro = test::abreRegistroRecepcao900();
        test::preparaContextoDemo(contexto, sessao, *registro);
        servicos.scheduler = std::make_shared<ManualScheduler>();
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->MainTable = registro.get();
    }
};

Planta& planta()
{
    static Planta p;
    return p;
}

void BM_MostraDetalhe5000Itens(benchmark::State& state)
{
    auto& p = planta();
    for (auto _ : state) {
        p.janela->show();
        QApplication::processEvents();
        state.PauseTiming();
        p.janela->close();
        state.ResumeTiming();
    }
    const auto& q = p.janela->Q_Item_Recepcao_Produto;
    if (!q.active() || q.recordCount() != 8 ||
        const_cast<db::Query&>(q).fieldByName("QUANTIDADE_CAIXA_TOTAL").asInteger() != kItens)
        state.SkipWithError("the grid does not hold the 5,000 boxes in 8 groups");
}
BENCHMARK(BM_MostraDetalhe5000Itens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The station's ports are not on this machine: their warnings are answered by themselves.
    ui::ScopedScriptedDialogs dialogos;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    planta().janela.reset();
    planta().registro.reset();
    planta().sessao->unregister();
    benchmark::Shutdown();
    return 0;
}
