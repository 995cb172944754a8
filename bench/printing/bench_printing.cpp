// Printing a 1,000-item sanitary certificate to pages (budget: under 50 ms, for the Marunde and
// the Marunde_Dravana forms), and each of the ten full-layout exports once on the demo shipment
// (budget: under 5 ms each), on the embedded engine with the plant schema.
//
// The shipment is real data, not a prepared report table: orders of one company on one shipping
// list, each with its invoice, whose lines are the certificate's items, and for every item its
// order item and two boxes produced under the plant's SIF (2,000 boxes for 1,000 items, about a
// full truck). One iteration is the host's print path up to the pages: the order list under key
// 0, the window's datasets opened with the host's statements (the report query reads and groups
// the invoice lines), the report opened, and the Marunde full-layout certificate printed (product
// class, lot marking of every row, the settings read, consignee check, item lines, page breaks
// and data blocks). Writing the pages to files is not part of it. Each iteration runs in a
// transaction that is rolled back, so every iteration marks the same boxes from unmarked.
//
// Two shapes of 1,000 items: 40 orders of 25 products from a catalogue of 250 (a truck of a
// day's orders; the budget's case), and one order of 1,000 products, where each row's marking
// searches the order's 1,000 items for its product.
//
// The same certificate on both engines in paired rounds (BM_Certificado1000ItensNosDoisMotores):
// the server's and the embedded print side by side, their ratio (budget: the server under 100 ms
// and 3 times the embedded, the embedded under 15 ms), and each beside its engine's own time for
// the statements (within 1.5 times).
//
// The demo shipment (orders 7001 and 7002 of the demo plant) is printed through each export's
// procedure as the host does it: its print profile set on the window, the window prepared on the
// orders, the procedure run, all in a transaction that is rolled back.
#include "bench_main.h"
#include "certificate_host.h"
#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/format.h"
#include "platform/oracle_sql/script.h"
#include "platform/postgres/pg_connection.h"
#include "platform/sqlite/oracle_dialect.h"
#include "printing/compact/procedures.h"
#include "printing/full/procedures.h"
#include "printing/intermediate/procedures.h"
#include "printing/print_routines.h"
#include "printing/shared/procedures.h"
#include "printing/simple/procedures.h"
#include "printing/standalone/ModeloAvulso.h"
#include "sqlite_statements.h"
#include "support/pg_database.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace kovra;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

constexpr std::int64_t kPrimeiroPedido = 5000;
constexpr int kCaixasPorItem = 2;
constexpr int kNumeroDocumento = 9001;

// The shipment on the embedded engine (in memory), or on the server: a plant made by the server's
// init-db in a database of a private cluster (the tests' helper, started by the program).
struct Remessa {
    std::unique_ptr<kovra::test::PgTestDatabase> server;
    std::shared_ptr<sqlite::SqliteConnection> conn; // the embedded engine's (none on the server)
    std::shared_ptr<db::Connection> base;           // the plant's connection, either engine
    std::shared_ptr<db::Session> session;
    std::vector<std::int64_t> pedidos;

    Remessa(int nPedidos, int itensPorPedido, bool noServidor = false)
    {
        if (noServidor) {
            server = std::make_unique<kovra::test::PgTestDatabase>();
            plantdb::CreateOptions options;
            options.createUsers = false;
            base = plantdb::createServerDatabase(server->conninfo(), options).connection;
        } else {
            conn = plantdb::openPlantConnection(":memory:");
            plantdb::installSchema(*conn, false);
            base = conn;
        }
        host::registraBlocosMarcacaoLotes(*base);
        // The plant, its two customers and shipping list (and the small test shipment beside it).
        sqlite::runScriptFile(*base, KOVRA_FIXTURE_DIR "/remessa.sql");
        session = db::Session::create(db::kDataBase, base);

        base->begin();
        const int catalogo = std::max(250, itensPorPedido);
        for (int p = 1; p <= catalogo; ++p)
            base->execute("INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO,"
                          " NATUREZA_VOLUME, COMESTIVEL) VALUES (:PR, :D, :DC, 'CAIXA', 1)",
                          {{"PR", 10000 + p},
                           {"D", "PRODUTO " + std::to_string(p)},
                           {"DC", "CORTE BOVINO RESFRIADO " + std::to_string(p)}});
        std::int64_t caixa = 100000;
        for (int k = 0; k < nPedidos; ++k) {
            const std::int64_t pedido = kPrimeiroPedido + k;
            const std::int64_t nota = 5100 + k;
            pedidos.push_back(pedido);
            base->execute(
                "INSERT INTO KOVRA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_CLIENTE, CODIGO_EMPRESA,"
                " SEQUENCIAL_ROMANEIO, OBSERVACAO_CERTIFICADO)"
                " VALUES (:P, :N, :C, 1, 500, 'MANTER SOB REFRIGERACAO')",
                {{"P", pedido}, {"N", 50 + k}, {"C", 10 + k % 2}});
            base->execute(
                "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO,"
                " CODIGO_EMPRESA, SITUACAO, DATA_EMISSAO, MARCA)"
                " VALUES (:NS, :NUM, '1', :P, 1, 'G', TO_DATE('05/03/2026', 'DD/MM/YYYY'), 'MARUNDE')",
                {{"NS", nota}, {"NUM", 46000 + k}, {"P", pedido}});
            for (int i = 0; i < itensPorPedido; ++i) {
                const std::int64_t produto = 10001 + (k * itensPorPedido + i) % catalogo;
                const std::int64_t item = 1000000 + k * 10000 + i;
                base->execute("INSERT INTO KOVRA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO,"
                              " QUANTIDADE, PESO) VALUES (:NS, :PR, :Q, :PESO)",
                              {{"NS", nota}, {"PR", produto}, {"Q", i % 50 + 1}, {"PESO", (i % 50 + 1) * 24.125}});
                base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO,"
                              " SEQUENCIAL_PRODUTO) VALUES (:IP, :P, :PR)",
                              {{"IP", item}, {"P", pedido}, {"PR", produto}});
                base->execute("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO)"
                              " VALUES (:IPL, :IP)",
                              {{"IPL", item}, {"IP", item}});
                for (int c = 0; c < kCaixasPorItem; ++c)
                    base->execute(
                        "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF,"
                        " DATA_VALIDADE) VALUES (:ID, :IPL, '1234', TO_DATE('01/02/2027', 'DD/MM/YYYY'))",
                        {{"ID", ++caixa}, {"IPL", item}});
            }
        }
        base->commit();
        // The statistics a plant's server keeps of its tables (its autovacuum's), here of a
        // shipment just written.
        if (auto* pg = dynamic_cast<postgres::PgConnection*>(base.get()))
            pg->executeNative("ANALYZE");
    }

    std::int64_t caixasMarcadas()
    {
        const auto r = base->execute("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA"
                                     " WHERE TIPO_DOCUMENTO = 'C' AND NUMERO_DOCUMENTO = :N",
                                     {{"N", kNumeroDocumento}});
        return r.rows.at(0).at(0).isInteger() ? std::get<std::int64_t>(r.rows[0][0].storage()) : -1;
    }
};

using Procedimento = void (*)(TF_CertificadoInspecao*);

void BM_Certificado1000Itens(benchmark::State& state, Procedimento imprime)
{
    const int nPedidos = static_cast<int>(state.range(0));
    const int itens = nPedidos * static_cast<int>(state.range(1));
    Remessa r(nPedidos, static_cast<int>(state.range(1)));
    std::string erro;
    printing::DefineMostraErro([&erro](const std::string& m) { erro = m; });
    int paginas = 0, linhas = 0;
    std::int64_t marcadas = 0;
    auto imprimeUma = [&](TF_CertificadoInspecao& f) {
        f.edVias.Text = "3";
        host::DocumentoCertificado doc;
        doc.pedidos = r.pedidos;
        doc.numeroDocumento = kNumeroDocumento;
        host::preparaJanela(f, doc, r.session);
        imprime(&f);
    };
    // The statements of one print, caught once; each iteration then also runs them through the
    // engine's own interface (not timed by the benchmark, timed apart): "ratio" is the print's
    // time over the engine's.
    bench::SqliteStatements captura;
    r.conn->begin();
    captura.capture(r.conn->handle(), [&] {
        TF_CertificadoInspecao f;
        imprimeUma(f);
    });
    r.conn->rollback();
    r.conn->begin();
    captura.run(r.conn->handle()); // prepared once, before the timed runs
    r.conn->rollback();
    double segundosImpressao = 0, segundosDireto = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        r.conn->begin();
        TF_CertificadoInspecao f;
        imprimeUma(f);
        benchmark::DoNotOptimize(f.RDprint1.PaginaAtual());

        state.PauseTiming();
        segundosImpressao += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        paginas = f.RDprint1.PaginaAtual();
        linhas = f.vQuantidadeRegistros;
        marcadas = r.caixasMarcadas();
        r.conn->rollback();
        r.conn->begin();
        segundosDireto += captura.run(r.conn->handle());
        r.conn->rollback();
        state.ResumeTiming();
        if (!erro.empty() || linhas != itens || marcadas != std::int64_t{itens} * kCaixasPorItem) {
            state.SkipWithError(("the print did not run through: " + erro).c_str());
            break;
        }
    }
    state.SetLabel("budget: under 50 ms");
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["statements"] = static_cast<double>(captura.sql().size());
    state.counters["print_ms"] = segundosImpressao * 1000 / n;
    state.counters["raw_ms"] = segundosDireto * 1000 / n;
    state.counters["ratio"] = segundosDireto > 0 ? segundosImpressao / segundosDireto : 0;
    state.counters["items"] = linhas;
    state.counters["pages"] = paginas;
    state.counters["boxes_marked"] = static_cast<double>(marcadas);
    printing::DefineMostraErro(nullptr);
}

// The same certificate on the server's plant, each print in a transaction rolled back: "print_ms"
// beside the embedded engine's (budget: under 100 ms, as in the side-by-side rounds below).
void BM_Certificado1000ItensNoServidor(benchmark::State& state, Procedimento imprime)
{
    const int nPedidos = static_cast<int>(state.range(0));
    const int itens = nPedidos * static_cast<int>(state.range(1));
    std::unique_ptr<Remessa> r;
    try {
        r = std::make_unique<Remessa>(nPedidos, static_cast<int>(state.range(1)), true);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no plant on the server: ") + e.what()).c_str());
        return;
    }
    std::string erro;
    printing::DefineMostraErro([&erro](const std::string& m) { erro = m; });
    int paginas = 0, linhas = 0;
    std::int64_t marcadas = 0;
    double segundosImpressao = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        r->base->begin();
        TF_CertificadoInspecao f;
        f.edVias.Text = "3";
        host::DocumentoCertificado doc;
        doc.pedidos = r->pedidos;
        doc.numeroDocumento = kNumeroDocumento;
        try {
            host::preparaJanela(f, doc, r->session);
            imprime(&f);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        benchmark::DoNotOptimize(f.RDprint1.PaginaAtual());
        state.PauseTiming();
        segundosImpressao += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        paginas = f.RDprint1.PaginaAtual();
        linhas = f.vQuantidadeRegistros;
        if (erro.empty())
            marcadas = r->caixasMarcadas();
        r->base->rollback();
        state.ResumeTiming();
        if (!erro.empty() || linhas != itens || marcadas != std::int64_t{itens} * kCaixasPorItem) {
            state.SkipWithError(("on the server the print did not run through: " + erro).c_str());
            break;
        }
    }
    state.SetLabel("budget: under 100 ms");
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["print_ms"] = segundosImpressao * 1000 / n;
    state.counters["items"] = linhas;
    state.counters["pages"] = paginas;
    state.counters["boxes_marked"] = static_cast<double>(marcadas);
    printing::DefineMostraErro(nullptr);
    r->session->unregister();
}

// The server's own time for the statements of a piece of work: the session's statements logged by
// the server with their durations (parse, bind and execute of each, or the simple statement) while
// the work runs, summed from the cluster's log. The time the server spent on them, without the
// client's and the wire's.
class TempoDoServidor {
public:
    explicit TempoDoServidor(postgres::PgConnection& conn, const std::string& conninfo) : conn_(conn)
    {
        const auto host = conninfo.find("host=");
        const auto fim = conninfo.find(' ', host);
        if (host != std::string::npos)
            log_ = conninfo.substr(host + 5, fim - host - 5) + "/server.log";
        pid_ = "[" + db::valueToString(conn.execute("SELECT pg_backend_pid() FROM DUAL").rows.at(0).at(0)) + "]";
    }

    // Runs `work` with the session's statements logged; returns the seconds the server gave them.
    template <class Work>
    double mede(Work&& work)
    {
        std::ifstream antes(log_, std::ios::ate);
        const std::streamoff inicio = antes ? static_cast<std::streamoff>(antes.tellg()) : 0;
        conn_.executeNative("SET log_min_duration_statement = 0");
        try {
            work();
        } catch (...) {
            conn_.executeNative("RESET log_min_duration_statement");
            throw;
        }
        conn_.executeNative("RESET log_min_duration_statement");
        std::ifstream log(log_);
        log.seekg(inicio);
        double ms = 0;
        std::string linha;
        while (std::getline(log, linha)) {
            if (linha.find(pid_) == std::string::npos)
                continue;
            const auto d = linha.find("duration: ");
            if (d != std::string::npos && linha.find("log_min_duration_statement") == std::string::npos) {
                const double duracao = std::strtod(linha.c_str() + d + 10, nullptr);
                ms += duracao;
                // The statement's text after its step ("execute <unnamed>: ", "statement: ").
                const auto dois = linha.find(": ", linha.find(" ms", d) + 3);
                auto& [soma, vezes] = porTexto_[dois == std::string::npos ? linha : linha.substr(dois + 2, 300)];
                soma += duracao;
                ++vezes;
            }
        }
        ++medidas_;
        return ms / 1000;
    }

    // With KOVRA_BENCH_STATEMENTS set: the statements the server spent longest on, a run's share.
    void report() const
    {
        if (!std::getenv("KOVRA_BENCH_STATEMENTS") || medidas_ == 0)
            return;
        std::vector<std::pair<double, std::string>> ordem;
        for (const auto& [texto, v] : porTexto_)
            ordem.emplace_back(v.first, std::to_string(v.second / medidas_) + "x  " + texto);
        std::sort(ordem.rbegin(), ordem.rend());
        std::fprintf(stderr, "server certificate: %zu texts\n", ordem.size());
        for (std::size_t k = 0; k < std::min<std::size_t>(12, ordem.size()); ++k)
            std::fprintf(stderr, "  %8.3f ms  %s\n", ordem[k].first / medidas_, ordem[k].second.c_str());
    }

private:
    postgres::PgConnection& conn_;
    std::string log_;
    std::string pid_;
    std::map<std::string, std::pair<double, int>> porTexto_; // milliseconds and times, all runs
    int medidas_ = 0;
};

// The 1,000-item certificate on both engines in paired rounds: each iteration prints it on the
// embedded engine, then on the server, each in a transaction rolled back, and runs each engine's
// own share apart (SQLite's statements stepped through its interface; the server's time for the
// session's statements, from its log): "server_over_embedded" is the ratio of the two prints,
// "embedded_ratio" and "server_ratio" each print's over its engine's own time.
void BM_Certificado1000ItensNosDoisMotores(benchmark::State& state, Procedimento imprime)
{
    const int nPedidos = static_cast<int>(state.range(0));
    const int itens = nPedidos * static_cast<int>(state.range(1));
    Remessa embutido(nPedidos, static_cast<int>(state.range(1)));
    std::unique_ptr<Remessa> servidor;
    try {
        servidor = std::make_unique<Remessa>(nPedidos, static_cast<int>(state.range(1)), true);
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no plant on the server: ") + e.what()).c_str());
        return;
    }
    auto& pg = dynamic_cast<postgres::PgConnection&>(*servidor->base);
    TempoDoServidor tempoServidor(pg, servidor->server->conninfo());
    std::string erro;
    printing::DefineMostraErro([&erro](const std::string& m) { erro = m; });
    std::int64_t marcadasEmbutido = 0, marcadasServidor = 0;
    int linhas = 0;
    // The library's session (its alias) is the plant's of the print at hand.
    const auto biblioteca = db::Session::create(db::kDataBase);
    // The print on a plant, inside the caller's transaction.
    auto imprimeSo = [&](Remessa& r) {
        biblioteca->setConnection(r.base);
        TF_CertificadoInspecao f;
        f.edVias.Text = "3";
        host::DocumentoCertificado doc;
        doc.pedidos = r.pedidos;
        doc.numeroDocumento = kNumeroDocumento;
        try {
            host::preparaJanela(f, doc, r.session);
            imprime(&f);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        benchmark::DoNotOptimize(f.RDprint1.PaginaAtual());
        linhas = f.vQuantidadeRegistros;
    };
    // One print on a plant, in a transaction rolled back; the seconds it took.
    auto imprimeEm = [&](Remessa& r, std::int64_t& marcadas) {
        const auto inicio = std::chrono::steady_clock::now();
        r.base->begin();
        imprimeSo(r);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        if (erro.empty())
            marcadas = r.caixasMarcadas();
        r.base->rollback();
        return segundos;
    };
    bench::SqliteStatements captura;
    embutido.conn->begin();
    captura.capture(embutido.conn->handle(), [&] { imprimeSo(embutido); });
    embutido.conn->rollback();
    embutido.conn->begin();
    captura.run(embutido.conn->handle()); // prepared once, before the timed runs
    embutido.conn->rollback();
    imprimeEm(*servidor, marcadasServidor); // the server's statements prepared once, as well

    double sEmbutido = 0, sServidor = 0, sSqlite = 0, sPostgres = 0;
    std::vector<double> porInstrucao;
    for (auto _ : state) {
        sEmbutido += imprimeEm(embutido, marcadasEmbutido);
        sServidor += imprimeEm(*servidor, marcadasServidor);
        state.PauseTiming();
        embutido.conn->begin();
        sSqlite += captura.run(embutido.conn->handle(), &porInstrucao);
        embutido.conn->rollback();
        sPostgres += tempoServidor.mede([&] {
            servidor->base->begin();
            imprimeSo(*servidor);
            servidor->base->rollback();
        });
        state.ResumeTiming();
        const std::int64_t caixas = std::int64_t{itens} * kCaixasPorItem;
        if (!erro.empty() || linhas != itens || marcadasEmbutido != caixas || marcadasServidor != caixas) {
            state.SkipWithError(("the print did not run through on both engines: " + erro + " (" +
                                 std::to_string(linhas) + " items; boxes marked " + std::to_string(marcadasEmbutido) +
                                 " embedded, " + std::to_string(marcadasServidor) + " on the server)")
                                    .c_str());
            break;
        }
    }
    state.SetLabel("budget: server under 100 ms and 3x the embedded; embedded under 15 ms");
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["embedded_ms"] = sEmbutido * 1000 / n;
    state.counters["server_ms"] = sServidor * 1000 / n;
    state.counters["server_over_embedded"] = sEmbutido > 0 ? sServidor / sEmbutido : 0;
    state.counters["embedded_raw_ms"] = sSqlite * 1000 / n;
    state.counters["embedded_ratio"] = sSqlite > 0 ? sEmbutido / sSqlite : 0;
    state.counters["server_own_ms"] = sPostgres * 1000 / n;
    state.counters["server_ratio"] = sPostgres > 0 ? sServidor / sPostgres : 0;
    state.counters["boxes_marked"] = static_cast<double>(marcadasServidor);
    captura.report("embedded certificate", porInstrucao, n, embutido.conn->handle());
    tempoServidor.report();
    printing::DefineMostraErro(nullptr);
    biblioteca->unregister();
}

// The demo plant once per process; every iteration rolls its marks back.
struct Demo {
    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::shared_ptr<db::Session> session;
    Demo()
    {
        conn = plantdb::openPlantConnection(":memory:");
        plantdb::installSchema(*conn, true);
        host::registraBlocosMarcacaoLotes(dynamic_cast<sqlite::OracleDialect&>(conn->dialect()).routines());
        session = db::Session::create(db::kDataBase, conn);
    }
};

void BM_ExportacaoRemessaDemo(benchmark::State& state, const char* exportacao, Procedimento imprime)
{
    static bench::Fixture<Demo> remessa;
    Demo& demo = remessa.get();
    const host::PerfilImpressao* perfil = host::perfilImpressao(exportacao);
    std::string erro;
    printing::DefineMostraErro([&erro](const std::string& m) { erro = m; });
    int paginas = 0;
    for (auto _ : state) {
        demo.conn->begin();
        TF_CertificadoInspecao f;
        host::configuraJanelaHost(f);
        host::DocumentoCertificado doc;
        doc.pedidos = {7001, 7002};
        doc.numeroDocumento = kNumeroDocumento;
        doc.guia = perfil->guia;
        doc.relatorio = perfil->relatorio;
        host::aplicaPerfil(f, *perfil);
        host::preparaJanela(f, doc, demo.session);
        imprime(&f);
        const textprint::TextReport& relatorio = perfil->relatorio == 2 ? f.RDprint2 : f.RDprint1;
        benchmark::DoNotOptimize(relatorio.PaginaAtual());
        state.PauseTiming();
        paginas = relatorio.PaginaAtual();
        demo.conn->rollback();
        state.ResumeTiming();
        if (!erro.empty()) {
            state.SkipWithError(("the print did not run through: " + erro).c_str());
            break;
        }
    }
    state.SetLabel("budget: under 5 ms");
    state.counters["pages"] = paginas;
    printing::DefineMostraErro(nullptr);
}

void BM_ExportacaoAvulsaDemo(benchmark::State& state, const char* exportacao,
                             void (*imprime)(TF_CertificadoInspecaoAvulsa*))
{
    static bench::Fixture<Demo> remessa;
    Demo& demo = remessa.get();
    const host::PerfilImpressao* perfil = host::perfilImpressao(exportacao);
    int paginas = 0;
    for (auto _ : state) {
        demo.conn->begin();
        TF_CertificadoInspecaoAvulsa f;
        host::DocumentoCertificado doc;
        doc.pedidos = {7001, 7002};
        doc.numeroDocumento = kNumeroDocumento;
        host::aplicaPerfil(f, *perfil);
        host::preparaJanelaAvulsa(f, doc, demo.session);
        imprime(&f);
        benchmark::DoNotOptimize(f.RDprint1.PaginaAtual());
        state.PauseTiming();
        paginas = f.RDprint1.PaginaAtual();
        demo.conn->rollback();
        state.ResumeTiming();
    }
    state.SetLabel("budget: under 5 ms");
    state.counters["pages"] = paginas;
}

// Every print export of the library once on the demo shipment, one after the other, as a host
// printing a day's documents would (budget for all 38: under 150 ms).
struct Exportacao {
    const char* nome;
    Procedimento imprime;
    void (*imprimeAvulso)(TF_CertificadoInspecaoAvulsa*);
};

const Exportacao kExportacoes[] = {
    {"ex_impressao_certificado_sanitario_marunde", printing::Impressao_Certificado_Sanitario_Marunde, nullptr},
    {"ex_impressao_certificado_sanitario_marunde_ferlisco", printing::Impressao_Certificado_Sanitario_Marunde_Ferlisco,
     nullptr},
    {"ex_impressao_certificado_sanitario_marunde_dravana", printing::Impressao_Certificado_Sanitario_Marunde_Dravana,
     nullptr},
    {"ex_ImpressaoCertificadoSanitarioMarundeSolmaro", printing::ImpressaoCertificadoSanitarioMarundeSolmaro, nullptr},
    {"ex_impressao_certificado_sanitario_nuvrale", printing::Impressao_Certificado_Sanitario_Nuvrale, nullptr},
    {"ex_impressao_certificado_sanitario_tilbaro", printing::Impressao_Certificado_Sanitario_Tilbaro, nullptr},
    {"ex_impressao_guia_transito_marunde", printing::Impressao_Guia_Transito_Marunde, nullptr},
    {"ex_impressao_guia_transito_holvera", printing::Impressao_Guia_Transito_Holvera, nullptr},
    {"ex_impressao_guia_transito_marunde_ferlisco", printing::Impressao_Guia_Transito_Marunde_Ferlisco, nullptr},
    {"ex_ImpressaoGuiaTransitoMarundeSolmaro", printing::ImpressaoGuiaTransitoMarundeSolmaro, nullptr},
    {"ex_impressao_certificado_sanitario_pindoro", printing::Impressao_Certificado_Sanitario_Pindoro, nullptr},
    {"ex_impressao_certificado_sanitario_velmora", printing::Impressao_Certificado_Sanitario_Velmora, nullptr},
    {"ex_impressao_certificado_sanitario_traskel", printing::Impressao_Certificado_Sanitario_Traskel, nullptr},
    {"ex_impressao_certificado_sanitario_mirvaldo_bexlund", printing::Impressao_Certificado_Sanitario_Mirvaldo_Bexlund,
     nullptr},
    {"ex_impressao_guia_transito_traskel", printing::Impressao_Guia_Transito_Traskel, nullptr},
    {"ex_impressao_guia_transito_pindoro", printing::Impressao_Guia_Transito_Pindoro, nullptr},
    {"ex_impressao_guia_transito_zambrel", printing::Impressao_Guia_Transito_Velmora, nullptr},
    {"ex_impressao_guia_transito_pravela", printing::Impressao_Guia_Transito_Pravela, nullptr},
    {"ex_impressao_guia_transito_ostrenz", printing::Impressao_Guia_Transito_Ostrenz, nullptr},
    {"ex_impressao_guia_transito_mirvaldo", printing::Impressao_Guia_Transito_Mirvaldo, nullptr},
    {"ex_impressao_guia_transito_mirvaldo_bexlund", printing::Impressao_Guia_Transito_Mirvaldo_Bexlund, nullptr},
    {"ex_impressao_certificado_sanitario_grenvik", printing::Impressao_Certificado_Sanitario_Grenvik, nullptr},
    {"ex_ImpressaoGuiaTransitoQuillam", printing::ImpressaoGuiaTransitoQuillam, nullptr},
    {"ex_impressao_guia_transito_solmaro", printing::Impressao_Guia_Transito_Solmaro, nullptr},
    {"ex_impressao_guia_transito_grenvik", printing::Impressao_Guia_Transito_Grenvik, nullptr},
    {"ex_impressao_certificado_sanitario_mirvaldo", printing::Impressao_Certificado_Sanitario_Mirvaldo, nullptr},
    {"ex_impressao_certificado_sanitario_lumbrac", printing::Impressao_Certificado_Sanitario_Lumbrac, nullptr},
    {"ex_impressao_guia_transito_avulso_velmora", nullptr, printing::Impressao_Guia_Transito_Avulso_Velmora},
    {"ex_impressao_certificado_sanitario_avulso_velmora", nullptr,
     printing::Impressao_Certificado_Sanitario_Avulso_Velmora},
    {"ex_impressao_certificado_sanitario_kestoval", printing::ImpressaoCertificadoSanitarioKestoval, nullptr},
    {"ex_impressao_guia_transito_ruskard", printing::ImpressaoGuiaTransitoRuskard, nullptr},
    {"ex_ImpressaoGuiaTransitoKestoval", printing::ImpressaoGuiaTransitoKestoval, nullptr},
    {"ex_impressao_certificado_sanitario_ruskard", printing::ImpressaoCertificadoSanitarioRuskard, nullptr},
    {"ex_impressao_certificado_sanitario_stelvane", printing::ImpressaoCertificadoSanitarioStelvane, nullptr},
    {"ex_impressao_guia_transito_stelvane", printing::ImpressaoGuiaTransitoStelvane, nullptr},
    {"ex_impressao_certificado_sanitario_jastrel", printing::ImpressaoCertificadoSanitarioJastrel, nullptr},
    {"ex_impressao_guia_transito_jastrel", printing::ImpressaoGuiaTransitoJastrel, nullptr},
    {"ex_impressao_guia_transito_quillam_corvath", printing::ImpressaoGuiaTransitoQuillamCorvath, nullptr},
};

void BM_TodasAsExportacoes(benchmark::State& state)
{
    static bench::Fixture<Demo> remessa;
    Demo& demo = remessa.get();
    int paginas = 0;
    for (auto _ : state) {
        paginas = 0;
        demo.conn->begin();
        for (const auto& e : kExportacoes) {
            const host::PerfilImpressao* perfil = host::perfilImpressao(e.nome);
            host::DocumentoCertificado doc;
            doc.pedidos = {7001, 7002};
            doc.numeroDocumento = kNumeroDocumento;
            doc.guia = perfil->guia;
            doc.relatorio = perfil->relatorio;
            if (e.imprimeAvulso) {
                TF_CertificadoInspecaoAvulsa f;
                host::aplicaPerfil(f, *perfil);
                host::preparaJanelaAvulsa(f, doc, demo.session);
                e.imprimeAvulso(&f);
                paginas += f.RDprint1.PaginaAtual();
            } else {
                TF_CertificadoInspecao f;
                host::configuraJanelaHost(f);
                host::aplicaPerfil(f, *perfil);
                host::preparaJanela(f, doc, demo.session);
                e.imprime(&f);
                paginas += (perfil->relatorio == 2 ? f.RDprint2 : f.RDprint1).PaginaAtual();
            }
        }
        state.PauseTiming();
        demo.conn->rollback();
        state.ResumeTiming();
    }
    state.SetLabel("budget for all 38: under 150 ms");
    state.counters["exports"] = static_cast<double>(std::size(kExportacoes));
    state.counters["pages"] = paginas;
}

} // namespace

BENCHMARK(BM_TodasAsExportacoes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificado1000Itens, JastrelWithExpiryLines, printing::ImpressaoCertificadoSanitarioJastrel)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificado1000Itens, GuiaQuillam, printing::ImpressaoGuiaTransitoQuillam)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportacaoAvulsaDemo, ex_impressao_guia_transito_avulso_velmora,
                  "ex_impressao_guia_transito_avulso_velmora", printing::Impressao_Guia_Transito_Avulso_Velmora)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportacaoAvulsaDemo, ex_impressao_certificado_sanitario_avulso_velmora,
                  "ex_impressao_certificado_sanitario_avulso_velmora",
                  printing::Impressao_Certificado_Sanitario_Avulso_Velmora)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Certificado1000Itens, Marunde, printing::Impressao_Certificado_Sanitario_Marunde)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificado1000Itens, Marunde_Dravana, printing::Impressao_Certificado_Sanitario_Marunde_Dravana)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);
// Beside the embedded engine's: the same 1,000-item certificates on the server.
BENCHMARK_CAPTURE(BM_Certificado1000ItensNoServidor, Marunde, printing::Impressao_Certificado_Sanitario_Marunde)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificado1000ItensNoServidor, Marunde_Dravana,
                  printing::Impressao_Certificado_Sanitario_Marunde_Dravana)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);

// Side by side, paired: the two engines' 1,000-item certificate and their ratio.
BENCHMARK_CAPTURE(BM_Certificado1000ItensNosDoisMotores, Marunde, printing::Impressao_Certificado_Sanitario_Marunde)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Certificado1000ItensNosDoisMotores, Marunde_Dravana,
                  printing::Impressao_Certificado_Sanitario_Marunde_Dravana)
    ->ArgNames({"pedidos", "itens_por_pedido"})
    ->Args({40, 25})
    ->Unit(benchmark::kMillisecond);

// The Pindoro certificate on its own statement, one certificate per invoice: 40 invoices of 25
// products (budget: under 50 ms), on the same shipment made into invoices of the shipping list.
void BM_CertificadoPindoro(benchmark::State& state)
{
    Remessa r(40, 25);
    r.conn->execute("UPDATE KOVRA_MAT.NOTA_SAIDA SET SITUACAO = 'G', SEQUENCIAL_ROMANEIO = 500, CODIGO_CLIENTE ="
                    " (SELECT P.CODIGO_CLIENTE FROM KOVRA_VEN.PEDIDO P"
                    " WHERE P.SEQUENCIAL_PEDIDO = KOVRA_MAT.NOTA_SAIDA.SEQUENCIAL_PEDIDO)");
    r.conn->execute(
        "UPDATE KOVRA_VEN.PRODUTO SET CODIGO_PRODUTO = TO_CHAR(SEQUENCIAL_PRODUTO), ESPECIE_VOLUME = 'CAIXA'");
    int paginas = 0;
    for (auto _ : state) {
        r.conn->begin();
        TF_CertificadoInspecao f;
        host::configuraJanelaHost(f);
        host::DocumentoCertificado doc;
        doc.pedidos = r.pedidos;
        doc.numeroDocumento = kNumeroDocumento;
        doc.relatorio = 2;
        host::aplicaPerfil(f, *host::perfilImpressao("ex_impressao_certificado_sanitario_pindoro"));
        host::preparaJanela(f, doc, r.session);
        printing::Impressao_Certificado_Sanitario_Pindoro(&f);
        benchmark::DoNotOptimize(f.RDprint2.PaginaAtual());
        state.PauseTiming();
        paginas = f.RDprint2.PaginaAtual();
        r.conn->rollback();
        state.ResumeTiming();
        if (paginas < 40) {
            state.SkipWithError("the print did not make one certificate per invoice");
            break;
        }
    }
    state.SetLabel("budget: under 50 ms");
    state.counters["pages"] = paginas;
}
BENCHMARK(BM_CertificadoPindoro)->Unit(benchmark::kMillisecond);

#define KOVRA_BENCH_EXPORT(nome, procedimento)                                                                         \
    BENCHMARK_CAPTURE(BM_ExportacaoRemessaDemo, nome, #nome, printing::procedimento)->Unit(benchmark::kMillisecond)
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_marunde, Impressao_Certificado_Sanitario_Marunde);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_marunde_ferlisco,
                   Impressao_Certificado_Sanitario_Marunde_Ferlisco);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_marunde_dravana, Impressao_Certificado_Sanitario_Marunde_Dravana);
KOVRA_BENCH_EXPORT(ex_ImpressaoCertificadoSanitarioMarundeSolmaro, ImpressaoCertificadoSanitarioMarundeSolmaro);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_nuvrale, Impressao_Certificado_Sanitario_Nuvrale);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_tilbaro, Impressao_Certificado_Sanitario_Tilbaro);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_marunde, Impressao_Guia_Transito_Marunde);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_holvera, Impressao_Guia_Transito_Holvera);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_marunde_ferlisco, Impressao_Guia_Transito_Marunde_Ferlisco);
KOVRA_BENCH_EXPORT(ex_ImpressaoGuiaTransitoMarundeSolmaro, ImpressaoGuiaTransitoMarundeSolmaro);
// second-report family
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_pindoro, Impressao_Certificado_Sanitario_Pindoro);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_traskel, Impressao_Certificado_Sanitario_Traskel);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_pindoro, Impressao_Guia_Transito_Pindoro);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_traskel, Impressao_Guia_Transito_Traskel);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_mirvaldo_bexlund,
                   Impressao_Certificado_Sanitario_Mirvaldo_Bexlund);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_ostrenz, Impressao_Guia_Transito_Ostrenz);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_pravela, Impressao_Guia_Transito_Pravela);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_velmora, Impressao_Certificado_Sanitario_Velmora);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_zambrel, Impressao_Guia_Transito_Velmora);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_mirvaldo, Impressao_Guia_Transito_Mirvaldo);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_mirvaldo_bexlund, Impressao_Guia_Transito_Mirvaldo_Bexlund);
// Shared data block, intermediate and simple layouts.
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_grenvik, Impressao_Certificado_Sanitario_Grenvik);
KOVRA_BENCH_EXPORT(ex_ImpressaoGuiaTransitoQuillam, ImpressaoGuiaTransitoQuillam);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_solmaro, Impressao_Guia_Transito_Solmaro);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_grenvik, Impressao_Guia_Transito_Grenvik);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_mirvaldo, Impressao_Certificado_Sanitario_Mirvaldo);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_lumbrac, Impressao_Certificado_Sanitario_Lumbrac);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_kestoval, ImpressaoCertificadoSanitarioKestoval);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_ruskard, ImpressaoGuiaTransitoRuskard);
KOVRA_BENCH_EXPORT(ex_ImpressaoGuiaTransitoKestoval, ImpressaoGuiaTransitoKestoval);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_ruskard, ImpressaoCertificadoSanitarioRuskard);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_stelvane, ImpressaoCertificadoSanitarioStelvane);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_stelvane, ImpressaoGuiaTransitoStelvane);
KOVRA_BENCH_EXPORT(ex_impressao_certificado_sanitario_jastrel, ImpressaoCertificadoSanitarioJastrel);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_jastrel, ImpressaoGuiaTransitoJastrel);
KOVRA_BENCH_EXPORT(ex_impressao_guia_transito_quillam_corvath, ImpressaoGuiaTransitoQuillamCorvath);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
