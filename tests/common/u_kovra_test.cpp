// The database utility routines against the demo plant database.
#include "demo_database.h"

#include "platform/db/clock.h"

#include "common/U_KOVRA.h"
#include "platform/ui/dialogs.h"

#include <QBuffer>
#include <QImage>

#include <gmock/gmock.h>

using namespace kovra;
namespace U = kovra::U_KOVRA;

namespace {

// Runs the routines on the demo database with company 1 selected, which the tests of the current
// company and of its logo depend on. The helpers insert integration rows and read back the IN-list
// table, so that tests state just the values that matter to them.
class UKovraTest : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        // The base class must set up first, because the session fetched on the next line comes
        // from it.
        DemoDatabase::SetUp();
        dataBase = session(db::kDataBase);
        dataBase->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:e); END;", {{"e", 1}});
    }
    // The cast to a reference throws std::bad_cast if the connection uses another dialect, so a
    // wrong setup fails here and not later in a test.
    sqlite::OracleDialect& dialect() { return dynamic_cast<sqlite::OracleDialect&>(connection->dialect()); }
    // The address is a db::Value and not a string so that a test can pass db::Value() and store a
    // null, which means an integration without address.
    void integracao(int id, const std::string& nome, const db::Value& url)
    {
        dataBase->execute("insert into kovra_mat.integracao_api (id_integracao_api, nome, url) values (:i, :n, :u)",
                          {{"i", id}, {"n", nome}, {"u", url}});
    }
    void recurso(int id, int api, const std::string& nome, const std::string& procedimento)
    {
        dataBase->execute("insert into kovra_mat.integracao_recurso "
                          "(id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) "
                          "values (:i, :a, :n, :p)",
                          {{"i", id}, {"a", api}, {"n", nome}, {"p", procedimento}});
    }
    // The column order matters to callers: index 0 is the number, 1 the date and 2 the text.
    std::vector<std::vector<db::Value>> clausula(int chave)
    {
        return dataBase
            ->execute("select numero, data, caracter from kovra.clausula_in where chave = :c "
                      "order by numero, data, caracter",
                      {{"c", chave}})
            .rows;
    }

    std::shared_ptr<db::Session> dataBase;
};

TEST_F(UKovraTest, NomeEmpresa)
{
    const auto razao =
        std::get<std::string>(scalar("select razao_social from kovra_fis.empresa where codigo_empresa = 1").storage());
    // The expected name is read from the table and upper-cased through QString, which also
    // converts accented letters, so the test does not depend on the demo company's name.
    EXPECT_EQ(U::RetornaNomeEmpresa(1), QString::fromStdString(razao).toUpper().toStdString());
    EXPECT_EQ(U::RetornaNomeEmpresa(987654), "");
    // "<Todas>" needs no database at all.
    dataBase->unregister();
    // Codes of zero and below are answered before the session is looked up. The last line proves
    // that the session is really gone, as the same call for company 1 now fails.
    EXPECT_EQ(U::RetornaNomeEmpresa(0), "<Todas>");
    EXPECT_EQ(U::RetornaNomeEmpresa(-1), "<Todas>");
    EXPECT_THROW(U::RetornaNomeEmpresa(1), DatabaseError);
}

TEST_F(UKovraTest, EmpresaUsuarioEDataDoServidor)
{
    EXPECT_EQ(U::RetornaEmpresa(), db::Value(1));
    EXPECT_EQ(U::RetornaUsuario(), std::get<std::string>(scalar("select user from dual").storage()));
    // The server time comes from the replaceable clock while this object lives; 46008.5 is noon on
    // 17/12/2025.
    db::ScopedClock clock([] { return 46008.5; });
    EXPECT_EQ(U::RetornaDataHoraServidor(), (db::DateTime{46008.5}));
}

// The arguments are table, wanted column, key column, extra condition, key value and the values
// bound in the condition. No matching row gives a null value, while malformed names throw.
TEST_F(UKovraTest, RetornaCampo)
{
    dataBase->execute(
        "insert into kovra_ven.entidade (id_entidade, ativa, codigo_entidade, nome) values (9001, 1, 77, 'Frigorífico Teste')");
    dataBase->execute(
        "insert into kovra_ven.entidade (id_entidade, ativa, codigo_entidade, nome) values (9002, 0, 78, 'Inativo')");
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", 77), db::Value("Frigorífico Teste"));
    // A text key that reads as a number matches a numeric column just as the number does.
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", "77"),
              db::Value("Frigorífico Teste"));
    EXPECT_TRUE(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", 123).isNull());
    // Entity 9002 is inactive and still found: the routine does not filter on ATIVA unless the
    // condition asks for it.
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "CODIGO_ENTIDADE", "NOME", "", "Inativo"), db::Value(78));
    // A condition with its own bound value.
    EXPECT_TRUE(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "ATIVA = :ATIVA", 78, {{"ATIVA", 1}})
                    .isNull());
    // The condition is combined with the key. Code 78 belongs to the inactive entity, so the flag
    // 1 above excluded it and the flag 0 finds it.
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "ATIVA = :ATIVA", 78, {{"ATIVA", 0}}),
              db::Value("Inativo"));
    // A key value is a value, never SQL (against a number key a text that is no number is refused,
    // as Oracle converts it); names must be names.
    EXPECT_TRUE(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "CODIGO_ENTIDADE", "NOME", "", "Inativo' OR 'a'='a").isNull());
    // A try block is used because the error text matters here: ORA-01722 shows that the number
    // conversion refused the key, not some other failure.
    try {
        U::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", "77 OR 1=1");
        ADD_FAILURE() << "a text that is no number matched a number key";
    } catch (const DatabaseError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("ORA-01722"));
    }
    // Each row breaks one argument: text after the table name, a second column, an expression in
    // the key, something after an aggregate, an aggregate outside the accepted ones, and an
    // aggregate with two arguments. AVG is well formed and still refused, whereas MIN, MAX, SUM
    // and COUNT are accepted below.
    for (auto [t, c, k] : {std::tuple{"KOVRA_VEN.ENTIDADE e;", "NOME", "ID_ENTIDADE"},
                           std::tuple{"KOVRA_VEN.ENTIDADE", "NOME, (select 1)", "ID_ENTIDADE"},
                           std::tuple{"KOVRA_VEN.ENTIDADE", "NOME", "1=1 OR ID_ENTIDADE"},
                           std::tuple{"KOVRA_VEN.ENTIDADE", "MIN(NOME) || 'x'", "ATIVA"},
                           std::tuple{"KOVRA_VEN.ENTIDADE", "AVG(ID_ENTIDADE)", "ATIVA"},
                           std::tuple{"KOVRA_VEN.ENTIDADE", "MIN(NOME, (select 1))", "ATIVA"}})
        EXPECT_THROW(U::RetornaCampo(t, c, k, "", 1), DatabaseError) << t << " " << c << " " << k;
    // An aggregate over one column.
    dataBase->execute(
        "insert into kovra_ven.entidade (id_entidade, ativa, codigo_entidade, nome) values (9003, 0, 79, 'Outro')");
    // Inactive entities are now 9002 with code 78 and 9003 with code 79, so the sum is 157 and the
    // count is 2. The demo data must hold no other inactive entity for these numbers to stand.
    // Letter case and blanks inside the parentheses make no difference.
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "min(codigo_entidade)", "ATIVA", "", 0), db::Value(78));
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "MAX( CODIGO_ENTIDADE )", "ATIVA", "", 0), db::Value(79));
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "Sum(CODIGO_ENTIDADE)", "ATIVA", "", 0), db::Value(157));
    EXPECT_EQ(U::RetornaCampo("KOVRA_VEN.ENTIDADE", "COUNT(ID_ENTIDADE)", "ATIVA", "", 0), db::Value(2));
}

TEST_F(UKovraTest, RetornaConfiguracao)
{
    const db::Value esperado = scalar("select versao_controle_estoque from kovra.config_kovra");
    EXPECT_EQ(U::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE"), esperado);
    EXPECT_THROW(U::RetornaConfiguracao("COLUNA_QUE_NAO_EXISTE"), DatabaseError);
    EXPECT_THROW(U::RetornaConfiguracao("1 X FROM DUAL --"), DatabaseError);
    // An empty table gives null, unlike an unknown column, which throws. The row is deleted last
    // because the first check needs it.
    dataBase->execute("delete from kovra.config_kovra");
    EXPECT_TRUE(U::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE").isNull());
}

TEST_F(UKovraTest, ProximoSequencial)
{
    const double a = U::ProximoSequencial("  KOVRA.SQ_LOG_LEITURA_ETIQUETA ");
    // The result is compared with the previous one, so the sequence may start anywhere. Blanks
    // around the name are trimmed, and both spellings advance the same sequence.
    EXPECT_EQ(U::ProximoSequencial("KOVRA.SQ_LOG_LEITURA_ETIQUETA"), a + 1);
    for (const char* bad : {"KOVRA.SQ_NAO_EXISTE", " KOVRA.SQ_NAO_EXISTE ", "DUAL; DELETE KOVRA.CONFIG_KOVRA"}) {
        try {
            U::ProximoSequencial(bad);
            ADD_FAILURE() << bad;
        } catch (const OperatorError& e) {
            // The message carries the trimmed name. A text that is not a name at all gets the same
            // answer as a sequence that does not exist.
            EXPECT_EQ(std::string(e.what()), "Sequence " + QString(bad).trimmed().toStdString() + " não existe!");
        }
    }
}

TEST_F(UKovraTest, ClausulaInNumerosDatasTextos)
{
    // Key 0 is cleared before it is filled, so rows from an earlier use of the same key cannot
    // join the list.
    U::LimpaClausulaIn(0);
    U::InsereClausulaIn(0, 12);
    U::InsereClausulaIn(0, 7.5);
    U::InsereClausulaIn(0, db::DateTime{46008.0});
    U::InsereClausulaIn(0, db::DateTime{46009.75}); // with a time of day
    U::InsereClausulaIn(0, "ABC");
    U::InsereClausulaIn(0, "O'Brien; --");
    // Stored under another key, to show later that lists do not mix and that clearing one spares
    // the other.
    U::InsereClausulaIn(1, 99);
    EXPECT_THROW(U::InsereClausulaIn(0, db::Value()), OperatorError);
    EXPECT_THROW(U::InsereClausulaIn(0, db::Blob{"x"}), OperatorError);
    // A boolean must not slip in as the number 0 or 1. The inner handler checks the message and
    // throws again, because EXPECT_THROW has to see the exception itself.
    for (bool flag : {true, false})
        EXPECT_THROW(
            try { U::InsereClausulaIn(0, flag); } catch (const OperatorError& e) {
                EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
                throw;
            },
            OperatorError);

    // Each member in its own column, with its own type.
    auto rows = clausula(0);
    // Key 0 received two numbers, two dates and two texts. The refused null, blob and booleans
    // must have left no row behind, and the 99 sits under key 1.
    ASSERT_EQ(rows.size(), 6u);
    int numeros = 0, datas = 0, textos = 0;
    for (auto& r : rows) {
        numeros += !r[0].isNull();
        datas += !r[1].isNull();
        textos += !r[2].isNull();
    }
    EXPECT_EQ(numeros, 2);
    EXPECT_EQ(datas, 2);
    EXPECT_EQ(textos, 2);

    // The lists work as IN-lists of numbers, dates and texts.
    auto count = [&](const std::string& sql, const db::Params& p = {}) {
        // std::get throws if the count comes back as another type, so a changed result type fails
        // the test instead of being converted.
        return std::get<std::int64_t>(scalar(sql, p).storage());
    };
    EXPECT_EQ(count("select count(*) from dual where 12 in (select numero from kovra.clausula_in where chave = 0)"), 1);
    EXPECT_EQ(count("select count(*) from dual where 7.5 in (select numero from kovra.clausula_in where chave = 0)"),
              1);
    EXPECT_EQ(count("select count(*) from dual where 99 in (select numero from kovra.clausula_in where chave = 0)"), 0);
    // 46008.0 is midnight of 17/12/2025, so it equals a plain date without truncation.
    EXPECT_EQ(count("select count(*) from dual where to_date('17/12/2025', 'dd/mm/yyyy') in "
                    "(select data from kovra.clausula_in where chave = 0)"),
              1);
    // 46009.75 is 18/12/2025 at 18:00. A plain date matches it after trunc, and the next check
    // shows that the time itself was stored.
    EXPECT_EQ(count("select count(*) from dual where to_date('18/12/2025', 'dd/mm/yyyy') in "
                    "(select trunc(data) from kovra.clausula_in where chave = 0)"),
              1);
    EXPECT_EQ(
        count("select count(*) from kovra.clausula_in where chave = 0 and data = :d", {{"d", db::DateTime{46009.75}}}),
        1);
    EXPECT_EQ(
        count(
            "select count(*) from dual where 'O''Brien; --' in (select caracter from kovra.clausula_in where chave = 0)"),
        1);

    // Clearing one key leaves the others.
    U::LimpaClausulaIn(0);
    EXPECT_TRUE(clausula(0).empty());
    EXPECT_EQ(clausula(1).size(), 1u);
}

TEST_F(UKovraTest, ClausulaInIsPrivateToTheSession)
{
    U::LimpaClausulaIn(0);
    U::InsereClausulaIn(0, 5);
    // Both connections open the same file, yet the 5 under key 0 is visible just to the one that
    // inserted it. Two sessions can therefore use the same key at the same time.
    auto other = plantdb::openPlantConnection(path);
    EXPECT_TRUE(other->execute("select * from kovra.clausula_in").rows.empty());
}

TEST_F(UKovraTest, EntidadeAtiva)
{
    dataBase->execute("insert into kovra_ven.entidade (id_entidade, ativa) values (9101, 1)");
    dataBase->execute("insert into kovra_ven.entidade (id_entidade, ativa) values (9102, 0)");
    EXPECT_EQ(U::RetornaEntidadeAtiva(9101), 1);
    EXPECT_EQ(U::RetornaEntidadeAtiva(9102), 0);
    // An unknown id gives 0, the same as an inactive entity, so a caller cannot tell the two apart
    // from the result.
    EXPECT_EQ(U::RetornaEntidadeAtiva(9999999), 0);
}

TEST_F(UKovraTest, DataUtilizacaoLayout)
{
    const db::Value id = scalar("select min(id_layout_exp) from kovra_ven.layout_exp");
    // The test stops here on an empty table, since reading an integer out of a null value below
    // would throw.
    ASSERT_FALSE(id.isNull());
    db::ScopedClock clock([] { return 46010.25; });
    U::AtualizaDataUtilizacaoLayout("Data_Base", std::get<std::int64_t>(id.storage()));
    EXPECT_EQ(scalar("select data_utilizacao from kovra_ven.layout_exp where id_layout_exp = :i", {{"i", id}}),
              db::Value(db::DateTime{46010.25}));
    // Another alias runs on its own session.
    auto second = dataBase->openSecond("Etiqueta_1");
    keepSession(second);
    U::AtualizaDataUtilizacaoLayout("Etiqueta_1", std::get<std::int64_t>(id.storage()));
    // An id without a layout is an error; an update that touches no row does not pass silently.
    EXPECT_THROW(U::AtualizaDataUtilizacaoLayout("Data_Base", 987654), DatabaseError);
}

TEST_F(UKovraTest, IntegracoesConfiguradas)
{
    // Resource rows carry the id of their integration, so they are deleted before the
    // integrations.
    dataBase->execute("delete from kovra_mat.integracao_recurso");
    dataBase->execute("delete from kovra_mat.integracao_api");
    EXPECT_FALSE(U::IntegracaoProtheusConfigurada());
    integracao(1, "Protheus ERP", db::Value()); // no address: does not count
    EXPECT_FALSE(U::IntegracaoProtheusConfigurada());
    // The word may stand anywhere in the name and in either letter case; what was missing in row 1
    // is the address.
    integracao(2, "erp protheus", "http://erp.local/api");
    EXPECT_TRUE(U::IntegracaoProtheusConfigurada());

    integracao(3, "DolvantiWebhooks", "https://hooks.local");
    integracao(4, "Dolvanti_Old", db::Value());
    recurso(30, 3, "RecebimentoProdutos", "");
    recurso(40, 4, "Outro", "");
    // The integration matches on a part of its name, the resource on its whole name, and both
    // ignore letter case. Here "dolvanti" finds DolvantiWebhooks, which has an address.
    EXPECT_TRUE(U::RecursoIntegracaoHabilitado("dolvanti", "RECEBIMENTOPRODUTOS"));
    EXPECT_FALSE(U::RecursoIntegracaoHabilitado("dolvanti", "Outro"));        // integration without address
    EXPECT_FALSE(U::RecursoIntegracaoHabilitado("Webhooks", "Recebimento"));  // whole resource names only
    EXPECT_FALSE(U::RecursoIntegracaoHabilitado("%", "RecebimentoProdutos")); // no wildcards in the name
}

TEST_F(UKovraTest, ExecutaIntegracaoProtheus)
{
    std::vector<std::vector<std::string>> calls;
    // Stands in for the ERP procedure and records the arguments of every call it gets. The list is
    // captured by reference, so the procedure must not run after this test body has ended.
    dialect().routines().addProcedure("KOVRA_MAT.PKG_TESTE_ERP.ENVIA", [&calls](sqlite::RoutineContext& c) {
        std::vector<std::string> args;
        // A null argument is recorded as a visible marker, so the number of arguments in each call
        // is kept.
        for (size_t i = 0; i < c.argCount(); ++i)
            args.push_back(c.text(i).value_or("<null>"));
        calls.push_back(args);
        // The key "falha" makes the procedure fail on demand, after the call has been recorded.
        if (!args.empty() && args[0] == "falha")
            c.raiseApplicationError(20900, "ERP fora do ar");
    });
    dataBase->execute("delete from kovra_mat.integracao_recurso");
    dataBase->execute("delete from kovra_mat.integracao_api");
    integracao(1, "PROTHEUS", "http://erp.local");
    recurso(1, 1, "RECEPCAOPRODUTO", "KOVRA_MAT.PKG_TESTE_ERP.ENVIA");
    // The same procedure in lower case: routine names are found whatever their case.
    recurso(2, 1, "RECLASSIFICACAO", "kovra_mat.pkg_teste_erp.envia");
    recurso(3, 1, "ABATE", "KOVRA_MAT.PKG_TESTE_ERP.ENVIA('x','I'); DELETE KOVRA.CONFIG_KOVRA; --");
    recurso(4, 1, "DESOSSA", "KOVRA_MAT.PKG_NAO_REGISTRADO.ENVIA");

    // Collects the messages that would otherwise open as dialogs, so the test can count and read
    // them.
    ui::ScopedScriptedDialogs dialogs;
    using R = U::TRecursoIntegracaoProtheus;
    EXPECT_TRUE(U::ExecutaIntegracaoProtheus(R::riRECEPCAOPRODUTO, "O'1", 0, "ignorado"));
    EXPECT_TRUE(U::ExecutaIntegracaoProtheus(R::riRECEPCAOPRODUTO, "15", 2, ""));
    EXPECT_TRUE(U::ExecutaIntegracaoProtheus(R::riRECLASSIFICACAO, "16", 1, "compl"));
    // The operation number becomes a letter: 0 gives I, 1 gives U and 2 gives D. The complement is
    // passed on for RECLASSIFICACAO and dropped for RECEPCAOPRODUTO, so "ignorado" does not
    // appear. The quote in O'1 arrives unchanged.
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"O'1", "I"}, {"15", "D"}, {"16", "U", "compl"}}));
    EXPECT_TRUE(dialogs->shown.empty());

    // No row was inserted for PRODUTO, so the call reports the missing resource as information and
    // returns false without throwing.
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riPRODUTO, "1", 0, ""));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown.back().text,
              "Recurso (PRODUTO) não lozalizado no Console de Integração. Por favor verifique.");
    EXPECT_EQ(dialogs->shown.back().type, ui::MsgType::Information);

    // A name read from the table that is not a plain registered procedure never runs.
    const auto configs = scalar("select count(*) from kovra.config_kovra");
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riABATE, "1", 0, ""));
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riDESOSSA, "1", 0, ""));
    // The same count as before means that the DELETE placed in the ABATE row did not run, and the
    // list still has the three earlier calls.
    EXPECT_EQ(scalar("select count(*) from kovra.config_kovra"), configs);
    EXPECT_EQ(calls.size(), 3u);

    // An error of the procedure is shown and gives false.
    EXPECT_FALSE(U::ExecutaIntegracaoProtheus(R::riRECEPCAOPRODUTO, "falha", 0, ""));
    EXPECT_NE(dialogs->shown.back().text.find("ERP fora do ar"), std::string::npos);
    // One message for each of the four calls that returned false: PRODUTO, ABATE, DESOSSA and the
    // failing RECEPCAOPRODUTO.
    EXPECT_EQ(dialogs->shown.size(), 4u);
}

TEST_F(UKovraTest, LogLeituraEtiqueta)
{
    db::ScopedClock clock([] { return 46011.5; });
    // The arguments are key, bar code, terminal and process, which is not the order of the columns
    // read back below. The user and the time are filled in by the routine.
    U::GravaLogLeituraEtiqueta("R-15", "0001234567890", "TERM-22", U::TLogEtiquetaProcesso::RECEPCAO);
    // Committed at once: another connection sees it.
    auto other = plantdb::openPlantConnection(path);
    auto rs = other->execute("select usuario, data, terminal, codbar, chave, processo, id_log_leitura_etiqueta "
                             "from kovra.log_leitura_etiqueta");
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto& r = rs.rows[0];
    EXPECT_EQ(r[0], scalar("select trim(user) from dual"));
    EXPECT_EQ(r[1], db::Value(db::DateTime{46011.5}));
    EXPECT_EQ(r[2], db::Value("TERM-22"));
    EXPECT_EQ(r[3], db::Value("0001234567890"));
    EXPECT_EQ(r[4], db::Value("R-15"));
    EXPECT_EQ(r[5], db::Value("RECEPCAO"));

    // Inside a caller's transaction the row goes with the caller's decision, and the caller's
    // work is not committed by the log.
    dataBase->connection()->begin();
    dataBase->execute("insert into kovra_ven.entidade (id_entidade, ativa) values (9201, 1)");
    U::GravaLogLeituraEtiqueta("D-1", "x", "T", U::TLogEtiquetaProcesso::DEVOLUCAO);
    // The log must leave the caller's transaction open; a commit inside it would also have made
    // entity 9201 permanent.
    EXPECT_TRUE(dataBase->inTransaction());
    dataBase->rollback();
    // Only the first log row remains: the D-1 row was rolled back together with the entity.
    EXPECT_EQ(other->execute("select count(*) from kovra.log_leitura_etiqueta").rows[0][0], db::Value(1));
    EXPECT_TRUE(dataBase->execute("select * from kovra_ven.entidade where id_entidade = 9201").rows.empty());
}

TEST_F(UKovraTest, LogotipoEmpresa)
{
    dataBase->execute("update kovra_fis.empresa set logotipo = null where codigo_empresa = 1");
    // A company without a logo gives a null pointer, which callers must test before using the
    // image.
    EXPECT_EQ(U::RetornaLogotipoEmpresa(), nullptr);
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    logo.save(&buf, "PNG");
    // The PNG goes in as a blob built from the byte array with its length, so zero bytes inside it
    // do not cut it short.
    dataBase->execute("update kovra_fis.empresa set logotipo = :l where codigo_empresa = 1",
                      {{"l", db::Blob{png.toStdString()}}});
    auto image = U::RetornaLogotipoEmpresa();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(8, 4));
    dataBase->execute("update kovra_fis.empresa set logotipo = :l where codigo_empresa = 1",
                      {{"l", db::Blob{"not an image"}}});
    // Bytes that cannot be decoded as an image give the same null pointer as a missing logo, not
    // an exception.
    EXPECT_EQ(U::RetornaLogotipoEmpresa(), nullptr);
}

TEST_F(UKovraTest, RegistroAlterado)
{
    dataBase->execute("insert into kovra_ven.entidade (id_entidade, ativa, nome) values (9301, 1, 'A')");
    db::Query q("Data_Base");
    q.cachedUpdates = true; // edits stay in memory
    q.setSql({"select id_entidade, ativa, nome from kovra_ven.entidade where id_entidade = 9301"});
    // A null pointer and a closed query both count as unchanged, so callers need not check for
    // them first.
    EXPECT_FALSE(U::RegistroAlterado(nullptr));
    EXPECT_FALSE(U::RegistroAlterado(&q)); // not open
    q.open();
    EXPECT_FALSE(U::RegistroAlterado(&q)); // browse
    q.edit();
    q.fieldByName("NOME").setAsString("A");
    q.fieldByName("ATIVA").setAsInteger(1);
    // The answer comes from comparing values, not from whether a field was assigned: writing "A"
    // over "A" is no change, writing "B" is.
    EXPECT_FALSE(U::RegistroAlterado(&q)); // assigned their old values
    q.fieldByName("NOME").setAsString("B");
    EXPECT_TRUE(U::RegistroAlterado(&q));
    q.cancel();
    q.insert();
    // A new row with nothing filled in counts as unchanged. Setting ATIVA to 0 makes it changed,
    // so a zero is taken as a value and not as an empty field.
    EXPECT_FALSE(U::RegistroAlterado(&q));
    q.fieldByName("ATIVA").setAsInteger(0);
    EXPECT_TRUE(U::RegistroAlterado(&q));
    q.cancel();

    db::Query empty("Data_Base");
    empty.setSql({"select id_entidade from kovra_ven.entidade where id_entidade = -1"});
    empty.open();
    EXPECT_FALSE(U::RegistroAlterado(&empty));
}

TEST(UKovraText, SubstituiTextoEJuntaLinhas)
{
    struct Case {
        const char *texto, *antigo, *novo, *esperado;
    };
    // The search runs from left to right and goes on after each match, so "aaa" gives "b" plus the
    // remaining "a". Inserted text is not searched again; otherwise replacing X with XX would not
    // end. An empty search text changes nothing, and letter case counts.
    for (const Case& c : {Case{"aaa", "aa", "b", "ba"}, Case{"abc", "", "x", "abc"}, Case{"aXbX", "X", "XX", "aXXbXX"},
                          Case{"Abc", "a", "z", "Abc"}, Case{"", "a", "b", ""}})
        EXPECT_EQ(U::SubstituiTexto(c.texto, c.antigo, c.novo), c.esperado) << c.texto;

    EXPECT_EQ(U::JuntaLinhas("a\n\nb"), "a  b");
    // Lines are trimmed before they are joined with one blank, and the final line break adds none.
    // In the case above, the empty line between a and b still costs its own blank, hence two.
    EXPECT_EQ(U::JuntaLinhas("  a  \r\n b \r\n"), "a b");
    EXPECT_EQ(U::JuntaLinhas(""), "");
}

TEST(UKovraText, SubstituiTextoSQLTrocaEmCadaLinha)
{
    db::Query q("Data_Base");
    // The marker stands once alone on a line and once at the end of another. Both are replaced and
    // the statement keeps its three lines. The query is not opened, so no database is needed.
    q.setSql({"select * from t", "/* Clausula WHERE */", "where a = :a /* Clausula WHERE */"});
    U::SubstituiTextoSQL(q, "/* Clausula WHERE */", "and b = 1");
    EXPECT_EQ(q.sql(), (std::vector<std::string>{"select * from t", "and b = 1", "where a = :a and b = 1"}));
}

TEST(UKovraText, NomeEstacao)
{
    struct Case {
        std::optional<std::string> client;
        std::string esperado;
    };
    // Fallback when the client name is not usable. The result is upper-cased and cut to 15
    // characters, which leaves ESTACAO-BALANCA.
    const std::string computer = "estacao-balanca-01-longo"; // more than 15 characters
    // A missing or blank name, Console, even with a blank after it, and names with characters such
    // as ? or ÿ lead to the computer name. An accepted name keeps its outer blanks, as " TERM-9 "
    // shows, and accented letters are upper-cased too.
    for (const Case& c :
         {Case{"PC1", "ESTACAO-BALANCA"}, Case{"term-22", "TERM-22"}, Case{"Console", "ESTACAO-BALANCA"},
          Case{"MS Sans Serif", "ESTACAO-BALANCA"}, Case{"  ", "ESTACAO-BALANCA"},
          Case{std::nullopt, "ESTACAO-BALANCA"}, Case{"TE?M", "ESTACAO-BALANCA"}, Case{"TERMÿ1", "ESTACAO-BALANCA"},
          Case{" term-9 ", " TERM-9 "}, Case{"Console ", "ESTACAO-BALANCA"}, Case{"balança", "BALANÇA"}})
        EXPECT_EQ(U::RetornaNomeEstacao(c.client, computer), c.esperado) << c.client.value_or("<none>");
}

TEST(UKovraText, ConverteHexUnicodeEIIf)
{
    // Four hex digits make one character, low byte first: 4100 is U+0041, the letter A, and e700
    // is U+00E7, the ç.
    EXPECT_EQ(U::ConverteHexUnicode("41004200"), "AB");
    EXPECT_EQ(U::ConverteHexUnicode("e700e300"), "çã");
    EXPECT_EQ(U::ConverteHexUnicode(""), "");
    EXPECT_EQ(U::ConverteHexUnicode("410042"), "A"); // a lone last byte makes no character
    EXPECT_THROW(U::ConverteHexUnicode("4G00"), OperatorError);

    EXPECT_EQ(U::IIf(1, "s", "n"), db::Value("s"));
    EXPECT_EQ(U::IIf(0, "s", "n"), db::Value("n"));
    // The condition may be a number, a text such as True, or null, which counts as false. A text
    // that names no truth value throws instead of choosing a side.
    EXPECT_EQ(U::IIf("True", 1, 2), db::Value(1));
    EXPECT_EQ(U::IIf(db::Value(), 1, 2), db::Value(2));
    EXPECT_THROW(U::IIf("talvez", 1, 2), OperatorError);

    // The name is the enumerator without its ri prefix, and it is the text stored as the resource
    // name in the integration table.
    EXPECT_EQ(U::NomeRecursoIntegracao(U::TRecursoIntegracaoProtheus::riRECEPCAOPRODUTO), "RECEPCAOPRODUTO");
    EXPECT_EQ(U::NomeRecursoIntegracao(U::TRecursoIntegracaoProtheus::riGRUPO), "GRUPO");
}

} // namespace
