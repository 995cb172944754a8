#pragma once
// What one command holds while it runs: its Qt application, the operator dialogs, the error
// handler and the modal runner it installs, and the sessions it opens. Each is given back in
// reverse order however the command ends (a return, an exception): the previous dialogs, handler
// and runner put back, every session closed and unregistered, the application last.
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::host {

class CommandRun {
public:
    enum class Kind { Widgets, Console };
    explicit CommandRun(Kind kind = Kind::Widgets);
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    QCoreApplication& app() { return *app_; }

    // Installs the run's operator dialogs; a second call replaces the first (the original comes back).
    void dialogs(std::unique_ptr<ui::DialogService> service);
    // Installs the handler of what a window's event handler did not handle.
    void errors(ui::ErrorHandler handler);
    // Installs the runner of the windows shown modal.
    void modal(ui::ModalRunner runner);
    // A session the run closes and unregisters at its end.
    std::shared_ptr<db::Session> hold(std::shared_ptr<db::Session> session);
    // The plant database at path as "Data_Base" (see openDataBase), held by the run.
    std::shared_ptr<db::Session> openDataBase(const std::string& path);

private:
    std::unique_ptr<QCoreApplication> app_;
    std::optional<std::unique_ptr<ui::DialogService>> previousDialogs_;
    std::optional<ui::ErrorHandler> previousErrors_;
    std::optional<ui::ModalRunner> previousModal_;
    std::vector<std::shared_ptr<db::Session>> sessions_;
};

// The rows a host writes in its session for the library's DBSync ("*BDE*SERVER NAME", USER NAME,
// DEFAULT COMPANY, LANGUAGE and, when given, PASSWORD, in that order). The library reads and
// deletes them; the password is never shown.
struct SessionRows {
    std::string server, user, company = "1", language = "1", password;
};
void writeSessionRows(db::Session& session, const SessionRows& rows);

// Handles the window events for ms milliseconds, asleep in the event loop between them.
void processEventsFor(int ms);

} // namespace kovra::host
