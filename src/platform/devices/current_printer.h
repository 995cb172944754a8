#pragma once
// The process's current printer: the spooler's default printer until an output selects another
// one, which then stays selected for the later text documents and spool jobs of the process.
// Guarded by one mutex; callers take the name once and hand it to their job, so that a change
// made meanwhile by another thread never redirects a job already started.
#include "platform/devices/spooler.h"

#include <string>

namespace kovra::devices {

class CurrentPrinter {
public:
    // The selected printer, or the spooler's default when none was selected.
    static std::string name(Spooler& spooler);
    // The first of the spooler's printers whose name, in upper case, contains `fragment` in upper
    // case becomes the current printer; when none does, the current printer stays. Returns the
    // current printer after the choice (empty when there is none at all).
    static std::string selectContaining(Spooler& spooler, const std::string& fragment);
    static void select(const std::string& printer);
    // Back to the spooler's default (for tests and a new station setting).
    static void reset();
};

} // namespace kovra::devices
