// KOVRA_VEN.PKG_RECEPCAO_PRODUTO: what the database does for the reception windows.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

namespace kovra::plantdb {

using sqlite::RoutineContext;

namespace {

// The announced box of a storage-return reception: the company's stock box of that number is
// announced for the reception's document, unless it already is.
void gerarConsistenciaArmazenagem(RoutineContext& ctx)
{
    // The reception is checked before the box, so a call lacking both reports the reception.
    auto id = ctx.number(0);
    if (!id)
        ctx.raiseApplicationError(20110, "Recepção não informada.");
    // A null and an empty box number are treated alike.
    const std::string caixa = ctx.text(1).value_or("");
    if (caixa.empty())
        ctx.raiseApplicationError(20111, "Caixa não informada.");
    auto rp = ctx.execute("SELECT CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_ROMANEIO, SEQUENCIAL_PEDIDO_EXPORTACAO, "
                          "NUMERO_NOTA_ENTRADA, SERIE FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", *id}});
    if (rp.rows.empty())
        ctx.raiseApplicationError(20110, "Recepção " + numberText(*id) + " não encontrada.");
    const db::Value empresa = cell(rp, 0);
    const std::string documento = asText(rp, 1);
    // Column and key are chosen together from the document type and used for both the search and
    // the insert, so a later call finds what this one wrote.
    std::string coluna;
    db::Value chave;
    if (documento == "R") {
        coluna = "SEQUENCIAL_ROMANEIO";
        chave = cell(rp, 2);
    } else if (documento == "P") {
        coluna = "SEQUENCIAL_PEDIDO";
        chave = cell(rp, 3);
    } else if (documento == "N") {
        coluna = "NUMERO_DOCUMENTO";
        chave = cell(rp, 4);
    } else {
        // Nothing below may run without a column name, since it is joined into the SQL text; the
        // raise ends the call here.
        ctx.raiseApplicationError(20112, "Recepção " + numberText(*id) + " sem tipo de documento.");
    }
    // A null key would never match in the search, so each call would add another announcement.
    if (chave.isNull())
        ctx.raiseApplicationError(20112, "Recepção " + numberText(*id) + " sem número de documento.");

    // Column names come from the fixed list above, never from data.
    auto existe =
        ctx.execute("SELECT COUNT(*) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = :CAIXA AND " +
                        coluna + " = :CHAVE AND NVL(CANCELADO, 0) = 0",
                    {{"CAIXA", caixa}, {"CHAVE", chave}});
    // A box already announced for this document ends the call quietly, which makes repeating it
    // harmless. Cancelled announcements do not count, so such a box can be announced again.
    if (asInt(existe) > 0)
        return;
    // Box numbers may repeat within a company; the descending order puts the box with the highest
    // id first, and only that row is used.
    auto lote = ctx.execute("SELECT ID_LOTE_ENTRADA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, CODIGO_SIF "
                            "FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :CAIXA AND CODIGO_EMPRESA = :EMPRESA "
                            "AND NVL(CANCELADO, 0) = 0 ORDER BY ID_LOTE_ENTRADA DESC",
                            {{"CAIXA", caixa}, {"EMPRESA", empresa}});
    if (lote.rows.empty())
        ctx.raiseApplicationError(20113, "Caixa " + caixa + " não localizada no estoque da empresa.");
    const double novo = asDouble(ctx.execute("SELECT NVL(MAX(ID_CONSISTENCIA_ITEM_RECEPCAO), 0) + 1 "
                                             "FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO"));
    // The company fills all three company columns. With itself as destination and CANCELADO 0, the
    // row passes the company and cancellation filters that geraHistoricoRecepcao puts on announced
    // boxes. The chosen column stands last in the list, so :CHAVE must stay last in VALUES.
    // Product, weight, quantity and production date are copied from the stock box.
    ctx.execute("INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, CODIGO_EMPRESA, "
                "CODIGO_EMPRESA_ORIGEM, CODIGO_EMPRESA_DESTINO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
                "DATA_PRODUCAO, ID_LOTE_ENTRADA, SERIE, CANCELADO, " +
                    coluna +
                    ") VALUES (:ID, :EMPRESA, :EMPRESA, :EMPRESA, "
                    ":CAIXA, :PRODUTO, :PESO, :QUANTIDADE, :DATA, :LOTE, :SERIE, 0, :CHAVE)",
                {{"ID", novo},
                 {"EMPRESA", empresa},
                 {"CAIXA", caixa},
                 {"PRODUTO", cell(lote, 1)},
                 {"PESO", cell(lote, 2)},
                 {"QUANTIDADE", cell(lote, 3)},
                 {"DATA", cell(lote, 4)},
                 {"LOTE", cell(lote, 0)},
                 {"SERIE", cell(rp, 5)},
                 {"CHAVE", chave}});
}

} // namespace

// Publishes the handler under its package name, the one link between callers and the function
// above.
void registerReceptionRoutines(sqlite::RoutineRegistry& r)
{
    // Announces a stock box of the reception's company for a storage-return reception's document;
    // ORA-20110..20113 when the reception, its document or the box is missing.
    r.addProcedure("KOVRA_VEN.PKG_RECEPCAO_PRODUTO.GERAR_CONSISTENCIA_ARMAZENAGEM", gerarConsistenciaArmazenagem);
}

} // namespace kovra::plantdb
