// Printing a 1,000-item sanitary certificate to pages: the Marunde full layout on a shipment
// whose report holds 1,000 rows (lot marking, consignee check and data blocks included).
#include "certificate_host.h"
#include "plantdb/plantdb.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/sqlite/oracle_dialect.h"
#include "printing/full/procedimentos.h"
#include "printing/full/rotinas_impressao.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace kovra;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

struct Remessa {
    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::shared_ptr<db::Session> session;
    std::unique_ptr<TF_CertificadoInspecao> f;

    explicit Remessa(int itens)
    {
        conn = plantdb::openPlantConnection(":memory:");
        plantdb::installSchema(*conn, false);
        host::registraBlocosMarcacaoLotes(dynamic_cast<sqlite::OracleDialect&>(conn->dialect()).routines());
        sqlite::runScriptFile(*conn, KOVRA_FIXTURE_DIR "/remessa.sql");
        session = db::Session::create("Data_Base", conn);
        conn->begin();
        for (int i = 1; i <= itens; ++i)
            conn->execute("INSERT INTO KOVRA_VEN.TESTE_RELATORIO (ORDEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, DESCRICAO,"
                          " NATUREZA_VOLUME, QUANTIDADE, PESO, NOTAS, CONSIGNATARIO, DESTINO, PONTO_EMBARQUE, CIDADE,"
                          " REMETENTE, EMBARCADOR, MARCA, SIF, PLACAS, NUMERO_LACRE, OBSERVACAO_CERTIFICADO, DATA_EMISSAO)"
                          " VALUES (:I, 1000, 100, 'PICANHA BOVINA RESFRIADA', 'CAIXA', :I, :P, '45101', 'CLIENTE A',"
                          " 'DESTINO A', 'Rio Claro - SP', 'Rio Claro', 'REMETENTE', 'EMBARCADOR', 'MARCA', '1234',"
                          " 'ABC1D23', '778899', 'MANTER SOB REFRIGERACAO', TO_DATE('05/03/2026', 'DD/MM/YYYY'))",
                          {{"I", i}, {"P", i * 12.5}});
        conn->commit();
        f = std::make_unique<TF_CertificadoInspecao>();
        f->edVias.Text = "3";
        host::DocumentoCertificado doc;
        doc.pedidos = {1000};
        doc.numeroDocumento = 1;
        host::preparaJanela(*f, doc);
        f->Q_Relatorio.close();
        f->Q_Relatorio.setSql({"SELECT * FROM KOVRA_VEN.TESTE_RELATORIO ORDER BY ORDEM"});
        f->Q_Relatorio.open();
        f->vQuantidadeRegistros = f->Q_Relatorio.recordCount();
    }
};

void BM_Certificado1000Itens(benchmark::State& state)
{
    Remessa r(static_cast<int>(state.range(0)));
    printing::DefineMostraErro([](const std::string&) {});
    for (auto _ : state) {
        r.f->RDprint1.Abrir();
        printing::Impressao_Certificado_Sanitario_Marunde(r.f.get());
        benchmark::DoNotOptimize(r.f->RDprint1.PaginaAtual());
    }
    state.counters["pages"] = r.f->RDprint1.PaginaAtual();
    printing::DefineMostraErro(nullptr);
}

} // namespace

BENCHMARK(BM_Certificado1000Itens)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
