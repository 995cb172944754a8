// Closing and reopening from the list against a loopback responder: what is written, what the
// outside service and the ERP are told, and what the log keeps.
#include "closing_fixture.h"

#include "reception/closing/reception_post_rules.h"

using namespace kovra;
using namespace kovra::test;
using reception::MensagemDivergenciasPendentes;
using reception::MensagemPalletsAbertos;

namespace {

// Adds nothing to the fixture, so a test here begins with reception 9300 open, pallet 9301 in
// situation 'I' and the recorders of the ERP and the responder empty. A test prepares rows through
// the second connection, builds the list with mostraLista, presses the button with clica, and then
// compares the shown texts, the stored columns, the ERP calls, the requests and the log. The
// recorders are not cleared between clicks, so the expected lists grow with every attempt that
// reaches them.
class Closing : public ClosingFixture {};

TEST_F(Closing, ClosesReopensAndClosesAgainEachTimeToldAndLogged)
{
    mostraLista();
    EXPECT_EQ(lista->B_Encerra->text(), "En&cerrar");
    EXPECT_EQ(clica(), (std::vector<std::string>{reception::kMsgConfirmaEncerramento, MensagemPalletsAbertos({9301})}));
    EXPECT_TRUE(fechada());
    EXPECT_NE(armazenado("USUARIO_ENCERRAMENTO"), "<null>");
    // The closing also closes the reception's open pallet: 9301 goes from 'I' to 'C'. Later
    // closings in these tests therefore ask for the confirmation alone.
    EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 9301")), "C");
    EXPECT_EQ(erp, (std::vector<std::string>{"9300|I"}));
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert"}));
    EXPECT_FALSE(lista->MainTable->updatesPending());
    EXPECT_EQ(lista->B_Encerra->text(), "Desfaz En&cerrar") << "the list shows the reception closed";

    // Reopening: printed once, so the reopening has something to clear.
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET IMPRESSO = 1 WHERE ID_RECEPCAO_PRODUTO = 9300");
    // A new list is built because the one on screen was loaded before IMPRESSO was changed through
    // the other connection.
    mostraLista();
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{reception::kMsgConfirmaDesfazer}));
    EXPECT_FALSE(fechada());
    EXPECT_EQ(armazenado("USUARIO_ENCERRAMENTO"), "<null>");
    EXPECT_NE(armazenado("DATA_DESFAZ_ENCERRAMENTO"), "<null>");
    EXPECT_NE(armazenado("USUARIO_DESFAZ_ENCERRAMENTO"), "<null>");
    EXPECT_EQ(armazenado("IMPRESSO"), "0");
    EXPECT_EQ(erp, (std::vector<std::string>{"9300|I", "9300|D"}));

    // Closed again: the reopening stamps go.
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{reception::kMsgConfirmaEncerramento}));
    EXPECT_TRUE(fechada());
    EXPECT_EQ(armazenado("DATA_DESFAZ_ENCERRAMENTO"), "<null>");
    // The operations cover the whole test: the first closing, the reopening and the second
    // closing, one request per click.
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert", "delete", "insert"}));
    // The fourth field is 0 and the fifth "-" in these rows: a publication that went through
    // leaves nothing to resolve and no row that resolved it.
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9300|Integração Concluida|0|-",
                                                "EXCLUSÃO|9300|Integração Concluida|0|-",
                                                "INCLUSÃO|9300|Integração Concluida|0|-"}));
    // The flag lives in the fixture and is only ever raised, never lowered, by the wrapper that
    // mostraLista puts round the publication. One check here thus covers the three publications,
    // although two lists were used.
    EXPECT_FALSE(transacaoAbertaAoPublicar) << "nothing may be held open in the database while the service is asked";
    EXPECT_TRUE(openings.empty()) << "closing opens no detail window";
}

// Each stop: the operator's answers, how the plant was prepared, what was shown; nothing of the
// closing is written and nothing is sent.
struct Parada {
    const char* nome;
    // Taken in the order the questions appear. A case gives no more answers than it has questions:
    // NoToThePallets needs yes, then no.
    std::deque<int> respostas;
    // Runs before the list is built, so the list loads the prepared rows. Left empty, the case
    // uses the plant as the fixture made it.
    std::function<void(ClosingFixture&)> prepara;
    std::vector<std::string> textos; // what the operator was shown, in order
    // Tells how far the closing got: 'I' when it stopped before the pallets were closed, 'C' when
    // it stopped later. Closing the pallets is not undone by a later stop.
    const char* pallet;              // the pallet's situation afterwards
    // The fixture's procedure records a call before it refuses it, so TheErpSaysNo expects
    // "9300|I" here although the closing stopped. The other cases stop before the ERP is reached.
    std::vector<std::string> erp;    // the ERP calls
    // Last and with a default, so that a case on reception 9300 can leave it out of its
    // initializer.
    int recepcao = kRecepcaoFechavel;
};
// GoogleTest finds this overload by the type and prints the case's name in a failure instead of
// the bytes of the struct.
void PrintTo(const Parada& p, std::ostream* os) { *os << p.nome; }

class ClosingStops : public ClosingFixture, public testing::WithParamInterface<Parada> {};

TEST_P(ClosingStops, WriteNothingAndSendNothing)
{
    const Parada& p = GetParam();
    std::vector<std::string> janelas;
    // The fixture hands over modal windows other than the large messages, then rejects them. The
    // divergence window is therefore dismissed with nothing justified. The lambda refers to a
    // local of this body and must not be called after it ends.
    aoMostrar = [&](QDialog& d) { janelas.push_back(d.windowTitle().toStdString()); };
    // Must come before mostraLista: a change made afterwards would not be in the row the list has
    // loaded.
    if (p.prepara)
        p.prepara(*this);
    mostraLista(p.recepcao);
    EXPECT_EQ(clica(p.respostas), p.textos);
    EXPECT_FALSE(fechada(p.recepcao));
    EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 9301")), p.pallet);
    EXPECT_EQ(erp, p.erp);
    EXPECT_TRUE(responder.requests().empty());
    EXPECT_TRUE(logs().empty());
    // The stop must also leave the list's own data set as it was: no update waiting, not in edit,
    // and no closing date in the current row. A date left there could be written by a later post
    // even though the database still shows the reception open.
    EXPECT_FALSE(lista->MainTable->updatesPending());
    EXPECT_EQ(lista->MainTable->state(), db::DataSetState::Browse);
    EXPECT_TRUE(lista->MainTable->fieldByName("Data Encerramento").isNull());
    EXPECT_TRUE(openings.empty()) << "the detail window is never shown";
    // Converted to std::string because nome is a char pointer, and == on two pointers would
    // compare addresses rather than text. The window title is checked for this case alone.
    if (std::string(p.nome) == "UnjustifiedDivergences") {
        EXPECT_EQ(janelas, (std::vector<std::string>{"Inconsistências Recepção Produto"}));
    }
}

const std::string kConfirma = reception::kMsgConfirmaEncerramento;
// The pallet question follows the confirmation, so the expected texts put this one second. Cases
// that stop at the confirmation, or whose reception has no open pallet, leave it out.
const std::string kPallets = MensagemPalletsAbertos({9301});

// A case lists name, answers, preparation, texts, pallet situation, ERP calls and, if not 9300,
// the reception. The name becomes part of the test's name, so GoogleTest requires it to be unique
// and made of letters, digits or underscores. The six pending divergences of the shipping list
// case are its four unread boxes plus its two unannounced ones.
INSTANTIATE_TEST_SUITE_P(
    Stops, ClosingStops,
    testing::Values(
        Parada{"NoToTheConfirmation", {ui::mrNo}, {}, {kConfirma}, "I", {}},
        Parada{"NoToThePallets", {ui::mrYes, ui::mrNo}, {}, {kConfirma, kPallets}, "I", {}},
        Parada{"UnjustifiedDivergences",
               {ui::mrYes, ui::mrYes},
               [](ClosingFixture& f) {
                   // Shipping list 800: four announced boxes not read, two read that were not announced.
                   f.other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'R', NUMERO_ROMANEIO = 800"
                                    " WHERE ID_RECEPCAO_PRODUTO = 9300");
               },
               {kConfirma, kPallets, MensagemDivergenciasPendentes(6)},
               "C",
               {}},
        Parada{
            "IncompleteLabels",
            {ui::mrYes, ui::mrYes},
            [](ClosingFixture& f) {
                f.other->execute(
                    "UPDATE KOVRA_VEN.PRODUTO SET UTILIZA_ATUALIZACAO_ETQ_RECP = 1 WHERE SEQUENCIAL_PRODUTO = 101");
                // One incomplete box is enough: 93001 carries the same product and is left as it
                // was, yet the closing stops.
                f.other->execute(
                    "UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET INCOMPLETA = 1 WHERE ID_ITEM_RECEPCAO_PRODUTO = 93002");
            },
            {kConfirma, kPallets, reception::kMsgEtiquetasIncompletas},
            "C",
            {}},
        Parada{"AFailingRuleNeverReachesTheErp",
               {ui::mrYes, ui::mrYes},
               [](ClosingFixture& f) {
                   // The expected ERP list is empty while the pallet is 'C': this rule is checked
                   // after the pallets are closed and before the procedure is called.
                   f.other->execute("UPDATE KOVRA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 1");
               },
               {kConfirma, kPallets, reception::kMsgEntidadeInativa},
               "C",
               {}},
        Parada{"TheErpSaysNo",
               {ui::mrYes, ui::mrYes},
               [](ClosingFixture& f) { f.erpAceita = false; },
               {kConfirma, kPallets, "ORA-20901: ERP indisponível."},
               "C",
               {"9300|I"}},
        // The rules of the reception's own data, the detail window never shown.
        Parada{"PurchaseOrderOfItsCompany",
               {ui::mrYes, ui::mrYes},
               [](ClosingFixture& f) {
                   f.other->execute(
                       "UPDATE KOVRA_VEN.PARAMETROS SET OBRIGATORIO_ORDEM_COMPRA = 1 WHERE CODIGO_EMPRESA = 1");
               },
               {kConfirma, kPallets, reception::kMsgOrdemCompraObrigatoria},
               "C",
               {}},
        Parada{"WarehouseOfItsItems",
               {ui::mrYes, ui::mrYes},
               [](ClosingFixture& f) {
                   // The two boxes keep warehouse 10 on their own rows; the reception's empty
                   // warehouse still stops the closing.
                   f.other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET CODIGO_ALMOXARIFADO = NULL"
                                    " WHERE ID_RECEPCAO_PRODUTO = 9300");
               },
               {kConfirma, kPallets, reception::kMsgAlmoxarifadoObrigatorio},
               "C",
               {}},
        Parada{"WarehouseOfItsWindowLayout",
               {ui::mrYes},
               [](ClosingFixture& f) {
                   // Reception 9310 gets neither box nor pallet, so the pallet question is not
                   // asked and one answer is enough. The pallet checked afterwards is still 9301,
                   // which belongs to 9300 and must stay 'I'.
                   f.addReception(9310, "E", "L");
                   f.other->execute(
                       "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'P', CODIGO_ALMOXARIFADO = NULL"
                       " WHERE ID_RECEPCAO_PRODUTO = 9310");
               },
               {kConfirma, reception::kMsgInformeAlmoxarifado},
               "I",
               {},
               9310}),
    [](const testing::TestParamInfo<Parada>& i) { return std::string(i.param.nome); });

TEST_F(Closing, ARefusedPublicationLeavesItOpenAndTheNextClosingResolvesIt)
{
    // The script holds this by reference, so assigning 200 later changes the replies without
    // installing another script.
    int status = 500;
    responder.setScript([&](const host::WebhookRequest&) {
        return status == 200 ? host::WebhookReply::answer(200, R"({"status":"OK","message":"Recebido"})")
                             : host::WebhookReply::answer(status, "indisponível");
    });
    mostraLista();
    EXPECT_EQ(clica(),
              (std::vector<std::string>{kConfirma, kPallets, "Erro ao comunicar com o WebHooks \rindisponível"}));
    // The closing is written before the service is asked, so an open reception here means that the
    // refusal took back a write already made.
    EXPECT_FALSE(fechada());
    EXPECT_FALSE(lista->MainTable->updatesPending());
    // A 500 reply is logged as pending on the server's side, with 1 for still to be resolved and
    // no resolving row yet.
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9300|Integração Pendente (Servidor)|1|-"}));

    status = 200;
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{kConfirma})) << "the pallet was closed the first time";
    EXPECT_TRUE(fechada());
    // The first row changes from "1|-" to "0|2": it no longer needs resolving, and 2 is the id of
    // the second row, whose publication went through. Its situation text keeps the record of the
    // failure.
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9300|Integração Pendente (Servidor)|0|2",
                                                "INCLUSÃO|9300|Integração Concluida|0|-"}));
    // The ERP was told at the first attempt too: it comes before the service.
    EXPECT_EQ(erp, (std::vector<std::string>{"9300|I", "9300|I"}));
}

// A closing is written before the service hears of it: a failing write tells it nothing. A
// reopening is told first: its failing write tells the service the closing again at once.
TEST_F(Closing, AFailingWriteLeavesTheServiceAsThePlantStands)
{
    // Replaces the trigger that makes updates of the reception table fail while the condition
    // holds; an empty condition just removes it. The drop comes first because the name is fixed
    // and a second CREATE would fail. It runs as native SQLite, hence the double underscore in the
    // table name. RAISE(ABORT) undoes the failing statement and passes its text on as the error.
    auto falha = [&](const std::string& quando) {
        connection->executeNative("DROP TRIGGER IF EXISTS TG_TESTE_FALHA");
        if (!quando.empty())
            connection->executeNative("CREATE TRIGGER TG_TESTE_FALHA BEFORE UPDATE ON KOVRA_VEN__RECEPCAO_PRODUTO "
                                      "WHEN " +
                                      quando + " BEGIN SELECT RAISE(ABORT, 'ORA-20999: Falha ao gravar.'); END");
    };
    falha("NEW.DATA_ENCERRAMENTO IS NOT NULL");
    mostraLista();
    const auto textos = clica();
    // Fatal on a wrong count, because the third text is indexed next. The three are the
    // confirmation, the pallet question and the error.
    ASSERT_EQ(textos.size(), 3u);
    EXPECT_NE(textos[2].find("ORA-20999: Falha ao gravar."), std::string::npos) << textos[2];
    EXPECT_FALSE(fechada());
    EXPECT_TRUE(lista->MainTable->fieldByName("Data Encerramento").isNull());
    EXPECT_FALSE(lista->MainTable->updatesPending());
    EXPECT_TRUE(operacoes().empty()) << "nothing written, nothing told";
    EXPECT_TRUE(logs().empty());

    falha("");
    // One answer is enough: the failed attempt had already closed the pallet.
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{kConfirma}));
    ASSERT_TRUE(fechada());
    // Reopening fills this column while closing clears it, so the trigger fails the reopening and
    // lets a closing's write pass.
    falha("NEW.DATA_DESFAZ_ENCERRAMENTO IS NOT NULL");
    const auto reabertura = clica({ui::mrYes});
    ASSERT_EQ(reabertura.size(), 2u);
    EXPECT_NE(reabertura[1].find("ORA-20999: Falha ao gravar."), std::string::npos) << reabertura[1];
    EXPECT_TRUE(fechada());
    // The first "insert" is the successful closing. The reopening then sends "delete", its write
    // fails, and the second "insert" tells the service again that the reception is closed, which
    // matches the row still stored.
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert", "delete", "insert"}));
    EXPECT_EQ(logs(), (std::vector<std::string>{"INCLUSÃO|9300|Integração Concluida|0|-",
                                                "EXCLUSÃO|9300|Integração Concluida|0|-",
                                                "INCLUSÃO|9300|Integração Concluida|0|-"}));
}

TEST_F(Closing, AJustificationMadeInTheDivergenceWindowSurvivesAClosingThatStops)
{
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'R', NUMERO_ROMANEIO = 800"
                   " WHERE ID_RECEPCAO_PRODUTO = 9300");
    // The operator justifies the situation the window is asked for, as the window does: key 1 and
    // the package in one committed transaction.
    std::string situacao = "SOBROU";
    int vezes = 0;
    // Stands in for the divergence window. It reads situacao by reference, so the first click
    // justifies the surplus boxes and the second the missing ones.
    inconsistencias = [&](double id, const std::string& tipo) {
        ++vezes;
        EXPECT_EQ(id, 9300);
        EXPECT_EQ(tipo, "E");
        EXPECT_FALSE(base->inTransaction()) << "the window is shown with nothing held open";
        db::Transaction t = base->startTransaction();
        // Clears the ids left under key 1 by the previous call. Otherwise the second call would
        // hand the package the two surplus rows again along with the four missing ones.
        base->execute("DELETE FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1");
        base->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 1, ID_HISTORICO_RECEPCAO_PRODUTO"
                      "  FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300 AND SITUACAO = :S",
                      {{"S", situacao}});
        base->execute(" BEGIN kovra_ven.pkg_historico_recepcao_produto.justificar(:p_justificativa); COMMIT; END; ",
                      {{"p_justificativa", "conferido"}});
        t.commit();
    };
    mostraLista();
    // Of the six divergences, the two surplus ones were justified in the window, so the count made
    // after it reports 6 - 2 = 4 and the closing stops.
    EXPECT_EQ(clica(), (std::vector<std::string>{kConfirma, kPallets, MensagemDivergenciasPendentes(4)}));
    EXPECT_FALSE(fechada());
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300"
                          " AND JUSTIFICADO = 1")),
              "2");

    situacao = "FALTOU";
    // Justifying the four missing boxes brings the pending count to zero, so the closing goes
    // through without a message.
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{kConfirma}));
    EXPECT_TRUE(fechada());
    EXPECT_EQ(vezes, 2);
    // The sum of both attempts, 2 + 4: the second one added to the earlier justifications and did
    // not replace them.
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300"
                          " AND JUSTIFICADO = 1")),
              "6");
}

TEST_F(Closing, ReopeningAStockReturnWhoseEntryInvoiceIsClosedIsRefused)
{
    addReception(9320, "N", "L");
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'N', NUMERO_NOTA_ENTRADA = 6100, SERIE = '1'"
                   " WHERE ID_RECEPCAO_PRODUTO = 9320");
    // Matches the reception by number 6100 and series 1 within company 1. Situation 'F' is the
    // closed invoice that blocks the reopening; the test later sets 'A' to lift the block.
    other->execute(
        "INSERT INTO KOVRA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, CODIGO_EMPRESA, NOTA_ENTRADA,"
        " SERIE, CODIGO_FORNECEDOR) VALUES (96100, 'F', 1, 6100, '1', 2002)");
    // The null pallet replaces the default 9301, which belongs to reception 9300.
    addItem(93201, "00009320001", 18.4, 9320, db::Value{});
    // Closed once its box was received (a closed reception takes no item).
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = TO_DATE('16/12/2026', 'DD/MM/YYYY')"
                   " WHERE ID_RECEPCAO_PRODUTO = 9320");
    mostraLista(9320, "N");
    EXPECT_EQ(lista->B_Encerra->text(), "Desfaz En&cerrar");
    EXPECT_EQ(clica({ui::mrYes}),
              (std::vector<std::string>{reception::kMsgConfirmaDesfazer, reception::kMsgDesfazerNotaFechada}));
    EXPECT_TRUE(fechada(9320));
    // The refusal comes before anybody outside is told: neither the ERP nor the service hears of a
    // reopening that does not happen.
    EXPECT_TRUE(erp.empty());
    EXPECT_TRUE(responder.requests().empty());

    // The invoice open again: the reopening goes through.
    other->execute("UPDATE KOVRA_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 96100");
    // The same list is used, not reloaded after the invoice changed, so the invoice's situation is
    // looked up at the click.
    clica({ui::mrYes});
    EXPECT_FALSE(fechada(9320));
}

TEST_F(Closing, AReceptionWhoseProcessFinishedCannotBeReopenedHere)
{
    addReception(9330, "E", "L", true);
    other->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9330");
    mostraLista(9330);
    EXPECT_EQ(lista->B_Encerra->text(), "Desfaz En&cerrar");
    EXPECT_FALSE(lista->B_Encerra->isEnabled());
    // Moving to the open reception must enable the button again: its state follows the current
    // row, not the list as a whole.
    ASSERT_TRUE(lista->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(kRecepcaoFechavel)));
    EXPECT_TRUE(lista->B_Encerra->isEnabled());
}

} // namespace
