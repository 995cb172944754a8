// The settings dialog of a serial port as the Qt dialog service shows it: the current settings
// preselected, OK giving what was chosen, Cancelar nothing, and OK refused (the dialog still open,
// a warning shown) for what the port layer cannot open.
#include "devices/pty_pair.h"
#include "platform/devices/serial_setup.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/serial_settings_dialog.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace kovra;
using namespace kovra::ui;
using kovra::testing::PtyPair;

namespace {

// Fixture that plays the operator on the real dialog without a modal loop. A request offers three
// ports: COM2 and COM4 lead to pseudo-terminals held by the fixture, COM5 to a path where no
// device is expected. A test may alter the request, then hands mostra() a function that works the
// widgets; what comes back is what a caller of the Qt service would receive.
class SerialDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        devices::IniFile ini;
        ini.setValue(devices::StationPorts::kSection, "COM2", leitor.slavePath());
        ini.setValue(devices::StationPorts::kSection, "COM4", novo.slavePath());
        ini.setValue(devices::StationPorts::kSection, "COM5", "/dev/pts/987654");
        pedido.component = "ComPortLeitor";
        pedido.ports = devices::StationPorts(ini);
        pedido.current.port = "COM2";
        pedido.current.baudRate = 9600;
    }
    void TearDown() override { setModalRunner(std::move(anterior)); }

    // The dialog shown by the Qt service, the operator's part played by `operador`.
    std::optional<devices::SerialSettings> mostra(const std::function<void(SerialSettingsDialog&)>& operador)
    {
        // The runner takes the place of the modal loop. It copies operador because it stays
        // installed after mostra() has returned, when a reference to the argument would dangle.
        anterior = setModalRunner([operador](QDialog& d) {
            auto* dialogo = qobject_cast<SerialSettingsDialog*>(&d);
            EXPECT_NE(dialogo, nullptr) << d.objectName().toStdString();
            // A dialog of another class fails the test and counts as cancelled, so no null pointer
            // reaches the operator function.
            if (!dialogo)
                return int(QDialog::Rejected);
            // show() does not block, so the operator's clicks run straight through and result()
            // then holds what they led to. If no button closes the dialog, it is still Rejected.
            // Showing it also gives isVisible() a meaning for the refused OK.
            d.show();
            operador(*dialogo);
            return d.result();
        });
        return QtDialogs().serialSettings(pedido);
    }
    // Reads the item's data, the bare "COM4", since its text also carries the device path.
    static QString dado(const QComboBox* c) { return c->currentData().toString(); }

    // The slave paths of these pairs are in the request, so both pairs must live until OK has
    // checked the chosen port.
    PtyPair leitor, novo;
    SerialSettingsRequest pedido;
    ScopedScriptedDialogs mensagens; // the warnings of a refused OK
    ModalRunner anterior;
};

TEST_F(SerialDialog, TheCurrentSettingsArePreselectedInTheSystemsWords)
{
    // The values follow the field order of the struct: false and 0 after 19200 mean that no custom
    // speed is in use.
    pedido.current = {
        "COM4", 19200, false, 0, 7, devices::StopBits::Two, devices::Parity::Even, devices::FlowControl::Hardware};
    SerialSettingsDialog d(pedido);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Configuração da Porta Serial"));
    EXPECT_EQ(dado(d.Port), "COM4");
    EXPECT_EQ(d.Port->currentText(), "COM4 - " + QString::fromStdString(novo.slavePath()));
    // COM5 is looked up by its data because it is not the selected item: an absent device is still
    // listed, with a mark.
    EXPECT_EQ(d.Port->itemText(d.Port->findData("COM5")), QString::fromUtf8("COM5 - /dev/pts/987654 (indisponível)"));
    EXPECT_EQ(d.BaudRate->currentText(), "19200");
    EXPECT_EQ(d.DataBits->currentText(), "7");
    EXPECT_EQ(d.Parity->currentText(), "Par");
    EXPECT_EQ(d.StopBits->currentText(), "2");
    EXPECT_EQ(d.FlowControl->currentText(), "Hardware");
    EXPECT_EQ(d.btnCancelar->text(), "Cancelar");
    EXPECT_EQ(d.settings(), pedido.current) << "nothing chosen: the settings as they were";

    // A custom speed is shown as typed; a custom flow control is kept as it was stored.
    pedido.current.customBaud = true;
    // The standard rate is still 19200 here; customBaud decides that 250000 is the speed shown.
    pedido.current.customBaudRate = 250000;
    pedido.current.flowControl = devices::FlowControl::Custom;
    pedido.current.stopBits = devices::StopBits::OneAndHalf;
    SerialSettingsDialog c(pedido);
    EXPECT_EQ(c.BaudRate->currentText(), "250000");
    EXPECT_EQ(c.FlowControl->currentText(), "Personalizado");
    EXPECT_EQ(c.StopBits->currentText(), "1,5");
    EXPECT_EQ(c.settings(), pedido.current);
}

TEST_F(SerialDialog, OkGivesWhatWasChosen)
{
    auto escolhido = mostra([](SerialSettingsDialog& d) {
        // A failed ASSERT leaves only this lambda. OK is then never clicked, the result stays
        // Rejected, and the check after mostra() ends the test.
        ASSERT_TRUE(d.selectPort("COM4"));
        d.BaudRate->setCurrentIndex(d.BaudRate->findText("19200"));
        d.Parity->setCurrentIndex(d.Parity->findText(QString::fromUtf8("Ímpar")));
        d.FlowControl->setCurrentIndex(d.FlowControl->findText("Software"));
        d.btnOk->click();
    });
    ASSERT_TRUE(escolhido);
    // Starting from the request's settings also checks that the fields the operator left alone
    // come back unchanged.
    devices::SerialSettings esperado = pedido.current;
    esperado.port = "COM4";
    esperado.baudRate = 19200;
    esperado.parity = devices::Parity::Odd;
    esperado.flowControl = devices::FlowControl::Software;
    EXPECT_EQ(*escolhido, esperado);

    // A speed outside the list, typed.
    escolhido = mostra([](SerialSettingsDialog& d) {
        // The blanks around the number are dropped: " 250000 " gives 250000.
        d.BaudRate->setEditText(" 250000 ");
        d.btnOk->click();
    });
    ASSERT_TRUE(escolhido);
    EXPECT_TRUE(escolhido->customBaud);
    EXPECT_EQ(escolhido->customBaudRate, 250000);
    EXPECT_EQ(escolhido->baudRate, 9600) << "the standard rate stays as stored";
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(SerialDialog, CancelarGivesNothing)
{
    EXPECT_FALSE(mostra([](SerialSettingsDialog& d) {
        // A port is chosen first, so a choice that leaked through Cancelar would show.
        d.selectPort("COM4");
        d.btnCancelar->click();
    }));
    EXPECT_TRUE(mensagens->shown.empty());
}

TEST_F(SerialDialog, OkIsRefusedForWhatThePortLayerCannotOpenAndTheDialogStaysOpen)
{
    struct Caso {
        const char* porta;
        const char* velocidade;
        const char* aviso;
    };
    // The first row fails on its port, the others on the speed with a port that can be opened. 0
    // is read as a number and shown without quotes; 99999999999 is beyond a 32-bit integer and is
    // quoted like text that is no number.
    const Caso casos[] = {
        {"COM5", "9600", "A porta de comunicação \"COM5\" (/dev/pts/987654) não existe ou está indisponível."},
        {"COM2", "rápida", "Velocidade inválida: \"rápida\". Informe de 1 a 4000000 bits por segundo."},
        {"COM2", "", "Velocidade inválida: \"\". Informe de 1 a 4000000 bits por segundo."},
        {"COM2", "+9600", "Velocidade inválida: \"+9600\". Informe de 1 a 4000000 bits por segundo."},
        {"COM2", "0", "Velocidade inválida: 0. Informe de 1 a 4000000 bits por segundo."},
        {"COM2", "99999999999", "Velocidade inválida: \"99999999999\". Informe de 1 a 4000000 bits por segundo."},
    };
    for (const auto& c : casos) {
        // The messages gather over the whole test, so they are emptied for the count of one to
        // hold per case.
        mensagens->shown.clear();
        bool abertoAposOk = false;
        const auto escolhido = mostra([&](SerialSettingsDialog& d) {
            d.selectPort(c.porta);
            d.BaudRate->setEditText(QString::fromUtf8(c.velocidade));
            d.btnOk->click();
            // Must be read before Cancelar, which closes the dialog whatever OK did.
            abertoAposOk = d.isVisible();
            d.btnCancelar->click(); // the operator gives up
        });
        EXPECT_FALSE(escolhido) << c.velocidade;
        EXPECT_TRUE(abertoAposOk) << c.porta << " " << c.velocidade;
        ASSERT_EQ(mensagens->shown.size(), 1u) << c.velocidade;
        EXPECT_EQ(mensagens->shown[0].text, c.aviso);
        EXPECT_EQ(mensagens->shown[0].caption, "Configuração da Porta Serial");
        EXPECT_EQ(mensagens->shown[0].type, MsgType::Warning);
    }

    // Corrected, OK goes through.
    const auto escolhido = mostra([](SerialSettingsDialog& d) {
        // Both clicks act on one dialog: the first is refused for COM5, and the second must still
        // be able to accept COM4.
        d.selectPort("COM5");
        d.btnOk->click();
        d.selectPort("COM4");
        d.btnOk->click();
    });
    ASSERT_TRUE(escolhido);
    EXPECT_EQ(escolhido->port, "COM4");
}

} // namespace
