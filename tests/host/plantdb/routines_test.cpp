// Package routines of the main road: a case table of effects and errors for each, answered alike by
// the embedded plant's C++ routines and the server's PL/pgSQL functions.
#include "fixture.h"
#include "platform/db/clock.h"

namespace kovra::plantdb::test {
namespace {

class Routines : public PlantDbOnEngines {};
KOVRA_PLANTDB_ON_EVERY_ENGINE(Routines);

TEST_P(Routines, PkgKovraCompanyOfTheSession)
{
    // Must run before the table below, while the session has not yet chosen a company.
    EXPECT_TRUE(one("SELECT KOVRA.PKG_KOVRA.GET_EMPRESA FROM DUAL").isNull());
    struct Case {
        db::Value empresa;
        std::string error;
        double after;
    };
    // The cases share one session and build on each other: after 1 and then 2 are accepted, both
    // refusals must still read 2.
    const Case cases[] = {
        {1, "", 1},
        {2, "", 2},
        {99, "ORA-20002", 2}, // unknown company: refused, the session keeps its company
        {db::Value(), "ORA-20001", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.empresa));
        auto err = error("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", {{"empresa", c.empresa}});
        EXPECT_EQ(oraCode(err), c.error);
        // Read through the function written in mixed case and with a column alias, so routine
        // names have to match whatever their case.
        EXPECT_EQ(number(one("SELECT KOVRA.PKG_KOVRA.Get_Empresa EMPRESA FROM DUAL")), c.after);
    }
    // Another connection has its own company.
    auto other = conn->openSibling();
    // This session holds company 2 by now, so a value shared between connections would show here.
    EXPECT_TRUE(other->execute("SELECT KOVRA.PKG_KOVRA.GET_EMPRESA FROM DUAL").rows[0][0].isNull());
}

TEST_P(Routines, PkgKovraRightsOfTheUser)
{
    // The flags are prohibitions, 1 meaning not allowed. NVL turns a missing flag into 0, so
    // absence of an entry reads as permission.
    const std::string rights =
        "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, NVL(kovra.pkg_kovra.get_NO_UPDATE,0) "
        "NO_UPDATE, NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL";
    struct Case {
        const char* user;
        double ins, upd, del;
    };
    q("INSERT INTO KOVRA.PERMISSAO_USUARIO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('OPERADOR', 0, 1, 1)");
    q("INSERT INTO KOVRA.PERMISSAO_USUARIO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('CONSULTA', 1, 1, NULL)");
    // KOVRA gets no row in this test and reads as unrestricted; CONSULTA has a null for deletion,
    // which must come out as 0 and not as null.
    const Case cases[] = {{"KOVRA", 0, 0, 0}, {"OPERADOR", 0, 1, 1}, {"CONSULTA", 1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // The user is changed on the same connection, so the rights must be looked up anew and not
        // kept from the previous case.
        setUser(c.user);
        auto r = q(rights);
        EXPECT_EQ(number(r.rows[0][0]), c.ins);
        EXPECT_EQ(number(r.rows[0][1]), c.upd);
        EXPECT_EQ(number(r.rows[0][2]), c.del);
    }
}

TEST_P(Routines, PermissaoEmpresa)
{
    q("INSERT INTO KOVRA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('FILIAL', 2)");
    struct Case {
        const char* user;
        int empresa;
        double allowed;
    };
    // KOVRA may use companies 1 and 2 without a row added here, but not the unknown 99. FILIAL is
    // held to the one company listed for it.
    const Case cases[] = {{"KOVRA", 1, 1}, {"KOVRA", 2, 1}, {"KOVRA", 99, 0}, {"FILIAL", 1, 0}, {"FILIAL", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.empresa));
        setUser(c.user);
        EXPECT_EQ(number(one("SELECT KOVRA.PERMISSAO_EMPRESA(:E) FROM DUAL", {{"E", c.empresa}})), c.allowed);
    }
    // As the company lists use it.
    setUser("FILIAL");
    // The function is called on the table's own column, once per company row, and only company 2
    // passes for FILIAL.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_FIS.EMPRESA WHERE kovra.permissao_empresa(codigo_empresa) = 1"), 1);
}

TEST_P(Routines, SetNlsParametersRuns) { EXPECT_EQ(error("BEGIN KOVRA.SET_NLS_PARAMETERS; END;"), ""); }

TEST_P(Routines, MensagemErroWording)
{
    struct Case {
        const char* raw;
        const char* shown;
    };
    // An application error loses its code and what follows the line break, so the call stack never
    // reaches the operator. With nested codes both prefixes go, leaving the innermost text. Known
    // database faults are replaced by a fixed sentence, a code without a wording is returned
    // whole, and a text without a code is only trimmed.
    const Case cases[] = {
        {"ORA-20043: Pallet 12 está fechado.\nORA-06512: at \"KOVRA_PCP.PKG_PALLET\", line 40",
         "Pallet 12 está fechado."},
        {"ORA-20001: ORA-20099: Texto interno", "Texto interno"},
        {"ORA-00001: unique constraint (KOVRA_VEN.PK_X) violated", "Registro já cadastrado (chave duplicada)."},
        {"ORA-02292: integrity constraint violated - child record found",
         "O registro não pode ser excluído: existem registros dependentes."},
        {"ORA-01400: cannot insert NULL into (\"KOVRA_VEN\".\"PRODUTO\".\"DESCRICAO\")",
         "Campo obrigatório não informado."},
        {"ORA-12345: something else", "ORA-12345: something else"},
        {"  Falha sem código  ", "Falha sem código"},
        // The embedded engine's own wording of the same faults.
        {"UNIQUE constraint failed: KOVRA_PCP.PALLET.ID_PALLET", "Registro já cadastrado (chave duplicada)."},
        {"NOT NULL constraint failed: KOVRA_PCP.PALLET.ID_PALLET", "Campo obrigatório não informado."},
        {"database is locked", "Registro em uso por outro usuário. Tente novamente."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The parameter is named by a digit, as in ":1", and is bound under the name "1".
        EXPECT_EQ(show(one("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", c.raw}})), c.shown);
    }
    // A null message stays null instead of turning into an empty or default sentence.
    EXPECT_TRUE(one("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", db::Value()}}).isNull());
}

TEST_P(Routines, InconsistenciaContabilGravaEZera)
{
    const std::string grava = "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;";
    // One block both calls the routine and deletes the stored rows, with DELETE written without
    // FROM, which Oracle allows.
    const std::string zera =
        "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;";
    // Nothing pending: nothing written.
    EXPECT_EQ(error(grava), "");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    // Pending faults are kept as text, one per line, with company, kind, document, key and
    // description separated by semicolons. The second description contains a semicolon itself.
    setPackageVariable("PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES",
                       std::string("1;NF;1501;9001;Conta contábil sem centro de custo\n"
                                   "1;NF;1502;9002;Histórico padrão inexistente; revisar"));
    EXPECT_EQ(error(grava), "");
    auto rows = q(
        "SELECT CODIGO_EMPRESA, ESPECIE, DOCUMENTO, CHAVE, DESCRICAO_ERRO, DATA FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO "
        "ORDER BY DOCUMENTO");
    ASSERT_EQ(rows.rows.size(), 2u);
    // Ordering by document puts 1502 in row 1. Its description must arrive whole, so the text
    // after the fourth semicolon is not split again.
    EXPECT_EQ(show(rows.rows[1][4]), "Histórico padrão inexistente; revisar");
    EXPECT_FALSE(rows.rows[0][5].isNull());
    EXPECT_EQ(error(zera), "");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    // Writing once more after the reset must add nothing; if the pending text had survived, the
    // two rows would return.
    EXPECT_EQ(error(grava), "");
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 0);
    // A malformed pending line is refused and writes nothing.
    setPackageVariable("PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES", std::string("1;NF"));
    // The line has two of the five fields, and the routine answers with its own code.
    EXPECT_EQ(oraCode(error(grava)), "ORA-20050");
}

TEST_P(Routines, PesoBrutoProduto)
{
    // Product 101: box 0.85 kg, plastic wrap 0.02 kg a piece; 103: box 1.1 kg, no wrap.
    struct Case {
        db::Value produto;
        double pecas, caixas;
        double expected;
        bool null;
    };
    // The result is pieces times wrap plus boxes times box weight: 10 x 0.02 + 2 x 0.85 = 1.90 for
    // product 101, and 12 x 0 + 1 x 1.1 = 1.10 for 103. No pieces and no boxes give 0, whereas an
    // unknown or null product gives null, which callers can tell from a real zero.
    const Case cases[] = {
        {101, 0, 1, 0.85, false}, {101, 10, 1, 1.05, false}, {101, 10, 2, 1.90, false},    {103, 12, 1, 1.10, false},
        {101, 0, 0, 0.0, false},  {555, 1, 1, 0, true},      {db::Value(), 1, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.produto) + " " + std::to_string(c.pecas) + " " + std::to_string(c.caixas));
        // The second argument stays 0, so what comes back is the packaging alone.
        auto v = one("SELECT kovra_ven.peso_bruto_produto(:P, 0, :PC, :CX) FROM DUAL",
                     {{"P", c.produto}, {"PC", c.pecas}, {"CX", c.caixas}});
        if (c.null)
            EXPECT_TRUE(v.isNull());
        else
            EXPECT_NEAR(number(v), c.expected, 1e-9);
    }
}

TEST_P(Routines, LayoutExpSetarDataUtilizacao)
{
    setClock(46371.5);
    // The placeholder is in lower case while the parameter is bound in upper case below, so the
    // two must match without regard to case.
    const std::string block = " begin \n   kovra_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ";
    struct Case {
        db::Value id;
        std::string error;
    };
    // A null id and an id with no layout have separate codes, so the caller can tell a missing
    // choice from a stale one.
    const Case cases[] = {{1, ""}, {3, ""}, {77, "ORA-20021"}, {db::Value(), "ORA-20020"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.id));
        auto err = error(block, {{"ID_LAYOUT_EXP", c.id}});
        EXPECT_EQ(oraCode(err), c.error);
    }
    EXPECT_EQ(number(one("SELECT DATA_UTILIZACAO FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1")), 46371.5);
    // Layout 2 was not called for; a date here would mean the update was not limited to the given
    // id.
    EXPECT_TRUE(one("SELECT DATA_UTILIZACAO FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2").isNull());
}

TEST_P(Routines, ParametroBalancaItemSetarPortaSerial)
{
    const std::string block =
        "begin kovra_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta); end;";
    struct Case {
        db::Value item;
        const char* porta;
        std::string error;
        const char* stored;
    };
    // The stored port carries over from case to case. "com12" is accepted and stored in upper
    // case, and the refusals after it must leave COM12 in place. COM21 has the right form but is
    // still refused, so the number is checked too, and text after a valid port makes the whole
    // value invalid.
    const Case cases[] = {
        {1, "COM3", "", "COM3"},
        {1, "com12", "", "COM12"},
        {1, "COM21", "ORA-20031", "COM12"},
        {1, "LPT1", "ORA-20031", "COM12"},
        {1, "COM3; DROP", "ORA-20031", "COM12"},
        {42, "COM4", "ORA-20032", "COM12"},
        {db::Value(), "COM4", "ORA-20030", "COM12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(show(c.item)) + " " + c.porta);
        auto err = error(block, {{"p_id_parametro_balanca_item", c.item}, {"p_porta", c.porta}});
        EXPECT_EQ(oraCode(err), c.error);
        // Reads item 1 even when the case names item 42 or null, to show that a refused call did
        // not touch another item.
        EXPECT_EQ(show(one("SELECT PORTA FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 1")),
                  c.stored);
    }
}

TEST_P(Routines, PalletAdicionaCaixa)
{
    // Open pallet 900 (product 101, no cold room), closed pallet 901, open pallet 902 of product 103;
    // free boxes 1000 (101), 1001 (103), cancelled 1002, shipped 1003.
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO) VALUES (900, 'I', 'R', 101)");
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO) VALUES (901, 'C', 'R', 101)");
    // This pallet has its cold room from the start, unlike 900, which takes one from the first
    // call that gives it.
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, ID_CAMARA) VALUES (902, 'I', 'R', 103, 2)");
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1000, '00001000', 101, 0, 0)");
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1001, '00001001', 103, 0, 0)");
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1002, '00001002', 101, 1, 0)");
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1003, '00001003', 101, 0, 1)");
    const std::string block =
        "BEGIN \n   kovra_pcp.pkg_pallet.adiciona_caixa_pallet(:id_pallet, :id_camara, :id_lote_entrada); \nEND;";
    struct Case {
        db::Value pallet, camara, lote;
        std::string error;
    };
    // The order is part of the test: box 1000 must be on pallet 900 before 902 is refused it, and
    // box 1001 must come through four refusals still free for the last case to succeed.
    const Case cases[] = {
        {900.0, 1.0, 1000.0, ""},                  // box goes on the pallet; the pallet takes the cold room
        {900.0, db::Value(), 1000.0, ""},          // again on the same pallet: nothing changes
        {902.0, db::Value(), 1000.0, "ORA-20047"}, // already on another pallet
        {901.0, db::Value(), 1001.0, "ORA-20043"}, // closed pallet
        {900.0, db::Value(), 1001.0, "ORA-20048"}, // other product
        {900.0, db::Value(), 1002.0, "ORA-20045"}, // cancelled box
        {900.0, db::Value(), 1003.0, "ORA-20046"}, // shipped box
        {950.0, db::Value(), 1001.0, "ORA-20042"}, // unknown pallet
        {900.0, db::Value(), 5555.0, "ORA-20044"}, // unknown box
        {db::Value(), db::Value(), 1001.0, "ORA-20040"},
        {902.0, db::Value(), 1001.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.pallet) + " / " + show(c.lote));
        auto err = error(block, {{"id_pallet", c.pallet}, {"id_camara", c.camara}, {"id_lote_entrada", c.lote}});
        EXPECT_EQ(oraCode(err), c.error) << err;
    }
    // The second call on pallet 900 passed a null cold room, which must not wipe the 1 set by the
    // first.
    auto b = q("SELECT ID_PALLET, ID_CAMARA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1000");
    EXPECT_EQ(number(b.rows[0][0]), 900.0);
    EXPECT_EQ(number(b.rows[0][1]), 1.0);
    EXPECT_EQ(number(one("SELECT ID_CAMARA FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 900")), 1.0);
    EXPECT_EQ(number(one("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1001")), 902.0);
    // The call gave no cold room, so the box takes the 2 its pallet already had.
    EXPECT_EQ(number(one("SELECT ID_CAMARA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1001")), 2.0);
    // A product listed as similar may join the pallet.
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1004, '00001004', 102, 0, 0)");
    // Tried before the products are linked, to show that the row inserted next is what makes the
    // difference. Its direction is from the pallet's product 101 to the box's product 102.
    EXPECT_EQ(oraCode(error(block, {{"id_pallet", 900.0}, {"id_camara", db::Value()}, {"id_lote_entrada", 1004.0}})),
              "ORA-20048");
    q("INSERT INTO KOVRA_VEN.PRODUTO_SIMILAR_PALLET (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (101, 102)");
    EXPECT_EQ(error(block, {{"id_pallet", 900.0}, {"id_camara", db::Value()}, {"id_lote_entrada", 1004.0}}), "");
    // Only a single-product pallet (type N) holds one product; a mixed one takes any box, as the
    // reception window checks before it calls.
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, TIPO) VALUES (903, 'I', 'R', 101, 'M')");
    // Pallets 903 and 904 differ only in type, and box 1005 of product 103 is not listed as
    // similar to 101. Pallet 900 was inserted without a type and refused product 103 as well.
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, TIPO) VALUES (904, 'I', 'R', 101, 'N')");
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CANCELADO, EXPEDIDO) VALUES (1005, '00001005', 103, 0, 0)");
    EXPECT_EQ(oraCode(error(block, {{"id_pallet", 904.0}, {"id_camara", db::Value()}, {"id_lote_entrada", 1005.0}})),
              "ORA-20048");
    // The same box is used again: the refusal on 904 must have left it on no pallet.
    EXPECT_EQ(error(block, {{"id_pallet", 903.0}, {"id_camara", db::Value()}, {"id_lote_entrada", 1005.0}}), "");
}

TEST_P(Routines, LookupFunctionsOfReportsAndLists)
{
    // The fraction .75 is six in the evening, while the fallback date below is expected at 00:00,
    // so the function must drop the time of day.
    setClock(46380.75);
    struct Case {
        std::string sql;
        std::string expected;
    };
    // Only the line break at the very end is removed, carriage return and line feed together, and
    // the one between the lines stays. A text that was nothing but a line break becomes empty,
    // which Oracle treats as null. An unknown vehicle likewise gives null and no error.
    const Case cases[] = {
        {"SELECT TO_CHAR(Kovra_ven.pkg_nota_saida.data_faturamento(1), 'DD/MM/YYYY HH24:MI') FROM dual ",
         "15/12/2026 00:00"},
        {"SELECT TO_CHAR(Kovra_ven.pkg_nota_saida.data_faturamento(2), 'DD/MM/YYYY HH24:MI') FROM dual ",
         "24/12/2026 00:00"}, // no settings: today
        {"SELECT SUBSTR(KOVRA_FRO.DESCRICAO_EQUIPAMENTO(1),1,100)||' PLACA: ' FROM DUAL",
         "CAMINHAO BAU FRIGORIFICO VOLVO FH PLACA: "},
        {"SELECT KOVRA_FRO.DESCRICAO_EQUIPAMENTO(9) FROM DUAL", "<null>"},
        {"SELECT SUBSTR(kovra_mat.descricao_almoxarifado(10), 1, 40) FROM DUAL", "CAMARA PRODUTO ACABADO"},
        {"SELECT kovra.retira_enter_final('linha 1' || CHR(13) || CHR(10) || 'linha 2' || CHR(13) || CHR(10)) FROM DUAL",
         "linha 1\r\nlinha 2"},
        {"SELECT kovra.retira_enter_final(CHR(10)) FROM DUAL", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(show(one(c.sql)), c.expected);
    }
}

TEST_P(Routines, AFailingRoutineLeavesTheCallersWorkInPlace)
{
    // Opened explicitly so that the failing call happens amid unsaved work. PostgreSQL by itself
    // refuses further statements after an error in a transaction, so the failure has to be
    // confined to the call for the checks below to pass.
    conn->begin();
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (5, 1)");
    q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO) VALUES (910, 'I', 101)");
    // The pallet is open and valid; the box 424242 does not exist, so the routine fails after the
    // caller's two inserts.
    EXPECT_NE(error("BEGIN kovra_pcp.pkg_pallet.adiciona_caixa_pallet(910, NULL, 424242); END;"), "");
    EXPECT_TRUE(conn->inTransaction());
    // The transaction being open is not enough: the row must still be visible and the connection
    // must still accept a query.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 910"), 1);
    conn->commit();
}

} // namespace
} // namespace kovra::plantdb::test

namespace kovra::plantdb::test {
namespace {

TEST_P(Routines, PalletAddressing)
{
    // Demo addresses: 1 single (cold room 1), 2 collective with 6 positions mixing products (cold room 2).
    q("UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET NUMERO_POSICOES = 2 WHERE ID_ENDERECO_ALMOXARIFADO = 2");
    // Situation 'B' makes this address blocked. It shares cold room 1 with the single address, so
    // the refusal is not about the room.
    q("INSERT INTO KOVRA_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, BUSCA, ID_CAMARA, ATIVO, SITUACAO, TIPO_ENDERECO) "
      "VALUES (3, '01-B-01', 1, 1, 'B', 'U')");
    for (int p : {900, 901, 902, 903})
        q("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO) VALUES (:P, 'C', 101)", {{"P", p}});
    // A box on pallet 900 shows whether the address is passed on to the pallet's contents.
    q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, ID_PALLET) VALUES (2000, '00002000', 101, 900)");
    const std::string alocar =
        "BEGIN kovra_pcp.pkg_pallet.alocar_pallet(:p_id_pallet, :p_id_endereco_almoxarifado, :p_id_camara); END;";
    struct Case {
        db::Value pallet, endereco, camara;
        std::string error;
    };
    // Each success takes a place that later cases find occupied. Address 2 was cut to two
    // positions: 901 and 902 fill it, and 903 is refused as the third. The cold room given must
    // agree with the address, so 1 is refused for address 2 and 2 is accepted; 0 and null leave
    // the address to decide.
    const Case cases[] = {
        {900.0, 1.0, db::Value(), ""},          // single address takes the pallet and its cold room
        {901.0, 1.0, db::Value(), "ORA-20084"}, // single address already taken
        {900.0, 2.0, db::Value(), "ORA-20049"}, // pallet already addressed
        {901.0, 3.0, db::Value(), "ORA-20082"}, // blocked
        {901.0, 2.0, 1.0, "ORA-20083"},         // address of another cold room
        {901.0, 2.0, 2.0, ""},
        {902.0, 2.0, 0.0, ""},                  // cold room 0 stands for the address's own, like null
        {903.0, 2.0, db::Value(), "ORA-20085"}, // collective address full
        {903.0, 99.0, db::Value(), "ORA-20081"},
        {999.0, 2.0, db::Value(), "ORA-20042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.pallet) + " -> " + show(c.endereco));
        auto err = error(
            alocar, {{"p_id_pallet", c.pallet}, {"p_id_endereco_almoxarifado", c.endereco}, {"p_id_camara", c.camara}});
        EXPECT_EQ(oraCode(err), c.error) << err;
    }
    auto p = q("SELECT ID_ENDERECO_ALMOXARIFADO, ID_CAMARA FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 900");
    EXPECT_EQ(number(p.rows[0][0]), 1.0);
    EXPECT_EQ(number(p.rows[0][1]), 1.0);
    // Pallet 902 was placed with cold room 0 and must store the address's 2, not the 0.
    EXPECT_EQ(number(one("SELECT ID_CAMARA FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 902")), 2.0);
    EXPECT_EQ(number(one("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 2000")),
              1.0);
    // ALOCADO marks the address as taken and has to change together with the pallet, here and when
    // the pallet leaves.
    EXPECT_EQ(number(one("SELECT ALOCADO FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = 1")),
              1.0);

    const std::string desalocar = "BEGIN kovra_pcp.pkg_pallet.desalocar_pallet(:p_id_pallet); END;";
    EXPECT_EQ(error(desalocar, {{"p_id_pallet", 900.0}}), "");
    // A pallet that has no address any more cannot be taken off again; the second call is an
    // error, not a silent success.
    EXPECT_EQ(oraCode(error(desalocar, {{"p_id_pallet", 900.0}})), "ORA-20087");
    // The box must lose its address along with the pallet, or it would still point to a place that
    // is free.
    EXPECT_TRUE(
        one("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 2000").isNull());
    EXPECT_EQ(number(one("SELECT ALOCADO FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = 1")),
              0.0);
    // The freed single address takes another pallet; the collective one stays taken while a pallet is left.
    EXPECT_EQ(
        error(alocar, {{"p_id_pallet", 903.0}, {"p_id_endereco_almoxarifado", 1.0}, {"p_id_camara", db::Value()}}), "");
    // Address 2 held 901 and 902. With 901 gone one pallet remains, so ALOCADO may not drop to 0
    // yet.
    EXPECT_EQ(error(desalocar, {{"p_id_pallet", 901.0}}), "");
    EXPECT_EQ(number(one("SELECT ALOCADO FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = 2")),
              1.0);
}

TEST_P(Routines, OrderItemTotalsFollowTheirLots)
{
    const std::string block = "BEGIN KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:s); END;";
    // The routine recomputes the item's attended quantity and weight from its lots and stores them
    // on the item; the test data's lots add up to 2 and 41.30.
    EXPECT_EQ(error(block, {{"s", 70011}}), "");
    auto r =
        q("SELECT QUANTIDADE_ATENDIDA, PESO_ATENDIDO FROM KOVRA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 70011");
    EXPECT_EQ(number(r.rows[0][0]), 2.0);
    EXPECT_DOUBLE_EQ(number(r.rows[0][1]), 41.30);
    // Deleting the lot does not by itself correct the item, so the routine must be called again
    // afterwards.
    q("DELETE FROM KOVRA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 1");
    EXPECT_EQ(error(block, {{"s", 70011}}), "");
    r = q("SELECT QUANTIDADE_ATENDIDA, PESO_ATENDIDO FROM KOVRA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 70011");
    // With no lots left the totals must be stored as 0; a plain SUM over no rows would give null.
    EXPECT_EQ(number(r.rows[0][0]), 0.0);
    EXPECT_EQ(number(r.rows[0][1]), 0.0);
    EXPECT_EQ(oraCode(error(block, {{"s", 1}})), "ORA-20091");
    EXPECT_EQ(oraCode(error(block, {{"s", db::Value()}})), "ORA-20090");
}

TEST_P(Routines, ReceivedMaterials)
{
    q("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO) VALUES (5, 1, 'M')");
    // The block commits on its own after the call; when the routine raises an error, control never
    // reaches that commit.
    const std::string block =
        "BEGIN\n  kovra_ven.pkg_item_recepcao_material.incluir(:p_id_recepcao_produto, :p_codigo_material, :p_peso, "
        ":p_quantidade, :p_forma_entrada);\n  commit;\nEND;";
    struct Case {
        db::Value rec, mat, peso, qtd;
        std::string error;
    };
    // The same material is received twice and must give two rows, not one merged row. A quantity
    // of 0 is accepted and a negative one refused, while the weight must be above zero and a null
    // weight counts as missing with the same code.
    const Case cases[] = {
        {5, 5004, 12.5, 0, ""},          {5, 5004, 7.25, 0, ""},         {6, 5004, 1.0, 0, "ORA-20070"},
        {5, 9999, 1.0, 0, "ORA-20071"},  {5, 5004, 0.0, 0, "ORA-20072"}, {5, 5004, db::Value(), 0, "ORA-20072"},
        {5, 5004, 1.0, -1, "ORA-20073"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.rec) + " " + show(c.mat) + " " + show(c.peso));
        auto err = error(block, {{"p_id_recepcao_produto", c.rec},
                                 {"p_codigo_material", c.mat},
                                 {"p_peso", c.peso},
                                 {"p_quantidade", c.qtd},
                                 {"p_forma_entrada", "B"}});
        EXPECT_EQ(oraCode(err), c.error) << err;
    }
    // The two accepted weights make 12.5 + 7.25 = 19.75, so a row left by one of the refused calls
    // would show in the count.
    auto r = q("SELECT COUNT(1), SUM(PESO), MIN(FORMA_ENTRADA), MIN(USUARIO) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL "
               "WHERE ID_RECEPCAO_PRODUTO = 5");
    EXPECT_EQ(number(r.rows[0][0]), 2.0);
    EXPECT_DOUBLE_EQ(number(r.rows[0][1]), 19.75);
    EXPECT_EQ(show(r.rows[0][2]), "B");
    // The user is not an argument of the call; the routine takes it from the session, which this
    // test leaves at its default.
    EXPECT_EQ(show(r.rows[0][3]), "KOVRA");
}

} // namespace
} // namespace kovra::plantdb::test
