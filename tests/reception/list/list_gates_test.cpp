// The reception list's gates: what it opens, how, and what it refuses to delete.
#include "list_fixture.h"

#include "platform/db/clock.h"
#include "reception/closing/reception_post_rules.h"

using namespace kovra;
using namespace kovra::test;
using reception::TF_Recepcao_Produto;

namespace {

// Drives the list window through its own buttons and checks which receptions it shows, how it
// opens them and which deletes it refuses. Rows are written through the fixture's second
// connection, so they look like another station's work; changing one after the list has loaded
// makes its copy stale. A test then locates a row, because the buttons act on the current record,
// and clicks. Each opening reaches a FakeDetail, which logs its state and context in openings
// before running the test's callback, while scripted dialogs, captured errors and the
// authenticator record what the operator would have been shown or asked.
bool locate(TF_Recepcao_Produto& w, int id) { return w.MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id)); }

// The receptions of the tests (ids below 200) that the list shows, in its order; the demo plant's own
// receptions are left out.
std::vector<int> mine(TF_Recepcao_Produto& w)
{
    std::vector<int> ids;
    db::Field& id = w.MainTable->fieldByName("ID_RECEPCAO_PRODUTO");
    // Walks the rows by index, so the result keeps the list's order, which the tests compare. An
    // id that yields no number is skipped, and the demo's reception 800 falls outside the limit of
    // 200.
    for (int r = 0; r < w.MainTable->recordCount(); ++r)
        if (auto n = w.MainTable->valueAt(r, id.index()).number(); n && *n < 200)
            ids.push_back(static_cast<int>(*n));
    return ids;
}

TEST_F(ReceptionList, ListsTheSelectedCompanyAndTypeByState)
{
    // Each of the other three differs from reception 10 in one respect: 11 is closed, 12 has
    // another type and 13 another company. A filter that stopped working would let exactly one of
    // them through.
    addReception(10, "E", "L");
    addReception(11, "E", "L", true);
    addReception(12, "C", "L");
    addReception(13, "E", "L", false, 2);
    auto w = showList();
    EXPECT_EQ(mine(*w), (std::vector<int>{10})); // open ones of company 1, type E
    ASSERT_TRUE(locate(*w, 10));
    EXPECT_EQ(w->MainTable->fieldByName("Descrição Tipo Recepção").asString(), "Transferência Produto");
    EXPECT_EQ(w->MainTable->fieldByName("Nome Entidade").asString(), "FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA");
    w->cbEncerrados->click();
    EXPECT_EQ(mine(*w), (std::vector<int>{11, 10})); // newest first
    ASSERT_TRUE(locate(*w, 11));
    EXPECT_EQ(w->B_Encerra->text(), "Desfaz En&cerrar");
    ASSERT_TRUE(locate(*w, 10));
    EXPECT_EQ(w->B_Encerra->text(), "En&cerrar");
    EXPECT_EQ(w->Encerrar1->text(), "Encerrar");
    // The clicks toggle. Both states are ticked at this point, so these two untick open and then
    // closed, leaving none; the click after the empty check ticks open again, which the type C
    // listing needs.
    w->cbAbertos->click();
    w->cbEncerrados->click();
    EXPECT_TRUE(w->MainTable->isEmpty()); // no state ticked: nothing
    w->cbAbertos->click();
    w->SelecionaTipo("C");
    EXPECT_EQ(mine(*w), (std::vector<int>{12}));
    // An open reception is not printed; its divergence report is offered; it may be closed.
    EXPECT_FALSE(w->B_Imprime->isEnabled());
    EXPECT_TRUE(w->B_RelDivergencias->isEnabled());
    EXPECT_TRUE(w->B_Encerra->isEnabled());
}

TEST_F(ReceptionList, ClosedElsewhereAfterLoadingOpensReadOnly)
{
    addReception(20, "E", "L");
    auto w = showList();
    ASSERT_TRUE(locate(*w, 20));
    ASSERT_TRUE(w->MainTable->fieldByName("Data Encerramento").isNull()); // the list still sees it open
    // Closes the reception behind the list's back. The row in memory still has no closing date, so
    // only a fresh read of the stored one on the click can lead to the read-only opening.
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 20");
    ui::ScopedScriptedDialogs script;
    w->B_Altera->click();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].state, db::DataSetState::Browse);
    EXPECT_FALSE(openings[0].canSave);
    EXPECT_TRUE(openings[0].encerrou);
    EXPECT_TRUE(w->Encerrou);
    // The operator is told once why the window is read-only; this is a notice, not a question, and
    // no password is asked for.
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_EQ(script->shown[0].text, reception::kMsgRecepcaoEncerrada);
    EXPECT_EQ(script->shown[0].caption, ".:: Informação ::.");
    EXPECT_EQ(script->shown[0].type, ui::MsgType::Information);
    EXPECT_TRUE(auth->asked.empty());
}

TEST_F(ReceptionList, OpenReaderOrScaleReceptionOpensForChangeWithoutPassword)
{
    addReception(30, "E", "L");
    addReception(31, "E", "B");
    auto w = showList();
    // The second locate is needed because the first opening leaves the list on reception 30; each
    // click must add one entry to openings.
    for (int id : {30, 31}) {
        ASSERT_TRUE(locate(*w, id));
        w->B_Altera->click();
    }
    ASSERT_EQ(openings.size(), 2u);
    for (const auto& o : openings) {
        EXPECT_EQ(o.state, db::DataSetState::Edit);
        EXPECT_FALSE(o.loginConfirmado);
        EXPECT_FALSE(o.encerrou);
    }
    // With no scripted answers the authenticator would say no, but the empty record shows more: it
    // was not consulted at all.
    EXPECT_TRUE(auth->asked.empty());
}

TEST_F(ReceptionList, DeleteRereadsTheStoredClosingDate)
{
    addReception(40, "E", "L");
    auto w = showList();
    ASSERT_TRUE(locate(*w, 40));
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 40");
    ui::ScopedScriptedDialogs script;
    script->answers = {ui::mrYes};
    w->B_Exclui->click();
    // The order matters: the operator confirms first, and the stored closing date is what stops
    // the delete afterwards, since the loaded row still looks open.
    EXPECT_EQ(script->texts(), (std::vector<std::string>{"Deseja excluir registro?", reception::kMsgExcluirEncerrada}));
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 40")), "1");
    EXPECT_TRUE(locate(*w, 40)); // still listed
}

TEST_F(ReceptionList, DeleteOfAReceptionWithItemsIsRefusedByTheDatabase)
{
    addReception(50, "E", "L");
    addReception(51, "E", "L");
    other->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                   "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (5000, 50, '00009999', 101, 20, 1)");
    auto w = showList();
    CapturedErrors errors;
    ui::ScopedScriptedDialogs script;
    // One yes for each of the two deletes below. The first passes the window's own question and is
    // stopped only by the database, whose error arrives in errors instead of a dialog.
    script->answers = {ui::mrYes, ui::mrYes};
    ASSERT_TRUE(locate(*w, 50));
    w->B_Exclui->click();
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_NE(errors.texts[0].find("ORA-20150: Não é permitido excluir uma recepção com itens recebidos!"),
              std::string::npos)
        << errors.texts[0];
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 50")), "1");
    // The test does not insert this lot row itself. It must outlast the refusal, so a refused
    // delete may not leave part of its work behind.
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 50")), "1");
    EXPECT_TRUE(locate(*w, 50)); // back in the list

    // An empty open one goes.
    ASSERT_TRUE(locate(*w, 51));
    w->B_Exclui->click();
    // The count is cumulative: still 1 means the second delete raised no error of its own.
    EXPECT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 51")), "0");
    EXPECT_FALSE(locate(*w, 51));
}

TEST_F(ReceptionList, StockReturnsOpenLikeEveryTypeAndWithoutAFactoryNothingOpens)
{
    addReception(60, "N", "L");
    addReception(61, "E", "L");
    auto w = showList("N");
    ASSERT_EQ(mine(*w), (std::vector<int>{60}));
    ASSERT_TRUE(locate(*w, 60));
    EXPECT_TRUE(w->B_Novo->isEnabled());
    EXPECT_TRUE(w->B_Altera->isEnabled());
    EXPECT_TRUE(w->Novo1->isEnabled());
    EXPECT_TRUE(w->Altera1->isEnabled());
    EXPECT_TRUE(w->B_Exclui->isEnabled());
    w->SelecionaTipo("E");
    EXPECT_TRUE(w->B_Novo->isEnabled());
    EXPECT_TRUE(w->B_Altera->isEnabled());

    // No factory at all: nothing opens.
    reception::ReceptionServices s;
    TF_Recepcao_Produto semFabrica(s, nullptr);
    semFabrica.show();
    QApplication::processEvents();
    // Rows must be present, otherwise the disabled change button could be put down to an empty
    // list rather than to the absent factory.
    ASSERT_FALSE(semFabrica.MainTable->isEmpty());
    EXPECT_FALSE(semFabrica.B_Novo->isEnabled());
    EXPECT_FALSE(semFabrica.B_Altera->isEnabled());
    semFabrica.B_Altera->click();
    EXPECT_TRUE(openings.empty());
}

TEST_F(ReceptionList, ARefusedDeleteKeepsTheGatesOfTheType)
{
    addReception(65, "N", "L");
    other->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                   "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (6500, 65, '00006500', 101, 20, 1)");
    auto w = showList("N");
    ASSERT_TRUE(locate(*w, 65)); // the demo has stock returns of its own
    CapturedErrors errors;
    ui::ScopedScriptedDialogs script;
    script->answers = {ui::mrYes};
    w->B_Exclui->click();
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_TRUE(locate(*w, 65));
    // The failed delete puts the row back and the buttons are set again on the way; they must end
    // as they were for this type, not stay disabled.
    EXPECT_TRUE(w->B_Novo->isEnabled());
    EXPECT_TRUE(w->B_Altera->isEnabled());
}

TEST_F(ReceptionList, TheContextCarriesTheReceptionsOwnCompany)
{
    // The session works on company 2; the list is switched to company 1, whose reception opens.
    base->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(2); END;");
    // Turns on the company part of the label prefix, which is expected below as 001 for company 1.
    // It is set before the list opens a reception, since the context is filled by then.
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA SET IMPRIME_EMPRESA = 1 WHERE CODIGO_EMPRESA = 1");
    addReception(70, "E", "L", false, 1);
    auto w = showList();
    // The list starts on the session's company, so SET_EMPRESA has to run before showList.
    // Reception 70 belongs to company 1 and stays hidden until the selection changes and the grid
    // is reloaded.
    EXPECT_EQ(w->EmpresaSelecionada(), 2);
    EXPECT_TRUE(mine(*w).empty());
    w->SelecionaEmpresa(1);
    w->AtualizaGrid();
    ASSERT_TRUE(locate(*w, 70));
    w->B_Altera->click();
    ASSERT_EQ(openings.size(), 1u);
    // The session is still on company 2, so a context built from it would give 2 here and the
    // wrong parameters below.
    EXPECT_EQ(openings[0].codigoEmpresa, 1);
    EXPECT_EQ(openings[0].idRecepcao, 70);
    EXPECT_EQ(openings[0].prefixo, "001");
    EXPECT_EQ(openings[0].parametrosVen.number("CODIGO_EMPRESA"), 1);
    EXPECT_EQ(openings[0].parametrosVen.number("ALMOXARIFADO_PADRAO_RECEPCAO"), 10);
}

TEST_F(ReceptionList, NewReceptionGetsItsDefaultsAndIsWritten)
{
    // The new reception should take its document type from this setting; the callback never fills
    // it, yet the stored row must hold R.
    connection->execute("UPDATE KOVRA.CONFIG_KOVRA SET TIPO_DOCUMENTO_RECEPCAO = 'R'");
    db::ScopedClock clock([] { return 46006.75; }); // 17/12/2025 18:00
    std::int64_t novo = 0;
    auto w = showList("C", [&novo](FakeDetail& d) {
        // The callback runs while the detail window is open, after its state has been logged. The
        // key is already there before Grava, and the stored row is compared with it later.
        novo = d.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asInteger();
        d.MainTable->fieldByName("Código Entidade").setAsInteger(2002);
        d.MainTable->fieldByName("Código Almoxarifado").setAsInteger(10);
        d.MainTable->fieldByName("Ano Ordem Compra").setAsInteger(2025);
        d.MainTable->fieldByName("Número Ordem Compra").setAsInteger(77);
        d.MainTable->fieldByName("NUMERO_ROMANEIO").setAsInteger(800); // the document its kind asks for
        d.Grava();
    });
    w->B_Novo->click();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].state, db::DataSetState::Insert);
    EXPECT_EQ(openings[0].codigoEmpresa, 1);
    auto row = connection->execute(
        "SELECT ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO, FORMA_ENTRADA, ORIGEM, CODIGO_EMPRESA, ID_ENTIDADE, "
        "DATA_RECEPCAO, USUARIO_INICIO, TIPO_DOCUMENTO, CODIGO_ALMOXARIFADO, HORA_INICIO, ANO_ORDEM_COMPRA "
        "FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE NUMERO_ORDEM_COMPRA = 77");
    // The row is found by order number 77, which the callback entered, and not by its key, so the
    // key can be checked independently.
    ASSERT_EQ(row.rows.size(), 1u);
    const auto& r = row.rows[0];
    EXPECT_GT(novo, 0); // from SQ_RECEPCAO_PRODUTO
    EXPECT_EQ(show(r[0]), std::to_string(novo));
    EXPECT_EQ(show(r[1]), "C");
    EXPECT_EQ(show(r[2]), "L");
    EXPECT_EQ(show(r[3]), "M");
    EXPECT_EQ(show(r[4]), "1");
    EXPECT_EQ(show(r[5]), "1"); // the entity of code 2002
    // The same clock reading of 46006.75 is stored in two ways: the reception date drops the
    // fraction and keeps 46006, while the start time further down keeps the .75.
    EXPECT_EQ(show(r[6]), "date:46006");
    EXPECT_EQ(show(r[7]), "KOVRA");
    EXPECT_EQ(show(r[8]), "R");
    EXPECT_EQ(show(r[9]), "10");
    EXPECT_EQ(show(r[10]), "date:46006.75");
    EXPECT_EQ(show(r[11]), "2025");
    ASSERT_TRUE(locate(*w, static_cast<int>(novo)));
    EXPECT_EQ(w->MainTable->fieldByName("Descrição Tipo Recepção").asString(), "Compra de Produtos");
    EXPECT_EQ(w->MainTable->fieldByName("Ordem Compra").asString(), "2025-77");
}

TEST_F(ReceptionList, PeriodFiltersByReceptionDateEmptyEditsBeingToday)
{
    addReception(95, "E", "L");                    // received 15/12/2026
    db::ScopedClock clock([] { return 46008.5; }); // 17/12/2025
    auto w = showList();
    ASSERT_EQ(mine(*w), (std::vector<int>{95}));
    // Ticking the period enables the edits but leaves them empty, so the reload falls back on the
    // clock's day, 46008, and reception 95, dated a year later, drops out.
    w->cbPeriodo->click();
    EXPECT_TRUE(w->cxDateEdit1->isEnabled());
    w->AtualizaGrid();
    EXPECT_TRUE(mine(*w).empty()); // today only
    w->cxDateEdit1->setText("01/12/2026");
    w->cxDateEdit2->setText("31/12/2026");
    w->AtualizaGrid();
    EXPECT_EQ(mine(*w), (std::vector<int>{95}));
    // The upper limit now falls one day before the reception date of 15/12/2026, so the row must
    // go although the lower limit still admits it.
    w->cxDateEdit2->setText("14/12/2026");
    w->AtualizaGrid();
    EXPECT_TRUE(mine(*w).empty());
    w->cbPeriodo->click(); // off: edits cleared and disabled, no period
    // The slashes are removed first because a cleared date edit may still show its separators.
    EXPECT_TRUE(w->cxDateEdit1->text().remove('/').trimmed().isEmpty());
    EXPECT_FALSE(w->cxDateEdit2->isEnabled());
    w->AtualizaGrid();
    EXPECT_EQ(mine(*w), (std::vector<int>{95}));
}

TEST_F(ReceptionList, RowColours)
{
    using reception::CorLinha;
    // Blue needs all three flags off. The first alone gives black, and adding either the second or
    // the third turns it green, so those two outrank the first.
    EXPECT_EQ(reception::CorDaLinha(false, false, false), CorLinha::Azul);
    EXPECT_EQ(reception::CorDaLinha(true, false, false), CorLinha::Preto);
    EXPECT_EQ(reception::CorDaLinha(true, false, true), CorLinha::Verde);
    EXPECT_EQ(reception::CorDaLinha(true, true, false), CorLinha::Verde);
}

} // namespace
