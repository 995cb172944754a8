// kovra-host label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID]
//     [--register] [--port P] [--spool] [--transaction commit|rollback] [--capture F]
//     [--spool-folder D] [--station S] [--company N] [--shelf P|A] [--slaughter-lot LOT:PIECES]...
//     [--validate [--check C]... [--order ID] [--order-item ID] [--origin T|D] [--operation OP]]:
// a label request as a window makes it, through the library's label jobs and the station's
// printers. Messages go to standard error; exit 1 when any label failed.
// kovra-host label DB --pending [--reprint | --discard] [--station S] [--company N]: the station's
// labels recorded with their box and never printed; printed again or discarded on the word given.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "port_capture.h"

#include "common/U_KOVRA.h"
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_outbox.h"
#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/devices/current_printer.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace kovra::host {
namespace {

// Builds one label request from the options, or walks the station's pending labels, and gives the
// work to a label runner. What the runner reports goes through a message callback that prints and
// counts, and a count above zero makes the exit code 1. The station's name, the port capture and
// the company are set before the runner gets work, and results are read only once it is idle. For
// registered boxes, the highest outbox number is noted before the request, so that the new ones
// can be told from the old.
const char* const kChecks =
    "weight, tare, expiry, language, factory-code, traced, yield, generic, min-pieces=N, max-pieces=N, "
    "weight-range=MIN:MAX";

const std::vector<OptionSpec> kOptions{
    {"--layout", "N", "the label layout (not with --pending)", true},
    {"--box", "ID", "label this stock box (or --pallet)"},
    {"--pallet", "ID", "label this pallet"},
    {"--number", "T", "the box number printed (the box's own, or ISENTO for a pallet, when not given)"},
    {"--count", "N", "how many labels, -1000..1000 (0 or less: one)"},
    {"--line", "ID", "the production line (its factory code on the label; else the box's own)"},
    {"--register", "", "register and number new boxes, one per label"},
    {"--port", "P", "the printer port (else the station's label printer, LPT1 when it has none)"},
    {"--spool", "", "print as a spool job on the printer --port names"},
    {"--transaction", "commit|rollback", "make the request inside a transaction ended so (else without one)"},
    {"--capture", "F", "map the port to a pseudo-terminal and write what the printer received to F"},
    {"--spool-folder", "D", "the spool folder of the run's printers (one subfolder per printer)"},
    {"--station", "S", "the station's name"},
    {"--company", "N", "the company (1 when not given)"},
    {"--shelf", "P|A", "put the registered boxes on their product's shelves (the slot each box took is printed)"},
    {"--slaughter-lot", "LOT:PIECES", "a slaughter lot and its pieces, for the first box (repeatable)"},
    {"--validate", "", "switch on the request's production-order checks"},
    {"--check", "C", std::string("with --validate, a check (repeatable): ") + kChecks},
    {"--order", "ID", "with --validate, the production order"},
    {"--order-item", "ID", "with --validate, the production order's item"},
    {"--origin", "T|D", "with --validate, the traced origin"},
    {"--operation", "OP", "with --validate, the operation"},
    {"--pending", "", "list the station's labels never printed instead of a request"},
    {"--reprint", "", "with --pending: print them again"},
    {"--discard", "", "with --pending: discard them"},
};

// The production-order checks the request asks for (--check), on the request.
void aplicaVerificacao(devices::TEtiqueta& e, const std::string& c)
{
    // Splits at the first equals sign: "min-pieces=5" gives the name "min-pieces" and the value
    // "5". Without the sign, the whole text is the name and the value is empty.
    const auto igual = c.find('=');
    const std::string nome = c.substr(0, igual);
    const std::string valor = igual == std::string::npos ? std::string() : c.substr(igual + 1);
    // Reports a bad number with the check's full text, so the user sees which of several --check
    // options was wrong.
    auto numeroDe = [&](const std::string& t) {
        const auto n = db::parseFloat(t);
        if (!n)
            throw std::invalid_argument("--check " + nome + " takes a number: " + c);
        return *n;
    };
    // The checks from here to "generic" are plain switches, and a value after the equals sign has
    // no effect on them.
    if (nome == "weight")
        e.validaPeso = true;
    else if (nome == "tare")
        e.validaTara = true;
    else if (nome == "expiry")
        e.validarDataValidade = true;
    else if (nome == "language")
        e.validaIdiomaProduto = true;
    else if (nome == "factory-code")
        e.imprimeCodigoFabricaCodBar = true;
    else if (nome == "traced")
        e.validaPcPrdRastreabilidade = true;
    else if (nome == "yield")
        e.utilizaRendimento = true;
    else if (nome == "generic")
        e.OrdemProducaoGenerica = true;
    else if (nome == "min-pieces") {
        e.validaQtdMinima = true;
        // The number may have a fraction, but the cast drops it: 2.9 becomes 2.
        e.qtdPcMinima = static_cast<int>(numeroDe(valor));
    } else if (nome == "max-pieces") {
        e.validaQtdMaxima = true;
        e.qtdPcMaxima = static_cast<int>(numeroDe(valor));
    } else if (nome == "weight-range") {
        // "weight-range=10:25" reaches this point as "10:25", which gives a minimum of 10 and a
        // maximum of 25. Both sides must be numbers.
        const auto dois = valor.find(':');
        if (dois == std::string::npos)
            throw std::invalid_argument("--check weight-range takes MIN:MAX: " + c);
        e.validaPesoMinimoMaximo = true;
        e.pesoMinimo = numeroDe(valor.substr(0, dois));
        e.pesoMaximo = numeroDe(valor.substr(dois + 1));
    } else {
        // An unknown name is a usage error, whereas a known check with a malformed value throws
        // invalid_argument. The list shown is the one the option's help uses, so a new check must
        // be added there as well as in this chain.
        throw UsageError("unknown check " + c + "; the checks: " + kChecks);
    }
}

// The station's pending labels: listed, printed again or discarded.
int pendentes(const Options& o, db::Session& session, devices::LabelRunner& runner)
{
    // Needs the station's name in place beforehand; the same name is used for the second look
    // after a reprint.
    const std::string estacao = U_KOVRA::RetornaNomeEstacao();
    const auto lista = devices::EtiquetasPendentes(session, estacao);
    std::cout << "etiquetas pendentes da estação " << estacao << ": " << lista.size() << "\n";
    // The listing is printed before anything is changed, so even a discard leaves a record on
    // standard output of the labels it took.
    for (const auto& p : lista)
        std::cout << "etiqueta pendente: id=" << db::valueToString(p.id) << " caixa=" << p.numeroCaixa
                  << " id_lote_entrada=" << db::valueToString(p.idLoteEntrada)
                  << " layout=" << db::valueToString(p.idLayout) << " porta=" << p.porta
                  << " criada=" << db::valueToString(p.dataCriacao) << "\n";
    if (o.has("--discard")) {
        for (const auto& p : lista)
            devices::DescartaEtiquetaPendente(session, p.id);
        std::cout << "descartadas: " << lista.size() << "\n";
        return 0;
    }
    // Without a word on what to do, the listing is the whole result and the labels stay pending.
    if (!o.has("--reprint"))
        return 0;
    for (const auto& p : lista)
        devices::ReimprimeEtiquetaPendente(runner, p);
    // Reprinting only hands jobs to the runner. Counting what is left before they end would report
    // labels as pending that are still being printed.
    if (!runner.aguardaOcioso(std::chrono::seconds(60)))
        throw std::runtime_error("the label jobs did not end within 60 s");
    // Success is judged by reading the pending list again: with 5 listed and 2 left, 3 were
    // reprinted. The min keeps the unsigned subtraction from wrapping when more are pending than
    // before: 2 listed and 3 left gives 0.
    const auto restantes = devices::EtiquetasPendentes(session, estacao);
    std::cout << "reimpressas: " << lista.size() - std::min(lista.size(), restantes.size()) << "\n";
    if (!restantes.empty()) {
        std::cerr << "label: " << restantes.size() << " etiqueta(s) continuam pendentes\n";
        return 1;
    }
    return 0;
}

// A null or non-numeric value counts as 0, so callers can't tell a missing number from a real
// zero.
double numero(const db::Value& v) { return v.number().value_or(0); }

// What the checks read of a box's label, from the box as its production made it: product code, lot
// number, language, traced origin, production order and item (unless given), and the factory code
// of its production line (--line, else the box's own line, which the request then names).
void daCaixa(db::Session& session, int caixa, bool linhaDada, devices::TEtiqueta& e)
{
    // The left join keeps the box's row when its product is missing; the other columns are still
    // read. The columns are used by position below, so their order must not change alone.
    auto rs = session.execute("SELECT TRIM(P.CODIGO_PRODUTO), LE.NUMERO_LOTE, LE.ID_IDIOMA, LE.ID_RASTREIO_ORIGEM, "
                              "LE.ID_TABELA_PCP, LE.ID_ITEM_TABELA_PCP, LE.ID_LINHA_PRODUCAO "
                              "FROM KOVRA_PCP.LOTE_ENTRADA LE "
                              "LEFT JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO "
                              "WHERE LE.ID_LOTE_ENTRADA = :ID",
                              {{"ID", caixa}});
    // A box that is not found leaves the request exactly as it was.
    if (rs.rows.empty())
        return;
    const auto& r = rs.rows[0];
    e.codigoProduto = db::valueToString(r[0]);
    e.numeroLote = db::parseFloat(db::valueToString(r[1])).value_or(0);
    e.idIdioma = r[2];
    e.idRastreioOrigem = r[3];
    // An order or item already on the request came from the options and wins over the box's own.
    // The caller must therefore set those before calling this method.
    if (e.idTabelaPcp.isNull())
        e.idTabelaPcp = r[4];
    if (e.idItemTabelaPcp.isNull())
        e.idItemTabelaPcp = r[5];
    // Settles which line applies before its factory code is looked up: the one given, or the box's
    // own, with 0 for a box that has none.
    if (!linhaDada)
        e.idLinhaProducao = numero(r[6]);
    auto linha = session.execute("SELECT CODIGO_FABRICA FROM KOVRA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :L",
                                 {{"L", static_cast<double>(e.idLinhaProducao)}});
    // With no such line, the request keeps the factory code it had.
    if (!linha.rows.empty())
        e.codigoFabricaCodBar = db::valueToString(linha.rows[0][0]);
}

int run(const std::vector<std::string>& args)
{
    // Not const, because the repeated options are read with operator[], which adds an empty list
    // for an option that was not given.
    Options o = parseOptions(args, kOptions);
    const bool modoPendentes = o.has("--pending");
    // Comparing the two has() results refuses both --box and --pallet together and neither of
    // them. With --pending, this test is skipped, and so is the need for a layout.
    if (o.positional.size() != 1 || (!modoPendentes && (!o.has("--layout") || (o.has("--box") == o.has("--pallet")))) ||
        ((o.has("--reprint") || o.has("--discard")) && !modoPendentes) || (o.has("--reprint") && o.has("--discard")))
        throw UsageError("give the database DB and --layout with one of --box, --pallet; or --pending, with at most "
                         "one of --reprint, --discard");
    // These options are read only under --validate, so giving them without it is refused rather
    // than silently ignored.
    if (!o.has("--validate") &&
        (o.has("--check") || o.has("--order") || o.has("--order-item") || o.has("--origin") || o.has("--operation")))
        throw UsageError("--check, --order, --order-item, --origin and --operation go with --validate");
    const std::string transacao = o.value("--transaction");
    if (!transacao.empty() && transacao != "commit" && transacao != "rollback")
        throw UsageError("--transaction takes commit or rollback");
    // Empty when --shelf is absent. It is checked only when the option is there, so an empty value
    // given explicitly is refused.
    const std::string prateleira = o.value("--shelf");
    if (o.has("--shelf") && prateleira != "P" && prateleira != "A")
        throw UsageError("--shelf takes P or A");
    std::vector<devices::TLoteAbate> lotes;
    for (const std::string& l : o.repeated["--slaughter-lot"]) {
        // "120:4" means 4 pieces of lot 120. A missing colon leaves both numbers empty, so it ends
        // in the same error as text that is not a number.
        const auto dois = l.find(':');
        const auto lote = dois == std::string::npos ? std::nullopt : db::parseFloat(l.substr(0, dois));
        const auto pecas = dois == std::string::npos ? std::nullopt : db::parseFloat(l.substr(dois + 1));
        if (!lote || !pecas)
            throw std::invalid_argument("--slaughter-lot takes LOT:PIECES (numbers): " + l);
        lotes.emplace_back();
        lotes.back().idLoteAbate = db::Value(*lote);
        lotes.back().quantidadePeca = db::Value(*pecas);
    }
    // Goes into the environment before the run is set up, so that later code reading ClientName
    // finds the given station.
    if (o.has("--station"))
        qputenv("ClientName", QByteArray::fromStdString(o.value("--station")));

    CommandRun execucao(CommandRun::Kind::Console);

    const std::string porta = o.value("--port");
    // A spool request prints on the current printer: with --spool, the printer named by --port.
    PortCapture station(o.has("--capture") ? (porta.empty() ? std::string("LPT1") : porta) : std::string(),
                        o.value("--spool-folder"), o.has("--spool") ? porta : std::string());
    auto session = execucao.openDataBase(o.positional[0]);
    const int empresa = o.integer("--company", 1, 1, 999999);
    // Sets the company on the session before the queries and the request that use it.
    session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});

    // Atomic, so the count holds even if the runner's jobs report from another thread. Declared
    // before the runner, which is thus destroyed first and can't call back into a dead counter.
    std::atomic<int> mensagens{0};
    devices::LabelRunner::Services servicos;
    servicos.output = std::make_shared<devices::StationLabelOutput>();
    servicos.mensagem = [&mensagens](const std::string& texto, int fonte, bool) {
        ++mensagens;
        std::string t = texto;
        // Carriage returns become line feeds, so a message with several lines stays readable on a
        // terminal; a "\r\n" pair then shows as a blank line.
        for (char& c : t)
            if (c == '\r')
                c = '\n';
        std::cerr << "[mensagem, fonte " << fonte << "] " << t << "\n";
    };
    // The pauses the runner asks for take no time here.
    servicos.pausa = [](std::chrono::milliseconds) {};
    devices::LabelRunner runner(std::move(servicos));
    // A spool request prints on the printer --port names, whichever spooler the station has.
    if (o.has("--spool") && !porta.empty())
        devices::CurrentPrinter::select(porta);
    // The pending mode ends here, before a request is built. The capture is written even when
    // labels remain, and either remaining labels or a message gives exit code 1.
    if (modoPendentes) {
        const int rc = pendentes(o, *session, runner);
        if (o.has("--capture"))
            station.writeTo(o.value("--capture"));
        return rc != 0 || mensagens > 0 ? 1 : 0;
    }

    devices::TEtiqueta e;
    e.imprimeTesteira = true;
    e.idLayoutImpressao = o.integer("--layout", 0, 1, 999999);
    e.qtdEtiquetas = o.integer("--count", 1, -1000, 1000);
    // 0 stands for no line given. For a box under --validate, it is replaced later by the box's
    // own line.
    e.idLinhaProducao = o.integer("--line", 0, 0, 999999);
    e.usaSpoolImpressora = o.has("--spool");
    e.geraLoteEntrada = o.has("--register");
    e.codigoEmpresa = empresa;
    e.nomeTerminal = o.value("--station", "KOVRA-HOST");
    e.atualizaPrateleira = o.has("--shelf");
    e.tipoPrateleira = prateleira;
    if (o.has("--validate")) {
        e.validaTesteira = true;
        for (const std::string& c : o.repeated["--check"])
            aplicaVerificacao(e, c);
        // Left null when not given, which is what lets the box's own order and item fill them in
        // later.
        if (o.has("--order"))
            e.idTabelaPcp = o.integer("--order", 0, 1, 999999999);
        if (o.has("--order-item"))
            e.idItemTabelaPcp = o.integer("--order-item", 0, 1, 999999999);
        e.origemProcessoLinha = o.value("--origin");
        e.operacaoProcessoTela = o.value("--operation");
    }
    // The list is moved into the request, so the local one must not be read after this.
    if (!lotes.empty()) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::move(lotes);
    }
    if (porta.empty()) {
        // The station's label printer.
        auto rs = session->execute("SELECT PORTA_IMPRESSORA_1 FROM KOVRA_PCP.PARAMETRO_BALANCA "
                                   "WHERE CODIGO_EMPRESA = :E AND UPPER(ESTACAO) = UPPER(:S)",
                                   {{"E", empresa}, {"S", o.value("--station", "KOVRA-DEMO")}});
        // A station without a row for this company prints on LPT1.
        e.portaImpressora = rs.rows.empty() ? std::string("LPT1") : db::valueToString(rs.rows[0][0]);
    } else {
        e.portaImpressora = porta;
    }
    // A pallet request carries only its number and the text to print; no box is read, so the
    // product, weight and date fields keep their defaults.
    if (o.has("--pallet")) {
        e.idPallet = o.integer("--pallet", 0, 1, 2147483647);
        e.numeroCaixa = o.value("--number", "ISENTO");
    } else {
        const int caixa = o.integer("--box", 0, 1, 2147483647);
        if (!e.geraLoteEntrada)
            e.idLoteEntrada = caixa; // a registering request makes new boxes like this one
        auto rs =
            session->execute("SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, "
                             "TARA_TOTAL, CODIGO_SIF FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID",
                             {{"ID", caixa}});
        // Stops before anything is requested, since the fields below come from this row.
        if (rs.rows.empty())
            throw std::runtime_error("box " + std::to_string(caixa) + " not found");
        const auto& r = rs.rows[0];
        // A registering request makes new boxes like this one; otherwise it prints this box.
        e.numeroCaixa = o.value("--number", e.geraLoteEntrada ? std::string() : db::valueToString(r[0]));
        // Null weights, quantities and tares become 0 through numero.
        e.sequencialProduto = numero(r[1]);
        e.pesoLiquido = numero(r[2]);
        e.qtdPC = static_cast<int>(numero(r[3]));
        // The dates arrive as numbers and are wrapped as they are; a null one gives a DateTime of
        // 0. The production date also serves as the printed date.
        e.dataProducao = db::DateTime{numero(r[4])};
        e.dataImpressa = e.dataProducao;
        e.dataValidade = db::DateTime{numero(r[5])};
        e.tara = numero(r[6]);
        e.codigoSif = db::valueToString(r[7]);
        // Runs after the options are on the request, because it fills the order and item only
        // where they are still null.
        if (e.validaTesteira)
            daCaixa(*session, caixa, o.has("--line"), e);
    }

    // The boxes this run registers are the ones its labels recorded in the outbox.
    const auto maior = session->execute("SELECT NVL(MAX(ID_ETIQUETA_PENDENTE), 0) FROM KOVRA_PCP.ETIQUETA_PENDENTE");
    // The outbox number must be read before either branch makes the request, or the new labels
    // would fall below the mark.
    if (transacao.empty()) {
        devices::TGeraEtiquetaTesteira::CriarEtq(runner, e, false);
    } else {
        // The transaction covers the request alone and is ended before the runner is waited for.
        auto t = session->startTransaction();
        devices::TGeraEtiquetaTesteira::CriarEtq(runner, e, false);
        if (transacao == "commit")
            t.commit();
        else
            t.rollback();
        std::cout << "transação: " << transacao << "\n";
    }
    // The shelf slots, the capture and the message count below are complete only when the jobs
    // have ended, so a timeout fails the command instead of reporting half a result.
    if (!runner.aguardaOcioso(std::chrono::seconds(60)))
        throw std::runtime_error("the label job did not end within 60 s");

    if (e.geraLoteEntrada) {
        // With a mark of 40, the boxes recorded under 41 and 42 are listed and 40 is not; an empty
        // outbox gives a mark of 0. The shelf tables are left-joined, so a box that took no slot
        // is still listed.
        auto rs = session->execute(
            "SELECT LE.ID_LOTE_ENTRADA, LE.NUMERO_CAIXA, LE.PESO, P.CORREDOR, P.NUMERO_PRATELEIRA, I.ORDEM "
            "FROM KOVRA_PCP.ETIQUETA_PENDENTE EP "
            "JOIN KOVRA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = EP.ID_LOTE_ENTRADA "
            "LEFT JOIN KOVRA_PCP.ITEM_PRATELEIRA I ON I.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
            "LEFT JOIN KOVRA_PCP.PRATELEIRA P ON P.ID_PRATELEIRA = I.ID_PRATELEIRA "
            "WHERE EP.ID_ETIQUETA_PENDENTE > :M ORDER BY LE.ID_LOTE_ENTRADA",
            {{"M", maior.rows[0][0]}});
        for (const auto& r : rs.rows) {
            std::cout << "caixa registrada: id=" << db::valueToString(r[0]) << " numero=" << db::valueToString(r[1])
                      << " peso=" << db::valueToString(r[2]);
            // A null ORDEM comes from the left join and means that the box has no slot.
            if (e.atualizaPrateleira)
                std::cout << (r[5].isNull() ? std::string(" prateleira: nenhuma")
                                            : " prateleira: corredor " + db::valueToString(r[3]) + " prateleira " +
                                                  db::valueToString(r[4]) + " ordem " + db::valueToString(r[5]));
            std::cout << "\n";
        }
    } else if (e.atualizaPrateleira) {
        // No box was registered, so the slot is looked up by the box number on the request. These
        // are inner joins: a box without a slot prints nothing here.
        auto rs = session->execute(
            "SELECT P.CORREDOR, P.NUMERO_PRATELEIRA, I.ORDEM FROM KOVRA_PCP.ITEM_PRATELEIRA I, "
            "KOVRA_PCP.PRATELEIRA P, KOVRA_PCP.LOTE_ENTRADA LE WHERE P.ID_PRATELEIRA = I.ID_PRATELEIRA "
            "AND LE.ID_LOTE_ENTRADA = I.ID_LOTE_ENTRADA AND LE.NUMERO_CAIXA = :N",
            {{"N", e.numeroCaixa}});
        for (const auto& r : rs.rows)
            std::cout << "caixa " << e.numeroCaixa << " prateleira: corredor " << db::valueToString(r[0])
                      << " prateleira " << db::valueToString(r[1]) << " ordem " << db::valueToString(r[2]) << "\n";
    }
    // Comes after the wait, so that the file holds what the finished jobs sent.
    if (o.has("--capture"))
        station.writeTo(o.value("--capture"));
    // Any message counts as a failure, whatever its source, even when labels were printed.
    return mensagens > 0 ? 1 : 0;
}

Command cmd{"label", "DB",
            "a label request through the library's label jobs; with --pending, the station's labels never printed, "
            "listed, printed again or discarded",
            kOptions, &run};

} // namespace
} // namespace kovra::host
