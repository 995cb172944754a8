// kovra-host divergences DB --user U --reception ID [--search ENTRY OP TEXT] [--justify N,... --text T] [--undo]
// The divergence window of a reception as that user works it, unattended: its lines in the grid's
// order (numbered from 1), optionally searched first (ENTRY: the field list's text or its number from
// 1; OP: "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"), then the lines N
// marked and justified with the text T, or every justification of the reception undone. Messages go
// to standard error.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "plant_target.h"

#include "platform/db/format.h"
#include "platform/ui/guard.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"

#include <QApplication>
#include <QTimer>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

// The search entry named by its text or its number from 1.
int entrada(const reception::TF_Recepcao_Produto_Inconsistencias& w, const std::string& nome)
{
    const auto& entradas = w.entradas();
    // The result counts from 0, as the combo box index does, while the user counts from 1: "2"
    // gives 1. The first entry that matches by text or number wins.
    for (std::size_t i = 0; i < entradas.size(); ++i)
        if (entradas[i].texto == nome || std::to_string(i + 1) == nome)
            return static_cast<int>(i);
    // An unknown name ends the run with the whole field list in the message, so the user can pick
    // a valid one.
    std::string lista;
    for (const auto& e : entradas)
        lista += "\n  " + e.texto;
    throw std::invalid_argument("--search: no field \"" + nome + "\"; the window offers:" + lista);
}

// Takes the row as an argument, so the caller need not make it current first. A column the query
// lacks gives an empty text instead of an error.
std::string celula(db::Query& q, int row, const char* campo)
{
    db::Field* f = q.findField(campo);
    return f ? f->displayTextFor(q.valueAt(row, f->index())) : std::string();
}

// Prints the lines with the numbers that --justify accepts: both this function and run take them
// from rowsInGridOrder, so the two must keep using the same order.
void mostra(reception::TF_Recepcao_Produto_Inconsistencias& w)
{
    auto& q = *w.Q_HistoricoRecepcaoProduto;
    // Bands 1 and 2 title the transferred and the read columns; at() throws if the grid has fewer
    // than three bands.
    const auto& bandas = w.cxGrid1->bands();
    int n = 0;
    for (int row : w.cxGrid1->rowsInGridOrder()) {
        std::cout << ++n << ". " << celula(q, row, "PRODUTO_DESC") << " | " << bandas.at(1) << ": "
                  << celula(q, row, "DATA_PRODUCAO_TRANSFERIDO") << " " << celula(q, row, "NUMERO_CAIXA_TRANSFERIDO")
                  << " " << celula(q, row, "PESO_TRANSFERIDO") << " | " << bandas.at(2) << ": "
                  << celula(q, row, "DATA_PRODUCAO_LIDO") << " " << celula(q, row, "NUMERO_CAIXA_LIDO") << " "
                  << celula(q, row, "PESO_LIDO") << " | " << celula(q, row, "SITUACAO");
        if (const std::string j = celula(q, row, "JUSTIFICATIVA"); !j.empty())
            std::cout << " | justificada: " << j;
        std::cout << "\n";
    }
    std::cout << "divergencias=" << n << " desfazer=" << (w.B_Desfazer->isEnabled() ? "S" : "N") << "\n";
}

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user (password in KOVRA_DB_PASSWORD)", true},
    {"--reception", "ID", "the reception", true},
    {"--search", "ENTRY OP TEXT", "search the list: the field, the operator and the text (three words)"},
    {"--justify", "N,...", "justify these lines of the list (from 1), with --text"},
    {"--text", "T", "the justification typed for --justify"},
    {"--undo", "", "press \"Desfazer\""},
};

int run(const std::vector<std::string>& argumentos)
{
    // --search takes three words.
    std::vector<std::string> args;
    // The search words are taken out before parseOptions sees the arguments. They are copied as
    // they stand, so an operator such as "<=" or a text starting with "--" is not parsed as an
    // option.
    std::vector<std::string> busca;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        if (argumentos[i] != "--search") {
            args.push_back(argumentos[i]);
            continue;
        }
        // Three words must follow. With DB --search 1 = X, i is 1 and the size 5, so 4 >= 5 is
        // false and the words are taken; without X the size is 4 and the call is rejected.
        if (i + 3 >= argumentos.size())
            throw std::invalid_argument("--search: ENTRY OP TEXT");
        // assign replaces earlier content, so of several --search options the last one counts.
        busca.assign(argumentos.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     argumentos.begin() + static_cast<std::ptrdiff_t>(i) + 4);
        // With the loop's own increment this moves past the option and its three words.
        i += 3;
    }
    const Options o = parseOptions(args, kOptions);
    // Comparing the two flags for inequality rejects --justify without --text and --text without
    // --justify, but lets both or neither through.
    if (o.positional.size() != 1 || !o.has("--user") || !o.has("--reception") ||
        (o.has("--justify") != o.has("--text")))
        throw UsageError("give the database DB, --user and --reception (--justify with --text)");
    const std::vector<int> marcadas = o.positions("--justify");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    execucao.errors([](const std::exception& e) { std::cerr << "erro: " << e.what() << "\n"; });
    auto sessao = execucao.openDataBase(o.positional[0]);
    // Done before the first query, so the reception is looked up and the window opened as this
    // user.
    setPlantUser(*sessao->connection(), o.value("--user"));
    const double id = o.integer("--reception", 0, 1, 999999999);
    const auto recepcao = sessao->execute(
        "SELECT TIPO_RECEPCAO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID", {{"ID", id}});
    if (recepcao.rows.empty())
        throw std::runtime_error("recepção não localizada: " + o.value("--reception"));
    int rc = 0;
    reception::TF_Recepcao_Produto_Inconsistencias w(sessao, id, db::valueToString(recepcao.rows[0][0]));
    w.FormShow();
    if (!busca.empty()) {
        w.cmbCampo->setCurrentIndex(entrada(w, busca[0]));
        // findText matches the whole text and its case by default and gives -1 when nothing fits,
        // so "contendo" does not find "Contendo".
        const int op = w.cmbOperador->findText(QString::fromStdString(busca[1]));
        if (op < 0)
            throw std::invalid_argument("--search: no operator \"" + busca[1] + "\"");
        w.cmbOperador->setCurrentIndex(op);
        w.edtPesquisa->setText(QString::fromStdString(busca[2]));
        // A search that returns false sets the exit code to 1 but does not stop the run: the list
        // is still printed and the later options are still carried out.
        if (!w.B_PesquisaClick())
            rc = 1;
    }
    mostra(w);
    if (!marcadas.empty()) {
        const auto ordem = w.cxGrid1->rowsInGridOrder();
        for (int n : marcadas) {
            if (n > static_cast<int>(ordem.size()))
                throw std::invalid_argument("--justify: the window shows " + std::to_string(ordem.size()) + " lines");
            w.cxGrid1->setChecked(ordem[static_cast<std::size_t>(n - 1)], true);
        }
        // The operator types the text into the justification dialog and confirms it.
        const QString texto = QString::fromStdString(o.value("--text"));
        // Must be queued before SpeedButton4Click, which does not return until the dialog is
        // closed. The zero timer fires once the dialog's event loop runs, fills in the text and
        // confirms. The text is captured by value, and w as context cancels the call if the window
        // is gone.
        QTimer::singleShot(0, &w, [&w, texto] {
            w.F_Recepcao_Produto_Justificar->Memo1->setPlainText(texto);
            w.F_Recepcao_Produto_Justificar->SpeedButton2Click();
        });
        // Counts the justified lines of the whole reception in the database, so success is judged
        // by what was stored and not by what the window shows.
        const auto justificadas = [&] {
            return sessao
                ->execute("SELECT COUNT(1) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO"
                          " WHERE ID_RECEPCAO_PRODUTO = :ID AND DATA_JUSTIFICATIVA IS NOT NULL",
                          {{"ID", id}})
                .rows.at(0)
                .at(0)
                .number()
                .value_or(0);
        };
        // With 2 justified lines before and 4 after, the step succeeded; still 2 means nothing was
        // stored.
        const double antes = justificadas();
        w.SpeedButton4Click();
        if (justificadas() <= antes)
            rc = 1; // refused: the message says why
        mostra(w);
    }
    // Runs after --justify, so when both are given the justifications just made are undone too.
    if (o.has("--undo")) {
        // The handler is called directly, which would work even on a disabled button, so the
        // button's state is checked first.
        if (!w.B_Desfazer->isEnabled()) {
            std::cerr << "nenhuma justificativa a desfazer\n";
            rc = 1;
        } else {
            w.B_DesfazerClick();
            mostra(w);
        }
    }
    return rc;
}

const Command command{"divergences", "DB", "a reception's divergences: list, search, justify, undo", kOptions, &run};

} // namespace
} // namespace kovra::host
