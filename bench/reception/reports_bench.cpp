// The reception's reports and divergences on a large plant: a reception report of 5,000 boxes laid
// out (budget 500 ms), the divergence window opened on 2,000 divergences (300 ms) and searched
// (100 ms), a table function of 10,000 rows walked (50 ms).
#include "bench_main.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/sqlite_connection.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"
#include "reception/reports/reception_report.h"
#include "reception/windows/reception_windows.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kovra;

namespace {

constexpr int kCaixas = 5000;
constexpr int kDivergencias = 2000;

// The session works on a database file inside dir. Members are destroyed in reverse order, so
// sessao gives up its reference before dir removes the folder; keep dir declared first.
struct Planta {
    QTemporaryDir dir;
    std::shared_ptr<db::Session> sessao;

    Planta()
    {
        const std::string path = dir.filePath("plant.db").toStdString();
        plantdb::createDatabase(path, true);
        auto conn = plantdb::openPlantConnection(path);
        // A table function of as many rows as asked.
        plantdb::routinesOf(*conn).addTableFunction(
            "KOVRA.PKG_BENCH.PPL_LINHAS", {"N", "TEXTO", "VALOR"}, {"P_N"}, [](sqlite::RoutineContext& ctx) {
                sqlite::TableRows rows;
                // An argument with no integer value counts as zero and gives an empty table. VALOR
                // is i / 4, which binary floating point holds exactly, so sums over it carry no
                // rounding error.
                const auto n = ctx.integer(0).value_or(0);
                rows.reserve(static_cast<std::size_t>(n));
                for (std::int64_t i = 0; i < n; ++i)
                    rows.push_back({db::Value(i), db::Value("linha"), db::Value(static_cast<double>(i) / 4)});
                return rows;
            });
        sessao = db::Session::create("Data_Base", conn);
        sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        // One transaction spans all 9,001 inserts (the reception, 5,000 items and two rows for
        // each of 2,000 divergences), so they are committed once instead of row by row.
        db::Transaction t = sessao->startTransaction();
        sessao->execute(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
            "ID_ENTIDADE, DATA_RECEPCAO, TIPO_DOCUMENTO, NUMERO_ROMANEIO) VALUES (9501, 1, 'E', 1, SYSDATE, 'R', 9951)");
        // Products cycle through 101 to 104 and weights through 18 to 21 in steps of 0.5: c = 5
        // gives item 950005, product 102, box 95000005 and weight 20.5.
        for (int c = 0; c < kCaixas; ++c)
            sessao->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (:I, 9501, :P, :N, :W, 1)",
                {{"I", 950000 + c},
                 {"P", 101 + c % 4},
                 {"N", std::to_string(95000000 + c)},
                 {"W", 18 + (c % 7) * 0.5}});
        // Each divergence is a pair: history row 970000 + d points at consistency row 960000 + d,
        // which goes in first. Both carry the same product, and 9951 is the romaneio number of the
        // reception above. Box numbers start at 96000000, clear of the received ones, which end at
        // 95004999.
        for (int d = 0; d < kDivergencias; ++d) {
            sessao->execute(
                "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, "
                "SEQUENCIAL_PRODUTO, PESO, SEQUENCIAL_ROMANEIO) VALUES (:I, :N, :P, 20, 9951)",
                {{"I", 960000 + d}, {"N", std::to_string(96000000 + d)}, {"P", 101 + d % 4}});
            sessao->execute(
                "INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, "
                "ID_RECEPCAO_PRODUTO, ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PRODUTO, SITUACAO, JUSTIFICADO) "
                "VALUES (:H, 9501, :C, :P, 'FALTOU', 0)",
                {{"H", 970000 + d}, {"C", 960000 + d}, {"P", 101 + d % 4}});
        }
        t.commit();
    }
};

// The local static is shared by the four benchmarks, so the bulk insert is not repeated for each
// of them.
Planta& planta()
{
    static bench::Fixture<Planta> p;
    return p.get();
}

void BM_ReceptionReportOf5000BoxesLaidOut(benchmark::State& state)
{
    auto& p = planta();
    reception::RelatorioRecepcao r(p.sessao, 9501, "Transferência Produto");
    std::size_t paginas = 0;
    for (auto _ : state) {
        // The report object is built once outside the loop; what is timed is opening its data
        // again and laying out the pages.
        r.abre();
        paginas = r.relatorio().layout().size();
    }
    state.counters["paginas"] = static_cast<double>(paginas);
}
BENCHMARK(BM_ReceptionReportOf5000BoxesLaidOut)->Unit(benchmark::kMillisecond);

void BM_DivergencesOpened(benchmark::State& state)
{
    auto& p = planta();
    reception::TF_Recepcao_Produto_Inconsistencias f(p.sessao, 9501, "E");
    for (auto _ : state)
        f.FormShow();
    state.counters["linhas"] = f.Q_HistoricoRecepcaoProduto->recordCount();
}
BENCHMARK(BM_DivergencesOpened)->Unit(benchmark::kMillisecond);

void BM_DivergencesSearched(benchmark::State& state)
{
    auto& p = planta();
    reception::TF_Recepcao_Produto_Inconsistencias f(p.sessao, 9501, "E");
    f.FormShow();
    // Field and operator are chosen by position, so reordering either combo box changes which
    // search is timed. The text is the first seven digits of ten box numbers, 96000120 to
    // 96000129.
    f.cmbCampo->setCurrentIndex(5);
    f.cmbOperador->setCurrentIndex(0);
    f.edtPesquisa->setText("9600012");
    for (auto _ : state)
        f.B_PesquisaClick();
    state.counters["linhas"] = f.Q_HistoricoRecepcaoProduto->recordCount();
}
BENCHMARK(BM_DivergencesSearched)->Unit(benchmark::kMillisecond);

void BM_TableFunctionOf10000RowsWalked(benchmark::State& state)
{
    auto& p = planta();
    double soma = 0;
    for (auto _ : state) {
        db::Query q(p.sessao);
        q.setSqlText("SELECT T.N, T.TEXTO, T.VALOR FROM TABLE(KOVRA.PKG_BENCH.PPL_LINHAS(10000)) T");
        q.open();
        // Reset on each pass so that the counter shows a single walk: 0 + 1 + ... + 9999 is
        // 49,995,000, and a quarter of that is 12,498,750.
        soma = 0;
        for (q.first(); !q.eof(); q.next())
            soma += q.fieldByName("VALOR").asFloat();
    }
    state.counters["soma"] = soma;
}
BENCHMARK(BM_TableFunctionOf10000RowsWalked)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that; offscreen lets the windows run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kovra::reception::installReceptionWindows();
    return bench::RunBenchmarks(argc, argv);
}
