// The addressing window's "<F8> Configurar" at a station with a serial reader, the window opened as
// the palletizing frame opens it: the dialog moves the reader to another port and speed, PORT.INI
// keeps them, and a pallet read there is addressed; Cancel changes nothing; a reader that cannot open
// again is reported with its port; a keyboard reader has nothing to set up.
#include "pallet_fixture.h"

#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "pallets/U_FramePaletizar.h"
#include "support/serial_settings_operator.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <termios.h>

namespace kovra::pallets::test {
namespace {

// Holds a station whose serial reader is one end of a pseudo-terminal pair, so a test can type
// labels into the other end. Pallet 100 is the one pallet the tests here address, and the window
// is reached only through the palletizing frame's button.
class EnderecamentoLeitor : public PalletTest {
public:
    void SetUp() override
    {
        PalletTest::SetUp();
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs; frame
        // is then null, which its reset() accepts.
        ASSERT_TRUE(tmp.isValid());
        tmpdir = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp.path().toStdString());
        estacao = std::make_unique<kovra::testing::EnvVar>("ClientName", "KOVRA-DEMO");
        mapeia(leitorPty.slavePath());
        pallet(100, "C", 101);
        // The pallet() helper does not fill this column. Reception 900 and product 101 are also
        // what the frame is prepared with below, which ties pallet 100 to the frame's grid.
        q("UPDATE KOVRA_PCP.PALLET SET ID_RECEPCAO_PRODUTO = 900 WHERE ID_PALLET = 100");
        frame = std::make_unique<TF_FramePaletizar>();
        frame->runner = runner.get();
        frame->PrepararFrame(1, 101, 1, 0, 900, "R");
        frame->AtualizaGridPallet(101, 1, 0, 900);
        // Qt ignores click() on a disabled button, so without this check endereca would fail later
        // with no window and no hint why.
        ASSERT_TRUE(frame->btnEnderecarPallet->isEnabled());
    }
    void TearDown() override
    {
        // The frame holds a raw pointer to the fixture's label runner, so it has to go before the
        // base class tears its own objects down.
        frame.reset();
        PalletTest::TearDown();
    }
    // The demo station's reader on COM2 (as given), a second line on COM4.
    void mapeia(const std::string& com2)
    {
        devices::StationPorts mapa;
        mapa.map("COM2", com2);
        mapa.map("COM4", novoPty.slavePath());
        // The map goes to disk, and a test can call mapeia again while the window is open: the
        // reader that is opened next then gets the new path for COM2.
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
    }
    // The frame's "Endereçar": the addressing window, `operador` playing the operator's part once it
    // shows; the serial dialog answered as `escolha` says, the large messages recorded.
    void endereca(const kovra::testing::SerialChoice& escolha,
                  const std::function<void(TF_EnderecamentoPallet&)>& operador)
    {
        bool aberta = false;
        // This runner stands in for the fixture's while the button is clicked. It is entered again
        // from inside operador: a message or serial dialog raised there arrives while the
        // addressing window's own call is still on the stack. It captures locals by reference, so
        // it must be taken out before endereca returns.
        auto anterior = ui::setModalRunner([&](QDialog& d) {
            if (auto resposta = kovra::testing::answerSerialSettings(d, escolha))
                return *resposta;
            if (auto* m = qobject_cast<TF_ImpressaoEtiquetasMensagem*>(&d)) {
                const QString t = m->Label1->text().isEmpty() ? m->Panel1Caption->text() : m->Label1->text();
                grandes.push_back(t.toStdString());
                return 1;
            }
            auto* w = qobject_cast<TF_EnderecamentoPallet*>(&d);
            if (!w)
                return 0;
            aberta = true;
            w->show();
            QApplication::setActiveWindow(w);
            operador(*w);
            w->close();
            return 1;
        });
        // The click is synchronous: once it returns, operador has finished and the window is
        // closed, so the old runner can go back.
        frame->btnEnderecarPallet->click();
        ui::setModalRunner(std::move(anterior));
        EXPECT_TRUE(aberta) << "the frame opens the addressing window";
    }
    static void f8(QWidget& w)
    {
        // sendEvent delivers the key straight to the window, whatever has the focus, and returns
        // after the handler, so callers can check the result on the next line.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QApplication::sendEvent(&w, &tecla);
    }
    std::string portIni() const { return RetornaPastaTrabalho() + kArquivoPortasSeriais; }
    std::string portIniTexto() const
    {
        QFile f(QString::fromStdString(portIni()));
        // The marker text tells a file that was never written from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<sem PORT.INI>";
    }
    std::string enderecoDoPallet()
    {
        return db::valueToString(scalar("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 100"));
    }
    bool enderecado(int timeoutMs = 5000)
    {
        // Serial input is handled in the event loop, which qWaitFor keeps running between polls.
        // 101 is the address from the E101 label the tests write.
        return QTest::qWaitFor([&] { return enderecoDoPallet() == "101"; }, timeoutMs);
    }

    // Members are destroyed in reverse order: the environment variables are restored before the
    // temporary folder is removed, and the pseudo-terminals outlive the frame.
    QTemporaryDir tmp;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir, estacao;
    kovra::testing::PtyPair leitorPty, novoPty;
    std::unique_ptr<TF_FramePaletizar> frame;
};

TEST_F(EnderecamentoLeitor, F8MovesTheReaderToTheChosenPortAndSpeedAndAPalletReadThereIsAddressed)
{
    kovra::testing::ScopedRealSerialSettingsDialog dialogo(*dialogos);
    std::string portaAntes, portaDepois;
    endereca({"COM4", "4800"}, [&](TF_EnderecamentoPallet& w) {
        // A failed ASSERT in this lambda leaves only the lambda; endereca still closes the window
        // and the checks below it still run.
        portaAntes = w.ComPort3->devicePath();
        ASSERT_FALSE(w.SpeedButton3->isHidden());
        f8(w);
        portaDepois = w.ComPort3->devicePath();
        ASSERT_EQ(dialogo->shown, 1);
        EXPECT_EQ(dialogo->last.component, "ComPort3");
        EXPECT_EQ(dialogo->last.current.port, "COM2");
        // Both ends of a pseudo-terminal share their line settings, so the speed the window set on
        // COM4's device can be read back from this side.
        const termios t = novoPty.lineSettings();
        EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
        // Three labels in the order the window needs them: chamber 1, address 101, pallet 100,
        // each ended by CR LF.
        novoPty.write("C1\r\nE101\r\nP100\r\n");
        EXPECT_TRUE(enderecado()) << (grandes.empty() ? "" : grandes.back());
    });
    EXPECT_EQ(portaAntes, leitorPty.slavePath());
    EXPECT_EQ(portaDepois, novoPty.slavePath());
    const auto ini = devices::IniFile::load(portIni());
    EXPECT_EQ(ini.value("ComPort3", "Port"), "COM4");
    EXPECT_EQ(ini.value("ComPort3", "BaudRate"), "4800");
    EXPECT_TRUE(grandes.empty()) << grandes.front();
    EXPECT_TRUE(erros.empty()) << erros.front();
}

TEST_F(EnderecamentoLeitor, F8CancelledStoresNothingAndTheReaderStaysOnItsLine)
{
    kovra::testing::ScopedRealSerialSettingsDialog dialogo(*dialogos);
    endereca({"", "", true}, [&](TF_EnderecamentoPallet& w) {
        f8(w);
        // Without proof that the dialog was shown, the "nothing stored" checks would also pass if
        // F8 did nothing.
        ASSERT_EQ(dialogo->shown, 1);
        ASSERT_TRUE(w.ComPort3->connected());
        EXPECT_EQ(w.ComPort3->devicePath(), leitorPty.slavePath());
        EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
        // Written to the original line, this shows the reader is still being read after the cancel
        // and not merely reported as connected.
        leitorPty.write("C1\r\nE101\r\nP100\r\n");
        EXPECT_TRUE(enderecado()) << (grandes.empty() ? "" : grandes.back());
    });
    EXPECT_TRUE(grandes.empty()) << grandes.front();
}

TEST_F(EnderecamentoLeitor, F8ReportsAReaderThatCannotOpenAgain)
{
    // One scripted answer without settings, meaning a cancelled dialog. The reader is opened again
    // even so, and that is the step that fails here.
    dialogos->serialAnswers = {std::nullopt};
    endereca({}, [&](TF_EnderecamentoPallet& w) {
        ASSERT_TRUE(w.ComPort3->connected());
        mapeia("/dev/pts/987655"); // the reader's line is gone
        f8(w);
        EXPECT_FALSE(w.ComPort3->connected());
        EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
    });
    // The message names the station's port, COM2, and not the device path it is mapped to.
    EXPECT_EQ(grandes, std::vector<std::string>{"Não foi possível iniciar o leitor na porta: COM2"});
}

TEST_F(EnderecamentoLeitor, F8DoesNothingForAKeyboardReader)
{
    // Changed before endereca, because the window takes the reader type when it is opened.
    q("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L' WHERE ESTACAO = 'KOVRA-DEMO'");
    endereca({}, [&](TF_EnderecamentoPallet& w) {
        EXPECT_TRUE(w.SpeedButton3->isHidden());
        f8(w);
        // The hidden button cannot be clicked by an operator, so the handler is called directly to
        // show that it checks the reader type too.
        w.SpeedButton3Click(); // the handler itself
        EXPECT_FALSE(w.ComPort3->connected());
    });
    EXPECT_TRUE(dialogos->serialAsked.empty()) << "no dialog (none is scripted)";
    EXPECT_EQ(portIniTexto(), "<sem PORT.INI>");
}

} // namespace
} // namespace kovra::pallets::test
