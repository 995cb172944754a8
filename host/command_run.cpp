#include "command_run.h"

#include "command_options.h"

#include "platform/db/query.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <exception>

namespace kovra::host {

namespace {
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
    g_previousHandler = qInstallMessageHandler(quietPlatform);
    if (kind == Kind::Widgets)
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
    else
        app_ = std::make_unique<QCoreApplication>(g_argc, g_argv);
}

CommandRun::~CommandRun()
{
    for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
        try {
            (*it)->close();
        } catch (const std::exception&) {
            // Closing what is left of a failed run: the failure was told already.
        }
        (*it)->unregister();
    }
    sessions_.clear();
    if (previousModal_)
        ui::setModalRunner(std::move(*previousModal_));
    if (previousErrors_)
        ui::setErrorHandler(std::move(*previousErrors_));
    if (previousDialogs_)
        ui::setDialogService(std::move(*previousDialogs_));
    app_.reset();
    qInstallMessageHandler(g_previousHandler);
}

void CommandRun::dialogs(std::unique_ptr<ui::DialogService> service)
{
    auto previous = ui::setDialogService(std::move(service));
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
    db::Query q(session.shared_from_this());
    q.setSql({"insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)"});
    int order = 1;
    for (const auto& [name, value] : rows) {
        q.paramByName("name").setAsString("*BDE*" + name);
        q.paramByName("c_value").setAsString(value);
        q.paramByName("n_value").setAsInteger(order++);
        q.execSql();
    }
}

void processEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kovra::host
