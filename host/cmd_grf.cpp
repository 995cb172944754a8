// kovra-host grf DB --layouts 1,3 [--set-port P] [--send] [--capture OUT]: the GRF upload windows
// without a screen. The layouts go under key 99 of KOVRA.CLAUSULA_IN as the reception window puts
// them; --set-port chooses the station's port in the port window; the package window shows its
// preselection; --send presses "&Arquivos" and then "&Enviar" in the sending window, printing
// its memo lines, the files' statuses and the final dialog; --capture maps the port to a
// pseudo-terminal and writes what the printer received to OUT.
#include "command_run.h"
#include "commands.h"
#include "plant_target.h"
#include "port_capture.h"

#include "common/U_KOVRA.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "devices/grf/U_PortaImpressao.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Works through the GRF windows in the order an operator would: the layouts go into the clause
// list, the port window may change the station's port, the selection window opens and its two
// queries are printed, and the sending window runs last. That window is modal, so its handling
// sits in a runner installed before the button that opens it is pressed. The dialogs, the error
// printer and the session are set up once, ahead of all windows. The exit code becomes 1 when the
// guarded press fails or a file ends with the status "Falhou".
const std::vector<OptionSpec> kOptions{
    {"--layouts", "1,3", "the label layouts whose GRF packages the upload window preselects", true},
    {"--set-port", "P", "choose the station's printer port P in the port window first"},
    {"--send", "", "press \"&Arquivos\" and then \"&Enviar\": upload the packages and print the log"},
    {"--capture", "OUT", "map the port to a pseudo-terminal and write what the printer received to OUT"},
};

// Messages on standard output; every question takes its first button.
class ConsoleDialogs : public ui::DialogService {
public:
    // A message without buttons answers mrOk, and one without a caption shows the standard caption
    // of its type.
    int message(const ui::Message& m) override
    {
        // A carriage return would send the terminal back to the start of the line and overwrite
        // the text, so each becomes a space; line feeds stay.
        std::string text = m.text;
        for (char& c : text)
            if (c == '\r')
                c = ' ';
        std::cout << "  [" << (m.caption.empty() ? ui::standardCaption(m.type) : m.caption) << "] " << text << "\n";
        return m.buttons.empty() ? ui::mrOk : m.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
};

// "1,3" gives {1, 3} and an empty text gives an empty list. A trailing comma is accepted, but an
// empty item in the middle, as in "1,,3", makes stoi throw.
std::vector<int> layoutList(const std::string& text)
{
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // stoi stops at the first character that is no digit, so "3x" would pass as 3. It reports
        // 1 character used against a size of 2, and the item is refused.
        std::size_t used = 0;
        const int n = std::stoi(item, &used);
        if (used != item.size())
            throw std::invalid_argument("not a layout number: " + item);
        out.push_back(n);
    }
    return out;
}

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() > 1)
        throw UsageError("unexpected argument " + o.positional[1]);
    if (o.positional.empty() || o.value("--layouts").empty())
        throw UsageError("give the database DB and --layouts");
    const std::string database = o.positional[0], layouts = o.value("--layouts"), setPort = o.value("--set-port"),
                      capture = o.value("--capture");
    const bool send = o.has("--send");
    // A server target has no file to look for, so only a path is checked before the database is
    // opened.
    if (!isServerTarget(database) && !std::filesystem::exists(database))
        throw std::runtime_error("no database at " + database);

    // Qt picks its platform plugin when the application object is built, so the variable has to be
    // set before that. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    execucao.errors([](const std::exception& e) { std::cout << "  [Erro] " << e.what() << "\n"; });
    auto session = execucao.hold(db::Session::create(db::kDataBase, openPlant(database)));
    // Stays outside the block below, whose end destroys the windows and the capture while the
    // session and the run still exist.
    int rc = 0;
    {
        // Clears the key first, so that values left under it do not join the layouts of this run.
        U_KOVRA::LimpaClausulaIn(99);
        for (int layout : layoutList(layouts))
            U_KOVRA::InsereClausulaIn(99, layout);

        if (!setPort.empty()) {
            std::cout << "Porta Impressão: " << setPort << "\n";
            devices::TF_PortaImpressao porta;
            porta.FormShow();
            porta.ComboBox1->setEditText(QString::fromStdString(setPort));
            porta.b_OK->click();
        }
        // Read only after the port window has closed, so a port chosen by --set-port is the one
        // printed and captured.
        const auto port = devices::LePortaImpressao();
        std::cout << devices::ArquivoPortaImpressao() << ": "
                  << (port ? "[PORTA] " + *port : std::string("(não existe)")) << "\n";

        PortCapture station(capture.empty() || !port ? std::string() : *port, "");
        devices::TF_ImpressaoEtiquetaInternaGRF janela;
        janela.FormShow();
        std::cout << "Selecionar Pacotes GRF (layouts " << layouts << "):\n";
        for (janela.Q_Layout.first(); !janela.Q_Layout.eof(); janela.Q_Layout.next())
            std::cout << "  layout " << janela.Q_Layout.fieldByName("ID_LAYOUT_EXP").asString() << " "
                      << janela.Q_Layout.fieldByName("DESCRICAO").asString() << "\n";
        for (janela.Q_Grf.first(); !janela.Q_Grf.eof(); janela.Q_Grf.next())
            std::cout << "  [" << (janela.Q_Grf.fieldByName("SELECIONADO").asInteger() == 1 ? "x" : " ") << "] "
                      << janela.Q_Grf.fieldByName("ID_PACOTE_GRF").asString() << " "
                      << janela.Q_Grf.fieldByName("DESCRICAO").asString() << "\n";

        // Counted inside the runner by reference, so it has to outlive the time the runner is
        // installed.
        int falhas = 0; // files the upload did not send
        if (send) {
            // Takes the place of the modal loop: it receives the dialog, works it through its own
            // methods and returns without waiting for a user.
            auto previousRunner = ui::setModalRunner([&falhas](QDialog& d) {
                auto* envio = dynamic_cast<devices::TF_ImpressaoEtiquetaInternaGRF_Enviar*>(&d);
                // Any other dialog is left untouched and closes with result 0.
                if (!envio)
                    return 0;
                envio->FormShow();
                std::cout << "Selecionar Arquivos (porta " << envio->sPorta << "): &Enviar\n";
                envio->btnConfirmar->click();
                for (const QString& line : envio->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts))
                    std::cout << "  " << line.toStdString() << "\n";
                // The items are walked after the click, so the statuses printed are those the
                // upload left.
                for (envio->Q_GrfItem.first(); !envio->Q_GrfItem.eof(); envio->Q_GrfItem.next()) {
                    const std::string status = envio->Q_GrfItem.fieldByName("STATUS").asString();
                    std::cout << "  " << envio->Q_GrfItem.fieldByName("NOME_ARQUIVO").asString() << ": " << status
                              << "\n";
                    if (status == "Falhou")
                        ++falhas;
                }
                return 0;
            });
            std::cout << "&Arquivos\n";
            if (!ui::guarded([&] { janela.btnConfirmarClick(); }))
                rc = 1;
            // Put back whether or not the press succeeded, because the installed lambda refers to
            // a local counter.
            ui::setModalRunner(std::move(previousRunner));
            if (falhas > 0) {
                std::cerr << "grf: " << falhas << " arquivo(s) não enviado(s)\n";
                rc = 1;
            }
        }
        janela.B_SairClick();
        // Written even when files failed, while the capture object still exists.
        if (!capture.empty())
            station.writeTo(capture);
    }
    return rc;
}

Command cmd{"grf", "DB",
            "the GRF upload windows without a screen: preselected packages, the port window, sending and the "
            "upload log",
            kOptions, &run};

} // namespace
} // namespace kovra::host
