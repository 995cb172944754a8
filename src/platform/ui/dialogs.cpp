#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <stdexcept>

namespace kovra::ui {

namespace {

std::unique_ptr<DialogService>& current()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

struct ButtonText {
    int result;
    const char* text;
    QMessageBox::ButtonRole role;
};

// Portuguese captions of the standard buttons.
const ButtonText kButtons[] = {
    {mrYes, "&Sim", QMessageBox::YesRole},
    {mrNo, "&Não", QMessageBox::NoRole},
    {mrOk, "OK", QMessageBox::AcceptRole},
    {mrCancel, "Cancelar", QMessageBox::RejectRole},
    {mrAbort, "&Abortar", QMessageBox::RejectRole},
    {mrRetry, "&Repetir", QMessageBox::AcceptRole},
    {mrIgnore, "&Ignorar", QMessageBox::AcceptRole},
    {mrAll, "&Todos", QMessageBox::YesRole},
    {mrNoToAll, "N&ão para todos", QMessageBox::NoRole},
    {mrYesToAll, "Sim para &todos", QMessageBox::YesRole},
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

DialogService& dialogs()
{
    auto& s = current();
    if (!s)
        s = std::make_unique<QtDialogs>();
    return *s;
}

std::unique_ptr<DialogService> setDialogService(std::unique_ptr<DialogService> service)
{
    auto previous = std::move(current());
    current() = std::move(service);
    return previous;
}

static int show(MsgType type, const std::string& text, std::vector<int> buttons, const std::string& caption)
{
    Message m;
    m.type = type;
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

std::optional<devices::SerialSettings> DialogService::serialSettings(const SerialSettingsRequest&)
{
    return std::nullopt;
}

int QtDialogs::message(const Message& m)
{
    QMessageBox box;
    switch (m.type) {
    case MsgType::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgType::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgType::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgType::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgType::Custom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setWindowTitle(q(m.caption.empty() ? standardCaption(m.type) : m.caption));
    box.setText(q(m.text));
    std::vector<std::pair<QAbstractButton*, int>> map;
    auto buttons = m.buttons.empty() ? std::vector<int>{mrOk} : m.buttons;
    for (int result : buttons) {
        for (const auto& b : kButtons) {
            if (b.result == result) {
                auto* button = box.addButton(QString::fromUtf8(b.text), b.role);
                map.emplace_back(button, result);
                if (map.size() == 1)
                    box.setDefaultButton(static_cast<QPushButton*>(button));
                if (result == mrCancel || (result == mrNo && buttons.size() == 2))
                    box.setEscapeButton(button);
            }
        }
    }
    box.exec();
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    return buttons.size() == 1 ? buttons.front() : mrCancel;
}

std::optional<std::string> QtDialogs::input(const InputRequest& r)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), q(r.caption), q(r.prompt),
                                         r.password ? QLineEdit::Password : QLineEdit::Normal, q(r.value), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

int ScriptedDialogs::message(const Message& m)
{
    shown.push_back(m);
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
    script_ = s.get();
    previous_ = setDialogService(std::move(s));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() { setDialogService(std::move(previous_)); }

} // namespace kovra::ui
