// Stock routines that the reception windows' item deletion, reversal, material weighing and
// pallet addressing call: pallet addresses, order-item totals, received materials.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

namespace kovra::plantdb {

using sqlite::RoutineContext;

namespace {

// ---- KOVRA_PCP.PKG_PALLET.ALOCAR_PALLET / DESALOCAR_PALLET -------------------------------
// An address (KOVRA_MAT.ENDERECO_ALMOXARIFADO) of type 'U' holds one pallet, 'C' at most
// NUMERO_POSICOES pallets, 'L' any number; 'B' in SITUACAO blocks it.

void alocarPallet(RoutineContext& ctx)
{
    // The address is optional at this point: it is checked on the next lines, and the later
    // dereferences of it rely on those checks having passed.
    auto idEndereco = ctx.number(1);
    const double idCamara = ctx.number(2).value_or(0); // 0, like null: the address's own chamber
    // The missing address is reported here only when a pallet was given; without a pallet, control
    // goes on to palletOf.
    if (ctx.number(0) && !idEndereco)
        ctx.raiseApplicationError(20080, "Endereço não informado.");
    // The result is read by position: column 0 is the address the pallet has now, column 1 its
    // product, which the mixing check binds further down.
    const auto [idPallet, pallet] = palletOf(ctx, 0, "ID_ENDERECO_ALMOXARIFADO, SEQUENCIAL_PRODUTO");
    // A pallet is never moved directly from one address to another. It has to go through
    // desalocarPallet first, which sets this column back to null.
    if (!isNull(pallet, 0))
        ctx.raiseApplicationError(20049, "Pallet " + numberText(idPallet) + " já está endereçado.");
    // The NVL defaults decide how an incomplete address behaves: no ATIVO means inactive, no
    // SITUACAO means not blocked, no TIPO_ENDERECO means any number of pallets, and no
    // PERMITE_MISTURAR_PRODUTOS means no mixing. A null NUMERO_POSICOES becomes 0, so an address
    // of type 'C' then refuses every pallet.
    auto e = ctx.execute("SELECT NVL(ATIVO, 0), NVL(SITUACAO, 'L'), NVL(TIPO_ENDERECO, 'L'), NVL(ALOCADO, 0), "
                         "NVL(NUMERO_POSICOES, 0), NVL(PERMITE_MISTURAR_PRODUTOS, 0), ID_CAMARA, BUSCA "
                         "FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = :E",
                         {{"E", *idEndereco}});
    // An unknown and an inactive address share one refusal, which shows the id because there may
    // be no row to take BUSCA from.
    if (e.rows.empty() || asInt(e, 0) != 1)
        ctx.raiseApplicationError(20081, "Endereço " + numberText(*idEndereco) + " não cadastrado ou inativo.");
    const std::string busca = asText(e, 7);
    if (asText(e, 1) == "B")
        ctx.raiseApplicationError(20082, "Endereço " + busca + " está bloqueado.");
    // The chambers are compared only when both are known; an address without a chamber accepts the
    // one requested.
    if (idCamara != 0 && !isNull(e, 6) && asDouble(e, 6) != idCamara)
        ctx.raiseApplicationError(20083, "Endereço " + busca + " não pertence à câmara " + numberText(idCamara) + ".");
    // One query counts the pallets on the address and those with another product. With products 7,
    // 7 and 9 there and a new pallet of product 7, it gives 3 and 1. A null product never compares
    // equal, so it falls into ELSE and counts as different.
    auto there = ctx.execute("SELECT COUNT(1), SUM(CASE WHEN SEQUENCIAL_PRODUTO = :S THEN 0 ELSE 1 END) "
                             "FROM KOVRA_PCP.PALLET WHERE ID_ENDERECO_ALMOXARIFADO = :E",
                             {{"S", cell(pallet, 1)}, {"E", *idEndereco}});
    const auto ocupadas = asInt(there, 0);
    const std::string tipo = asText(e, 2);
    // Type 'U' looks at the ALOCADO flag as well as the count, so a flag of 1 refuses the pallet
    // even when no pallet row points to the address.
    if (tipo == "U" && (ocupadas > 0 || asInt(e, 3) == 1))
        ctx.raiseApplicationError(20084, "Endereço " + busca + " já está ocupado.");
    // With NUMERO_POSICOES 4, a pallet still enters when 3 are there and is refused when 4 are.
    if (tipo == "C" && ocupadas >= asInt(e, 4))
        ctx.raiseApplicationError(20085, "Endereço " + busca + " não tem posição livre.");
    // On an empty address the SUM above is null, so the count is tested first and the sum is not
    // read.
    if (ocupadas > 0 && asInt(e, 5) == 0 && asInt(there, 1) > 0)
        ctx.raiseApplicationError(20086, "Endereço " + busca + " não permite misturar produtos.");
    // The requested chamber wins over the address's own. If neither exists the value is null, and
    // the NVL in both updates keeps the chamber already stored.
    db::Value camara = idCamara != 0 ? db::Value(idCamara) : cell(e, 6);
    ctx.execute(
        "UPDATE KOVRA_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = :E, ID_CAMARA = NVL(:C, ID_CAMARA) WHERE ID_PALLET = :P",
        {{"E", *idEndereco}, {"C", camara}, {"P", idPallet}});
    // The boxes carry their own copy of address and chamber, so they must change together with the
    // pallet.
    ctx.execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ENDERECO_ALMOXARIFADO = :E, ID_CAMARA = NVL(:C, ID_CAMARA) "
                "WHERE ID_PALLET = :P",
                {{"E", *idEndereco}, {"C", camara}, {"P", idPallet}});
    // The flag is set for every address type, although only type 'U' tests it above.
    ctx.execute("UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET ALOCADO = 1 WHERE ID_ENDERECO_ALMOXARIFADO = :E",
                {{"E", *idEndereco}});
}

// Reverses alocarPallet for the address alone: ID_CAMARA stays as it was on the pallet and its
// boxes.
void desalocarPallet(RoutineContext& ctx)
{
    const auto [idPallet, pallet] = palletOf(ctx, 0, "ID_ENDERECO_ALMOXARIFADO");
    if (isNull(pallet, 0))
        ctx.raiseApplicationError(20087, "Pallet " + numberText(idPallet) + " não está endereçado.");
    // Taken before the updates, because the last statement needs the address after the pallet no
    // longer holds it.
    const db::Value endereco = cell(pallet, 0);
    ctx.execute("UPDATE KOVRA_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = NULL WHERE ID_PALLET = :P", {{"P", idPallet}});
    ctx.execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ENDERECO_ALMOXARIFADO = NULL WHERE ID_PALLET = :P",
                {{"P", idPallet}});
    // This must run after the pallet's address is cleared, or NOT EXISTS would find this same
    // pallet and the flag would stay 1. An address with three pallets keeps the flag until the
    // third one leaves.
    ctx.execute("UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET ALOCADO = 0 WHERE ID_ENDERECO_ALMOXARIFADO = :E "
                "AND NOT EXISTS (SELECT 1 FROM KOVRA_PCP.PALLET WHERE ID_ENDERECO_ALMOXARIFADO = :E)",
                {{"E", endereco}});
}

// ---- KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO ---------------------------------

void atualizaItemPedido(RoutineContext& ctx)
{
    auto item = ctx.number(0);
    if (!item)
        ctx.raiseApplicationError(20090, "Item do pedido não informado.");
    // Both totals are summed anew from the lots instead of being adjusted, so repeating the call
    // changes nothing. Lots of 10 and 5 give 15, and an item without lots gets 0, not null.
    updateOrRaise(ctx,
                  "UPDATE KOVRA_VEN.ITEM_PEDIDO SET "
                  "QUANTIDADE_ATENDIDA = (SELECT NVL(SUM(QUANTIDADE), 0) FROM KOVRA_VEN.ITEM_PEDIDO_LOTE L "
                  "WHERE L.SEQUENCIAL_ITEM_PEDIDO = :I), "
                  "PESO_ATENDIDO = (SELECT NVL(SUM(PESO), 0) FROM KOVRA_VEN.ITEM_PEDIDO_LOTE L "
                  "WHERE L.SEQUENCIAL_ITEM_PEDIDO = :I) "
                  "WHERE SEQUENCIAL_ITEM_PEDIDO = :I",
                  {{"I", *item}}, 20091, "Item do pedido " + numberText(*item) + " não cadastrado.");
}

// ---- KOVRA_VEN.PKG_ITEM_RECEPCAO_MATERIAL.INCLUIR ----------------------------------------

void incluirMaterial(RoutineContext& ctx)
{
    auto recepcao = ctx.number(0);
    auto material = ctx.number(1);
    auto peso = ctx.number(2);
    // A missing quantity is stored as 0, whereas a missing weight is refused below.
    const double quantidade = ctx.number(3).value_or(0.0);
    auto forma = ctx.text(4);
    // The null test comes first so that the query binds only a given id; a missing and an unknown
    // reception raise the same error.
    if (!recepcao || asInt(ctx.execute("SELECT COUNT(1) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R",
                                       {{"R", *recepcao}})) == 0)
        ctx.raiseApplicationError(20070, "Recepção não encontrada.");
    // The message is built for a null code too, hence the conditional around numberText.
    if (!material || asInt(ctx.execute("SELECT COUNT(1) FROM KOVRA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M",
                                       {{"M", *material}})) == 0)
        ctx.raiseApplicationError(20071, "Material " + (material ? numberText(*material) : std::string()) +
                                             " não cadastrado.");
    if (!peso || *peso <= 0)
        ctx.raiseApplicationError(20072, "Peso do material deve ser maior que zero.");
    // Zero is accepted, since it is also what a missing quantity becomes.
    if (quantidade < 0)
        ctx.raiseApplicationError(20073, "Quantidade do material não pode ser negativa.");
    // The id is drawn after all the checks, so refused input uses up no sequence number.
    auto id = ctx.execute("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_MATERIAL.NEXTVAL FROM DUAL");
    ctx.execute(
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, "
        "PESO, QUANTIDADE, FORMA_ENTRADA, USUARIO, DATA_CRIACAO) "
        "VALUES (:ID, :R, :M, :P, :Q, :F, USER, SYSDATE)",
        {{"ID", cell(id)},
         {"R", *recepcao},
         {"M", *material},
         {"P", *peso},
         {"Q", quantidade},
         {"F", forma ? db::Value(*forma) : db::Value()}});
}

} // namespace

// The handlers have internal linkage, so they are reached through the names given here, and
// changing a name breaks the calls made by it.
void registerStockRoutines(sqlite::RoutineRegistry& r)
{
    // Puts a pallet (and its boxes) into a storage address (cold room null or 0: the address's own);
    // ORA-20040..20049, 20080..20086 refusals.
    r.addProcedure("KOVRA_PCP.PKG_PALLET.ALOCAR_PALLET", alocarPallet);
    // Takes a pallet (and its boxes) out of its address; ORA-20087 when it has none.
    r.addProcedure("KOVRA_PCP.PKG_PALLET.DESALOCAR_PALLET", desalocarPallet);
    // Recomputes an order item's served quantity and weight from its lots.
    r.addProcedure("KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO", atualizaItemPedido);
    // Records a weighed material of a reception; ORA-20070..20073 on bad input.
    r.addProcedure("KOVRA_VEN.PKG_ITEM_RECEPCAO_MATERIAL.INCLUIR", incluirMaterial);
}

} // namespace kovra::plantdb
