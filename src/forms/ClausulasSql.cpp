/*
 * Rewrites SQL statements held as lines: marker comments show where the filter and sort blocks
 * begin, and the functions cut or insert text there while the rest stays as it was. In the search
 * path SqlPesquisa wraps a SELECT, and AplicaPesquisa then swaps in one condition built by
 * MontaPredicado. In the criteria path MontaFiltro separates the sort block, drops the old filter
 * and writes one line per criterion, with completo() joining the parts again. The rewriting
 * functions work on copies and share no state; OrdenaGrid alone touches a live query. Column names
 * enter the text through EntreAspas, values leave as parameters.
 */
#include "forms/ClausulasSql.h"

#include "platform/db/errors.h"
#include "platform/text/text.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/widgets.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

namespace kovra::forms {

namespace {

using text::lower;
using text::trim;
using text::upper;

// A number as an operator types it, in the Brazilian form: an optional "-", the whole part with or
// without "." between groups of three digits ("1000", "1.000"), and an optional "," followed by
// the decimals ("1.000,00", "1000,5"). Nothing for any other text, nor for a number beyond what
// the field's value can hold.
std::optional<db::Value> numeroBrasileiro(const std::string& t)
{
    size_t i = 0;
    // s collects the number in the form strtod and strtoll read: grouping points dropped, the
    // comma turned into a point. "-1.000,5" becomes "-1000.5".
    std::string s;
    if (i < t.size() && t[i] == '-')
        s += t[i++];
    auto digito = [&](size_t k) { return k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])); };
    size_t grupo = 0; // digits since the start or the last "."
    bool pontos = false;
    // The first point may follow one to three digits, each later one exactly three. "1.000.000"
    // passes, while "1000.000" stops at its point because four digits precede it.
    while (i < t.size() && t[i] != ',') {
        if (digito(i)) {
            s += t[i];
            ++grupo;
        } else if (t[i] == '.' && grupo > 0 && (pontos ? grupo == 3 : grupo <= 3)) {
            pontos = true;
            grupo = 0;
        } else {
            return std::nullopt;
        }
        ++i;
    }
    // Checks the last group, which no point closes: "10.00" ends with two digits and is refused.
    // An empty text, "-" and ",5" have no whole part and are refused too.
    if (grupo == 0 || (pontos && grupo != 3))
        return std::nullopt;
    const bool decimal = i < t.size();
    if (decimal) {
        s += '.';
        // A comma needs at least one digit behind it, so "5," is no number.
        if (++i == t.size())
            return std::nullopt;
        for (; i < t.size(); ++i) {
            if (!digito(i))
                return std::nullopt;
            s += t[i];
        }
    }
    errno = 0;
    char* fim = nullptr;
    // Only text with a comma becomes a double. Whole numbers stay 64-bit integers, since a double
    // would round long ones, and MontaFiltro picks the bind type from this difference.
    if (decimal) {
        const double v = std::strtod(s.c_str(), &fim);
        if (errno == ERANGE || !std::isfinite(v))
            return std::nullopt;
        return db::Value(v);
    }
    const long long v = std::strtoll(s.c_str(), &fim, 10);
    if (errno == ERANGE)
        return std::nullopt;
    return db::Value(static_cast<std::int64_t>(v));
}

} // namespace

// Matches part of a line, so a marker with blanks or other text around it still counts. Callers
// use the sign of the result to tell a missing block from a found one.
int UltimaLinhaCom(const Linhas& linhas, const std::string& texto)
{
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas[size_t(i)].find(texto) != std::string::npos)
            return i;
    return -1;
}

// Doubling keeps an inner quote inside the identifier: a"b becomes "a""b".
std::string EntreAspas(const std::string& nome)
{
    std::string out = "\"";
    for (char c : nome) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

Linhas SqlPesquisa(const std::string& sql, const std::string& orderField)
{
    // Both markers are written even without a sort field, so that AplicaPesquisa and
    // OrdenaPesquisa find their places later. They sit at indexes 3 and 4.
    Linhas l{"SELECT * FROM (", sql, ")", kClausulaWhere, kClausulaOrderBy};
    if (!trim(orderField).empty())
        l.push_back("ORDER BY " + EntreAspas(trim(orderField)));
    return l;
}

// The wildcards go into the bound value, not the SQL: "Iniciado" with " abc " gives "LIKE :param"
// and "abc%". Operator names must match exactly, including case.
Predicado MontaPredicado(const std::string& operador, const std::string& valor, const std::string& parametro)
{
    const std::string v = trim(valor);
    const std::string p = ":" + parametro;
    if (operador == "Contendo")
        return {"LIKE " + p, "%" + v + "%"};
    if (operador == "Iniciado")
        return {"LIKE " + p, v + "%"};
    if (operador == "Finalizado")
        return {"LIKE " + p, "%" + v};
    // The operator itself becomes part of the SQL text, so only the ones listed here get through;
    // anything else throws.
    static const char* const comparacoes[] = {"=", "<", "<=", ">", ">=", "<>"};
    for (const char* op : comparacoes)
        if (operador == op)
            return {operador + " " + p, v};
    throw OperatorError("Operador de pesquisa inválido: " + operador);
}

Linhas AplicaPesquisa(Linhas linhas, const std::string& coluna, const std::string& operador, const std::string& texto,
                      ModoCaixa modo, const std::string& parametro, std::string& valorBind)
{
    int w = UltimaLinhaCom(linhas, kClausulaWhere);
    const int o = UltimaLinhaCom(linhas, kClausulaOrderBy);
    // Erasing up to the sort marker leaves that marker at index w, so the new block lands just
    // before it. After SqlPesquisa w is 3 and o is 4: the new marker and condition take 3 and 4,
    // and the sort marker moves to 5. Without a filter block, w becomes the sort marker's index or
    // the end of the text.
    if (w >= 0 && o > w)
        linhas.erase(linhas.begin() + w, linhas.begin() + o);
    else if (w < 0)
        w = o >= 0 ? o : int(linhas.size());
    std::string valor;
    std::string expressao;
    // Column and value are folded to the same case, which makes the comparison ignore case;
    // Identico leaves both as they are.
    switch (modo) {
    case ModoCaixa::Maiusculas:
        valor = upper(texto);
        expressao = "Upper(" + EntreAspas(coluna) + ")";
        break;
    case ModoCaixa::Minusculas:
        valor = lower(texto);
        expressao = "Lower(" + EntreAspas(coluna) + ")";
        break;
    case ModoCaixa::Identico:
        valor = texto;
        expressao = EntreAspas(coluna);
        break;
    }
    // An unknown operator throws here, before valorBind is written, and the caller's statement is
    // untouched because linhas is a copy.
    const Predicado p = MontaPredicado(operador, valor, parametro);
    valorBind = p.valor;
    linhas.insert(linhas.begin() + w, kClausulaWhere);
    linhas.insert(linhas.begin() + w + 1, "WHERE " + expressao + " " + p.condicao);
    return linhas;
}

Linhas OrdenaPesquisa(Linhas linhas, const std::string& campo)
{
    const int o = UltimaLinhaCom(linhas, kClausulaOrderBy);
    // Everything from the marker to the end goes, so repeated title clicks replace the sort
    // instead of piling up. Nothing but the sort block may follow the marker.
    if (o >= 0)
        linhas.erase(linhas.begin() + o, linhas.end());
    linhas.push_back(kClausulaOrderBy);
    linhas.push_back("ORDER BY " + EntreAspas(campo));
    return linhas;
}

Linhas OrdenaDetalhe(Linhas linhas, const std::string& campo)
{
    // When no sort block exists, the WHERE marker is added first, so that a filter put in later
    // stands before ORDER BY.
    const int o = UltimaLinhaCom(linhas, kClausulaOrderBy);
    if (o > 0)
        linhas.erase(linhas.begin() + o, linhas.end());
    else if (o < 0)
        linhas.push_back(kClausulaWhere);
    linhas.push_back(kClausulaOrderBy);
    linhas.push_back("ORDER BY " + EntreAspas(campo));
    return linhas;
}

Linhas OrdenaBrowse(Linhas linhas, const std::string& campo, const std::string& direcao)
{
    bool temWhere = false;
    for (const auto& l : linhas)
        temWhere = temWhere || l.find(kClausulaWhere) != std::string::npos;
    const int o = UltimaLinhaCom(linhas, kClausulaOrderBy);
    if (o > 0)
        linhas.erase(linhas.begin() + o, linhas.end());
    if (!temWhere)
        linhas.push_back(kClausulaWhere);
    linhas.push_back(kClausulaOrderBy);
    // direcao goes in unquoted because it is a keyword, not a name; the caller must pass only a
    // valid one.
    linhas.push_back("ORDER BY " + EntreAspas(campo) + (direcao.empty() ? "" : " " + direcao));
    return linhas;
}

void OrdenaGrid(ui::TDBGrid& grid, int column, const std::function<Linhas(Linhas, const std::string&)>& ordena)
{
    ui::WaitCursor cursor;
    auto* q = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr;
    const std::string campo = grid.columnFieldName(column);
    if (!q || campo.empty())
        return;
    // The new text is built while the query is still open, so an exception from ordena leaves the
    // query as it was.
    auto linhas = ordena(q->sql(), campo);
    q->close();
    q->setSql(linhas);
    q->open();
}

const std::vector<std::string>& OperadoresFiltro()
{
    // These names must match the keys of the operator table in MontaFiltro, which throws for any
    // other.
    static const std::vector<std::string> ops{"CONTENDO", "DENTRO", "DIFERENTE",   "ENTRE", "FINALIZADO",  "IGUAL",
                                              "INICIADO", "MAIOR",  "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"};
    return ops;
}

DataInvalida::DataInvalida() : std::runtime_error(kMensagemDataInvalida) {}

CriterioInvalido::CriterioInvalido() : std::runtime_error(kMensagemCriterioInvalido) {}

bool TextoParaData(const std::string& texto, db::DateTime& data)
{
    // Impossible dates such as 31/2/2024 fail as well, and data then keeps its old value.
    const QDate d = QDate::fromString(QString::fromStdString(trim(texto)), "d/M/yyyy");
    if (!d.isValid())
        return false;
    // Days count from 30 December 1899, so 1/1/1900 gives 2.
    data.days = double(QDate(1899, 12, 30).daysTo(d));
    return true;
}

Linhas FiltroSql::completo() const
{
    Linhas l = linhas;
    l.insert(l.end(), cauda.begin(), cauda.end());
    return l;
}

Linhas FiltroSql::teste() const
{
    Linhas l = linhas;
    l.push_back(criterios > 0 ? "AND 1 = 0" : "WHERE 1 = 0");
    return l;
}

FiltroSql MontaFiltro(const Linhas& sql, const std::vector<Criterio>& criterios,
                      const std::function<db::FieldType(const std::string&)>& tipoCampo,
                      const std::vector<std::string>& parametrosExistentes)
{
    static const std::map<std::string, std::string> sqlDoOperador{
        {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
        {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
        {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"}};

    // Works on a copy, so an exception leaves the caller's statement alone. With no criteria the
    // old filter is removed and no WHERE is written.
    FiltroSql f;
    f.linhas = sql;
    int w = UltimaLinhaCom(f.linhas, kClausulaWhere);
    const int o = UltimaLinhaCom(f.linhas, kClausulaOrderBy);
    if (o > 0) {
        f.cauda.assign(f.linhas.begin() + o, f.linhas.end());
        f.linhas.erase(f.linhas.begin() + o, f.linhas.end());
    }
    // w was found before the sort block was cut off. If the WHERE marker stood behind the sort
    // marker it has moved to cauda, and the size test keeps w from pointing past the end.
    if (w > 0 && w < int(f.linhas.size()))
        f.linhas.erase(f.linhas.begin() + w, f.linhas.end());

    // Criterion parameters are named so that they never meet the query's own (those still in the
    // text once the old filter block is gone).
    std::string restante;
    for (const auto& l : f.linhas)
        restante += upper(l) + "\n";
    for (const auto& l : f.cauda)
        restante += upper(l) + "\n";
    std::vector<std::string> proprios;
    // This is a plain text search, so a name that merely begins a longer one counts as used. That
    // costs at most a longer prefix.
    for (const auto& e : parametrosExistentes)
        if (restante.find(":" + upper(e)) != std::string::npos)
            proprios.push_back(upper(e));
    std::string prefixo = "CRITERIO_";
    auto colide = [&](const std::string& p) {
        return std::any_of(proprios.begin(), proprios.end(), [&](const std::string& u) { return u.rfind(p, 0) == 0; });
    };
    // Comparing whole prefixes rules out a clash for every number that may follow. If the query
    // owns :CRITERIO_1, the new names start with XCRITERIO_.
    while (colide(prefixo))
        prefixo = "X" + prefixo;
    int n = 0;

    for (const auto& c : criterios) {
        const std::string operador = upper(trim(c.operador));
        auto op = sqlDoOperador.find(operador);
        if (op == sqlDoOperador.end())
            throw OperatorError("Operador inválido: " + trim(c.operador));
        const std::string campo = trim(c.campo);
        std::string conector;
        // The first criterion opens the block with WHERE and its connector is ignored, even an
        // invalid one.
        if (f.criterios > 0) {
            const std::string con = upper(trim(c.conector));
            if (con == "E")
                conector = "AND";
            else if (con == "OU")
                conector = "OR";
            else
                throw OperatorError("Conector inválido: " + trim(c.conector));
        } else {
            f.linhas.push_back(kClausulaWhere);
            f.linhas.push_back("WHERE ");
        }
        const db::FieldType tipo = tipoCampo ? tipoCampo(campo) : db::FieldType::Unknown;
        const bool data = tipo == db::FieldType::Date || tipo == db::FieldType::DateTime;
        const bool numero = tipo == db::FieldType::Integer || tipo == db::FieldType::Float;
        // A LIKE pattern is text whatever the field ("%12%" on a number is compared as text).
        const bool comPadrao = op->second == "LIKE";

        auto bind = [&](const std::string& valor) {
            // n runs on across all criteria, so one with several values takes several names.
            // parametros and tipos grow together and match by index.
            const std::string nome = prefixo + std::to_string(++n);
            db::Value v(valor);
            db::FieldType t = db::FieldType::String;
            if (data) {
                db::DateTime d;
                if (!TextoParaData(valor, d))
                    throw DataInvalida();
                v = db::Value(d);
                t = db::FieldType::DateTime;
            } else if (numero && !comPadrao) {
                const auto lido = numeroBrasileiro(valor);
                if (!lido)
                    throw CriterioInvalido();
                v = *lido;
                // The type follows the typed value, not the field: "1.000" binds as Integer 1000
                // and "1000,5" as Float, even for an Integer field.
                t = v.isInteger() ? db::FieldType::Integer : db::FieldType::Float;
            } else {
                v = db::Value(valor);
            }
            f.parametros.emplace_back(nome, v);
            f.tipos.push_back(t);
            return ":" + nome;
        };

        const std::string v1 = trim(c.valor1);
        std::string valores;
        if (operador == "NULO") {
        } else if (operador == "DENTRO") {
            std::string item;
            std::vector<std::string> itens;
            // The added comma closes the last item. "1, 2" gives two items and the text
            // "(:CRITERIO_1, :CRITERIO_2)".
            for (char ch : c.valor1 + ",") {
                if (ch == ',') {
                    itens.push_back(trim(item));
                    item.clear();
                } else
                    item += ch;
            }
            valores = "(";
            for (size_t i = 0; i < itens.size(); ++i)
                valores += (i ? ", " : "") + bind(itens[i]);
            valores += ")";
        } else if (operador == "ENTRE") {
            // Two statements fix the order: valor1 gets the lower number. Within one expression
            // the two calls could run in either order.
            valores = bind(v1);
            valores += " AND " + bind(trim(c.valor2));
        } else if (operador == "CONTENDO") {
            valores = bind("%" + v1 + "%");
        } else if (operador == "INICIADO") {
            valores = bind(v1 + "%");
        } else if (operador == "FINALIZADO") {
            valores = bind("%" + v1);
        } else {
            valores = bind(v1);
        }
        // No parentheses are written, so SQL precedence applies: A OU B E C means A OR (B AND C).
        // For NULO valores is empty and nothing is bound.
        f.linhas.push_back(conector + "  " + EntreAspas(campo) + " " + op->second + " " + valores);
        ++f.criterios;
    }
    return f;
}

} // namespace kovra::forms
