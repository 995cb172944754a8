#include "printing_test_support.h"

#include "platform/sqlite/script.h"
#include "platform/db/datetime.h"
#include "platform/db/query.h"

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace kovra::printing::test {

void PrintingDb::SetUp()
{
    conn = plantdb::openPlantConnection(":memory:");
    plantdb::installSchema(*conn, false);
    host::registraBlocosMarcacaoLotes(dynamic_cast<sqlite::OracleDialect&>(conn->dialect()).routines());
    sqlite::runScriptFile(*conn, KOVRA_TEST_DIR "/fixtures/remessa.sql");
    session = db::Session::create("Data_Base", conn);
    DefineMostraErro([this](const std::string& m) { mensagens.push_back(m); });
    hoje = db::encodeDate(2026, 4, 17);
    DefineRelogio([this] { return hoje + 0.625; });
}

void PrintingDb::TearDown()
{
    DefineMostraErro(nullptr);
    DefineRelogio(nullptr);
    if (session)
        session->close();
}

std::unique_ptr<TF_CertificadoInspecao> PrintingDb::janela(std::vector<std::int64_t> pedidos, bool guia, std::int32_t numero)
{
    auto f = std::make_unique<TF_CertificadoInspecao>();
    f->edVias.Text = "3";
    host::DocumentoCertificado doc;
    doc.pedidos = std::move(pedidos);
    doc.guia = guia;
    doc.numeroDocumento = numero;
    host::preparaJanela(*f, doc);
    return f;
}

void PrintingDb::itens(TF_CertificadoInspecao& f, int n, std::int64_t pedido, const std::string& observacao)
{
    sql("DELETE FROM KOVRA_VEN.TESTE_RELATORIO");
    for (int i = 1; i <= n; ++i) {
        char desc[32];
        std::snprintf(desc, sizeof desc, "ITEM %02d", i);
        sql("INSERT INTO KOVRA_VEN.TESTE_RELATORIO (ORDEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, DESCRICAO,"
            " NATUREZA_VOLUME, QUANTIDADE, PESO, NOTAS, CONSIGNATARIO, DESTINO, PONTO_EMBARQUE, CIDADE, REMETENTE,"
            " EMBARCADOR, MARCA, ESTABELECIMENTO_ORIGEM, SIF, PLACAS, NUMERO_LACRE, OBSERVACAO_CERTIFICADO, DATA_EMISSAO)"
            " VALUES (:ORDEM, :PEDIDO, :PRODUTO, :DESCRICAO, 'CAIXA', :QTDE, :PESO, '45101', 'CLIENTE A', 'DESTINO A',"
            " 'Rio Claro - SP', 'Rio Claro', 'REMETENTE', 'EMBARCADOR', 'MARCA', NULL, '1234', 'ABC1D23', '778899',"
            " :OBS, TO_DATE('05/03/2026', 'DD/MM/YYYY'))",
            {{"ORDEM", i}, {"PEDIDO", pedido}, {"PRODUTO", pedido == 2000 ? 200 : 100}, {"DESCRICAO", std::string(desc)},
             {"QTDE", i}, {"PESO", i * 10.0}, {"OBS", observacao}});
    }
    f.Q_Relatorio.close();
    f.Q_Relatorio.setSql({"SELECT * FROM KOVRA_VEN.TESTE_RELATORIO ORDER BY ORDEM"});
    f.Q_Relatorio.open();
    f.vQuantidadeRegistros = f.Q_Relatorio.recordCount();
    f.vConsignatarioReferencia = "CLIENTE A";
    f.vDestinoReferencia = "DESTINO A";
}

std::pair<std::string, std::int64_t> PrintingDb::documentoDaCaixa(int id)
{
    const auto r = sql("SELECT TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID",
                       {{"ID", id}});
    if (r.rows.empty())
        return {"?", -1};
    const auto& row = r.rows[0];
    std::string tipo = row[0].isText() ? std::get<std::string>(row[0].storage()) : "";
    std::int64_t numero = row[1].isInteger() ? std::get<std::int64_t>(row[1].storage())
                          : row[1].isFloat() ? static_cast<std::int64_t>(std::get<double>(row[1].storage()))
                                             : -1;
    return {tipo, numero};
}

db::ResultSet PrintingDb::sql(const std::string& text, const db::Params& p)
{
    return conn->execute(text, p);
}

} // namespace kovra::printing::test
