// KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO: the divergence history of a reception (boxes
// missing, boxes in excess, weight differences) and its justification.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

#include <cmath>
#include <set>

namespace kovra::plantdb {

using sqlite::RoutineContext;

namespace {

// One history row waiting to be written. A null member means that side has nothing to show: FALTOU
// has no item and no received weight, SOBROU no expected weight, announcement or order lot. The
// rows are built with positional braces, so the member order must not change without changing
// them.
struct Divergence {
    db::Value idItem, idConsistencia, idItemPedidoLote, sequencialProduto, numeroCaixa, pesoEsperado, pesoRecebido;
    std::string situacao;
};

// Reads a column as null when the row is shorter than expected, instead of indexing past its end.
db::Value val(const std::vector<db::Value>& row, std::size_t i) { return i < row.size() ? row[i] : db::Value(); }

// Joins box and situation, as in "A1|FALTOU", so that a justification covers one kind of
// divergence of a box and not another.
std::string key(const db::Value& caixa, const std::string& situacao)
{
    return (caixa.isText() ? std::get<std::string>(caixa.storage()) : std::string()) + "|" + situacao;
}

// Weights may come back as integer or floating values, and both are accepted; null or text counts
// as 0.
double num(const db::Value& v)
{
    if (v.isInteger())
        return static_cast<double>(std::get<std::int64_t>(v.storage()));
    if (v.isFloat())
        return std::get<double>(v.storage());
    return 0.0;
}

// Works in a fixed order: drop the unjustified rows, note the justified ones that remain, compare
// expected with received boxes, then insert what is not yet justified. Running it again therefore
// replaces the open divergences instead of adding to them.
void geraHistoricoRecepcao(RoutineContext& ctx)
{
    auto id = ctx.number(0);
    if (!id)
        ctx.raiseApplicationError(20060, "Recepção não informada.");
    auto rp = ctx.execute("SELECT TIPO_RECEPCAO, TIPO_DOCUMENTO, NUMERO_ROMANEIO, NUMERO_NOTA_ENTRADA, "
                          "SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA FROM KOVRA_VEN.RECEPCAO_PRODUTO "
                          "WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", *id}});
    if (rp.rows.empty())
        ctx.raiseApplicationError(20061, "Recepção " + numberText(*id) + " não encontrada.");
    const std::string tipoRecepcao = asText(rp, 0);
    const std::string tipoDocumento = asText(rp, 1);

    // Must come before the read below, which takes every row still present as justified. If open
    // rows were left in place, their divergences would be skipped as if already justified.
    ctx.execute(
        "DELETE FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID AND NVL(JUSTIFICADO, 0) = 0",
        {{"ID", *id}});
    std::set<std::string> justified;
    for (const auto& row : ctx.execute("SELECT NUMERO_CAIXA, SITUACAO FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO "
                                       "WHERE ID_RECEPCAO_PRODUTO = :ID",
                                       {{"ID", *id}})
                               .rows)
        justified.insert(key(row[0], row[1].isText() ? std::get<std::string>(row[1].storage()) : ""));

    // The boxes the reception should hold, each as (box, product, expected weight, announced box,
    // order lot).
    std::string expected;
    // Set for stock returns alone; for announced boxes a different weight is not recorded as a
    // divergence.
    bool weightsCount = false;
    // This 'N' is a reception type and is tested first; the 'N' in the next branch is a document
    // type. A stock return therefore ignores its document type.
    if (tipoRecepcao == "N") {
        // Stock return: the boxes shipped on the cancelled invoice, each with the weight it left with
        // (its shipped weight when it was weighed again on shipping).
        weightsCount = true;
        // Goes from the reception through its outgoing invoice and that invoice's order to the
        // order lots and their boxes. Both queries must return the same five columns in the same
        // order, because the comparison reads them by position; the announced box is null here.
        expected = "SELECT LE.NUMERO_CAIXA, LE.SEQUENCIAL_PRODUTO, NVL(LE.PESO_EXPEDIDO, LE.PESO) PESO, "
                   "NULL ID_CONSISTENCIA_ITEM_RECEPCAO, IPL.ID_ITEM_PEDIDO_LOTE "
                   "FROM KOVRA_VEN.RECEPCAO_PRODUTO RP "
                   "JOIN KOVRA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA "
                   "JOIN KOVRA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO "
                   "JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
                   "JOIN KOVRA_PCP.LOTE_ENTRADA LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE "
                   "WHERE RP.ID_RECEPCAO_PRODUTO = :ID";
    } else if (tipoDocumento == "R" || tipoDocumento == "N") {
        // Announced boxes of the shipping list or of the entry invoice, for this company.
        expected = "SELECT C.NUMERO_CAIXA, C.SEQUENCIAL_PRODUTO, C.PESO, C.ID_CONSISTENCIA_ITEM_RECEPCAO, "
                   "NULL ID_ITEM_PEDIDO_LOTE "
                   "FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C, KOVRA_VEN.RECEPCAO_PRODUTO RP "
                   "WHERE RP.ID_RECEPCAO_PRODUTO = :ID AND NVL(C.CANCELADO, 0) = 0 "
                   "AND (C.CODIGO_EMPRESA_DESTINO IS NULL OR C.CODIGO_EMPRESA_DESTINO = RP.CODIGO_EMPRESA) AND ";
        // A shipping list is matched by its number. An entry invoice is matched by the
        // announcement's document number, or by its outgoing invoice number when the former is
        // null.
        expected += tipoDocumento == "R" ? "C.SEQUENCIAL_ROMANEIO = RP.NUMERO_ROMANEIO"
                                         : "NVL(C.NUMERO_DOCUMENTO, C.NUMERO_NOTA_SAIDA) = RP.NUMERO_NOTA_ENTRADA";
    }

    std::vector<Divergence> found;
    // When no rule says what to expect, nothing is compared. Otherwise every received box would
    // come out as SOBROU. The unjustified rows have been deleted by then all the same.
    if (!expected.empty()) {
        const db::Params byId{{"ID", *id}};
        const auto exp = ctx.execute(expected, byId).rows;
        const auto items = ctx.execute("SELECT ID_ITEM_RECEPCAO_PRODUTO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO "
                                       "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                                       byId)
                               .rows;
        // The last of `rows` whose column `col` holds the box.
        auto withBox = [](const auto& rows, std::size_t col, const db::Value& caixa) {
            // Points into the rows passed in, so it is valid only while they live; null means the
            // box is not there. If a box occurs twice, the later row overwrites the earlier match.
            const std::vector<db::Value>* match = nullptr;
            for (const auto& r : rows)
                if (r[col] == caixa)
                    match = &r;
            return match;
        };
        // First direction: each expected box is either missing or, on stock returns, compared by
        // weight. The tolerance absorbs rounding: 12.5 against 12.5004 passes, 12.5 against 12.501
        // is recorded. A null weight compares as 0.
        for (const auto& e : exp) {
            const auto* i = withBox(items, 1, e[0]);
            if (!i)
                found.push_back({{}, e[3], e[4], e[1], e[0], e[2], {}, "FALTOU"});
            else if (weightsCount && std::fabs(num(val(*i, 3)) - num(e[2])) > 0.0005)
                found.push_back({val(*i, 0), e[3], e[4], e[1], e[0], e[2], val(*i, 3), "DIFERENÇA PESO"});
        }
        // Second direction: received boxes that were not expected. Neither loop can find the
        // other's cases, so both are needed.
        for (const auto& i : items)
            if (!withBox(exp, 0, i[1]))
                found.push_back({i[0], {}, {}, i[2], i[1], {}, i[3], "SOBROU"});
    }

    // A justified divergence still has its row in the table, so inserting it again would bring it
    // back as open. If "A1|FALTOU" is justified and A1 has since arrived with another weight,
    // "A1|DIFERENÇA PESO" is still inserted.
    for (const auto& d : found) {
        if (justified.count(key(d.numeroCaixa, d.situacao)))
            continue;
        // Drawn after the skip, so justified divergences use up no sequence number.
        auto seq = ctx.execute("SELECT KOVRA_VEN.SQ_HISTORICO_RECEPCAO_PRODUTO.NEXTVAL ID FROM DUAL");
        ctx.execute(
            "INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
            "ID_ITEM_RECEPCAO_PRODUTO, ID_CONSISTENCIA_ITEM_RECEPCAO, ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_PRODUTO, "
            "NUMERO_CAIXA, SITUACAO, PESO_ESPERADO, PESO_RECEBIDO, JUSTIFICADO, DATA_CRIACAO) "
            "VALUES (:H, :ID, :ITEM, :CONS, :IPL, :SEQ, :CAIXA, :SIT, :PE, :PR, 0, SYSDATE)",
            {{"H", cell(seq)},
             {"ID", *id},
             {"ITEM", d.idItem},
             {"CONS", d.idConsistencia},
             {"IPL", d.idItemPedidoLote},
             {"SEQ", d.sequencialProduto},
             {"CAIXA", d.numeroCaixa},
             {"SIT", d.situacao},
             {"PE", d.pesoEsperado},
             {"PR", d.pesoRecebido}});
    }
}

// Takes the text as its argument but the rows from KOVRA.CLAUSULA_IN, so the caller must fill key
// 1 of that table first. The entries are not removed here.
void justificar(RoutineContext& ctx)
{
    auto texto = ctx.text(0);
    // Text made up of spaces, tabs or line breaks alone counts as missing.
    if (!texto || texto->find_first_not_of(" \t\r\n") == std::string::npos)
        ctx.raiseApplicationError(20062, "Informe a justificativa.");
    auto n = ctx.execute("SELECT COUNT(1) N FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1");
    if (asInt(n) == 0)
        ctx.raiseApplicationError(20063, "Nenhuma divergência selecionada.");
    const std::string user = sessionUser(ctx);
    // The last condition protects rows that are already justified: they keep their first text,
    // date and user, and selecting them again raises no error.
    ctx.execute("UPDATE KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO SET JUSTIFICADO = 1, JUSTIFICATIVA = :J, "
                "DATA_JUSTIFICATIVA = SYSDATE, USUARIO_JUSTIFICATIVA = :U "
                "WHERE ID_HISTORICO_RECEPCAO_PRODUTO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1) "
                "AND NVL(JUSTIFICADO, 0) = 0",
                {{"J", *texto}, {"U", user}});
}

// Acts on the whole reception, not on a selection. The rows then count as open, so the next
// geraHistoricoRecepcao deletes them and writes back only the divergences that still exist.
void desfazerJustificar(RoutineContext& ctx)
{
    auto id = ctx.number(0);
    if (!id)
        ctx.raiseApplicationError(20060, "Recepção não informada.");
    auto rp = ctx.execute("SELECT DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                          {{"ID", *id}});
    if (rp.rows.empty())
        ctx.raiseApplicationError(20061, "Recepção " + numberText(*id) + " não encontrada.");
    // A filled closing date blocks the change; the closing has to be undone first.
    if (!isNull(rp, 0))
        ctx.raiseApplicationError(20064, "Recepção " + numberText(*id) +
                                             " encerrada: desfaça o encerramento antes de desfazer as justificativas.");
    ctx.execute("UPDATE KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO SET JUSTIFICADO = 0, JUSTIFICATIVA = NULL, "
                "DATA_JUSTIFICATIVA = NULL, USUARIO_JUSTIFICATIVA = NULL WHERE ID_RECEPCAO_PRODUTO = :ID",
                {{"ID", *id}});
}

} // namespace

// Makes the three handlers callable by name. A normal sequence is to generate, then justify;
// undoing the justifications leads back to the generated state.
void registerHistoryRoutines(sqlite::RoutineRegistry& r)
{
    // Rebuilds a reception's unjustified divergences: FALTOU, SOBROU and (stock returns) DIFERENÇA PESO.
    r.addProcedure("KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO.GERA_HISTORICO_RECEPCAO", geraHistoricoRecepcao);
    // Justifies the divergences listed under key 1 of KOVRA.CLAUSULA_IN with the given text.
    r.addProcedure("KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO.JUSTIFICAR", justificar);
    // Clears every justification of an open reception; ORA-20064 for a closed one.
    r.addProcedure("KOVRA_VEN.PKG_HISTORICO_RECEPCAO_PRODUTO.DESFAZER_JUSTIFICAR", desfazerJustificar);
}

} // namespace kovra::plantdb
