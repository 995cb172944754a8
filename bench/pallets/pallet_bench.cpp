// The palletizing frame on a plant with 100,000 boxes on 5,000 pallets, against the 10 ms a
// received box may take: finding the open pallet for the next box (budget under 1 ms) and
// refreshing the pallet list of a product with 200 pallets in the reception (under 5 ms).
#include "bench_main.h"
#include "pallets/U_FramePaletizar.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/ui/widget_services.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kovra;

namespace {

constexpr int kPallets = 5000;
constexpr int kCaixas = 100000;
constexpr int kPalletsRecepcao = 200; // of product 101 in reception 900

struct Planta {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<pallets::TF_FramePaletizar> frame;

    Planta()
    {
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        sessao = db::Session::create("Data_Base", plantdb::openPlantConnection(path));
        sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        db::Transaction t = sessao->startTransaction();
        // Pallets 1000..5999: the first 200 of product 101 in reception 900 (the newest open),
        // the rest spread over other receptions and products.
        for (int i = 0; i < kPallets; ++i) {
            const bool daRecepcao = i < kPalletsRecepcao;
            sessao->execute("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, TIPO, SEQUENCIAL_PRODUTO, "
                            "ID_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO) VALUES (:I, :S, 'R', 'N', :P, :R, 10)",
                            {{"I", 1000 + i},
                             {"S", daRecepcao && i == kPalletsRecepcao - 1 ? "I" : "C"},
                             {"P", daRecepcao ? 101 : 101 + i % 4},
                             {"R", daRecepcao ? 900 : 1000 + i / 50}});
        }
        for (int c = 0; c < kCaixas; ++c)
            sessao->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
                            "ID_PALLET) VALUES (:I, :N, 101, :P)",
                            {{"I", 100000 + c}, {"N", std::to_string(100000 + c)}, {"P", 1000 + c % kPallets}});
        t.commit();
        frame = std::make_unique<pallets::TF_FramePaletizar>();
        frame->PrepararFrame(1, 101, 1, 0, 900, "R");
    }

    // The session leaves the registry with its plant.
    ~Planta()
    {
        frame.reset();
        sessao->unregister();
    }
};

Planta& planta()
{
    static bench::Fixture<Planta> p;
    return p.get();
}

void BM_RetornaPallet(benchmark::State& state)
{
    auto& p = planta();
    double id = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(id = p.frame->RetornaPallet(101, 10, 900, 0));
    if (id != 1000 + kPalletsRecepcao - 1)
        state.SkipWithError("not the open pallet");
}
BENCHMARK(BM_RetornaPallet)->Unit(benchmark::kMicrosecond);

void BM_AtualizaGridPallet200(benchmark::State& state)
{
    auto& p = planta();
    for (auto _ : state)
        p.frame->AtualizaGridPallet(101, 1, 0, 900);
    if (p.frame->Q_Pallet->recordCount() != kPalletsRecepcao)
        state.SkipWithError("not 200 pallets");
}
BENCHMARK(BM_AtualizaGridPallet200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovra::ui::installWidgetServices();
    return bench::RunBenchmarks(argc, argv);
}
