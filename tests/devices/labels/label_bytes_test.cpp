// What a printer receives, byte for byte, from a label request: a port mapped to a
// pseudo-terminal, and a spool folder's printers.
#include "devices/station_fixture.h"
#include "support/template_database.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"

namespace kovra::devices::test {
namespace {

// Sends one label at a time through a LabelRunner with the station's real output, and reads what
// arrives at the port or in the printer's spool folder. SetUp copies the prepared plant database,
// opens a session on it and adds two layouts: 90 is a ZPL text with placeholders, 91 has
// fixed-width fields in two rows. imprime hands over the request and waits until the runner is
// idle, so the tests read their destination only after the work is done.
class LabelBytes : public kovra::testing::StationTest {
protected:
    // The plant's template is made before any test moves the temporary folder.
    static void SetUpTestSuite()
    {
        kovra::test::TemplateDatabase::prepare("plant",
                                               [](const std::string& file) { plantdb::createDatabase(file, true); });
    }

    void SetUp() override
    {
        StationTest::SetUp();
        const std::string path = tmp_.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); }, path);
        // The session is registered under a fixed name, which TearDown gives up again so that the
        // next test can use it.
        session = db::Session::create("Data_Base", plantdb::openPlantConnection(path));
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (90, 'ZPL', 1, 1, 'SELECT :NUMERO_CAIXA NUMERO_CAIXA, :PESO PESO FROM DUAL', "
            "'^XA^FD<<NUMERO_CAIXA>>^FS^FD<<PESO>>^FS^FD<<peso>>^FS^XZ')");
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL) "
                         "VALUES (91, 'FIXA', 1, 0, 'SELECT 1 N FROM DUAL')");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (91, 91, 1, 1)");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (92, 91, 2, 1)");
        // Two rows of fields, padded to their width: 'ABC' in 10 places followed by '12' gives
        // "ABC", seven spaces and "12", and the second row gives "XY". The spaces that would end a
        // row do not reach the printer.
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, TAMANHO, CONTEUDO) VALUES "
            "(901, 91, 1, 'C', 10, 'ABC'), (902, 91, 2, 'C', 5, '12'), (903, 92, 1, 'C', 4, 'XY')");
        LabelRunner::Services s;
        s.output = std::make_shared<StationLabelOutput>();
        s.mensagem = [this](const std::string& texto, int, bool) { mensagens.push_back(texto); };
        // Pauses return at once, so the tests do not wait for them.
        s.pausa = [](std::chrono::milliseconds) {};
        runner = std::make_unique<LabelRunner>(std::move(s));
    }
    void TearDown() override
    {
        // The runner goes before the session and the fixture's own clean-up, because its message
        // callback writes into this object.
        runner.reset();
        session->unregister();
        StationTest::TearDown();
    }
    void imprime(double layout, const std::string& porta, bool usaSpool)
    {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.numeroCaixa = "00000101";
        // The weight reaches the label with a decimal comma, as 20,65.
        e.pesoLiquido = 20.65L;
        e.idLayoutImpressao = layout;
        e.portaImpressora = porta;
        e.usaSpoolImpressora = usaSpool;
        TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
        // Both the messages and the destination are complete only once the runner is idle;
        // checking earlier could miss a late one.
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
        EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    }

    std::shared_ptr<db::Session> session;
    std::unique_ptr<LabelRunner> runner;
    std::vector<std::string> mensagens;
};

// A placeholder written as its column is named is replaced wherever it stands, in any case.
const std::string kZpl = "^XA^FD00000101^FS^FD20,65^FS^FD20,65^FS^XZ";

TEST_F(LabelBytes, AZplLabelOnAPortEndsWithCrLf)
{
    imprime(90, "LPT1", false);
    // The two extra bytes are the CR LF that the port route adds. The raw job in the next test has
    // none.
    EXPECT_EQ(lpt1.read(kZpl.size() + 2), kZpl + "\r\n");
}

TEST_F(LabelBytes, AZplLabelThroughGenericIsARawJobAsItIs)
{
    imprime(90, "GENERIC", false);
    EXPECT_EQ(jobs("Generic / Text Only"), std::vector<std::string>{kZpl});
}

TEST_F(LabelBytes, AFixedWidthLabelOnAPortJoinsItsLines)
{
    imprime(91, "LPT1", false);
    // 16 bytes: 12 from the first row, 2 from the second and the closing CR LF. No line end is
    // left between the rows.
    EXPECT_EQ(lpt1.read(16), "ABC       12XY\r\n");
}

TEST_F(LabelBytes, AFixedWidthSpoolJobKeepsItsLines)
{
    imprime(91, "LPT1", true);
    // With the spool chosen, the same layout and port text give a job on Escritorio and nothing is
    // joined: each row keeps its own CR LF.
    EXPECT_EQ(jobs("Escritorio"), std::vector<std::string>{"ABC       12\r\nXY\r\n"});
}

} // namespace
} // namespace kovra::devices::test
