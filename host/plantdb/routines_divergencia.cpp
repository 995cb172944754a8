// The divergences between entry invoices and what their receptions received, as the pipelined
// functions of KOVRA_VEN.PKG_RECEPCAO_PRODUTO and KOVRA_MAT.PKG_NOTA_ENTRADA give them: per reception
// and material, the invoice's pieces and weight (KOVRA_MAT.ITEM_ENTRADA), the received ones (product
// items by their product's material, and material items), the difference received minus invoiced,
// a text when the weight is off by more than the material's tolerance (percent of the
// invoiced weight): per material how to resolve it, and per reception every such material. Adjustments, complementary and return invoices are not kept here: 0.
#include "plantdb/plantdb.h"
#include "plantdb/routines_util.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace kovra::plantdb {

using sqlite::RoutineContext;
using sqlite::TableRows;

namespace {

// Sums an invoice and its receptions into one record per material and turns the gaps between them
// into result rows. Both table functions go through figuras, which merges three grouped queries
// into a map keyed by material code. divergenciaRecepcao calls it once for each reception it
// selects and then judges the weight against the tolerance, while divergenciaNota calls it once
// for the whole invoice and returns the plain differences. The code only reads the database and
// keeps nothing between calls. Rows are built by position, so their order has to match the column
// names given at registration.
struct Figuras {
    double qtdeNota = 0, pesoNota = 0, qtdeRecepcao = 0, pesoRecepcao = 0;
};

// A value that gives no number, such as the NULL that SUM returns when every item is NULL, counts
// as 0. Sums can then be added without a check, and a NULL material code falls under key 0.
double numero(const db::Value& v)
{
    if (auto n = v.number())
        return *n;
    return 0;
}

// Per material: the invoice's figures and what the receptions received.
std::map<double, Figuras> figuras(RoutineContext& ctx, const db::Value& nota, const db::Params& recepcoes,
                                  const std::string& condicaoRecepcao)
{
    // condicaoRecepcao is pasted into the SQL of both reception queries, so it has to be a fixed
    // fragment that uses the alias R and only the bind names present in recepcoes. The three
    // sources are summed separately because joining the item tables would repeat rows and inflate
    // the totals.
    std::map<double, Figuras> f;
    for (const auto& r : ctx.execute("SELECT CODIGO_MATERIAL, SUM(QUANTIDADE), SUM(PESO) FROM KOVRA_MAT.ITEM_ENTRADA"
                                     " WHERE SEQUENCIAL_NOTA_ENTRADA = :S GROUP BY CODIGO_MATERIAL",
                                     {{"S", nota}})
                             .rows) {
        // Indexing the map creates a zeroed record on first sight of a material. One that is
        // invoiced but not received therefore stays in the result with 0 received, and the
        // reception loops do the same for one received but not invoiced.
        auto& m = f[numero(r[0])];
        m.qtdeNota += numero(r[1]);
        m.pesoNota += numero(r[2]);
    }
    for (const auto& r : ctx.execute("SELECT P.CODIGO_MATERIAL, SUM(I.QUANTIDADE), SUM(I.PESO)"
                                     "  FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.PRODUTO P,"
                                     "       KOVRA_VEN.RECEPCAO_PRODUTO R"
                                     " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                                     "   AND R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO AND " +
                                         condicaoRecepcao + " GROUP BY P.CODIGO_MATERIAL",
                                     recepcoes)
                             .rows) {
        auto& m = f[numero(r[0])];
        m.qtdeRecepcao += numero(r[1]);
        m.pesoRecepcao += numero(r[2]);
    }
    // Material items carry the material code themselves, so no product lookup is needed. They add
    // to the same fields as the product items: 10 kg from products and 5 kg from material items of
    // one material give 15 kg received.
    for (const auto& r : ctx.execute("SELECT I.CODIGO_MATERIAL, SUM(I.QUANTIDADE), SUM(I.PESO)"
                                     "  FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I, KOVRA_VEN.RECEPCAO_PRODUTO R"
                                     " WHERE R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO AND " +
                                         condicaoRecepcao + " GROUP BY I.CODIGO_MATERIAL",
                                     recepcoes)
                             .rows) {
        auto& m = f[numero(r[0])];
        m.qtdeRecepcao += numero(r[1]);
        m.pesoRecepcao += numero(r[2]);
    }
    return f;
}

// Formats with two decimals and a decimal comma for the message text, so 3.5 becomes "3,50". The
// buffer size passed to snprintf cuts an overlong number instead of overrunning.
std::string decimal(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    for (char& c : s)
        if (c == '.')
            c = ',';
    return s;
}

// PPL_DIVERGENCIA_RECEPCAO(empresa, id_recepcao (0: all), data_inicial, data_final)
TableRows divergenciaRecepcao(RoutineContext& ctx)
{
    TableRows rows;
    // A missing or zero reception id selects every reception of the company in the period. TRUNC
    // on both sides makes the last day count in full whatever its time of day, and a NULL date
    // bound selects nothing. The inner join leaves out receptions without an entry invoice.
    const auto recepcoes =
        ctx.execute("SELECT R.ID_RECEPCAO_PRODUTO, R.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.SERIE"
                    "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_MAT.NOTA_ENTRADA N"
                    " WHERE N.SEQUENCIAL_NOTA_ENTRADA = R.SEQUENCIAL_NOTA_ENTRADA"
                    "   AND R.CODIGO_EMPRESA = :E"
                    "   AND (:ID = 0 OR R.ID_RECEPCAO_PRODUTO = :ID)"
                    "   AND TRUNC(R.DATA_RECEPCAO) BETWEEN TRUNC(:D1) AND TRUNC(:D2)"
                    " ORDER BY N.NOTA_ENTRADA, N.SERIE, R.ID_RECEPCAO_PRODUTO",
                    {{"E", ctx.arg(0)}, {"ID", ctx.number(1).value_or(0)}, {"D1", ctx.arg(2)}, {"D2", ctx.arg(3)}});
    for (const auto& rec : recepcoes.rows) {
        const auto f = figuras(ctx, rec[1], {{"R", rec[0]}}, "R.ID_RECEPCAO_PRODUTO = :R");
        // Marks where this reception's rows begin, because the joint text is complete only after
        // its last material and is filled in afterwards.
        const std::size_t primeira = rows.size();
        std::string divergencias; // of the whole reception, shown once per reception
        for (const auto& [material, m] : f) {
            const auto mat = ctx.execute("SELECT NOME, NVL(TOLERANCIA_RECEPCAO, 0) FROM KOVRA_MAT.MATERIAL"
                                         " WHERE CODIGO_MATERIAL = :M",
                                         {{"M", material}});
            const double tolerancia = asDouble(mat, 1);
            const double difQtde = m.qtdeRecepcao - m.qtdeNota;
            const double difPeso = m.pesoRecepcao - m.pesoNota;
            // Signed percentage of the invoiced weight: 200 kg invoiced and 190 kg received give
            // -10 / 200 * 100 = -5. With no invoiced weight the division is avoided, and any
            // weight difference counts as 100, none as 0.
            const double percentual = m.pesoNota != 0 ? difPeso / m.pesoNota * 100 : (difPeso != 0 ? 100 : 0);
            db::Value comoResolver;
            // The small margin keeps a difference exactly at the tolerance from being reported
            // through floating-point rounding. Only weight is tested; a difference in pieces alone
            // leaves both texts NULL. With -5 and a tolerance of 3, the text says 5,00% "abaixo"
            // and the advice is a return invoice.
            if (std::fabs(percentual) > tolerancia + 1e-9) {
                char codigo[32];
                // The code is held as a double, so "%.0f" prints it without decimals or an
                // exponent.
                std::snprintf(codigo, sizeof codigo, "%.0f", material);
                divergencias += std::string(divergencias.empty() ? "" : "\n") + codigo + ": Peso recebido " +
                                decimal(std::fabs(percentual)) + "% " + (difPeso < 0 ? "abaixo" : "acima") +
                                " da nota (tolerância " + decimal(tolerancia) + "%).";
                comoResolver = db::Value(difPeso < 0 ? std::string("Emitir nota fiscal de devolução da diferença.")
                                                     : std::string("Solicitar nota fiscal complementar da diferença."));
            }
            // The fifth value is a placeholder for DIVERGENCIA, and the material code fills both
            // CODIGO_MATERIAL and CODIGO_PRODUTO. The tolerance goes out as a fraction, 3 percent
            // as 0.03, while the message text shows it in percent.
            rows.push_back({rec[2],
                            rec[3],
                            rec[0],
                            db::Value(material),
                            db::Value(),
                            db::Value(material),
                            cell(mat, 0),
                            db::Value(tolerancia / 100),
                            db::Value(m.qtdeNota),
                            db::Value(m.pesoNota),
                            db::Value(m.qtdeRecepcao),
                            db::Value(m.pesoRecepcao),
                            db::Value(0.0),
                            db::Value(0.0),
                            db::Value(0.0),
                            db::Value(0.0),
                            db::Value(0.0),
                            db::Value(0.0),
                            db::Value(difQtde),
                            db::Value(difPeso),
                            comoResolver});
        }
        // Index 4 is the DIVERGENCIA column, so moving columns means changing it too. Every row of
        // the reception gets the same text, including materials within tolerance, or NULL when
        // none is off.
        for (std::size_t i = primeira; i < rows.size(); ++i)
            rows[i][4] = divergencias.empty() ? db::Value() : db::Value(divergencias);
    }
    return rows;
}

// PPL_DIVERGENCIA_NOTA(sequencial_nota_entrada): the same differences for one invoice, over every
// reception of it.
TableRows divergenciaNota(RoutineContext& ctx)
{
    TableRows rows;
    // The invoice number is passed twice, once for the invoice's items and once as the bind of the
    // reception condition. Materials with no difference are returned as well, in ascending code
    // order, and no tolerance is applied.
    for (const auto& [material, m] : figuras(ctx, ctx.arg(0), {{"S", ctx.arg(0)}}, "R.SEQUENCIAL_NOTA_ENTRADA = :S"))
        rows.push_back(
            {db::Value(m.pesoRecepcao - m.pesoNota), db::Value(m.qtdeRecepcao - m.qtdeNota), db::Value(material)});
    return rows;
}

} // namespace

// The column lists follow the order in which the rows are pushed, weight before pieces in the
// second function. The parameter lists follow the argument positions the functions read, so either
// side can change only together with the other.
void registerDivergenceRoutines(sqlite::RoutineRegistry& r)
{
    // Per reception with an entry invoice and material: invoice, received, difference, tolerance.
    r.addTableFunction(
        "KOVRA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO", {"NOTA_ENTRADA",        "SERIE",
                                                                    "ID_RECEPCAO_PRODUTO", "CODIGO_MATERIAL",
                                                                    "DIVERGENCIA",         "CODIGO_PRODUTO",
                                                                    "DESCRICAO_MATERIAL",  "TOLERANCIA",
                                                                    "QTDE_NOTA",           "PESO_NOTA",
                                                                    "QTDE_RECEPCAO",       "PESO_RECEPCAO",
                                                                    "AJUSTE_ENTRADA",      "AJUSTE_SAIDA",
                                                                    "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO",
                                                                    "QTDE_NF_DEVOLUCAO",   "PESO_NF_DEVOLUCAO",
                                                                    "DIFERENCA_QTDE",      "DIFERENCA_PESO",
                                                                    "COMO_RESOLVER"},
        {"P_CODIGO_EMPRESA", "P_ID_RECEPCAO_PRODUTO", "P_DATA_INICIAL", "P_DATA_FINAL"}, divergenciaRecepcao);
    // The differences received minus invoiced of one entry invoice, per material.
    r.addTableFunction("KOVRA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA",
                       {"DIFERENCA_PESO", "DIFERENCA_QTDE", "CODIGO_MATERIAL"}, {"P_SEQUENCIAL_NOTA_ENTRADA"},
                       divergenciaNota);
}

} // namespace kovra::plantdb
