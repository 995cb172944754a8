// The serial reader's port set-up in the detail window as the list's factory makes it ("Scanner")
// and in the reversal window as the detail window opens it ("<F8> Configurar"): the dialog moves the
// reader to another port and speed, PORT.INI keeps them, and the reader reads there; Cancel changes
// nothing; a reader that cannot open again is reported with its port; settings the port layer cannot
// open are refused; a keyboard reader has nothing to set up.
#include "buttons_fixture.h"

#include "forms/fixture.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/devices/ini_file.h"
#include "platform/sqlite/oracle_dialect.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/detail/detail_assembly.h"
#include "support/serial_settings_operator.h"

#include <QFile>
#include <QKeyEvent>

#include <termios.h>

namespace kovra::test {
namespace {

constexpr const char* kCaixa = "00000201001789100000101100214503261210012087"; // box 00000201001 of reception 800

class ReaderSetup : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        mapeia(leitorPty.slavePath());
    }
    // The station's mapping: the scale on COM1, the reader on COM2 (as given), a second line on
    // COM4 and a port whose device is not there on COM5.
    void mapeia(const std::string& com2)
    {
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", com2);
        mapa.map("COM4", novoPty.slavePath());
        mapa.map("COM5", "/dev/pts/987654");
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
    }
    std::string portIni() const { return RetornaPastaTrabalho() + kArquivoPortasSeriais; }
    std::string portIniTexto() const
    {
        QFile f(QString::fromStdString(portIni()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<sem PORT.INI>";
    }
    std::optional<std::string> gravado(const char* secao, const char* chave) const
    {
        return devices::IniFile::load(portIni()).value(secao, chave);
    }
    static speed_t velocidade(const kovra::testing::PtyPair& pty)
    {
        const termios t = pty.lineSettings();
        return cfgetispeed(&t);
    }
    devices::SerialSettings escolha(const std::string& porta, int bps)
    {
        devices::SerialSettings s;
        s.port = porta;
        s.baudRate = bps;
        return s;
    }
    std::string ultimaMensagem() { return dialogos->shown.empty() ? "" : dialogos->shown.back().text; }

    kovra::testing::PtyPair novoPty;
};

// --- the detail window's "Scanner" ---

TEST_F(ReaderSetup, ScannerMovesTheReaderToTheChosenPortAndSpeedAndItReadsThere)
{
    kovra::testing::ScopedRealSerialSettingsDialog dialogo(*dialogos);
    Runner operador([](QDialog& d) {
        return kovra::testing::answerSerialSettings(d, {"COM4", "19200"}).value_or(int(QDialog::Rejected));
    });
    auto& j = abre(800);
    auto& leitor = j.controle().ComPortLeitor;
    ASSERT_TRUE(leitor.connected());
    ASSERT_EQ(leitor.devicePath(), leitorPty.slavePath());
    const double antes = itens(800);

    j.SpeedButton3Click();
    ASSERT_EQ(dialogo->shown, 1);
    EXPECT_EQ(dialogo->last.component, "ComPortLeitor");
    EXPECT_EQ(dialogo->last.current.port, "COM2") << "the reader's settings preselected";
    EXPECT_EQ(dialogo->last.current.baudRate, 9600);
    ASSERT_TRUE(leitor.connected()) << ultimaMensagem();
    EXPECT_EQ(leitor.devicePath(), novoPty.slavePath());
    EXPECT_EQ(velocidade(novoPty), speed_t(B19200));
    EXPECT_EQ(gravado("ComPortLeitor", "Port"), "COM4");
    EXPECT_EQ(gravado("ComPortLeitor", "BaudRate"), "19200");
    EXPECT_EQ(gravado("ComPortLeitor", "DataBits"), "8");

    novoPty.write(std::string(kCaixa) + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return itens(800) == antes + 1; }, 5000)) << ultimaMensagem();
    EXPECT_EQ(j.controle().contador_caixas, 1);
}

TEST_F(ReaderSetup, ScannerCancelledStoresNothingAndTheReaderReadsWhereItWas)
{
    auto& j = abre(800);
    const double antes = itens(800);
    dialogos->serialAnswers = {std::nullopt};
    j.SpeedButton3Click();
    ASSERT_EQ(dialogos->serialAsked.size(), 1u);
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
    auto& leitor = j.controle().ComPortLeitor;
    ASSERT_TRUE(leitor.connected());
    EXPECT_EQ(leitor.devicePath(), leitorPty.slavePath());
    EXPECT_EQ(velocidade(leitorPty), speed_t(B9600));
    leitorPty.write(std::string(kCaixa) + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return itens(800) == antes + 1; }, 5000)) << ultimaMensagem();
}

TEST_F(ReaderSetup, ScannerReportsAReaderThatCannotOpenAgain)
{
    auto& j = abre(800);
    ASSERT_TRUE(j.controle().ComPortLeitor.connected());
    mapeia("/dev/pts/987655"); // the reader's line is gone
    dialogos->serialAnswers = {std::nullopt};
    dialogos->shown.clear();
    j.SpeedButton3Click();
    EXPECT_FALSE(j.controle().ComPortLeitor.connected());
    ASSERT_EQ(dialogos->shown.size(), 1u);
    EXPECT_EQ(dialogos->shown[0].text, "Não foi possível iniciar o leitor na porta: COM2");
    EXPECT_EQ(dialogos->shown[0].caption, ".:: Advertência ::.");
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
}

TEST_F(ReaderSetup, ScannerRefusesSettingsThePortCannotTakeAndKeepsTheReader)
{
    auto& j = abre(800);
    auto semPorta = escolha("COM5", 19200);
    auto velocidadeZero = escolha("COM4", 0);
    velocidadeZero.customBaud = true;
    dialogos->serialAnswers = {semPorta, velocidadeZero};
    for (const char* esperado : {"A porta de comunicação \"COM5\" (/dev/pts/987654) não existe ou está indisponível.",
                                 "Velocidade inválida: 0. Informe de 1 a 4000000 bits por segundo."}) {
        dialogos->shown.clear();
        j.SpeedButton3Click();
        ASSERT_EQ(dialogos->shown.size(), 1u);
        EXPECT_EQ(dialogos->shown[0].text, esperado);
        EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
        ASSERT_TRUE(j.controle().ComPortLeitor.connected());
        EXPECT_EQ(j.controle().ComPortLeitor.devicePath(), leitorPty.slavePath());
        EXPECT_EQ(j.controle().ComPortLeitor.settings().effectiveBaudRate(), 9600);
    }
}

TEST_F(ReaderSetup, ScannerDoesNothingForAKeyboardReader)
{
    exec("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L' WHERE ESTACAO = 'KOVRA-DEMO'");
    auto& j = abre(800);
    j.SpeedButton3Click(); // a dialog would be a test fault: no answer is scripted
    EXPECT_TRUE(dialogos->serialAsked.empty());
    EXPECT_FALSE(j.controle().ComPortLeitor.connected());
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
}

// --- the reversal window's "<F8> Configurar", opened by the detail window's "Estornar" ---

class ReversalReaderSetup : public ReaderSetup {
protected:
    // Reception 802 opened by KOVRA (who may take boxes back); the reversal window opened as the
    // detail window opens it, `operador` playing the operator's part in it once it shows. Large
    // messages and the serial dialog are answered as `escolha` says.
    void estorna(const kovra::testing::SerialChoice& escolha,
                 const std::function<void(reception::TF_Recepcao_Produto_Estornar&)>& operador)
    {
        sqlite::OracleDialect::setUser(*connection, "KOVRA");
        auto& j = abre(802);
        // Both windows read the station's reader: the detail window's port gives the line up (without
        // storing anything) so that every frame reaches the reversal.
        j.controle().ComPortLeitor.close();
        Runner r([&](QDialog& d) {
            if (auto resposta = kovra::testing::answerSerialSettings(d, escolha))
                return *resposta;
            if (auto* m = qobject_cast<pallets::TF_ImpressaoEtiquetasMensagem*>(&d)) {
                grandes.push_back(m->Panel1Caption->text().toStdString());
                return 1;
            }
            auto* estorno = qobject_cast<reception::TF_Recepcao_Produto_Estornar*>(&d);
            if (!estorno)
                return 0;
            estorno->show();
            QApplication::setActiveWindow(estorno);
            operador(*estorno);
            return 1;
        });
        ASSERT_TRUE(reception::AbreEstornoDetalhe(j));
    }
    static void f8(QWidget& w)
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(&w, &tecla);
    }
    std::vector<std::string> grandes;
};

TEST_F(ReversalReaderSetup, F8MovesTheReaderToTheChosenPortAndSpeedAndAHookLabelIsReadThere)
{
    kovra::testing::ScopedRealSerialSettingsDialog dialogo(*dialogos);
    bool lido = false;
    estorna({"COM4", "38400"}, [&](reception::TF_Recepcao_Produto_Estornar& w) {
        ASSERT_TRUE(w.ComPortLeitor.connected());
        ASSERT_EQ(w.ComPortLeitor.devicePath(), leitorPty.slavePath());
        f8(w);
        ASSERT_EQ(dialogo->shown, 1);
        EXPECT_EQ(dialogo->last.current.port, "COM2");
        ASSERT_TRUE(w.ComPortLeitor.connected());
        EXPECT_EQ(w.ComPortLeitor.devicePath(), novoPty.slavePath());
        EXPECT_EQ(velocidade(novoPty), speed_t(B38400));
        novoPty.write("G57\r\n");
        lido = QTest::qWaitFor([&] { return w.btnOk->isEnabled(); }, 5000);
        EXPECT_TRUE(w.lendoGancheira());
    });
    EXPECT_TRUE(lido) << "the hook label sent on the new line is read";
    EXPECT_EQ(gravado("ComPortLeitor", "Port"), "COM4");
    EXPECT_EQ(gravado("ComPortLeitor", "BaudRate"), "38400");
    EXPECT_TRUE(grandes.empty()) << grandes.front();
}

TEST_F(ReversalReaderSetup, F8CancelledStoresNothingAndTheReaderStaysOnItsLine)
{
    kovra::testing::ScopedRealSerialSettingsDialog dialogo(*dialogos);
    bool lido = false;
    estorna({"", "", true}, [&](reception::TF_Recepcao_Produto_Estornar& w) {
        f8(w);
        ASSERT_EQ(dialogo->shown, 1);
        ASSERT_TRUE(w.ComPortLeitor.connected());
        EXPECT_EQ(w.ComPortLeitor.devicePath(), leitorPty.slavePath());
        EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
        leitorPty.write("G57\r\n");
        lido = QTest::qWaitFor([&] { return w.btnOk->isEnabled(); }, 5000);
    });
    EXPECT_TRUE(lido);
    EXPECT_TRUE(grandes.empty()) << grandes.front();
}

TEST_F(ReversalReaderSetup, F8ReportsAReaderThatCannotOpenAgainInTheLargeMessage)
{
    dialogos->serialAnswers = {std::nullopt};
    estorna({}, [&](reception::TF_Recepcao_Produto_Estornar& w) {
        ASSERT_TRUE(w.ComPortLeitor.connected());
        mapeia("/dev/pts/987655"); // the reader's line is gone
        f8(w);
        EXPECT_FALSE(w.ComPortLeitor.connected());
    });
    EXPECT_EQ(grandes, std::vector<std::string>{"Não foi possível iniciar o leitor na porta: COM2"});
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
}

TEST_F(ReversalReaderSetup, F8DoesNothingForAKeyboardReader)
{
    exec("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L' WHERE ESTACAO = 'KOVRA-DEMO'");
    estorna({}, [&](reception::TF_Recepcao_Produto_Estornar& w) {
        EXPECT_TRUE(w.btnConfigurar->isHidden());
        f8(w);
        w.btnConfigurarClick(); // the handler itself, as a menu would call it
        EXPECT_FALSE(w.ComPortLeitor.connected());
    });
    EXPECT_TRUE(dialogos->serialAsked.empty()) << "no dialog (none is scripted)";
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
}

} // namespace
} // namespace kovra::test
