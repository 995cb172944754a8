// One label from the caller's commit to the printer: on a plant database of 100,000 boxes, each
// iteration inserts a box, requests its label in the same transaction (LPT1, a pseudo-terminal),
// commits, and stops the clock when the printer side holds the whole label. ZPL (layout 1) and
// fixed width (layout 2); the confirmation panel's pause is not counted (it comes after the bytes).
#include "devices/pty_pair.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "devices/U_GeraEtiquetaTesteira.h"
#include "devices/station_label_output.h"
#include "devices/label_runner.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace kovra;

namespace {

// Times a label's whole path: a box is inserted and its label requested in one transaction, the
// runner sends the label to LPT1, and the benchmark reads it back from the other side of a
// pseudo-terminal. Both benchmarks go through etiqueta and differ just in the layout number and
// the text that ends a label. They share one plant, with its database, runner and box counter,
// built at the first call of plant() and outside the timed loops.
struct Plant {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> session;
    std::unique_ptr<kovra::testing::PtyPair> lpt1;
    std::unique_ptr<devices::LabelRunner> runner;
    // Lies above the seeded ids, 100001 to 200000. It keeps growing across repetitions and across
    // both benchmarks, so no pass inserts an id used before.
    int proximaCaixa = 500000;

    Plant()
    {
        ::setenv("TMPDIR", dir.path().toLocal8Bit().constData(), 1);
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        auto conn = plantdb::openPlantConnection(path);
        // Seeds the boxes in one statement: i = 1 gives id 100001 with number 00100001, and i =
        // 100000 gives id 200000.
        conn->executeNative("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                            "INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
                            "DATA_PRODUCAO, CODIGO_EMPRESA, QUANTIDADE) "
                            "SELECT 100000 + i, printf('%08d', 100000 + i), 101, 20.5, 46370, 1, 4 FROM n");
        session = db::Session::create("Data_Base", conn);
        session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        lpt1 = std::make_unique<kovra::testing::PtyPair>();
        // Starts from the station's own port map and changes LPT1 alone, so that what is written
        // to that port comes out at lpt1->read.
        devices::StationPorts mapa = MapaPortasEstacao();
        mapa.map("LPT1", lpt1->slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        devices::LabelRunner::Services s;
        s.output = std::make_shared<devices::StationLabelOutput>();
        // Nobody is there to answer an operator message, so one becomes an exception carrying its
        // text.
        s.mensagem = [](const std::string& texto, int, bool) { throw std::runtime_error(texto); };
        s.pausa = [](std::chrono::milliseconds) {};
        runner = std::make_unique<devices::LabelRunner>(std::move(s));
    }
};

Plant& plant()
{
    // Built on first use rather than before main, so the application object already exists by
    // then.
    static Plant p;
    return p;
}

void etiqueta(benchmark::State& state, double layout, const std::string& fim)
{
    Plant& p = plant();
    std::string recebido;
    for (auto _ : state) {
        const int id = ++p.proximaCaixa;
        {
            // The block ends this transaction before the wait for the printer begins.
            auto t = p.session->startTransaction();
            p.session->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, "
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
        // The label is whole when its end arrived.
        recebido.clear();
        // The search covers all the text received so far, so an end split between two reads, such
        // as "^X" and then "Z\r\n", is still found.
        while (recebido.find(fim) == std::string::npos)
            recebido += p.lpt1->read(1, 5000);
        // Still inside the timed pass: the job is given up to 10 s to finish, so that the next
        // pass starts with an idle runner.
        p.runner->aguardaOcioso(std::chrono::seconds(10));
    }
    state.counters["bytes"] = static_cast<double>(recebido.size());
}

void BM_EtiquetaZPL(benchmark::State& state) { etiqueta(state, 1, "^XZ\r\n"); }
void BM_EtiquetaLarguraFixa(benchmark::State& state) { etiqueta(state, 2, "\r\n"); }

// Wall-clock time is used because the pass spends part of its time waiting for the label, which
// this thread's CPU time would not show.
BENCHMARK(BM_EtiquetaZPL)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_EtiquetaLarguraFixa)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
