// The error window: operator wording, the technical copy, the accounting-check path, and the
// guard of window handlers sending errors to it.
#include "demo_database.h"

#include "pdf_tools.h"
#include "platform/report/printer_choice.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "shell/DataModule_Library.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "shell/library.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kovra;

namespace {

// Each test gives its own host session to the library through DBSync and swaps TF_Erro's modal
// runner for one that returns at once, so no dialog waits for an operator. Translate ends up in
// that runner, which counts the call in shown and lets onShow look at the live dialog. The
// accounting window comes through the same runner, so one counter and one hook serve both windows.
class ErrorWindowTest : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // DBSync gets only a raw pointer. The shared_ptr in host keeps the session alive until the
        // fixture is destroyed, which is after TearDown has called LibExit.
        host = session("Host");
        shell::DBSync(host.get());
        // The setter hands back the runner it replaces, and TearDown needs it: the lambda captures
        // this, so leaving it installed would make a later dialog call into a destroyed fixture.
        previous = shell::TF_Erro::setModalRunner([this](QDialog& d) {
            ++shown;
            if (onShow)
                onShow(d);
            // No event loop runs here. For these tests the window is open only while onShow
            // executes, so whatever must be seen on the open window has to be read there.
            return int(QDialog::Accepted);
        });
    }
    void TearDown() override
    {
        // The library is shut down before the base fixture, because DBSync has tied it to a
        // session on the demo database.
        shell::TF_Erro::setModalRunner(previous);
        shell::LibExit();
        DemoDatabase::TearDown();
    }

    std::int64_t inconsistencias()
    {
        return std::get<std::int64_t>(scalar("select count(*) from kovra_fis.inconsistencia_contabilizacao").storage());
    }
    // Rows go in through the host's session. Key, document and day are the same for each call, so
    // rows inserted on one day tie on data and especie decides their order.
    void inconsistencia(int empresa, const std::string& especie, const std::string& descricao)
    {
        host->execute("insert into kovra_fis.inconsistencia_contabilizacao "
                      "(codigo_empresa, data, chave, especie, documento, descricao_erro) "
                      "values (:e, trunc(sysdate), 101, :es, 'DOC-1', :d)",
                      {{"e", empresa}, {"es", especie}, {"d", descricao}});
    }

    std::shared_ptr<db::Session> host;
    shell::TF_Erro::ModalRunner previous;
    // Empty means that the dialog is only counted. An exception thrown in here passes through the
    // runner into Translate.
    std::function<void(QDialog&)> onShow;
    int shown = 0;
};

TEST_F(ErrorWindowTest, ShowsTheDatabasesWordingAndCopiesFiveLines)
{
    const std::string raw = "ORA-00001: unique constraint (KOVRA_VEN.PK_RECEPCAO_PRODUTO) violated";
    const std::string wording =
        std::get<std::string>(scalar("select kovra.pkg_erro.mensagem_erro(:1) from dual", {{"1", raw}}).storage());
    // Without a wording of its own in the database, this error would come back as the raw text,
    // and the memo check below could not tell a translated message from an untranslated one.
    ASSERT_NE(wording, raw);

    QString memo;
    // Reading Memo1 inside the runner proves that the text is in place before the window is shown,
    // not filled in afterwards.
    onShow = [&](QDialog& d) { memo = static_cast<shell::TF_Erro&>(d).Memo1->toPlainText(); };
    shell::F_Erro->Translate(DatabaseError(raw));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(memo.toStdString(), wording);
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, raw);

    // The copy action is triggered after the window has closed. F_Erro still holds both the
    // displayed and the technical text at that point.
    shell::F_Erro->Copiarinformaestcnicas1->trigger();
    const QString copied = QGuiApplication::clipboard()->text();
    // Splitting at line breaks gives exactly five entries: heading, wording, blank, heading, raw
    // text. A wording with a line break of its own would give more and fail.
    EXPECT_EQ(copied.split('\n'), (QStringList{"****** Mensagem Exibida ******", QString::fromStdString(wording), "",
                                               "****** Mensagem Técnica ******", QString::fromStdString(raw)}));
    EXPECT_EQ(shell::F_Erro->windowTitle(), "Mensagem");
}

TEST_F(ErrorWindowTest, TheGuardSendsErrorsHereAndSwallowsSilentAborts)
{
    // guarded returns false for a silent abort as well, so its result tells the caller that the
    // handler failed, not that the operator was told.
    EXPECT_FALSE(ui::guarded([] { throw SilentAbort(); }));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(ui::guarded([] { throw OperatorError("Produto Inválido!"); }));
    EXPECT_EQ(shown, 1);
    // An OperatorError already carries operator text, and that same text is kept as the technical
    // message.
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "Produto Inválido!");
}

TEST_F(ErrorWindowTest, WhenTheWindowCannotWordTheErrorTheOperatorStillSeesIt)
{
    // The wording lookup runs on Data_Base; with the connection gone (the commonest cause of an
    // error in the first place) the raw text must still reach the operator.
    for (const std::string raw : {"ORA-03113: end-of-file on communication channel", "ORA-20999: CTB_ONLINE falha"}) {
        SCOPED_TRACE(raw);
        // Created anew in each round, so texts() holds that round's messages alone and can be
        // compared with a one-element list.
        ui::ScopedScriptedDialogs dialogs;
        // Both routes through Translate need this connection: the first text asks for a wording,
        // while the second contains CTB_ONLINE and leads to the accounting check.
        shell::DataModule_Library->Database1->close();
        EXPECT_FALSE(ui::guarded([&] { throw DatabaseError(raw); }));
        // The failure comes before the runner is reached, so the text can only arrive through the
        // plain dialog recorded by the script.
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(dialogs->texts(), (std::vector<std::string>{raw}));
        // Database1 takes the host's session again, so the next round starts connected and LibExit
        // finds the state that SetUp left.
        shell::DataModule_Library->Database1->adopt(*host);
    }
}

TEST_F(ErrorWindowTest, AnErrorWhileTheWindowIsOpenKeepsTheFirstOne)
{
    // A handler that fails while the window is open (a timer or a device event runs in its loop)
    // must not take over the window: the first error stays on screen and in the technical copy.
    ui::ScopedScriptedDialogs dialogs;
    QString memoDepois;
    onShow = [&](QDialog& d) {
        onShow = nullptr;
        const QString antes = static_cast<shell::TF_Erro&>(d).Memo1->toPlainText();
        // This error is raised while the first Translate is still inside the runner. The guard
        // reports failure as usual, but the text goes to a plain dialog.
        EXPECT_FALSE(ui::guarded([] { throw OperatorError("segundo erro"); }));
        memoDepois = static_cast<shell::TF_Erro&>(d).Memo1->toPlainText();
        EXPECT_EQ(memoDepois, antes);
    };
    EXPECT_FALSE(ui::guarded([] { throw OperatorError("primeiro erro"); }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "primeiro erro");
    EXPECT_EQ(dialogs->texts(), (std::vector<std::string>{"segundo erro"}));
    // Once closed, the window serves the next error again.
    EXPECT_FALSE(ui::guarded([] { throw OperatorError("terceiro erro"); }));
    // Two and not three: the second error never passed through the runner.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "terceiro erro");
}

TEST_F(ErrorWindowTest, AccountingCheckWithoutInconsistenciesShowsNothingAndCleans)
{
    ASSERT_EQ(inconsistencias(), 0);
    // A value set beforehand distinguishes a field left alone from one that was cleared or
    // overwritten.
    shell::F_Erro->sMensagemTecnica = "anterior";
    shell::F_Erro->Translate(DatabaseError("ORA-20999: CTB_ONLINE falha na contabilização"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(inconsistencias(), 0);
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "anterior"); // the raw text is not kept on this path
}

TEST_F(ErrorWindowTest, AccountingCheckListsTheInconsistenciesThenEmptiesTheTable)
{
    inconsistencia(1, "NFS", "Conta contábil não encontrada para o produto");
    // Longer than the 250 characters the grid shows, so the cut becomes visible.
    inconsistencia(1, "NFE", std::string(300, 'x'));
    int rows = -1;
    QString total, first;
    std::string periodo;
    onShow = [&](QDialog& d) {
        // The cast to a reference throws if the runner was given another window, so it also checks
        // that the accounting window was chosen.
        auto& w = dynamic_cast<shell::TF_ProcessarContabilizacaoInconsistencia&>(d);
        EXPECT_EQ(w.windowTitle(), "Inconsistências Contábeis");
        rows = w.cxGrid1->rowCount();
        total = w.lblTotal->text();
        first = w.cxGrid1->item(0, 3)->text();
        periodo = w.sPeriodoContabil;
        EXPECT_EQ(w.cxGrid1->item(0, 5)->text().size(), 250); // descricao: the first 250 characters
        // The rows may go only after the runner returns, since the window and its print button
        // work while it is open.
        EXPECT_GT(inconsistencias(), 0);                      // still there while the window is open
    };
    shell::F_Erro->Translate(DatabaseError("CTB_ONLINE"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(total, "Total: 2");
    // NFS was inserted first, so finding NFE on top proves the sorting and not the insertion
    // order.
    EXPECT_EQ(first, "NFE"); // ordered by data, then especie
    // The dates depend on the day of the run, so only the shape is checked: 10 + 3 + 10 = 23
    // characters.
    EXPECT_EQ(periodo.size(), std::string("dd/mm/yyyy a dd/mm/yyyy").size());
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErrorWindowTest, InconsistencyReportPrintsTheWholeDescription)
{
    // 400 characters of words: the grid shows 250, the report all of them, wrapped in its memo.
    std::string longa;
    // Each word takes 9 characters with its space, so the loop stops after 45 words at 405. The
    // cut to 400 leaves 44 whole words (396) and a bare "erro", which still matches the prefix
    // searched for below.
    for (int i = 0; longa.size() < 400; ++i)
        longa += "erro" + std::to_string(1000 + i) + " ";
    longa.resize(400);
    inconsistencia(1, "NFS", longa);
    inconsistencia(1, "NFE", "Conta contábil não encontrada");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("inconsistencias.pdf");
    // Stands in for the operator's printer choice and sends the report to a PDF file. The former
    // choice is put back once Translate returns.
    auto previousChoice = report::setPrinterChoice([&](QWidget*, const QString&) {
        return report::PrintTarget{report::PrintTarget::PdfFile, pdf};
    });
    bool enabled = false;
    onShow = [&](QDialog& d) {
        auto& w = dynamic_cast<shell::TF_ProcessarContabilizacaoInconsistencia&>(d);
        enabled = w.B_Imprime->isEnabled();
        // Printing has to happen inside the runner, while the table still holds the rows.
        w.B_Imprime->click();
    };
    shell::F_Erro->Translate(DatabaseError("CTB_ONLINE"));
    report::setPrinterChoice(std::move(previousChoice));
    EXPECT_TRUE(enabled);
    const QString text = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Relação Inconsistências Contabilização")));
    EXPECT_TRUE(text.contains("Empresa:"));
    EXPECT_TRUE(text.contains("Pag.: 1"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Conta contábil não encontrada")));
    // Every word of the description, in order, across the memo's lines.
    QString words;
    // A word broken by the wrapping would lose its prefix or its digits and make the joined text
    // differ. Other text on the page drops out because only words starting with "erro" are
    // collected.
    for (const QString& line : text.split(u'\n'))
        for (const QString& w : line.split(u' ', Qt::SkipEmptyParts))
            if (w.startsWith("erro"))
                words += w + u' ';
    EXPECT_EQ(words.trimmed(), QString::fromStdString(longa).simplified());
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErrorWindowTest, AccountingCheckRecordsWhatThePostingLeftPending)
{
    // The failed posting leaves its inconsistencies with the accounting package of the session.
    sqlite::OracleDialect::setPackageVariable(*connection, "PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES",
                                              "1;NFS;DOC-9;55;Conta contábil não encontrada\n");
    int rows = -1;
    QString descricao;
    onShow = [&](QDialog& d) {
        auto& w = dynamic_cast<shell::TF_ProcessarContabilizacaoInconsistencia&>(d);
        rows = w.cxGrid1->rowCount();
        descricao = w.cxGrid1->item(0, 5)->text();
    };
    shell::F_Erro->Translate(DatabaseError("ORA-20500: CTB_ONLINE: lançamento rejeitado"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(descricao, "Conta contábil não encontrada");
    EXPECT_EQ(inconsistencias(), 0);
    // The pending text is used up once recorded, so a later check does not list the same
    // inconsistency again.
    EXPECT_TRUE(
        sqlite::OracleDialect::packageVariable(*connection, "PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES").isNull());
}

TEST_F(ErrorWindowTest, AccountingTableIsEmptiedAlsoWhenShowingFails)
{
    inconsistencia(1, "NFS", "sem conta");
    onShow = [](QDialog&) { throw OperatorError("falha ao mostrar"); };
    // Translate is called without the guard here, so the exception from the runner reaches the
    // test, and the table must have been emptied on the way out.
    EXPECT_THROW(shell::F_Erro->Translate(DatabaseError("x CTB_ONLINE y")), OperatorError);
    EXPECT_EQ(inconsistencias(), 0);
}

TEST_F(ErrorWindowTest, TheMarkerIsCaseSensitive)
{
    shell::F_Erro->Translate(DatabaseError("ctb_online"));
    // The count tells the two paths apart: with the table empty, the accounting path would have
    // shown no window at all.
    EXPECT_EQ(shown, 1); // an ordinary error
}

} // namespace
