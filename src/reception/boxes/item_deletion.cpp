/*
 * Takes a received item back out of the database, together with the order lot, hook and tag data
 * linked to it. EstornaItemRecepcao is the checked path: it confirms that the reception is open,
 * reads the item's pallet, lets DecidePallet allow, refuse or ask, reopens the pallet if agreed,
 * and then calls ExcluiItemRecepcao. ExcluiItemRecepcao makes none of these checks itself, so a
 * direct caller must have made them. Ids use 0 for "none", and the user's right is a separate
 * query that the reversal does not run.
 */
#include "reception/boxes/item_deletion.h"
#include "platform/db/format.h"

namespace kovra::reception {

namespace {

// Null becomes 0, so a missing id and a stored 0 look the same to callers.
double numero(const db::Value& v) { return v.number().value_or(0); }

std::string texto(const db::Value& v) { return v.isNull() ? std::string{} : db::valueToString(v); }

} // namespace

// The order of steps matters: the order lot is looked up through the item, so the item row is
// deleted last. One transaction covers all the steps, so that an order lot is not removed while
// its item remains. Pass 0 as idGancheira for a box without a hook.
void ExcluiItemRecepcao(db::Session& sessao, double idItem, double idGancheira)
{
    db::Transaction t = sessao.startTransaction();
    const db::Params item{{"ID_ITEM_RECEPCAO_PRODUTO", idItem}};

    // Export-triangular: the box's order lot goes, and the order item is summed again.
    const auto lote =
        sessao.execute("SELECT /*PRG #316*/ R.TIPO_RECEPCAO, IPL.ID_ITEM_PEDIDO_LOTE, IPL.SEQUENCIAL_ITEM_PEDIDO\n"
                       "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IR,\n"
                       "       KOVRA_PCP.LOTE_ENTRADA LE, KOVRA_VEN.ITEM_PEDIDO_LOTE IPL\n"
                       " WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
                       "   AND LE.ID_ITEM_RECEPCAO_PRODUTO = IR.ID_ITEM_RECEPCAO_PRODUTO\n"
                       "   AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE\n"
                       "   AND IR.ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
                       item);
    // A box with no order lot yields no rows, and any reception type other than X leaves the order
    // lot untouched.
    for (const auto& linha : lote.rows) {
        if (texto(linha[0]) != "X")
            continue;
        sessao.execute(
            "DELETE /*PRG #316*/ FROM KOVRA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE",
            {{"ID_ITEM_PEDIDO_LOTE", linha[1]}});
        // Runs after the delete so that the new sum no longer counts the removed lot; the order
        // item key was read beforehand, with the lot still present.
        sessao.execute("BEGIN KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:SEQUENCIAL_ITEM_PEDIDO); END;",
                       {{"SEQUENCIAL_ITEM_PEDIDO", linha[2]}});
    }

    // The hook is not deleted but marked as dismantled, under the database login of the session
    // and with today's date without a time.
    if (idGancheira != 0)
        sessao.execute("UPDATE /*PRG #316*/ KOVRA_PCP.GANCHEIRA\n"
                       "   SET USUARIO_DESMONTAGEM = TRIM(USER), DATA_DESMONTAGEM = TRUNC(SYSDATE)\n"
                       " WHERE ID_GANCHEIRA = :ID_GANCHEIRA",
                       {{"ID_GANCHEIRA", idGancheira}});

    // Every tag of the item's stock boxes: a tag left linked would name a deleted box.
    sessao.execute("UPDATE /*PRG #316*/ KOVRA_PCP.TAG_RFID SET ID_LOTE_ENTRADA = NULL\n"
                   " WHERE ID_LOTE_ENTRADA IN (SELECT LE.ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA LE\n"
                   "                            WHERE LE.ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO)",
                   item);
    sessao.execute("DELETE /*PRG #316*/ FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO\n"
                   " WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
                   item);
    t.commit();
}

PalletDoItem LePalletDoItem(db::Session& sessao, double idItem)
{
    const auto rs = sessao.execute(
        "SELECT /*PRG #316*/ P.SITUACAO, P.ID_PALLET,\n"
        "       NVL((SELECT MAX(PT.ID_PALLET) FROM KOVRA_PCP.PALLET PT\n"
        "             WHERE PT.ID_PALLET <> P.ID_PALLET\n"
        "               AND PT.SEQUENCIAL_PRODUTO = IRP.SEQUENCIAL_PRODUTO\n"
        "               AND PT.ORIGEM = 'R' AND PT.SITUACAO = 'I'\n"
        "               AND NVL(PT.ID_LOTE_DEVOLUCAO, 0) = NVL(P.ID_LOTE_DEVOLUCAO, 0)\n"
        "               AND NVL(PT.ID_RECEPCAO_PRODUTO, 0) = NVL(P.ID_RECEPCAO_PRODUTO, 0)), 0) EXISTE_PALLET_POSTERIOR\n"
        "  FROM KOVRA_PCP.PALLET P, KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP\n"
        " WHERE P.ID_PALLET = IRP.ID_PALLET\n"
        "   AND IRP.ID_ITEM_RECEPCAO_PRODUTO = :P_ID_ITEM_RECEPCAO_PRODUTO",
        {{"P_ID_ITEM_RECEPCAO_PRODUTO", idItem}});
    PalletDoItem p;
    if (rs.rows.empty())
        return p;
    p.temPallet = true;
    p.situacao = texto(rs.rows[0][0]);
    p.idPallet = numero(rs.rows[0][1]);
    p.palletPosterior = numero(rs.rows[0][2]);
    return p;
}

// The order of the tests decides the outcome. No pallet, or one in state I, gives the default
// decision, even if another pallet is open. Next, another open pallet refuses: for pallet 50 in
// state C with pallet 61 open, the message names 61 and no question is asked. With no other open
// pallet, 50 in state C asks whether to reopen it. Any other state, including a null one read as
// empty text, is refused.
DecisaoPallet DecidePallet(const PalletDoItem& p)
{
    const auto id = [](double v) { return db::formatFloat(v); };
    if (!p.temPallet || p.situacao == "I")
        return {};
    if (p.palletPosterior != 0)
        return {DecisaoPallet::Recusa, "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (" +
                                           id(p.palletPosterior) +
                                           ") iniciado. Encerre ou Estorne o mesmo para prosseguir!"};
    if (p.situacao == "C")
        return {DecisaoPallet::PerguntaReabrir,
                "Atenção! Esta operação irá reabrir o Pallet (" + id(p.idPallet) + "). Deseja reabrir ?"};
    return {DecisaoPallet::Recusa, "Atenção! Não é possível estornar esta etiqueta pois o Pallet (" + id(p.idPallet) +
                                       ") está na situação " + p.situacao + "."};
}

// Sets the state without looking at the current one and does not commit; the caller must have gone
// through DecidePallet first and owns the transaction.
void ReabrePallet(db::Session& sessao, double idPallet)
{
    sessao.execute("UPDATE /*PRG #316*/ KOVRA_PCP.PALLET SET SITUACAO = 'I' WHERE ID_PALLET = :ID_PALLET",
                   {{"ID_PALLET", idPallet}});
}

// Refusals and a declined question return before the commit and before any write. reabrir is
// called only when the pallet has to be reopened, and it runs while the transaction is open.
ResultadoEstorno EstornaItemRecepcao(db::Session& sessao, double idItem, double idGancheira,
                                     const std::function<bool(const std::string&)>& reabrir)
{
    db::Transaction t = sessao.startTransaction();
    const auto recepcao = sessao.execute("SELECT R.DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO R,\n"
                                         "       KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I\n"
                                         " WHERE R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO\n"
                                         "   AND I.ID_ITEM_RECEPCAO_PRODUTO = :ID_ITEM_RECEPCAO_PRODUTO",
                                         {{"ID_ITEM_RECEPCAO_PRODUTO", idItem}});
    if (recepcao.rows.empty())
        return {ResultadoEstorno::Recusado, "Operação não permitida! Caixa não localizada!"};
    // A null closing date means that the reception is still open; it is read here again instead of
    // relying on what the caller saw earlier.
    if (!recepcao.rows[0][0].isNull())
        return {ResultadoEstorno::Recusado, "Recepção encerrada!"};

    const auto pallet = LePalletDoItem(sessao, idItem);
    const auto decisao = DecidePallet(pallet);
    if (decisao.acao == DecisaoPallet::Recusa)
        return {ResultadoEstorno::Recusado, decisao.mensagem};
    if (decisao.acao == DecisaoPallet::PerguntaReabrir) {
        if (!reabrir(decisao.mensagem))
            return {ResultadoEstorno::NaoReaberto, {}};
        // Reopening shares the transaction with the deletion, so the pallet is not meant to end up
        // open with the box still on it.
        ReabrePallet(sessao, pallet.idPallet);
    }
    ExcluiItemRecepcao(sessao, idItem, idGancheira);
    t.commit();
    return {};
}

// Only a stored 1 grants the right: a login without an employee row, a null or any other number
// gives false.
bool PermiteEstornarRecepcao(db::Session& sessao)
{
    const auto rs = sessao.execute("SELECT /*PRG#315*/ F.PERMITE_ESTORNAR_RECEPCAO FROM KOVRA_RH.FUNCIONARIO F\n"
                                   " WHERE F.USERNAME = USER");
    return !rs.rows.empty() && numero(rs.rows[0][0]) == 1;
}

} // namespace kovra::reception
