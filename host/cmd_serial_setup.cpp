// kovra-host serial-setup [--component NAME] [--pty PORT] [--port P] [--speed N] [--data-bits N]
//                         [--parity None|Odd|Even|Mark|Space] [--stop-bits 1|1.5|2]
//                         [--flow None|Hardware|Software] [--screenshot FILE] [--cancel]
// The settings dialog of a serial port as "Scanner" and "<F8> Configurar" show it, answered on the
// operator's behalf: the port's settings as PORT.INI of the work folder holds them (section NAME,
// ComPortLeitor when not given) preselected, the given values chosen in the dialog, its picture
// saved, then OK or Cancelar. OK refused (a port that is not there, a speed that is not a number) is
// printed and the dialog cancelled (exit 1). What OK chose is stored in PORT.INI as the windows store
// it and printed. --pty PORT runs in a private work folder with PORT on a pseudo-terminal (nothing of
// the station's own files changes).
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "port_capture.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "platform/devices/ini_file.h"
#include "platform/ui/serial_settings_dialog.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <iostream>
#include <memory>
#include <stdexcept>

namespace kovra::host {
namespace {

// Messages on the terminal; the serial-port dialog is the real one.
class SetupDialogs : public ConsoleDialogs {
public:
    std::optional<devices::SerialSettings> serialSettings(const ui::SerialSettingsRequest& r) override
    {
        return ui::QtDialogs().serialSettings(r);
    }
};

void escolhe(QComboBox* c, const std::string& texto, const char* opcao)
{
    const int i = c->findText(QString::fromStdString(texto));
    if (i < 0)
        throw std::invalid_argument(std::string(opcao) + ": not offered: " + texto);
    c->setCurrentIndex(i);
}

template <class E>
void escolheDado(QComboBox* c, E valor)
{
    c->setCurrentIndex(c->findData(static_cast<int>(valor)));
}

void imprime(const std::string& secao, const std::string& arquivo)
{
    const auto ini = devices::IniFile::load(arquivo);
    std::cout << "PORT.INI [" << secao << "]";
    for (const auto& chave : ini.keys(secao))
        std::cout << " " << chave << "=" << ini.value(secao, chave).value_or("");
    std::cout << "\n";
}

const std::vector<OptionSpec> kOptions{
    {"--component", "NAME",
     "the component whose settings the dialog edits (ComPortLeitor, the reader's, when not given)"},
    {"--pty", "PORT", "map the port name PORT to a pseudo-terminal for the run"},
    {"--port", "P", "choose the port P"},
    {"--speed", "N", "choose the speed"},
    {"--data-bits", "N", "choose the data bits"},
    {"--parity", "P", "choose the parity"},
    {"--stop-bits", "S", "choose the stop bits"},
    {"--flow", "F", "choose the flow control"},
    {"--screenshot", "FILE", "save the dialog's picture to FILE"},
    {"--cancel", "", "press Cancel instead of OK"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (!o.positional.empty())
        throw UsageError("serial-setup takes options only");
    devices::Parity paridade = devices::Parity::None;
    if (o.has("--parity")) {
        bool achou = false;
        for (auto p : {devices::Parity::None, devices::Parity::Odd, devices::Parity::Even, devices::Parity::Mark,
                       devices::Parity::Space})
            if (devices::toIniText(p) == o.value("--parity")) {
                paridade = p;
                achou = true;
            }
        if (!achou)
            throw std::invalid_argument("--parity: None, Odd, Even, Mark or Space");
    }
    devices::StopBits parada = devices::StopBits::One;
    if (o.has("--stop-bits")) {
        const std::string v = o.value("--stop-bits");
        if (v != "1" && v != "1.5" && v != "2")
            throw std::invalid_argument("--stop-bits: 1, 1.5 or 2");
        parada = v == "1" ? devices::StopBits::One : v == "2" ? devices::StopBits::Two : devices::StopBits::OneAndHalf;
    }
    devices::FlowControl fluxo = devices::FlowControl::None;
    if (o.has("--flow")) {
        const std::string v = o.value("--flow");
        if (v != "None" && v != "Hardware" && v != "Software")
            throw std::invalid_argument("--flow: None, Hardware or Software");
        fluxo = v == "None"       ? devices::FlowControl::None
                : v == "Hardware" ? devices::FlowControl::Hardware
                                  : devices::FlowControl::Software;
    }

    const CommandRun execucao; // the application, without the offscreen platform's warnings
    std::unique_ptr<PortCapture> pty;
    if (o.has("--pty"))
        pty = std::make_unique<PortCapture>(o.value("--pty"), "");
    const std::string componente = o.value("--component", "ComPortLeitor");
    const std::string arquivo = RetornaPastaTrabalho() + kArquivoPortasSeriais;
    devices::SerialPort porta(componente);
    porta.loadSettings(arquivo); // a stored value that is not valid stops here, with its text

    auto previous = ui::setDialogService(std::make_unique<SetupDialogs>());
    bool recusado = false;
    std::string erroFoto;
    auto previousRunner = ui::setModalRunner([&](QDialog& d) {
        auto* dialogo = qobject_cast<ui::SerialSettingsDialog*>(&d);
        if (!dialogo)
            return int(QDialog::Rejected);
        d.show();
        try {
            if (o.has("--port") && !dialogo->selectPort(o.value("--port")))
                throw std::invalid_argument("--port: not offered: " + o.value("--port"));
            if (o.has("--speed"))
                dialogo->BaudRate->setEditText(QString::fromStdString(o.value("--speed")));
            if (o.has("--data-bits"))
                escolhe(dialogo->DataBits, o.value("--data-bits"), "--data-bits");
            if (o.has("--parity"))
                escolheDado(dialogo->Parity, paridade);
            if (o.has("--stop-bits"))
                escolheDado(dialogo->StopBits, parada);
            if (o.has("--flow"))
                escolheDado(dialogo->FlowControl, fluxo);
        } catch (const std::exception& e) {
            erroFoto = e.what();
            dialogo->btnCancelar->click();
            return d.result();
        }
        ui::processMessages();
        if (o.has("--screenshot") && !d.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG"))
            erroFoto = "cannot write " + o.value("--screenshot");
        (o.has("--cancel") ? dialogo->btnCancelar : dialogo->btnOk)->click();
        if (d.isVisible()) { // OK refused: its warning is on the terminal
            recusado = true;
            dialogo->btnCancelar->click();
        }
        return d.result();
    });
    const devices::SerialSettings antes = porta.settings();
    std::cout << "porta " << componente << ": " << antes.port << " " << antes.effectiveBaudRate() << " "
              << antes.dataBits << " " << devices::toIniText(antes.parity) << " " << devices::toIniText(antes.stopBits)
              << " " << devices::toIniText(antes.flowControl) << "\n";
    std::optional<devices::SerialSettings> escolhido;
    try {
        escolhido = ui::serialPortSettings({componente, antes, MapaPortasEstacao()});
    } catch (...) {
        ui::setModalRunner(std::move(previousRunner));
        ui::setDialogService(std::move(previous));
        throw;
    }
    ui::setModalRunner(std::move(previousRunner));
    ui::setDialogService(std::move(previous));
    if (!erroFoto.empty())
        throw std::runtime_error(erroFoto);
    if (!escolhido) {
        std::cout << (recusado ? "recusado: nada gravado\n" : "cancelado: nada gravado\n");
        return recusado ? 1 : 0;
    }
    porta.setSettings(*escolhido);
    GravaConfiguracaoPorta(&porta, "", kArquivoPortasSeriais);
    imprime(componente, arquivo);
    return 0;
}

const Command command{"serial-setup", "",
                      "a serial port's settings dialog answered unattended; OK stores them in PORT.INI", kOptions,
                      &run};

} // namespace
} // namespace kovra::host
