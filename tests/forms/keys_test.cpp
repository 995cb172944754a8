// Enter and Esc in the base windows, with real key events under the offscreen platform.
#include "forms/C_Single_Form5.h"
#include "forms/U_MensagemPadrao.h"
#include "forms/form_services.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "platform/ui/widget_services.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::forms;

namespace {
// Sends keys and button clicks to shown windows and checks where the focus lands, what text a memo
// keeps and how the dialog ends. The key tests build a window, activate it, focus one control and
// press a key there, since the outcome depends on which control holds the focus. The message tests
// swap process-wide services for recording ones and install a modal runner, a callback that
// receives the dialog, inspects it, presses its button and returns the result. Whatever a test
// swaps is handed back at its end, because the callbacks refer to the test's own local variables.
class Plain : public TF_Single_Form5 {
public:
    Plain()
    {
        // NomeFormularioAtivo is checked against this object name, so the two strings must stay
        // equal.
        setObjectName("F_Teste");
        a = new QLineEdit(ClientArea);
        a->setObjectName("a");
        memo = new QPlainTextEdit(ClientArea);
        b = new QLineEdit(ClientArea);
        b->setObjectName("b");
        // Creation order and layout order are both a, memo, b, so "the next control" is the same
        // whichever of the two is followed.
        ClientLayout->addWidget(a);
        ClientLayout->addWidget(memo);
        ClientLayout->addWidget(b);
        // A second handler on the exit button: it counts clicks, which lets a test see that Esc
        // went through the button and did not merely close the window.
        QObject::connect(B_Sair, &QToolButton::clicked, [this] { ++descendantExit; });
    }
    QLineEdit* a;
    QPlainTextEdit* memo;
    QLineEdit* b;
    int descendantExit = 0;
};
} // namespace

TEST(BaseWindowKeys, EnterMovesOnMemoTakesItAndEscBehavesAsTheExitButton)
{
    Plain w;
    w.show();
    w.activateWindow();
    // A widget reports hasFocus() only while its window is active, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(NomeFormularioAtivo(), "F_Teste");
    w.a->setFocus();
    QTest::keyClick(w.a, Qt::Key_Return);
    EXPECT_TRUE(w.memo->hasFocus());
    QTest::keyClicks(w.memo, "linha1");
    // Return inside the memo is text: the two words end up as "linha1\nlinha2" and the focus
    // stays.
    QTest::keyClick(w.memo, Qt::Key_Return);
    QTest::keyClicks(w.memo, "linha2");
    EXPECT_EQ(w.memo->toPlainText(), "linha1\nlinha2");
    EXPECT_TRUE(w.memo->hasFocus());
    // b is the last edit, so only its loss of focus is checked, not the destination. The Esc that
    // follows goes to whichever widget received the focus.
    w.b->setFocus();
    QTest::keyClick(w.b, Qt::Key_Enter); // keypad Enter too
    EXPECT_FALSE(w.b->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // One Esc gives one click of the exit button, a hidden window and a rejected result.
    EXPECT_EQ(w.descendantExit, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The exit button and Esc close the plain window the way the window system does, so that a
// descendant's close handling runs (and may keep the window open).
TEST(BaseWindowKeys, ExitGoesThroughTheWindowsCloseHandling)
{
    // A window that can veto its own closing. Every close request raises asked, and while allow is
    // false the event is ignored, which keeps the window visible.
    struct Guarded : Plain {
        bool allow = false;
        int asked = 0;
        void closeEvent(QCloseEvent* e) override
        {
            ++asked;
            if (!allow)
                e->ignore();
            else
                Plain::closeEvent(e);
        }
    } w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.a->setFocus();
    // First route, Esc with the veto on: asked becomes 1 and the window stays.
    QTest::keyClick(w.a, Qt::Key_Escape);
    EXPECT_EQ(w.asked, 1);
    EXPECT_TRUE(w.isVisible());
    // Second route, the button with the veto lifted: asked goes from 1 to 2, so each route reaches
    // closeEvent exactly once, and the base handler then closes the window.
    w.allow = true;
    w.B_Sair->click();
    EXPECT_EQ(w.asked, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// Unlike the plain window, the OK/Cancel dialog treats Return in a memo as a move to the next
// control.
TEST(BaseWindowKeys, OkCancelDialogMovesOnFromAMemo)
{
    TFilter5 w;
    auto* memo = new QPlainTextEdit(w.ClientArea);
    auto* b = new QLineEdit(w.ClientArea);
    w.ClientLayout->addWidget(memo);
    w.ClientLayout->addWidget(b);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(b->hasFocus());
    // The empty text shows that the memo did not also insert a line break before the focus moved.
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // This button ends the dialog with Accepted, the opposite of the exit button's Rejected.
    w.SpeedButton2->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A control that handles Enter itself gets the key in an active window: alone (its Enter decides,
// the focus stays), or first and then the window's move (a key-down handler that notes the key).
TEST(BaseWindowKeys, ControlsThatHandleEnterThemselvesReceiveItInPlainAndOkCancelWindows)
{
    // The same four edits and the same expectations run against both window kinds; the trace tells
    // which one failed.
    for (const bool filtro : {false, true}) {
        SCOPED_TRACE(filtro ? "OK/Cancel dialog" : "plain window");
        std::unique_ptr<TF_Global_Form5> w;
        if (filtro)
            w = std::make_unique<TFilter5>();
        else
            w = std::make_unique<TF_Single_Form5>();
        auto* sozinho = new QLineEdit(w->ClientArea);
        auto* antes = new QLineEdit(w->ClientArea);
        auto* comum = new QLineEdit(w->ClientArea);
        auto* ultimo = new QLineEdit(w->ClientArea);
        for (QWidget* e : {static_cast<QWidget*>(sozinho), static_cast<QWidget*>(antes), static_cast<QWidget*>(comum),
                           static_cast<QWidget*>(ultimo)})
            w->ClientLayout->addWidget(e);
        // Without a second argument the edit keeps Enter to itself. With EnterDepois::Regra its
        // own handler runs and the window's move follows.
        TrataEnter(sozinho);
        TrataEnter(antes, EnterDepois::Regra);
        int enterSozinho = 0;
        int enterAntes = 0;
        int enterComum = 0;
        QObject::connect(sozinho, &QLineEdit::returnPressed, [&] { ++enterSozinho; });
        QObject::connect(comum, &QLineEdit::returnPressed, [&] { ++enterComum; });
        // The focus has to be checked inside the handler: once keyClick returns, it has already
        // moved to comum.
        QObject::connect(antes, &QLineEdit::returnPressed, [&] {
            ++enterAntes;
            EXPECT_TRUE(antes->hasFocus()) << "the control sees Enter before the focus moves";
        });
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));

        sozinho->setFocus();
        QTest::keyClick(sozinho, Qt::Key_Return);
        EXPECT_EQ(enterSozinho, 1);
        EXPECT_TRUE(sozinho->hasFocus());
        antes->setFocus();
        QTest::keyClick(antes, Qt::Key_Enter);
        EXPECT_EQ(enterAntes, 1);
        EXPECT_TRUE(comum->hasFocus());
        // comum was not registered with TrataEnter, so its returnPressed does not fire and the
        // window just moves the focus on to ultimo.
        QTest::keyClick(comum, Qt::Key_Return);
        EXPECT_EQ(enterComum, 0) << "an ordinary control's Enter is the window's";
        EXPECT_TRUE(ultimo->hasFocus());
    }
}

TEST(StandardMessage, TrimmedTextOnlyOkAndTheErrorSound)
{
    QTemporaryDir dir;
    // The setter returns the service it replaces, which is kept for the end. The cast on the next
    // line holds because a RecordingSound was just installed.
    auto previous = ui::setSoundService(std::make_unique<ui::RecordingSound>());
    auto& sound = static_cast<ui::RecordingSound&>(ui::sound());
    // The path is set while the file does not exist yet, so the first message has to fall back to
    // a beep.
    TF_MensagemPadrao::setArquivoSomErro((dir.path() + "/erro.wav").toStdString());
    struct Seen {
        QString text;
        bool ok, sim, nao, closeBox;
        int points;
    } seen{};
    auto runner = ui::setModalRunner([&](QDialog& d) {
        auto& m = static_cast<TF_MensagemPadrao&>(d);
        // Showing comes first because isVisible() on a child is false until its window is shown.
        d.show();
        seen = {m.lblMsg->text(),
                m.btnOk->isVisible(),
                m.btnSim->isVisible(),
                m.btnNao->isVisible(),
                bool(d.windowFlags() & Qt::WindowCloseButtonHint),
                m.lblMsg->font().pointSize()};
        QTest::keyClick(&d, Qt::Key_Escape); // no way out but Ok
        EXPECT_TRUE(d.isVisible());
        m.btnOk->click();
        return d.result();
    });
    // The outer spaces go and the carriage return becomes a line feed; 19 is the point size and
    // true asks for the sound.
    ExibeMensagemPadrao("  Caixa já lida!\rPallet 12  ", 19, true);
    EXPECT_EQ(seen.text, "Caixa já lida!\nPallet 12");
    EXPECT_TRUE(seen.ok);
    EXPECT_FALSE(seen.sim);
    EXPECT_FALSE(seen.nao);
    EXPECT_FALSE(seen.closeBox);
    EXPECT_EQ(seen.points, 19);
    EXPECT_EQ(sound.beeps, 1); // no sound file: a beep
    EXPECT_TRUE(sound.played.empty());

    // Once the file exists, the second message plays it: played grows to 1 while beeps stays at 1.
    // Four bytes are enough, as the recording service only notes the request.
    QFile f(dir.path() + "/erro.wav");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    ExibeMensagemPadrao("Erro", 12, true);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.beeps, 1);
    // With the sound flag false neither counter moves.
    ExibeMensagemPadrao("Sem som", 12, false);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.beeps, 1);
    // The runner's callback holds references to seen, so it must not stay installed after this
    // test returns.
    ui::setModalRunner(std::move(runner));
    // Here the recording service is replaced, so the reference sound must not be used afterwards.
    ui::setSoundService(std::move(previous));
}

// Once the forms' services are installed, the dialog service's large message (what the engines
// show) is this window, with the text, size and sound asked.
TEST(StandardMessage, IsTheDialogServicesLargeMessageOnceTheFormsAreInstalled)
{
    auto previousSound = ui::setSoundService(std::make_unique<ui::RecordingSound>());
    auto& sound = static_cast<ui::RecordingSound&>(ui::sound());
    QTemporaryDir dir;
    TF_MensagemPadrao::setArquivoSomErro((dir.path() + "/erro.wav").toStdString());
    auto previousDialogs = ui::setDialogService(nullptr); // the default's, the Qt dialogs
    std::vector<std::pair<std::string, QString>> seen;    // class, text
    int points = 0;
    auto runner = ui::setModalRunner([&](QDialog& d) {
        // Any other dialog is noted by its class name and rejected, so a wrong window shows up in
        // the checks below.
        if (auto* m = qobject_cast<TF_MensagemPadrao*>(&d)) {
            d.show();
            seen.emplace_back("TF_MensagemPadrao", m->lblMsg->text());
            points = m->lblMsg->font().pointSize();
            m->btnOk->click();
        } else {
            seen.emplace_back(d.metaObject()->className(), "");
            d.reject();
        }
        return d.result();
    });
    forms::installFormServices();
    ui::showLargeMessage(" Caixa já lida!\rPallet 12 ", 21, true);
    // The window setting, runner and dialog service are put back before the checks, but the
    // recording sound stays until its beep count has been read.
    ui::setLargeMessageWindow(nullptr);
    ui::setModalRunner(std::move(runner));
    ui::setDialogService(std::move(previousDialogs));
    // Exactly one dialog may appear: a second entry would mean that another window was shown as
    // well.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::pair<std::string, QString>{"TF_MensagemPadrao", "Caixa já lida!\nPallet 12"}));
    EXPECT_EQ(points, 21);
    EXPECT_EQ(sound.beeps, 1) << "the error sound asked, no sound file: a beep";
    ui::setSoundService(std::move(previousSound));
}
