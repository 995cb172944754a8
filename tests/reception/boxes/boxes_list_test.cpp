// The received-boxes list: order and totals, deleting one or several boxes (each its own
// transaction, the walk stopping at the first refusal), the pallet question, rights and the closed
// state read from the database, the destination change and the materials list.
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item_Altera.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"
#include "reception/reading/U_MensagemExpedicao.h"

#include "demo_database.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QItemSelectionModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Drives the real list window without a user: the global error handler and modal runner are
// replaced by recorders, and scripted dialogs answer the questions. Tests then compare the window
// with the tables, which they read through connection while the window works through the session
// s.
class BoxesList : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        // The connected user decides whether deleting is allowed. KOVRA has the right in the rows
        // below, so tests start with it unless they set another user before opening the window.
        sqlite::OracleDialect::setUser(*connection, "KOVRA");
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO,"
            " NUMERO_ROMANEIO) VALUES (9002, 1, 'C', 'R', 9902)");
        // The demo's reversal reception (802, hook 57) set aside.
        exec("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 802");
        // Hook 57 is put back as a bare row for product 1, so that a test can hang one of its own
        // boxes on it.
        exec("DELETE FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57");
        exec("INSERT INTO KOVRA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO) VALUES (57, 1)");
        // Three rows cover the cases of the right: KOVRA with 1, SUPERVISOR with 0, and OPERXA,
        // whose name matches OPER_A when that is read as a LIKE pattern.
        exec("DELETE FROM KOVRA_RH.FUNCIONARIO");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (1, 'KOVRA', 1)");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (2, 'OPERXA', 1)");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (3, 'SUPERVISOR', 0)");
        // Four boxes of product 1, 10 to 40 kg, 1 to 4 pieces: 7104 is the newest.
        for (int i = 1; i <= 4; ++i)
            exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_DESTINO_RECEPCAO_PRODUTO) VALUES (" +
                 std::to_string(7100 + i) + ", 9002, 1, '0000010" + std::to_string(i) + "', " + std::to_string(10 * i) +
                 ", " + std::to_string(i) + ", 1)");
        // Exceptions that reach the handler are kept in errors, so a test can assert that there
        // were none or look at the text.
        previousHandler = ui::setErrorHandler([this](const std::exception& e) { errors.push_back(e.what()); });
        // The scanned-box message: its text and whether it showed a box.
        previousRunner = ui::setModalRunner([this](QDialog& d) {
            if (auto* m = qobject_cast<TF_Mensagem_Expedicao*>(&d)) {
                mensagens.push_back(m->lblMensagem->text().toStdString());
                // Once true it stays true, so one message with a box is enough to show up at the
                // end of the test. A label holding just its "Código :" caption counts as no box.
                caixaMostrada = caixaMostrada || m->painelProduto[0]->text().trimmed() != "Código :";
                return 1;
            }
            // Other dialogs end at once with 0, the value of QDialog::Rejected, so that no test
            // waits for a user.
            return 0;
        });
    }
    // The window is destroyed while the recording error handler is still in place and before the
    // base class tears down the database it reads. Both hooks must be put back because their
    // lambdas hold this fixture's address.
    void TearDown() override
    {
        ui::setModalRunner(std::move(previousRunner));
        janela.reset();
        ui::setErrorHandler(previousHandler);
        DemoDatabase::TearDown();
    }

    void exec(const std::string& sql) { connection->execute(sql); }
    std::string valor(const std::string& sql) { return show(scalar(sql)); }
    // Gives the row count as text: "1" while the box exists, "0" once it is deleted.
    std::string existe(int item)
    {
        return valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = " +
                     std::to_string(item));
    }
    // Creates a pallet of product 1 in reception 9002 and puts one box on it. The pallet goes in
    // first, so the box points at an existing row. In these tests 'I' is an open pallet and 'C' a
    // closed one.
    void pallet(int id, const char* situacao, int item)
    {
        exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
             " VALUES (" +
             std::to_string(id) + ", '" + situacao + "', 1, 'R', 9002)");
        exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = " + std::to_string(id) +
             " WHERE ID_ITEM_RECEPCAO_PRODUTO = " + std::to_string(item));
    }

    // Opens the list on product 1 of reception 9002, calling AbreLista and then FormShow directly.
    // Rows, user and closed state that should count at opening must be set before this call. A
    // second call destroys the earlier window, so references taken from the first one end there.
    TF_Recepcao_Produto_Detalhe_Item& abre(const std::string& tipo = "C", SettingsRow parametros = {})
    {
        ListaCaixasRecepcao l;
        l.sessao = s;
        l.idRecepcao = 9002;
        l.sequencialProduto = 1;
        l.produto = "1 - PICANHA";
        l.tipoRecepcao = tipo;
        l.parametros = std::move(parametros);
        janela = std::make_unique<TF_Recepcao_Produto_Detalhe_Item>(l);
        janela->AbreLista();
        janela->FormShow();
        return *janela;
    }
    // The items in the list's order.
    std::vector<int> itens()
    {
        // Rows are read by index from 0. An item id without a number would come out as 0, which
        // matches none of the seeded boxes.
        auto& q = *janela->Q_Item_Recepcao;
        std::vector<int> out;
        out.reserve(static_cast<std::size_t>(q.recordCount()));
        for (int r = 0; r < q.recordCount(); ++r)
            out.push_back(
                static_cast<int>(q.valueAt(r, q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").index()).number().value_or(0)));
        return out;
    }
    // Makes the given box the current row of the list.
    void vaiPara(int item)
    {
        const auto lista = itens();
        const auto it = std::find(lista.begin(), lista.end(), item);
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on
        // with the row it had.
        ASSERT_NE(it, lista.end()) << item;
        // The position found counts from 0 and moveTo counts from 1: with 7104 at the head of the
        // list, index 0 becomes moveTo(1).
        janela->Q_Item_Recepcao->moveTo(static_cast<int>(it - lista.begin()) + 1);
    }
    // Selects grid rows, counted from 0 in the list's order. The Select flag adds to what is
    // already selected, so the rows pile up instead of replacing each other.
    void marca(std::initializer_list<int> linhas)
    {
        for (int r : linhas)
            janela->DBGrid1->selectionModel()->select(janela->DBGrid1->model()->index(r, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::shared_ptr<db::Session> s;
    // Held here and not in the test, so TearDown can choose when the window goes.
    std::unique_ptr<TF_Recepcao_Produto_Detalhe_Item> janela;
    ui::ErrorHandler previousHandler;
    ui::ModalRunner previousRunner;
    std::vector<std::string> errors;
    std::vector<std::string> mensagens;
    bool caixaMostrada = false;
};

// Box 7102 is neither newest nor oldest, so finding it at the head proves that its open pallet put
// it there. Closed pallet 42 gives 7103 no such lift.
TEST_F(BoxesList, OpenPalletFirstThenNewestFirstWithTotals)
{
    pallet(41, "I", 7102);
    pallet(42, "C", 7103);
    auto& w = abre();
    EXPECT_EQ(itens(), (std::vector<int>{7102, 7104, 7103, 7101}));
    auto& q = *w.Q_Item_Recepcao;
    q.first();
    EXPECT_EQ(show(q.fieldByName("SEQUENCIA").value()), "1");
    q.last();
    EXPECT_EQ(show(q.fieldByName("SEQUENCIA").value()), "4");
    // Four boxes weigh 10 + 20 + 30 + 40 = 100 kg and hold 1 + 2 + 3 + 4 = 10 pieces, so the means
    // are 100 / 4 = 25 per box and 100 / 10 = 10 per piece. Weights show three decimals after a
    // comma.
    EXPECT_EQ(w.lblQuantidadeCaixaTotal->text(), "4");
    EXPECT_EQ(w.lblQuantidadePcTotal->text(), "10");
    EXPECT_EQ(w.lblPesoTotal->text(), "100,000");
    EXPECT_EQ(w.lblPesoMedioCaixa->text(), "25,000");
    EXPECT_EQ(w.lblPesoMedioPeca->text(), "10,000");
    EXPECT_EQ(w.DBText1->text(), "1 - PICANHA");
}

TEST_F(BoxesList, ColumnsShownBySettings)
{
    // Two settings are on and the rest are absent from the row. The columns of lot and supplier
    // label stay hidden, so an absent setting counts as off.
    auto& w = abre("C", SettingsRow({{"UTILIZA_DATA_VALIDADE_RECEPCAO", db::Value(1)},
                                     {"SOLICITA_SIF_COMPRA_PRODUTOS", db::Value(1)}}));
    auto& q = *w.Q_Item_Recepcao;
    EXPECT_TRUE(q.fieldByName("DATA_VALIDADE").visible);
    EXPECT_FALSE(q.fieldByName("NUMERO_LOTE").visible);
    EXPECT_TRUE(q.fieldByName("SIF").visible);
    EXPECT_FALSE(q.fieldByName("ETIQUETA_FORNECEDOR").visible);
    EXPECT_FALSE(q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").visible);
    std::vector<std::string> colunas;
    colunas.reserve(static_cast<std::size_t>(w.DBGrid1->fieldCount()));
    for (int c = 0; c < w.DBGrid1->fieldCount(); ++c)
        colunas.push_back(w.DBGrid1->columnFieldName(c));
    // The grid must leave hidden fields out altogether and keep this order, so a new visible field
    // in the query has to be added here too.
    EXPECT_EQ(colunas, (std::vector<std::string>{"SEQUENCIA", "NUMERO_CAIXA", "PESO", "QUANTIDADE_CAIXA",
                                                 "QUANTIDADE_PC", "CODIGO_ALMOXARIFADO", "DATA_PRODUCAO",
                                                 "DATA_VALIDADE", "DESCRICAO_DESTINO", "SIF", "ID_PALLET"}));
    // This replaces the first window, so w and q may not be used from here on. The S.I.F setting
    // is the same as before; the reception type 'R' is what hides the column.
    auto& w2 = abre("R", SettingsRow({{"SOLICITA_SIF_COMPRA_PRODUTOS", db::Value(1)}}));
    EXPECT_FALSE(w2.Q_Item_Recepcao->fieldByName("SIF").visible) << "S.I.F only for a purchase";
}

TEST_F(BoxesList, ThreeSelectedWithAHookBoxSecondDeletesTheFirstAndStops)
{
    exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_GANCHEIRA = 57 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7103");
    auto& w = abre();
    ASSERT_EQ(itens(), (std::vector<int>{7104, 7103, 7102, 7101}));
    // Rows 0, 1 and 2 are 7104, 7103 and 7102, and the box on the hook is the middle one. That
    // gives one row before the refusal and one after it.
    marca({0, 1, 2});
    // Leaves a prepared box in the message's state without showing it. The text starts with the
    // number of box 7103, the one about to be refused, so stale data would be easy to take for the
    // right data.
    PreparaMensagemExpedicao("00000103"
                             "7891000100101"
                             "0010000"
                             "3"
                             "261217"
                             "01",
                             "0", 1, 0, 0, 0);
    ui::ScopedScriptedDialogs d;
    // One answer is enough: the question is asked once for the whole selection, not once for each
    // box.
    d->answers = {ui::mrYes};
    w.B_Exclui->click();
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(d->texts(), (std::vector<std::string>{"Deseja excluir todos os registros selecionados?"}));
    // A box read elsewhere and never shown must not appear beside this refusal.
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Esta Etiqueta pertence a Gancheira 57\n É Necessário Fazer o "
                                                   "Estorno da Etiqueta Gancheira."}));
    EXPECT_FALSE(caixaMostrada);
    // The first box is gone for good, since each row has its own transaction. The third was never
    // reached, though nothing was wrong with it.
    EXPECT_EQ(existe(7104), "0");
    EXPECT_EQ(existe(7103), "1");
    EXPECT_EQ(existe(7102), "1");
    EXPECT_EQ(itens(), (std::vector<int>{7103, 7102, 7101})) << "the list is read again";
    // Repainting must be on again even when the walk ends early, or the grid would stay frozen.
    EXPECT_TRUE(w.DBGrid1->updatesEnabled());
}

TEST_F(BoxesList, ClosedPalletYesReopensAndDeletesNoLeavesBoth)
{
    pallet(31, "C", 7104);
    auto& w = abre();
    {
        ui::ScopedScriptedDialogs d;
        // Answers are used in the order the questions come: yes to deleting, then no to reopening.
        // The no must leave both the box and the pallet as they were.
        d->answers = {ui::mrYes, ui::mrNo};
        w.B_Exclui->click();
        EXPECT_EQ(d->texts().size(), 2u);
        EXPECT_EQ(d->texts().back(), "Atenção! Esta operação irá reabrir o Pallet (31). Deseja reabrir ?");
        EXPECT_EQ(existe(7104), "1");
        EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "C");
    }
    // Puts the cursor back on 7104, so the second attempt does not depend on where the first one
    // left it.
    vaiPara(7104);
    ui::ScopedScriptedDialogs d;
    d->answers = {ui::mrYes, ui::mrYes};
    w.B_Exclui->click();
    EXPECT_EQ(existe(7104), "0");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "I");
}

TEST_F(BoxesList, NoToAReopenStopsTheWalk)
{
    pallet(31, "C", 7103);
    auto& w = abre();
    // The selected boxes are 7104, 7103 and 7102. The first is on no pallet and goes without a
    // further question; 7103 raises the reopen question, and its no also spares 7102.
    marca({0, 1, 2});
    ui::ScopedScriptedDialogs d;
    d->answers = {ui::mrYes, ui::mrNo};
    w.B_Exclui->click();
    EXPECT_EQ(existe(7104), "0");
    EXPECT_EQ(existe(7103), "1");
    EXPECT_EQ(existe(7102), "1");
    EXPECT_EQ(d->texts().size(), 2u) << "no further message after No";
}

TEST_F(BoxesList, ALaterOpenPalletRefusesNamingIt)
{
    pallet(31, "C", 7104);
    // Pallet 35 is open for the same product and reception and holds no box, so it leaves the
    // list's order alone. Reopening 31 beside it would give two open pallets, which is what the
    // refusal prevents.
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (35, 'I', 1, 'R', 9002)");
    auto& w = abre();
    vaiPara(7104);
    ui::ScopedScriptedDialogs d;
    // Just the first dialog is a question. The second is an error message, so no reopen is offered
    // when a later pallet is open.
    d->answers = {ui::mrYes};
    w.B_Exclui->click();
    ASSERT_EQ(d->shown.size(), 2u);
    EXPECT_EQ(d->shown[1].type, ui::MsgType::Error);
    EXPECT_EQ(d->shown[1].text, "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (35) iniciado. "
                                "Encerre ou Estorne o mesmo para prosseguir!");
    EXPECT_EQ(existe(7104), "1");
}

// With type 'X' the refusal comes before the confirmation: no question is recorded, and the
// message appears once although two rows are selected.
TEST_F(BoxesList, ExportReceptionDeletesNothing)
{
    auto& w = abre("X");
    marca({0, 1});
    ui::ScopedScriptedDialogs d;
    w.B_Exclui->click();
    EXPECT_TRUE(d->texts().empty());
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Não é possível excluir itens avulsos de Exportação!\nSe precisar "
                                                   "exclua a recepção e lance novamente."}));
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9002"), "4");
}

// One row of the rights table: the connected user, whether the reception is closed, and whether
// deleting should be enabled. nome becomes part of the test's name.
struct CasoDireito {
    const char* nome;
    const char* usuario;
    bool encerrada;
    bool exclui;
};

// Joins the list fixture with a parameter, so each case gets its own seeded database and window.
class BoxesRights : public BoxesList, public ::testing::WithParamInterface<CasoDireito> {};

// User and closed state are set before abre because the buttons take their state as the window
// opens. Button and menu entry must agree. Changing a box depends on the reception being open and
// not on the right.
TEST_P(BoxesRights, DeleteEnabledOnlyWithTheUsersOwnRightOnAnOpenReception)
{
    const auto& c = GetParam();
    sqlite::OracleDialect::setUser(*connection, c.usuario);
    if (c.encerrada)
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9002");
    auto& w = abre();
    EXPECT_EQ(w.B_Exclui->isEnabled(), c.exclui);
    EXPECT_EQ(w.Excluir1->isEnabled(), c.exclui);
    EXPECT_EQ(w.B_Altera->isEnabled(), !c.encerrada);
}

// OPER_A has no row and must not borrow the right of OPERXA. ClosedReception uses KOVRA, who has
// the right, so the closing date alone disables the button.
const CasoDireito kDireitos[] = {
    {"RightOne", "KOVRA", false, true},
    {"RightZero", "SUPERVISOR", false, false},
    {"NoRowButALikeLookAlike", "OPER_A", false, false},
    {"NoRow", "NINGUEM", false, false},
    {"ClosedReception", "KOVRA", true, false},
};

// GoogleTest builds test names from these, so each nome must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rights, BoxesRights, ::testing::ValuesIn(kDireitos),
                         [](const ::testing::TestParamInfo<CasoDireito>& c) { return std::string(c.param.nome); });

TEST_F(BoxesList, ClosedElsewhereAfterOpeningIsRefused)
{
    auto& w = abre();
    ASSERT_TRUE(w.B_Exclui->isEnabled());
    // The reception closes behind the open window, whose button is still enabled. The deletion
    // must therefore read the state again, after the confirmation, instead of relying on the
    // button.
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9002");
    ui::ScopedScriptedDialogs d;
    d->answers = {ui::mrYes};
    w.B_Exclui->click();
    EXPECT_EQ(d->texts().back(), "Recepção encerrada!");
    EXPECT_EQ(existe(7104), "1");
}

TEST_F(BoxesList, ADatabaseErrorReachesTheErrorWindowAndRollsItsRowBack)
{
    pallet(31, "C", 7103);
    // The trigger fails just the delete of 7103. By then the answer has already reopened pallet
    // 31, so there is something to roll back.
    exec("CREATE TRIGGER KOVRA_VEN.TG_TESTE_RECUSA BEFORE DELETE ON KOVRA_VEN.ITEM_RECEPCAO_PRODUTO FOR EACH ROW"
         " WHEN OLD.ID_ITEM_RECEPCAO_PRODUTO = 7103 BEGIN SELECT RAISE(ABORT, 'ORA-20999: recusado pelo banco'); END;");
    auto& w = abre();
    marca({0, 1, 2});
    ui::ScopedScriptedDialogs d;
    // The first yes confirms the deletion and the second allows pallet 31 to reopen.
    d->answers = {ui::mrYes, ui::mrYes};
    w.B_Exclui->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("recusado pelo banco"), std::string::npos);
    EXPECT_EQ(existe(7104), "0") << "the row before stays deleted";
    EXPECT_EQ(existe(7103), "1");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "C") << "its reopen rolled back";
    EXPECT_EQ(existe(7102), "1");
    // Three of four boxes remain in the list, so it is read again after an error as well.
    EXPECT_EQ(itens().size(), 3u);
}

TEST_F(BoxesList, DestinationChangeWritesOnlyAnActiveDestination)
{
    exec(
        "INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, ATIVO)"
        " VALUES (3, '03', 'INATIVO', 0)");
    auto& w = abre();
    auto destino = [&] {
        return valor("SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"
                     " WHERE ID_ITEM_RECEPCAO_PRODUTO = 7104");
    };
    // An inactive code, an unknown code and an empty one must end alike: no description, the same
    // message, nothing written. Each gets a fresh dialog, so no state carries over.
    for (const char* codigo : {"03", "ZZ", ""}) {
        TF_Recepcao_Produto_Detalhe_Item_Altera dialogo(s, "1 - PICANHA", *w.Q_Item_Recepcao);
        dialogo.DBEdit5->setText(codigo);
        // Called directly in place of the focus leaving the field; this is the step that looks up
        // the description.
        dialogo.DBEdit5Exit();
        EXPECT_EQ(dialogo.lblDestino->text(), "") << codigo;
        ui::ScopedScriptedDialogs d;
        EXPECT_FALSE(dialogo.Grava()) << codigo;
        EXPECT_EQ(d->texts(), (std::vector<std::string>{"ATENÇÃO! Destino não localizado. Por favor verifique."}));
        EXPECT_EQ(destino(), "1") << codigo;
    }
    TF_Recepcao_Produto_Detalhe_Item_Altera dialogo(s, "1 - PICANHA", *w.Q_Item_Recepcao);
    // The dialog takes its box from the query's current row, here the first one, 7104.
    EXPECT_EQ(dialogo.lblNumeroCaixa->text(), "00000104");
    dialogo.DBEdit5->setText("02");
    dialogo.DBEdit5Exit();
    EXPECT_EQ(dialogo.lblDestino->text(), "ESTOQUE CONGELADOS");
    EXPECT_TRUE(dialogo.Grava());
    EXPECT_EQ(destino(), "2");
    // Grava must end its own transaction, because the session is shared with the list.
    EXPECT_FALSE(s->inTransaction());
}

// F3 in the destination field and its button "b_Destino" search the active destinations; the
// chosen code goes to the field with its description, and is what the change writes.
TEST_F(BoxesList, TheDestinationSearchByF3OrItsButtonFillsTheField)
{
    exec(
        "INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO, ATIVO)"
        " VALUES (3, '03', 'INATIVO', 0)");
    auto& w = abre();
    std::vector<std::string> oferecidos;
    // Stands in for the user in the search window: notes the codes on offer, moves to "02" and
    // accepts. It replaces the fixture's runner and refers to oferecidos, a local, so it must be
    // taken out before the test ends.
    const auto anterior = ui::setModalRunner([&](QDialog& d) {
        auto* p = qobject_cast<forms::TF_PesquisaGlobal5*>(&d);
        if (!p)
            return 0;
        db::Query* q = p->DBGrid1->dataSource() ? p->DBGrid1->dataSource()->dataSet() : nullptr;
        if (!q)
            return int(QDialog::Rejected);
        oferecidos.clear();
        for (q->first(); !q->eof(); q->next())
            oferecidos.push_back(q->fields()[1]->asString());
        // The accepted row is the one the query stands on, so locate has to succeed before the
        // dialog is accepted.
        return q->locate("Código", db::Value(std::string("02"))) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    for (const bool porTecla : {true, false}) {
        SCOPED_TRACE(porTecla ? "F3" : "b_Destino");
        TF_Recepcao_Produto_Detalhe_Item_Altera dialogo(s, "1 - PICANHA", *w.Q_Item_Recepcao);
        dialogo.show();
        dialogo.activateWindow();
        // F3 goes to the field through the focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
        dialogo.DBEdit5->setFocus();
        if (porTecla)
            QTest::keyClick(dialogo.DBEdit5, Qt::Key_F3);
        else
            dialogo.b_Destino->click();
        EXPECT_EQ(dialogo.DBEdit5->text(), "02");
        EXPECT_EQ(dialogo.lblDestino->text(), "ESTOQUE CONGELADOS");
        EXPECT_EQ(std::count(oferecidos.begin(), oferecidos.end(), "03"), 0) << "no inactive destination";
        EXPECT_TRUE(dialogo.Grava());
        EXPECT_EQ(valor("SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"
                        " WHERE ID_ITEM_RECEPCAO_PRODUTO = 7104"),
                  "2");
        // Back to destination 1, so that the button's pass has to write the 2 itself and cannot
        // pass on what F3 left behind.
        exec(
            "UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_DESTINO_RECEPCAO_PRODUTO = 1 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7104");
    }
    ui::setModalRunner(anterior);
}

TEST_F(BoxesList, MaterialsListDeletesTheCurrentWeighingCommitted)
{
    // Weights are 2, 4 and 6 kg: total 12, mean 12 / 3 = 4.
    for (int i = 1; i <= 3; ++i)
        exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO,"
             " CODIGO_MATERIAL, QUANTIDADE) VALUES (" +
             std::to_string(800 + i) + ", " + std::to_string(i * 2) + ", 9002, 5, 1)");
    TF_Recepcao_Produto_Detalhe_Material_Item m(s, 9002, 5, "SAL");
    m.AbreLista();
    m.FormShow();
    EXPECT_TRUE(m.B_Exclui->isEnabled());
    EXPECT_EQ(m.lblPesoTotal->text(), "12,000");
    EXPECT_EQ(m.lblPesoMedio->text(), "4,000");
    // moveTo counts from 1, so this is the second weighing, 802, with 4 kg.
    m.Q_Item_Recepcao->moveTo(2);
    {
        ui::ScopedScriptedDialogs d;
        // A no must leave all three weighings in place.
        d->answers = {ui::mrNo};
        m.B_Exclui->click();
    }
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 9002"), "3");
    ui::ScopedScriptedDialogs d;
    d->answers = {ui::mrYes};
    m.B_Exclui->click();
    EXPECT_EQ(d->texts(), (std::vector<std::string>{"Deseja excluir registro?"}));
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_ITEM_RECEPCAO_MATERIAL = 802"),
              "0");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 9002"), "2");
    EXPECT_FALSE(s->inTransaction());
    // The total is worked out again after the deletion: 2 + 6 = 8.
    EXPECT_EQ(m.lblPesoTotal->text(), "8,000");

    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9002");
    // FormShow reads the closed state again, so the same window loses its delete button once the
    // reception is closed.
    m.FormShow();
    EXPECT_FALSE(m.B_Exclui->isEnabled());
}

} // namespace
