#pragma once
// The operator at a serial port's settings dialog, for window tests: the real dialog (the Qt
// service's) in place of a scripted answer, while the other messages stay with the test's scripted
// service. `answer` plays the operator's part when a modal runner is handed the dialog.
#include "platform/ui/dialogs.h"
#include "platform/ui/serial_settings_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kovra::testing {

class RealSerialSettingsDialog : public ui::DialogService {
public:
    // Installs itself in front of `scripted` (the service in use) until it goes.
    explicit RealSerialSettingsDialog(ui::ScriptedDialogs& scripted) : scripted_(scripted) {}
    int message(const ui::Message& m) override { return scripted_.message(m); }
    std::optional<std::string> input(const ui::InputRequest& r) override { return scripted_.input(r); }
    std::optional<devices::SerialSettings> serialSettings(const ui::SerialSettingsRequest& r) override
    {
        ++shown;
        last = r;
        return ui::QtDialogs().serialSettings(r);
    }
    int shown = 0;
    ui::SerialSettingsRequest last;

private:
    ui::ScriptedDialogs& scripted_;
};

class ScopedRealSerialSettingsDialog {
public:
    explicit ScopedRealSerialSettingsDialog(ui::ScriptedDialogs& scripted)
    {
        auto d = std::make_unique<RealSerialSettingsDialog>(scripted);
        dialog_ = d.get();
        previous_ = ui::setDialogService(std::move(d));
    }
    ~ScopedRealSerialSettingsDialog() { ui::setDialogService(std::move(previous_)); }
    ScopedRealSerialSettingsDialog(const ScopedRealSerialSettingsDialog&) = delete;
    ScopedRealSerialSettingsDialog& operator=(const ScopedRealSerialSettingsDialog&) = delete;
    RealSerialSettingsDialog* operator->() { return dialog_; }

private:
    RealSerialSettingsDialog* dialog_;
    std::unique_ptr<ui::DialogService> previous_;
};

// What the operator does in the dialog: a port and a speed chosen, then OK; or Cancelar.
struct SerialChoice {
    std::string port;
    std::string speed;
    bool cancel = false;
};

// Plays the choice when `d` is the serial settings dialog (nothing otherwise); a refused OK is
// followed by Cancelar. Returns the dialog's result.
inline std::optional<int> answerSerialSettings(QDialog& d, const SerialChoice& choice)
{
    auto* dialog = qobject_cast<ui::SerialSettingsDialog*>(&d);
    if (!dialog)
        return std::nullopt;
    d.show();
    if (!choice.cancel) {
        EXPECT_TRUE(dialog->selectPort(choice.port)) << choice.port;
        if (!choice.speed.empty())
            dialog->BaudRate->setEditText(QString::fromStdString(choice.speed));
        dialog->btnOk->click();
    }
    if (dialog->isVisible())
        dialog->btnCancelar->click();
    return d.result();
}

} // namespace kovra::testing
