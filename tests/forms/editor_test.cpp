// Record editor: rights, read-only mode, save and delete transactions.
#include "fixture.h"

#include "forms/C_DetailGrid5.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace kovra;
using namespace kovra::forms;
using kovra::test::FormsDb;
using kovra::test::Runner;

namespace {
// A data-aware edit of DESCRICAO in the editor's client area.
ui::TDBEdit* campoDescricao(TF_DetailGrid5& editor, ui::DataSource& ds)
{
    // The client area becomes the parent and deletes the edit, so callers hold a plain pointer
    // that is valid only while the editor exists.
    auto* edit = new ui::TDBEdit(editor.ClientArea);
    edit->setDataSource(&ds, "DESCRICAO");
    editor.ClientLayout->addWidget(edit);
    return edit;
}

// Shows the modal editor as the operator sees it, with the whole text of edit selected.
void mostraComFoco(QDialog& d, QLineEdit* edit)
{
    d.show();
    d.activateWindow();
    // Focus takes effect only in the active window, and without it the exit handlers under test
    // would not run as they do for an operator.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    edit->setFocus();
    edit->selectAll();
}
} // namespace

TEST_F(FormsDb, RightsAreReadInOneStatementOneMeansDenied)
{
    // The row with 2 shows that only the exact value 1 denies a right; another nonzero value does
    // not.
    const struct {
        int ins, upd, del;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {2, 0, 0}};
    for (const auto& c : cases) {
        // The last member is the call counter, set back to 0 so that each case counts its own
        // reads.
        rights = {c.ins, c.upd, c.del, 0};
        const Direitos d = LeDireitos();
        EXPECT_EQ(d.NO_Insert, c.ins == 1);
        EXPECT_EQ(d.NO_Update, c.upd == 1);
        EXPECT_EQ(d.NO_Delete, c.del == 1);
        // The three rights come from a single call, not from one call each.
        EXPECT_EQ(rights.calls, 1);
    }
}

TEST_F(FormsDb, DeniedUpdateOpensReadOnlyAndRestoresTheControls)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    auto* extra = editor.AddButton("B_Extra", "Extra");
    extra->setEnabled(false); // a button the descendant disabled itself
    ui::DataSource ds(nullptr, q.get());
    auto* grid = new ui::TDBGrid(editor.ClientArea);
    grid->setDataSource(&ds);
    auto* edit = new ui::TDBEdit(editor.ClientArea);
    edit->setDataSource(&ds, "DESCRICAO");
    int shows = 0;
    editor.OnShow = [&](QObject*) { ++shows; };

    ui::ScopedScriptedDialogs script;
    rights.noUpdate = 1;
    // The states are copied while the window is open, because closing it restores the controls and
    // a later look would not see them disabled.
    struct Seen {
        bool novo, grava, novo1, grava1, sair, sair1, extra, gridReadOnly, editable;
    } seen{};
    {
        // The runner stays in force until the end of its block, and AlteraRegistro below calls it
        // in place of the modal loop.
        Runner runner([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            seen = {editor.B_Novo->isEnabled(), editor.B_Grava->isEnabled(),
                    editor.Novo1->isEnabled(),  editor.Grava1->isEnabled(),
                    editor.B_Sair->isEnabled(), editor.Sair1->isEnabled(),
                    extra->isEnabled(),         grid->ReadOnly(),
                    !edit->isReadOnly()};
            // The field is changed directly, so the row has a pending change when the window
            // closes; the checks below show that it is dropped without a question.
            q->fieldByName("DESCRICAO").setAsString("Alterada");
            editor.Sair1->trigger(); // Esc
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    EXPECT_FALSE(seen.novo);
    EXPECT_FALSE(seen.grava);
    EXPECT_FALSE(seen.novo1);
    EXPECT_FALSE(seen.grava1);
    EXPECT_TRUE(seen.sair);
    EXPECT_TRUE(seen.sair1);
    // This button was disabled before the showing and must also stay so afterwards, so the editor
    // has to remember each earlier state and not simply enable everything.
    EXPECT_FALSE(seen.extra);
    EXPECT_TRUE(seen.gridReadOnly);
    EXPECT_TRUE(seen.editable);         // the edits stay editable; nothing can save them
    EXPECT_TRUE(script->shown.empty()); // closing asked nothing
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
    EXPECT_EQ(q->fieldByName("DESCRICAO").asString(), "Picanha");
    EXPECT_EQ(descricao(1), "Picanha");
    EXPECT_EQ(shows, 1);

    // Afterwards (and after a second read-only showing) every control is as it was before.
    for (int i = 0; i < 2; ++i) {
        // The first pass checks the state left by the showing above, the second the state left by
        // the showing at the end of the first pass. A saved state overwritten by the disabled one
        // would fail here.
        EXPECT_TRUE(editor.B_Novo->isEnabled());
        EXPECT_TRUE(editor.B_Grava->isEnabled());
        EXPECT_TRUE(editor.Novo1->isEnabled());
        EXPECT_TRUE(editor.Grava1->isEnabled());
        EXPECT_FALSE(extra->isEnabled());
        EXPECT_FALSE(grid->ReadOnly());
        Runner runner([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    // With the right given back, opening a new record must leave the actions and the grid usable.
    rights.noUpdate = 0;
    bool novoDuringNew = false;
    {
        Runner runner([&](QDialog& d) {
            d.show();
            QApplication::processEvents();
            novoDuringNew = editor.B_Novo->isEnabled() && editor.Grava1->isEnabled() && !grid->ReadOnly();
            d.close();
            return d.result();
        });
        editor.NovoRegistro(*q);
    }
    EXPECT_TRUE(novoDuringNew);
    // One showing above, two in the loop and one for the new record make four.
    EXPECT_EQ(shows, 4); // the show handler is attached again
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
}

TEST_F(FormsDb, FailedSaveRollsBackToEditStateWithoutCommittingTheOuterTransaction)
{
    auto q = mainQuery();
    q->open();
    // The save runs inside this transaction, so it must undo its own work without ending the
    // caller's.
    auto outer = session->startTransaction();
    // This row belongs to the caller and shows whether a failed save rolls back too much.
    session->execute("INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO) VALUES (99, 'EXT', 'Externo')");
    q->edit();
    q->fieldByName("DESCRICAO").setAsString("Nova");
    int commits = 0;
    EXPECT_THROW(GravaRegistro(*q,
                               [&](std::uint8_t op) {
                                   ++commits;
                                   EXPECT_EQ(op, 0);
                                   EXPECT_EQ(descricao(1), "Nova"); // applied inside the transaction
                                   throw OperatorError("falha no OnCommit");
                               }),
                 OperatorError);
    // The handler ran once, so the failure came after the row was written and not before.
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(q->state(), db::DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("DESCRICAO").asString(), "Nova"); // the operator's data is still there
    // The outer transaction must still be open after the failure; otherwise the caller could no
    // longer decide about row 99.
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(descricao(1), "Picanha");
    EXPECT_EQ(descricao(99), "Externo"); // the caller's own work is untouched

    // A save that succeeds commits only its savepoint: the caller still decides.
    GravaRegistro(*q, {});
    // An empty handler is accepted, and the edit kept from the failed attempt can be saved without
    // typing it again.
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
    EXPECT_FALSE(q->updatesPending());
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(descricao(1), "Nova");
    outer.rollback();
    // The outer rollback takes back the save as well, although that save had succeeded.
    EXPECT_EQ(descricao(1), "Picanha");
    EXPECT_EQ(descricao(99), "<none>");
}

TEST_F(FormsDb, SaveWithoutTransactionCommitsAndClearsTheCache)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    // Altera and Grava take no query and work on MainTable, so it has to be set before they are
    // called.
    editor.MainTable = q.get();
    std::vector<int> ops;
    editor.OnCommit = [&](std::uint8_t op) { ops.push_back(op); };
    q->locate("ID", 3);
    editor.Altera();
    q->fieldByName("DESCRICAO").setAsString("Fraldinha especial");
    editor.Grava();
    EXPECT_FALSE(session->inTransaction());
    EXPECT_FALSE(q->updatesPending());
    // The handler runs once for a save and receives 0, as it does when GravaRegistro is called
    // directly.
    EXPECT_EQ(ops, std::vector<int>{0});
    auto other = connection->openSibling(); // a second connection sees only committed rows
    auto rs = other->execute("SELECT DESCRICAO FROM KOVRA_VEN.CATEGORIA WHERE ID = 3");
    EXPECT_EQ(rs.rows.at(0).at(0), db::Value("Fraldinha especial"));
}

TEST_F(FormsDb, DeleteAsksOrTakesTheAnswerAndRestoresTheRowOnError)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    ui::ScopedScriptedDialogs script;
    // The second argument says whether to ask, and the third is the answer used when it does not.
    // Here No is given, so nothing is deleted and no question appears.
    editor.ExcluiRegistro(*q, false, ui::mrNo);
    EXPECT_EQ(count(), 3);
    script->answers.push_back(ui::mrNo);
    // When the question is asked, the operator's No decides and the Yes passed in has no effect.
    editor.ExcluiRegistro(*q, true, ui::mrYes);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "Deseja excluir registro?");
    EXPECT_EQ(count(), 3);
    editor.ExcluiRegistro(*q, false, ui::mrYes); // deletes without asking
    EXPECT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(q->recordCount(), 2);

    // A delete the database refuses leaves the row in the query and in the table.
    q->updateObject()->deleteSql = {"DELETE FROM KOVRA_VEN.NAO_EXISTE WHERE ID = :OLD_ID"};
    // The statement names a table that does not exist, so the database fails after the editor has
    // begun the delete.
    const int before = q->recordCount();
    EXPECT_THROW(editor.ExcluiRegistro(*q, false, ui::mrYes), DatabaseError);
    // The row already removed from the query has to come back, or the window would hide a record
    // that is still stored.
    EXPECT_EQ(q->recordCount(), before);
    EXPECT_EQ(count(), 2);
    // The transaction opened for the delete must be ended on the error path too.
    EXPECT_FALSE(session->inTransaction());
}

TEST_F(FormsDb, ClosingWithChangesAsksAndSavesOrDiscards)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    ui::ScopedScriptedDialogs script;
    // No: the change is discarded.
    script->answers.push_back(ui::mrNo);
    {
        Runner runner([&](QDialog& d) {
            d.show();
            // The change goes straight to the field, so it is the row's own state that brings up
            // the question and not text waiting in a control.
            q->fieldByName("DESCRICAO").setAsString("Descartada");
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    ASSERT_EQ(script->texts(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_EQ(descricao(1), "Picanha");
    // Cancel keeps the window open; then Yes saves.
    script->answers.push_back(ui::mrCancel);
    // Answers are used in order: the first close takes Cancel and the second takes Yes.
    script->answers.push_back(ui::mrYes);
    bool staysOpen = false;
    {
        Runner runner([&](QDialog& d) {
            d.show();
            q->fieldByName("DESCRICAO").setAsString("Gravada");
            d.close();
            // Noted between the two closes, since the window is hidden once the second one
            // succeeds.
            staysOpen = d.isVisible();
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    EXPECT_TRUE(staysOpen);
    EXPECT_EQ(descricao(1), "Gravada");
    // Unchanged data: no question.
    const auto asked = script->shown.size();
    {
        Runner runner([&](QDialog& d) {
            d.show();
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    // Opening a record for editing does not count as a change, so the number of questions stays
    // the same.
    EXPECT_EQ(script->shown.size(), asked);
}

// A record that what is stored now forbids writing (changed elsewhere since it was read): the
// question offers only to discard or to stay, and even a "Yes" writes nothing.
TEST_F(FormsDb, ClosingARecordChangedElsewhereOffersOnlyToDiscard)
{
    // Overrides the check that decides whether the record may only be discarded, which avoids
    // setting up a real change from elsewhere.
    struct SoDescarta : TF_DetailGrid5 {
        bool SomenteDescartar() override { return true; }
    };
    auto q = mainQuery();
    q->open();
    SoDescarta editor;
    ui::ScopedScriptedDialogs script;
    // The queued Yes is not among the buttons offered. It shows that the editor does not rely on
    // the dialog alone to prevent the write.
    script->answers.push_back(ui::mrYes);
    {
        Runner runner([&](QDialog& d) {
            d.show();
            q->fieldByName("DESCRICAO").setAsString("Antiga");
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, "Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(script->shown[0].buttons, (std::vector<int>{ui::mrNo, ui::mrCancel}));
    EXPECT_EQ(descricao(1), "Picanha");
    EXPECT_FALSE(q->updatesPending());
}

TEST_F(FormsDb, ClosingRunsThePendingFieldExitOnceThenAsks)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    ui::DataSource ds(nullptr, q.get());
    auto* edit = campoDescricao(editor, ds);
    // A second control gives the focus somewhere to go when the edit is left.
    auto* other = new QLineEdit(editor.ClientArea);
    editor.ClientLayout->addWidget(other);
    int exits = 0;
    std::string seenByExit;
    // Stores what the field holds at the moment of the exit, so the order of writing the text and
    // calling the handler can be checked.
    edit->OnExit = [&](QObject*) {
        ++exits;
        seenByExit = q->fieldByName("DESCRICAO").asString();
    };
    ui::ScopedScriptedDialogs script;
    script->answers.push_back(ui::mrYes);
    {
        Runner runner([&](QDialog& d) {
            mostraComFoco(d, edit);
            QTest::keyClicks(edit, "Maminha");
            // A click made by the program does not move the focus in Qt, so the editor itself has
            // to make the focused field finish before it asks.
            editor.B_Sair->click();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    // Leaving the field for the question and then closing the window must not run the handler a
    // second time.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(seenByExit, "Maminha"); // the text reached the field before the handler ran
    EXPECT_EQ(script->texts(), std::vector<std::string>{"Dados alterados. Deseja gravar o registro?"});
    EXPECT_EQ(descricao(1), "Maminha");
    EXPECT_TRUE(edit->OnExit != nullptr); // handler attached again
}

TEST_F(FormsDb, AFailedExitValidationStopsTheSave)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    ui::DataSource ds(nullptr, q.get());
    auto* edit = campoDescricao(editor, ds);
    // Refuses an empty description by throwing, which is how a field's exit check reports a
    // problem.
    edit->OnExit = [&](QObject*) {
        if (q->fieldByName("DESCRICAO").asString().empty())
            throw OperatorError("Informe a descrição!");
    };
    ui::ScopedScriptedDialogs script;
    bool stillOpen = false;
    {
        Runner runner([&](QDialog& d) {
            mostraComFoco(d, edit);
            // The whole text is selected, so one Delete empties the edit.
            QTest::keyClick(edit, Qt::Key_Delete);
            editor.B_Grava->click();
            stillOpen = d.isVisible();
            // The operator is left in the field that has to be corrected.
            EXPECT_TRUE(edit->hasFocus());
            // The value is put back and the handler removed, so the same refusal does not hold the
            // window open when it closes.
            q->fieldByName("DESCRICAO").setAsString("Picanha");
            edit->OnExit = nullptr;
            d.close();
            return d.result();
        });
        editor.AlteraRegistro(*q);
    }
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(script->texts().empty());
    // Only the first message is compared, because the refusal has to come before anything the
    // later close may show.
    EXPECT_EQ(script->texts()[0], "Informe a descrição!");
    EXPECT_EQ(descricao(1), "Picanha");
}

TEST_F(FormsDb, ConsultModeRestoresTheFourActionsAndNewSavesThenStartsAnother)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    editor.Novo1->setEnabled(false); // a state of the descendant's own
    bool allDisabled = false;
    {
        Runner runner([&](QDialog& d) {
            d.show();
            // Read inside the runner, as the four actions are restored once the window has closed.
            allDisabled = !editor.B_Grava->isEnabled() && !editor.B_Novo->isEnabled() && !editor.Grava1->isEnabled() &&
                          !editor.Novo1->isEnabled();
            d.close();
            return d.result();
        });
        editor.ConsultaRegistro(*q);
    }
    EXPECT_TRUE(allDisabled);
    EXPECT_TRUE(editor.B_Grava->isEnabled());
    EXPECT_TRUE(editor.B_Novo->isEnabled());
    EXPECT_TRUE(editor.Grava1->isEnabled());
    // Novo1 was disabled before the consultation and returns to that state, while the other three
    // are enabled again.
    EXPECT_FALSE(editor.Novo1->isEnabled());

    // B_Novo saves the record being typed and starts the next, showing it as on opening.
    int shows = 0;
    editor.OnShow = [&](QObject*) { ++shows; };
    // Keys start at 10, away from the rows already in the table. The first new record gets 10 and
    // the one started by B_Novo gets 11.
    int nextId = 10;
    q->onNewRecord = [&](db::Query& t) { t.fieldByName("ID").setAsInteger(nextId++); };
    ui::ScopedScriptedDialogs script;
    {
        Runner runner([&](QDialog& d) {
            d.show();
            // Only record 10 is given a description, so its later presence in the table proves
            // that B_Novo saved it.
            q->fieldByName("DESCRICAO").setAsString("Acém");
            editor.B_Novo->click();
            EXPECT_EQ(q->state(), db::DataSetState::Insert);
            d.close(); // the new record has its key already: the question comes, and No drops it
            return d.result();
        });
        // Queued before NovoRegistro, which is the call that runs the steps above and reaches the
        // question.
        script->answers.push_back(ui::mrNo);
        editor.NovoRegistro(*q);
    }
    // One showing comes from opening the window and one from B_Novo, so setup done in the handler
    // applies to each new record.
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(descricao(10), "Acém");
    EXPECT_EQ(descricao(11), "<none>");
    EXPECT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
}

TEST_F(FormsDb, EnterInAGridAdvancesTheColumnAndWraps)
{
    auto q = mainQuery();
    q->open();
    TF_Single_Form5 w;
    ui::DataSource ds(nullptr, q.get());
    auto* grid = new ui::TDBGrid(w.ClientArea);
    grid->setDataSource(&ds);
    w.ClientLayout->addWidget(grid);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    grid->setFocus();
    // Starts in the second row and first column, so a move to another row would show in the record
    // number at the end.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const int n = grid->fieldCount();
    ASSERT_EQ(n, 5);
    // With five columns, four presses of Enter go through columns 1 to 4, and the fifth below
    // returns to column 0.
    for (int i = 1; i < n; ++i) {
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->selectedIndex(), i);
    }
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), 0);
    EXPECT_TRUE(grid->hasFocus());
    // Grid rows count from 0 and records from 1, so row 1 is record 2. Wrapping stays in the same
    // record.
    EXPECT_EQ(q->recNo(), 2);
}

// Whatever was typed while consulting never stays behind in the browse window's query: with the
// update right denied there is no close question, and the row must still be cancelled.
TEST_F(FormsDb, ConsultModeNeverLeavesTheRowBeingEdited)
{
    auto q = mainQuery();
    q->open();
    TF_DetailGrid5 editor;
    editor.NO_Update = true; // read by an earlier change
    {
        Runner runner([&](QDialog& d) {
            d.show();
            // The edit is started by hand to put the row in the state that typing would leave.
            q->edit();
            q->fieldByName("DESCRICAO").setAsString("Digitado na consulta");
            d.close();
            return d.result();
        });
        editor.ConsultaRegistro(*q);
    }
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
    // The field shows the stored text again, so cancelling restored the row and did not just leave
    // the Edit state.
    EXPECT_EQ(q->fieldByName("DESCRICAO").asString(), "Picanha");
    EXPECT_FALSE(q->updatesPending());
    EXPECT_EQ(descricao(1), "Picanha");
}

// OK and Cancel of the OK/Cancel dialog leave the focused field: its text reaches the field and
// its exit handler runs once before the result exists, and no control stays active. A refusal of
// the handler keeps the dialog open with the focus in the field.
TEST_F(FormsDb, OkCancelDialogRunsTheFieldExitOnceAndLeavesNoActiveControl)
{
    // A dialog that is still open reports Rejected, because that is the initial result in Qt. The
    // last column is therefore needed to tell a refused OK from a Cancel.
    const struct {
        const char* botao;
        bool recusa;
        int exits;
        QDialog::DialogCode resultado;
        bool aberto;
    } cases[] = {
        {"OK", false, 1, QDialog::Accepted, false},
        {"Cancela", false, 1, QDialog::Rejected, false},
        {"OK", true, 1, QDialog::Rejected, true},
    };
    for (const auto& c : cases) {
        // Adds the button and the refusal to the failure messages, since all the cases share the
        // same checks.
        SCOPED_TRACE(std::string(c.botao) + (c.recusa ? " refused" : ""));
        auto q = mainQuery();
        q->open();
        q->edit();
        TFilter5 dialogo;
        ui::DataSource ds(nullptr, q.get());
        auto* edit = new ui::TDBEdit(dialogo.ClientArea);
        edit->setDataSource(&ds, "DESCRICAO");
        dialogo.ClientLayout->addWidget(edit);
        // Another control that can take the focus, so leaving the edit is possible.
        dialogo.ClientLayout->addWidget(new QLineEdit(dialogo.ClientArea));
        int exits = 0;
        std::string seenByExit;
        edit->OnExit = [&](QObject*) {
            ++exits;
            // Stored before the refusal is thrown, so the text is checked in the refused case as
            // well.
            seenByExit = q->fieldByName("DESCRICAO").asString();
            if (c.recusa)
                throw OperatorError("Descrição recusada!");
        };
        ui::ScopedScriptedDialogs script;
        mostraComFoco(dialogo, edit);
        QTest::keyClicks(edit, "Maminha");
        (std::string(c.botao) == "OK" ? dialogo.SpeedButton2 : dialogo.SpeedButton1)->click();
        // Handles queued focus events before counting, so a second run of the handler caused by
        // them would be noticed.
        QApplication::processEvents();
        EXPECT_EQ(exits, c.exits);
        EXPECT_EQ(seenByExit, "Maminha");
        EXPECT_EQ(dialogo.result(), c.resultado);
        EXPECT_EQ(dialogo.isVisible(), c.aberto);
        if (c.aberto) {
            EXPECT_TRUE(edit->hasFocus());
            EXPECT_EQ(script->texts(), std::vector<std::string>{"Descrição recusada!"});
            // Without the handler, hiding the dialog below can't raise the refusal again.
            edit->OnExit = nullptr;
        } else {
            EXPECT_FALSE(edit->hasFocus());
            EXPECT_TRUE(script->texts().empty());
        }
        dialogo.hide();
        // Ends the edit begun for this case before the query and its controls go out of scope.
        q->cancel();
    }
}
