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
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kovra::host {

struct Options;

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

// The overall deadline of an unattended run (--deadline SECONDS). Past it, every event loop of the
// main thread is told to end (a window's loop that nothing else would end among them), the modal
// windows still open are rejected and named on the standard error, and a modal window shown later
// returns at once: the run then ends, failing. A run still going a while after that (held outside the
// event loop) is stopped with a message. Made after the command's application.
class RunDeadline : public QObject {
public:
    static constexpr int kDefaultSeconds = 300;
    static constexpr int kGraceSeconds = 30; // after the deadline, before the run is stopped
    RunDeadline(std::string command, int seconds);
    ~RunDeadline() override;
    RunDeadline(const RunDeadline&) = delete;
    RunDeadline& operator=(const RunDeadline&) = delete;

    bool expired() const { return expired_; }
    int seconds() const { return seconds_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void expire();

    std::string command_;
    int seconds_;
    bool expired_ = false;
    QTimer timer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::thread guard_;
};

// The --deadline option's seconds (RunDeadline::kDefaultSeconds when not given).
int deadlineSeconds(const Options& o);

} // namespace kovra::host
