/*
 * Exercises what the windows build on: running an action so that its exceptions do not escape,
 * dialogs answered from a script, texts by language, and switching a tree of controls between
 * editing and viewing. guarded turns an exception into false and passes it to the installed error
 * handler. The default handler shows it through the same dialogs that a script can stand in for.
 * The handler is shared, so the tests that replace it put the former one back.
 */
#include "forms/NumEdit.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/habilita.h"
#include "platform/ui/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::ui;

TEST(Guard, SilentAbortIsSwallowedAndOtherErrorsReachTheHandler)
{
    std::vector<std::string> reported;
    // The replaced handler is returned, and kept for the end of the test.
    auto previous = setErrorHandler([&](const std::exception& e) { reported.push_back(e.what()); });
    EXPECT_FALSE(guarded([] { throw SilentAbort(); }));
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(guarded([] { throw DatabaseError("ORA-20001: falhou"); }));
    // An int is not a std::exception, so the handler gets one with a general text instead.
    EXPECT_FALSE(guarded([] { throw 42; }));
    EXPECT_TRUE(guarded([] {}));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], "ORA-20001: falhou");
    EXPECT_EQ(reported[1], "Erro desconhecido.");
    // A handler that fails itself does not escape the guard.
    setErrorHandler([](const std::exception&) { throw std::runtime_error("no window"); });
    EXPECT_FALSE(guarded([] { throw OperatorError("x"); }));
    // Without this the throwing handler would stay installed for later tests.
    setErrorHandler(std::move(previous));
}

TEST(Guard, DefaultHandlerShowsAnErrorBox)
{
    // Must exist before the error is raised, so that the box is recorded instead of opened.
    ScopedScriptedDialogs script;
    // Null selects the default handler.
    auto previous = setErrorHandler(nullptr);
    guarded([] { throw OperatorError("Produto não encontrado!"); });
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].type, MsgType::Error);
    EXPECT_EQ(script->shown[0].caption, "Erro");
    EXPECT_EQ(script->shown[0].text, "Produto não encontrado!");
    setErrorHandler(std::move(previous));
}

TEST(Dialogs, ScriptedAnswersAndUnscriptedQuestions)
{
    ScopedScriptedDialogs script;
    showWarning("Porta fechada", ".:: Advertência ::.");
    // The answer is queued before the question, which takes it. The next question finds none left
    // and throws instead of waiting for a user.
    script->answers.push_back(mrNo);
    EXPECT_EQ(ask("Deseja excluir registro?"), mrNo);
    EXPECT_THROW(ask("Outra pergunta?", {mrYes, mrNo, mrCancel}), std::logic_error);
    script->inputAnswers.push_back(std::string("42"));
    EXPECT_EQ(inputText("Pallet", "Número:"), std::optional<std::string>("42"));
    ASSERT_EQ(script->shown.size(), 3u);
    EXPECT_EQ(script->shown[0].caption, ".:: Advertência ::.");
    // The question named no buttons or caption, so these are the defaults.
    EXPECT_EQ(script->shown[1].buttons, (std::vector<int>{mrYes, mrNo}));
    EXPECT_EQ(script->shown[1].caption, "Confirmação");
}

TEST(Translation, ActiveLanguageWithPortugueseFallback)
{
    // After the key come the Portuguese, Spanish and English texts; an empty one falls back to
    // Portuguese.
    registerTexts("TF_Teste", {{"IDS_0", "Sim", "Sí", "Yes"}, {"IDS_1", "Só português", "", ""}});
    setLanguage(2);
    EXPECT_EQ(windowText("TF_Teste", "IDS_0"), "Sí");
    EXPECT_EQ(windowText("TF_Teste", "IDS_1"), "Só português");
    // An unknown language number selects Portuguese. An unknown key, further down, comes back as
    // its own text.
    setLanguage(9);
    EXPECT_EQ(language(), Portuguese);
    EXPECT_EQ(windowText("TF_Teste", "IDS_0"), "Sim");
    EXPECT_EQ(windowText("TF_Teste", "IDS_9"), "IDS_9");
}

TEST(HabilitaControles, EditsBecomeReadOnlyOthersDisabledContainersWalked)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* edit = new QLineEdit(&w);
    auto* group = new QGroupBox("Grupo", &w);
    auto* gl = new QVBoxLayout(group);
    auto* inner = new QLineEdit(group);
    auto* num = new TNumEdit(group);
    auto* memo = new QPlainTextEdit(group);
    auto* check = new QCheckBox("x", group);
    auto* combo = new QComboBox(group);
    // Gives the combo a QLineEdit child of its own, which the walk must not treat as a separate
    // edit.
    combo->setEditable(true);
    auto* button = new QPushButton("ok", &w);
    auto* label = new QLabel("rótulo", &w);
    gl->addWidget(inner);
    gl->addWidget(num);
    gl->addWidget(memo);
    gl->addWidget(check);
    gl->addWidget(combo);
    l->addWidget(edit);
    l->addWidget(group);
    l->addWidget(button);
    l->addWidget(label);

    HabilitaControles(&w, false);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(inner->isReadOnly());
    // TNumEdit has a read-only state too, but is disabled like the other controls, unlike a plain
    // QLineEdit.
    EXPECT_FALSE(num->isEnabled());
    EXPECT_FALSE(num->isReadOnly());
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(combo->lineEdit()->isReadOnly()); // the combo's own edit is part of the combo
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    // Qt disables children along with their parent, so disabling the group would also disable the
    // inner edit, which has to stay enabled and read-only.
    EXPECT_TRUE(group->isEnabled());

    HabilitaControles(&w, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(num->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}
