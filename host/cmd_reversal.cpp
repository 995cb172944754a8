// kovra-host reversal DB --user U --reception ID (--type TEXT | --reader-frames FILE | --rfid-sim TAGS)
//                       [--answer yes|no] [--station S] [--stock-version N] [--screenshot FILE]
//                       [--deadline SECONDS]
// The reversal window of a reception as that user works it: each typed text (repeatable), each line
// of the frames file (a reader frame) or each tag of the comma-separated list (read by a simulated
// antenna, one per second) is loaded and, when the window accepts it, confirmed with <F5> &OK. A
// reopen question is answered as --answer says. What the window shows and every message go to the
// terminal (messages to standard error); the reception's remaining boxes are listed at the end.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "plant_target.h"

#include "common/U_KOVRA.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/db/format.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/boxes/item_deletion.h"

#include <QApplication>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Drives the reversal window without an operator: it opens the plant session, finds the reception,
// builds the window and passes it texts, reader frames or simulated tags one at a time. After each
// reading the window's state is printed first and OK is clicked second, so the output shows what
// was about to be confirmed. Questions raised by a click are answered by the dialogs object
// installed at the start, which has to be in place before the database is opened. The clock and
// the antenna are shared between the command and the window, so RFID polling moves only when the
// command advances the time.
class AnsweringDialogs : public ConsoleDialogs {
public:
    explicit AnsweringDialogs(int answer) : answer_(answer) {}
    // The chosen answer is used only when the message offers that button. With mrNo chosen, a
    // message with mrYes and mrNo returns mrNo, one with just mrOk returns mrOk (its first
    // button), and one without buttons also returns mrOk.
    int message(const ui::Message& m) override
    {
        // Called for its output; the value it returns is dropped because the answer is picked
        // below.
        ConsoleDialogs::message(m);
        for (int b : m.buttons)
            if (b == answer_)
                return answer_;
        return m.buttons.empty() ? ui::mrOk : m.buttons.front();
    }

private:
    int answer_;
};

// A simulated antenna: the tag the command gives it, until the window clears it.
class SimulatedRfid : public reception::RfidLink {
public:
    // Public because run() writes it while the window reads it through the RfidLink interface; the
    // same tag is returned on each poll until limpaTag() empties it.
    std::string tag;
    std::string ultimaTag() const override { return tag; }
    void limpaTag() override { tag.clear(); }
};

// Empty parts are dropped, not refused: "A,,B," gives A and B, and an empty text gives an empty
// list.
std::vector<std::string> separa(const std::string& texto, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(texto);
    std::string parte;
    while (std::getline(ss, parte, sep))
        if (!parte.empty())
            out.push_back(parte);
    return out;
}

// An enabled OK button is the sign that the window accepted the reading. The labels are printed
// only then, and the number is named gancheira or caixa depending on what the window says it is
// reading.
void mostra(reception::TF_Recepcao_Produto_Estornar& w, const std::string& lido)
{
    std::cout << "lido=" << lido << " ok=" << (w.btnOk->isEnabled() ? "S" : "N");
    if (w.btnOk->isEnabled())
        std::cout << (w.lendoGancheira() ? " gancheira=" : " caixa=") << w.lblNumeroSerie->text().toStdString()
                  << " produto=\"" << w.lblProduto->text().toStdString()
                  << "\" quantidade=" << w.lblQuantidade->text().toStdString()
                  << " peso_bruto=" << w.lblPesoBruto->text().toStdString()
                  << " tara=" << w.lblTara->text().toStdString()
                  << " peso_liquido=" << w.lblPesoLiquido->text().toStdString();
    std::cout << "\n";
}

// A refused reading leaves the button disabled, so nothing is clicked. click() runs the window's
// handler before it returns, so any question is asked and answered before the line below is
// printed.
void confirma(reception::TF_Recepcao_Produto_Estornar& w)
{
    if (!w.btnOk->isEnabled())
        return;
    w.btnOk->click();
    std::cout << "confirmado\n";
}

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user (password in KOVRA_DB_PASSWORD)", true},
    {"--reception", "ID", "the reception", true},
    {"--type", "TEXT", "type a box number or hook label into the window (or --reader-frames, or --rfid-sim)"},
    {"--reader-frames", "FILE", "send FILE's lines on the station's reader"},
    {"--rfid-sim", "TAGS", "serve the station's RFID antenna sending these tags"},
    {"--answer", "yes|no", "the answer to the confirmation (yes when not given)"},
    {"--station", "S", "the station's name"},
    {"--stock-version", "N", "the stock-control version (0..9; else the plant's VERSAO_CONTROLE_ESTOQUE)"},
    {"--screenshot", "FILE", "save the window's picture to FILE"},
    {"--deadline", "SECONDS",
     "bound the whole run (default 300): past it the windows still open are rejected and the run fails"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    // Each flag counts as 0 or 1, so the sum must be exactly 1: no source and two sources at once
    // are both usage errors.
    const int fontes = int(o.has("--type")) + int(o.has("--reader-frames")) + int(o.has("--rfid-sim"));
    if (o.positional.size() != 1 || !o.has("--user") || !o.has("--reception") || fontes != 1)
        throw UsageError("give the database DB, --user, --reception and one of --type, --reader-frames, --rfid-sim");
    const std::string resposta = o.value("--answer", "yes");
    if (resposta != "yes" && resposta != "no")
        throw std::invalid_argument("--answer: yes or no");
    std::vector<std::string> frames;
    if (o.has("--reader-frames")) {
        std::ifstream f(o.value("--reader-frames"));
        if (!f)
            throw std::runtime_error("cannot read " + o.value("--reader-frames"));
        std::string linha;
        // getline removes the "\n" but keeps a "\r", so both kinds of line ending are brought to
        // one frame end: "123" gets "\r\n" and "123\r" gets "\n", both giving "123\r\n". Blank
        // lines are skipped in either form. The file is read before the database is opened, so an
        // unreadable one stops the run early.
        while (std::getline(f, linha))
            if (!linha.empty() && linha != "\r")
                frames.push_back(linha + (linha.back() == '\r' ? "\n" : "\r\n"));
    }
    const int segundosPrazo = deadlineSeconds(o);
    CommandRun execucao;
    RunDeadline prazo("reversal", segundosPrazo); // a window nothing answers ends the run there
    execucao.dialogs(std::make_unique<AnsweringDialogs>(resposta == "yes" ? ui::mrYes : ui::mrNo));
    execucao.errors([](const std::exception& e) { std::cerr << "erro: " << e.what() << "\n"; });
    // Only the label message window is recognised: its caption is printed and 1 is returned. Other
    // dialogs get 0.
    execucao.modal([](QDialog& d) {
        if (auto* m = qobject_cast<pallets::TF_ImpressaoEtiquetasMensagem*>(&d)) {
            std::cerr << "mensagem: " << m->Panel1Caption->text().toStdString() << "\n";
            return 1;
        }
        return 0;
    });
    auto sessao = execucao.openDataBase(o.positional[0]);
    int rc = 0;
    setPlantUser(*sessao->connection(), o.value("--user"));
    const double idRecepcao = std::stod(o.value("--reception"));
    // Must stay alive as long as the window, because contexto.record points at this query instead
    // of holding a copy.
    db::Query registro(sessao);
    registro.setSqlText("SELECT R.ID_RECEPCAO_PRODUTO, R.CODIGO_EMPRESA, R.TIPO_RECEPCAO \"Tipo Recepção\""
                        "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R WHERE R.ID_RECEPCAO_PRODUTO = :ID");
    registro.paramByName("ID").value = idRecepcao;
    registro.open();
    if (registro.isEmpty())
        throw std::runtime_error("recepção não localizada: " + o.value("--reception"));
    reception::ReceptionContext contexto;
    contexto.session = sessao;
    contexto.record = &registro;
    contexto.codigoEmpresa = registro.fieldByName("CODIGO_EMPRESA").asFloat();
    contexto.nomeTerminal = o.value("--station", o.has("--rfid-sim") ? "KOVRA-RFID" : "SEM-LEITOR");
    // The option wins over the plant's setting; a setting that does not hold a number counts as
    // version 0.
    contexto.versaoControleEstoque =
        o.has("--stock-version")
            ? o.integer("--stock-version", 1, 0, 9)
            : static_cast<int>(U_KOVRA::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE").number().value_or(0));

    int contador = 0;
    // Time stands still until advance() is called, so the window's antenna timer runs in step with
    // the tags below and not with the real clock.
    auto relogio = std::make_shared<reception::ManualScheduler>();
    auto antena = std::make_shared<SimulatedRfid>();
    reception::AberturaEstorno abertura;
    abertura.contadorCaixa = [&] { ++contador; };
    abertura.scheduler = relogio;
    abertura.rfid = antena;
    // The window is built directly further down, without its usual opener, so the opener's two
    // conditions are tested here first. The lookup for a closed reception is skipped when the user
    // has no permission.
    if (!reception::PermiteEstornarRecepcao(*sessao) || reception::RecepcaoEncerradaNoBanco(*sessao, idRecepcao)) {
        // The opener's refusal, as the detail window's button gives it.
        reception::AbreEstornoRecepcao(contexto, abertura);
        return 1;
    }
    reception::TF_Recepcao_Produto_Estornar w(contexto, abertura);
    // Called by hand because the window is not put on screen unless a screenshot is asked for.
    w.FormShow();
    // at() throws for a missing key, so count() is asked first and an empty list stands in when no
    // text was given.
    for (const auto& texto : o.repeated.count("--type") ? o.repeated.at("--type") : std::vector<std::string>{}) {
        w.edtNumeroCaixa->setText(QString::fromStdString(texto));
        w.Executar();
        mostra(w, texto);
        confirma(w);
    }
    for (const auto& frame : frames) {
        w.LeituraFrame(frame);
        // Only the part before the "\r" is printed: "123\r\n" is shown as 123.
        mostra(w, frame.substr(0, frame.find('\r')));
        confirma(w);
    }
    if (o.has("--rfid-sim")) {
        if (!w.timerRfidAtivo())
            std::cerr << "a estação " << contexto.nomeTerminal << " não lê etiquetas RFID nesta versão de estoque\n";
        for (const auto& tag : separa(o.value("--rfid-sim"), ',')) {
            // The tag must be in place before the clock moves, since the advance of one second is
            // what makes the window poll the antenna.
            antena->tag = tag;
            relogio->advance(std::chrono::seconds(1));
            mostra(w, "RFID " + tag);
            confirma(w);
        }
    }
    if (o.has("--screenshot")) {
        // The window as the operator has it after the last read, at its own size.
        w.show();
        // Lets Qt handle the pending show and layout events before the picture is taken.
        QApplication::processEvents();
        if (!w.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG"))
            std::cerr << "kovra-host reversal: cannot write " << o.value("--screenshot") << "\n";
    }
    w.close();
    // Read after the window is closed, so the list shows what its confirmations left in the table.
    // A box without a hook or pallet prints 0 there.
    const auto restantes = sessao->execute("SELECT I.ID_ITEM_RECEPCAO_PRODUTO, I.NUMERO_CAIXA, NVL(I.ID_GANCHEIRA, 0),"
                                           "       NVL(I.ID_PALLET, 0)"
                                           "  FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I"
                                           " WHERE I.ID_RECEPCAO_PRODUTO = :ID ORDER BY I.ID_ITEM_RECEPCAO_PRODUTO",
                                           {{"ID", idRecepcao}});
    for (const auto& r : restantes.rows)
        std::cout << "item=" << db::valueToString(r[0]) << " caixa=" << db::valueToString(r[1])
                  << " gancheira=" << db::valueToString(r[2]) << " pallet=" << db::valueToString(r[3]) << "\n";
    std::cout << "caixas=" << restantes.rows.size() << " contador=" << -contador << "\n"; // boxes taken off the counter
    // Passing the deadline makes the run fail even though the remaining boxes were still listed.
    return prazo.expired() ? 1 : rc;
}

const Command command{"reversal", "DB", "take received boxes or hooks back", kOptions, &run};

} // namespace
} // namespace kovra::host
