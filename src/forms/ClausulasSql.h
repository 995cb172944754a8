#pragma once
// Rewriting of the filter and sort blocks of a statement held as lines. A statement whose filter
// or sort the windows may change carries the comment lines "/* Clausula WHERE */" (the filter
// block: the marker, "WHERE " and the conditions) and "/* Clausula ORDER BY */" (the sort block),
// the sort block last. Only the text from a marker on is replaced; when a marker occurs on several
// lines the last one counts. Typed values never enter the text: they are bound parameters.
#include "platform/db/query.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovra::ui {
class TDBGrid;
}

namespace kovra::forms {

using Linhas = std::vector<std::string>;

inline constexpr const char* kClausulaWhere = "/* Clausula WHERE */";
inline constexpr const char* kClausulaOrderBy = "/* Clausula ORDER BY */";

// Index of the last line that contains text, or -1.
int UltimaLinhaCom(const Linhas& linhas, const std::string& texto);
// The name in double quotes, inner double quotes doubled.
std::string EntreAspas(const std::string& nome);

// ---- Search window

// The search statement around a caller's SELECT: "SELECT * FROM (", the statement, ")", the two
// markers and, for an order field, ORDER BY that column.
Linhas SqlPesquisa(const std::string& sql, const std::string& orderField);

enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// Condition part for a search operator ("Iniciado", "Finalizado", "Contendo", "=", "<", ...):
// the text after the column expression, and the value to bind to the parameter.
struct Predicado {
    std::string condicao; // "LIKE :param" or "= :param"
    std::string valor;    // the bound value ("%abc%")
};
Predicado MontaPredicado(const std::string& operador, const std::string& valor, const std::string& parametro);

// Replaces the search condition of the statement: the old filter block goes (the sort block
// stays) and "/* Clausula WHERE */" with one WHERE line takes its place. The value to bind to
// parametro is returned in valorBind.
Linhas AplicaPesquisa(Linhas linhas, const std::string& coluna, const std::string& operador, const std::string& texto,
                      ModoCaixa modo, const std::string& parametro, std::string& valorBind);

// Sort by a column title, in the three ways the windows do it:
// search window: the sort block is replaced (the marker is always there);
Linhas OrdenaPesquisa(Linhas linhas, const std::string& campo);
// record editor: a sort block found after the first line is replaced, otherwise the WHERE marker is
// appended before the new sort block;
Linhas OrdenaDetalhe(Linhas linhas, const std::string& campo);
// browse window: the sort block is replaced; the WHERE marker is appended when the text has none;
// direcao, when given, follows the column after a blank ("ASC" / "DESC").
Linhas OrdenaBrowse(Linhas linhas, const std::string& campo, const std::string& direcao = {});
// A title click on a grid: the statement of the query behind it rewritten by ordena for the
// column's field name, and the query opened again (hourglass until it is open, also on error).
// Nothing happens for a grid without a query or a column without a field.
void OrdenaGrid(ui::TDBGrid& grid, int column, const std::function<Linhas(Linhas, const std::string&)>& ordena);

// ---- Criteria filter

struct Criterio {
    std::string conector = "E";     // "E" or "OU"
    std::string campo;              // field name of the filtered query
    std::string operador = "IGUAL"; // CONTENDO, DENTRO, DIFERENTE, ENTRE, FINALIZADO, IGUAL, INICIADO,
                                    // MAIOR, MAIOR IGUAL, MENOR, MENOR IGUAL, NULO
    std::string valor1;
    std::string valor2;
};

// The twelve operators in the order the dialog lists them.
const std::vector<std::string>& OperadoresFiltro();

struct FiltroSql {
    Linhas linhas;                    // the statement with the new filter block, without the sort block
    Linhas cauda;                     // the sort block, to go after the filter
    db::Params parametros;            // criterion parameters and their values
    std::vector<db::FieldType> tipos; // bind type of each criterion parameter
    int criterios = 0;
    Linhas completo() const; // linhas + cauda
    Linhas teste() const;    // linhas + the always-false condition
};

// The date message of a criterion whose value is not a date ("Data Inválida!..."); the filter is
// abandoned.
class DataInvalida : public std::runtime_error {
public:
    DataInvalida();
};
inline constexpr const char* kMensagemDataInvalida = "Data Inválida!\n\rFormato válido : DD/MM/AAAA";

// A criterion the query cannot take: a value for a numeric field that is not a Brazilian number
// ("1.000", "1.000,00", "1000,5") or lies beyond what the field can hold.
class CriterioInvalido : public std::runtime_error {
public:
    CriterioInvalido();
};
inline constexpr const char* kMensagemCriterioInvalido = "Erro no Critério de Seleção!";

// Builds the filter block for the criteria. tipoCampo gives the type of a field of the filtered
// query; parametrosExistentes are the query's own parameter names (criterion parameter names
// never collide with them). Throws DataInvalida for a date-time field whose value is not a date,
// CriterioInvalido for a numeric field whose value (other than a LIKE pattern) is not a number,
// OperatorError for an unknown operator or connector.
FiltroSql MontaFiltro(const Linhas& sql, const std::vector<Criterio>& criterios,
                      const std::function<db::FieldType(const std::string&)>& tipoCampo,
                      const std::vector<std::string>& parametrosExistentes = {});

// "dd/mm/yyyy" (also d/m/yyyy) as a date; false when it is none.
bool TextoParaData(const std::string& texto, db::DateTime& data);

} // namespace kovra::forms
