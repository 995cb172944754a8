/*
 * Answers the program's messages and questions through one DialogService at a time, kept in the
 * state behind current(). The convenience functions fill in a request and pass it to dialogs(),
 * which builds the default service on first need and then reuses it. Replacing the service takes
 * effect at the next call, because callers fetch it anew instead of keeping it. For tests,
 * ScriptedDialogs records what it was asked and plays queued answers, and ScopedScriptedDialogs
 * puts one in place for the length of a scope.
 */
#include "platform/ui/dialogs.h"

#include <cstdio>
#include <stdexcept>

namespace kovra::ui {

namespace {

// The service in use, whether the default made it, and what makes the default.
struct Current {
    std::unique_ptr<DialogService> service;
    bool isDefault = false;
    DialogServiceFactory makeDefault;
};

Current& current()
{
    // Built on the first call, so code that runs during static initialisation elsewhere can
    // already use it.
    static Current c;
    return c;
}

// What answers when no window can: the message on standard error, its one button or Cancel, no
// text typed, no port set up. Nothing is taken as confirmed.
class UnattendedDialogs : public DialogService {
public:
    int message(const Message& m) override
    {
        const std::string caption = m.caption.empty() ? standardCaption(m.type) : m.caption;
        std::fprintf(stderr, "kovra: %s: %s\n", caption.c_str(), m.text.c_str());
        if (m.buttons.empty())
            return mrOk;
        // With two or more buttons the result is mrCancel even if Cancel was not offered: {mrYes,
        // mrNo} gives 2, so a caller has to test for mrYes, not for the absence of mrNo.
        return m.buttons.size() == 1 ? m.buttons.front() : mrCancel;
    }
    std::optional<std::string> input(const InputRequest&) override { return std::nullopt; }
};

} // namespace

std::string standardCaption(MsgType type)
{
    switch (type) {
    case MsgType::Warning:
        return "Aviso";
    case MsgType::Error:
        return "Erro";
    case MsgType::Information:
        return "Informação";
    case MsgType::Confirmation:
        return "Confirmação";
    case MsgType::Custom:
        break;
    }
    return {};
}

// The reference holds until the service is replaced or reset, so fetch it again rather than store
// it.
DialogService& dialogs()
{
    auto& c = current();
    if (!c.service) {
        // The factory has to return a service, since the result is dereferenced below. If it
        // throws, service stays null and the next call tries again.
        c.service = c.makeDefault ? c.makeDefault() : std::make_unique<UnattendedDialogs>();
        c.isDefault = true;
    }
    return *c.service;
}

std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service)
{
    auto& c = current();
    auto previous = std::move(c.service);
    c.service = std::move(service);
    c.isDefault = false;
    return previous;
}

// A service put in by setDialogService stays. The new factory is then first used after a null is
// installed and dialogs() is called again.
void setDefaultDialogService(DialogServiceFactory factory)
{
    auto& c = current();
    c.makeDefault = std::move(factory);
    if (c.isDefault) // made by the former default: the new one takes its place
        c.service.reset();
}

static int show(MsgType type, const std::string& text, std::vector<int> buttons, const std::string& caption)
{
    Message m;
    m.type = type;
    // Filled in here so that services receive a ready caption. It stays empty just for Custom
    // without a caption of its own.
    m.caption = caption.empty() ? standardCaption(type) : caption;
    m.text = text;
    m.buttons = std::move(buttons);
    return dialogs().message(m);
}

void showError(const std::string& text, const std::string& caption) { show(MsgType::Error, text, {mrOk}, caption); }
void showWarning(const std::string& text, const std::string& caption) { show(MsgType::Warning, text, {mrOk}, caption); }
void showInformation(const std::string& text, const std::string& caption)
{
    show(MsgType::Information, text, {mrOk}, caption);
}

int ask(const std::string& text, std::vector<int> buttons, MsgType type, const std::string& caption)
{
    // Services treat an empty list as a lone OK, so a question passed on without buttons could
    // come back as mrOk instead of a yes or no.
    if (buttons.empty())
        buttons = {mrYes, mrNo};
    return show(type, text, std::move(buttons), caption);
}

std::optional<std::string> inputText(const std::string& caption, const std::string& prompt, const std::string& value,
                                     bool password)
{
    return dialogs().input(InputRequest{caption, prompt, value, password});
}

std::optional<devices::SerialSettings> serialPortSettings(const SerialSettingsRequest& r)
{
    return dialogs().serialSettings(r);
}

void showLargeMessage(const std::string& text, int fontSize, bool errorSound)
{
    dialogs().largeMessage(LargeMessage{text, fontSize, errorSound});
}

std::optional<devices::SerialSettings> DialogService::serialSettings(const SerialSettingsRequest&)
{
    return std::nullopt;
}

// Font size and sound are dropped here. The call goes through the virtual message(), so a derived
// service shows the text in its own way.
void DialogService::largeMessage(const LargeMessage& m)
{
    Message plain;
    plain.type = MsgType::Information;
    plain.caption = standardCaption(plain.type);
    plain.text = m.text;
    plain.buttons = {mrOk};
    message(plain);
}

int ScriptedDialogs::message(const Message& m)
{
    // Recorded before an answer is looked for, so the message is in shown even when the call ends
    // in the exception.
    shown.push_back(m);
    // A queued answer is used up even by a box with a lone OK. With answers {mrYes}, a showError
    // followed by ask gives mrYes to the error box and leaves the question to throw.
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    if (m.buttons.empty() || (m.buttons.size() == 1 && m.buttons.front() == mrOk))
        return mrOk;
    throw std::logic_error("no scripted answer for the message: " + m.text);
}

std::optional<std::string> ScriptedDialogs::input(const InputRequest& r)
{
    asked.push_back(r);
    // An empty queue is a fault, while a queued nullopt plays the operator's cancel.
    if (inputAnswers.empty())
        throw std::logic_error("no scripted answer for the input: " + r.prompt);
    auto a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<devices::SerialSettings> ScriptedDialogs::serialSettings(const SerialSettingsRequest& r)
{
    serialAsked.push_back(r);
    if (serialAnswers.empty())
        throw std::logic_error("no scripted answer for the settings of the serial port " + r.current.port);
    auto a = serialAnswers.front();
    serialAnswers.pop_front();
    return a;
}

void ScriptedDialogs::largeMessage(const LargeMessage& m)
{
    // Kept first, so that code run by largeWindow already finds the message in largeShown.
    largeShown.push_back(m);
    if (largeWindow)
        largeWindow(m);
}

std::vector<std::string> ScriptedDialogs::largeTexts() const
{
    std::vector<std::string> out;
    for (const auto& m : largeShown)
        out.push_back(m.text);
    return out;
}

std::vector<std::string> ScriptedDialogs::texts() const
{
    std::vector<std::string> out;
    for (const auto& m : shown)
        out.push_back(m.text);
    return out;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto s = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before ownership moves to the shared state. It is valid while this
    // script stays installed, so nested scopes must end in reverse order.
    script_ = s.get();
    previous_ = setDialogService(std::move(s));
}

// The script comes back as the discarded return value and is destroyed here. A null previous_ lets
// the next dialogs() call make the default.
ScopedScriptedDialogs::~ScopedScriptedDialogs() { setDialogService(std::move(previous_)); }

} // namespace kovra::ui
