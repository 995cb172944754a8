// The material weighings dialog's delete when the database refuses it: the error is shown, the
// weighing stays in the table and in the list, and nothing is left open.
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"

#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "support/demo_database.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

// A trigger that aborts deletes makes the database refuse while the dialog is open, and the test
// then compares table, list, total label and session state with what they were before the click.
class MaterialDelete : public DemoDatabase {};

TEST_F(MaterialDelete, ARefusedDeleteKeepsTheWeighingAndSaysWhy)
{
    auto s = session(db::kDataBase);
    // Weights are 5.0 and 10.0, so the total label checked at the end must read 15,000.
    for (int i = 1; i <= 2; ++i)
        connection->execute(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO,"
            " CODIGO_MATERIAL, QUANTIDADE) VALUES (:ID, :P, 900, 5001, 0)",
            {{"ID", 700 + i}, {"P", 5.0 * i}});
    // RAISE(ABORT) is SQLite syntax: the DELETE statement fails with this text, which the second
    // dialog must carry. The inserts above are unaffected because the trigger fires on DELETE
    // alone.
    connection->execute(
        "CREATE TRIGGER KOVRA_VEN.TG_TESTE_RECUSA BEFORE DELETE ON KOVRA_VEN.ITEM_RECEPCAO_MATERIAL FOR EACH ROW "
        "BEGIN SELECT RAISE(ABORT, 'ORA-20999: recusado pelo banco'); END;",
        {});
    reception::TF_Recepcao_Produto_Detalhe_Material_Item m(s, 900, 5001, "PICANHA BOVINA");
    m.AbreLista();
    m.FormShow();
    ASSERT_TRUE(m.B_Exclui->isEnabled());
    ui::ScopedScriptedDialogs d;
    // The single answer confirms the question; the refusal then appears as the second text.
    d->answers = {ui::mrYes};
    m.B_Exclui->click();
    const auto textos = d->texts();
    ASSERT_EQ(textos.size(), 2u);
    EXPECT_EQ(textos[0], "Deseja excluir registro?");
    EXPECT_NE(textos[1].find("recusado pelo banco"), std::string::npos) << textos[1];
    EXPECT_EQ(*scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 900").number(),
              2);
    EXPECT_EQ(m.Q_Item_Recepcao->recordCount(), 2) << "the list still shows it";
    EXPECT_FALSE(s->inTransaction());
    EXPECT_EQ(m.lblPesoTotal->text(), "15,000");
}

} // namespace
} // namespace kovra::test
