#pragma once
// Declared column sizes, kept as Oracle keeps them: VARCHAR2(n) and CHAR(n) refuse a longer text
// (ORA-12899, sizes in characters), NUMBER(p,s) stores the value rounded to s decimals, half away
// from zero, and refuses one with more than p - s integer digits (ORA-01438); INTEGER is
// NUMBER(38). The engine takes any value into any column, so a table with declared sizes gets
// triggers that check (and round) every row written. Internal to the engine.
#include "platform/db/value.h"
#include "platform/sqlite/tokenizer.h"

#include <string>
#include <vector>

namespace kovra::sqlite {

// The triggers for the table a CREATE TABLE statement makes (its significant tokens); none when
// it declares no size.
std::vector<std::string> columnSizeTriggers(const std::vector<Token>& createTable);

// ORA_FIT(value, kind, size, scale, column): the value as the column stores it ('T' text of at
// most size characters, 'N' NUMBER(size, scale)), or an Oracle error naming the column.
db::Value fitColumn(const db::Value& value, const std::string& kind, int size, int scale, const std::string& column);

} // namespace kovra::sqlite
