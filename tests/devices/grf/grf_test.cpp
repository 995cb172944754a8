// The GRF windows on the demo plant: port file, package preselection, sending to a port, the
// upload log.
#include "common/U_KOVRA.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "devices/grf/U_PortaImpressao.h"
#include "devices/station_fixture.h"
#include "plantdb/plantdb.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "support/template_database.h"

using namespace kovra;
using namespace kovra::devices;

namespace {

// Reads the raw bytes. A file that cannot be opened gives "<missing>", which keeps it apart from
// an empty one.
std::string conteudo(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

// Drives the real windows without a user. enviaPacotes fills the layout list and clicks through
// the package window; when that opens the sending window, the replaced modal runner passes it to
// modal(), which plays the ports in portas and records what the window shows after each press.
// Tests must therefore set portas before the click.
class GrfTest : public kovra::testing::StationTest {
protected:
    // The plant's template is made before the tests move TMPDIR into their own folders.
    static void SetUpTestSuite()
    {
        kovra::test::TemplateDatabase::prepare("plant",
                                               [](const std::string& file) { plantdb::createDatabase(file, true); });
    }
    void SetUp() override
    {
        StationTest::SetUp();
        const std::string path = tmp_.filePath("plant.db").toStdString();
        // The copy gives each test a database of its own, so tests may drop tables or add rows. It
        // must be in place before the connection is opened.
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); }, path);
        conn = plantdb::openPlantConnection(path);
        session = db::Session::create(db::kDataBase, conn);
        // The previous runner is kept for TearDown.
        previousRunner = ui::setModalRunner([this](QDialog& d) { return modal(d); });
    }
    void TearDown() override
    {
        // The installed runner captures this fixture, so it must be gone before the fixture is.
        ui::setModalRunner(std::move(previousRunner));
        session->close();
        session->unregister();
        StationTest::TearDown();
    }

    // The sending window shown by "&Arquivos": the test presses "&Enviar" `envios` times, with
    // the port changed before each press when portas says so.
    int modal(QDialog& d)
    {
        // Any other dialog is answered with 0 at once, without being touched.
        auto* envio = dynamic_cast<TF_ImpressaoEtiquetaInternaGRF_Enviar*>(&d);
        if (!envio)
            return 0;
        // This runner never shows the window, so its show handler has to be called by hand to load
        // the files.
        envio->FormShow();
        arquivosListados.clear();
        for (Q_first(*envio); !envio->Q_GrfItem.eof(); envio->Q_GrfItem.next())
            arquivosListados.push_back(envio->Q_GrfItem.fieldByName("NOME_ARQUIVO").asString());
        // One press for each port: memos[i] and statuses[i] belong to portas[i]. Unlike
        // arquivosListados, both lists keep growing if a test opens the window twice.
        for (const std::string& porta : portas) {
            envio->sPorta = porta;
            envio->btnConfirmar->click();
            memos.push_back(envio->Memo1->toPlainText().toStdString());
            std::vector<std::string> status;
            // Reads the window's own dataset again from the top after the press. An entry joins
            // the mark and the status, as in "1 Falhou" for a file that is still selected.
            for (Q_first(*envio); !envio->Q_GrfItem.eof(); envio->Q_GrfItem.next())
                status.push_back(envio->Q_GrfItem.fieldByName("SELECIONADO").asString() + " " +
                                 envio->Q_GrfItem.fieldByName("STATUS").asString());
            statuses.push_back(status);
        }
        return 0;
    }
    static void Q_first(TF_ImpressaoEtiquetaInternaGRF_Enviar& e) { e.Q_GrfItem.first(); }

    // Shows the package window for the layouts and presses "&Arquivos".
    void enviaPacotes(const std::vector<int>& layouts)
    {
        // Key 99 holds the layouts that the package window preselects from. It is cleared first so
        // that no layout from an earlier call stays in the list.
        U_KOVRA::LimpaClausulaIn(99);
        for (int l : layouts)
            U_KOVRA::InsereClausulaIn(99, l);
        TF_ImpressaoEtiquetaInternaGRF janela;
        janela.FormShow();
        janela.btnConfirmar->click();
    }

    std::int64_t logs()
    {
        return std::get<std::int64_t>(
            session->execute("SELECT COUNT(*) FROM KOVRA_PCP.ARQUIVOS_GRF_IMPRESSAO").rows[0][0].storage());
    }

    std::shared_ptr<sqlite::SqliteConnection> conn;
    std::shared_ptr<db::Session> session;
    ui::ModalRunner previousRunner;
    std::vector<std::string> portas;
    std::vector<std::string> arquivosListados;
    std::vector<std::string> memos;
    std::vector<std::vector<std::string>> statuses;
};

// These must equal the files stored in the demo plant, since the port's output is compared with
// them. In the ~DG header, 00008 is the total byte count and 002 the bytes per row: 16 hex digits
// make 8 bytes, or four rows.
const std::string kLogo = "~DGR:LOGO.GRF,00008,002,F00FF00F0FF00FF0";
const std::string kFaixa = "~DGR:FAIXA.GRF,00004,004,FFFFFFFF";

TEST_F(GrfTest, PortWindowWritesExactlyOneLineInTheStationFolder)
{
    ui::ScopedScriptedDialogs dialogos;
    TF_PortaImpressao janela;
    janela.FormShow();
    EXPECT_EQ(janela.ComboBox1->currentText(), "");
    janela.b_OK->click();
    EXPECT_EQ(dialogos->texts(), (std::vector<std::string>{"A porta de impressão não foi selecionada!"}));
    // The refused OK has stored no port.
    EXPECT_FALSE(LePortaImpressao());

    // Leaves a longer, two-line file behind, so the check below also proves that saving replaces
    // the whole content and not just its beginning.
    GravaPortaImpressao("COM2 antiga\r\nmais uma linha");
    janela.ComboBox1->setEditText("LPT1");
    janela.b_OK->click();
    const std::string arquivo = pasta + "estacao/PORT.INI";
    EXPECT_EQ(ArquivoPortaImpressao(), arquivo);
    EXPECT_EQ(conteudo(arquivo), "[PORTA] LPT1");
    EXPECT_EQ(conteudo(pasta + "PORT.INI"), "<missing>"); // the serial ports' file is another one

    TF_PortaImpressao outra;
    outra.FormShow();
    EXPECT_EQ(outra.ComboBox1->currentText(), "LPT1");
}

TEST_F(GrfTest, PortFileReadingAndTheStationFolderSetting)
{
    struct Caso {
        std::string bytes;
        std::string porta;
    };
    // The cases cover a plain port, a prefix with nothing after it, blanks and a second line that
    // must be dropped, and a single byte 0xC9 that is returned as the UTF-8 pair C3 89.
    for (const Caso& c : {Caso{"[PORTA] LPT1", "LPT1"}, Caso{"[PORTA]", ""}, Caso{"[PORTA]   COM3  \r\nx", "COM3"},
                          Caso{"[PORTA] Impressora \xc9", "Impressora \xc3\x89"}}) {
        QFile f(QString::fromStdString(ArquivoPortaImpressao()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
        f.close();
        EXPECT_EQ(LePortaImpressao(), c.porta) << c.bytes;
    }
    // The way back: the UTF-8 pair is stored as the single byte 0xC9.
    GravaPortaImpressao("Impressora \xc3\x89");
    EXPECT_EQ(conteudo(ArquivoPortaImpressao()), "[PORTA] Impressora \xc9");

    const std::string propria = tmp_.filePath("minha-estacao").toStdString();
    kovra::testing::EnvVar env("KOVRA_PASTA_ESTACAO", propria);
    // The folder is given without a final slash, and the function adds it.
    EXPECT_EQ(RetornaPastaEstacao(), propria + "/");
    kovra::testing::EnvVar trabalho("KOVRA_PASTA_ESTACAO", pasta);
    // The station folder may not be pasta itself, where PORT.INI is the serial ports' file.
    EXPECT_THROW(RetornaPastaEstacao(), OperatorError);
}

TEST_F(GrfTest, SharedPackageIsPreselectedOnceAndTheFilesGoOutAsStored)
{
    U_KOVRA::LimpaClausulaIn(99);
    for (int l : {1, 3})
        U_KOVRA::InsereClausulaIn(99, l);
    TF_ImpressaoEtiquetaInternaGRF janela;
    janela.FormShow();
    std::vector<std::string> marcas;
    for (janela.Q_Grf.first(); !janela.Q_Grf.eof(); janela.Q_Grf.next())
        marcas.push_back(janela.Q_Grf.fieldByName("ID_PACOTE_GRF").asString() + "=" +
                         janela.Q_Grf.fieldByName("SELECIONADO").asString());
    // Layouts 1 and 3 both lead to package 1, which is listed once and marked. Package 2 is listed
    // too, but unmarked.
    EXPECT_EQ(marcas, (std::vector<std::string>{"1=1", "2=0"}));
    EXPECT_EQ(janela.Q_Layout.recordCount(), 2);
    EXPECT_TRUE(janela.btnConfirmar->isEnabled());

    // Inverting twice must restore the marks: 1=1, 2=0 turns into 1=0, 2=1 and back. The file list
    // below then shows package 1 only.
    janela.btnInverterSelecaoClick();
    janela.btnInverterSelecaoClick();
    GravaPortaImpressao("LPT1");
    portas = {"LPT1"};
    ui::ScopedScriptedDialogs dialogos;
    janela.btnConfirmar->click();
    EXPECT_EQ(arquivosListados, (std::vector<std::string>{"LOGO.GRF", "FAIXA.GRF"}));
    // Asks for one byte more than both files hold, so anything sent in addition would show up in
    // the comparison.
    EXPECT_EQ(lpt1.read(kLogo.size() + kFaixa.size() + 1, 200), kLogo + kFaixa); // as stored, nothing added
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_EQ(memos[0], "SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo FAIXA.GRF OK!");
    // A successful send takes the mark off the file, hence the leading 0.
    EXPECT_EQ(statuses[0], (std::vector<std::string>{"0 Enviado com sucesso!", "0 Enviado com sucesso!"}));
    EXPECT_EQ(dialogos->texts(), (std::vector<std::string>{"Procedimento de Envio concluído!"}));

    const auto log = session->execute("SELECT ID_ARQUIVOS_GRF, DESCRICAO_PACOTE, NOME_ARQUIVO, USUARIO_IMPRESSAO,"
                                      " ESTACAO_TRABALHO, PORTA_IMPRESSAO FROM KOVRA_PCP.ARQUIVOS_GRF_IMPRESSAO"
                                      " ORDER BY ID_ARQUIVOS_GRF_IMPRESSAO");
    ASSERT_EQ(log.rows.size(), 2u);
    EXPECT_EQ(log.rows[0][2], db::Value("LOGO.GRF"));
    EXPECT_EQ(log.rows[0][1], db::Value("LOGOTIPOS DOLVANTI"));
    EXPECT_EQ(log.rows[1][5], db::Value("LPT1"));
    EXPECT_EQ(log.rows[1][4], db::Value(U_KOVRA::RetornaNomeEstacao()));
    // Writing the log must not leave a transaction open on the session.
    EXPECT_FALSE(session->inTransaction());

    janela.B_SairClick();
    // Leaving through the exit button also deletes the layout list under key 99.
    EXPECT_EQ(session->execute("SELECT COUNT(*) FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 99").rows[0][0], db::Value(0));
}

TEST_F(GrfTest, FailedFilesStayMarkedAndASecondSendSendsOnlyThem)
{
    GravaPortaImpressao("LPT9");
    // First press: both files fail. Second: both go out. Third: nothing is marked any more, so
    // only the dialog appears.
    portas = {"LPT9", "LPT1", "LPT1"};
    ui::ScopedScriptedDialogs dialogos;
    enviaPacotes({1});
    ASSERT_EQ(memos.size(), 3u);
    EXPECT_EQ(memos[0], "FALHA: Acesso Negado. Arquivo LOGO.GRF\nFALHA: Acesso Negado. Arquivo FAIXA.GRF");
    EXPECT_EQ(statuses[0], (std::vector<std::string>{"1 Falhou", "1 Falhou"}));
    // The memo starts afresh with each press: the failures of the first are gone here, and the
    // third leaves it empty.
    EXPECT_EQ(memos[1], "SUCESSO: Arquivo LOGO.GRF OK!\nSUCESSO: Arquivo FAIXA.GRF OK!");
    EXPECT_EQ(memos[2], "");
    EXPECT_EQ(lpt1.read(kLogo.size() + kFaixa.size() + 1, 200), kLogo + kFaixa); // once, not twice
    EXPECT_EQ(
        dialogos->texts(),
        (std::vector<std::string>{"Procedimento de Envio concluído com falhas, verifique e tente novamente!",
                                  "Procedimento de Envio concluído!", "É Necessário selecionar ao menos um arquivo!"}));
    // Only the two successful sends are logged; the failed attempts add no rows.
    EXPECT_EQ(logs(), 2);
}

TEST_F(GrfTest, GenericPortFailsEveryFile)
{
    GravaPortaImpressao("GENERIC");
    portas = {"GENERIC"};
    ui::ScopedScriptedDialogs dialogos;
    enviaPacotes({1, 3});
    // Both files are tried although the first one already failed, and both keep their mark for
    // another attempt.
    EXPECT_EQ(statuses.at(0), (std::vector<std::string>{"1 Falhou", "1 Falhou"}));
    EXPECT_EQ(dialogos->texts(),
              (std::vector<std::string>{"Porta inválida! (GENERIC)", "Porta inválida! (GENERIC)",
                                        "Procedimento de Envio concluído com falhas, verifique e tente novamente!"}));
    // The refusal comes before any output: the generic printer, a valid target for labels,
    // receives no job.
    EXPECT_TRUE(jobs("Generic / Text Only").empty());
    EXPECT_EQ(logs(), 0);
}

TEST_F(GrfTest, ALogFailureAfterAGoodSendIsAFailureOfItsOwn)
{
    // Without its table the log insert fails, while the send itself still works.
    session->execute("DROP TABLE KOVRA_PCP.ARQUIVOS_GRF_IMPRESSAO");
    GravaPortaImpressao("LPT1");
    portas = {"LPT1"};
    ui::ScopedScriptedDialogs dialogos;
    enviaPacotes({2});
    EXPECT_EQ(lpt1.read(64, 200), "~DGR:SIF.GRF,00004,001,3CC3C33C");
    ASSERT_EQ(memos.size(), 1u);
    // Only the start and the end of the failure line are checked, because the error text of the
    // database stands between them.
    EXPECT_EQ(memos[0].rfind("SUCESSO: Arquivo SIF.GRF OK!\nFALHA: ", 0), 0u) << memos[0];
    EXPECT_NE(memos[0].find(". Arquivo SIF.GRF"), std::string::npos);
    // The mark follows the send and not the log, so another press would not print the file twice.
    EXPECT_EQ(statuses[0], (std::vector<std::string>{"0 Enviado com sucesso!"})); // sent: not sent again
    EXPECT_EQ(dialogos->texts(),
              (std::vector<std::string>{"Procedimento de Envio concluído com falhas, verifique e tente novamente!"}));
}

TEST_F(GrfTest, TheLogCommitsOnlyItselfInsideACallersTransaction)
{
    GravaPortaImpressao("LPT1");
    portas = {"LPT1"};
    ui::ScopedScriptedDialogs dialogos;
    // Opened before the windows run, so the log is written while the caller already has
    // uncommitted work.
    auto chamador = session->startTransaction();
    session->execute("INSERT INTO KOVRA_PCP.PACOTE_GRF (ID_PACOTE_GRF, DESCRICAO) VALUES (9, 'DO CHAMADOR')");
    enviaPacotes({2});
    EXPECT_TRUE(session->inTransaction()); // the caller's work is still the caller's
    EXPECT_EQ(logs(), 1);
    chamador.rollback();
    // The log row goes away with the caller's rollback. A real commit inside the sending window
    // would have kept both this row and package 9.
    EXPECT_EQ(logs(), 0);
    EXPECT_EQ(session->execute("SELECT COUNT(*) FROM KOVRA_PCP.PACOTE_GRF WHERE ID_PACOTE_GRF = 9").rows[0][0],
              db::Value(0));
}

TEST_F(GrfTest, MissingPortFileOrFilesStopBeforeTheSendingWindow)
{
    ui::ScopedScriptedDialogs dialogos;
    portas = {"LPT1"};
    // No port file exists yet, so the port is what stops this call. The next call has a port but
    // no layouts, and so no marked package.
    enviaPacotes({1});
    GravaPortaImpressao("LPT1");
    enviaPacotes({}); // nothing preselected
    EXPECT_EQ(dialogos->texts(), (std::vector<std::string>{"A porta de impressão não foi selecionada!",
                                                           "É Necessário selecionar ao menos um pacote com arquivo!"}));
    // modal() records a memo for each press, so an empty list shows that the sending window was
    // never reached.
    EXPECT_TRUE(memos.empty());
}

} // namespace
