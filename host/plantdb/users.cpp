// Database users of the plant database: salted PBKDF2-HMAC-SHA256 password hashes, never the
// password itself, in KOVRA.USUARIO.
#include "plantdb/plantdb.h"

#include "platform/db/errors.h"
#include "platform/text/text.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>

namespace kovra::plantdb {

namespace {

constexpr int kIterations = 60000;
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

std::string pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, int length)
{
    // HMAC-SHA256 with the padded keys prepared once; each iteration hashes two short messages.
    constexpr int block = 64;
    QByteArray key = QByteArray::fromStdString(password);
    if (key.size() > block)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key.resize(block, '\0');
    QByteArray ipad(block, '\0'), opad(block, '\0');
    for (int i = 0; i < block; ++i) {
        ipad[i] = static_cast<char>(key[i] ^ 0x36);
        opad[i] = static_cast<char>(key[i] ^ 0x5c);
    }
    QCryptographicHash inner(QCryptographicHash::Sha256), outer(QCryptographicHash::Sha256);
    auto hmac = [&](QByteArrayView msg) {
        inner.reset();
        inner.addData(ipad);
        inner.addData(msg);
        outer.reset();
        outer.addData(opad);
        outer.addData(inner.resultView());
        return outer.result();
    };
    std::string out;
    for (std::uint32_t index = 1; static_cast<int>(out.size()) < length; ++index) {
        QByteArray msg = QByteArray::fromStdString(salt);
        msg.append(static_cast<char>((index >> 24) & 0xff));
        msg.append(static_cast<char>((index >> 16) & 0xff));
        msg.append(static_cast<char>((index >> 8) & 0xff));
        msg.append(static_cast<char>(index & 0xff));
        QByteArray u = hmac(msg);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac(u);
            for (int j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        out += t.toStdString();
    }
    out.resize(length);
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
    return usable && same;
}

} // namespace kovra::plantdb
