// Routines the label job calls: the movement of a reprocessed box, the deletion of the box of a
// label that could not be printed, the shelf slot of a box and its slaughter lots.
#include "devices/label_blocks.h"
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"
#include "platform/db/format.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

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
        auto rs = ctx.execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :N", {{"N", numero}});
        if (rs.rows.empty())
            ctx.raiseApplicationError(-20001, "Caixa " + db::valueToString(numero) + " não encontrada.");
        if (rs.rows.size() > 1)
            ctx.raiseApplicationError(-20001, "Caixa " + db::valueToString(numero) + " encontrada mais de uma vez.");
        lote = rs.rows[0][0];
    }
    // The shelves of the kind: fixed program text, never data.
    const std::string daClasse = tipo == "P" ? " AND P.SEQUENCIAL_PRODUTO = :PRODUTO" : " AND P.SEQUENCIAL_PRODUTO IS NULL";
    const db::Params produto = tipo == "P" ? db::Params{{"PRODUTO", ctx.param("SEQUENCIAL_PRODUTO")}} : db::Params{};
    auto slots = ctx.execute("SELECT I.ID_ITEM_PRATELEIRA, I.ORDEM, I.ID_LOTE_ENTRADA, P.NUMERO_PRATELEIRA, P.CORREDOR "
                             "FROM KOVRA_PCP.PRATELEIRA P, KOVRA_PCP.ITEM_PRATELEIRA I "
                             "WHERE I.ID_PRATELEIRA = P.ID_PRATELEIRA" + daClasse,
                             produto);
    struct Slot {
        double id, ordem, numero;
        std::string corredor;
        bool livre;
    };
    std::vector<Slot> todos;
    todos.reserve(slots.rows.size());
    for (const auto& r : slots.rows)
        todos.push_back({r[0].number().value_or(0), r[1].number().value_or(0), r[3].number().value_or(0),
                         db::valueToString(r[4]), r[2].isNull()});

    // Full: the last slot (greatest id) of some shelf number holds a box.
    std::map<double, const Slot*> ultimo;  // per shelf number
    std::map<double, double> menorLivre;   // smallest free order per shelf number
    double maiorOcupada = 0;
    for (const Slot& s : todos) {
        auto [it, novo] = ultimo.try_emplace(s.numero, &s);
        if (!novo && s.id > it->second->id)
            it->second = &s;
        if (s.livre) {
            auto [m, primeiro] = menorLivre.try_emplace(s.numero, s.ordem);
            if (!primeiro)
                m->second = std::min(m->second, s.ordem);
        } else {
            maiorOcupada = std::max(maiorOcupada, s.ordem);
        }
    }
    const bool cheia = std::any_of(ultimo.begin(), ultimo.end(), [](const auto& u) { return !u.second->livre; });
    const Slot* alvo = nullptr;
    auto antes = [](const Slot& a, const Slot& b) {
        return std::tie(a.corredor, a.numero, a.ordem, a.id) < std::tie(b.corredor, b.numero, b.ordem, b.id);
    };
    for (const Slot& s : todos) {
        if (!s.livre)
            continue;
        const bool serve = cheia ? s.ordem == menorLivre[s.numero] : s.ordem == maiorOcupada + 1;
        if (serve && (!alvo || antes(s, *alvo)))
            alvo = &s;
    }
    if (!alvo)
        return {};
    auto r = ctx.execute("UPDATE KOVRA_PCP.ITEM_PRATELEIRA SET ID_LOTE_ENTRADA = :LOTE "
                         "WHERE ID_ITEM_PRATELEIRA = :ITEM AND ID_LOTE_ENTRADA IS NULL",
                         {{"LOTE", lote}, {"ITEM", alvo->id}});
    if (r.rowsAffected == 0)
        ctx.raiseApplicationError(-20001, "Posição de prateleira " + db::formatFloat(alvo->id) + " já ocupada.");
    return db::Value(alvo->id);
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
