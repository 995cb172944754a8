// kovra-host label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID]
//     [--register] [--port P] [--spool] [--transaction commit|rollback] [--capture F]
//     [--spool-folder D] [--station S] [--company N]:
// a label request as a window makes it, through the library's label jobs and the station's
// printers. Messages go to standard error; exit 1 when any label failed.
#include "command_options.h"
#include "commands.h"
#include "port_capture.h"

#include "devices/U_GeraEtiquetaTesteira.h"
#include "devices/station_label_output.h"
#include "devices/label_runner.h"
#include "platform/db/format.h"
#include "platform/db/session.h"

#include <QCoreApplication>

#include <atomic>
#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const char* const kUsage =
    "usage: kovra-host label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID] [--register]\n"
    "       [--port P] [--spool] [--transaction commit|rollback] [--capture F] [--spool-folder D] [--station S]\n"
    "       [--company N]";

double numero(const db::Value& v) { return v.number().value_or(0); }

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args,
                                   {"--layout", "--box", "--pallet", "--number", "--count", "--line", "--port",
                                    "--transaction", "--capture", "--spool-folder", "--station", "--company"},
                                   {"--register", "--spool"});
    if (o.positional.size() != 1 || !o.has("--layout") || (o.has("--box") == o.has("--pallet")))
        throw std::invalid_argument(kUsage);
    const std::string transacao = o.value("--transaction");
    if (!transacao.empty() && transacao != "commit" && transacao != "rollback")
        throw std::invalid_argument(std::string("--transaction takes commit or rollback\n") + kUsage);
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
        e.idLoteEntrada = caixa;
        auto rs = session->execute("SELECT NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, DATA_VALIDADE, "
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
        auto rs = session->execute("SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, PESO FROM KOVRA_PCP.LOTE_ENTRADA "
                                   "WHERE ID_LOTE_ENTRADA > :M ORDER BY ID_LOTE_ENTRADA",
                                   {{"M", maior.rows[0][0]}});
        for (const auto& r : rs.rows)
            std::cout << "caixa registrada: id=" << db::valueToString(r[0]) << " numero=" << db::valueToString(r[1])
                      << " peso=" << db::valueToString(r[2]) << "\n";
    }
    if (o.has("--capture"))
        station.writeTo(o.value("--capture"));
    return mensagens > 0 ? 1 : 0;
}

Command cmd{"label",
            "label DB --layout N (--box ID | --pallet ID) [--number T] [--count N] [--line ID] [--register]\n"
            "                        [--port P] [--spool] [--transaction commit|rollback] [--capture F]\n"
            "                        [--spool-folder D] [--station S] [--company N]\n"
            "                        a label request through the library's label jobs; --capture maps the port\n"
            "                        to a pseudo-terminal and writes what the printer received to F",
            &run};

} // namespace
} // namespace kovra::host
