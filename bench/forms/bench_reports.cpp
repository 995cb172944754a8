// A 5,000-row, 6-column listing: laid out into pages (budget: under 200 ms) and written as a PDF
// file (budget: under 1 s). The rows come from the embedded engine; the listing is built as the
// browse window's print builds it, from the placed columns.
#include "bench_main.h"
#include "forms/C_Listagem5.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/report/render.h"
#include "platform/sqlite/oracle_dialect.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

// Times two stages of printing a 5,000-row listing: the layout into pages alone, and the layout
// followed by writing the PDF. Both benchmarks share one database and one open query, made at the
// first call of fixture() and destroyed by RunBenchmarks while the application object still
// exists. Each builds its own listing over that query before its timed loop, so neither the
// inserts nor the building of the listing is counted.
struct Fixture {
    Fixture()
    {
        connection = kovra::sqlite::openOracle((dir.path() + "/bench.db").toStdString(),
                                               std::make_shared<kovra::sqlite::RoutineRegistry>());
        session = kovra::db::Session::create("Bench_Reports", connection);
        session->execute("CREATE TABLE KOVRA.ITEM (ID NUMBER(10), CODIGO VARCHAR2(20), DESCRICAO VARCHAR2(60), "
                         "PESO NUMBER(12,3), DATA DATE, SITUACAO VARCHAR2(1))");
        auto transacao = session->startTransaction();
        // Row 8, for example, is C8 with weight 9.0 and date 23/03/2024: the :i parameter serves
        // both as the id and as the days added to the date.
        for (int i = 1; i <= 5000; ++i)
            session->execute(
                "INSERT INTO KOVRA.ITEM VALUES (:i, :c, :d, :p, TO_DATE('15/03/2024', 'DD/MM/YYYY') + :i, 'A')",
                {{"i", i},
                 {"c", "C" + std::to_string(i)},
                 {"d", "Corte bovino embalado " + std::to_string(i)},
                 {"p", i * 1.125}});
        transacao.commit();
        query = std::make_unique<kovra::db::Query>(session);
        query->setSql({"SELECT ID, CODIGO, DESCRICAO, PESO, DATA, SITUACAO FROM KOVRA.ITEM ORDER BY ID"});
        query->open();
    }
    ~Fixture()
    {
        // The query was made on the session, so it goes before the session is closed.
        query.reset();
        session->close();
    }

    // The caller owns the listing, but the query passed to it stays the fixture's, so a listing
    // must not be used after the fixture is destroyed.
    std::unique_ptr<kovra::forms::TF_Listagem5> listagem()
    {
        using kovra::db::FieldType;
        auto l = std::make_unique<kovra::forms::TF_Listagem5>();
        l->Logotipo = [] { return std::unique_ptr<QImage>(); };
        l->CriaRelatorio(query.get(),
                         {{"Código", "ID", 60, FieldType::Integer},
                          {"Código", "CODIGO", 80, FieldType::String},
                          {"Descrição", "DESCRICAO", 260, FieldType::String},
                          {"Peso", "PESO", 80, FieldType::Float},
                          {"Data", "DATA", 80, FieldType::DateTime},
                          {"Situação", "SITUACAO", 60, FieldType::String}},
                         kovra::forms::TipoGradeListagem::DataGrid);
        l->QRLabel1().text = QStringLiteral("Listagem Itens");
        return l;
    }

    // Declared first and so destroyed last: the database file and the PDF lie in this folder, and
    // the connection member is released before it is removed.
    QTemporaryDir dir;
    std::shared_ptr<kovra::db::Connection> connection;
    std::shared_ptr<kovra::db::Session> session;
    std::unique_ptr<kovra::db::Query> query;
};

Fixture& fixture()
{
    // The holder is the shared bench template, not the struct above. Nothing is built until a
    // benchmark asks for it, by which time main has made the application object.
    static kovra::bench::Fixture<Fixture> f;
    return f.get();
}

void BM_ListingLayout5000Rows(benchmark::State& state)
{
    auto l = fixture().listagem();
    size_t pages = 0;
    for (auto _ : state) {
        auto p = l->Report.layout();
        pages = p.size();
        benchmark::DoNotOptimize(p);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_ListingLayout5000Rows)->Unit(benchmark::kMillisecond);

void BM_ListingPdf5000Rows(benchmark::State& state)
{
    auto l = fixture().listagem();
    const QString path = fixture().dir.filePath("listagem.pdf");
    for (auto _ : state) {
        // The layout runs again on each pass, so this figure includes what the layout benchmark
        // measures alone. The same file is written each time.
        const bool ok = kovra::report::writePdf(l->Report.layout(), path, QStringLiteral("Listagem Itens"));
        if (!ok)
            state.SkipWithError("PDF not written");
    }
}
BENCHMARK(BM_ListingPdf5000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that. A value already given by the user is kept; otherwise no display is
    // needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return kovra::bench::RunBenchmarks(argc, argv);
}
