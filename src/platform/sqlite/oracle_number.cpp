/*
 * Gives SQLite decimal arithmetic that behaves like Oracle's NUMBER while storing 64-bit integers
 * and doubles. operand turns an argument into NULL, an integer or a double; integers are combined
 * exactly while they fit, and other results are rounded to about 15 significant digits to remove
 * binary noise. SUM and AVG gather their rows in a Total kept in SQLite's aggregate memory.
 * Exceptions must not pass through SQLite's C code, so the callbacks that can throw catch them and
 * call failed, which stores the exception on the connection registered as user data.
 */
#include "platform/sqlite/oracle_number.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kovra::sqlite {

namespace oracle {

namespace {

// Stops at 1e22, the largest power of ten that a double holds exactly; decimalPlaces relies on
// that exactness.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kExact = 9007199254740992.0; // 2^53: every whole number below is a double

// Needs a value above zero. 250 gives 2 and 0.05 gives -2.
int exponentOf(double a) { return static_cast<int>(std::floor(std::log10(a))); }

} // namespace

double decimalPlaces(double v, int decimals)
{
    if (decimals < 0 || !std::isfinite(v))
        return v;
    // No endless recursion: decimal15 calls back with at most 22 places and otherwise goes through
    // text.
    if (decimals > 22)
        return decimal15(v);
    const double p = kPow10[decimals];
    const double x = v * p;
    // From 2^53 up a double has no fraction left to round, so v is returned as it came.
    if (!(std::fabs(x) < kExact))
        return v;
    // Both numbers are exact here, so the division yields the double nearest to the decimal, the
    // same one its literal gives: 0.1 + 0.2 at 15 places becomes exactly 0.3.
    return std::round(x) / p;
}

double decimal15(double v)
{
    if (v == 0 || !std::isfinite(v))
        return v;
    const double a = std::fabs(v);
    // Here the digits before the point already exceed 15, and rounding them would change whole
    // numbers.
    if (a >= 1e15)
        return v;
    // Leaves 15 significant digits: 123.456 has exponent 2 and is rounded at 12 places.
    const int decimals = 14 - exponentOf(a);
    if (decimals <= 22)
        return decimalPlaces(v, decimals);
    // Values below 1e-8 need more than 22 places, beyond the exact powers, so they are rounded by
    // printing one digit plus 14 and reading it back.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    return std::strtod(buf, nullptr);
}

int decimalsOf(double v)
{
    v = decimal15(v);
    if (v == std::trunc(v))
        return 0;
    // Finds the smallest number of places that reproduces v, so 0.125 gives 3. From 23 places
    // decimalPlaces falls back to decimal15, which v has already passed through, so the search
    // matches there at the latest.
    for (int k = 1; k <= 30; ++k)
        if (decimalPlaces(v, k) == v)
            return k;
    return 30;
}

int sumDecimals(double a, double b)
{
    const double m = std::fmax(std::fabs(a), std::fabs(b));
    if (m == 0 || !std::isfinite(m))
        return 0;
    // Counts from the larger operand, whose last digits limit the precision of the sum: 1000.1 and
    // 0.25 give 11. For large operands this is negative, and decimalPlaces then leaves the sum
    // alone.
    return 14 - exponentOf(m);
}

double quotient(double q)
{
    if (q == 0 || !std::isfinite(q))
        return q;
    const double r = decimal15(q);
    const double a = std::fabs(r);
    if (a >= 1e15)
        return q;
    // Counts significant digits: those before the point plus the decimals, less the zeros that
    // follow the point. 0.05 counts 0 + 2 - 1 = 1.
    const int digits = std::max(exponentOf(a) + 1, 0) + decimalsOf(r) - std::max(-exponentOf(a) - 1, 0);
    // A quotient that ends early is taken as the clean decimal, as 1 / 8 = 0.125. One that fills
    // 15 digits, as 1 / 3, is kept unrounded so that later steps lose no precision.
    return digits < 15 ? r : q;
}

} // namespace oracle

namespace {

// One operand: NULL, an exact integer or a double (texts converted as Oracle converts them).
struct Operand {
    // kind tells which of i and d holds the value, so code that changes kind must set the matching
    // field too.
    enum Kind { Null, Int, Real } kind = Null;
    std::int64_t i = 0;
    double d = 0;
    double real() const { return kind == Int ? static_cast<double>(i) : d; }
};

Operand operand(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return {Operand::Int, sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT:
        return {Operand::Real, 0, sqlite3_value_double(v)};
    case SQLITE_TEXT: {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        std::string_view s(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        // Oracle treats an empty text as NULL.
        if (s.empty())
            return {};
        const double d = oracle::sessionNumber(s);
        // The limit lies below 2^53, so the cast is exact, and a text such as '10' joins the exact
        // integer arithmetic.
        if (d == std::trunc(d) && std::fabs(d) < 9e15)
            return {Operand::Int, static_cast<std::int64_t>(d), 0};
        return {Operand::Real, 0, d};
    }
    default:
        throw DatabaseError("ORA-00932: inconsistent datatypes: expected NUMBER got BLOB");
    }
}

// A whole result goes back as an integer (it prints and compares as one).
void result(sqlite3_context* ctx, double r)
{
    // Catches NaN as well as infinity.
    if (!std::isfinite(r))
        throw DatabaseError("ORA-01426: numeric overflow");
    if (r == std::trunc(r) && std::fabs(r) < 9e15)
        sqlite3_result_int64(ctx, static_cast<std::int64_t>(r));
    else
        sqlite3_result_double(ctx, r);
}

// Integers are written directly and not through double, so those above 2^53 keep their last
// digits.
void result(sqlite3_context* ctx, const Operand& o)
{
    if (o.kind == Operand::Null)
        sqlite3_result_null(ctx);
    else if (o.kind == Operand::Int)
        sqlite3_result_int64(ctx, o.i);
    else
        result(ctx, o.d);
}

// Must be called from inside a catch block, since the bare throw rethrows the exception being
// handled. SQLite carries just a message, so the exception object itself is kept in pending.
void failed(sqlite3_context* ctx)
{
    auto* conn = static_cast<SqliteConnection*>(sqlite3_user_data(ctx));
    try {
        throw;
    } catch (const std::exception& e) {
        dialectState(*conn).pending = std::current_exception();
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

enum class Op { Add, Sub, Mul };

Operand apply(Op op, const Operand& a, const Operand& b)
{
    // Integers stay exact as long as the result fits in 64 bits; on overflow the same operation is
    // done again in doubles below.
    if (a.kind == Operand::Int && b.kind == Operand::Int) {
        std::int64_t r = 0;
        bool overflow = op == Op::Add   ? __builtin_add_overflow(a.i, b.i, &r)
                        : op == Op::Sub ? __builtin_sub_overflow(a.i, b.i, &r)
                                        : __builtin_mul_overflow(a.i, b.i, &r);
        if (!overflow)
            return {Operand::Int, r, 0};
    }
    const double x = a.real(), y = b.real();
    // A sum of decimals keeps the places of its operands; an operand that is no decimal of 15
    // significant digits (a date's time of day, a quotient) is added as it is, so that a date
    // moved by whole days stays the same instant of the day.
    const bool decimais = oracle::decimal15(x) == x && oracle::decimal15(y) == y;
    double r = 0;
    switch (op) {
    case Op::Add:
        r = decimais ? oracle::decimalPlaces(x + y, oracle::sumDecimals(x, y)) : x + y;
        break;
    case Op::Sub:
        r = decimais ? oracle::decimalPlaces(x - y, oracle::sumDecimals(x, y)) : x - y;
        break;
    case Op::Mul:
        // Removes the noise of binary multiplication: 1.1 * 1.1 comes out as 1.2100000000000002
        // and becomes 1.21.
        r = oracle::decimal15(x * y);
        // A product past NUMBER's magnitudes (a sum past them moves a date out of its years).
        if (std::fabs(r) >= oracle::kNumberLimit)
            throw DatabaseError("ORA-01426: numeric overflow");
        break;
    }
    if (!std::isfinite(r))
        throw DatabaseError("ORA-01426: numeric overflow");
    return {Operand::Real, 0, r};
}

// Folds the arguments from left to right, so ORA_SUB(10, 3, 2) is 5. It needs at least one
// argument. The first NULL ends the work with NULL, and arguments after it are not converted, so
// an invalid text there raises no error.
template <Op op>
void arithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        Operand acc = operand(argv[0]);
        if (acc.kind == Operand::Null)
            return sqlite3_result_null(ctx);
        for (int k = 1; k < argc; ++k) {
            Operand b = operand(argv[k]);
            if (b.kind == Operand::Null)
                return sqlite3_result_null(ctx);
            acc = apply(op, acc, b);
        }
        result(ctx, acc);
    } catch (...) {
        failed(ctx);
    }
}

// ORA_NEG(x): -x, a text converted as a number first.
void negate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        Operand o = operand(argv[0]);
        // The smallest 64-bit integer has no positive counterpart, so it is negated as a double.
        if (o.kind == Operand::Int && o.i != INT64_MIN)
            o.i = -o.i;
        else if (o.kind != Operand::Null) {
            o.d = -o.real();
            o.kind = Operand::Real;
        }
        result(ctx, o);
    } catch (...) {
        failed(ctx);
    }
}

// ORA_NUMSIDE(x, y): x, converted to a number when it is a text and y is a number (a text
// compared with a number compares as a number, as Oracle converts it).
void numberSide(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int other = sqlite3_value_type(argv[1]);
    // y is looked at for its type alone: '10' beside 9 becomes 10, while '10' beside another text
    // stays text.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || (other != SQLITE_INTEGER && other != SQLITE_FLOAT))
        return sqlite3_result_value(ctx, argv[0]);
    try {
        result(ctx, operand(argv[0]));
    } catch (...) {
        failed(ctx);
    }
}

// ORA_NUMTEXT(x): a number as Oracle writes it as text; anything else as it is.
void numberText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER: {
        const std::string t = std::to_string(sqlite3_value_int64(argv[0]));
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because t is destroyed on
        // return.
        return sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    case SQLITE_FLOAT: {
        // Rounded first, so that 0.30000000000000004 is written as 0.3.
        const std::string t = oracle::sessionNumberText(oracle::decimal15(sqlite3_value_double(argv[0])));
        return sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
    default:
        return sqlite3_result_value(ctx, argv[0]);
    }
}

// SUM and AVG: whole numbers added exactly, others with a compensated sum whose result is the
// decimal the values add up to. Also as window functions (the inverse takes a row out).
struct Total {
    // The total is whole plus sum plus compensation. Integers go to whole, and fractions or
    // integers that would overflow it go to the other two. Zero has to stay the starting value of
    // every field, because SQLite hands out this memory zeroed and no constructor runs.
    std::int64_t whole = 0;
    double sum = 0, compensation = 0;
    std::int64_t count = 0;
    bool real = false;

    void addReal(double x)
    {
        const double t = sum + x;
        // Works out what the addition lost, starting from the larger of the two: adding 1 to 1e16
        // leaves sum at 1e16 and puts the 1 in compensation.
        if (std::fabs(sum) >= std::fabs(x))
            compensation += (sum - t) + x;
        else
            compensation += (x - t) + sum;
        sum = t;
        // Stays set even after the row is taken out again, since sum and compensation may still
        // hold a remainder.
        real = true;
    }
    void add(const Operand& o, int sign)
    {
        if (o.kind == Operand::Null)
            return;
        // Goes down when a row leaves the window, which lets a window left without values yield
        // NULL.
        count += sign;
        if (o.kind == Operand::Int) {
            std::int64_t r = 0;
            // On overflow whole keeps its old value and the operand goes to the double part
            // instead.
            if (!(sign > 0 ? __builtin_add_overflow(whole, o.i, &r) : __builtin_sub_overflow(whole, o.i, &r))) {
                whole = r;
                return;
            }
        }
        addReal(sign * o.real());
    }
    double value() const { return oracle::decimal15(static_cast<double>(whole) + (sum + compensation)); }
};

Total* total(sqlite3_context* ctx, bool create)
{
    // With size 0 SQLite allocates nothing and returns null if no step has allocated memory yet;
    // callers asking that way must check for it.
    return static_cast<Total*>(sqlite3_aggregate_context(ctx, create ? sizeof(Total) : 0));
}

void totalStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        Operand o = operand(argv[0]);
        // A NULL returns before memory is allocated, so a group of nothing but NULLs ends without
        // a Total and sums to NULL.
        if (o.kind == Operand::Null)
            return;
        Total* t = total(ctx, true);
        if (!t)
            return sqlite3_result_error_nomem(ctx);
        t->add(o, 1);
    } catch (...) {
        failed(ctx);
    }
}

void totalInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        // add skips NULLs on the way out just as the step did on the way in, so count stays in
        // balance.
        if (Total* t = total(ctx, true))
            t->add(operand(argv[0]), -1);
    } catch (...) {
        failed(ctx);
    }
}

// Serves as both the final and the running window value, so it must leave the Total unchanged;
// more rows may follow.
void sumValue(sqlite3_context* ctx)
{
    try {
        Total* t = total(ctx, false);
        if (!t || t->count == 0)
            return sqlite3_result_null(ctx);
        // Pure integer sums skip the double conversion and stay exact over the full 64-bit range.
        if (!t->real && t->sum == 0)
            return sqlite3_result_int64(ctx, t->whole);
        result(ctx, t->value());
    } catch (...) {
        failed(ctx);
    }
}

void avgValue(sqlite3_context* ctx)
{
    try {
        Total* t = total(ctx, false);
        if (!t || t->count == 0)
            return sqlite3_result_null(ctx);
        const double all = oracle::decimal15(static_cast<double>(t->whole) + (t->sum + t->compensation));
        // Tidies the division as well: 0.1 and 0.2 and 0 add up to 0.3, and 0.3 / 3, a shade under
        // 0.1 in binary, becomes 0.1.
        result(ctx, oracle::quotient(all / static_cast<double>(t->count)));
    } catch (...) {
        failed(ctx);
    }
}

} // namespace

// The address of conn is the user data that failed casts back, so the connection must stay at that
// address while its functions can be called.
void registerOracleArithmetic(SqliteConnection& conn)
{
    sqlite3* db = conn.handle();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Def {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    } defs[] = {
        {"ORA_ADD", &arithmetic<Op::Add>}, {"ORA_SUB", &arithmetic<Op::Sub>}, {"ORA_MUL", &arithmetic<Op::Mul>}};
    // An argument count of -1 accepts any number of operands, which lets a chain of operations be
    // one call.
    for (const auto& d : defs)
        if (sqlite3_create_function_v2(db, d.name, -1, flags, &conn, d.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string("cannot register function ") + d.name);
    if (sqlite3_create_function_v2(db, "ORA_NEG", 1, flags, &conn, &negate, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "ORA_NUMSIDE", 2, flags, &conn, &numberSide, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "ORA_NUMTEXT", 1, flags, &conn, &numberText, nullptr, nullptr, nullptr) !=
            SQLITE_OK)
        throw DatabaseError("cannot register function ORA_NEG");
    // Takes the place of SQLite's own one-argument SUM and AVG on this handle. The callbacks go in
    // the order step, final, value, inverse, with the same function for final and value.
    if (sqlite3_create_window_function(db, "SUM", 1, flags, &conn, &totalStep, &sumValue, &sumValue, &totalInverse,
                                       nullptr) != SQLITE_OK ||
        sqlite3_create_window_function(db, "AVG", 1, flags, &conn, &totalStep, &avgValue, &avgValue, &totalInverse,
                                       nullptr) != SQLITE_OK)
        throw DatabaseError("cannot register SUM and AVG");
}

} // namespace kovra::sqlite
