// The reception detail window offscreen on the demo plant: the layout reaching the widgets, the
// serial reader's frames and the manual barcode box reaching the read handler, the station's
// printer port against PORTIMPRESSORA.INI, and Cancel at the save question.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/db/errors.h"
#include "platform/devices/ini_file.h"
#include "platform/devices/station_ports.h"
#include "platform/ui/dialogs.h"
#include "reception_record.h"
#include "support/demo_database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Shared fixture: SetUp builds the database, the station folder, the port map, the record and the
// context, and abre() assembles a window from them. A test therefore changes contexto, registro or
// the tables first and calls abre() afterwards.
class DetailWindowTest : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        test::DemoDatabase::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        // Both variables point into the temporary directory before the port map is saved or a
        // window opens. The printer-port tests depend on the second one: they look for
        // PORTIMPRESSORA.INI in the estacao folder after the window closes.
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        estacaoDir_ =
            std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp_.filePath("estacao").toStdString());
        ASSERT_TRUE(QDir().mkpath(tmp_.filePath("estacao")));
        // COM1, the scale, and COM2, the reader, lead to pseudo-terminals, so the window opens
        // real serial ports and a test can write frames at the other end. The map has to be on
        // disk before abre(), because showing the window connects the ports.
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);

        auto s = session(db::kDataBase);
        // The row is changed before the record is opened, so the query reads these values. A test
        // that changes the row later has to close and reopen registro to see the change.
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'C', FORMA_ENTRADA = 'L', "
                            "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900",
                            {});
        registro = test::abreRegistroRecepcao900();
        test::preparaContextoDemo(contexto, s, *registro);
        // The first test depends on these values: warehouse 10 is the one it expects in the record
        // and locked on the screen.
        contexto.parametrosVen = SettingsRow({{"SOLICITA_SIF_COMPRA_PRODUTOS", db::Value(1)},
                                              {"UTILIZA_ALMOX_PADRAO_RECEPCAO", db::Value(1)},
                                              {"ALMOXARIFADO_PADRAO_RECEPCAO", db::Value(10)},
                                              {"UTILIZA_DATA_ABATE_RECEPCAO", db::Value(1)}});
        // With the manual scheduler a timed pause ends only when a test calls relogio->advance(),
        // so no test has to sit through the delay.
        servicos.scheduler = relogio;
    }

    void TearDown() override
    {
        // The window goes first because its MainTable is a plain pointer to registro, and the
        // record goes before the database it was opened on.
        janela.reset();
        registro.reset();
        test::DemoDatabase::TearDown();
    }

    // Assembles and shows the window. The replaced read handler only collects reader codes in
    // lidos, so a frame does not go on to create an item. MainTable is set before show(), which
    // lays out the widgets from the record and connects the devices. The reference stays valid
    // until janela is reset or assigned again.
    TF_Recepcao_Produto_Detalhe& abre()
    {
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->setLeituraHandler([this](const std::string& c) { lidos.push_back(c); });
        janela->MainTable = registro.get();
        janela->show();
        return *janela;
    }

    // Finds a widget by object name and type. A name that does not exist, or exists with another
    // type, records a failure and returns null, so callers that dereference the result directly
    // need an exact name.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* x = janela->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    // Visibility is taken relative to the window: a widget inside a hidden panel counts as hidden
    // even if it was never hidden itself.
    bool visivel(const char* nome) { return w(nome) && w(nome)->isVisibleTo(janela.get()); }

    std::string arquivoIni() const { return tmp_.filePath("estacao").toStdString() + "/PORTIMPRESSORA.INI"; }
    // Reads the file again on each call, and only this window's section, so the result is what is
    // on disk at that moment.
    std::optional<std::string> portaGravada() const
    {
        return devices::IniFile::load(arquivoIni()).value("F_Recepcao_Produto_Detalhe", "PORTIMPRESSORA");
    }

    // Members are destroyed in reverse order, so the two environment variables are released before
    // the directory they name is removed.
    QTemporaryDir tmp_;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_, estacaoDir_;
    kovra::testing::PtyPair balancaPty, leitorPty;
    ui::ScopedScriptedDialogs dialogos;
    // Owned here and only pointed to by the window, so it must outlive janela.
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::shared_ptr<ManualScheduler> relogio = std::make_shared<ManualScheduler>();
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
    std::vector<std::string> lidos;
};

TEST_F(DetailWindowTest, ShowLaysOutAPurchaseAndTheEntryFormChangesIt)
{
    // The record is put in edit first because the test checks values that the window writes into
    // it: warehouse 10 and the entry form letter.
    registro->edit();
    auto& j = abre();
    EXPECT_EQ(j.windowTitle(), "Detalhe Recepção Produto");
    EXPECT_TRUE(visivel("pnlSIF"));
    EXPECT_TRUE(visivel("Label10"));
    EXPECT_FALSE(visivel("Label2"));
    EXPECT_TRUE(w("rgFormaEntrada3")->isEnabled());
    // The digit ending the name is the option's position. In these tests 0 goes with the record
    // value L, 1 with B and 2 with M.
    EXPECT_TRUE(w<QRadioButton>("rgFormaEntrada0")->isChecked());
    EXPECT_FALSE(visivel("GroupBoxPesagem"));
    EXPECT_FALSE(visivel("pnlTopoCodBar")) << "a serial reader has no typed-code edit";
    EXPECT_TRUE(visivel("pnlContador"));
    EXPECT_EQ(w<QLabel>("txtContador")->text(), "000000");
    EXPECT_EQ(w<QLabel>("lblBalancaSelecionada")->text(), "BALANCA PLATAFORMA");
    // The default warehouse is locked in, in the button-face colour, and written to the record.
    EXPECT_TRUE(w<QLineEdit>("dbAlmoxarifado")->isReadOnly());
    // The expected colour is read from the application palette instead of being fixed, so the
    // check holds under any theme.
    EXPECT_EQ(w("dbAlmoxarifado")->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(registro->fieldByName("Código Almoxarifado").asInteger(), 10);
    EXPECT_TRUE(w("b_Detalhe")->isEnabled()) << "the boxes list";
    EXPECT_TRUE(w("SpeedButton2")->isEnabled()) << "the scale choice";
    EXPECT_TRUE(w("btnEstornar")->isEnabled()) << "an open reception can take its boxes back";
    EXPECT_TRUE(j.controle().ComPortLeitor.connected());
    EXPECT_TRUE(j.controle().balanca.ComPortBalanca.connected());
    EXPECT_TRUE(w("AdrockDBDateTimeEdit1")->isEnabled()) << "a reception without items keeps its date open";

    // Balança: the weighing box opens, the reader closes, no box number for a note reception.
    w<QRadioButton>("rgFormaEntrada1")->click();
    EXPECT_TRUE(visivel("GroupBoxPesagem"));
    EXPECT_TRUE(visivel("pnlProduto"));
    EXPECT_FALSE(visivel("edtNumeroCaixa"));
    EXPECT_TRUE(visivel("cxDataAbate"));
    EXPECT_FALSE(visivel("cxDataValidade"));
    EXPECT_TRUE(w<QLineEdit>("edPeso")->isReadOnly());
    EXPECT_FALSE(visivel("pnlContador"));
    EXPECT_FALSE(j.controle().ComPortLeitor.connected());
    EXPECT_EQ(registro->fieldByName("Forma Entrada").asString(), "B");

    // Back to Leitor: the reader resumes.
    w<QRadioButton>("rgFormaEntrada0")->click();
    EXPECT_TRUE(j.controle().ComPortLeitor.connected());
    EXPECT_FALSE(visivel("GroupBoxPesagem"));
}

TEST_F(DetailWindowTest, ApplierSetsEveryKindOfProperty)
{
    auto& j = abre();
    // The state is a map keyed by widget name, and an entry carries just the properties to change.
    // One AplicaEstadoTela call then applies widgets of different kinds: panels, edits, check
    // boxes, a combo box and a spin box.
    ReceptionViewState st;
    st["pnlRomaneio"].visivel = true;
    st["DBEdit3"].somenteLeitura = true;
    st["DBEdit3"].cor = Cor::Info;
    st["B_Pesagem"].habilitado = true;
    st["cbGancheira"].marcado = true;
    st["LedProduto"].marcado = true;
    // Combo box positions count from 0, so 3 is the fourth port, LPT2. Changing the order of the
    // port list changes the text expected below.
    st["cbPortaImpressora"].indice = 3;
    st["lblPeso"].texto = "Aguardando Pesagem...";
    st["SpinGancheira"].texto = "7";
    st["Label3"].esquerda = 31;
    st["naoExiste"].visivel = true; // unknown names are left alone
    // The edit is filled first so that limpa has something to clear; on an empty edit the last
    // check would prove nothing.
    w<QLineEdit>("edtTara")->setText("1,5");
    st["edtTara"].limpa = true;
    AplicaEstadoTela(j, st);
    EXPECT_TRUE(visivel("pnlRomaneio"));
    EXPECT_TRUE(w<QLineEdit>("DBEdit3")->isReadOnly());
    EXPECT_EQ(w("DBEdit3")->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_TRUE(w("B_Pesagem")->isEnabled());
    EXPECT_TRUE(w<QCheckBox>("cbGancheira")->isChecked());
    EXPECT_TRUE(w("LedProduto")->property("ligado").toBool());
    EXPECT_EQ(w<QComboBox>("cbPortaImpressora")->currentText(), "LPT2");
    EXPECT_EQ(w<QLabel>("lblPeso")->text(), "Aguardando Pesagem...");
    EXPECT_EQ(w<QSpinBox>("SpinGancheira")->value(), 7);
    // The left position is checked through a property of the widget, not through its geometry.
    EXPECT_EQ(w("Label3")->property("esquerda").toInt(), 31);
    EXPECT_TRUE(w<QLineEdit>("edtTara")->text().isEmpty());
}

TEST_F(DetailWindowTest, ReaderFramesAndTheManualBoxReachTheHandler)
{
    auto& j = abre();
    ASSERT_TRUE(j.controle().ComPortLeitor.connected());
    EXPECT_EQ(j.controle().ComDataPacket1.stopString(), QByteArray("\r\n"));
    // The second frame is split over two writes: "00000102" arrives with the first frame and
    // "78912345678902" later with the terminator. The handler must still get two whole codes,
    // without the CR LF that ends them.
    leitorPty.write("0000010178912345678901\r\n00000102");
    leitorPty.write("78912345678902\r\n");
    // The bytes arrive through the event loop, so the test has to keep it running. The assertion
    // also guards the two index accesses below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidos.size() == 2; }, 5000));
    EXPECT_EQ(lidos[0], "0000010178912345678901");
    EXPECT_EQ(lidos[1], "0000010278912345678902");

    // Ctrl+Shift+R and Ctrl+Shift+F3 on Leitor: the input box, whose code takes the barcode path
    // (not the reader's packets); a blank answer reads nothing.
    std::vector<std::string> digitados;
    j.ProcessaCodigoBarras = [&](const std::string& c) {
        digitados.push_back(c);
        return true;
    };
    // One answer per key press, in order: R gets "P12345", F3 gets only blanks and the second R
    // gets a cancelled box. All three are asked, but a single code goes on to
    // ProcessaCodigoBarras.
    dialogos->inputAnswers = {std::string("P12345"), std::string("   "), std::nullopt};
    for (int tecla : {Qt::Key_R, Qt::Key_F3, Qt::Key_R}) {
        QKeyEvent ev(QEvent::KeyPress, tecla, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(&j, &ev);
    }
    ASSERT_EQ(dialogos->asked.size(), 3u);
    EXPECT_EQ(dialogos->asked[0].caption, "Recepção Manual - Código de Barras");
    EXPECT_EQ(dialogos->asked[0].prompt, "Código de Barras:");
    EXPECT_EQ(lidos.size(), 2u);
    EXPECT_EQ(digitados, std::vector<std::string>{"P12345"});

    // Not on Balança.
    w<QRadioButton>("rgFormaEntrada1")->click();
    QKeyEvent ev(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(&j, &ev);
    EXPECT_EQ(dialogos->asked.size(), 3u);
}

TEST_F(DetailWindowTest, StationPrinterPortWinsAndIsStoredOnClose)
{
    // The station says LPT2 and the file says COM1. The two differ on purpose, so the text in the
    // combo box shows which one won.
    connection->execute(
        "UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = 'LPT2' WHERE ID_PARAMETRO_BALANCA = 1", {});
    // The row is read after the UPDATE, so the context carries LPT2 when the window is assembled.
    db::Query estacao(db::kDataBase);
    estacao.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = 1");
    estacao.open();
    contexto.estacao = SettingsRow::from(estacao);
    GravaPortaImpressora(arquivoIni(), "COM1");
    auto& j = abre();
    EXPECT_EQ(w<QComboBox>("cbPortaImpressora")->currentText(), "LPT2");
    EXPECT_TRUE(dialogos->shown.empty());
    j.close();
    // Closing replaces the COM1 stored before the window opened, so the file now holds the port in
    // use.
    EXPECT_EQ(portaGravada(), "LPT2");
    EXPECT_FALSE(j.controle().ComPortLeitor.connected());
    EXPECT_FALSE(j.controle().balanca.ComPortBalanca.connected());
}

TEST_F(DetailWindowTest, StationPrinterPortOutsideTheListWarnsAndKeepsTheFileChoice)
{
    // USB1 is not an entry of the port list, so the station's choice cannot be selected. The
    // file's COM1 stays, with one warning that names the rejected port.
    contexto.estacao = SettingsRow({{"PORTA_IMPRESSORA_1", db::Value("USB1")}});
    GravaPortaImpressora(arquivoIni(), "COM1");
    abre();
    EXPECT_EQ(w<QComboBox>("cbPortaImpressora")->currentText(), "COM1");
    ASSERT_EQ(dialogos->shown.size(), 1u);
    EXPECT_EQ(dialogos->shown[0].type, ui::MsgType::Warning);
    EXPECT_NE(dialogos->shown[0].text.find("USB1"), std::string::npos);
}

TEST_F(DetailWindowTest, CancelAtTheSaveQuestionKeepsTheWindowAndItsDevices)
{
    registro->edit();
    auto& j = abre();
    // The changed field is what makes close() ask about saving.
    registro->fieldByName("OBSERVACAO").setValue(db::Value("alterada"));
    dialogos->answers = {ui::mrCancel};
    j.close();
    EXPECT_TRUE(j.isVisible());
    EXPECT_TRUE(j.ativo());
    EXPECT_TRUE(j.controle().ComPortLeitor.connected());
    EXPECT_TRUE(j.controle().balanca.ComPortBalanca.connected());
    // No port was stored beforehand, so a missing file proves that a cancelled close stops before
    // the port is written.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(arquivoIni())));
    EXPECT_EQ(registro->state(), db::DataSetState::Edit);

    // Answering No lets the close go through: devices disconnect, the port is stored, and the edit
    // is dropped, so the record returns to Browse with its old text.
    dialogos->answers = {ui::mrNo};
    j.close();
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(j.ativo());
    EXPECT_FALSE(j.controle().ComPortLeitor.connected());
    EXPECT_EQ(portaGravada(), "LPT1");
    EXPECT_EQ(registro->state(), db::DataSetState::Browse);
    EXPECT_EQ(registro->fieldByName("OBSERVACAO").asString(), "PICANHA BOVINA RESFRIADA (PRODUTO 101)");
}

TEST_F(DetailWindowTest, BoxCounter)
{
    // The count goes 0, 1, 2, then ContadorCaixa takes one back to 1 and the button resets it to
    // 0. One more ContadorCaixa at 0 leaves 0, so the counter does not go negative. The label pads
    // the number to six digits.
    auto& j = abre();
    j.SomaContador();
    j.SomaContador();
    EXPECT_EQ(w<QLabel>("txtContador")->text(), "000002");
    j.ContadorCaixa();
    EXPECT_EQ(w<QLabel>("txtContador")->text(), "000001");
    w<QToolButton>("btnContador")->click();
    EXPECT_EQ(w<QLabel>("txtContador")->text(), "000000");
    j.ContadorCaixa();
    EXPECT_EQ(w<QLabel>("txtContador")->text(), "000000");
}

TEST_F(DetailWindowTest, PalletizingWithoutAStationPrinterIsRefused)
{
    // An empty station row has no printer port. The click on the check box is undone by the
    // window, which leaves it unticked and the pallet panel hidden.
    contexto.estacao = SettingsRow{};
    auto& j = abre();
    j.cbPaletizar->click();
    EXPECT_FALSE(j.cbPaletizar->isChecked());
    EXPECT_FALSE(visivel("pnlPaletizar"));
    ASSERT_EQ(dialogos->shown.size(), 1u);
    // rfind with position 0 tests for a prefix: the message must begin with this text, and the
    // rest of it is not compared.
    EXPECT_EQ(dialogos->shown[0].text.rfind("Atenção! É para realizar Paletização", 0), 0u);

    // Both switches off hide the port panel; the print switch shows it.
    j.cbImprimeEtq->click();
    EXPECT_TRUE(visivel("pnlPortaImpressora"));
    j.cbImprimeEtq->click();
    EXPECT_FALSE(visivel("pnlPortaImpressora"));
}

TEST_F(DetailWindowTest, LabelLayoutField)
{
    auto& j = abre();
    auto* campo = w<QLineEdit>("edtLayoutEtiqueta");
    QTest::keyClicks(campo, "a1b");
    EXPECT_EQ(campo->text(), "1") << "only digits are typed";
    const auto id = scalar("SELECT MIN(ID_LAYOUT_EXP) FROM KOVRA_VEN.LAYOUT_EXP WHERE ATIVO = 1");
    ASSERT_FALSE(id.isNull());
    // The layout is given to company 1 so that the lookup finds it; moving it to company 2 further
    // down makes the same number unknown.
    connection->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET CODIGO_EMPRESA = 1 WHERE ID_LAYOUT_EXP = :id", {{"id", id}});
    campo->setText(QString::fromStdString(test::show(id)));
    // The exit handler is called directly because setText does not move the focus, so nothing else
    // would start the lookup.
    j.edtLayoutEtiquetaExit();
    EXPECT_EQ(w<QLabel>("txtEtiqueta")->text().toStdString(),
              test::show(scalar("SELECT DESCRICAO FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id", {{"id", id}})));
    // The shop-floor message is a window of its own: its text is read when it is shown.
    std::vector<std::string> mensagens;
    // The runner stands in for the modal loop, so the message box is read and answered without an
    // operator. It captures the local mensagens by reference, so the previous runner must be put
    // back before the test ends.
    const auto anterior = ui::setModalRunner([&](QDialog& d) {
        if (auto* l = d.findChild<QLabel*>("lblMsg"))
            mensagens.push_back(l->text().toStdString());
        return int(ui::mrOk);
    });
    connection->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET CODIGO_EMPRESA = 2 WHERE ID_LAYOUT_EXP = :id", {{"id", id}});
    j.edtLayoutEtiquetaExit();
    ui::setModalRunner(anterior);
    ASSERT_EQ(mensagens.size(), 1u) << "another company's layout";
    EXPECT_EQ(mensagens[0], "Layout Etiqueta informado não encontrado!");
    campo->setText("987654");
    EXPECT_EQ(campo->text(), "987654") << "the number stays";
    campo->clear();
    // An empty number is not an error: the description becomes the "none" text and no message is
    // expected.
    j.edtLayoutEtiquetaExit();
    EXPECT_EQ(w<QLabel>("txtEtiqueta")->text(), "< Nenhum >");
}

// Choosing Manual: the supervisor's confirmation (asked once per opening) and the user's right.
struct CasoManual {
    std::string nome;
    int respostaLogin; // what the confirmation dialog returns
    int pesoManual;    // PESO_MANUAL of the user
    bool manual;       // the entry form ends on Manual
    bool erro;         // "Usuário sem permissão para esta Operação! " shown
};

// Joins the window fixture with the case parameter, so every row of the table gets a fresh
// database, record and window.
class ManualEntryTable : public DetailWindowTest, public ::testing::WithParamInterface<CasoManual> {};

TEST_P(ManualEntryTable, LoginAndRight)
{
    const auto& c = GetParam();
    // The right is set in the context before the window is assembled, and the record is in edit
    // because the chosen entry form is written to it.
    contexto.funcionario = SettingsRow({{"PESO_MANUAL", db::Value(c.pesoManual)}});
    registro->edit();
    auto& j = abre();
    int pedidos = 0;
    // Replaces the login dialog: it counts the requests and returns the answer of the case.
    j.PedeLoginSupervisor = [&] {
        ++pedidos;
        return c.respostaLogin;
    };
    w<QRadioButton>("rgFormaEntrada2")->click();
    // The confirmation is asked once in every case, even when the user lacks the right.
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(w<QRadioButton>("rgFormaEntrada2")->isChecked(), c.manual);
    EXPECT_EQ(w<QRadioButton>("rgFormaEntrada0")->isChecked(), !c.manual);
    EXPECT_EQ(registro->fieldByName("Forma Entrada").asString(), c.manual ? "M" : "L");
    const bool erro =
        !dialogos->shown.empty() && dialogos->shown.back().text == "Usuário sem permissão para esta Operação! ";
    EXPECT_EQ(erro, c.erro);
    EXPECT_EQ(visivel("GroupBoxPesagem"), c.manual);
    if (c.manual) {
        EXPECT_FALSE(w<QLineEdit>("edPeso")->isReadOnly());
        EXPECT_FALSE(visivel("edtTara"));
        EXPECT_FALSE(j.controle().ComPortLeitor.connected());
        // Back and forth: the confirmation of this opening is not asked again.
        w<QRadioButton>("rgFormaEntrada1")->click();
        w<QRadioButton>("rgFormaEntrada2")->click();
        EXPECT_EQ(pedidos, 1);
        EXPECT_TRUE(w<QRadioButton>("rgFormaEntrada2")->isChecked());
    }
}

// In the second row the login is accepted but PESO_MANUAL is 0, so the form returns to option 0,
// the record holds L and the error is shown. In the third the user has the right but cancels: same
// return, no error.
const CasoManual kCasosManual[] = {
    {"ConfirmedWithRight_Manual", ui::mrOk, 1, true, false},
    {"ConfirmedWithoutRight_ErrorBackToReader", ui::mrOk, 0, false, true},
    {"Cancelled_BackToReaderWithoutError", ui::mrCancel, 1, false, false},
};

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Detail, ManualEntryTable, ::testing::ValuesIn(kCasosManual),
                         [](const ::testing::TestParamInfo<CasoManual>& p) { return p.param.nome; });

TEST_F(DetailWindowTest, ManualRefusedUnderStockControlVersion2)
{
    contexto.versaoControleEstoque = 2;
    registro->edit();
    auto& j = abre();
    // The test starts from option 1, so the refusal has to restore the option chosen before.
    // Starting from 0 would not tell this apart from a plain return to the reader.
    w<QRadioButton>("rgFormaEntrada1")->click();
    int pedidos = 0;
    // The comma expression counts the request and then returns mrOk. The login would succeed if it
    // were asked, so the zero count shows that the refusal comes first.
    j.PedeLoginSupervisor = [&] { return ++pedidos, int(ui::mrOk); };
    w<QRadioButton>("rgFormaEntrada2")->click();
    EXPECT_EQ(pedidos, 0);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "Operação não permitida para a Versão 2 de Controle de Estoque!");
    EXPECT_TRUE(w<QRadioButton>("rgFormaEntrada1")->isChecked());
    EXPECT_EQ(registro->fieldByName("Forma Entrada").asString(), "B");
}

TEST_F(DetailWindowTest, ChangedManualReceptionAsksTheConfirmationWhenShown)
{
    connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'M' WHERE ID_RECEPCAO_PRODUTO = 900",
                        {});
    // SetUp opened the record with L, so it is reopened to read the M just written, and only then
    // put in edit.
    registro->close();
    registro->open();
    registro->edit();
    contexto.funcionario = SettingsRow({{"PESO_MANUAL", db::Value(1)}});
    // abre() is not used here because it shows the window at once. The login is asked during
    // show(), so its replacement must be in place before that.
    janela = MontaJanelaDetalhe(contexto, servicos);
    int pedidos = 0;
    janela->PedeLoginSupervisor = [&] { return ++pedidos, int(ui::mrOk); };
    janela->MainTable = registro.get();
    janela->show();
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(w<QRadioButton>("rgFormaEntrada2")->isChecked());
    EXPECT_FALSE(visivel("edtTara"));
    EXPECT_TRUE(visivel("GroupBoxPesagem"));
    EXPECT_FALSE(janela->controle().ComPortLeitor.connected());
}

TEST_F(DetailWindowTest, TcpScaleConnectsWhenWeighingAndReconnectsOnLoopback)
{
    QTcpServer servidor;
    // Port 0 lets the system pick a free port; the number picked is then written to the scale's
    // row.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    // Subtracting from 1 swaps the 0 and 1 flags, which passes the default from the serial scale
    // to the network one.
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET PADRAO = 1 - PADRAO", {});
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = :p WHERE ID_PARAMETRO_BALANCA_ITEM = 2",
                        {{"p", int(servidor.serverPort())}});
    // On Leitor the show leaves a network scale alone.
    auto& j = abre();
    EXPECT_EQ(w<QLabel>("lblBalancaSelecionada")->text(), "BALANCA REDE");
    EXPECT_EQ(relogio->pending(), 0u);
    EXPECT_FALSE(j.controle().balanca.ComPortBalanca.connected());

    // Balança arms the weighing: connected after the pause.
    w<QRadioButton>("rgFormaEntrada1")->click();
    // Focus on the weight edit arms the weighing, and processEvents lets the focus change be
    // handled before the state is checked.
    w("edPeso")->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(j.pesagemAtiva());
    EXPECT_EQ(relogio->pending(), 1u);
    // Only the pause runs on the manual clock. The socket itself needs the event loop, hence the
    // waits that follow.
    relogio->advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000));
    // The server owns the returned socket, so the test does not delete it.
    QTcpSocket* linha = servidor.nextPendingConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.controle().balanca.Indicador() == "Balança Ativada."; }, 5000));
    EXPECT_EQ(w("LedProduto")->toolTip(), "Balança Ativada.");

    // The scale drops the line; arming again reconnects.
    linha->disconnectFromHost();
    // The lost line is noticed through the event loop; waiting for it makes sure the next arming
    // starts from a disconnected scale.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w("LedProduto")->toolTip() == "Balança Desativada."; }, 5000));
    j.AtivaPesagem();
    relogio->advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w("LedProduto")->toolTip() == "Balança Ativada."; }, 5000));

    j.close();
    EXPECT_EQ(j.controle().balanca.ssClientBalanca.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(DetailWindowTest, SerialScaleThatCannotOpenStopsTheWeighingWithItsMessage)
{
    // This map replaces the one saved by SetUp, so it must be written before abre(). The reader
    // keeps its port and only the scale's is left without a path.
    devices::StationPorts mapa;
    mapa.map("COM1", ""); // the scale's port is not on this station
    mapa.map("COM2", leitorPty.slavePath());
    mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
    auto& j = abre();
    w<QRadioButton>("rgFormaEntrada1")->click();
    // Messages from switching to Balança are dropped, so the final comparison sees just those of
    // the two attempts below: the direct call, which throws, and the focus change. One message in
    // all is expected.
    dialogos->shown.clear();
    EXPECT_THROW(j.AtivaPesagem(), OperatorError);
    EXPECT_FALSE(j.pesagemAtiva());
    w("edPeso")->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(j.pesagemAtiva());
    EXPECT_EQ(dialogos->texts(), std::vector<std::string>{"Não foi possível abrir a porta de comunicação: COM1"});
}

TEST_F(DetailWindowTest, ManualWeighingConfirmsTheNextReadingItself)
{
    contexto.funcionario = SettingsRow({{"PESO_MANUAL", db::Value(1)}});
    // With the login already confirmed in the context, choosing Manual needs no replaced login
    // dialog here.
    contexto.loginConfirmado = true;
    registro->edit();
    auto& j = abre();
    w<QRadioButton>("rgFormaEntrada2")->click();
    ASSERT_TRUE(visivel("pnlProduto"));
    j.AtivaPesagem();
    EXPECT_TRUE(j.novaPesagem());
    int confirmacoes = 0;
    // Counts real clicks on the confirm button. ConcluiLeituraPeso confirms by way of that button,
    // and a disabled button ignores click(), so the first call counts nothing and the call after
    // enabling counts one.
    QObject::connect(w<QToolButton>("B_Pesagem"), &QToolButton::clicked, [&] { ++confirmacoes; });
    j.ConcluiLeituraPeso();
    EXPECT_EQ(confirmacoes, 0) << "the confirm button is off";
    w("B_Pesagem")->setEnabled(true);
    j.ConcluiLeituraPeso();
    EXPECT_EQ(confirmacoes, 1);
}

TEST_F(DetailWindowTest, LabelLayoutSearchOffersTheCompanysActiveLayouts)
{
    // All layouts move to company 2 and a single active one returns to company 1, so exactly one
    // row is expected whatever the demo data holds.
    connection->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET CODIGO_EMPRESA = 2", {});
    const auto id = scalar("SELECT MAX(ID_LAYOUT_EXP) FROM KOVRA_VEN.LAYOUT_EXP WHERE ATIVO = 1");
    ASSERT_FALSE(id.isNull());
    connection->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET CODIGO_EMPRESA = 1 WHERE ID_LAYOUT_EXP = :id", {{"id", id}});
    auto& j = abre();
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(j.edtLayoutEtiqueta, &f3); // the panel is hidden: F3 does nothing
    EXPECT_TRUE(j.edtLayoutEtiqueta->text().isEmpty());
    w("pnlLayoutIndustrializado")->show(); // as a chosen product shows it
    int linhas = -1;
    // Counts the rows offered by the search grid, with -1 for a missing grid or data set, so a
    // search that never opened properly is not mistaken for an empty one.
    const auto anterior = ui::setModalRunner([&](QDialog& d) {
        auto* grade = d.findChild<ui::TDBGrid*>();
        linhas = grade && grade->dataSource() && grade->dataSource()->dataSet()
                     ? grade->dataSource()->dataSet()->recordCount()
                     : -1;
        return int(QDialog::Accepted); // the row under the cursor
    });
    // sendEvent delivers at once and does not take ownership, so the same event on the stack can
    // be sent twice.
    QApplication::sendEvent(j.edtLayoutEtiqueta, &f3);
    ui::setModalRunner(anterior);
    EXPECT_EQ(linhas, 1) << "only company 1's active layout";
    EXPECT_EQ(j.edtLayoutEtiqueta->text().toStdString(), test::show(id));
    EXPECT_EQ(j.txtEtiqueta->text().toStdString(),
              test::show(scalar("SELECT DESCRICAO FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :id", {{"id", id}})));
}

TEST_F(DetailWindowTest, ReceptionWithItemsKeepsItsDateAndGroupsTheBoxes)
{
    // Two boxes of product 101 with quantities 1 and 2, and one of product 102 with quantity 3,
    // each weighing 10.5. They are inserted before the window opens, because having items is what
    // locks the date.
    for (int i = 0; i < 3; ++i)
        connection->execute(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
            "SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO, NUMERO_CAIXA, PESO, "
            "QUANTIDADE) VALUES (:i, 900, :p, 1, 10, :n, 10.5, :q)",
            {{"i", 9000 + i}, {"p", i < 2 ? 101 : 102}, {"n", std::to_string(8000 + i)}, {"q", i + 1}});
    auto& j = abre();
    EXPECT_FALSE(w("AdrockDBDateTimeEdit1")->isEnabled());
    // The three boxes become two rows, one per product. For 101 the weight is 10.5 + 10.5 = 21.0,
    // and PESO_ITEM is 21.0 / (1 + 2) = 7.0, divided by quantity and not by boxes. The totals
    // cover the whole reception: 3 boxes and 31.5.
    auto& q = j.Q_Item_Recepcao_Produto;
    ASSERT_EQ(q.recordCount(), 2);
    ASSERT_TRUE(q.locate("SEQUENCIAL_PRODUTO", db::Value(101)));
    EXPECT_EQ(q.fieldByName("QUANTIDADE_CAIXA").asInteger(), 2);
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO").asFloat(), 21.0);
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO_ITEM").asFloat(), 7.0);
    EXPECT_EQ(q.fieldByName("QUANTIDADE_CAIXA_TOTAL").asInteger(), 3);
    EXPECT_DOUBLE_EQ(q.fieldByName("PESO_TOTAL").asFloat(), 31.5);
}

// The station file against the station's own port.
struct CasoPorta {
    std::string nome;
    std::optional<std::string> arquivo; // file content (none: no file)
    std::string estacao;
    std::string porta;
    bool aviso;
};

// Tests the port choice alone, with no window or database.
class PrinterPortTable : public ::testing::TestWithParam<CasoPorta> {};

TEST_P(PrinterPortTable, Choice)
{
    QTemporaryDir dir;
    const std::string arquivo = dir.filePath("PORTIMPRESSORA.INI").toStdString();
    const auto& c = GetParam();
    // A case without content creates no file at all, which differs from an empty file. The QFile
    // closes at the end of this block, so the content is on disk before it is read.
    if (c.arquivo) {
        QFile f(QString::fromStdString(arquivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.arquivo->data(), static_cast<qint64>(c.arquivo->size()));
    }
    std::string aviso;
    EXPECT_EQ(EscolhePortaImpressora(arquivo, c.estacao, &aviso), c.porta);
    EXPECT_EQ(!aviso.empty(), c.aviso) << aviso;
}

// The order of choice is the station's port if listed, then the file's port if listed, then the
// first item, TSPRN. With USB1 and COM1 the result is COM1 and a warning. An unlisted port in the
// file falls back silently, so only the station's port can raise the warning.
const CasoPorta kCasosPorta[] = {
    {"NoFileNoStation_FirstItem", std::nullopt, "", "TSPRN", false},
    {"FileChoice", "[F_Recepcao_Produto_Detalhe]\nPORTIMPRESSORA=COM1\n", "", "COM1", false},
    {"OtherWindowsSectionIgnored", "[F_RecepcaoProdutoDetalheRetornoEstoque]\nPORTIMPRESSORA=COM1\n", "", "TSPRN",
     false},
    {"StationWinsOverFile", "[F_Recepcao_Produto_Detalhe]\nPORTIMPRESSORA=COM1\n", "LPT2", "LPT2", false},
    {"StationPortNotInList_WarnsKeepsFile", "[F_Recepcao_Produto_Detalhe]\nPORTIMPRESSORA=COM1\n", "USB1", "COM1",
     true},
    {"FilePortNotInList_FirstItem", "[F_Recepcao_Produto_Detalhe]\nPORTIMPRESSORA=/dev/sda\n", "", "TSPRN", false},
    {"BrokenFileLine_FirstItem", "PORTIMPRESSORA=COM1\n[\n", "", "TSPRN", false},
};

INSTANTIATE_TEST_SUITE_P(Detail, PrinterPortTable, ::testing::ValuesIn(kCasosPorta),
                         [](const ::testing::TestParamInfo<CasoPorta>& p) { return p.param.nome; });

TEST(PrinterPortFile, StoringKeepsOtherSectionsAndSurvivesAnUnwritableFolder)
{
    QTemporaryDir dir;
    const std::string arquivo = dir.filePath("PORTIMPRESSORA.INI").toStdString();
    // The file does not exist yet; loading it gives an empty set of sections to fill and save.
    auto ini = devices::IniFile::load(arquivo);
    ini.setValue("F_RecepcaoProdutoDetalheRetornoEstoque", "PORTIMPRESSORA", "PRN");
    ini.save(arquivo);
    // The port is stored in this window's section only, and the other window's PRN must survive
    // the rewrite.
    GravaPortaImpressora(arquivo, "LPT3");
    const auto lido = devices::IniFile::load(arquivo);
    EXPECT_EQ(lido.value("F_Recepcao_Produto_Detalhe", "PORTIMPRESSORA"), "LPT3");
    EXPECT_EQ(lido.value("F_RecepcaoProdutoDetalheRetornoEstoque", "PORTIMPRESSORA"), "PRN");
    // The folder does not exist, so nothing can be saved; the call must swallow that failure.
    EXPECT_NO_THROW(GravaPortaImpressora(dir.filePath("nao/existe/PORTIMPRESSORA.INI").toStdString(), "LPT1"));
}

} // namespace
