/*
 * Sets up what a command needs around its work, takes it down again, and bounds how long an
 * unattended run may last. A run swaps in its own Qt message handler, dialogs, error handler and
 * modal runner, and keeps what was there first for its destructor to put back. The deadline works
 * on two levels: a Qt timer ends the loops and rejects the dialogs on the main thread, and a
 * second thread ends the process when the main thread does not finish in time.
 */
#include "command_run.h"

#include "command_options.h"

#include "platform/db/query.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace kovra::host {

namespace {
// Qt keeps using argc and argv for as long as the application object lives, so they have static
// storage rather than being locals of the constructor.
int g_argc = 1;
char g_name[] = "kovra-host";
char* g_argv[] = {g_name, nullptr};

QtMessageHandler g_previousHandler = nullptr;

// A platform without a window manager (offscreen) says, for every window shown, that it cannot do
// what only a window manager does; that is no news to an operator reading a command's output.
void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}
} // namespace

CommandRun::CommandRun(Kind kind)
{
    // Installed before the application is made, so that messages from the start of the platform
    // plugin pass through the filter too.
    g_previousHandler = qInstallMessageHandler(quietPlatform);
    if (kind == Kind::Widgets)
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
    else
        app_ = std::make_unique<QCoreApplication>(g_argc, g_argv);
}

CommandRun::~CommandRun()
{
    // Newest session first. The catch surrounds close alone, so a session that fails to close is
    // still unregistered and the ones after it are still handled.
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
        try {
            (*it)->close();
        } catch (const std::exception&) {
            // Closing what is left of a failed run: the failure was told already.
        }
        (*it)->unregister();
    }
    sessions_.clear();
    // An empty optional means the run installed nothing of that kind, so the one in force is left
    // alone.
    if (previousModal_)
        ui::setModalRunner(std::move(*previousModal_));
    if (previousErrors_)
        ui::setErrorHandler(std::move(*previousErrors_));
    if (previousDialogs_)
        ui::setDialogService(std::move(*previousDialogs_));
    // Only now, with the sessions released and the dialogs put back; the message handler follows,
    // so that what Qt prints while it shuts down is still filtered.
    app_.reset();
    qInstallMessageHandler(g_previousHandler);
}

void CommandRun::dialogs(std::unique_ptr<ui::DialogService> service)
{
    auto previous = ui::setDialogService(std::move(service));
    // Only the first call keeps what it replaced. With A in force before the run and B then C
    // installed, the second call gets B back and drops it, and the destructor restores A.
    if (!previousDialogs_)
        previousDialogs_ = std::move(previous);
}

void CommandRun::errors(ui::ErrorHandler handler)
{
    auto previous = ui::setErrorHandler(std::move(handler));
    if (!previousErrors_)
        previousErrors_ = std::move(previous);
}

void CommandRun::modal(ui::ModalRunner runner)
{
    auto previous = ui::setModalRunner(std::move(runner));
    if (!previousModal_)
        previousModal_ = std::move(previous);
}

std::shared_ptr<db::Session> CommandRun::hold(std::shared_ptr<db::Session> session)
{
    sessions_.push_back(session);
    return session;
}

std::shared_ptr<db::Session> CommandRun::openDataBase(const std::string& path)
{
    return hold(host::openDataBase(path));
}

void writeSessionRows(db::Session& session, const SessionRows& r)
{
    std::vector<std::pair<std::string, std::string>> rows{
        {"SERVER NAME", r.server}, {"USER NAME", r.user}, {"DEFAULT COMPANY", r.company}, {"LANGUAGE", r.language}};
    if (!r.password.empty())
        rows.emplace_back("PASSWORD", r.password);
    // shared_from_this needs a session already owned by a shared_ptr; on any other it throws
    // std::bad_weak_ptr.
    db::Query q(session.shared_from_this());
    q.setSql({"insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)"});
    int order = 1;
    for (const auto& [name, value] : rows) {
        q.paramByName("name").setAsString("*BDE*" + name);
        q.paramByName("c_value").setAsString(value);
        // Numbers the rows from 1 in list order: SERVER NAME 1, USER NAME 2, DEFAULT COMPANY 3,
        // LANGUAGE 4 and, when there is one, PASSWORD 5.
        q.paramByName("n_value").setAsInteger(order++);
        q.execSql();
    }
}

void processEventsFor(int ms)
{
    // An application-wide exit ends this loop as well, so past a deadline the wait can be shorter
    // than ms.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {
// The class name stands in for a missing object name, and the title is added only when there is
// one: F_Peso titled "Pesagem" gives "F_Peso (Pesagem)".
std::string windowName(const QWidget* w)
{
    const std::string name = w->objectName().toStdString();
    const std::string title = w->windowTitle().simplified().toStdString();
    if (title.empty())
        return name.empty() ? std::string(w->metaObject()->className()) : name;
    return (name.empty() ? std::string(w->metaObject()->className()) : name) + " (" + title + ")";
}
} // namespace

RunDeadline::RunDeadline(std::string command, int seconds) : command_(std::move(command)), seconds_(seconds)
{
    timer_.setSingleShot(true);
    // Precise: a coarse timer may fire up to 5 % early, and a run of 3 s would end at 2.85.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { expire(); });
    timer_.start(std::chrono::seconds(seconds_));
    // The last resort: a run held where no event is handled any more is stopped.
    guard_ = std::thread([this] {
        // The predicate covers spurious wake-ups and a run that finished before this wait began.
        // With a deadline of 300 s the guard acts 330 s after the start.
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(seconds_ + kGraceSeconds), [this] { return finished_; }))
            return;
        std::cerr << "kovra-host " << command_ << ": the run did not end " << kGraceSeconds
                  << " s after its deadline of " << seconds_ << " s; stopped" << std::endl;
        // _Exit runs no destructors or exit handlers, which might wait on the stuck main thread,
        // and need not flush the C streams, so they are flushed here.
        std::fflush(nullptr);
        std::_Exit(1);
    });
}

RunDeadline::~RunDeadline()
{
    {
        // Set under the mutex, so the guard cannot miss it between testing the predicate and going
        // to sleep.
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    // Destroying a std::thread that is still joinable would terminate the process.
    guard_.join();
    if (expired_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void RunDeadline::expire()
{
    expired_ = true;
    // Every loop ends, also the loop of a window hidden before its loop began, and a loop begun
    // from now on returns at once.
    QCoreApplication::exit(1);
    // A filter on the application sees the events of every object in the main thread, so dialogs
    // shown from now on are caught in eventFilter.
    QCoreApplication::instance()->installEventFilter(this);
    std::string names;
    // One dialog per round, as rejecting one may uncover or open another; the limit of 100 keeps a
    // dialog that always comes back from holding the run here.
    for (int round = 0; round < 100; ++round) {
        QDialog* open = nullptr;
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible())
            open = modal; // the top-most first
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); !open && d && d->isVisible() && d->isModal())
                open = d;
        if (!open)
            break;
        names += (names.empty() ? "" : ", ") + windowName(open);
        open->reject();
        // A dialog may override reject and stay open; hidden, it is not picked again in the next
        // round.
        if (open->isVisible())
            open->hide();
    }
    std::cerr << "kovra-host " << command_ << ": the run passed its deadline of " << seconds_ << " s; "
              << (names.empty() ? std::string("no window was open") : "windows still open rejected: " + names)
              << std::endl;
}

bool RunDeadline::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto* d = qobject_cast<QDialog*>(watched); d && d->isModal()) {
            std::cerr << "kovra-host " << command_ << ": past the deadline: " << windowName(d)
                      << " shown; it is rejected" << std::endl;
            // Put off to the event loop, so the dialog is not rejected in the middle of its own
            // Show event. With d as the context, the call is dropped if the dialog is deleted
            // first.
            QTimer::singleShot(0, d, [d] { d->reject(); });
        }
    }
    // Never consumes the event; the dialog still receives its Show.
    return false;
}

int deadlineSeconds(const Options& o) { return o.integer("--deadline", RunDeadline::kDefaultSeconds, 1, 86400); }

} // namespace kovra::host
