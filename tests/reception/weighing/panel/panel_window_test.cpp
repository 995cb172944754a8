// The weighing panel of the detail window on the demo plant, offscreen, as the operator types into
// it: the box number (its exit and its F3 search), the product's F3 search, the weight edits (the
// confirm button, its lamp and caption as the weight changes; leaving the weight confirms it) and
// the keys F2, F5 and F6. The weighing panel is attached as the library attaches it, so that a
// confirmation writes the item.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/weighing_panel_wiring.h"
#include "reception/detail/weighing_wiring.h"
#include "reception/weighing/reception_manual_entry.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "panel_fixture.h"
#include "platform/db/format.h"
#include "platform/devices/station_ports.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reception/recording_labels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::TF_Recepcao_Produto_Detalhe;

// Drives the weighing panel of the detail window for reception 810 by real focus changes, key
// clicks and value changes, then checks the outcome in the widgets, in the captured messages and
// in the item tables of the database. A test first changes the rows it needs, since abre opens the
// record and builds the window from them. Modal windows go to joga, which records large messages
// and answers searches from escolha and colunaEscolha. Items are counted and weighed by SQL
// through the fixture's connection, so a confirmation counts only once its row can be read there.
class PanelWindow : public PanelFixture {
protected:
    // The base set-up runs first because it provides the connection. The environment variables and
    // the station folder come next, before the port map is saved, since the map's path is taken
    // from RetornaPastaTrabalho() at that moment.
    void SetUp() override
    {
        PanelFixture::SetUp();
        ASSERT_TRUE(tmp.isValid());
        tmpdir = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp.path().toStdString());
        estacaoDir =
            std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp.filePath("estacao").toStdString());
        ASSERT_TRUE(QDir().mkpath(tmp.filePath("estacao")));
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        // The runner captures this fixture, so it must not outlive it; the previous one is kept in
        // anterior and put back by TearDown.
        anterior = ui::setModalRunner([this](QDialog& d) { return joga(d); });
        // Large messages are passed on to the Qt dialogs, so they open as a TF_MensagemPadrao and
        // reach joga. That is why their texts are found in mensagens.
        dialogos->largeWindow = [](const ui::LargeMessage& m) { ui::QtDialogs().largeMessage(m); };
    }
    void TearDown() override
    {
        // The window goes first: its MainTable is a raw pointer to registro, which
        // PanelFixture::TearDown destroys.
        janela.reset();
        ui::setModalRunner(anterior);
        PanelFixture::TearDown();
    }

    // Opens 810 with the entry form given, for a user who may weigh by hand and, with `porCaixa`,
    // must give the box number.
    TF_Recepcao_Produto_Detalhe& abre(const char* forma, bool porCaixa = false)
    {
        // The entry form is written before abreRegistro, because the record is read when the query
        // opens.
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = :F WHERE ID_RECEPCAO_PRODUTO = 810",
                            {{"F", db::Value(forma)}});
        abreRegistro();
        contexto.loginConfirmado = true;
        // The company settings are replaced as a whole, and only when a test gave them; otherwise
        // those left by preparaContextoDemo stand.
        if (parametrosVen)
            contexto.parametrosVen = *parametrosVen;
        contexto.funcionario = reception::SettingsRow(
            {{"PESO_MANUAL", db::Value(1)}, {"OBRIGA_NUMERO_CAIXA_RECEPCAO", db::Value(porCaixa ? 1 : 0)}});
        servicos.scheduler = relogio;
        etiquetas = std::make_shared<RecordingLabels>(sessao);
        servicos.labels = etiquetas;
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->setLeituraHandler([](const std::string&) {});
        // The window borrows the record and the fixture keeps ownership. The weighing is attached
        // after this, on a window that already has its table.
        janela->MainTable = registro.get();
        reception::MontaPesagem(*janela, contexto, servicos);
        janela->show();
        // A widget reports hasFocus only in the active window, and the tests rely on focus
        // entering and leaving fields, so the window is shown and activated here.
        QApplication::setActiveWindow(janela.get());
        janela->cbImprimeEtq->setChecked(false);
        return *janela;
    }

    // The operator's part in the modal windows: the large message is read and closed, the search
    // window chooses the row whose result column reads `escolha` (or is cancelled).
    int joga(QDialog& d)
    {
        // The text is stored before the window is accepted, so a test can compare the whole
        // sequence of messages it caused.
        if (auto* m = qobject_cast<forms::TF_MensagemPadrao*>(&d)) {
            mensagens.push_back(m->lblMsg->text().toStdString());
            return int(QDialog::Accepted);
        }
        // The search is counted even when it is then cancelled. An empty escolha cancels it;
        // otherwise locate moves the cursor to the row whose colunaEscolha equals escolha, and
        // accepting leaves the data set on that row. A value that is not found ends like a cancel.
        if (auto* p = qobject_cast<forms::TF_PesquisaGlobal5*>(&d)) {
            ++pesquisas;
            db::Query* q = p->DBGrid1->dataSource() ? p->DBGrid1->dataSource()->dataSet() : nullptr;
            if (!q || !escolha)
                return int(QDialog::Rejected);
            // The result column holds text in both searches (box numbers, product codes).
            return q->locate(colunaEscolha, db::Value(*escolha)) ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        // A dialog of another kind is rejected at once, so it cannot block the test waiting for an
        // operator.
        return int(QDialog::Rejected);
    }

    template <class W = QWidget>
    W* w(const char* nome)
    {
        // The lookup is by object name and type. A missing widget marks the test as failed but
        // still returns null, so a caller that uses the result at once would crash after the
        // message.
        auto* x = janela->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    void tecla(QWidget* alvo, int k) { QTest::keyClick(alvo, static_cast<Qt::Key>(k)); }
    // Leaves a field as Tab would, to a field that takes no part here.
    void sai(QWidget* de)
    {
        // A failed assertion here returns from this helper only; the calling test goes on.
        ASSERT_TRUE(de->hasFocus()) << de->objectName().toStdString();
        // A widget inside a hidden parent cannot take the focus, so the parent is shown first. The
        // focus then really moves and the field being left gets its exit.
        w("edtLayoutEtiqueta")->parentWidget()->setVisible(true);
        w("edtLayoutEtiqueta")->setFocus(Qt::TabFocusReason);
    }
    // A label on which the property was never set also reads as off.
    bool ligado(const char* led) { return w<QLabel>(led)->property("ligado").toBool(); }
    std::vector<std::string> avisos()
    {
        // These are the texts recorded by the scripted dialogs, a list apart from mensagens, which
        // joga fills from the large message window.
        std::vector<std::string> v;
        for (const auto& m : dialogos->shown)
            v.push_back(m.text);
        return v;
    }
    // Takes the item with the highest id as the latest one. It needs at least one item of 810,
    // because the first row is read without a check.
    double ultimoPeso()
    {
        return *connection
                    ->execute("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 810 "
                              "ORDER BY ID_ITEM_RECEPCAO_PRODUTO DESC")
                    .rows[0][0]
                    .number();
    }

    // Declared before the environment variables, so it is destroyed after them and the folder is
    // still there while they are undone.
    QTemporaryDir tmp;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir, estacaoDir;
    kovra::testing::PtyPair balancaPty, leitorPty;
    ui::ScopedScriptedDialogs dialogos;
    ui::ModalRunner anterior;
    reception::ReceptionServices servicos;
    std::shared_ptr<reception::ManualScheduler> relogio = std::make_shared<reception::ManualScheduler>();
    std::shared_ptr<RecordingLabels> etiquetas;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
    std::vector<std::string> mensagens;
    // The value joga picks in a search window; while it is empty, searches are cancelled.
    std::optional<std::string> escolha;
    // Must name a column of the search's data set: "Caixa" serves the box search, and the product
    // search needs "Código".
    std::string colunaEscolha = "Caixa";
    int pesquisas = 0;
    std::optional<reception::SettingsRow> parametrosVen; // the company's settings, when a test gives them
};

// Typing 1234 and leaving the field is enough to write an item: the weight 19.5 comes from the
// announced box, and the number is stored filled with zeros to eight digits, "00001234". The
// weight and pieces fields stay closed to this user all along.
TEST_F(PanelWindow, ABoxOfTheInvoiceFillsTheManualPanelAndIsWeighedAtOnce)
{
    abre("M", true);
    auto* peso = w<TNumEdit>("edPeso");
    EXPECT_FALSE(peso->isEnabled()) << "this user weighs by box number";
    EXPECT_FALSE(w("edPecas")->isEnabled());
    const int antes = itens810();

    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    caixa->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(caixa, "1234");
    sai(caixa);

    // Asserted rather than expected, since the queries below read the first row of the result.
    ASSERT_EQ(itens810(), antes + 1) << (avisos().empty() ? "" : avisos().back())
                                     << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_DOUBLE_EQ(ultimoPeso(), 19.5);
    EXPECT_EQ(db::valueToString(connection
                                    ->execute("SELECT NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                              "WHERE ID_RECEPCAO_PRODUTO = 810 ORDER BY ID_ITEM_RECEPCAO_PRODUTO DESC")
                                    .rows[0][0]),
              "00001234");
    // The next box starts from its number again.
    EXPECT_TRUE(caixa->text().isEmpty());
    EXPECT_FALSE(peso->isEnabled());

    // Leaving the entry form closes the weight again to this user.
    peso->setEnabled(true);
    // The weight is opened by hand first, so that finding it closed again shows the effect of the
    // focus passing through the entry form.
    w("rgFormaEntrada2")->setFocus(Qt::TabFocusReason);
    caixa->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(peso->isEnabled());
}

// Box 4321 is not in the consistency list, which holds 1234. The refusal comes as one large
// message, the number is cleared, and the focus goes to the product instead of the field sai aimed
// at.
TEST_F(PanelWindow, ABoxTheInvoiceDoesNotAnnounceIsRefusedAndTheProductOpens)
{
    abre("M", true);
    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    caixa->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(caixa, "4321");
    sai(caixa);
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Atenção!\nEtiqueta não encontrada!"}));
    EXPECT_TRUE(caixa->text().isEmpty());
    EXPECT_TRUE(w("edProduto")->isEnabled());
    EXPECT_TRUE(w("B_Produto")->isEnabled());
    EXPECT_TRUE(w("edProduto")->hasFocus());
    EXPECT_EQ(itens810(), 0);
}

// One number has a letter and the other has nine digits, one more than the eight a box number is
// stored with. Unlike an unknown box, both are kept in the field, and the notice quotes them in
// brackets, such as "(12A4)".
TEST_F(PanelWindow, ANumberThatIsNoBoxNumberIsRefusedAndChangesNothing)
{
    abre("M", true);
    // The label log setting is at 1 here, so the zero count of log rows at the end is not checked
    // with logging switched off.
    contexto.parametrosVen = reception::SettingsRow({{"ATIVA_CONTROLE_LOG_ETIQUETA", db::Value(1)}});
    auto* produto = w<TNumEdit>("edProduto");
    produto->setValue(1001);
    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    for (const char* digitado : {"12A4", "123456789"}) {
        caixa->setFocus(Qt::TabFocusReason);
        caixa->clear();
        QTest::keyClicks(caixa, digitado);
        sai(caixa);
        ASSERT_FALSE(avisos().empty()) << digitado;
        EXPECT_NE(avisos().back().find(std::string("(") + digitado + ")"), std::string::npos) << avisos().back();
        EXPECT_EQ(caixa->text().toStdString(), digitado);
        // Lets pending events run, so that a return of the focus posted during the exit has
        // happened before it is checked.
        QTest::qWait(0);
        EXPECT_TRUE(caixa->hasFocus()) << digitado;
    }
    // The refusal was shown by an ordinary dialog, not by the large message window.
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(registrosLog(), 0);
    EXPECT_DOUBLE_EQ(produto->Value(), 1001);
    EXPECT_EQ(itens810(), 0);
}

// The four controls are disabled and the two labels filled beforehand, so that the exit with an
// empty number has something visible to change.
TEST_F(PanelWindow, LeavingTheBoxNumberEmptyOpensTheProductAndClearsItsDescriptions)
{
    abre("M", false);
    for (const char* nome : {"edProduto", "edPeso", "edPecas", "B_Produto"})
        w(nome)->setEnabled(false);
    w<QLabel>("L_Produto")->setText("PICANHA");
    w<QLabel>("lblDescricaoGrupo")->setText("GRUPO");
    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    caixa->setFocus(Qt::TabFocusReason);
    sai(caixa);
    for (const char* nome : {"edProduto", "edPeso", "edPecas", "B_Produto"})
        EXPECT_TRUE(w(nome)->isEnabled()) << nome;
    EXPECT_TRUE(w<QLabel>("L_Produto")->text().isEmpty());
    EXPECT_TRUE(w<QLabel>("lblDescricaoGrupo")->text().isEmpty());
}

// The chosen box is weighed straight from the search, without the field being left. The second
// search is cancelled, which raises the search count to 2 and leaves the item count at 1.
TEST_F(PanelWindow, F3InTheBoxNumberSearchesTheInvoicesBoxesAndTheChoiceIsWeighed)
{
    abre("M", true);
    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    caixa->setFocus(Qt::TabFocusReason);
    escolha = "1234";
    tecla(caixa, Qt::Key_F3);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(itens810(), 1) << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_DOUBLE_EQ(ultimoPeso(), 19.5);

    // Cancelled: nothing.
    escolha.reset();
    caixa->setFocus(Qt::TabFocusReason);
    // A click on a disabled button does nothing, so it is enabled here whatever state the weighing
    // left it in.
    w("btnNumeroCaixa")->setEnabled(true);
    static_cast<QAbstractButton*>(w("btnNumeroCaixa"))->click();
    EXPECT_EQ(pesquisas, 2);
    EXPECT_EQ(itens810(), 1);
}

// With document type 'R' and no NUMERO_ROMANEIO, the button shows the message and opens no search,
// hence the count of 0.
TEST_F(PanelWindow, TheBoxSearchOfAShippingListWithoutOneAsksForItFirst)
{
    connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'R', NUMERO_ROMANEIO = NULL "
                        "WHERE ID_RECEPCAO_PRODUTO = 810",
                        {});
    abre("M", true);
    static_cast<QAbstractButton*>(w("btnNumeroCaixa"))->click();
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Informe o Romaneio antes!"}));
    EXPECT_EQ(pesquisas, 0);
}

// The description in L_Produto shows that the product's exit ran after the choice, not merely that
// the code was copied into the field.
TEST_F(PanelWindow, F3InTheProductSearchesAndTheChoiceRunsTheProductExit)
{
    abre("M", false);
    auto* produto = w<TNumEdit>("edProduto");
    produto->setFocus(Qt::TabFocusReason);
    escolha = "1001";
    colunaEscolha = "Código";
    tecla(produto, Qt::Key_F3);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_DOUBLE_EQ(produto->Value(), 1001);
    EXPECT_EQ(w<QLabel>("L_Produto")->text().toStdString(), "PICANHA BOVINA RESFRIADA");
}

TEST_F(PanelWindow, TheManualWeightSwitchesTheConfirmationAndLeavingItConfirms)
{
    abre("M", false);
    auto* produto = w<TNumEdit>("edProduto");
    produto->setValue(1001);
    // Setting the value in code does not move the focus, so the exit is signalled by hand to load
    // the product.
    emit produto->exited();
    w<TNumEdit>("edPecas")->setValue(1);
    auto* peso = w<TNumEdit>("edPeso");
    auto* confirma = w("B_Pesagem");
    peso->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(confirma->isEnabled());
    QTest::keyClicks(peso, "19,5");
    EXPECT_TRUE(confirma->isEnabled());
    EXPECT_TRUE(ligado("LedProduto"));
    EXPECT_EQ(w<QLabel>("lblPeso")->text().toStdString(), "19,500");
    // Four backspaces remove the four characters of "19,5". The button and the lamp then go off
    // and the window counts as ready for a new weighing.
    QTest::keyClick(peso, Qt::Key_Backspace);
    QTest::keyClick(peso, Qt::Key_Backspace);
    QTest::keyClick(peso, Qt::Key_Backspace);
    QTest::keyClick(peso, Qt::Key_Backspace);
    EXPECT_FALSE(confirma->isEnabled());
    EXPECT_FALSE(ligado("LedProduto"));
    EXPECT_TRUE(janela->novaPesagem());

    QTest::keyClicks(peso, "18");
    // Typing alone writes nothing; the item appears only after the weight is left.
    EXPECT_EQ(itens810(), 0);
    sai(peso);
    ASSERT_EQ(itens810(), 1) << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_DOUBLE_EQ(ultimoPeso(), 18);
}

// The minimum is 15% of the gross weight: 21 x 0.15 = 3.15 kg. So 3.2 keeps the done message and
// the new-weighing flag as they were, while 3.1 hides the message and sets the flag.
TEST_F(PanelWindow, AWeightBelowTheProductsMinimumHidesTheDoneMessageAndWithTheRequestProtocolWaits)
{
    abre("B", false);
    auto* produto = w<TNumEdit>("edProduto");
    produto->setValue(1001); // 21 kg gross: 3,15 kg minimum
    auto* feito = w("pnlPesagemConfirmada");
    feito->setVisible(true);
    janela->setNovaPesagem(false);
    auto* peso = w<TNumEdit>("edPeso");
    peso->setValue(3.2);
    EXPECT_TRUE(feito->isVisible());
    EXPECT_FALSE(janela->novaPesagem());
    peso->setValue(3.1);
    EXPECT_FALSE(feito->isVisible());
    EXPECT_TRUE(janela->novaPesagem());

    // Set only now, because with this protocol a weight of zero shows the waiting text in the
    // caption instead of a number.
    janela->controle().parametroPeriferico.protocoloBalancaPrix = 1;
    peso->setValue(0);
    EXPECT_EQ(w<QLabel>("lblPeso")->text().toStdString(), "Aguardando Pesagem...");
}

// The weight can be typed, but leaving it gives the standard weight message in place of an item.
TEST_F(PanelWindow, AStandardWeightProductOnAPurchaseIsNotWeighedByHand)
{
    connection->execute("UPDATE KOVRA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A' "
                        "WHERE CODIGO_PRODUTO = '1001'",
                        {});
    abre("M", false);
    w<TNumEdit>("edProduto")->setValue(1001);
    auto* peso = w<TNumEdit>("edPeso");
    peso->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(peso, "19,5");
    // Drops messages from the earlier steps, so the comparison covers only what leaving the weight
    // shows.
    mensagens.clear();
    sai(peso);
    EXPECT_EQ(mensagens, (std::vector<std::string>{reception::kMensagemPesoPadraoAutomatico}));
    EXPECT_EQ(itens810(), 0);
}

TEST_F(PanelWindow, F2AndF6TakeTheFocusAndF5ConfirmsOnlyFromTheWeight)
{
    abre("M", false);
    auto* produto = w<TNumEdit>("edProduto");
    auto* peso = w<TNumEdit>("edPeso");
    auto* caixa = w<QLineEdit>("edtNumeroCaixa");
    caixa->setFocus(Qt::TabFocusReason);
    tecla(caixa, Qt::Key_F2);
    EXPECT_TRUE(produto->hasFocus());
    EXPECT_EQ(janela->novoProdMaterial(), 1);
    QTest::keyClicks(produto, "1001");
    w<TNumEdit>("edPecas")->setValue(2);
    peso->setValue(20);
    // The button has to be enabled before F5 is pressed in the product; otherwise the missing item
    // could be due to the button and not to where the focus is.
    ASSERT_TRUE(w("B_Pesagem")->isEnabled());

    // F5 outside the weight confirms nothing.
    tecla(produto, Qt::Key_F5);
    EXPECT_EQ(itens810(), 0);
    // F6 moves the focus out of the product, so its exit runs on the way and fills the
    // description.
    tecla(produto, Qt::Key_F6);
    EXPECT_TRUE(peso->hasFocus());
    EXPECT_EQ(w<QLabel>("L_Produto")->text().toStdString(), "PICANHA BOVINA RESFRIADA") << "the product was left";
    tecla(peso, Qt::Key_F5);
    ASSERT_EQ(itens810(), 1) << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_DOUBLE_EQ(ultimoPeso(), 20);
}

// With TIPO_RECEPCAO 'M' the same keys act on edMaterial, edPesoMaterial and b_PesagemMaterial,
// and the item goes to ITEM_RECEPCAO_MATERIAL. F2 is pressed from a field outside these, so it
// need not start in the material panel.
TEST_F(PanelWindow, OnAMaterialReceptionF2AndF6TakeTheMaterialsFieldsAndF5ItsButton)
{
    connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'M' WHERE ID_RECEPCAO_PRODUTO = 810",
                        {});
    abre("M", false);
    auto* material = w<TNumEdit>("edMaterial");
    auto* peso = w<TNumEdit>("edPesoMaterial");
    auto* outro = w("edtLayoutEtiqueta");
    outro->parentWidget()->setVisible(true);
    outro->setFocus(Qt::TabFocusReason);
    tecla(outro, Qt::Key_F2);
    ASSERT_TRUE(material->hasFocus());
    QTest::keyClicks(material, "5001");
    tecla(material, Qt::Key_F6);
    ASSERT_TRUE(peso->hasFocus());
    QTest::keyClicks(peso, "12,5");
    ASSERT_TRUE(w("b_PesagemMaterial")->isEnabled());
    tecla(peso, Qt::Key_F5);
    auto rs = connection->execute("SELECT CODIGO_MATERIAL, PESO FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL "
                                  "WHERE ID_RECEPCAO_PRODUTO = 810");
    ASSERT_EQ(rs.rows.size(), 1u) << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_EQ(*rs.rows[0][0].number(), 5001);
    EXPECT_NEAR(*rs.rows[0][1].number(), 12.5, 1e-9);
}

// With a PESO_LIQUIDO of 20 and one piece, the weight already reads 20 when F6 reaches it. Return
// then confirms it with nothing typed and without leaving the field.
TEST_F(PanelWindow, EnterInTheStandardWeightConfirmsIt)
{
    connection->execute("UPDATE KOVRA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', "
                        "PESO_LIQUIDO = 20 WHERE CODIGO_PRODUTO = '1001'",
                        {});
    abre("P", false);
    auto* produto = w<TNumEdit>("edProduto");
    produto->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(produto, "1001");
    w<TNumEdit>("edPecas")->setValue(1);
    tecla(produto, Qt::Key_F6);
    auto* peso = w<TNumEdit>("edPeso");
    ASSERT_TRUE(peso->hasFocus());
    EXPECT_DOUBLE_EQ(peso->Value(), 20);
    tecla(peso, Qt::Key_Return);
    ASSERT_EQ(itens810(), 1) << (mensagens.empty() ? "" : mensagens.back());
    EXPECT_DOUBLE_EQ(ultimoPeso(), 20);
}

// The product's tare is taken only where the company weighs with the product's tare ("P"); with
// "B" the tare field is hidden, and a tare filled into it would be taken off every weight unseen.
TEST_F(PanelWindow, TheProductsTareIsTakenOnlyWhenTheCompanyWeighsWithIt)
{
    connection->execute("UPDATE KOVRA_VEN.PRODUTO SET TARA_CARRETILHA = 2.5, TIPO_CLASSIFICACAO = 'CCO' "
                        "WHERE CODIGO_PRODUTO = '1001'",
                        {});
    for (const char* tara : {"P", "B"}) {
        SCOPED_TRACE(tara);
        // Given before abre, which copies it into the context ahead of building the window.
        parametrosVen = reception::SettingsRow({{"TARA_RECEPCAO", db::Value(tara)}});
        abre("M", false);
        auto* produto = w<TNumEdit>("edProduto");
        produto->setValue(1001);
        emit produto->exited();
        const double taraMostrada = w<TNumEdit>("edtTara")->Value();
        // The tare of 2.5 is checked as a lower bound under "P", while under "B" the field must
        // stay at exactly zero.
        if (std::string(tara) == "P")
            EXPECT_GE(taraMostrada, 2.5);
        else
            EXPECT_DOUBLE_EQ(taraMostrada, 0);
        // The next abre replaces the record this window points to, so the window is destroyed
        // before the loop goes round.
        janela.reset();
    }
}

} // namespace
} // namespace kovra::test
