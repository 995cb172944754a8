// Routines the label job calls: the movement of a reprocessed box, the deletion of the box of a
// label that could not be printed, the shelf slot of a box and its slaughter lots.
#include "devices/labels/label_blocks.h"
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"
#include "platform/db/format.h"

namespace kovra::plantdb {

using sqlite::RoutineContext;

namespace {

// The shelf slot a box takes (see devices::BlocoOcupaPrateleira); returns the slot, or null.
db::Value ocupaPrateleira(RoutineContext& ctx)
{
    const std::string tipo = db::valueToString(ctx.param("TIPO_PRATELEIRA"));
    if (tipo != "P" && tipo != "A")
        return {};
    db::Value lote = ctx.param("ID_LOTE_ENTRADA");
    if (lote.isNull()) {
        const db::Value numero = ctx.param("NUMERO_CAIXA");
        auto rs =
            ctx.execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N", {{"N", numero}});
        if (rs.rows.empty())
            ctx.raiseApplicationError(-20001, "Caixa " + db::valueToString(numero) + " não encontrada.");
        if (rs.rows.size() > 1)
            ctx.raiseApplicationError(-20001, "Caixa " + db::valueToString(numero) + " encontrada mais de uma vez.");
        lote = rs.rows[0][0];
    }
    // The shelves of the kind: fixed program text, never data. Every statement reaches the slots
    // through the indexes of the kind's shelves (IX_PRATELEIRA_43, IX_ITEM_PRATELEIRA_44); only
    // the slot chosen comes back.
    const auto daClasse = [&](const char* p) {
        return std::string(" AND ") + p +
               (tipo == "P" ? ".SEQUENCIAL_PRODUTO = :PRODUTO" : ".SEQUENCIAL_PRODUTO IS NULL");
    };
    const db::Params produto = tipo == "P" ? db::Params{{"PRODUTO", ctx.param("SEQUENCIAL_PRODUTO")}} : db::Params{};

    // Full: the last slot (greatest id) of some shelf number holds a box.
    const bool cheia =
        ctx.execute("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA I WHERE I.ID_LOTE_ENTRADA IS NOT NULL "
                    "AND I.ID_ITEM_PRATELEIRA IN (SELECT MAX(I2.ID_ITEM_PRATELEIRA) FROM KOVRA_PCP.PRATELEIRA P, "
                    "KOVRA_PCP.ITEM_PRATELEIRA I2 WHERE I2.ID_PRATELEIRA = P.ID_PRATELEIRA" +
                        daClasse("P") + " GROUP BY P.NUMERO_PRATELEIRA)",
                    produto)
            .rows[0][0]
            .number()
            .value_or(0) > 0;
    // The order a shelf offers: once full, the smallest free order of its shelf number; before,
    // the one past the greatest order taken on the kind's shelves.
    const std::string ordem =
        cheia
            ? "(SELECT MIN(I2.ORDEM) FROM KOVRA_PCP.ITEM_PRATELEIRA I2 WHERE I2.ID_LOTE_ENTRADA IS NULL "
              "AND I2.ID_PRATELEIRA IN (SELECT P2.ID_PRATELEIRA FROM KOVRA_PCP.PRATELEIRA P2 "
              "WHERE (P2.NUMERO_PRATELEIRA = P.NUMERO_PRATELEIRA OR (P2.NUMERO_PRATELEIRA IS NULL AND P.NUMERO_PRATELEIRA IS NULL))" +
                  daClasse("P2") + "))"
            : "(SELECT NVL(MAX(I2.ORDEM), 0) + 1 FROM KOVRA_PCP.PRATELEIRA P2, KOVRA_PCP.ITEM_PRATELEIRA I2 "
              "WHERE I2.ID_PRATELEIRA = P2.ID_PRATELEIRA AND I2.ID_LOTE_ENTRADA IS NOT NULL" +
                  daClasse("P2") + ")";
    // Per shelf its free slot of that order, each shelf's found once (DISTINCT keeps the derived
    // rows from being recomputed by the outer filter and sort); the first by corridor, shelf
    // number and id (one order per shelf number) is taken.
    auto candidato = ctx.execute(
        "SELECT ID FROM (SELECT ID FROM (SELECT DISTINCT P.ID_PRATELEIRA, P.CORREDOR, P.NUMERO_PRATELEIRA, "
        "(SELECT MIN(I.ID_ITEM_PRATELEIRA) FROM KOVRA_PCP.ITEM_PRATELEIRA I WHERE I.ID_PRATELEIRA = P.ID_PRATELEIRA "
        "AND I.ID_LOTE_ENTRADA IS NULL AND I.ORDEM = " +
            ordem + ") ID FROM KOVRA_PCP.PRATELEIRA P WHERE 1 = 1" + daClasse("P") +
            ") WHERE ID IS NOT NULL ORDER BY CORREDOR, NUMERO_PRATELEIRA, ID) WHERE ROWNUM = 1",
        produto);
    if (candidato.rows.empty())
        return {};
    db::Value alvo = candidato.rows[0][0];
    auto r = ctx.execute("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = :LOTE "
                         "WHERE ID_ITEM_PRATELEIRA = :ITEM AND ID_LOTE_ENTRADA IS NULL",
                         {{"LOTE", lote}, {"ITEM", alvo}});
    if (r.rowsAffected == 0)
        ctx.raiseApplicationError(-20001, "Posição de prateleira " + db::valueToString(alvo) + " já ocupada.");
    return alvo;
}

} // namespace

void registerLabelRoutines(sqlite::RoutineRegistry& r)
{
    // Posts one movement of a stock box (its id is the first argument) to KOVRA_PCP.CONTA_CORRENTE_LOTE.
    r.addProcedure("KOVRA_PCP.PKG_CONTA_CORRENTE_LOTE.INCLUIR", [](RoutineContext& ctx) {
        ctx.execute("INSERT INTO KOVRA_PCP.CONTA_CORRENTE_LOTE (ID_CONTA_CORRENTE_LOTE, ID_LOTE_ENTRADA, DATA_CRIACAO) "
                    "VALUES (KOVRA_PCP.SQ_CONTA_CORRENTE_LOTE.NEXTVAL, :ID, SYSDATE)",
                    {{"ID", ctx.arg(0)}});
    });
    // The state of a production programme as the production control names it ("Iniciada", ...).
    r.addFunction("KOVRA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP", [](RoutineContext& ctx) {
        auto rs =
            ctx.execute("SELECT SITUACAO FROM KOVRA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID", {{"ID", ctx.arg(0)}});
        return rs.rows.empty() ? db::Value() : rs.rows[0][0];
    });
    // Deletes a box with the reason of the failed print in the package variables, which are reset
    // whatever the delete does.
    r.addBlock(devices::BlocoDesfazLoteEntrada(), [](RoutineContext& ctx) {
        ctx.setPackageVariable("PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO", db::Value(1));
        ctx.setPackageVariable("PKG_LOTE_ENTRADA.V_MOTIVO_NAO_IMPRESSAO", ctx.param("MOTIVO"));
        try {
            ctx.execute("DELETE FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID", {{"ID", ctx.param("ID")}});
        } catch (...) {
            ctx.setPackageVariable("PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO", db::Value(0));
            throw;
        }
        ctx.setPackageVariable("PKG_LOTE_ENTRADA.V_CANCELANDO_IMPRESSAO", db::Value(0));
    });
    // The next free shelf slot for a box; its COMMIT is the caller's when a transaction is open.
    r.addBlock(devices::BlocoOcupaPrateleira(), [](RoutineContext& ctx) {
        ctx.setParam("ID_ITEM_PRATELEIRA", ocupaPrateleira(ctx));
        ctx.commit();
    });
    // Pieces of one slaughter lot in a box: added to its row, or a new row.
    r.addBlock(devices::BlocoGravaLoteAbate(), [](RoutineContext& ctx) {
        const db::Params p{{"Q", ctx.param("QUANTIDADE_PECA")},
                           {"LOTE", ctx.param("ID_LOTE_ENTRADA")},
                           {"ABATE", ctx.param("ID_LOTE_ABATE")}};
        auto rs = ctx.execute("UPDATE KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE SET QUANTIDADE_PECA = QUANTIDADE_PECA + :Q "
                              "WHERE ID_LOTE_ENTRADA = :LOTE AND ID_LOTE_ABATE = :ABATE",
                              p);
        if (rs.rowsAffected == 0)
            ctx.execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA_LOTE_ABATE (QUANTIDADE_PECA, ID_LOTE_ENTRADA_LOTE_ABATE, "
                        "ID_LOTE_ENTRADA, ID_LOTE_ABATE) VALUES (:Q, :ID, :LOTE, :ABATE)",
                        {{"Q", p[0].second}, {"ID", ctx.param("ID")}, {"LOTE", p[1].second}, {"ABATE", p[2].second}});
    });
}

} // namespace kovra::plantdb
