// The Qt message boxes and text input behind the operator dialogs (the serial-port dialog is
// beside its window, serial_settings_dialog.cpp).
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace kovra::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Ties a modal result to the text and role of its button. The role is for Qt's layout and
// behaviour; message() returns the result, not the role.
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
    // Without buttons the box gets a single OK, and closing it returns mrOk.
    auto buttons = m.buttons.empty() ? std::vector<int>{mrOk} : m.buttons;
    for (int result : buttons) {
        // A result without a row in kButtons, such as mrNone, adds no button.
        for (const auto& b : kButtons) {
            if (b.result == result) {
                auto* button = box.addButton(QString::fromUtf8(b.text), b.role);
                map.emplace_back(button, result);
                if (map.size() == 1)
                    box.setDefaultButton(static_cast<QPushButton*>(button));
                // Esc and the window's close box need a button to stand for. {mrYes, mrNo} gives
                // No, while {mrYes, mrNo, mrCancel} skips No because there are three buttons and
                // takes Cancel.
                if (result == mrCancel || (result == mrNo && buttons.size() == 2))
                    box.setEscapeButton(button);
            }
        }
    }
    box.exec();
    // The return value of exec() does not carry our modal results for buttons added by text, so
    // the clicked button is looked up among the pairs kept above.
    for (const auto& [button, result] : map)
        if (box.clickedButton() == button)
            return result;
    // Reached when no listed button was clicked. A lone button counts as pressed; otherwise the
    // answer is mrCancel, offered or not.
    return buttons.size() == 1 ? buttons.front() : mrCancel;
}

std::optional<std::string> QtDialogs::input(const InputRequest& r)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), q(r.caption), q(r.prompt),
                                         r.password ? QLineEdit::Password : QLineEdit::Normal, q(r.value), &ok);
    // The flag tells a cancel from an accepted empty text, which is returned as an empty string.
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

} // namespace kovra::ui
