#pragma once
// Scripts of Oracle statements, as the plant's schema and its fixtures are written.
#include "platform/db/connection.h"

#include <string>
#include <vector>

namespace kovra::sqlite {

// Whether a statement's text starts a block that runs to a line holding '/' (BEGIN, DECLARE,
// CREATE TRIGGER ...).
KOVRA_DB_API bool startsBlock(const std::string& text);

// Scripts of many statements: a statement ends with ';' at the end of a line; an anonymous block
// (or CREATE TRIGGER/PACKAGE text) ends at a line holding only '/'. Lines starting with "--" and
// blank lines between statements are skipped. Each statement is returned without its final ';'
// (blocks keep their "END;").
KOVRA_DB_API std::vector<std::string> splitScript(const std::string& text);
// Runs every statement of the script through conn (so through its dialect); an error names the
// statement's first line number.
KOVRA_DB_API void runScript(db::Connection& conn, const std::string& text);
KOVRA_DB_API void runScriptFile(db::Connection& conn, const std::string& path);

// A statement's text without the final ';' (blocks keep theirs).
std::string statementText(const std::string& sql);

} // namespace kovra::sqlite
