#pragma once
// Declared column sizes, kept as Oracle keeps them: VARCHAR2(n) and CHAR(n) refuse a longer text
// (ORA-12899, sizes in characters), NUMBER(p,s) stores the value rounded to s decimals, half away
// from zero, and refuses one with more than p - s integer digits (ORA-01438); INTEGER is
// NUMBER(38); a NUMBER or DATE without a size takes a text only as Oracle converts it (a number,
// ORA-01722; a date in the session's form, ORA-01861). The engine takes any value into any
// column, so a table with such columns gets triggers that check (and round) every row written.
// Internal to the engine.
#include "platform/db/value.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/tokenizer.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kovra::sqlite {

// Table name a schema-qualified name maps to: KOVRA_VEN.RECEPCAO_PRODUTO -> KOVRA_VEN__RECEPCAO_PRODUTO.
std::string mappedTableName(const std::string& schema, const std::string& table);

// The triggers for the table a CREATE TABLE statement makes (its significant tokens); none when
// it declares no size.
std::vector<std::string> columnSizeTriggers(const std::vector<Token>& createTable);

// The table an ALTER TABLE [schema.]name ADD statement gives new columns (its significant tokens).
struct AlteredTable {
    std::string written; // as the statement names it, schema first
    std::string engine;  // the engine's table
};
std::optional<AlteredTable> tableGainingColumns(const std::vector<Token>& alterTable);

// The statements that replace the table's size triggers by ones for all its columns as they now
// are (name and declared type of each, as the engine lists them).
std::vector<std::string> replacedColumnSizeTriggers(const AlteredTable& table, bool temporary,
                                                    const std::vector<std::pair<std::string, std::string>>& columns);

// ORA_FIT(value, kind, size, scale, column): the value as the column stores it ('T' text of at
// most size characters, 'N' NUMBER(size, scale), 'F' NUMBER, 'D' DATE), or an Oracle error
// naming the column. A text is read by the session's settings (its date format and decimal mark).
db::Value fitColumn(const db::Value& value, const std::string& kind, int size, int scale, const std::string& column,
                    const oracle::Nls& session = {});

} // namespace kovra::sqlite
