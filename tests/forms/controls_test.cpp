// Data-aware controls bound to a query's fields.
#include "fixture.h"

#include "platform/db/errors.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace kovra;
using kovra::test::FormsDb;

// Binds a text edit, a date edit, a memo and a lookup box to one query through a shared
// DataSource, and follows values in both directions. Moving the cursor or cancelling refreshes the
// controls, while typing puts the query in Edit state and updateRecord carries the text to the
// field. The last steps make a field read-only and then destroy the query while the controls still
// exist.
TEST_F(FormsDb, ControlsFollowTheCursorAndWriteTheirFields)
{
    auto q = mainQuery();
    q->open();
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    ui::DataSource ds(nullptr, q.get());
    auto* codigo = new ui::TDBEdit(&w);
    codigo->setDataSource(&ds, "CODIGO");
    auto* data = new ui::TDBDateEdit(&w);
    data->setDataSource(&ds, "DATA_CADASTRO");
    auto* memo = new ui::TDBMemo(&w);
    memo->setDataSource(&ds, "DESCRICAO");
    auto* lookup = new ui::TDBLookupComboBox(&w);
    lookup->setDataSource(&ds, "PESO_MINIMO");
    db::Query pesos(session);
    pesos.setSqlText("SELECT 10 PESO, 'Dez quilos' NOME FROM DUAL UNION ALL SELECT 20, 'Vinte quilos' FROM DUAL");
    pesos.open();
    // PESO is matched with the value of PESO_MINIMO and NOME is what the box shows, so a stored 10
    // appears as "Dez quilos".
    lookup->setList(pesos, "PESO", "NOME");
    for (QWidget* c : std::initializer_list<QWidget*>{codigo, data, memo, lookup})
        l->addWidget(c);

    EXPECT_EQ(codigo->text(), "ABC");
    EXPECT_EQ(data->text(), "15/03/2024");
    EXPECT_EQ(memo->toPlainText(), "Picanha");
    EXPECT_EQ(lookup->currentText(), "Dez quilos");
    q->next();
    EXPECT_EQ(codigo->text(), "D'AVILA");

    // Typing starts the edit; the text reaches the field when written.
    codigo->setText("");
    // The edit was emptied first, so the typed letters are its whole text and not an addition to
    // the old code.
    QTest::keyClicks(codigo, "DAV");
    EXPECT_EQ(q->state(), db::DataSetState::Edit);
    codigo->updateRecord();
    EXPECT_EQ(q->fieldByName("CODIGO").asString(), "DAV");
    data->setText("");
    QTest::keyClicks(data, "31/02/2024");
    // 31 February has the form of a date but does not exist, so writing it to the field throws.
    EXPECT_THROW(data->updateRecord(), OperatorError);
    data->setText("");
    QTest::keyClicks(data, "1/4/2024");
    data->updateRecord();
    // "1/4/2024" is accepted without leading zeros and comes back from the field in the full form.
    EXPECT_EQ(q->fieldByName("DATA_CADASTRO").asString(), "01/04/2024");
    lookup->setCurrentIndex(1);
    // Qt emits activated only when a user picks an item, not from setCurrentIndex, so the test
    // sends the signal itself.
    emit lookup->activated(1);
    EXPECT_EQ(q->fieldByName("PESO_MINIMO").asInteger(), 20);
    // One cancel undoes the changes made through all the controls, since they edit the same row.
    q->cancel();
    EXPECT_EQ(codigo->text(), "D'AVILA");
    EXPECT_EQ(lookup->currentText(), "Dez quilos");

    // A read-only field refuses typing.
    q->fieldByName("CODIGO").readOnly = true;
    QTest::keyClicks(codigo, "X");
    // The key press must not start an edit, so both the state and the shown text stay as they
    // were.
    EXPECT_EQ(q->state(), db::DataSetState::Browse);
    EXPECT_EQ(codigo->text(), "D'AVILA");

    // The query may go away before its controls.
    q.reset();
    // The DataSource outlives the query here and must drop its pointer, or the controls would read
    // a destroyed object.
    EXPECT_EQ(ds.dataSet(), nullptr);
    EXPECT_EQ(codigo->text(), "");
    // With no query behind it the edit has no field to write to, so it takes no text.
    QTest::keyClicks(codigo, "Y");
    EXPECT_EQ(codigo->text(), "");
}

// A click on a data-aware check box writes the field, and the box shows what the field now holds.
TEST_F(FormsDb, CheckBoxShowsTheValueItWroteToTheField)
{
    auto q = mainQuery();
    q->open();
    ui::DataSource ds(nullptr, q.get());
    ui::TDBCheckBox box;
    // This is the code in the first row, so the box starts checked and the first click has to
    // write the unchecked value.
    box.ValueChecked = "ABC";
    box.ValueUnchecked = "NAO";
    box.setDataSource(&ds, "CODIGO");
    ASSERT_TRUE(box.isChecked());

    box.click();
    EXPECT_EQ(q->state(), db::DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("CODIGO").asString(), "NAO");
    EXPECT_FALSE(box.isChecked());

    box.click();
    EXPECT_EQ(q->fieldByName("CODIGO").asString(), "ABC");
    EXPECT_TRUE(box.isChecked());

    // The cancelled row holds "ABC" again, which is the checked value.
    q->cancel();
    EXPECT_TRUE(box.isChecked());
}
