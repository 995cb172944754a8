// Database users of the plant database: salted PBKDF2-HMAC-SHA256 password hashes, never the
// password itself, in KOVRA.USUARIO.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"
#include "platform/text/text.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

namespace kovra::plantdb {

namespace {

// OWASP's figure for PBKDF2-HMAC-SHA256. A hash of fewer iterations (written before) is still
// accepted, and replaced at the next right password.
constexpr int kIterations = 600000;
constexpr int kKeyLength = 32;

using text::upperAscii;

std::string toHex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex().toStdString(); }

std::string fromHex(const std::string& hex)
{
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

// Comparison whose time does not depend on where the first difference lies.
bool sameBytes(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string checkedName(const std::string& user)
{
    std::string name = upperAscii(user);
    if (name.empty() || name.size() > 30)
        throw DatabaseError("ORA-20101: Nome de usuário inválido.");
    return name;
}

void checkPassword(const std::string& password)
{
    if (password.empty())
        throw DatabaseError("ORA-20102: A senha não pode ser vazia.");
}

std::string newSalt()
{
    std::string salt(16, '\0');
    for (auto& c : salt)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return salt;
}

} // namespace

namespace {

// A right password whose hash is of fewer iterations than today's: the hash is made again at
// today's figure with a new salt, in the caller's transaction when one is open (the row only if it
// still holds the hash that was checked). A plant that cannot be written now (busy, read-only)
// keeps the old hash until a later login.
void rehash(db::Connection& conn, const std::string& name, const std::string& password, const std::string& oldHash)
{
    const std::string salt = newSalt();
    try {
        conn.execute("UPDATE KOVRA.USUARIO SET SENHA_SALT = :SALT, SENHA_HASH = :HASH, SENHA_ITERACOES = :ITERACOES "
                     "WHERE USERNAME = :USERNAME AND SENHA_HASH = :ANTIGO",
                     {{"USERNAME", name},
                      {"SALT", toHex(salt)},
                      {"HASH", toHex(pbkdf2Sha256(password, salt, kIterations, kKeyLength))},
                      {"ITERACOES", kIterations},
                      {"ANTIGO", oldHash}});
    } catch (const DatabaseError&) {
        // The login stands: the old hash is still a right one, and is replaced at a later login.
    }
}

} // namespace

std::string pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, int length)
{
    // OpenSSL's PBKDF2 (RFC 8018): the same bytes as the definition, at the speed of its SHA-256.
    std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length <= 0)
        return out;
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw DatabaseError("ORA-20105: Falha ao calcular o hash da senha.");
    return out;
}

void createUser(db::Connection& conn, const std::string& user, const std::string& password)
{
    const std::string name = checkedName(user);
    checkPassword(password);
    auto found = conn.execute("SELECT COUNT(1) N FROM KOVRA.USUARIO WHERE USERNAME = :USERNAME", {{"USERNAME", name}});
    if (!found.rows.empty() && std::get<std::int64_t>(found.rows[0][0].storage()) > 0)
        throw DatabaseError("ORA-20103: Usuário " + name + " já cadastrado.");
    const std::string salt = newSalt();
    conn.execute(
        "INSERT INTO KOVRA.USUARIO (USERNAME, USER_ID, SENHA_SALT, SENHA_HASH, SENHA_ITERACOES, ATIVO, DATA_CRIACAO) "
        "SELECT :USERNAME, NVL(MAX(USER_ID), 0) + 1, :SALT, :HASH, :ITERACOES, 1, SYSDATE FROM KOVRA.USUARIO",
        {{"USERNAME", name},
         {"SALT", toHex(salt)},
         {"HASH", toHex(pbkdf2Sha256(password, salt, kIterations, kKeyLength))},
         {"ITERACOES", kIterations}});
}

void setPassword(db::Connection& conn, const std::string& user, const std::string& password)
{
    const std::string name = checkedName(user);
    checkPassword(password);
    const std::string salt = newSalt();
    auto r =
        conn.execute("UPDATE KOVRA.USUARIO SET SENHA_SALT = :SALT, SENHA_HASH = :HASH, SENHA_ITERACOES = :ITERACOES "
                     "WHERE USERNAME = :USERNAME",
                     {{"USERNAME", name},
                      {"SALT", toHex(salt)},
                      {"HASH", toHex(pbkdf2Sha256(password, salt, kIterations, kKeyLength))},
                      {"ITERACOES", kIterations}});
    if (r.rowsAffected == 0)
        throw DatabaseError("ORA-20104: Usuário " + name + " não cadastrado.");
}

bool authenticate(db::Connection& conn, const std::string& user, const std::string& password)
{
    if (user.empty() || password.empty() || user.size() > 30)
        return false;
    auto r = conn.execute("SELECT SENHA_SALT, SENHA_HASH, SENHA_ITERACOES, NVL(ATIVO, 0) ATIVO FROM KOVRA.USUARIO "
                          "WHERE USERNAME = :USERNAME",
                          {{"USERNAME", upperAscii(user)}});
    // An unknown or inactive user, or a row that holds no usable hash, is checked against a
    // throwaway hash all the same: the answer takes as long as for a wrong password.
    std::string salt = "kovra-sem-usuario";
    std::string hash(kKeyLength, '\0');
    int iterations = kIterations;
    bool usable = false;
    if (!r.rows.empty()) {
        const auto& row = r.rows[0];
        int stored = 0;
        if (row[2].isInteger())
            stored = static_cast<int>(std::get<std::int64_t>(row[2].storage()));
        else if (row[2].isFloat())
            stored = static_cast<int>(std::get<double>(row[2].storage()));
        if (row[0].isText() && row[1].isText() && stored >= 1 && stored <= 10'000'000) {
            const std::string storedHash = fromHex(std::get<std::string>(row[1].storage()));
            if (!storedHash.empty()) {
                salt = fromHex(std::get<std::string>(row[0].storage()));
                hash = storedHash;
                iterations = stored;
                usable = (row[3].isInteger() && std::get<std::int64_t>(row[3].storage()) == 1) ||
                         (row[3].isFloat() && std::get<double>(row[3].storage()) == 1.0);
            }
        }
    }
    const bool same = sameBytes(pbkdf2Sha256(password, salt, iterations, static_cast<int>(hash.size())), hash);
    if (usable && same && iterations < kIterations)
        rehash(conn, upperAscii(user), password, std::get<std::string>(r.rows[0][1].storage()));
    return usable && same;
}

} // namespace kovra::plantdb
