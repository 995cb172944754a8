// kovra-host station DB --user U [--company N] [--language 1|2|3] [--station NAME]
// The host as a station's operator sees it: a login (the user's password typed in the window,
// checked as `run` checks it), then the main window, whose menus call the library: "Recepção de
// Produtos" opens the reception list (Ex_F_Recepcao_Produto) and "Certificados e Guias" prints a
// shipment's certificate or guide through a print export, to a PDF file or a station printer.
// The station's devices are those of its files in the work folder (PORTAS.INI maps the port
// names to devices, PORT.INI keeps the serial settings) and of its scale parameters in the
// plant; they are listed at the start. Closing the main window lets the library go (LibExit).
#include "certificate_host.h"
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "extension_library.h"
#include "plant_target.h"
#include "station_window.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "common/U_KOVRA.h"
#include "plantdb/plantdb.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/devices/serial_port.h"

#include <QApplication>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

// The ports of the station's devices as the plant names them, and where the station maps them:
// printed at the start; what comes back is the same, short, for the main window's status bar (each
// device with whether it can be opened now).
std::string listaPortas(db::Session& sessao, double empresa, const std::string& estacao)
{
    std::cout << "estação " << estacao << ": arquivos em " << RetornaPastaTrabalho() << " (" << kArquivoMapaPortas
              << ", " << kArquivoPortasSeriais << ")\n";
    const auto r = sessao.execute("SELECT PORTA_LEITOR, PORTA_IMPRESSORA_1 FROM KOVRA_PCP.PARAMETRO_BALANCA"
                                  " WHERE CODIGO_EMPRESA = :E AND ESTACAO = :S",
                                  {{"E", empresa}, {"S", estacao}});
    const devices::StationPorts portas = MapaPortasEstacao();
    std::string barra;
    auto mostra = [&](const char* oque, const std::string& porta) {
        if (porta.empty())
            return;
        const auto caminho = portas.devicePath(porta);
        std::cout << "  " << oque << " " << porta << " -> " << (caminho ? *caminho : "(sem mapeamento)") << "\n";
        barra += std::string(" | ") + oque + " " + porta + " " +
                 (!caminho                                ? "(sem mapeamento)"
                  : devices::serialDeviceExists(*caminho) ? "(" + *caminho + ", disponível)"
                                                          : "(" + *caminho + ", indisponível)");
    };
    if (r.rows.empty()) {
        std::cout << "  (a estação não tem parâmetros de balança na empresa " << static_cast<long long>(empresa)
                  << ")\n";
        return " | sem parâmetros de balança";
    }
    mostra("leitor", db::valueToString(r.rows[0][0]));
    mostra("impressora de etiquetas", db::valueToString(r.rows[0][1]));
    TParametrizacaoPeriferico balanca;
    CarregaParametrizacaoPeriferico(static_cast<int>(empresa), estacao, balanca);
    if (balanca.Parametrizado && balanca.balancaComunicacao == "I") {
        std::cout << "  balança " << balanca.balancaIP << ":" << balanca.balancaIpPorta << "\n";
        barra += " | balança " + balanca.balancaIP + ":" + std::to_string(balanca.balancaIpPorta);
    } else if (balanca.Parametrizado) {
        mostra("balança", balanca.PortaComunicacao);
    }
    return barra;
}

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user; the login window asks the password", true},
    {"--company", "N", "the company (1 when not given)"},
    {"--language", "1|2|3", "the session's language (1 when not given)"},
    {"--station", "NAME", "the station's name (else ClientName, else the machine's name)"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--user"))
        throw UsageError("give the database DB and --user");
    const std::string banco = o.positional[0];
    const int empresa = o.integer("--company", 1, 1, 999999);
    const int idioma = o.integer("--language", 1, 1, 3);
    if (!isServerTarget(banco) && !std::filesystem::is_regular_file(banco))
        throw std::runtime_error("no database at " + banco + " (create one with: kovra-host init-db " + banco +
                                 " --demo)");
    if (o.has("--station"))
        ::setenv("ClientName", o.value("--station").c_str(), 1); // the station the library sees

    CommandRun execucao;
    auto conexao = openPlant(banco);
    registraBlocosMarcacaoLotes(*conexao); // the lots a certificate prints are marked
    StationLogin login(o.value("--user"), [&](const std::string& u, const std::string& senha) {
        return plantdb::authenticate(*conexao, u, senha);
    });
    if (login.exec() != QDialog::Accepted) {
        std::cerr << "kovra-host station: no login\n";
        return 1;
    }
    const std::string usuario = login.user();
    setPlantUser(*conexao, usuario);
    auto sessao = execucao.hold(db::Session::create("KovraHost", conexao));
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    SessionRows linhas;
    linhas.server = banco;
    linhas.user = usuario;
    linhas.company = std::to_string(empresa);
    linhas.language = std::to_string(idioma);
    linhas.password = login.takePassword();
    writeSessionRows(*sessao, linhas);
    linhas.password.assign(linhas.password.size(), '\0');

    ExtensionLibrary biblioteca(ExtensionLibrary::defaultPath());
    biblioteca.dbSync(*sessao);
    const std::string estacao = U_KOVRA::RetornaNomeEstacao();
    std::cout << "usuário " << usuario << " na empresa " << empresa << "\n";
    const std::string dispositivos = listaPortas(*sessao, empresa, estacao);
    std::cout << std::flush;
    int rc = 0;
    {
        StationWindow janela(biblioteca, sessao, "Kovra - " + estacao + " - " + usuario);
        janela.lblEstado->setText(QString::fromStdString(
            "usuário " + usuario + " | empresa " + std::to_string(empresa) + " | estação " + estacao + dispositivos));
        janela.show();
        rc = QApplication::exec();
    }
    biblioteca.exit(); // the library's windows and label jobs end with it
    std::cout << "LibExit: done" << std::endl;
    return rc;
}

const Command command{
    "station", "DB",
    "the host's main window at a station: login, then the menus \"Recepção de Produtos\" and \"Certificados e Guias\"; closing it runs LibExit",
    kOptions, &run};

} // namespace
} // namespace kovra::host
