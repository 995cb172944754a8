/*
 * Keeps an optional printer name in a function-local static and falls back on the spooler's
 * default while none is set. The spooler is queried outside the lock, so a slow print server does
 * not hold up other threads. Each access to selected() needs guard() held.
 */
#include "platform/devices/current_printer.h"

#include <QString>

#include <mutex>
#include <optional>

namespace kovra::devices {

namespace {

std::mutex& guard()
{
    static std::mutex m;
    return m;
}

std::optional<std::string>& selected()
{
    static std::optional<std::string> s;
    return s;
}

QString upper(const std::string& s) { return QString::fromStdString(s).toUpper(); }

} // namespace

std::string CurrentPrinter::name(Spooler& spooler)
{
    {
        std::lock_guard lock(guard());
        if (selected())
            return *selected();
    }
    return spooler.defaultPrinter();
}

std::string CurrentPrinter::selectContaining(Spooler& spooler, const std::string& fragment)
{
    const QString wanted = upper(fragment);
    const auto list = spooler.printers();
    const std::string fallback = spooler.defaultPrinter();
    std::lock_guard lock(guard());
    // For "label", a list of "Office", "Label_1", "Label_2" selects "Label_1"; the later match is
    // not looked at.
    for (const std::string& printer : list) {
        if (upper(printer).contains(wanted)) {
            selected() = printer;
            return printer;
        }
    }
    return selected() ? *selected() : fallback;
}

void CurrentPrinter::select(const std::string& printer)
{
    std::lock_guard lock(guard());
    selected() = printer;
}

void CurrentPrinter::reset()
{
    std::lock_guard lock(guard());
    selected().reset();
}

} // namespace kovra::devices
