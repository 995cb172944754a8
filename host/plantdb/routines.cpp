// Package routines of the plant database: the procedures and functions of the shell (company,
// rights, error wording, accounting inconsistencies) and of the road of one received box.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"
#include "platform/text/text.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace kovra::plantdb {

using sqlite::RoutineContext;
using sqlite::RoutineRegistry;

namespace {

// ---- KOVRA.PKG_KOVRA ---------------------------------------------------------------------

void setEmpresa(RoutineContext& ctx)
{
    auto empresa = ctx.integer(0);
    if (!empresa)
        ctx.raiseApplicationError(20001, "Empresa não informada.");
    auto r = ctx.execute("SELECT COUNT(1) N FROM KOVRA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", *empresa}});
    if (asInt(r) == 0)
        ctx.raiseApplicationError(20002, "Empresa " + std::to_string(*empresa) + " não cadastrada.");
    ctx.setPackageVariable("PKG_KOVRA.V_EMPRESA", db::Value(*empresa));
}

db::Value getEmpresa(RoutineContext& ctx) { return ctx.packageVariable("PKG_KOVRA.V_EMPRESA"); }

// Rights of the session's user: 1 = denied; a user without a rights row may do everything.
db::Value userRight(RoutineContext& ctx, const char* column)
{
    const std::string user = sessionUser(ctx);
    auto r = ctx.execute(
        std::string("SELECT NVL(") + column + ", 0) V FROM KOVRA.PERMISSAO_USUARIO WHERE USERNAME = :U", {{"U", user}});
    if (r.rows.empty())
        return db::Value(std::int64_t{0});
    return db::Value(asInt(r) == 1 ? std::int64_t{1} : std::int64_t{0});
}

// ---- KOVRA.PERMISSAO_EMPRESA -------------------------------------------------------------

db::Value permissaoEmpresa(RoutineContext& ctx)
{
    auto empresa = ctx.integer(0);
    if (!empresa)
        return db::Value(std::int64_t{0});
    auto exists = ctx.execute("SELECT COUNT(1) N FROM KOVRA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", *empresa}});
    if (asInt(exists) == 0)
        return db::Value(std::int64_t{0});
    const std::string user = sessionUser(ctx);
    auto rows = ctx.execute("SELECT COUNT(1) N, SUM(CASE WHEN CODIGO_EMPRESA = :E THEN 1 ELSE 0 END) S "
                            "FROM KOVRA.USUARIO_EMPRESA WHERE USERNAME = :U",
                            {{"E", *empresa}, {"U", user}});
    const auto total = asInt(rows, 0);
    const auto mine = asInt(rows, 1);
    return db::Value(std::int64_t{total == 0 || mine > 0 ? 1 : 0});
}

// ---- KOVRA.RETIRA_ENTER_FINAL ------------------------------------------------------------

db::Value retiraEnterFinal(RoutineContext& ctx)
{
    auto t = ctx.text(0);
    if (!t)
        return {};
    std::string s = *t;
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s.empty() ? db::Value() : db::Value(s);
}

// ---- KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL ----------------------------------------------
// An accounting posting that fails leaves its inconsistencies in the session variable
// PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES, one per line: empresa;especie;documento;chave;descrição.

void gravaInconsistencia(RoutineContext& ctx)
{
    auto pending = ctx.packageVariable("PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES");
    if (!pending.isText())
        return;
    std::string all = std::get<std::string>(pending.storage());
    std::size_t pos = 0;
    while (pos < all.size()) {
        auto end = all.find('\n', pos);
        std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? all.size() : end + 1;
        if (line.empty())
            continue;
        std::vector<std::string> f;
        std::size_t p = 0;
        for (int i = 0; i < 4; ++i) {
            auto q = line.find(';', p);
            if (q == std::string::npos)
                ctx.raiseApplicationError(20050, "Inconsistência contábil mal formada: " + line);
            f.push_back(line.substr(p, q - p));
            p = q + 1;
        }
        f.push_back(line.substr(p));
        ctx.execute("INSERT INTO KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                    "(CODIGO_EMPRESA, DATA, ESPECIE, DOCUMENTO, CHAVE, DESCRICAO_ERRO) "
                    "VALUES (:EMPRESA, SYSDATE, :ESPECIE, :DOCUMENTO, :CHAVE, :DESCRICAO)",
                    {{"EMPRESA", f[0]}, {"ESPECIE", f[1]}, {"DOCUMENTO", f[2]}, {"CHAVE", f[3]}, {"DESCRICAO", f[4]}});
    }
}

void zeraInconsistencia(RoutineContext& ctx)
{
    ctx.setPackageVariable("PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES", db::Value());
}

// ---- KOVRA_VEN.PESO_BRUTO_PRODUTO ---------------------------------------------------------
// Gross packing weight (kg) of a number of pieces and boxes of a product: every box weighs its
// packaging (EMBALAGEM.PESO), every piece its plastic wrap when the packaging uses one.

db::Value pesoBrutoProduto(RoutineContext& ctx)
{
    auto seq = ctx.number(0);
    if (!seq)
        return {};
    const double pecas = ctx.number(2).value_or(0.0);
    const double caixas = ctx.number(3).value_or(0.0);
    auto r = ctx.execute("SELECT NVL(E.PESO, 0) PESO, NVL(E.UTILIZA_EMBALAGEM_PLASTICA, 0) PLASTICA, "
                         "NVL(E.PESO_EMBALAGEM_PLASTICA, 0) PESO_PLASTICA "
                         "FROM KOVRA_VEN.PRODUTO P LEFT JOIN KOVRA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM "
                         "WHERE P.SEQUENCIAL_PRODUTO = :S",
                         {{"S", *seq}});
    if (r.rows.empty())
        return {};
    const double caixa = asDouble(r, 0);
    const double plastico = asInt(r, 1) == 1 ? asDouble(r, 2) : 0.0;
    return db::Value(caixas * caixa + pecas * plastico);
}

// ---- KOVRA_VEN.PKG_LAYOUT_EXP -------------------------------------------------------------

void setarDataUtilizacao(RoutineContext& ctx)
{
    auto id = ctx.number(0);
    if (!id)
        ctx.raiseApplicationError(20020, "Layout Etiqueta não informado.");
    updateOrRaise(ctx, "UPDATE KOVRA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = SYSDATE WHERE ID_LAYOUT_EXP = :ID",
                  {{"ID", *id}}, 20021, "Layout Etiqueta (" + numberText(*id) + ") não localizado.");
}

// ---- KOVRA_PCP.PKG_PARAMETRO_BALANCA_ITEM -----------------------------------------------

void setarPortaSerialBalanca(RoutineContext& ctx)
{
    auto id = ctx.number(0);
    auto porta = ctx.text(1);
    if (!id)
        ctx.raiseApplicationError(20030, "Item da balança não informado.");
    const std::string p = text::upperAscii(porta.value_or(""));
    static const std::regex com("COM([1-9][0-9]?)");
    std::smatch m;
    if (!std::regex_match(p, m, com) || std::stoi(m[1].str()) > 20)
        ctx.raiseApplicationError(20031, "Porta serial inválida: " + porta.value_or("") + ".");
    updateOrRaise(ctx,
                  "UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET PORTA = :PORTA WHERE ID_PARAMETRO_BALANCA_ITEM = :ID",
                  {{"PORTA", p}, {"ID", *id}}, 20032, "Item da balança (" + numberText(*id) + ") não localizado.");
}

// ---- KOVRA_PCP.PKG_PALLET -----------------------------------------------------------------

void adicionaCaixaPallet(RoutineContext& ctx)
{
    auto idCamara = ctx.number(1);
    auto idLote = ctx.number(2);
    if (ctx.number(0) && !idLote)
        ctx.raiseApplicationError(20041, "Caixa não informada.");
    const auto [idPallet, pallet] = palletOf(ctx, 0, "SITUACAO, SEQUENCIAL_PRODUTO, ID_CAMARA, NVL(TIPO, 'N') TIPO");
    if (asText(pallet, 0) == "C")
        ctx.raiseApplicationError(20043, "Pallet " + numberText(idPallet) + " está fechado.");
    auto box =
        ctx.execute("SELECT SEQUENCIAL_PRODUTO, ID_PALLET, NVL(CANCELADO, 0) CANCELADO, NVL(EXPEDIDO, 0) EXPEDIDO, "
                    "NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :L",
                    {{"L", *idLote}});
    if (box.rows.empty())
        ctx.raiseApplicationError(20044, "Caixa (lote " + numberText(*idLote) + ") não cadastrada.");
    const std::string caixa = asText(box, 4);
    if (asInt(box, 2) == 1)
        ctx.raiseApplicationError(20045, "Caixa " + caixa + " está cancelada.");
    if (asInt(box, 3) == 1)
        ctx.raiseApplicationError(20046, "Caixa " + caixa + " já foi expedida.");
    if (!isNull(box, 1) && asDouble(box, 1) != idPallet)
        ctx.raiseApplicationError(20047, "Caixa " + caixa + " já está no pallet " + numberText(asDouble(box, 1)) + ".");
    // A single-product pallet (type N) takes its product and the products listed as similar to it;
    // a mixed pallet takes any.
    if (asText(pallet, 3) == "N" && !isNull(pallet, 1) && !isNull(box, 0) && asDouble(pallet, 1) != asDouble(box, 0)) {
        auto similar = ctx.execute("SELECT COUNT(1) N FROM KOVRA_VEN.PRODUTO_SIMILAR_PALLET "
                                   "WHERE SEQUENCIAL_PRODUTO = :P AND SEQUENCIAL_PRODUTO_FILHO = :F",
                                   {{"P", asDouble(pallet, 1)}, {"F", asDouble(box, 0)}});
        if (asInt(similar) == 0)
            ctx.raiseApplicationError(20048, "O produto da caixa " + caixa + " é diferente do produto do pallet " +
                                                 numberText(idPallet) + ".");
    }
    db::Value camara = idCamara ? db::Value(*idCamara) : db::Value();
    // The box takes the given cold room, else the pallet's, else keeps its own.
    db::Value palletCamara = cell(pallet, 2);
    ctx.execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_PALLET = :P, ID_CAMARA = COALESCE(:C, :PC, ID_CAMARA) "
                "WHERE ID_LOTE_ENTRADA = :L",
                {{"P", idPallet}, {"C", camara}, {"PC", palletCamara}, {"L", *idLote}});
    if (idCamara && isNull(pallet, 2))
        ctx.execute("UPDATE KOVRA_PCP.PALLET SET ID_CAMARA = :C WHERE ID_PALLET = :P",
                    {{"C", *idCamara}, {"P", idPallet}});
}

// ---- KOVRA_FRO.DESCRICAO_EQUIPAMENTO ------------------------------------------------------

db::Value descricaoEquipamento(RoutineContext& ctx)
{
    auto code = ctx.number(0);
    if (!code)
        return {};
    auto r = ctx.execute("SELECT DESCRICAO FROM KOVRA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = :C", {{"C", *code}});
    return cell(r);
}

db::Value descricaoAlmoxarifado(RoutineContext& ctx)
{
    auto code = ctx.number(0);
    if (!code)
        return {};
    auto r = ctx.execute("SELECT NOME FROM KOVRA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :C", {{"C", *code}});
    return cell(r);
}

// ---- KOVRA_VEN.PKG_NOTA_SAIDA ------------------------------------------------------------

// The company's billing date: KOVRA_VEN.PARAMETROS.DATA_FATURAMENTO when set, else today.
db::Value dataFaturamento(RoutineContext& ctx)
{
    auto empresa = ctx.number(0);
    if (!empresa)
        return {};
    auto r = ctx.execute(
        "SELECT NVL(TRUNC(DATA_FATURAMENTO), TRUNC(SYSDATE)) FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E",
        {{"E", *empresa}});
    if (r.rows.empty())
        r = ctx.execute("SELECT TRUNC(SYSDATE) FROM DUAL");
    const auto& v = cell(r);
    if (v.isInteger() || v.isFloat())
        return db::Value(db::DateTime{asDouble(r)});
    return v;
}

} // namespace

void registerHistoryRoutines(RoutineRegistry& r);
void registerErrorRoutines(RoutineRegistry& r);
void registerStockRoutines(RoutineRegistry& r);
void registerLabelRoutines(RoutineRegistry& r);
void registerDivergenceRoutines(RoutineRegistry& r);
void registerLoginRoutines(RoutineRegistry& r);
void registerReceptionRoutines(RoutineRegistry& r);
void registerExportReceptionRoutines(RoutineRegistry& r);

void registerRoutines(RoutineRegistry& r)
{
    // Makes a company the session's current one; ORA-20002 when it does not exist.
    registerLabelRoutines(r);
    registerDivergenceRoutines(r);
    registerLoginRoutines(r);
    r.addProcedure("KOVRA.PKG_KOVRA.SET_EMPRESA", setEmpresa, false); // the session only
    // The session's current company (NULL until SET_EMPRESA).
    r.addFunction("KOVRA.PKG_KOVRA.GET_EMPRESA", getEmpresa);
    // Rights of the session's user from KOVRA.PERMISSAO_USUARIO: 1 = denied, 0 = allowed.
    r.addFunction("KOVRA.PKG_KOVRA.GET_NO_INSERT", [](RoutineContext& c) { return userRight(c, "NO_INSERT"); });
    r.addFunction("KOVRA.PKG_KOVRA.GET_NO_UPDATE", [](RoutineContext& c) { return userRight(c, "NO_UPDATE"); });
    r.addFunction("KOVRA.PKG_KOVRA.GET_NO_DELETE", [](RoutineContext& c) { return userRight(c, "NO_DELETE"); });
    // The plant's session settings: Brazilian decimal comma and group point in D and G, month
    // and day names in Portuguese, dates as dd/mm/yyyy. Given arguments (parameter, value), sets
    // that one instead.
    r.addProcedure(
        "KOVRA.SET_NLS_PARAMETERS",
        [](RoutineContext& c) {
            if (c.argCount() >= 2) {
                c.setNls(c.text(0).value_or(""), c.text(1).value_or(""));
                return;
            }
            c.setNls("NLS_NUMERIC_CHARACTERS", ",.");
            c.setNls("NLS_DATE_LANGUAGE", "BRAZILIAN PORTUGUESE");
            c.setNls("NLS_DATE_FORMAT", "DD/MM/YYYY");
        },
        false); // the session only
    // 1 when the session's user may work on the company (KOVRA.USUARIO_EMPRESA; no rows = all).
    r.addFunction("KOVRA.PERMISSAO_EMPRESA", permissaoEmpresa);
    // The text without its trailing line breaks.
    r.addFunction("KOVRA.RETIRA_ENTER_FINAL", retiraEnterFinal);
    // Writes the session's pending accounting inconsistencies into INCONSISTENCIA_CONTABILIZACAO.
    r.addProcedure("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", gravaInconsistencia);
    // Forgets the session's pending accounting inconsistencies.
    r.addProcedure("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", zeraInconsistencia);
    // Gross packing weight (kg) of (product, 0, pieces, boxes); NULL for an unknown product.
    r.addFunction("KOVRA_VEN.PESO_BRUTO_PRODUTO", pesoBrutoProduto);
    // Stamps a label layout's last use with SYSDATE; ORA-20021 for an unknown layout.
    r.addProcedure("KOVRA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO", setarDataUtilizacao);
    // Stores the serial port (COM1..COM20) of a station's scale item; ORA-20031/20032 on bad input.
    r.addProcedure("KOVRA_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA", setarPortaSerialBalanca);
    // Puts a stock box on an open pallet (and the pallet's cold room); ORA-20040..20048 refusals.
    r.addProcedure("KOVRA_PCP.PKG_PALLET.ADICIONA_CAIXA_PALLET", adicionaCaixaPallet);
    // Billing date of a company (its KOVRA_VEN.PARAMETROS.DATA_FATURAMENTO, else today).
    r.addFunction("KOVRA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO", dataFaturamento);
    // Description of a fleet vehicle by its code (NULL when unknown).
    r.addFunction("KOVRA_FRO.DESCRICAO_EQUIPAMENTO", descricaoEquipamento);
    // Name of a warehouse by its code (NULL when unknown).
    r.addFunction("KOVRA_MAT.DESCRICAO_ALMOXARIFADO", descricaoAlmoxarifado);
    registerErrorRoutines(r);
    registerHistoryRoutines(r);
    registerStockRoutines(r);
    registerReceptionRoutines(r);
    registerExportReceptionRoutines(r);
}

} // namespace kovra::plantdb
