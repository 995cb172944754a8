// kovra-host station used as a person uses it, on a private X display: the login typed, the
// reception list opened from the menu and reception 800 opened in it (the first open transfer), a box sent by the
// station's reader (a pseudo-terminal) received with its label on the printer port (another
// one), a certificate printed to PDF from "Certificados e Guias", the window closed (LibExit); and
// a whole shift on reception 800, from the reader to the closing published to an outside service.
#include "devices/pty_pair.h"
#include "private_display.h"
#include "support/demo_database.h"
#include "support/pdf_tools.h"

#include "platform/devices/station_ports.h"
#include "webhook/webhook_responder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

using namespace kovra;
using namespace kovra::test;

namespace {

class Station : public DemoDatabase {
protected:
    void SetUp() override
    {
        if (!display.ok())
            GTEST_SKIP() << "no Xvfb or xdotool (scripts/setup installs them)";
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "host_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv); // the loopback services' events
        }
        DemoDatabase::SetUp();
        ASSERT_TRUE(home.isValid());
        // Reception 800 first among the open transfers of the list (newest first).
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE"
                            " WHERE TIPO_RECEPCAO = 'E' AND ID_RECEPCAO_PRODUTO > 800");
        const auto portas =
            connection->execute("SELECT PORTA_LEITOR, PORTA_IMPRESSORA_1 FROM KOVRA_PCP.PARAMETRO_BALANCA"
                                " WHERE CODIGO_EMPRESA = 1 AND ESTACAO = 'KOVRA-DEMO'");
        ASSERT_EQ(portas.rows.size(), 1u);
        // The station's files: its reader and label printer ports are the pseudo-terminals.
        const std::string trabalho = home.path().toStdString() + "/DOLVANTI-" + std::to_string(::getuid());
        ASSERT_EQ(::mkdir(trabalho.c_str(), 0700), 0);
        devices::StationPorts mapa;
        mapa.map(show(portas.rows[0][0]), leitor.slavePath());
        mapa.map(show(portas.rows[0][1]), impressora.slavePath());
        mapa.mapping().save(trabalho + "/PORTAS.INI");
    }

    void start()
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove("KOVRA_DB_PASSWORD"); // typed in the window, nowhere else
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TMPDIR", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        if (!env.contains("LSAN_OPTIONS")) // the session bus library of the display's platform leaks
            env.insert("LSAN_OPTIONS", "suppressions=" KOVRA_SOURCE_DIR "/scripts/lsan.supp");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"),
                   {"station", QString::fromStdString(path), "--user", "KOVRA", "--station", "KOVRA-DEMO"});
        ASSERT_TRUE(host.waitForStarted(10000));
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished();
        }
        DemoDatabase::TearDown();
    }

    // What the printer port got, until it holds want (at most 20 s).
    std::string printed(const std::string& want)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < limit) {
            pollfd p{impressora.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = ::read(impressora.masterFd(), buf, sizeof buf);
                if (n > 0)
                    got.append(buf, static_cast<std::size_t>(n));
            }
        }
        return got;
    }

    // Whether the station holds the pseudo-terminal's other end open (the window opened its port),
    // at most 20 s: a frame written before it is not the reader's to see.
    bool opens(const kovra::testing::PtyPair& porta)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const std::filesystem::path fds = "/proc/" + std::to_string(host.processId()) + "/fd";
        while (std::chrono::steady_clock::now() < limit && host.state() == QProcess::Running) {
            std::error_code erro;
            for (const auto& fd : std::filesystem::directory_iterator(fds, erro)) {
                std::error_code lido;
                if (std::filesystem::read_symlink(fd.path(), lido) == porta.slavePath())
                    return true;
            }
            display.waitIdle(host, 50);
        }
        return false;
    }

    // The value of sql once it is want (at most 20 s).
    std::string becomes(const std::string& sql, const std::string& want, int seconds = 20)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::string v = show(scalar(sql));
        while (v != want && std::chrono::steady_clock::now() < limit) {
            display.waitIdle(host, 100);
            v = show(scalar(sql));
        }
        return v;
    }

    // Sends a box's frame on the reader until done() holds, at most three times: a frame that
    // comes while the window still processes the previous read, or while the reader is handed
    // back to it, is dropped, and the operator reads the box again.
    bool readUntil(const char* frame, const std::function<bool()>& done)
    {
        for (int vez = 0; vez < 3; ++vez) {
            leitor.write(frame);
            if (done())
                return true;
        }
        return false;
    }

    // The display's picture at a step, kept as NAME in the folder KOVRA_STATION_SHOTS when it is
    // given (scripts/demo keeps a shift's pictures so).
    void shot(const char* name)
    {
        const QString pasta = qEnvironmentVariable("KOVRA_STATION_SHOTS");
        if (pasta.isEmpty())
            return;
        QDir().mkpath(pasta);
        display.waitIdle(host, 500); // the window paints what it has just taken
        QProcess foto;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        foto.setProcessEnvironment(env);
        foto.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"), {"screenshot", pasta + "/" + name});
        EXPECT_TRUE(foto.waitForFinished(30000));
        EXPECT_EQ(foto.exitCode(), 0) << name << ": " << foto.readAllStandardError().toStdString();
    }

    // A window's size on the display.
    QSize size(const QString& id) const
    {
        int w = 0, h = 0;
        for (const QString& linha : display.xdotool({"getwindowgeometry", "--shell", id}).split('\n')) {
            if (linha.startsWith("WIDTH="))
                w = linha.mid(6).toInt();
            if (linha.startsWith("HEIGHT="))
                h = linha.mid(7).toInt();
        }
        return {w, h};
    }

    PrivateDisplay display;
    QTemporaryDir home;
    kovra::testing::PtyPair leitor, impressora;
    QProcess host;
    std::string got;
};

TEST_F(Station, LoginReceptionWithTheReaderAndLabelThenACertificateToPdf)
{
    start();
    // The login refuses a wrong password, then takes the right one.
    QString login = display.window("^Kovra - Entrar$");
    ASSERT_FALSE(login.isEmpty()) << host.readAll().toStdString();
    display.focus(login);
    display.type("errada");
    display.key("Return");
    const QString erro = display.window("^Erro$");
    ASSERT_FALSE(erro.isEmpty()) << "no refusal shown";
    display.focus(erro);
    display.key("Return");
    display.focus(login);
    display.type(kDemoPassword);
    display.key("Return");
    const QString principal = display.window("^Kovra - KOVRA-DEMO - KOVRA$");
    ASSERT_FALSE(principal.isEmpty()) << host.readAll().toStdString();

    // F2: the library's reception list; Alt+Return opens the current reception, 800.
    display.focus(principal);
    display.key("F2");
    const QString lista = display.window("^Recepção de Produtos$");
    ASSERT_FALSE(lista.isEmpty()) << host.readAll().toStdString();
    display.focus(lista);
    display.key("alt+a"); // "Altera"
    const QString detalhe = display.window("^Detalhe Recepção Produto");
    ASSERT_FALSE(detalhe.isEmpty()) << host.readAll().toStdString();
    // "Imprimir Etiqueta" ticked, then the label language typed beside the printer port, where
    // the operator clicks them on the window as the library lays it out.
    ASSERT_TRUE(opens(leitor)) << "the reader's port is not opened: " << host.readAll().toStdString();
    display.click(detalhe, 1134, 162);
    display.waitIdle(host, 300);
    display.click(detalhe, 1050, 216);
    display.type("1");
    display.key("Tab");

    leitor.write("00000201001789100000101100214503261210012087\r\n");
    EXPECT_EQ(becomes("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"
                      " AND NUMERO_CAIXA = '00000201001'",
                      "1"),
              "1")
        << host.readAll().toStdString();
    EXPECT_NE(printed("^XZ").find("^XZ"), std::string::npos) << "no label on the printer port";

    display.focus(detalhe);
    display.key("Escape");
    display.focus(lista);
    display.key("Escape");

    // F3: "Certificados e Guias": orders (their shipment fills the series and the seal time),
    // document, the export, the degrees the operator types over the shipment's, the PDF file.
    const QString pdf = home.filePath("certificado-555.pdf");
    display.focus(principal);
    display.key("F3");
    const QString certificados = display.window("^Certificados e Guias$");
    ASSERT_FALSE(certificados.isEmpty());
    display.focus(certificados);
    display.type("7001,7002");
    display.key("Tab");
    display.type("555");
    display.key("Tab Down Down Down Down Down"); // the sixth export: Marunde's certificate
    display.key("Tab Tab Tab ctrl+a");           // series, seal time, degrees
    display.type("4");
    display.key("Tab Tab Tab Tab Tab Tab Tab"); // copies, observations, overrides, where to
    display.type(pdf);
    display.waitIdle(host, 300);
    QProcess foto;
    auto ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("DISPLAY", display.name());
    ambiente.insert("QT_QPA_PLATFORM", "xcb");
    foto.setProcessEnvironment(ambiente);
    const QString tela = home.filePath("certificados.png");
    foto.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"), {"screenshot", tela});
    ASSERT_TRUE(foto.waitForFinished(30000));
    EXPECT_EQ(foto.exitCode(), 0) << foto.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(tela).size(), 0) << "the filled fields' picture";
    if (const char* keep = std::getenv("KOVRA_STATION_SHOT"))
        QFile::copy(tela, QString::fromLocal8Bit(keep));
    display.focus(certificados);
    display.key("Return");
    const QString certificado = display.window("^Certificado 555$");
    ASSERT_FALSE(certificado.isEmpty()) << host.readAll().toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    const QString paginas = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(paginas.contains("18:30:00")) << "the seal time from the shipping list";
    EXPECT_TRUE(paginas.contains("4 GRAUS")) << "the degrees typed";
    EXPECT_NE(show(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'C'"
                          " AND NUMERO_DOCUMENTO = 555")),
              "0")
        << "the printed lots are marked with the certificate";
    display.focus(certificado);
    display.key("Return");
    display.focus(certificados);
    display.key("Escape");

    // Closing the main window lets the library go.
    display.focus(principal);
    display.key("alt+s");
    display.key("s");
    ASSERT_TRUE(host.waitForFinished(20000));
    const std::string saida = host.readAll().toStdString();
    EXPECT_EQ(host.exitCode(), 0) << saida;
    EXPECT_NE(saida.find("LibExit: done"), std::string::npos) << saida;
    EXPECT_EQ(saida.find(kDemoPassword), std::string::npos) << "the password is never shown";
}

// A shift on transfer 800, keys and clicks and the reader's frames only. A box, the same box again
// (its message opens), another box read while the message is up, which is not received and never
// arrives late; the next box alone; a box taken back with the reversal opened from the detail
// window, read on the same reader; the detail window reading again after it. Then "Manual": the
// supervisor's login once, which the list holds for the next opening; a box typed left to right,
// its lot and validity before the weight whose exit stores it. Last the closing from the list: its
// divergences justified in their window, the closing published to the plant's outside service (a
// loopback HTTP server of the test).
TEST_F(Station, AShiftFromTheReaderToTheClosingPublishedToTheOutsideService)
{
    const auto caixa = [this](const char* numero) {
        return show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE "
                           "ID_RECEPCAO_PRODUTO = 800 AND NUMERO_CAIXA = :N",
                           {{"N", std::string(numero)}}));
    };
    // The supervisor (the demo user) may weigh by hand; the lot and the validity are asked.
    connection->execute("UPDATE KOVRA_RH.FUNCIONARIO SET PESO_MANUAL = 1 WHERE USERNAME = 'KOVRA'");
    connection->execute("UPDATE KOVRA_VEN.PARAMETROS SET UTILIZA_DATA_VALIDADE_RECEPCAO = 1,"
                        " UTILIZA_NUMERO_LOTE_RECEPCAO = 1, UTILIZA_DATA_ABATE_RECEPCAO = 0 WHERE CODIGO_EMPRESA = 1");
    kovra::host::WebhookResponder servico;
    ASSERT_TRUE(servico.listen()) << servico.errorString().toStdString();
    connection->execute(
        "UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, SENHA = 'Senha-Do-Turno-8' WHERE NOME = 'DolvantiWebhooks'",
        {{"U", "http://127.0.0.1:" + std::to_string(servico.port())}});

    start();
    const QString login = display.window("^Kovra - Entrar$");
    ASSERT_FALSE(login.isEmpty()) << host.readAll().toStdString();
    display.focus(login);
    display.type(kDemoPassword);
    display.key("Return");
    const QString principal = display.window("^Kovra - KOVRA-DEMO - KOVRA$");
    ASSERT_FALSE(principal.isEmpty()) << host.readAll().toStdString();
    display.focus(principal);
    display.key("F2");
    const QString lista = display.window("^Recepção de Produtos$");
    ASSERT_FALSE(lista.isEmpty()) << host.readAll().toStdString();
    shot("turno-01-lista.png");
    display.focus(lista);
    display.key("alt+a");
    QString detalhe = display.window("^Detalhe Recepção Produto");
    ASSERT_FALSE(detalhe.isEmpty()) << host.readAll().toStdString();
    ASSERT_TRUE(opens(leitor)) << "the reader's port is not opened: " << host.readAll().toStdString();

    // The reader: a box, the same box again, another one while the duplicate's message is up.
    const auto itens = [this](const char* quantos, int segundos) {
        return becomes("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800", quantos,
                       segundos) == quantos;
    };
    ASSERT_TRUE(readUntil("00000201001789100000101100214503261210012087\r\n", [&] { return itens("1", 8); }))
        << host.readAll().toStdString();
    QString mensagem; // the same box again: its message opens
    ASSERT_TRUE(readUntil("00000201001789100000101100214503261210012087\r\n", [&] {
        mensagem = display.window("^Mensagem$", 8000);
        return !mensagem.isEmpty();
    })) << "the duplicate's message";
    leitor.write("00000201002789100000101100208003261210011087\r\n"); // read while the message is up
    display.waitIdle(host, 800);
    shot("turno-02-caixa-repetida.png");
    display.focus(mensagem);
    display.key("Return");
    ASSERT_TRUE(display.closes("^Mensagem$"));
    display.waitIdle(host, 1500); // time for a late box to arrive, were one kept
    EXPECT_EQ(caixa("00000201002"), "0") << "not received, and not later either";
    shot("turno-03-leia-novamente.png");

    EXPECT_TRUE(readUntil("00000201003789100000102800249503261211006087\r\n", [&] { return itens("2", 8); }))
        << host.readAll().toStdString();
    display.waitIdle(host, 500);
    EXPECT_EQ(caixa("00000201002"), "0") << "nothing late behind the next box";
    EXPECT_TRUE(display.window("^Mensagem$", 500).isEmpty()) << "no message of an earlier read";

    // "Estornar": the reversal reads box 001 on the station's reader; F5 takes it back.
    display.focus(detalhe);
    display.key("alt+e");
    const QString estorno = display.window("^Recepção Produto Estornar$");
    ASSERT_FALSE(estorno.isEmpty()) << host.readAll().toStdString();
    display.waitIdle(host, 800);
    EXPECT_TRUE(display.window("^Mensagem", 300).isEmpty()) << "the reader opened in the reversal";
    leitor.write("00000201001789100000101100214503261210012087\r\n");
    display.waitIdle(host, 1000);
    shot("turno-04-estorno.png");
    display.focus(estorno);
    display.key("F5");
    EXPECT_EQ(becomes("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800 AND "
                      "NUMERO_CAIXA = '00000201001'",
                      "0"),
              "0")
        << host.readAll().toStdString();
    display.focus(estorno);
    display.key("F10");
    ASSERT_TRUE(display.closes("^Recepção Produto Estornar$"));
    display.waitIdle(host, 800); // the detail window takes its reader back

    // The detail window has its reader back.
    EXPECT_TRUE(readUntil("00000201002789100000101100208003261210011087\r\n", [&] {
        return becomes("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800 AND "
                       "NUMERO_CAIXA = '00000201002'",
                       "1", 8) == "1";
    })) << host.readAll().toStdString();

    // "Manual", clicked on the entry form: the supervisor's login, typed on the display.
    const auto manual = [&] { display.click(detalhe, 450, 273); };
    display.focus(detalhe);
    manual();
    const QString supervisor = display.window("^Login$");
    ASSERT_FALSE(supervisor.isEmpty()) << "Manual asks the supervisor's login";
    display.focus(supervisor);
    display.type(kDemoPassword);
    display.key("Return");
    ASSERT_TRUE(display.closes("^Login$"));
    // Back to "Leitor", the window left and the reception opened again: "Manual" asks no more, the
    // list holds the login.
    display.click(detalhe, 40, 273);
    display.waitIdle(host, 500);
    display.focus(detalhe);
    display.key("Escape");
    ASSERT_TRUE(display.closes("^Detalhe Recepção Produto"));
    display.focus(lista);
    display.key("alt+a");
    detalhe = display.window("^Detalhe Recepção Produto");
    ASSERT_FALSE(detalhe.isEmpty()) << host.readAll().toStdString();
    display.waitIdle(host, 1000);
    display.focus(detalhe);
    manual();
    EXPECT_TRUE(display.window("^Login$", 3000).isEmpty()) << "the login asked again while the list holds it";
    if (const QString outra = display.window("^Login$", 0); !outra.isEmpty()) {
        display.focus(outra);
        display.type(kDemoPassword);
        display.key("Return");
        ASSERT_TRUE(display.closes("^Login$"));
    }

    // A box typed left to right, Tab from field to field: product, validity, lot, pieces, then the
    // weight, whose exit stores the box.
    display.click(detalhe, 337, 840);
    display.key("ctrl+a");
    display.type("1001");
    display.key("Tab");
    shot("turno-05-produto.png");
    display.type("31/12/2026");
    display.key("Tab");
    display.type("L123");
    display.key("Tab");
    display.type("10");
    display.key("Tab");
    display.type("20,5");
    display.key("Tab");
    EXPECT_EQ(becomes("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"
                      " AND FORMA_ENTRADA = 'M' AND NUMERO_LOTE = 'L123'"
                      " AND DATA_VALIDADE = TO_DATE('31/12/2026', 'DD/MM/YYYY') AND QUANTIDADE = 10 AND PESO = 20.5",
                      "1"),
              "1")
        << "the box weighed by hand, with its lot and validity: "
        << show(scalar("SELECT MAX(NUMERO_LOTE || ' ' || TO_CHAR(DATA_VALIDADE, 'DD/MM/YYYY') || ' ' || QUANTIDADE"
                       " || ' ' || FORMA_ENTRADA || ' ' || PESO) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"
                       " WHERE ID_RECEPCAO_PRODUTO = 800 AND NUMERO_CAIXA NOT LIKE '000002%'"))
        << "\n"
        << host.readAll().toStdString();
    shot("turno-06-pesagem-manual.png");
    display.focus(detalhe);
    display.key("Escape");
    ASSERT_TRUE(display.closes("^Detalhe Recepção Produto"));

    // "Encerrar": confirmed; box 001 taken back, box 004 never read and the box weighed by hand are
    // divergences from the shipping list, every one justified in their window, which closes.
    display.focus(lista);
    display.key("alt+c");
    const QString confirma = display.window("^Confirmação$");
    ASSERT_FALSE(confirma.isEmpty()) << host.readAll().toStdString();
    display.focus(confirma);
    display.key("Return");
    const QString divergencias = display.window("^Inconsistências Recepção Produto$");
    ASSERT_FALSE(divergencias.isEmpty()) << host.readAll().toStdString();
    display.waitIdle(host, 500);
    shot("turno-07-divergencias.png");
    const QSize tamanho = size(divergencias);
    display.click(divergencias, 60, tamanho.height() - 16); // "Selecionar Todos"
    display.focus(divergencias);
    display.key("alt+j");
    const QString justificar = display.window("^Justificar$");
    ASSERT_FALSE(justificar.isEmpty()) << host.readAll().toStdString();
    display.focus(justificar);
    display.type("CAIXAS CONFERIDAS COM O MOTORISTA");
    display.key("alt+o");
    const QString concluido = display.window("^Informação$");
    ASSERT_FALSE(concluido.isEmpty()) << host.readAll().toStdString();
    display.focus(concluido);
    display.key("Return");
    ASSERT_TRUE(display.closes("^Informação$"));
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"
                          " AND (JUSTIFICADO = 0 OR JUSTIFICATIVA IS NULL)")),
              "0")
        << "every divergence justified";
    display.focus(divergencias);
    display.key("Escape");

    // The closing is written, then published: what the outside service received, and the closing
    // kept once it answered (a refusal would put the stamps back and show its error).
    QElapsedTimer espera;
    espera.start();
    while (servico.requests().empty() && espera.elapsed() < 30000)
        display.waitIdle(host, 100);
    ASSERT_EQ(servico.requests().size(), 1u) << host.readAll().toStdString();
    display.waitIdle(host, 1000);
    EXPECT_TRUE(display.window("^Erro$", 500).isEmpty()) << "the service's answer refused";
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"
                          " AND DATA_ENCERRAMENTO IS NOT NULL AND USUARIO_ENCERRAMENTO = 'KOVRA'")),
              "1")
        << host.readAll().toStdString();
    const kovra::host::WebhookRequest& pedido = servico.requests()[0];
    EXPECT_EQ(pedido.method, "POST");
    EXPECT_TRUE(pedido.header("Authorization").startsWith("Basic ")) << pedido.header("Authorization").toStdString();
    for (const char* trecho : {R"("operacao":"insert")", R"("id_recebimento":800)", R"("tipo_documento":"R")",
                               R"("codigo_produto":"1001")", R"("codigo_produto":"1002")"})
        EXPECT_NE(pedido.body.indexOf(trecho), -1) << trecho << " in " << pedido.body.toStdString();
    EXPECT_EQ(pedido.body.indexOf(R"("codigo_produto":"1003")"), -1) << "box 004 was never received";
    shot("turno-08-encerrada.png");

    display.focus(lista);
    display.key("Escape");
    display.focus(principal);
    display.key("alt+s");
    display.key("s");
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAll().toStdString();
}

} // namespace
