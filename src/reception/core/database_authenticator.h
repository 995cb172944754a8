#pragma once
// The password check of the reception windows over the database: a logon with the user and the
// typed password on a connection of its own, closed before the answer is returned. The database
// decides; nothing here compares or keeps a password.
#include "reception/core/reception_services.h"

#include "platform/db/session.h"

#include <memory>
#include <string>

namespace kovra::reception {

// The statement of the logon: the plant database's logon procedure, run on the throw-away
// connection (ORA-01017 when the user or the password is wrong or the user is inactive).
inline constexpr const char* kSqlLogon = "BEGIN KOVRA.PKG_KOVRA.LOGON(:USUARIO, :SENHA); END;";

class DatabaseAuthenticator : public Authenticator {
public:
    // session: the session whose database is asked (null: the "Data_Base" session at each check).
    explicit DatabaseAuthenticator(std::shared_ptr<db::Session> session = nullptr);
    // True when the logon succeeds. Any failure (wrong password, unknown or inactive user, no
    // database) is false; no connection is left open either way.
    bool confirma(const std::string& usuario, const std::string& senha) override;

private:
    std::shared_ptr<db::Session> session_;
};

} // namespace kovra::reception
