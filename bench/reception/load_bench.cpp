// The load test of a plant: N reception stations, each its own `kovra-host reception` process with
// its own station name, reading the boxes of transfer 800 at a given pace into one plant of either
// engine (the embedded engine's file, or a database of a private server cluster); some boxes are
// read at two stations, and every box goes onto the company's reception pallet, which all the
// stations fill at once (automatic palletization). At the end it prints, per engine, the boxes
// read, the items and labels, the second readings refused, the boxes on the shared pallet, and the
// time from a box's frame on
// the reader line to the last byte of its label on the printer line (median, p90, p99, max); it
// fails (exit 1) on any box lost, doubled, left without its label or off the shared pallet.
//
//   reception_load_bench [--engine embedded|server|both] [--stations N] [--pace MS] [--seconds S]
//                        [--restart-at S] [--hold-lock-at S] [--hold-for S]
//
// --restart-at restarts the server cluster (pg_ctl restart -m fast) S seconds into the feed;
// --hold-lock-at has another session hold the reception's row (on the embedded engine: the
// database's write lock) for --hold-for seconds (default 20) from S seconds into the feed. During
// those phases a box the station refused with a message is counted as refused, not lost.
// Not a timed test: run it by hand, or as scripts/test's short run.
#include "support/demo_database.h"
#include "support/host_process.h"
#include "support/pg_database.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/format.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace kovra;

namespace {

struct Settings {
    std::vector<std::string> engines{"embedded", "server"};
    int stations = 3;
    int paceMs = 1000;
    int seconds = 30;
    int restartAt = -1;
    int holdLockAt = -1;
    int holdFor = 20;
};

// Every 15th box of a station is read again at the next station right after.
constexpr int kRepetida = 15;

std::string caixa(int serial) // 11 digits: the box's serial and the company digits 001
{
    char b[16];
    std::snprintf(b, sizeof b, "00%06d001", serial);
    return b;
}

// The reader's 44-character frame of a box of product 101 (21,450 kg, 12 pieces).
std::string quadro(const std::string& numero) { return numero + "7891000001011" + "0021450" + "3261210" + "012087"; }

std::string valor(db::Connection& c, const std::string& sql)
{
    const auto rs = c.execute(sql);
    return rs.rows.empty() || rs.rows[0].empty() ? std::string() : db::valueToString(rs.rows[0][0]);
}

std::string conteudo(const std::string& arquivo)
{
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t ocorrencias(const std::string& texto, const std::string& parte)
{
    std::size_t n = 0;
    for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size()))
        ++n;
    return n;
}

// Copies row `id` of a table as `novo`, with the values given changed.
void copiaLinha(db::Connection& c, const std::string& tabela, const std::string& chave, int id, int novo,
                const db::Params& mudancas)
{
    const auto rs = c.execute("SELECT * FROM " + tabela + " WHERE " + chave + " = :ID", {{"ID", id}});
    if (rs.rows.size() != 1)
        throw std::runtime_error("no row " + std::to_string(id) + " in " + tabela);
    std::string colunas, valores;
    db::Params p;
    for (std::size_t i = 0; i < rs.columns.size(); ++i) {
        const std::string& nome = rs.columns[i].name;
        db::Value v = nome == chave ? db::Value(novo) : rs.rows[0][i];
        for (const auto& [n, valor] : mudancas)
            if (n == nome)
                v = valor;
        colunas += (i ? ", " : "") + nome;
        valores += (i ? ", :" : ":") + nome;
        p.emplace_back(nome, v);
    }
    c.execute("INSERT INTO " + tabela + " (" + colunas + ") VALUES (" + valores + ")", p);
}

// The stations' parameter rows (reader and printer ports, scale items) as KOVRA-DEMO's, and the
// boxes.
void preparaPlanta(db::Connection& c, int estacoes, int caixas)
{
    c.execute("UPDATE KOVRA_VEN.PARAMETROS SET PALLETIZA_AUTOMATICO_RECEPCAO = 1 WHERE CODIGO_EMPRESA = 1");
    c.execute("UPDATE KOVRA_VEN.LINHA SET VALIDA_PALLETIZACAO_EXPEDICAO = 1 WHERE SEQUENCIAL_LINHA = "
              "(SELECT SEQUENCIAL_LINHA FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 101)");
    for (int s = 2; s <= estacoes; ++s) {
        copiaLinha(c, "KOVRA_PCP.PARAMETRO_BALANCA", "ID_PARAMETRO_BALANCA", 1, 1000 + s,
                   {{"ESTACAO", db::Value("CARGA-" + std::to_string(s))}});
        for (int item : {1, 2})
            copiaLinha(c, "KOVRA_PCP.PARAMETRO_BALANCA_ITEM", "ID_PARAMETRO_BALANCA_ITEM", item, 10000 + 10 * s + item,
                       {{"ID_PARAMETRO_BALANCA", db::Value(1000 + s)}});
    }
    c.begin();
    for (int i = 1; i <= caixas; ++i) {
        const std::string numero = caixa(300000 + i);
        c.execute("INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, CODIGO_EMPRESA, "
                  "CODIGO_EMPRESA_ORIGEM, CODIGO_EMPRESA_DESTINO, SEQUENCIAL_ROMANEIO, NUMERO_DOCUMENTO, "
                  "NUMERO_NOTA_SAIDA, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, SIF, "
                  "CANCELADO) VALUES (:ID, 2, 2, 1, 800, 2201, 2201, '1', :C, 101, 21.45, 12, "
                  "TO_DATE('10/12/2026', 'DD/MM/YYYY'), 5678, 0)",
                  {{"ID", 100000 + i}, {"C", numero}});
        c.execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
                  "CODIGO_EMPRESA, PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, TARA_EMBALAGEM, TARA_CAIXA, "
                  "TARA_TOTAL, CODIGO_SIF, EXPEDIDO, CANCELADO, LIBERADO) VALUES (:ID, :C, 101, 2, 21.45, 12, "
                  "TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('24/01/2027', 'DD/MM/YYYY'), 0.02, 0.85, 0.87, "
                  "'5678', 1, 0, 1)",
                  {{"ID", 1000000 + i}, {"C", numero}});
    }
    c.commit();
}

double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[std::min(i, v.size() - 1)];
}

// When each box's label ended on this station's printer line: its frame's time and its label's.
void latencias(const std::string& tempos, const std::string& etiquetas, std::vector<double>& ms)
{
    std::map<std::string, long long> quadroEm; // box -> first frame's time
    std::vector<std::pair<long long, std::size_t>> recebido;
    std::istringstream in(tempos);
    for (std::string linha; std::getline(in, linha);) {
        std::istringstream l(linha);
        std::string oQue, dado;
        long long ns = 0;
        l >> oQue >> ns >> dado;
        if (oQue == "quadro" && dado.size() >= 11)
            quadroEm.emplace(dado.substr(0, 11), ns);
        else if (oQue == "impressora")
            recebido.emplace_back(ns, std::stoull(dado));
    }
    for (const auto& [numero, ns] : quadroEm) {
        const auto p = etiquetas.find("^FD" + numero + "^FS");
        if (p == std::string::npos)
            continue;
        const auto fim = etiquetas.find("^XZ", p);
        if (fim == std::string::npos)
            continue;
        const std::size_t ate = fim + 3;
        const auto r = std::find_if(recebido.begin(), recebido.end(), [&](const auto& e) { return e.second >= ate; });
        if (r != recebido.end())
            ms.push_back(static_cast<double>(r->first - ns) / 1e6);
    }
}

// A session that holds the reception's row (the embedded engine: the database's write lock).
void seguraTrava(const std::string& planta, bool servidor, int segundos)
{
    std::shared_ptr<db::Connection> c;
    if (servidor)
        c = plantdb::openServerPlant(planta);
    else
        c = plantdb::openPlantConnection(planta);
    c->begin();
    c->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO "
               "WHERE ID_RECEPCAO_PRODUTO = 800");
    std::this_thread::sleep_for(std::chrono::seconds(segundos));
    c->rollback();
}

void reiniciaServidor()
{
    const std::string dados = kovra::test::PgCluster::instance().dir() + "/data";
    const std::string pgctl = "/usr/lib/postgresql/15/bin/pg_ctl -D '" + dados + "' -m fast -w restart >/dev/null";
    const std::string cmd = ::getuid() == 0 ? "runuser -u kovra-pg -- " + pgctl : pgctl;
    if (std::system(cmd.c_str()) != 0)
        std::cerr << "the server restart failed: " << cmd << "\n";
}

// One engine's run; false when a box was lost, doubled or left without its label.
bool executa(const std::string& motor, const Settings& s)
{
    const bool servidor = motor == "server";
    QTemporaryDir pasta;
    const std::string base = pasta.path().toStdString();
    const int porEstacao = std::max(1, s.seconds * 1000 / s.paceMs);
    const int caixas = s.stations * porEstacao;

    std::unique_ptr<kovra::test::PgTestDatabase> banco;
    std::string planta;
    std::shared_ptr<db::Connection> c;
    plantdb::CreateOptions opcoes;
    opcoes.demo = true;
    opcoes.demoPassword = kovra::test::kDemoPassword;
    if (servidor) {
        banco = std::make_unique<kovra::test::PgTestDatabase>();
        planta = banco->conninfo();
        c = plantdb::createServerDatabase(planta, opcoes).connection;
    } else {
        planta = base + "/plant.db";
        c = plantdb::createDatabase(planta, opcoes).connection;
    }
    preparaPlanta(*c, s.stations, caixas);

    // Station k reads its boxes; every kRepetida-th one is also read by the next station.
    std::vector<std::vector<std::string>> quadros(static_cast<std::size_t>(s.stations));
    int repetidas = 0;
    for (int k = 0; k < s.stations; ++k)
        for (int i = 0; i < porEstacao; ++i) {
            const std::string numero = caixa(300000 + 1 + k * porEstacao + i);
            quadros[static_cast<std::size_t>(k)].push_back(quadro(numero));
            if (s.stations > 1 && i % kRepetida == kRepetida - 1) {
                quadros[static_cast<std::size_t>((k + 1) % s.stations)].push_back(quadro(numero));
                ++repetidas;
            }
        }
    std::vector<std::unique_ptr<kovra::test::HostProcess>> processos;
    for (int k = 0; k < s.stations; ++k) {
        const std::string nome = k == 0 ? "KOVRA-DEMO" : "CARGA-" + std::to_string(k + 1);
        const std::string p = base + "/" + nome;
        std::ofstream f(p + ".frames");
        for (const auto& q : quadros[static_cast<std::size_t>(k)])
            f << q << "\n";
        f.close();
        auto h = std::make_unique<kovra::test::HostProcess>();
        h->start("reception", planta,
                 {"--user", "KOVRA", "--open", "800", "--station", QString::fromStdString(nome), "--unattended",
                  "--print-labels", "1", "--pace", QString::number(s.paceMs), "--reader-frames",
                  QString::fromStdString(p + ".frames"), "--labels", QString::fromStdString(p + ".labels"), "--timings",
                  QString::fromStdString(p + ".timings"), "--screenshot", QString::fromStdString(p + ".png")},
                 p + "-tmp");
        processos.push_back(std::move(h));
    }
    std::vector<std::thread> fases;
    const auto inicio = std::chrono::steady_clock::now();
    if (s.restartAt >= 0 && servidor)
        fases.emplace_back([&] {
            std::this_thread::sleep_until(inicio + std::chrono::seconds(s.restartAt));
            reiniciaServidor();
        });
    if (s.holdLockAt >= 0)
        fases.emplace_back([&] {
            std::this_thread::sleep_until(inicio + std::chrono::seconds(s.holdLockAt));
            seguraTrava(planta, servidor, s.holdFor);
        });
    std::string saidas;
    bool terminou = true;
    for (auto& h : processos) {
        const auto r = h->wait((s.seconds + 300) * 1000);
        terminou = terminou && !r.held;
        saidas += r.out;
    }
    for (auto& f : fases)
        f.join();

    if (servidor)
        c = plantdb::openServerPlant(planta);
    else
        c = plantdb::openPlantConnection(planta);
    const std::string filtro = " FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800 "
                               "AND NUMERO_CAIXA LIKE '003%'";
    const int itens = std::stoi(valor(*c, "SELECT COUNT(*)" + filtro));
    const int distintas = std::stoi(valor(*c, "SELECT COUNT(DISTINCT NUMERO_CAIXA)" + filtro));
    const int estoque = std::stoi(valor(*c, "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE CODIGO_EMPRESA = 1 "
                                            "AND NUMERO_CAIXA LIKE '003%' AND ID_RECEPCAO_PRODUTO = 800"));
    // The reception's shared pallet (the company's reception pallet, every box of the product).
    const int noPallet =
        std::stoi(valor(*c, "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA L JOIN KOVRA_VEN.PARAMETROS P "
                            "ON P.CODIGO_EMPRESA = 1 AND L.ID_PALLET = P.ID_PALLET_RECEPCAO_PRODUTO "
                            "WHERE L.CODIGO_EMPRESA = 1 AND L.NUMERO_CAIXA LIKE '003%' "
                            "AND L.ID_RECEPCAO_PRODUTO = 800"));
    std::string todasEtiquetas;
    std::vector<double> ms;
    for (int k = 0; k < s.stations; ++k) {
        const std::string nome = k == 0 ? "KOVRA-DEMO" : "CARGA-" + std::to_string(k + 1);
        const std::string etiquetas = conteudo(base + "/" + nome + ".labels");
        latencias(conteudo(base + "/" + nome + ".timings"), etiquetas, ms);
        todasEtiquetas += etiquetas;
    }
    int rotuladas = 0, duasVezes = 0;
    for (int i = 1; i <= caixas; ++i) {
        const std::size_t n = ocorrencias(todasEtiquetas, "^FD" + caixa(300000 + i) + "^FS");
        rotuladas += n > 0;
        duasVezes += n > 1;
    }
    const std::size_t comMensagem = ocorrencias(saidas, "Banco de dados ocupado") +
                                    ocorrencias(saidas, "ligação ao servidor caiu") + ocorrencias(saidas, "ORA-03113") +
                                    ocorrencias(saidas, "ORA-03114");
    const bool fases_ = s.restartAt >= 0 || s.holdLockAt >= 0;
    const int perdidas = caixas - distintas - (fases_ ? static_cast<int>(comMensagem) : 0);
    const int semEtiqueta = distintas - rotuladas;

    std::printf("%s: %d stations, a box every %d ms each, %d s\n", motor.c_str(), s.stations, s.paceMs, s.seconds);
    std::printf("  boxes %d (%d read at two stations), items %d, stock boxes %d, labels %d (%d twice)\n", caixas,
                repetidas, itens, estoque, rotuladas, duasVezes);
    const int lidas = caixas + repetidas;
    std::printf("  frames read %d, second readings refused %d, refused with a message %zu, boxes on the shared "
                "pallet %d\n",
                lidas, lidas - itens - (fases_ ? static_cast<int>(comMensagem) : 0), comMensagem, noPallet);
    std::printf("  frame to label: median %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms (%zu labels timed)\n",
                percentil(ms, 0.5), percentil(ms, 0.9), percentil(ms, 0.99), percentil(ms, 1.0), ms.size());
    bool ok = terminou;
    if (!terminou)
        std::printf("  FAIL: a station did not end in time\n");
    if (perdidas > 0) {
        std::printf("  FAIL: %d boxes lost\n", perdidas);
        ok = false;
    }
    if (itens != distintas || estoque != distintas || duasVezes > 0) {
        std::printf("  FAIL: boxes doubled (items %d, distinct boxes %d, stock boxes %d, labels twice %d)\n", itens,
                    distintas, estoque, duasVezes);
        ok = false;
    }
    if (noPallet != distintas) {
        std::printf("  FAIL: %d of %d boxes on the shared pallet\n", noPallet, distintas);
        ok = false;
    }
    if (semEtiqueta > 0) {
        std::printf("  FAIL: %d boxes without their label\n", semEtiqueta);
        ok = false;
    }
    if (!ok) {
        const std::string copia = "/tmp/reception-load-" + motor + "-" + std::to_string(::getpid()) + ".out";
        std::ofstream(copia) << saidas;
        std::printf("  the stations' output: %s\n", copia.c_str());
    }
    std::fflush(stdout);
    return ok;
}

int inteiro(const std::vector<std::string>& a, std::size_t& i, const std::string& nome, int minimo, int maximo)
{
    if (i + 1 >= a.size())
        throw std::invalid_argument(nome + " needs a value");
    const int v = std::stoi(a[++i]);
    if (v < minimo || v > maximo)
        throw std::invalid_argument(nome + " must be between " + std::to_string(minimo) + " and " +
                                    std::to_string(maximo));
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Settings s;
    try {
        const std::vector<std::string> a(argv + 1, argv + argc);
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] == "--engine" && i + 1 < a.size()) {
                const std::string& e = a[++i];
                if (e == "both")
                    s.engines = {"embedded", "server"};
                else if (e == "embedded" || e == "server")
                    s.engines = {e};
                else
                    throw std::invalid_argument("--engine embedded|server|both");
            } else if (a[i] == "--stations") {
                s.stations = inteiro(a, i, a[i], 1, 50);
            } else if (a[i] == "--pace") {
                s.paceMs = inteiro(a, i, a[i], 50, 60000);
            } else if (a[i] == "--seconds") {
                s.seconds = inteiro(a, i, a[i], 1, 24 * 3600);
            } else if (a[i] == "--restart-at") {
                s.restartAt = inteiro(a, i, a[i], 0, 24 * 3600);
            } else if (a[i] == "--hold-lock-at") {
                s.holdLockAt = inteiro(a, i, a[i], 0, 24 * 3600);
            } else if (a[i] == "--hold-for") {
                s.holdFor = inteiro(a, i, a[i], 1, 3600);
            } else {
                throw std::invalid_argument("unknown option " + a[i]);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "reception_load_bench: " << e.what()
                  << "\nusage: reception_load_bench [--engine embedded|server|both] [--stations N] [--pace MS] "
                     "[--seconds S] [--restart-at S] [--hold-lock-at S] [--hold-for S]\n";
        return 2;
    }
    bool ok = true;
    for (const auto& motor : s.engines) {
        try {
            ok = executa(motor, s) && ok;
        } catch (const std::exception& e) {
            std::printf("%s: FAIL: %s\n", motor.c_str(), e.what());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
