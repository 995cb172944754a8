// Enter and Esc in the base windows, with real key events under the offscreen platform.
#include "forms/C_Single_Form5.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/ui/sound.h"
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
class Plain : public TF_Single_Form5 {
public:
    Plain()
    {
        setObjectName("F_Teste");
        a = new QLineEdit(ClientArea);
        a->setObjectName("a");
        memo = new QPlainTextEdit(ClientArea);
        b = new QLineEdit(ClientArea);
        b->setObjectName("b");
        ClientLayout->addWidget(a);
        ClientLayout->addWidget(memo);
        ClientLayout->addWidget(b);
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(NomeFormularioAtivo(), "F_Teste");
    w.a->setFocus();
    QTest::keyClick(w.a, Qt::Key_Return);
    EXPECT_TRUE(w.memo->hasFocus());
    QTest::keyClicks(w.memo, "linha1");
    QTest::keyClick(w.memo, Qt::Key_Return);
    QTest::keyClicks(w.memo, "linha2");
    EXPECT_EQ(w.memo->toPlainText(), "linha1\nlinha2");
    EXPECT_TRUE(w.memo->hasFocus());
    w.b->setFocus();
    QTest::keyClick(w.b, Qt::Key_Enter); // keypad Enter too
    EXPECT_FALSE(w.b->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(w.descendantExit, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

// The exit button and Esc close the plain window the way the window system does, so that a
// descendant's close handling runs (and may keep the window open).
TEST(BaseWindowKeys, ExitGoesThroughTheWindowsCloseHandling)
{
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
    QTest::keyClick(w.a, Qt::Key_Escape);
    EXPECT_EQ(w.asked, 1);
    EXPECT_TRUE(w.isVisible());
    w.allow = true;
    w.B_Sair->click();
    EXPECT_EQ(w.asked, 2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
}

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
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    w.SpeedButton2->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(StandardMessage, TrimmedTextOnlyOkAndTheErrorSound)
{
    QTemporaryDir dir;
    auto previous = ui::setSoundService(std::make_unique<ui::RecordingSound>());
    auto& sound = static_cast<ui::RecordingSound&>(ui::sound());
    TF_MensagemPadrao::setArquivoSomErro((dir.path() + "/erro.wav").toStdString());
    struct Seen {
        QString text;
        bool ok, sim, nao, closeBox;
        int points;
    } seen{};
    auto runner = ui::setModalRunner([&](QDialog& d) {
        auto& m = static_cast<TF_MensagemPadrao&>(d);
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
    ExibeMensagemPadrao("  Caixa já lida!\rPallet 12  ", 19, true);
    EXPECT_EQ(seen.text, "Caixa já lida!\nPallet 12");
    EXPECT_TRUE(seen.ok);
    EXPECT_FALSE(seen.sim);
    EXPECT_FALSE(seen.nao);
    EXPECT_FALSE(seen.closeBox);
    EXPECT_EQ(seen.points, 19);
    EXPECT_EQ(sound.beeps, 1); // no sound file: a beep
    EXPECT_TRUE(sound.played.empty());

    QFile f(dir.path() + "/erro.wav");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.close();
    ExibeMensagemPadrao("Erro", 12, true);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.beeps, 1);
    ExibeMensagemPadrao("Sem som", 12, false);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.beeps, 1);
    ui::setModalRunner(std::move(runner));
    ui::setSoundService(std::move(previous));
}
