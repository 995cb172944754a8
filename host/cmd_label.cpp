// kovra-host label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID]
//     [--register] [--port P] [--spool] [--transaction commit|rollback] [--capture F]
//     [--spool-folder D] [--station S] [--company N] [--shelf P|A] [--slaughter-lot LOT:PIECES]...:
// a label request as a window makes it, through the library's label jobs and the station's
// printers. Messages go to standard error; exit 1 when any label failed.
#include "command_options.h"
#include "commands.h"
#include "port_capture.h"

#include "devices/U_GeraEtiquetaTesteira.h"
#include "devices/label_runner.h"
#include "devices/station_label_output.h"
#include "platform/db/format.h"
#include "platform/db/session.h"

#include <QCoreApplication>

#include <atomic>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace kovra::host {
namespace {

const char* const kUsage =
    "usage: kovra-host label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID] [--register]\n"
    "       [--port P] [--spool] [--transaction commit|rollback] [--capture F] [--spool-folder D] [--station S]\n"
    "       [--company N] [--shelf P|A] [--slaughter-lot LOT:PIECES]...";

double numero(const db::Value& v) { return v.number().value_or(0); }

int run(const std::vector<std::string>& args)
{
    Options o =
        parseOptions(args,
                     {"--layout", "--box", "--pallet", "--number", "--count", "--line", "--port", "--transaction",
                      "--capture", "--spool-folder", "--station", "--company", "--shelf", "--slaughter-lot"},
                     {"--register", "--spool"});
    if (o.positional.size() != 1 || !o.has("--layout") || (o.has("--box") == o.has("--pallet")))
        throw std::invalid_argument(kUsage);
    const std::string transacao = o.value("--transaction");
    if (!transacao.empty() && transacao != "commit" && transacao != "rollback")
        throw std::invalid_argument(std::string("--transaction takes commit or rollback\n") + kUsage);
    const std::string prateleira = o.value("--shelf");
    if (o.has("--shelf") && prateleira != "P" && prateleira != "A")
        throw std::invalid_argument(std::string("--shelf takes P or A\n") + kUsage);
    std::vector<devices::TLoteAbate> lotes;
    for (const std::string& l : o.repeated["--slaughter-lot"]) {
        const auto dois = l.find(':');
        const auto lote = dois == std::string::npos ? std::nullopt : db::parseFloat(l.substr(0, dois));
        const auto pecas = dois == std::string::npos ? std::nullopt : db::parseFloat(l.substr(dois + 1));
        if (!lote || !pecas)
            throw std::invalid_argument("--slaughter-lot takes LOT:PIECES (numbers): " + l);
        lotes.emplace_back();
        lotes.back().idLoteAbate = db::Value(*lote);
        lotes.back().quantidadePeca = db::Value(*pecas);
    }
    if (o.has("--station"))
        qputenv("ClientName", QByteArray::fromStdString(o.value("--station")));

    static int argc = 1;
    static char name[] = "kovra-host";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    const std::string porta = o.value("--port");
    // A spool request prints on the current printer: with --spool, the printer named by --port.
    PortCapture station(o.has("--capture") ? (porta.empty() ? std::string("LPT1") : porta) : std::string(),
                        o.value("--spool-folder"), o.has("--spool") ? porta : std::string());
    auto session = openDataBase(o.positional[0]);
    const int empresa = o.integer("--company", 1, 1, 999999);
    session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});

    std::atomic<int> mensagens{0};
    devices::LabelRunner::Services servicos;
    servicos.output = std::make_shared<devices::StationLabelOutput>();
    servicos.mensagem = [&mensagens](const std::string& texto, int fonte, bool) {
        ++mensagens;
        std::string t = texto;
        for (char& c : t)
            if (c == '\r')
                c = '\n';
        std::cerr << "[mensagem, fonte " << fonte << "] " << t << "\n";
    };
    servicos.pausa = [](std::chrono::milliseconds) {};
    devices::LabelRunner runner(std::move(servicos));

    devices::TEtiqueta e;
    e.imprimeTesteira = true;
    e.idLayoutImpressao = o.integer("--layout", 0, 1, 999999);
    e.qtdEtiquetas = o.integer("--count", 1, -1000, 1000);
    e.idLinhaProducao = o.integer("--line", 0, 0, 999999);
    e.usaSpoolImpressora = o.has("--spool");
    e.geraLoteEntrada = o.has("--register");
    e.codigoEmpresa = empresa;
    e.nomeTerminal = o.value("--station", "KOVRA-HOST");
    e.atualizaPrateleira = o.has("--shelf");
    e.tipoPrateleira = prateleira;
    if (!lotes.empty()) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = std::move(lotes);
    }
    if (porta.empty()) {
        // The station's label printer.
        auto rs = session->execute("SELECT PORTA_IMPRESSORA_1 FROM KOVRA_PCP.PARAMETRO_BALANCA "
                                   "WHERE CODIGO_EMPRESA = :E AND UPPER(ESTACAO) = UPPER(:S)",
                                   {{"E", empresa}, {"S", o.value("--station", "KOVRA-DEMO")}});
        e.portaImpressora = rs.rows.empty() ? std::string("LPT1") : db::valueToString(rs.rows[0][0]);
    } else {
        e.portaImpressora = porta;
    }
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
        if (rs.rows.empty())
            throw std::runtime_error("box " + std::to_string(caixa) + " not found");
        const auto& r = rs.rows[0];
        // A registering request makes new boxes like this one; otherwise it prints this box.
        e.numeroCaixa = o.value("--number", e.geraLoteEntrada ? std::string() : db::valueToString(r[0]));
        e.sequencialProduto = numero(r[1]);
        e.pesoLiquido = numero(r[2]);
        e.qtdPC = static_cast<int>(numero(r[3]));
        e.dataProducao = db::DateTime{numero(r[4])};
        e.dataImpressa = e.dataProducao;
        e.dataValidade = db::DateTime{numero(r[5])};
        e.tara = numero(r[6]);
        e.codigoSif = db::valueToString(r[7]);
    }

    const auto maior = session->execute("SELECT NVL(MAX(ID_LOTE_ENTRADA), 0) FROM KOVRA_PCP.LOTE_ENTRADA");
    if (transacao.empty()) {
        devices::TGeraEtiquetaTesteira::CriarEtq(runner, e, false);
    } else {
        auto t = session->startTransaction();
        devices::TGeraEtiquetaTesteira::CriarEtq(runner, e, false);
        if (transacao == "commit")
            t.commit();
        else
            t.rollback();
        std::cout << "transação: " << transacao << "\n";
    }
    if (!runner.aguardaOcioso(std::chrono::seconds(60)))
        throw std::runtime_error("the label job did not end within 60 s");

    if (e.geraLoteEntrada) {
        auto rs = session->execute(
            "SELECT LE.ID_LOTE_ENTRADA, LE.NUMERO_CAIXA, LE.PESO, P.CORREDOR, P.NUMERO_PRATELEIRA, I.ORDEM "
            "FROM KOVRA_PCP.LOTE_ENTRADA LE "
            "LEFT JOIN KOVRA_PCP.ITEM_PRATELEIRA I ON I.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
            "LEFT JOIN KOVRA_PCP.PRATELEIRA P ON P.ID_PRATELEIRA = I.ID_PRATELEIRA "
            "WHERE LE.ID_LOTE_ENTRADA > :M ORDER BY LE.ID_LOTE_ENTRADA",
            {{"M", maior.rows[0][0]}});
        for (const auto& r : rs.rows) {
            std::cout << "caixa registrada: id=" << db::valueToString(r[0]) << " numero=" << db::valueToString(r[1])
                      << " peso=" << db::valueToString(r[2]);
            if (e.atualizaPrateleira)
                std::cout << (r[5].isNull() ? std::string(" prateleira: nenhuma")
                                            : " prateleira: corredor " + db::valueToString(r[3]) + " prateleira " +
                                                  db::valueToString(r[4]) + " ordem " + db::valueToString(r[5]));
            std::cout << "\n";
        }
    } else if (e.atualizaPrateleira) {
        auto rs = session->execute(
            "SELECT P.CORREDOR, P.NUMERO_PRATELEIRA, I.ORDEM FROM KOVRA_PCP.ITEM_PRATELEIRA I, "
            "KOVRA_PCP.PRATELEIRA P, KOVRA_PCP.LOTE_ENTRADA LE WHERE P.ID_PRATELEIRA = I.ID_PRATELEIRA "
            "AND LE.ID_LOTE_ENTRADA = I.ID_LOTE_ENTRADA AND LE.NUMERO_CAIXA = :N",
            {{"N", e.numeroCaixa}});
        for (const auto& r : rs.rows)
            std::cout << "caixa " << e.numeroCaixa << " prateleira: corredor " << db::valueToString(r[0])
                      << " prateleira " << db::valueToString(r[1]) << " ordem " << db::valueToString(r[2]) << "\n";
    }
    if (o.has("--capture"))
        station.writeTo(o.value("--capture"));
    return mensagens > 0 ? 1 : 0;
}

Command cmd{"label",
            "label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID] [--register]\n"
            "                        [--port P] [--spool] [--transaction commit|rollback] [--capture F]\n"
            "                        [--spool-folder D] [--station S] [--company N] [--shelf P|A]\n"
            "                        [--slaughter-lot LOT:PIECES]... (--shelf: the slot each box took)\n"
            "                        a label request through the library's label jobs; --capture maps the port\n"
            "                        to a pseudo-terminal and writes what the printer received to F",
            &run};

} // namespace
} // namespace kovra::host
