// The password confirmation: the dialog over a scripted authenticator, the list's use of it for one
// opening, and the database's own check.
#include "list_fixture.h"

#include "reception/core/database_authenticator.h"
#include "reception/list/U_Login.h"

#include <QTest>

using namespace kovra;
using namespace kovra::test;
using reception::TF_Login;

namespace {

// Types `senhas` one after the other into the shown dialog, each confirmed with Enter, until the
// dialog closes; returns how many were typed.
int typePasswords(TF_Login& d, const std::vector<QString>& senhas)
{
    int typed = 0;
    for (const QString& s : senhas) {
        if (!d.isVisible())
            break;
        d.Edit2->clear();
        QTest::keyClicks(d.Edit2, s);
        QTest::keyClick(d.Edit2, Qt::Key_Return);
        ++typed;
    }
    return typed;
}

TEST_F(ReceptionList, LoginSendsThePasswordAsTypedAndClosesOnSuccess)
{
    auth->answers = {true};
    TF_Login d(*auth);
    int typed = 0;
    ModalScript runner([&](QDialog&) {
        d.show();
        EXPECT_FALSE(d.Edit1->isEnabled());
        EXPECT_EQ(d.Edit1->text(), "KOVRA");
        EXPECT_EQ(d.MrResult, 0);
        typed = typePasswords(d, {"SeNhA-MiXtA"});
        return d.result();
    });
    EXPECT_TRUE(d.Confirma());
    EXPECT_EQ(typed, 1);
    ASSERT_EQ(auth->asked.size(), 1u);
    EXPECT_EQ(auth->asked[0], (std::pair<std::string, std::string>{"KOVRA", "SeNhA-MiXtA"}));
    EXPECT_EQ(d.MrResult, ui::mrYes);
    EXPECT_EQ(d.current_user, "KOVRA");
    EXPECT_EQ(d.codigo_user, scalar("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = 'KOVRA'").number().value_or(-1));
    EXPECT_GT(d.codigo_user, 0);
}

TEST_F(ReceptionList, LoginWrongThenRightShowsTheMessageOnce)
{
    auth->answers = {false, true};
    TF_Login d(*auth);
    ui::ScopedScriptedDialogs script;
    std::vector<int> results;
    ModalScript runner([&](QDialog&) {
        d.show();
        d.Edit2->clear();
        QTest::keyClicks(d.Edit2, "errada");
        d.B_OkClick();
        results.push_back(d.MrResult);
        EXPECT_TRUE(d.isVisible()); // stays open, focus back on the password
        EXPECT_FALSE(d.conectou);
        EXPECT_TRUE(d.current_user.empty());
        d.Edit2->clear();
        QTest::keyClicks(d.Edit2, "Certa");
        d.B_OkClick();
        results.push_back(d.MrResult);
        return d.result();
    });
    EXPECT_TRUE(d.Confirma());
    EXPECT_EQ(results, (std::vector<int>{ui::mrNo, ui::mrYes}));
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Senha e usuário não combinam !"}));
    EXPECT_EQ(script->shown[0].type, ui::MsgType::Error);
    ASSERT_EQ(auth->asked.size(), 2u);
    EXPECT_EQ(auth->asked[1].second, "Certa");
}

TEST_F(ReceptionList, LoginEscCancels)
{
    auth->answers = {true};
    TF_Login d(*auth);
    ModalScript runner([&](QDialog&) {
        d.show();
        QTest::keyClicks(d.Edit2, "abc");
        QTest::keyClick(d.Edit2, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    EXPECT_FALSE(d.Confirma());
    EXPECT_EQ(d.MrResult, ui::mrCancel);
    EXPECT_FALSE(d.conectou);
    EXPECT_TRUE(auth->asked.empty());
}

// Changing an open reception typed in by hand needs the password at each opening; the list holds
// the last confirmation's result (a refusal or Esc takes it back), and it grants nothing else: the
// user's own rights, such as manual weighing, travel separately in the context.
TEST_F(ReceptionList, ManualReceptionNeedsThePasswordForEachOpening)
{
    connection->execute(
        "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PESO_MANUAL) VALUES (1, 'KOVRA', 0)");
    addReception(80, "E", "M");
    auto w = showList();
    ASSERT_TRUE(w->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(80)));
    ui::ScopedScriptedDialogs script;
    auth->answers = {true, false};
    std::vector<std::string> outcome; // what the operator did at each showing
    ModalScript runner([&](QDialog& dlg) {
        auto* d = qobject_cast<TF_Login*>(&dlg);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        d->show();
        if (outcome.size() == 2) { // the third time: Esc
            QTest::keyClick(d->Edit2, Qt::Key_Escape);
            outcome.push_back("esc");
        } else {
            QTest::keyClicks(d->Edit2, "Senha");
            d->B_OkClick();
            if (d->isVisible())
                d->B_CancelClick(); // gives up after a refusal
            outcome.push_back(d->conectou ? "ok" : "refused");
        }
        return d->result();
    });
    w->B_Altera->click(); // confirmed
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_TRUE(openings[0].loginConfirmado);
    EXPECT_EQ(openings[0].state, db::DataSetState::Edit);
    EXPECT_EQ(openings[0].funcionario.number("PESO_MANUAL", -1), 0);
    EXPECT_TRUE(w->contexto().loginConfirmado) << "held by the list after the opening";

    w->B_Altera->click(); // refused, then cancelled
    EXPECT_FALSE(w->contexto().loginConfirmado) << "a refusal takes it back";
    w->B_Altera->click(); // Esc
    EXPECT_FALSE(w->contexto().loginConfirmado);
    EXPECT_EQ(outcome, (std::vector<std::string>{"ok", "refused", "esc"}));
    EXPECT_EQ(openings.size(), 1u);
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Senha e usuário não combinam !", reception::kMsgSemPermissao,
                                                         reception::kMsgSemPermissao}));
}

// The database decides: the password is checked exactly as typed on a connection of its own,
// which is gone afterwards; the library's session keeps its user.
TEST_F(ReceptionList, DatabaseAuthenticatorChecksTheExactPasswordOnAThrowAwayConnection)
{
    plantdb::setPassword(*connection, "SUPERVISOR", "Chefe-De-Turno");
    reception::DatabaseAuthenticator a;
    const struct {
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {
        {"SUPERVISOR", "Chefe-De-Turno", true},
        {"supervisor", "Chefe-De-Turno", true},  // user names without regard to case
        {"SUPERVISOR", "chefe-de-turno", false}, // lower-cased: refused
        {"SUPERVISOR", "CHEFE-DE-TURNO", false},
        {"SUPERVISOR", "", false},
        {"NINGUEM", "Chefe-De-Turno", false},
        {"KOVRA", kDemoPassword, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        EXPECT_EQ(a.confirma(c.user, c.password), c.ok);
        EXPECT_EQ(show(scalar("SELECT USER FROM DUAL")), "KOVRA");
        EXPECT_EQ(db::Session::findAlias("Database_Login"), nullptr); // no connection left open
    }
    EXPECT_TRUE(base->connected());
}

} // namespace
