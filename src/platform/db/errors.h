#pragma once
// Error types shared by the host and the library (both are built by one toolchain, so these
// cross the exports as C++ exceptions).
#include "platform/export.h"

#include <stdexcept>
#include <string>

namespace kovra {

// Cancels the operation under way without any message (Delphi's Abort). Every window event
// handler swallows it; a before-event that throws it cancels the operation.
class KOVRA_DB_API SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

// An error meant for the operator: the message is shown as it stands.
class KOVRA_DB_API OperatorError : public std::runtime_error {
public:
    explicit OperatorError(const std::string& message) : std::runtime_error(message) {}
};

// An error raised by the database engine or its adapter. The message keeps the engine's wording
// ("ORA-20001: ..." for package routines) so that the error window can translate it.
class KOVRA_DB_API DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

// A connection to a database server that dropped (Oracle's codes): the operation in flight was not
// done; the server cannot be reached now; a commit's outcome could not be told.
inline constexpr int kConnectionLost = 3113;
inline constexpr int kNotConnected = 3114;
inline constexpr int kCommitUnknown = 3135;
// A connection to a database server that could not be opened.
inline constexpr int kCannotConnect = 12541;

// What a statement that waited past its bound for another session's lock raises, on every engine.
inline constexpr const char* kDatabaseBusy =
    "ORA-00054: Banco de dados ocupado: outra estação está gravando. Aguarde alguns instantes e tente novamente.";

} // namespace kovra
