/*
 * Keeps secrets away from child processes and core dumps. Variables are filtered by name before a
 * QProcess starts, and a scoped object switches off the process's dumpable flag.
 */
#include "platform/system/child_process.h"

#include <sys/prctl.h>

namespace kovra::sys {

// Matches anywhere in the name and in any case, so "db_password_file" counts as secret.
bool isSecretVariable(const QString& name)
{
    static const char* const kWords[] = {"PASSWORD", "PASSWD", "SENHA", "SECRET", "TOKEN"};
    for (const char* w : kWords)
        if (name.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

QProcessEnvironment environmentWithoutSecrets()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (const QString& name : env.keys())
        if (isSecretVariable(name))
            env.remove(name);
    return env;
}

void withoutSecrets(QProcess& process) { process.setProcessEnvironment(environmentWithoutSecrets()); }

bool startDetachedWithoutSecrets(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    withoutSecrets(p);
    p.setStandardInputFile(QProcess::nullDevice());
    return p.startDetached();
}

NoCoreDumps::NoCoreDumps()
{
    before_ = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

NoCoreDumps::~NoCoreDumps()
{
    // A value of 0 (already off, as in a nested scope) or -1 (the query failed) restores nothing.
    if (before_ > 0)
        ::prctl(PR_SET_DUMPABLE, before_, 0, 0, 0);
}

bool NoCoreDumps::dumpable() { return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) > 0; }

} // namespace kovra::sys
