// Routines the label job calls: the movement of a reprocessed box and the deletion of the box of
// a label that could not be printed.
#include "devices/label_blocks.h"
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

namespace kovra::plantdb {

using sqlite::RoutineContext;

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
        auto rs = ctx.execute("SELECT SITUACAO FROM KOVRA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :ID", {{"ID", ctx.arg(0)}});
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
}

} // namespace kovra::plantdb
