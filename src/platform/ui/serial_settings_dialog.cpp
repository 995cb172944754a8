/*
 * Lets the operator edit the settings of one serial port and returns them once they pass the
 * checks. The constructor fills the boxes from the request and preselects its current values.
 * Pressing OK leads to done(), which asks refusal() for a reason to say no and keeps the dialog
 * open when there is one. QtDialogs::serialSettings runs the dialog and reads settings() after it
 * was accepted. The boxes carry their values as item data, apart from the speed, which is read
 * from its text.
 */
#include "platform/ui/serial_settings_dialog.h"

#include "platform/devices/serial_setup.h"
#include "platform/ui/widgets.h"

#include <QApplication>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace kovra::ui {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    return c;
}

// A value that is not in the list leaves the selection alone, which after filling is the first
// item: stored data bits of 9 show as 5, and accepting the dialog then returns 5.
void select(QComboBox* c, int data)
{
    const int i = c->findData(data);
    if (i >= 0)
        c->setCurrentIndex(i);
}

// The speed typed or chosen; nothing when it is not a whole number.
std::optional<int> speed(const QComboBox* c)
{
    bool ok = false;
    const QString text = c->currentText().trimmed();
    const qlonglong v = text.toLongLong(&ok);
    // toLongLong accepts a leading plus sign, so it is refused separately. The wide type lets a
    // number beyond int be read and then rejected: "3000000000" parses but exceeds 2147483647 and
    // gives nothing.
    if (!ok || text.startsWith('+') || v < 0 || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

SerialSettingsDialog::SerialSettingsDialog(const SerialSettingsRequest& request, QWidget* parent)
    : QDialog(parent), request_(request)
{
    setObjectName("SerialSettingsDialog");
    setWindowTitle(QString::fromUtf8(kCaption));
    const devices::SerialSettings& s = request_.current;

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    Port = combo(this, "Port");
    for (const auto& c : devices::serialPortChoices(request_.ports, s.port, devices::serialDevicesFound())) {
        QString label = q(c.name);
        // The device path and the availability note go into the label alone. The item data stays
        // the bare name, which selectPort() compares and settings() returns.
        if (c.devicePath != c.name && !c.devicePath.empty())
            label += " - " + q(c.devicePath);
        if (!c.present)
            label += QString::fromUtf8(" (indisponível)");
        Port->addItem(label, q(c.name));
    }
    selectPort(s.port);
    form->addRow(QString::fromUtf8("&Porta:"), Port);

    BaudRate = combo(this, "BaudRate");
    BaudRate->setEditable(true);
    // Keeps Enter from adding a typed speed to the list as a new item.
    BaudRate->setInsertPolicy(QComboBox::NoInsert);
    for (int rate : devices::standardBaudRates())
        BaudRate->addItem(QString::number(rate), rate);
    const int rate = s.effectiveBaudRate();
    // A speed outside the standard list has no item to select, so it goes into the edit line as
    // text.
    if (BaudRate->findData(rate) >= 0)
        select(BaudRate, rate);
    else
        BaudRate->setEditText(QString::number(rate));
    form->addRow(QString::fromUtf8("&Velocidade (bps):"), BaudRate);

    DataBits = combo(this, "DataBits");
    for (int bits = 5; bits <= 8; ++bits)
        DataBits->addItem(QString::number(bits), bits);
    select(DataBits, s.dataBits);
    form->addRow(QString::fromUtf8("&Bits de dados:"), DataBits);

    Parity = combo(this, "Parity");
    const std::pair<devices::Parity, const char*> paridades[] = {{devices::Parity::None, "Nenhuma"},
                                                                 {devices::Parity::Odd, "Ímpar"},
                                                                 {devices::Parity::Even, "Par"},
                                                                 {devices::Parity::Mark, "Marca"},
                                                                 {devices::Parity::Space, "Espaço"}};
    for (const auto& [p, texto] : paridades)
        Parity->addItem(QString::fromUtf8(texto), static_cast<int>(p));
    select(Parity, static_cast<int>(s.parity));
    form->addRow(QString::fromUtf8("P&aridade:"), Parity);

    StopBits = combo(this, "StopBits");
    StopBits->addItem("1", static_cast<int>(devices::StopBits::One));
    StopBits->addItem("1,5", static_cast<int>(devices::StopBits::OneAndHalf));
    StopBits->addItem("2", static_cast<int>(devices::StopBits::Two));
    select(StopBits, static_cast<int>(s.stopBits));
    form->addRow(QString::fromUtf8("Bits de pa&rada:"), StopBits);

    FlowControl = combo(this, "FlowControl");
    FlowControl->addItem("Nenhum", static_cast<int>(devices::FlowControl::None));
    FlowControl->addItem("Hardware", static_cast<int>(devices::FlowControl::Hardware));
    FlowControl->addItem("Software", static_cast<int>(devices::FlowControl::Software));
    // Offered just when it is the stored value. Without this item select() would find nothing, and
    // accepting the dialog would change the setting to None.
    if (s.flowControl == devices::FlowControl::Custom) // kept as stored; the line runs without
        FlowControl->addItem("Personalizado", static_cast<int>(devices::FlowControl::Custom));
    select(FlowControl, static_cast<int>(s.flowControl));
    form->addRow(QString::fromUtf8("&Controle de fluxo:"), FlowControl);

    auto* botoes = new QDialogButtonBox(this);
    btnOk = botoes->addButton("OK", QDialogButtonBox::AcceptRole);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancelar = botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName("btnCancelar");
    layout->addWidget(botoes);
    // accept() ends in the virtual done(), so the check made there also covers the OK button.
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(360);
}

bool SerialSettingsDialog::selectPort(const std::string& name)
{
    // Compares without regard to case, so a stored "com1" finds "COM1". When no item matches, the
    // selection stays as it was.
    for (int i = 0; i < Port->count(); ++i)
        if (QString::compare(Port->itemData(i).toString(), q(name), Qt::CaseInsensitive) == 0) {
            Port->setCurrentIndex(i);
            return true;
        }
    return false;
}

devices::SerialSettings SerialSettingsDialog::settings() const
{
    // Starts from the request's settings, so that fields this dialog does not show keep their
    // values.
    devices::SerialSettings s = request_.current;
    s.port = Port->currentData().toString().toStdString();
    // Reads the text, not the item data: setting or typing a speed by hand does not select an
    // item, so the data could belong to another speed. Text that is no number counts as 0 here,
    // which refusal() stops before the dialog is accepted.
    const int rate = speed(BaudRate).value_or(0);
    s.customBaud = !devices::isStandardBaudRate(rate);
    // Just one of the two speed fields is written, as customBaud tells; the other keeps the value
    // it had in the request.
    if (s.customBaud)
        s.customBaudRate = rate;
    else
        s.baudRate = rate;
    s.dataBits = DataBits->currentData().toInt();
    s.parity = static_cast<devices::Parity>(Parity->currentData().toInt());
    s.stopBits = static_cast<devices::StopBits>(StopBits->currentData().toInt());
    s.flowControl = static_cast<devices::FlowControl>(FlowControl->currentData().toInt());
    return s;
}

std::optional<std::string> SerialSettingsDialog::refusal() const
{
    // Must come before the check below, because settings() would turn unreadable text into 0 and
    // the message could no longer quote what was typed.
    if (!speed(BaudRate))
        return "Velocidade inválida: \"" + BaudRate->currentText().trimmed().toStdString() + "\". Informe de 1 a " +
               std::to_string(devices::kMaxBaudRate) + " bits por segundo.";
    return devices::checkSerialSettings(settings(), request_.ports);
}

// Accepting and cancelling both close the dialog through here. A cancel is not checked, so the
// operator can leave with invalid values in the boxes.
void SerialSettingsDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        if (const auto motivo = refusal()) {
            showWarning(*motivo, kCaption);
            // Skipping QDialog::done keeps the dialog open with what was entered.
            return; // the operator corrects it or cancels
        }
    }
    QDialog::done(result);
}

// The Qt service's serial-port dialog (declared with the service).
std::optional<devices::SerialSettings> QtDialogs::serialSettings(const SerialSettingsRequest& r)
{
    SerialSettingsDialog dialog(r, QApplication::activeWindow());
    // The dialog lives on the stack, so its boxes still exist after it closes and can be read
    // below.
    if (execModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

} // namespace kovra::ui
