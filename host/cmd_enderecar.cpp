// kovra-host enderecar DB --read C1 --read E101 --read P100 [--saida] [--company C] [--screenshot FILE]
// Feeds the reads to the pallet addressing window as its reader would, in order, and prints each
// read, every message the window shows and, at the end, the list of pallets read.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "pallets/U_EnderecamentoPallet.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--read", "LABEL", "a label read by the reader: chamber (C1), address (E101) or pallet (P100); repeatable", true},
    {"--saida", "", "take the pallets out of their addresses instead of storing them"},
    {"--company", "C", "the company (1 when not given)"},
    {"--screenshot", "FILE", "save the window's picture to FILE"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    const auto lidas = o.repeated.find("--read");
    // No --read at all gives an empty list, which the next check turns into a usage error before
    // the database is opened.
    const std::vector<std::string> leituras = lidas == o.repeated.end() ? std::vector<std::string>{} : lidas->second;
    if (o.positional.size() != 1 || leituras.empty())
        throw UsageError("give the database DB and at least one --read");
    const int empresa = o.integer("--company", 1, 1, 999999);

    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto sessao = execucao.openDataBase(o.positional[0]);
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    int rc = 0;
    // Stands in for running dialogs, so no read waits for a key. The message window is printed on
    // one line and answered with 1; other dialogs are not run and get 0.
    execucao.modal([](QDialog& d) {
        if (auto* m = qobject_cast<pallets::TF_ImpressaoEtiquetasMensagem*>(&d)) {
            // The text is taken from Label1, or from the panel's caption when that label is empty.
            const QString t = m->Label1->text().isEmpty() ? m->Panel1Caption->text() : m->Label1->text();
            std::cout << "mensagem: " << QString(t).replace('\n', " / ").toStdString() << "\n";
            return 1;
        }
        return 0;
    });
    // Errors go to standard output, so they appear right below the read that caused them.
    // simplified() turns line breaks and runs of spaces into single spaces, keeping each error on
    // one line. rc is held by reference, so a single failed read makes the command exit 1.
    execucao.errors([&rc](const std::exception& e) {
        std::cout << "erro: " << QString::fromStdString(e.what()).replace('\r', ' ').simplified().toStdString() << "\n";
        rc = 1;
    });
    {
        // The inner block destroys the window before the session and the handlers above.
        pallets::TF_EnderecamentoPallet janela;
        // The window is never shown, so its size is set here; the picture is taken at this size.
        janela.resize(900, 420);
        janela.CarregaParametros();
        // Set once before the first label, so all the reads of a run are of one kind: 'S' with
        // --saida, otherwise 'E'.
        janela.SetaOperacao(o.has("--saida") ? 'S' : 'E');
        for (const auto& l : leituras) {
            std::cout << "> " << l << "\n";
            // Each label has its own guard, so an error in one does not keep the following ones
            // from being processed.
            ui::guarded([&] { janela.ProcessaLeitura(l); });
        }
        std::cout << "Pallet  Produto  Endereço  Câmara  Situação\n";
        // The list is printed once, after the last read, and so shows the combined result of the
        // reads.
        auto& q = *janela.Q_EnderecamentoPallet;
        for (q.first(); !q.eof(); q.next())
            std::cout << q.fieldByName("ID_PALLET").asString() << "  " << q.fieldByName("PRODUTO").asString() << "  "
                      << q.fieldByName("ENDERECO").asString() << "  " << q.fieldByName("CAMARA").asString() << "  "
                      << q.fieldByName("SITUACAO_DESCRICAO").asString() << "\n";
        // The loop leaves the query past its last row; going back to the first gives the picture a
        // current row.
        q.first();
        if (o.has("--screenshot")) {
            // Rendered without showing: showing would prepare the station's reader and start a new list.
            if (!janela.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG")) {
                std::cerr << "kovra-host enderecar: cannot write " << o.value("--screenshot") << "\n";
                rc = 1;
            }
        }
    }
    return rc;
}

const Command command{"enderecar", "DB", "store pallets in (or take them out of) chamber addresses from reader labels",
                      kOptions, &run};

} // namespace
} // namespace kovra::host
