/*
 * Gives each test its own plant database and a box reader whose surroundings can be watched and
 * steered. SetUp fills a database, registers a session on it, prepares the header query and holds
 * the clock; it builds no reader. A test adds its boxes, calls abre to set the reception's type,
 * reopen the header and build the reader, then reads codes and looks at what the stubs recorded.
 * The stubs capture the fixture and read its flags when called, so most flags may change between
 * reads; recusaPeloServico is read only by abre and has to be set before it.
 */
#pragma once
// A small plant for the box reader: barcode layouts of 8 and 37 to 40 characters, a few products
// with their EANs, packaging and warehouses, two destinations, one label language, and the
// reception being read (id 500, company 1). Tests add the box histories they need.
#include "support/session_fixture.h"
#include "support/template_database.h"

#include "plantdb/plantdb.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/query.h"
#include "reception/reading/box_reader.h"
#include "reception/writing/item_writer.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kovra::test {

// SetUp runs these statements in order, so a row that refers to another comes after it: layouts
// before their fields, products before their EANs. The list is built on the first call and shared
// by reference after that. Many tests rely on its exact numbers, such as the EAN shared by
// products 104 and 105.
inline const std::vector<std::string>& readerFixtureSql()
{
    // The layout field rows hold id, field name, first position counted from 1, width and layout
    // id. In layout 1 the weight starts at 22 because box and EAN take 8 + 13 = 21 characters, and
    // the last field ends at 36 + 2 - 1 = 37, the layout's key. Adding a field means keeping that
    // sum. A comma must end each statement, since neighbouring literals without one join into a
    // single string.
    static const std::vector<std::string> sql = {
        "INSERT INTO KOVRA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (1, 'FRIGORIFICO TESTE')",
        "INSERT INTO KOVRA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (2, 'OUTRA UNIDADE')",
        // Layouts: 37 (internal code), 40 (internal code with the company digits), 39 (no decimals
        // item, a total tare), 8 (a bare box number, as pallet reads give them).
        "INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 37, 'INTERNO', 1)",
        "INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO, CODIGO_EMPRESA) VALUES (2, 40, 'INTERNO EMPRESA', 1)",
        "INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO, CODIGO_EMPRESA) VALUES (3, 39, 'FORNECEDOR', 1)",
        "INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO, CODIGO_EMPRESA) VALUES (4, 8, 'CAIXA', 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (1, 'NUMERO_CAIXA', 1, 8, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (2, 'EAN13', 9, 13, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (3, 'PESO_LIQUIDO', 22, 7, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (4, 'NUMERO_DECIMAIS', 29, 1, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (5, 'DATA_PRODUCAO', 30, 6, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (6, 'QUANTIDADE', 36, 2, 1)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (11, 'NUMERO_CAIXA', 1, 8, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (12, 'CODIGO_FABRICA', 9, 3, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (13, 'EAN13', 12, 13, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (14, 'PESO_LIQUIDO', 25, 7, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (15, 'NUMERO_DECIMAIS', 32, 1, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (16, 'DATA_PRODUCAO', 33, 6, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (17, 'QUANTIDADE', 39, 2, 2)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (21, 'NUMERO_CAIXA', 1, 8, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (22, 'EAN13', 9, 13, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (23, 'PESO_LIQUIDO', 22, 7, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (24, 'DATA_PRODUCAO', 29, 6, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (25, 'QUANTIDADE', 35, 2, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (26, 'TARA_TOTAL', 37, 3, 3)",
        "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (31, 'NUMERO_CAIXA', 1, 8, 4)",
        // Warehouses, destinations, language.
        "INSERT INTO KOVRA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, ATIVO) VALUES (10, 1, 'CAMARA FRIA', 1)",
        "INSERT INTO KOVRA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, ATIVO) VALUES (20, 1, 'PRODUTOS', 1)",
        "INSERT INTO KOVRA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, ATIVO) VALUES (30, 2, 'OUTRA', 1)",
        "INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, ID_CAMARA, ATIVO) VALUES (1, '01', 'RESFRIADOS', 1, 1)",
        "INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, ID_CAMARA, ATIVO) VALUES (2, '02', 'EXPEDICAO', NULL, 1)",
        "INSERT INTO KOVRA_PCP.IDIOMA (ID_IDIOMA, DESCRICAO) VALUES (1, 'PORTUGUES')",
        // Products: 1001 plain, 1002 carcass (CCO), 1003 manual movement, 1004 and 1005 share an EAN,
        // 1006 without a warehouse of its own.
        "INSERT INTO KOVRA_VEN.EMBALAGEM (ID_EMBALAGEM, PESO) VALUES (1, 0.5)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO, ID_EMBALAGEM) VALUES (101, '1001', 'CONTRA FILE', 'CX', 'A', 20, 1)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO, ID_EMBALAGEM, TARA_CARRETILHA, UTILIZA_GANCHEIRA) VALUES (102, '1002', 'QUARTO TRASEIRO', 'CCO', 'A', 20, 1, 0, 1)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO) VALUES (103, '1003', 'MIUDOS', 'CX', 'M', 20)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO) VALUES (104, '1004', 'PICANHA A', 'CX', 'A', 20)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO) VALUES (105, '1005', 'PICANHA B', 'CX', 'A', 20)",
        "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, MOVIMENTACAO_PRODUCAO) VALUES (106, '1006', 'SEM ALMOXARIFADO', 'CX', 'A')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (101, '1001', '7891000100101')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (102, '1002', '7891000100202')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (103, '1003', '7891000100303')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (104, '1004', '7891000100909')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (105, '1005', '7891000100909')",
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (106, '1006', '7891000100606')",
        // A short EAN kept without its leading zeros: 0000000012345 once padded.
        "INSERT INTO KOVRA_VEN.PRODUTO_EAN (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_EAN) VALUES (101, '1001', '12345')",
        // The reception being read, and an older one of each company that received boxes.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over three lines
        "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA, "
        "TIPO_DOCUMENTO, NUMERO_ROMANEIO, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO) "
        "VALUES (500, 1, 'E', 'L', 'R', 800, 10, 2, DATE '2026-12-17')",
        "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA, DATA_RECEPCAO) "
        "VALUES (400, 1, 'E', 'L', DATE '2026-11-01')",
        "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA, DATA_RECEPCAO) "
        "VALUES (401, 1, 'D', 'L', DATE '2026-11-02')",
        "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA, DATA_RECEPCAO) "
        "VALUES (402, 2, 'E', 'L', DATE '2026-11-03')",
    };
    return sql;
}

// The code of the 37-character layout: box 8, EAN 13, weight 7, decimals 1, date YYMMDD, pieces 2.
inline std::string codigo37(const std::string& caixa, const std::string& ean = "7891000100101",
                            const std::string& peso = "0012345", const std::string& dec = "3",
                            const std::string& data = "261201", const std::string& pecas = "02")
{
    // codigo37("00001234") gives 00001234 7891000100101 0012345 3 261201 02 without the blanks: 8
    // + 13 + 7 + 1 + 6 + 2 = 37 characters, a weight of 12.345. Widths are not checked here; an
    // argument of another width shifts the fields after it and changes the length by which the
    // layout is found.
    return caixa + ean + peso + dec + data + pecas;
}

// Holds the plant, the reader and the records of its stubs for one test. The context carries a
// plain pointer to record and the stubs capture this, so the reader must not outlive the fixture's
// members.
class ReaderFixture : public SessionFixture {
public:
    // Leaves record closed and reader null: a test may still add rows or change contexto before
    // abre opens the reception.
    void SetUp() override
    {
        // The lambda makes the database and fills it with the shared rows; the test then works on
        // the copy at path, so its own inserts do not reach other tests.
        path = TemplateDatabase::copy("reader", [](const std::string& file) {
            auto conn = plantdb::createDatabase(file, false);
            for (const auto& sql : readerFixtureSql())
                conn->execute(sql);
        });
        connection = plantdb::openPlantConnection(path);
        session = registerSession(connection);
        contexto.session = session;
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "ESTACAO01";
        // The company's trolley and hook tares, used when a product has none of its own; the tare
        // tests add them up.
        contexto.parametrosPcp = reception::SettingsRow({{"TARA_CARRETILHA", 3.5}, {"TARA_GANCHEIRA", 1.25}});
        record = std::make_unique<db::Query>(session);
        // The quoted aliases are part of the contract: header fields are looked up by these names,
        // accents included. The left join keeps the row of a reception without a destination,
        // which an inner join would lose.
        record->setSqlText(
            "SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", R.DATA_ENCERRAMENTO \"Data Encerramento\", "
            "R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", D.CODIGO_DESTINO, R.FORMA_ENTRADA \"Forma Entrada\", "
            "R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.ID_DESTINO_ABATE, R.OBSERVACAO, R.TIPO_DOCUMENTO, "
            "R.NUMERO_ROMANEIO, R.SEQUENCIAL_PEDIDO_EXPORTACAO "
            "FROM KOVRA_VEN.RECEPCAO_PRODUTO R "
            "LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO "
            "WHERE R.ID_RECEPCAO_PRODUTO = 500");
        record->cachedUpdates = true;
        // A plain pointer: record stays owned by the fixture, and TearDown drops the reader before
        // it.
        contexto.record = record.get();
        // Held on 17 December 2026, the date of reception 500, so that nothing depends on the day
        // the tests run.
        clock = std::make_unique<db::ScopedClock>([] { return db::encodeDate(2026, 12, 17) + 0.5; });
    }

    // Undone from the user to the used: the reader first, as its context points to record, then
    // the query, then the session in the base class. The fixture lets go of the connection last.
    void TearDown() override
    {
        reader.reset();
        record.reset();
        clock.reset();
        SessionFixture::TearDown();
        connection.reset();
    }

    // Runs on the connection the session was registered with, but not through the session, so rows
    // can be added or checked without touching the header query.
    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }
    db::Value scalar(const std::string& sql, const db::Params& p = {})
    {
        // Gives the first column of the first row. A query without rows gives an empty value
        // instead of an error, so tests that expect nothing written use COUNT(*) and compare with
        // 0.
        auto rs = connection->execute(sql, p);
        return rs.rows.empty() || rs.rows[0].empty() ? db::Value{} : rs.rows[0][0];
    }

    // The reception's type and header, then a reader over it with a recording writer.
    reception::BoxReader& abre(const std::string& tipo = "E", const std::string& sets = {})
    {
        // sets is put into the statement as it is, after a comma: abre("E", "CODIGO_ALMOXARIFADO =
        // NULL") also clears the warehouse. It takes plain assignments, without SET or a leading
        // comma.
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = :T" + (sets.empty() ? "" : ", " + sets) +
                 " WHERE ID_RECEPCAO_PRODUTO = 500",
             {{"T", tipo}});
        // The query has to be closed and opened again to see the update; one left open by an
        // earlier abre would still show the old header.
        record->close();
        record->open();
        reception::BoxChecks checks;
        // Notes the box before deciding, so consistencias lists refused boxes too, in the order
        // they were checked. It refuses when consistenciaAceita is off or when the box is named in
        // caixasRecusadas.
        checks.ValidaCaixaConsistencia = [this](int, const std::string& caixa) -> std::optional<reception::Recusa> {
            consistencias.push_back(caixa);
            if (consistenciaAceita && !caixasRecusadas.count(caixa))
                return std::nullopt;
            reception::Recusa r;
            r.texto = "Atenção!\rEtiqueta não encontrada!";
            r.fonte = 28;
            // Asks the reader to keep the code in its input. No id is set here or in the next
            // check, though tests expect DOCUMENTO from one and NOTA from the other: the id does
            // not come from the stubs.
            r.esvazia = false;
            return r;
        };
        checks.ValidaNumeroNotaTransferencia = [this]() -> std::optional<reception::Recusa> {
            // Counted before the answer, so accepted and refused checks both show in the total.
            ++notasConferidas;
            if (notaAceita)
                return std::nullopt;
            reception::Recusa r;
            r.texto = "Atenção! Itens foram recepcionados com o número de documento 5601 ! Somente será permitido "
                      "recepcionar com este número de documento!";
            r.forma = reception::Recusa::Forma::Erro;
            r.foco = "edtCodBar";
            return r;
        };
        reception::ReaderHooks hooks;
        // Decided while the reader is being built; changing recusaPeloServico after abre has no
        // effect until the next abre.
        if (!recusaPeloServico)
            hooks.mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
        hooks.gravaCabecalho = [this] { ++cabecalhosGravados; };
        hooks.DefineImpressaoEtiqueta = [this](double) { return imprime; };
        hooks.VerificaPaletizacaoAutomatica = [](double) { return false; };
        // Empty unless a test fills sequencia, so by default no sequence is given.
        hooks.pedeSequencia = [this] { return sequencia; };
        hooks.AdicionaItemEtiquetaFornecedor = [this](const std::string& c) {
            fornecedor.push_back(c);
            return true;
        };
        // Replaces the reader of an earlier abre, and its janela with it, but the recorded lists
        // and counters go on growing across calls.
        reader = std::make_unique<reception::BoxReader>(
            contexto, servicos,
            [this](const reception::ItemRecepcao& item) {
                // Stored before writerGrava is looked at, so gravados counts attempts and not
                // successes.
                gravados.push_back(item);
                reception::ItemWriteOutcome o;
                o.gravou = writerGrava;
                if (writerGrava) {
                    // Ids are the running count of stored items: the first box gets 1, the second
                    // 2. Clearing gravados starts them again from 1.
                    o.idsItens = {static_cast<double>(gravados.size())};
                    o.numerosCaixa = {item.numeroCaixa};
                }
                return o;
            },
            checks, hooks);
        // The one language that the plant's rows contain.
        reader->janela.idioma = "1";
        return *reader;
    }

    // A stock box of the plant (KOVRA_PCP.LOTE_ENTRADA) outside any reception.
    void estoque(double id, const std::string& caixa, double produto, const std::string& extra = {},
                 const std::string& valores = {})
    {
        // extra and valores extend the column list and the values, so both must start with a comma
        // and name the same number of entries: ", X" with ", 7" ends the lists in CODIGO_EMPRESA,
        // X and 1, 7. The fixed tares agree with each other: 0.25 + 0.5 = 0.75.
        exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
             "TARA_TOTAL, TARA_EMBALAGEM, TARA_CAIXA, DATA_PRODUCAO, CODIGO_EMPRESA" +
                 extra + ") VALUES (:ID, :C, :P, 18.5, 3, 0.75, 0.25, 0.5, DATE '2026-12-01', 1" + valores + ")",
             {{"ID", id}, {"C", caixa}, {"P", produto}});
    }
    // A box received by an older reception (its stock box made by the database).
    void recebida(double idItem, double idRecepcao, const std::string& caixa, double produto)
    {
        // idRecepcao should be one of the plant's older receptions: 400 and 401 belong to company
        // 1, 402 to company 2. Weight, pieces and date equal those of estoque.
        exec(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, "
            "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO) VALUES (:I, :R, :C, :P, 18.5, 3, DATE '2026-12-01')",
            {{"I", idItem}, {"R", idRecepcao}, {"C", caixa}, {"P", produto}});
    }
    // A box announced for the company by a shipping list.
    void anunciada(double id, const std::string& caixa, double produto, double peso = 21.0, double pallet = 0)
    {
        // The item id is left out, which marks the box as not yet received. List 800 is the one in
        // reception 500's header. A pallet of 0 is stored as null; 123 makes the box part of what
        // the code P123 reads. The 4 pieces and the weight differ from the label's 2 and 12.345,
        // so a test can tell which source was used.
        exec(
            "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, "
            "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, CODIGO_EMPRESA_DESTINO, SEQUENCIAL_ROMANEIO, ID_PALLET) "
            "VALUES (:ID, :C, :P, :PESO, 4, DATE '2026-12-10', 1, 800, :PAL)",
            {{"ID", id},
             {"C", caixa},
             {"P", produto},
             {"PESO", peso},
             {"PAL", pallet == 0 ? db::Value{} : db::Value(pallet)}});
    }

    std::string path;
    std::shared_ptr<sqlite::SqliteConnection> connection;
    std::shared_ptr<db::Session> session;
    std::unique_ptr<db::Query> record;
    std::unique_ptr<db::ScopedClock> clock;
    // Tests change its settings after abre and expect the existing reader to follow, so it has to
    // live as long as the reader does.
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    // Null until abre is called; each read needs that call first.
    std::unique_ptr<reception::BoxReader> reader;

    // What the seams saw, and how they answer.
    std::vector<reception::ItemRecepcao> gravados;
    // Filled only through the show hook, so it stays empty when recusaPeloServico was set before
    // abre.
    std::vector<reception::Recusa> mostradas;
    bool recusaPeloServico = false; // no refusal hook: the reader shows its refusals itself
    std::vector<std::string> consistencias;
    std::vector<std::string> fornecedor;
    int notasConferidas = 0;
    int cabecalhosGravados = 0;
    // Turns down every box, while caixasRecusadas picks single ones, as when a pallet has to stop
    // halfway.
    bool consistenciaAceita = true;
    std::set<std::string> caixasRecusadas;
    bool notaAceita = true;
    // When off, the writer stub answers with gravou false and without ids, as a write that failed
    // after showing its own message.
    bool writerGrava = true;
    // Off by default, so reads through the recording writer ask for no label unless a test wants
    // one.
    bool imprime = false;
    std::optional<reception::SequenciaRastreada> sequencia;
};

} // namespace kovra::test
