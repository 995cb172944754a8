#pragma once
// The settings dialog of a serial port: port (the station's port names and the serial devices found
// on this machine), speed, data bits, parity, stop bits and flow control, with the port's current
// settings preselected, OK and Cancelar. OK refuses, with a warning and the dialog still open,
// settings the port layer cannot open (devices::checkSerialSettings, or a speed that is not a whole
// number). Shown by QtDialogs::serialSettings.
#include "platform/ui/dialogs.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kovra::ui {

class SerialSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Configuração da Porta Serial";

    explicit SerialSettingsDialog(const SerialSettingsRequest& request, QWidget* parent = nullptr);

    // The settings as chosen; what the dialog does not show stays as it was. A speed that is not a
    // whole number reads as 0.
    devices::SerialSettings settings() const;
    // Why OK is refused for the settings as chosen, nothing when it is not.
    std::optional<std::string> refusal() const;

    // Chooses a port by its name (false when the list has none of that name).
    bool selectPort(const std::string& name);

    QComboBox* Port;
    QComboBox* BaudRate; // editable: a speed outside the list is typed
    QComboBox* DataBits;
    QComboBox* Parity;
    QComboBox* StopBits;
    QComboBox* FlowControl;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    void done(int result) override;

private:
    SerialSettingsRequest request_;
};

} // namespace kovra::ui
