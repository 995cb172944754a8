#pragma once
// What the reception benchmarks share: a reception that already holds many received items (and
// their stock boxes), written in bulk on the label plant, and the reception context of that
// reception at a bench station.
#include "devices/label_plant.h"

#include "platform/db/format.h"
#include "platform/db/query.h"
#include "reception/core/reception_context.h"

#include <memory>
#include <string>

namespace kovra::bench {

// Reception `id` of type `tipo` and entry form `forma` holding `itens` received items of product
// 101 (item ids from `primeiroItem` + 1, box numbers from `primeiraCaixa` + 1, `pecas` pieces each),
// each with its stock box. The item's insert trigger (one stock-box id from the sequence store a
// row) is set aside meanwhile; stock-box ids of the boxes read later come after every one of these.
inline void RecepcaoComItens(sqlite::SqliteConnection& c, int id, const std::string& tipo, const std::string& forma,
                             int itens, int primeiroItem, int primeiraCaixa, int pecas)
{
    c.execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
              "FORMA_ENTRADA, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO) "
              "VALUES (:ID, 1, :TIPO, :FORMA, 10, 1, SYSDATE)",
              {{"ID", id}, {"TIPO", tipo}, {"FORMA", forma}});
    c.execute("DROP SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA");
    c.execute("CREATE SEQUENCE KOVRA_PCP.SQ_LOTE_ENTRADA START WITH 10000000");
    auto gatilho = c.executeNative("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                                   "AND tbl_name = 'KOVRA_VEN__ITEM_RECEPCAO_PRODUTO' AND name LIKE '%_AI'");
    for (const auto& g : gatilho.rows)
        c.executeNative("DROP TRIGGER \"" + db::valueToString(g[0]) + "\"");
    c.executeNative(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < :N) "
        "INSERT INTO KOVRA_VEN__ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
        "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, FORMA_ENTRADA, DATA_PRODUCAO) "
        "SELECT :ITEM + i, :ID, printf('%08d', :CAIXA + i), 101, 20.5, :PECAS, 10, :FORMA, 46370 FROM n",
        {{"N", itens},
         {"ITEM", primeiroItem},
         {"ID", id},
         {"CAIXA", primeiraCaixa},
         {"PECAS", pecas},
         {"FORMA", forma}});
    c.executeNative("INSERT INTO KOVRA_PCP__LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_RECEPCAO_PRODUTO, "
                    "ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, "
                    "CODIGO_EMPRESA, CANCELADO, EXPEDIDO) "
                    "SELECT ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_RECEPCAO_PRODUTO, :ID, NUMERO_CAIXA, 101, 20.5, :PECAS, "
                    "46370, 1, 0, 0 FROM KOVRA_VEN__ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                    {{"ID", id}, {"PECAS", pecas}});
    for (const auto& g : gatilho.rows)
        c.executeNative(db::valueToString(g[1]));
}

// The same on the server's plant: the item's insert trigger set aside, the rows written by the
// server itself.
inline void RecepcaoComItens(postgres::PgConnection& c, int id, const std::string& tipo, const std::string& forma,
                             int itens, int primeiroItem, int primeiraCaixa, int pecas)
{
    c.execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
              "FORMA_ENTRADA, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, DATA_RECEPCAO) "
              "VALUES (:ID, 1, :TIPO, :FORMA, 10, 1, SYSDATE)",
              {{"ID", id}, {"TIPO", tipo}, {"FORMA", forma}});
    c.executeNative("ALTER SEQUENCE kovra_pcp.sq_lote_entrada RESTART WITH 10000000");
    const std::string n = std::to_string(itens), item = std::to_string(primeiroItem), rec = std::to_string(id),
                      caixa = std::to_string(primeiraCaixa), p = std::to_string(pecas);
    c.executeNative("ALTER TABLE kovra_ven.item_recepcao_produto DISABLE TRIGGER USER");
    c.executeNative("INSERT INTO kovra_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, "
                    "numero_caixa, sequencial_produto, peso, quantidade, codigo_almoxarifado, forma_entrada, "
                    "data_producao) SELECT " +
                    item + " + i, " + rec + ", lpad((" + caixa + " + i)::text, 8, '0'), 101, 20.5, " + p + ", 10, '" +
                    forma + "', (date '1899-12-30' + 46370)::oracle.date FROM generate_series(1, " + n + ") i");
    c.executeNative("INSERT INTO kovra_pcp.lote_entrada (id_lote_entrada, id_item_recepcao_produto, "
                    "id_recepcao_produto, numero_caixa, sequencial_produto, peso, quantidade, data_producao, "
                    "codigo_empresa, cancelado, expedido) "
                    "SELECT id_item_recepcao_produto, id_item_recepcao_produto, " +
                    rec + ", numero_caixa, 101, 20.5, " + p +
                    ", data_producao, 1, 0, 0 FROM kovra_ven.item_recepcao_produto WHERE id_recepcao_produto = " + rec);
    c.executeNative("ALTER TABLE kovra_ven.item_recepcao_produto ENABLE TRIGGER USER");
}

// The context of reception `id` of company 1 at the station "KOVRA-BENCH": the list's record (the
// fields the readers bind), the company's two PARAMETROS rows.
inline std::unique_ptr<db::Query> ContextoDaRecepcao(reception::ReceptionContext& contexto,
                                                     const std::shared_ptr<db::Session>& session, int id)
{
    auto record = std::make_unique<db::Query>(session);
    record->setSqlText(
        "SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", "
        "R.DATA_RECEPCAO \"Data Recepção\", R.DATA_ENCERRAMENTO \"Data Encerramento\", "
        "R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", D.CODIGO_DESTINO, R.FORMA_ENTRADA \"Forma Entrada\", "
        "R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.ID_DESTINO_RECEPCAO_PRODUTO, R.TIPO_DOCUMENTO, "
        "R.SEQUENCIAL_NOTA_SAIDA "
        "FROM KOVRA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
        "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO "
        "WHERE R.ID_RECEPCAO_PRODUTO = :ID");
    record->paramByName("ID").value = db::Value(id);
    record->open();
    contexto.session = session;
    contexto.record = record.get();
    contexto.codigoEmpresa = 1;
    contexto.nomeTerminal = "KOVRA-BENCH";
    db::Query ven(session);
    ven.setSqlText("SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    ven.open();
    contexto.parametrosVen = reception::SettingsRow::from(ven);
    db::Query pcp(session);
    pcp.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    pcp.open();
    contexto.parametrosPcp = reception::SettingsRow::from(pcp);
    return record;
}

} // namespace kovra::bench
