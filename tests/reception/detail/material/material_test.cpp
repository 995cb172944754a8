// The material weighing of the reception detail window on the demo plant: the material exit, the
// weight edit's switch, recording a weighing (one transaction of its own, nothing of the caller's
// committed), the confirm button with the scale's request protocol, and the window's material panel.
#include "reception/detail/reception_material.h"

#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "reception/layout/reception_view_state.h"
#include "support/demo_database.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

using reception::EntradaMaterial;
using reception::MaterialDigitado;

// Runs the material weighing functions against a demo plant database, from reading a typed
// material code to writing the weighing row. A shared fixture prepares one material with a gross
// weight and one with a block history, and opens the session that is handed to the functions under
// test. Results are read back through the connection, so the checks look at stored rows and not
// just at return values. Table-driven cases cover the material exit and the refusals, while single
// tests cover the block history, the button rule, the transaction and a failing header save.
class MaterialPlant : public DemoDatabase {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the session and the statements below work on the
        // database it prepares.
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        // PICANHA BOVINA (5001) weighs 10 kg gross; SEBO (5004) is blocked since yesterday, released before.
        exec("UPDATE KOVRA_MAT.MATERIAL SET PESO_BRUTO = 10 WHERE CODIGO_MATERIAL = 5001");
        exec(
            "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, CODIGO_MATERIAL) "
            "VALUES (1, DATE '2026-12-01', 'D', 5004)");
        // The block is dated after the release of 2026-12-01, so the later row decides and 5004
        // counts as blocked.
        exec(
            "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, CODIGO_MATERIAL) "
            "VALUES (2, DATE '2026-12-16', 'B', 5004)");
    }
    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }
    // Counts the stored weighings of one reception, 900 by default, which is the reception used by
    // the recording tests. Zero afterwards proves that nothing was written.
    int materiais(double recepcao = 900)
    {
        return static_cast<int>(
            *scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = :R",
                    {{"R", recepcao}})
                 .number());
    }
    std::shared_ptr<db::Session> s;
};

// ---- material exit --------------------------------------------------------------------------

struct CasoSaida {
    const char* nome;
    double codigo;
    // The code whose tare was last taken. When it equals codigo, the tare is not taken again.
    double antigo; // codigoPesagemAntigo
    const char* taraRecepcao;
    bool gancheira;
    // expected
    bool encontrado;
    const char* material;
    const char* grupo;
    double pesoMinimo;
    // Empty means no tare is returned, which differs from 0.0, a tare of zero that is returned.
    std::optional<double> tara;
    // Also decides which code is remembered: codigo when true, antigo when false.
    bool zeraTaraProduto;
    bool bloqueado;
    int decimais;
};

class MaterialExit : public MaterialPlant, public ::testing::WithParamInterface<CasoSaida> {};

// Each case feeds one typed code and checks the whole result, so a field that should be cleared is
// tested as strictly as one that should be filled.
TEST_P(MaterialExit, FillsOrClearsThePanel)
{
    const CasoSaida& c = GetParam();
    EntradaMaterial e;
    e.codigo = c.codigo;
    e.codigoPesagemAntigo = c.antigo;
    e.taraRecepcao = c.taraRecepcao;
    // The same trolley tare goes into every case, so a result of 0.35 shows it was used, and 0.0
    // or an empty value shows it was not.
    e.taraCarretilha = 0.35;
    e.gancheira = c.gancheira;
    const MaterialDigitado r = reception::LeMaterialDigitado(*s, e);
    EXPECT_EQ(r.encontrado, c.encontrado);
    EXPECT_EQ(r.nome, c.material);
    EXPECT_EQ(r.grupo, c.grupo);
    EXPECT_NEAR(r.pesoMinimo, c.pesoMinimo, 1e-9);
    // Presence is compared before the value, so that an empty tare cannot pass for 0.0. The values
    // are read only when both exist, because dereferencing an empty optional is undefined.
    EXPECT_EQ(r.taraMaterial.has_value(), c.tara.has_value());
    if (r.taraMaterial && c.tara) {
        EXPECT_NEAR(*r.taraMaterial, *c.tara, 1e-9);
    }
    EXPECT_EQ(r.zeraTaraProduto, c.zeraTaraProduto);
    EXPECT_EQ(r.bloqueado, c.bloqueado);
    // Only a block gives a message; a code that is not found, or is zero, comes back silently.
    EXPECT_EQ(r.mensagem, c.bloqueado ? "Não é possível realizar esta operação com um material bloqueado !" : "");
    EXPECT_EQ(r.decimaisPeso, c.decimais);
    // The tare is taken once per material: the code is remembered only when it was.
    EXPECT_EQ(r.codigoPesagemAntigo, c.zeraTaraProduto ? c.codigo : c.antigo);
}

// The first two cases differ only in the remembered code: with 0 the tare 0.35 is taken, with 5001
// it stays empty. The blocked material comes back as not found, with its labels cleared, although
// it exists. Only the hook case expects one decimal instead of three.
INSTANTIATE_TEST_SUITE_P(
    Material, MaterialExit,
    ::testing::Values(
        CasoSaida{"NewMaterialTakesTheTrolleyTare", 5001, 0, "P", false, true, "PICANHA BOVINA", "CORTES RESFRIADOS",
                  1.5, 0.35, true, false, 3},
        CasoSaida{"SameMaterialKeepsTheTareTyped", 5001, 5001, "P", false, true, "PICANHA BOVINA", "CORTES RESFRIADOS",
                  1.5, std::nullopt, false, false, 3},
        CasoSaida{"TareByBoxSettingTakesNone", 5002, 5001, "B", false, true, "CONTRAFILE BOVINO", "CORTES RESFRIADOS",
                  0, 0.0, true, false, 3},
        CasoSaida{"NotFoundClearsWithoutMessage", 9999, 5001, "P", false, false, "", "", 0, 0.0, false, false, 3},
        CasoSaida{"NoCodeClearsTheLabels", 0, 5001, "P", false, false, "", "", 0, std::nullopt, false, false, 3},
        CasoSaida{"BlockedMaterialAborts", 5004, 0, "P", false, false, "", "", 0, 0.0, false, true, 3},
        CasoSaida{"HookWeighsWithOneDecimal", 5003, 0, "P", true, true, "ACEM BOVINO CONGELADO", "CORTES CONGELADOS", 0,
                  0.35, true, false, 1}),
    [](const ::testing::TestParamInfo<CasoSaida>& caso) { return std::string(caso.param.nome); });

// Adds a release on 2026-12-17, one day after the block from the set-up, so the newest row is
// again a release. A material without any history row is not blocked either.
TEST_F(MaterialPlant, AMaterialBlockedThenReleasedIsNotBlocked)
{
    exec(
        "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, CODIGO_MATERIAL) "
        "VALUES (3, DATE '2026-12-17', 'D', 5004)");
    EXPECT_FALSE(reception::MaterialBloqueado(*s, 5004.0));
    EXPECT_FALSE(reception::MaterialBloqueado(*s, 5001.0)) << "no history";
}

// With manual entry any weight other than zero enables the button, a negative one included, and
// zero disables it. For the scale the result is empty, meaning the weight gives no verdict on the
// button.
TEST(MaterialWeight, OnlyManualEntrySwitchesTheButtonByTheWeight)
{
    EXPECT_EQ(reception::BotaoMaterialPeloPeso(reception::feManual, 12.5), std::optional<bool>(true));
    EXPECT_EQ(reception::BotaoMaterialPeloPeso(reception::feManual, -1), std::optional<bool>(true));
    EXPECT_EQ(reception::BotaoMaterialPeloPeso(reception::feManual, 0), std::optional<bool>(false));
    EXPECT_EQ(reception::BotaoMaterialPeloPeso(reception::feBalanca, 12.5), std::nullopt) << "the scale decides";
}

// ---- recording a weighing -------------------------------------------------------------------

class MaterialRecording : public MaterialPlant {
protected:
    // Builds a weighing for reception 900 that is accepted as it stands; each refusal case changes
    // only what it needs. The warehouse and the material are given both as numbers and as text,
    // and the two forms must agree.
    reception::PesagemMaterial pesagem(double material = 5001, double peso = 12.5)
    {
        reception::PesagemMaterial p;
        p.idRecepcao = 900;
        p.material = material;
        p.peso = peso;
        p.formaEntrada = "M";
        p.codigoAlmoxarifado = 10;
        p.almoxarifado = "10";
        p.materialTexto = std::to_string(static_cast<int>(material));
        p.tipoRecepcao = "M";
        return p;
    }
    int cabecalhos = 0;
    // Stands in for the caller's header save and counts its calls, which shows whether a refusal
    // came before or after the header was stored.
    std::function<void()> grava = [this] { ++cabecalhos; };
};

TEST_F(MaterialRecording, OneWeighingIsOneRowCommittedWithQuantityZeroAndTheEntryForm)
{
    const auto r = reception::GravaPesagemMaterial(*s, pesagem(), grava);
    EXPECT_TRUE(r.gravou);
    EXPECT_EQ(cabecalhos, 1) << "the header is stored first";
    // The recording has ended its own transaction by the time it returns.
    EXPECT_FALSE(s->inTransaction());
    auto rs = connection->execute(
        "SELECT CODIGO_MATERIAL, PESO, QUANTIDADE, FORMA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL "
        "WHERE ID_RECEPCAO_PRODUTO = 900");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(*rs.rows[0][0].number(), 5001);
    EXPECT_NEAR(*rs.rows[0][1].number(), 12.5, 1e-9);
    EXPECT_EQ(*rs.rows[0][2].number(), 0);
    EXPECT_EQ(db::valueToString(rs.rows[0][3]), "M");
}

// The insert runs inside a transaction the caller already opened. It must still be open after the
// call, and rolling it back must undo both the new weighing and the caller's change to OBSERVACAO.
// A commit inside the call would leave one or both behind.
TEST_F(MaterialRecording, TheCallCommitsNothingOfItsCallersWork)
{
    auto externa = s->startTransaction();
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET OBSERVACAO = 'ALTERADA' WHERE ID_RECEPCAO_PRODUTO = 900");
    reception::IncluiMaterialRecepcao(*s, 900, 5001, 3.2, "B");
    EXPECT_TRUE(s->inTransaction());
    externa.rollback();
    EXPECT_EQ(materiais(), 0);
    EXPECT_NE(
        db::valueToString(scalar("SELECT OBSERVACAO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 900")),
        "ALTERADA");
}

struct CasoRecusa {
    const char* nome;
    const char* preparo; // SQL run first (may be empty)
    double material;
    double peso;
    bool encerrou;
    const char* mensagem; // empty: silent
    bool lanca;           // a database error
    // 0 when the refusal comes before the header save, 1 when the header was saved and the insert
    // then failed.
    int cabecalhos;       // header saves
};

class MaterialRefusal : public MaterialRecording, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(MaterialRefusal, WritesNothing)
{
    const CasoRecusa& c = GetParam();
    // Tests the first character, so an empty string skips the SQL. The pointer itself must not be
    // null.
    if (*c.preparo)
        exec(c.preparo);
    auto p = pesagem(c.material, c.peso);
    p.encerrou = c.encerrou;
    // A database error leaves no result to inspect, so the message is compared only for refusals
    // that return normally.
    if (c.lanca) {
        EXPECT_THROW(reception::GravaPesagemMaterial(*s, p, grava), DatabaseError);
    } else {
        const auto r = reception::GravaPesagemMaterial(*s, p, grava);
        EXPECT_FALSE(r.gravou);
        EXPECT_EQ(r.mensagem, c.mensagem);
    }
    EXPECT_EQ(cabecalhos, c.cabecalhos);
    EXPECT_EQ(materiais(), 0);
    // Holds after the thrown error too: a failed insert must not leave a transaction open on the
    // session.
    EXPECT_FALSE(s->inTransaction());
}

// A warehouse row that is inactive and one that is missing give the same message, and both stop
// before the header. A closed reception also stops there, but without a message. Weight 0 gets
// past those checks, so the header save runs once before the database refuses the row.
INSTANTIATE_TEST_SUITE_P(
    Material, MaterialRefusal,
    ::testing::Values(
        CasoRecusa{
            "InactiveInTheWarehouse", "UPDATE KOVRA_MAT.ESTOQUE SET ATIVO = 0 WHERE CODIGO_MATERIAL = 5001", 5001, 12.5,
            false,
            "O almoxarifado 10 não está ativo para o Material 5001! Verifique os dados no cadastro de Materiais !",
            false, 0},
        CasoRecusa{
            "NotStockedInTheWarehouse", "DELETE FROM KOVRA_MAT.ESTOQUE WHERE CODIGO_MATERIAL = 5002", 5002, 12.5, false,
            "O almoxarifado 10 não está ativo para o Material 5002! Verifique os dados no cadastro de Materiais !",
            false, 0},
        CasoRecusa{"ClosedMaterialReceptionEndsQuietly", "", 5001, 12.5, true, "", false, 0},
        CasoRecusa{"WeightOfZeroRefusedByThePackage", "", 5001, 0, false, "", true, 1}),
    [](const ::testing::TestParamInfo<CasoRecusa>& caso) { return std::string(caso.param.nome); });

// The exception from the header save must reach the caller unchanged, and the insert must not run
// after it.
TEST_F(MaterialRecording, AHeaderThatCannotBeStoredStopsBeforeTheWeighing)
{
    EXPECT_THROW(reception::GravaPesagemMaterial(*s, pesagem(), [] { throw OperatorError("cabeçalho"); }),
                 OperatorError);
    EXPECT_EQ(materiais(), 0);
}

} // namespace
} // namespace kovra::test
