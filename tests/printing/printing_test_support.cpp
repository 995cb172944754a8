/*
 * Builds the plants, sessions and windows that the printing tests run on, and the helpers that
 * read the printed pages back. Both fixtures follow one path: SetUp opens a plant, registers a
 * session on it and installs an error collector and a fixed clock; janela then makes a window and
 * has the host prepare it for the given orders. The collector and the clock are process-wide
 * hooks, so TearDown must remove them before the fixture goes away. The page helpers turn a report
 * into short strings or compare it with files on disk.
 */
#include "printing_test_support.h"

#include "host/plantdb/fixture.h"
#include "plantdb/server.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/query.h"
#include "platform/oracle_sql/script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace kovra::printing::test {

void PrintingDb::SetUp()
{
    conn = plantdb::openPlantConnection(":memory:");
    plantdb::installSchema(*conn, false);
    // The cast is to a reference, so a connection with another dialect throws std::bad_cast here
    // instead of failing later in a query.
    host::registraBlocosMarcacaoLotes(dynamic_cast<sqlite::OracleDialect&>(conn->dialect()).routines());
    sqlite::runScriptFile(*conn, KOVRA_TEST_DIR "/fixtures/remessa.sql");
    session = registerSession(conn);
    // The callback holds this fixture's address, which is why TearDown has to clear it.
    DefineMostraErro([this](const std::string& m) { mensagens.push_back(m); });
    hoje = db::encodeDate(2026, 4, 17);
    // The clock reads hoje at each call, so a test can change the day after SetUp. The fraction
    // 0.625 of a day is 15:00.
    db::setClock([this] { return hoje + 0.625; });
}

void PrintingDb::TearDown()
{
    DefineMostraErro(nullptr);
    db::setClock(nullptr);
    SessionFixture::TearDown();
}

// Applies no export profile, unlike DemoPrint::janela: the caller chooses the document kind
// through guia, and the report number keeps its default.
std::unique_ptr<TF_CertificadoInspecao> PrintingDb::janela(std::vector<std::int64_t> pedidos, bool guia,
                                                           std::int32_t numero)
{
    auto f = std::make_unique<TF_CertificadoInspecao>();
    f->edVias.Text = "3";
    host::DocumentoCertificado doc;
    doc.pedidos = std::move(pedidos);
    doc.guia = guia;
    doc.numeroDocumento = numero;
    host::preparaJanela(*f, doc, session);
    return f;
}

// Call it after janela, since it swaps the query under a prepared window and then sets again the
// members that depend on the rows.
void PrintingDb::itens(TF_CertificadoInspecao& f, int n, std::int64_t pedido, const std::string& observacao)
{
    // Rows of an earlier call go first, so repeated calls do not add up.
    sql("DELETE FROM KOVRA_VEN.TESTE_RELATORIO");
    for (int i = 1; i <= n; ++i) {
        char desc[32];
        // Two digits keep the labels equally long up to 99, and the ITEM prefix is what
        // areaDeItens looks for.
        std::snprintf(desc, sizeof desc, "ITEM %02d", i);
        // Quantity and weight follow the row number, which makes totals easy to predict: with n =
        // 3 the quantities add up to 6 and the weights to 10 + 20 + 30 = 60.
        sql("INSERT INTO KOVRA_VEN.TESTE_RELATORIO (ORDEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, DESCRICAO,"
            " NATUREZA_VOLUME, QUANTIDADE, PESO, NOTAS, CONSIGNATARIO, DESTINO, PONTO_EMBARQUE, CIDADE, REMETENTE,"
            " EMBARCADOR, MARCA, ESTABELECIMENTO_ORIGEM, SIF, PLACAS, NUMERO_LACRE, OBSERVACAO_CERTIFICADO, DATA_EMISSAO,"
            " PLACA_VEICULO, CODIGO_EMPRESA, MEIO_TRANSPORTE, HORA_LACRE)"
            " VALUES (:ORDEM, :PEDIDO, :PRODUTO, :DESCRICAO, 'CAIXA', :QTDE, :PESO, '45101', 'CLIENTE A', 'DESTINO A',"
            " 'Rio Claro - SP', 'Rio Claro', 'REMETENTE', 'EMBARCADOR', 'MARCA', NULL, '1234', 'ABC1D23/XYZ9K87', '778899',"
            " :OBS, TO_DATE('05/03/2026', 'DD/MM/YYYY'), 'ABC1D23', 1, 'CAMINHAO BAU PLACA: ABC1D23', '18:30')",
            {{"ORDEM", i},
             {"PEDIDO", pedido},
             {"PRODUTO", pedido == 2000 ? 200 : 100},
             {"DESCRICAO", std::string(desc)},
             {"QTDE", i},
             {"PESO", i * 10.0},
             {"OBS", observacao}});
    }
    f.Q_Relatorio.close();
    f.Q_Relatorio.setSql({"SELECT * FROM KOVRA_VEN.TESTE_RELATORIO ORDER BY ORDEM"});
    f.Q_Relatorio.open();
    // Counted only after the reopening, so that it matches the new rows and not the former query.
    f.vQuantidadeRegistros = f.Q_Relatorio.recordCount();
    // These two references equal the consignee and destination written in every row above.
    f.vConsignatarioReferencia = "CLIENTE A";
    f.vDestinoReferencia = "DESTINO A";
}

namespace {

// Shared by both fixtures, hence the connection parameter. A box that does not exist gives "?" and
// -1, while an existing box without a document gives an empty kind and -1, so a test can tell them
// apart.
std::pair<std::string, std::int64_t> documento(db::Connection& c, int id)
{
    const auto r =
        c.execute("SELECT TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID",
                  {{"ID", id}});
    if (r.rows.empty())
        return {"?", -1};
    const auto& row = r.rows[0];
    std::string tipo = row[0].isText() ? std::get<std::string>(row[0].storage()) : "";
    // The number may arrive as an integer or as a floating value; both are accepted, the latter
    // cut to its whole part.
    std::int64_t numero = row[1].isInteger() ? std::get<std::int64_t>(row[1].storage())
                          : row[1].isFloat() ? static_cast<std::int64_t>(std::get<double>(row[1].storage()))
                                             : -1;
    return {tipo, numero};
}

} // namespace

std::pair<std::string, std::int64_t> PrintingDb::documentoDaCaixa(int id) { return documento(*conn, id); }

db::ResultSet PrintingDb::sql(const std::string& text, const db::Params& p) { return conn->execute(text, p); }

void DemoPrint::SetUp()
{
    // On the server conn stays null, so tests meant for both engines must go through base.
    if (engine() == kovra::test::Engine::Postgres) {
        servidor = std::make_unique<kovra::test::PgTestDatabase>(plantdb::test::serverPlantTemplate());
        base = plantdb::openServerPlant(servidor->conninfo());
    } else {
        conn = plantdb::openPlantConnection(":memory:");
        plantdb::installSchema(*conn, true);
        base = conn;
    }
    host::registraBlocosMarcacaoLotes(*base);
    session = registerSession(base);
    DefineMostraErro([this](const std::string& m) { mensagens.push_back(m); });
    // The fraction 0.4 of a day is 09:36.
    db::setClock([] { return db::encodeDate(2026, 12, 17) + 0.4; });
}

void DemoPrint::TearDown()
{
    DefineMostraErro(nullptr);
    db::setClock(nullptr);
    SessionFixture::TearDown();
    // The holders are released from the outside in: session, connections, then the database they
    // were connected to. On the embedded engine base and conn share one connection, so both must
    // let go of it.
    session.reset();
    base.reset();
    conn.reset();
    servidor.reset();
}

void DemoPrint::prepara(TF_CertificadoInspecao& f, const std::string& exportacao, std::vector<std::int64_t> pedidos,
                        std::int32_t numero)
{
    const host::PerfilImpressao* perfil = host::perfilImpressao(exportacao);
    // A fatal assertion leaves only this function, which must therefore return void. After an
    // unknown export janela still hands back its window, unprepared.
    ASSERT_NE(perfil, nullptr) << exportacao;
    host::DocumentoCertificado doc;
    doc.pedidos = std::move(pedidos);
    doc.guia = perfil->guia;
    doc.relatorio = perfil->relatorio;
    doc.numeroDocumento = numero;
    // The profile goes on before the preparation, which opens the report, and it also replaces
    // sizes left by an earlier document on the same window.
    host::aplicaPerfil(f, *perfil);
    host::preparaJanela(f, doc, session);
}

std::unique_ptr<TF_CertificadoInspecao> DemoPrint::janela(const std::string& exportacao,
                                                          std::vector<std::int64_t> pedidos, std::int32_t numero)
{
    auto f = std::make_unique<TF_CertificadoInspecao>();
    // Done once for a new window; prepara alone does not repeat it when a window is reused.
    host::configuraJanelaHost(*f);
    prepara(*f, exportacao, std::move(pedidos), numero);
    return f;
}

std::pair<std::string, std::int64_t> DemoPrint::documentoDaCaixa(int id) { return documento(*base, id); }

namespace {
std::string lerArquivo(const std::string& path)
{
    // Binary mode keeps line ends as stored. A file that cannot be opened yields an empty string,
    // so a missing golden page shows up as a difference.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

std::string areaDeItens(const textprint::Page& p, int inicio, int capacidade, int colObs)
{
    std::string s;
    for (int l = inicio; l < inicio + capacidade; ++l) {
        const std::string t = p.text(l, colObs, 4);
        if (t.rfind("ITEM", 0) == 0)
            s += 'I';
        else if (t == "xxxx")
            s += 'x';
        else if (p.line(l).empty())
            s += '.';
        else
            s += 'O';
    }
    return s;
}

// For building expected areas, as in rep('I', 2) + rep('.', 3). n must not be negative, since the
// cast would turn it into a huge length.
std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

std::string apara(const std::string& s)
{
    // Only spaces are trimmed. A blank string returns early, because substr from npos would throw;
    // "  AB " gives start 2, last 3 and length 2.
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

void comparaComPaginasRevisadas(const textprint::TextReport& r, const std::string& nome)
{
    // The mere presence of the variable switches to writing, whatever its value.
    const bool atualiza = std::getenv("KOVRA_UPDATE_GOLDEN") != nullptr;
    for (int p = 1; p <= r.PaginaAtual(); ++p) {
        const std::string path = std::string(KOVRA_TEST_DIR) + "/golden/" + nome + ".p" + std::to_string(p) + ".txt";
        const std::string pagina = r.Pagina(p).toText();
        if (atualiza) {
            std::ofstream(path, std::ios::binary) << pagina;
            continue;
        }
        EXPECT_EQ(pagina, lerArquivo(path)) << "page " << p << " differs from " << path;
    }
    // The loop sees only pages that were printed. Probing for the next file catches a report that
    // became shorter: with two pages printed, an existing .p3.txt fails the test.
    const std::string seguinte =
        std::string(KOVRA_TEST_DIR) + "/golden/" + nome + ".p" + std::to_string(r.PaginaAtual() + 1) + ".txt";
    EXPECT_FALSE(!atualiza && std::ifstream(seguinte).good()) << "fewer pages than reviewed";
}

} // namespace kovra::printing::test
