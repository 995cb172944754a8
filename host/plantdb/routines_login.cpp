// The logon of a second connection: what Oracle does when a client connects with a user name and
// a password, as a procedure the connection runs on itself.
#include "plantdb/plantdb.h"
#include "platform/db/errors.h"

namespace kovra::plantdb {

void registerLoginRoutines(sqlite::RoutineRegistry& r)
{
    // KOVRA.PKG_KOVRA.LOGON(usuario, senha): makes the user the connection's USER when the
    // password is right; otherwise ORA-01017, and the connection keeps its user. The password is
    // compared exactly (its case counts) and appears in no message.
    r.addProcedure("KOVRA.PKG_KOVRA.LOGON", [](sqlite::RoutineContext& c) {
        const auto usuario = c.text(0);
        const auto senha = c.text(1);
        if (!usuario || !senha || !authenticate(c.connection(), *usuario, *senha))
            throw DatabaseError("ORA-01017: invalid username/password; logon denied", 1017);
        c.setUser(*usuario);
    });
}

} // namespace kovra::plantdb
