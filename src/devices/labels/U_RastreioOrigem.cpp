/*
 * Weighs the boxes linked to one traced reception item in a single grouped query and turns its row
 * into received, produced and remaining weight.
 */
#include "devices/labels/U_RastreioOrigem.h"

#include "platform/db/format.h"
#include "platform/db/session.h"

namespace kovra::devices {

// A box with a reception item counts only as received, even when it also has a production order,
// so no weight lands in both sums. The left join keeps an item that has no boxes yet, with both
// sums 0.
TRastreioOrigem RetornaRastreioOrigem(db::Session& sessao, double idRastreioOrigem)
{
    // Received: boxes of the item that came in with a reception item; produced: boxes of a
    // production order drawn from it that were not returned.
    auto rs = sessao.execute(
        "SELECT r.ID_RECEPCAO_PRODUTO, r.DATA_RECEPCAO, i.ID_RECEPCAO_ITEM_RASTREADO, "
        "NVL(SUM(CASE WHEN l.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN l.PESO END), 0) RECEBIDO, "
        "NVL(SUM(CASE WHEN l.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND l.ID_TABELA_PCP IS NOT NULL "
        "AND l.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN l.PESO END), 0) PRODUZIDO, MAX(pr.UNIDADE_MEDIDA) UNIDADE "
        "FROM KOVRA_PCP.RECEPCAO_ITEM_RASTREADO i "
        "JOIN KOVRA_VEN.RECEPCAO_PRODUTO r ON r.ID_RECEPCAO_PRODUTO = i.ID_RECEPCAO_PRODUTO "
        "JOIN KOVRA_VEN.PRODUTO pr ON pr.SEQUENCIAL_PRODUTO = i.SEQUENCIAL_PRODUTO "
        "LEFT JOIN KOVRA_PCP.LOTE_ENTRADA l ON l.ID_RASTREIO_ORIGEM = i.ID_RECEPCAO_ITEM_RASTREADO "
        "WHERE i.ID_RECEPCAO_ITEM_RASTREADO = :ID AND NVL(i.IGNORAR_RECEPCAO, 0) = 0 "
        "GROUP BY r.ID_RECEPCAO_PRODUTO, r.DATA_RECEPCAO, i.ID_RECEPCAO_ITEM_RASTREADO",
        {{"ID", idRastreioOrigem}});
    TRastreioOrigem o;
    // Grouping by the item's id gives at most one row; an unknown item or one with
    // IGNORAR_RECEPCAO set gives none.
    if (rs.rows.empty())
        return o;
    // Columns are read by position, so the select list and these indexes must change together.
    const auto& r = rs.rows[0];
    o.idOrdemRecebimento = r[0].number().value_or(0);
    o.dataRecebimento = db::DateTime{r[1].number().value_or(0)};
    o.idRastreioOrigem = r[2].number().value_or(0);
    o.pesoRecepcionado = r[3].number().value_or(0);
    o.pesoProduzido = r[4].number().value_or(0);
    // Not clamped at zero: 500 received and 520 produced give -20.
    o.saldoProduzir = o.pesoRecepcionado - o.pesoProduzido;
    o.unidadeMedida = db::valueToString(r[5]);
    return o;
}

} // namespace kovra::devices
