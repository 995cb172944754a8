// The operator services as code without widgets meets them: this executable links the services'
// library and common/, and neither brings Qt Widgets onto its include path or into its link.
#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"

#include <gtest/gtest.h>

#include <stdexcept>

#if __has_include(<QWidget>) || __has_include(<QMessageBox>)
#error "the services' include path must give no widget header"
#endif

namespace kovra::ui {
namespace {

// Restores the process's services and their defaults after each test.
class ServicesWithoutWidgets : public ::testing::Test {
protected:
    void TearDown() override
    {
        setDefaultDialogService(nullptr);
        setDialogService(nullptr);
        setDefaultSoundService(nullptr);
        setSoundService(nullptr);
    }
};

struct Unattended {
    const char* name;
    std::vector<int> buttons;
    int answer;
};

class UnattendedAnswers : public ServicesWithoutWidgets, public ::testing::WithParamInterface<Unattended> {};

// Nobody at a window: the one button is pressed, anything that asks is cancelled, never confirmed.
TEST_P(UnattendedAnswers, GiveTheOnlyButtonOrCancel)
{
    EXPECT_EQ(dialogs().message({MsgType::Confirmation, "", "Deseja encerrar?", GetParam().buttons}),
              GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Buttons, UnattendedAnswers,
                         ::testing::Values(Unattended{"OkOnly", {mrOk}, mrOk}, Unattended{"None", {}, mrOk},
                                           Unattended{"YesNo", {mrYes, mrNo}, mrCancel},
                                           Unattended{"YesNoCancel", {mrYes, mrNo, mrCancel}, mrCancel},
                                           Unattended{"RetryOnly", {mrRetry}, mrRetry}),
                         [](const auto& caso) { return std::string(caso.param.name); });

TEST_F(ServicesWithoutWidgets, UnattendedInputAndPortSetUpAreCancelled)
{
    EXPECT_EQ(inputText("Senha", "Senha do supervisor"), std::nullopt);
    EXPECT_EQ(serialPortSettings({"LEITOR", {}, {}}), std::nullopt);
}

TEST_F(ServicesWithoutWidgets, TheInstalledDefaultTakesThePlaceOfTheUnattendedOne)
{
    dialogs(); // the unattended service, made before anything was installed
    auto* script = new ScriptedDialogs;
    script->answers = {mrYes};
    setDefaultDialogService([script] { return std::unique_ptr<DialogService>(script); });
    EXPECT_EQ(&dialogs(), script);
    EXPECT_EQ(ask("Confirma?"), mrYes);

    // An installed service wins over the default; null gives the default's back.
    {
        ScopedScriptedDialogs mine;
        mine->answers = {mrNo};
        EXPECT_EQ(ask("Confirma?"), mrNo);
    }
    EXPECT_EQ(&dialogs(), script);
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Confirma?"}));
}

// The large message of the shop floor: nobody at a window reads it on standard error, like any
// message, and nothing waits; a script keeps it apart from the messages, needing no answer.
TEST_F(ServicesWithoutWidgets, TheLargeMessageIsReadWithoutItsWindow)
{
    ::testing::internal::CaptureStderr();
    showLargeMessage("Caixa já lida!\rPallet 12", 19, true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kovra: Informação: Caixa já lida!\rPallet 12\n");

    ScopedScriptedDialogs script;
    script->answers = {mrNo};
    showLargeMessage("Recepção encerrada!", 20);
    showLargeMessage("Caixa não pertence ao pedido!", 24, true);
    EXPECT_EQ(script->largeTexts(), (std::vector<std::string>{"Recepção encerrada!", "Caixa não pertence ao pedido!"}));
    ASSERT_EQ(script->largeShown.size(), 2u);
    EXPECT_EQ(script->largeShown[0].fontSize, 20);
    EXPECT_FALSE(script->largeShown[0].errorSound);
    EXPECT_EQ(script->largeShown[1].fontSize, 24);
    EXPECT_TRUE(script->largeShown[1].errorSound);
    EXPECT_TRUE(script->texts().empty());
    EXPECT_EQ(script->answers.size(), 1u) << "a large message takes no scripted answer";
}

TEST_F(ServicesWithoutWidgets, TheGuardShowsAnErrorThroughTheDialogService)
{
    ScopedScriptedDialogs script;
    EXPECT_FALSE(guarded([] { throw std::runtime_error("Caixa não encontrada."); }));
    EXPECT_TRUE(guarded([] {}));
    EXPECT_FALSE(guarded([] { throw SilentAbort(); }));
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Caixa não encontrada."}));
}

TEST_F(ServicesWithoutWidgets, WithoutTheWindowsNothingIsPlayedUntilASoundIsInstalled)
{
    EXPECT_FALSE(sound().playFile("/usr/share/sounds/alsa/Front_Center.wav"));
    sound().beep();
    auto* gravado = new RecordingSound;
    setDefaultSoundService([gravado] { return std::unique_ptr<SoundService>(gravado); });
    sound().beep();
    EXPECT_TRUE(sound().playFile("erro.wav"));
    EXPECT_EQ(gravado->beeps, 1);
    EXPECT_EQ(gravado->played, (std::vector<std::string>{"erro.wav"}));
}

} // namespace
} // namespace kovra::ui
