// The triangular export reception: the boxes that the local export order shipped from another unit
// are received in one call, and that reception undone in another.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

namespace kovra::plantdb {

using sqlite::RoutineContext;

namespace {

constexpr const char* kChaveTriangular = "RECEPCAO_TRIANGULAR";

// KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.SET_RECEPCAO_TRIANGULAR(flag): the order lots may be moved by a
// triangular reception while the flag is 1. Kept with the transaction that sets it.
void setRecepcaoTriangular(RoutineContext& ctx)
{
    const double flag = ctx.number(0).value_or(0);
    ctx.execute("DELETE FROM KOVRA.KOVRA_SESSION WHERE NAME = :N", {{"N", kChaveTriangular}});
    ctx.execute("INSERT INTO KOVRA.KOVRA_SESSION (NAME, N_VALUE) VALUES (:N, :V)",
                {{"N", kChaveTriangular}, {"V", flag}});
}

bool triangular(RoutineContext& ctx)
{
    return asInt(ctx.execute("SELECT NVL(MAX(N_VALUE), 0) FROM KOVRA.KOVRA_SESSION WHERE NAME = :N",
                             {{"N", kChaveTriangular}})) == 1;
}

db::ResultSet recepcao(RoutineContext& ctx)
{
    auto id = ctx.number(0);
    if (!id)
        ctx.raiseApplicationError(20120, "Recepção não informada.");
    auto rp = ctx.execute("SELECT SEQUENCIAL_PEDIDO_EXPORT_LOCAL, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, "
                          "DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", *id}});
    if (rp.rows.empty())
        ctx.raiseApplicationError(20120, "Recepção " + numberText(*id) + " não encontrada.");
    if (!isNull(rp, 3))
        ctx.raiseApplicationError(20123, "Recepção " + numberText(*id) + " encerrada.");
    if (isNull(rp, 0))
        ctx.raiseApplicationError(20121, "Recepção " + numberText(*id) + " sem pedido de exportação local.");
    return rp;
}

// FAZER_RECEPCAO_EXPORTACAO(id): every stock box of the local export order that no reception of the
// order holds becomes an item of this reception; its new stock box is shipped against the same order
// lot.
void fazerRecepcaoExportacao(RoutineContext& ctx)
{
    if (!triangular(ctx))
        ctx.raiseApplicationError(20122, "Recepção triangular não habilitada.");
    const auto rp = recepcao(ctx);
    const double id = *ctx.number(0);
    auto caixas = ctx.execute(
        "SELECT L.NUMERO_CAIXA, L.SEQUENCIAL_PRODUTO, L.PESO, L.QUANTIDADE, L.DATA_PRODUCAO, L.ID_ITEM_PEDIDO_LOTE, "
        "L.TARA_TOTAL FROM KOVRA_PCP.LOTE_ENTRADA L, KOVRA_VEN.ITEM_PEDIDO_LOTE IL, KOVRA_VEN.ITEM_PEDIDO IP "
        "WHERE IL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE AND IP.SEQUENCIAL_ITEM_PEDIDO = IL.SEQUENCIAL_ITEM_PEDIDO "
        "AND IP.SEQUENCIAL_PEDIDO = :PEDIDO AND NVL(L.CANCELADO, 0) = 0 AND L.ID_RECEPCAO_PRODUTO IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.RECEPCAO_PRODUTO X "
        "WHERE X.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO AND I.NUMERO_CAIXA = L.NUMERO_CAIXA "
        "AND X.SEQUENCIAL_PEDIDO_EXPORT_LOCAL = :PEDIDO) ORDER BY L.ID_LOTE_ENTRADA",
        {{"PEDIDO", cell(rp, 0)}});
    for (const auto& c : caixas.rows) {
        auto item = ctx.execute("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL");
        ctx.execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_ALMOXARIFADO, QUANTIDADE, PESO, FORMA_ENTRADA, USUARIO, "
                    "DATA_PRODUCAO, ID_DESTINO_RECEPCAO_PRODUTO, TARA_TOTAL, DATA_CRIACAO) "
                    "VALUES (:I, :R, :P, :C, :A, :Q, :PESO, 'L', USER, :D, :DEST, :T, SYSDATE)",
                    {{"I", cell(item)},
                     {"R", id},
                     {"P", c[1]},
                     {"C", c[0]},
                     {"A", cell(rp, 1)},
                     {"Q", c[3]},
                     {"PESO", c[2]},
                     {"D", c[4]},
                     {"DEST", cell(rp, 2)},
                     {"T", c[6]}});
        ctx.execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1, ID_ITEM_PEDIDO_LOTE = :IL "
                    "WHERE ID_ITEM_RECEPCAO_PRODUTO = :I",
                    {{"IL", c[5]}, {"I", cell(item)}});
    }
}

// DESFAZER_RECEPCAO_EXPORTACAO(id): the items of the reception go, with their stock boxes.
void desfazerRecepcaoExportacao(RoutineContext& ctx)
{
    recepcao(ctx);
    ctx.execute("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R", {{"R", *ctx.number(0)}});
}

} // namespace

void registerExportReceptionRoutines(sqlite::RoutineRegistry& r)
{
    r.addProcedure("KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.SET_RECEPCAO_TRIANGULAR", setRecepcaoTriangular);
    // ORA-20120..20123: no reception, no local export order, triangular flag off, closed reception.
    r.addProcedure("KOVRA_VEN.PKG_RECEPCAO_PRODUTO.FAZER_RECEPCAO_EXPORTACAO", fazerRecepcaoExportacao);
    r.addProcedure("KOVRA_VEN.PKG_RECEPCAO_PRODUTO.DESFAZER_RECEPCAO_EXPORTACAO", desfazerRecepcaoExportacao);
}

} // namespace kovra::plantdb
