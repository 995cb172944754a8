#include "reception/core/database_authenticator.h"

#include "platform/db/errors.h"

namespace kovra::reception {

DatabaseAuthenticator::DatabaseAuthenticator(std::shared_ptr<db::Session> session) : session_(std::move(session)) {}

bool DatabaseAuthenticator::confirma(const std::string& usuario, const std::string& senha)
{
    if (usuario.empty() || senha.empty())
        return false;
    std::shared_ptr<db::Session> login;
    bool conectou = false;
    try {
        auto base = session_ ? session_ : db::Session::byAlias(db::kDataBase);
        login = base->openSecond("Database_Login");
        login->execute(kSqlLogon, {{"USUARIO", usuario}, {"SENHA", senha}});
        conectou = true;
    } catch (const std::exception&) {
        // Every failure of the logon is a refusal; the operator gets one message for all of them.
        conectou = false;
    }
    if (login) {
        login->close();
        login->unregister();
    }
    return conectou;
}

} // namespace kovra::reception
