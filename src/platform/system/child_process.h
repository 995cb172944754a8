#pragma once
// Programs this process starts (the sound player, openssl, ...) get its environment without the
// secrets: the database and role passwords are deployment settings read from the environment,
// which a child would otherwise inherit and could show (its /proc environ, a core file, a log).
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kovra::sys {

// Whether an environment variable holds a secret: a name that contains PASSWORD, PASSWD, SENHA,
// SECRET or TOKEN, without regard to case (KOVRA_DB_PASSWORD, KOVRA_ROLE_PASSWORD, ...).
bool isSecretVariable(const QString& name);

// This process's environment with every secret variable removed.
QProcessEnvironment environmentWithoutSecrets();

// Gives the process that environment (call before starting it).
void withoutSecrets(QProcess& process);

// Starts program detached, with that environment; false when it could not be started.
bool startDetachedWithoutSecrets(const QString& program, const QStringList& arguments);

// Core dumps and other processes' access to this one's memory (ptrace, /proc/PID/mem) are off while
// an object lives, e.g. while a session whose credentials are in memory is held; the earlier state
// comes back when it goes. Nested objects are allowed.
class NoCoreDumps {
public:
    NoCoreDumps();
    ~NoCoreDumps();
    NoCoreDumps(const NoCoreDumps&) = delete;
    NoCoreDumps& operator=(const NoCoreDumps&) = delete;

    // Whether the process may dump core now (PR_GET_DUMPABLE).
    static bool dumpable();

private:
    int before_ = -1;
};

} // namespace kovra::sys
