#pragma once
// Oracle's NUMBER over the engine's doubles and integers: every result of arithmetic, of an
// aggregate or of a numeric function is the nearest double to the decimal Oracle would compute,
// for values of up to 15 significant digits (all the plant keeps); integers stay exact 64-bit.
// Internal to the engine.

struct sqlite3;

namespace kovra::sqlite {

class SqliteConnection;

namespace oracle {

// v with 15 significant digits (the binary noise of an operation removed).
double decimal15(double v);
// v rounded to `decimals` places (half away from zero), for |v| x 10^decimals below 2^53;
// otherwise v itself.
double decimalPlaces(double v, int decimals);
// Decimal places of v written with 15 significant digits (0 for a whole number), at most 30.
int decimalsOf(double v);
// The decimal places an addition of a and b keeps: 15 significant digits of the larger.
int sumDecimals(double a, double b);
// A quotient as Oracle's NUMBER holds it, as near as a double can: a decimal of fewer than 15
// significant digits when the quotient is one (0.3 / 0.1 is 3), the double quotient otherwise
// (32 / 6 keeps all the digits a double has, as Oracle keeps 38).
double quotient(double q);

} // namespace oracle

// ORA_ADD, ORA_SUB, ORA_MUL (the rewriter's forms of + - *), and SUM and AVG with decimal
// results, registered on a handle of the Oracle dialect.
void registerOracleArithmetic(SqliteConnection& conn);

} // namespace kovra::sqlite
