#pragma once
// The Oracle dialect's rewriter: one Oracle statement in, SQLite text out, token by token.
// Literals, quoted names and comments pass unchanged.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kovra::sqlite {

class RoutineRegistry;

// Throws DatabaseError naming a construct outside the supported subset ("(+)", CONNECT BY, ...).
std::string rewriteStatement(const std::string& oracleSql, const RoutineRegistry& routines);

// The same, also telling which result columns of a SELECT are dates although the engine cannot
// tell (SYSDATE, TO_DATE(...), TRUNC(SYSDATE) + 1, NVL(D, SYSDATE) ... in the select list).
// columnKind, when given, tells what a column name (upper case) is in the database's tables:
// DATE columns make the expressions over them dates, and a text compared with a number is
// compared as a number (Oracle converts the text) unless the name is a number column. A number
// literal an INSERT ... VALUES or an UPDATE ... SET gives a DATE column is refused (ORA-00932, as
// Oracle refuses it; the engine would store it as a day number).
enum class ColumnKind { Unknown, Date, Number, Text, Mixed };
using ColumnKinds = std::function<ColumnKind(const std::string& name)>;
// The name of the bind that says whether another bind holds a date, before that bind's name (see
// Rewritten::dateFlagBinds).
inline constexpr std::string_view kDateFlagPrefix = "KOVRA_DATE_";

struct Rewritten {
    std::string sql;
    std::vector<bool> dateColumns;
    // Per column (shorter when the last ones have none): the bind whose value decides whether the
    // column is a date (":DATA_IMPRESSA", TRUNC(:D) + 1), upper case without the colon.
    std::vector<std::string> dateBinds;
    // The binds an INSERT ... VALUES or an UPDATE ... SET gives a DATE column (upper case, without
    // the colon): a number bound to one is refused when the statement runs (ORA-00932).
    std::vector<std::string> dateTargetBinds;
    // The binds an INSERT or an UPDATE gives a text column alone: a date bound to one is written
    // in the session's date format when the statement runs (the engine would write its day number).
    std::vector<std::string> textTargetBinds;
    // The binds an INSERT or an UPDATE gives a number column alone: a date bound to one is refused
    // when the statement runs (ORA-00932; the engine would store its day number).
    std::vector<std::string> numberTargetBinds;
    // The binds compared for equality with a text column as texts (the column's index stays
    // usable), and the statement with those columns converted to numbers instead, which runs when
    // one of those binds holds a number (Oracle then converts the column: '010' = 10).
    std::vector<std::string> numberBinds;
    std::string numberSql;
    // The binds whose value is turned into text as a date when it is one ('D: ' || :D, TO_CHAR(:D
    // + 1)): the statement reads :KOVRA_DATE_<name>, bound to 1 when <name> holds a date, else 0.
    std::vector<std::string> dateFlagBinds;
};
Rewritten rewriteQuery(const std::string& oracleSql, const RoutineRegistry& routines,
                       const ColumnKinds& columnKind = {});

} // namespace kovra::sqlite
