/*
 * Checks how one received box is deleted, from the single steps up to the complete reversal. The
 * steps read the box's pallet, decide whether to go on, ask or refuse, reopen the pallet, and
 * delete the box with its links to order lot, tags and hook. EstornaItemRecepcao covers these
 * outcomes in one call and puts the reopen question to a callback. Tests seed and inspect the
 * tables through the connection while the functions work through the session, so rollbacks can be
 * checked from the rows. The pallet decision is tested from plain values, without a database.
 */
#include "reception/boxes/item_deletion.h"

#include "demo_database.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/sqlite/oracle_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Gives each test two receptions with one box each: 7001 in 9001, of type 'X', and 7002 in 9002,
// of type 'C'. They differ in what hangs on the box, so a test picks the one whose links it wants
// to see undone.
class ItemDeletion : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        // An export-triangular reception whose box went on an order lot, and a purchase whose box
        // carries two tags and hangs on a hook.
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO,"
            " NUMERO_ROMANEIO) VALUES (9001, 1, 'X', 'R', 9901)");
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO,"
            " NUMERO_ROMANEIO) VALUES (9002, 1, 'C', 'R', 9902)");
        // The totals of order item 500 agree with its two lots below: 1 + 1 = 2 pieces and 10 + 5
        // = 15 kg. Taking away lot 600 must leave 1 and 5.
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE_ATENDIDA, PESO_ATENDIDO)"
             " VALUES (500, 2, 15)");
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, PESO)"
             " VALUES (600, 500, 1, 10)");
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, PESO)"
             " VALUES (601, 500, 1, 5)");
        // The announced box has the number of box 7001, and its SEQUENCIAL_ROMANEIO is the
        // NUMERO_ROMANEIO of reception 9001.
        exec("INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA,"
             " SEQUENCIAL_ROMANEIO) VALUES (800, '00000071', 9901)");
        item(7001, 9001, "00000071", 0);
        // The entry lot is found by its item, so the box must be inserted first. This link is what
        // leads from the box to order lot 600.
        exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ITEM_PEDIDO_LOTE = 600 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7001");
        // The demo's reversal reception (802, hook 57) set aside.
        exec("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 802");
        exec("DELETE FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57");
        exec("INSERT INTO KOVRA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO) VALUES (57, 1)");
        item(7002, 9002, "00000072", 57);
        // Two tags on one entry lot, so unlinking just the first one found would be noticed. The
        // SELECT supplies the lot's id, which this test does not choose.
        for (int tag : {1, 2})
            exec("INSERT INTO KOVRA_PCP.TAG_RFID (ID_TAG_RFID, RFID, ID_LOTE_ENTRADA) SELECT " + std::to_string(tag) +
                 ", 'TAG" + std::to_string(tag) +
                 "', ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002");
    }

    void exec(const std::string& sql) { connection->execute(sql); }

    // Inserts a box of product 1 with 10 kg and one piece. A gancheira of 0 is stored as NULL, a
    // box on no hook.
    void item(int id, int recepcao, const std::string& caixa, int gancheira)
    {
        exec(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
            " NUMERO_CAIXA, PESO, QUANTIDADE, ID_GANCHEIRA) VALUES (" +
            std::to_string(id) + ", " + std::to_string(recepcao) + ", 1, '" + caixa + "', 10, 1, " +
            (gancheira ? std::to_string(gancheira) : std::string("NULL")) + ")");
    }

    // Returns the value as text; a database null comes back as "<null>", which tests compare
    // against.
    std::string valor(const std::string& sql) { return show(scalar(sql)); }

    std::shared_ptr<db::Session> s;
};

TEST_F(ItemDeletion, ExportBoxTakesItsOrderLotAndTheOrderItemIsSummedAgain)
{
    // Makes sure the entry lot exists beforehand, otherwise the count of 0 after the deletion
    // would prove nothing.
    ASSERT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 7001"), "1");
    ExcluiItemRecepcao(*s, 7001, 0);
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 600"), "0");
    // Summed from what is left: 2/15 less lot 600 with 1/10 gives 1/5, which is lot 601 alone.
    EXPECT_EQ(valor("SELECT QUANTIDADE_ATENDIDA || '/' || PESO_ATENDIDO FROM KOVRA_VEN.ITEM_PEDIDO"
                    " WHERE SEQUENCIAL_ITEM_PEDIDO = 500"),
              "1/5");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7001"), "0");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 7001"), "0");
    EXPECT_EQ(valor("SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO"
                    " WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 800"),
              "<null>")
        << "the announced box is free to be read again";
}

TEST_F(ItemDeletion, EveryTagIsUnlinkedAndTheHookDismantledByTheUserOnTheDay)
{
    // Set in lower case on purpose: the name must be stored as OPER_A.
    sqlite::OracleDialect::setUser(*connection, "oper_a");
    // Fixes the clock for this scope at 15:45. The expected date below has no time of day, so the
    // dismantling must store the day alone.
    db::ScopedClock relogio([] { return db::makeDateTime(2026, 12, 18, 15, 45).days; });
    ExcluiItemRecepcao(*s, 7002, 57);
    // Both tags lose their lot but stay as rows, so the count of 2 matters as much as the 0.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.TAG_RFID WHERE ID_LOTE_ENTRADA IS NOT NULL"), "0");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.TAG_RFID"), "2");
    EXPECT_EQ(valor("SELECT USUARIO_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"), "OPER_A");
    EXPECT_EQ(scalar("SELECT DATA_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"),
              db::Value(db::makeDateTime(2026, 12, 18)));
    // Lots 600 and 601 must both survive the deletion of a box from the purchase.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 500"), "2")
        << "not an export reception";
}

TEST_F(ItemDeletion, HookZeroMeansNoHookAndTheCallersRollbackUndoesEverything)
{
    {
        // The caller owns the transaction here. The deletion must work inside it without
        // committing, or the rollback below could not bring the box back.
        db::Transaction fora = s->startTransaction();
        ExcluiItemRecepcao(*s, 7002, 0);
        EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002"),
                  "0");
        // The box does hang on hook 57, but the argument says 0. The argument decides and not the
        // box's own column, so the hook stays assembled.
        EXPECT_EQ(valor("SELECT NVL(USUARIO_DESMONTAGEM, '-') FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"), "-");
        fora.rollback();
    }
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002"), "1");
    // Both tags are linked again, so the rollback covers the side effects and not just the box.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.TAG_RFID WHERE ID_LOTE_ENTRADA IS NOT NULL"), "2");
}

TEST_F(ItemDeletion, PalletOfTheItemAndTheLaterOpenPalletOfItsProductAndReception)
{
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (31, 'C', 1, 'R', 9002)");
    exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 31 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002");
    // Pallet 31 is the only one seeded for reception 9002 so far, so palletPosterior is 0, the
    // value for none.
    auto p = LePalletDoItem(*s, 7002);
    EXPECT_TRUE(p.temPallet);
    EXPECT_EQ(p.idPallet, 31);
    EXPECT_EQ(p.situacao, "C");
    EXPECT_EQ(p.palletPosterior, 0);
    // Open pallets of another reception or another origin do not count; one of this reception does.
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (32, 'I', 1, 'R', 9001)");
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (33, 'I', 1, 'P', 9002)");
    EXPECT_EQ(LePalletDoItem(*s, 7002).palletPosterior, 0);
    // Pallet 34 is the first to match in product, origin 'R' and reception at once; 32 failed on
    // the reception and 33 on the origin.
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (34, 'I', 1, 'R', 9002)");
    EXPECT_EQ(LePalletDoItem(*s, 7002).palletPosterior, 34);
    // A box on no pallet is reported by temPallet, not by an error.
    EXPECT_FALSE(LePalletDoItem(*s, 7001).temPallet);

    ReabrePallet(*s, 31);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "I");
}

// A pallet as it would be read from the database, with the action and exact text expected for it.
// An empty mensagem means there is nothing to tell the user.
struct CasoPallet {
    const char* nome;
    PalletDoItem pallet;
    DecisaoPallet::Acao acao;
    std::string mensagem;
};

// GoogleTest finds this by the argument's type and prints the case's name in a failure, not the
// raw content of the struct.
void PrintTo(const CasoPallet& c, std::ostream* os) { *os << c.nome; }

// The pallet values are has one, id, situation, later open pallet. The order of the checks shows
// in the pairs: an open pallet goes on even with 34 present; otherwise a later pallet refuses, for
// 'C' and 'E' alike; without one, 'C' asks and 'E' is refused by naming its situation.
const CasoPallet kPallets[] = {
    {"NoPallet", {}, DecisaoPallet::Segue, ""},
    {"OpenPallet", {true, 31, "I", 0}, DecisaoPallet::Segue, ""},
    {"OpenPalletWithALaterOne", {true, 31, "I", 34}, DecisaoPallet::Segue, ""},
    {"ClosedPalletAsksToReopen",
     {true, 31, "C", 0},
     DecisaoPallet::PerguntaReabrir,
     "Atenção! Esta operação irá reabrir o Pallet (31). Deseja reabrir ?"},
    {"ClosedPalletWithALaterOpenOneRefused",
     {true, 31, "C", 34},
     DecisaoPallet::Recusa,
     "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (34) iniciado. Encerre ou Estorne o mesmo "
     "para prosseguir!"},
    {"OtherSituationRefusedNamingIt",
     {true, 31, "E", 0},
     DecisaoPallet::Recusa,
     "Atenção! Não é possível estornar esta etiqueta pois o Pallet (31) está na situação E."},
    {"OtherSituationWithALaterOneNamesTheLaterOne",
     {true, 31, "E", 34},
     DecisaoPallet::Recusa,
     "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (34) iniciado. Encerre ou Estorne o mesmo "
     "para prosseguir!"},
};

// Needs no database: DecidePallet works on the values it is given, so the cases run without the
// seeding of ItemDeletion.
class DecidePalletTest : public ::testing::TestWithParam<CasoPallet> {};

TEST_P(DecidePalletTest, DecidesAsBothWindowsDo)
{
    const auto d = DecidePallet(GetParam().pallet);
    EXPECT_EQ(d.acao, GetParam().acao);
    EXPECT_EQ(d.mensagem, GetParam().mensagem);
}

// nome ends up in the test's name, so it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Pallets, DecidePalletTest, ::testing::ValuesIn(kPallets),
                         [](const ::testing::TestParamInfo<CasoPallet>& caso) { return std::string(caso.param.nome); });

// The user name must match as a whole. A row with 0 and no row at all both give false.
TEST_F(ItemDeletion, TheRightIsTheConnectedUsersOwnRow)
{
    exec("DELETE FROM KOVRA_RH.FUNCIONARIO");
    exec(
        "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (1, 'KOVRA', 1)");
    exec(
        "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (2, 'OPERXA', 1)");
    exec(
        "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (3, 'SUPERVISOR', 0)");
    const std::pair<const char*, bool> casos[] = {{"KOVRA", true},
                                                  {"SUPERVISOR", false},
                                                  {"OPER_A", false} /* LIKE would take OPERXA's row */,
                                                  {"NINGUEM", false}};
    for (const auto& [usuario, pode] : casos) {
        // The user changes on the same connection between calls, so the right has to be read
        // afresh each time and not kept from the first.
        sqlite::OracleDialect::setUser(*connection, usuario);
        EXPECT_EQ(PermiteEstornarRecepcao(*s), pode) << usuario;
    }
}

TEST_F(ItemDeletion, AReopenedPalletStaysClosedWhenTheDeleteFails)
{
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (31, 'C', 1, 'R', 9002)");
    exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 31 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002");
    // The database refuses the delete after the pallet was reopened.
    exec("CREATE TRIGGER KOVRA_VEN.TG_TESTE_RECUSA BEFORE DELETE ON KOVRA_VEN.ITEM_RECEPCAO_PRODUTO FOR EACH ROW "
         "BEGIN SELECT RAISE(ABORT, 'ORA-20999: recusado pelo banco'); END;");
    // Keeps each question. The single entry checked below shows that the reopen had been agreed to
    // before the delete failed.
    std::vector<std::string> perguntas;
    // The error must reach the caller, not come back as a result. No transaction is opened here,
    // so EstornaItemRecepcao has to undo the reopen itself.
    EXPECT_ANY_THROW(EstornaItemRecepcao(*s, 7002, 0, [&](const std::string& p) {
        perguntas.push_back(p);
        return true;
    }));
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "C");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002"), "1");
    // Whether or not the tags had been unlinked before the failure, both must be on their lot
    // afterwards.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.TAG_RFID WHERE ID_LOTE_ENTRADA IS NOT NULL"), "2");
}

TEST_F(ItemDeletion, ReversalOfOneBoxAsksRefusesOrDeletes)
{
    exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
         " VALUES (31, 'C', 1, 'R', 9002)");
    exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 31 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002");
    // The callback's false stands for the user's no. That gets its own result, NaoReaberto, apart
    // from a refusal by the rules.
    auto nao = EstornaItemRecepcao(*s, 7002, 0, [](const std::string&) { return false; });
    EXPECT_EQ(nao.situacao, ResultadoEstorno::NaoReaberto);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "C");

    // After the no, the same box can still be reversed: nothing from the first attempt was left
    // behind.
    auto sim = EstornaItemRecepcao(*s, 7002, 0, [](const std::string&) { return true; });
    EXPECT_EQ(sim.situacao, ResultadoEstorno::Estornado);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "I");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7002"), "0");

    // Item 7002 was deleted a moment ago. Reversing it once more gives a message, not an
    // exception.
    auto sumiu = EstornaItemRecepcao(*s, 7002, 0, [](const std::string&) { return true; });
    EXPECT_EQ(sumiu.mensagem, "Operação não permitida! Caixa não localizada!");

    // Closes the other reception, whose box 7001 is still there. The callback would agree to
    // anything, so the refusal comes from the closing date.
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9001");
    auto encerrada = EstornaItemRecepcao(*s, 7001, 0, [](const std::string&) { return true; });
    EXPECT_EQ(encerrada.situacao, ResultadoEstorno::Recusado);
    EXPECT_EQ(encerrada.mensagem, "Recepção encerrada!");
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7001"), "1");
}

// The answer follows the table between two calls on the same session. A reception that does not
// exist counts as not closed, so false does not prove that there is one.
TEST_F(ItemDeletion, ClosedStateIsReadFromTheDatabase)
{
    EXPECT_FALSE(RecepcaoEncerradaNoBanco(*s, 9002));
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9002");
    EXPECT_TRUE(RecepcaoEncerradaNoBanco(*s, 9002));
    EXPECT_FALSE(RecepcaoEncerradaNoBanco(*s, 424242));
}

} // namespace
