#pragma once
// The result types of a statement's expressions as Oracle checks them when it reads the
// statement. Internal to the engines.
#include "platform/oracle_sql/rewrite_tree.h"

namespace kovra::sqlite::rewrite {

// A CASE whose results mix a number and a text (CASE WHEN ... THEN 1 ELSE 'a' END) is refused
// as Oracle refuses it: ORA-00932. Results other than literals are left to the engine.
void checkCaseResults(const List& l);

} // namespace kovra::sqlite::rewrite
