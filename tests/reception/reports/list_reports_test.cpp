// The reception list's two report buttons: when they are offered, what the reception report does to
// `impresso`, and the divergence report of the current reception.
#include "reception/list/list_fixture.h"

#include "forms/C_Preview.h"
#include "pdf_tools.h"
#include "platform/report/printer_choice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovra;
using namespace kovra::test;
using reception::TF_Recepcao_Produto;

namespace {

// The list is opened with its closed receptions shown, and the rights and receptions are prepared
// before that. Rights, rows and the printed mark are written or read in the database itself, so
// the window's own copy can be compared with them.
class ListReports : public ReceptionList {
protected:
    // The user's print right: no row at all when direito is negative.
    void direitoDeImprimir(int direito)
    {
        // Deleted first, so the user has one row with the wanted right or none, whatever was there
        // before.
        other->execute("DELETE FROM KOVRA_RH.FUNCIONARIO WHERE USERNAME = 'KOVRA'");
        if (direito >= 0)
            other->execute("INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, NOME, IMPRIME_RECEPCAO_PRODUTO)"
                           " VALUES (9901, 'KOVRA', 'OPERADOR', :D)",
                           {{"D", direito}});
    }
    // The list opens with just the open receptions ticked, so one click adds the closed ones.
    std::unique_ptr<TF_Recepcao_Produto> listaComEncerradas(const std::string& tipo = "E")
    {
        auto w = showList(tipo);
        w->cbEncerrados->click();
        return w;
    }
    // The mark as stored in the table, not as the list's current row remembers it.
    std::string impresso(int id)
    {
        return show(scalar("SELECT IMPRESSO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = " +
                           std::to_string(id)));
    }
    QString pdf(const char* nome) const { return QDir(pasta.path()).filePath(nome); }

    QTemporaryDir pasta;
};

// Makes the reception the current row, which the report buttons follow; false when the list does
// not show it.
bool locate(TF_Recepcao_Produto& w, int id) { return w.MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id)); }

// Printing takes two conditions at once, a closed reception and the user's right.
struct CasoBotoes {
    const char* nome;
    int direito;  // -1: the user has no employee row
    bool fechada; // the current reception is closed
    bool imprime; // "Imprime" offered
};
void PrintTo(const CasoBotoes& c, std::ostream* os) { *os << c.nome; }

// The first case meets both conditions and each other one fails a single condition. An employee
// with right 0 and a user without a row are refused alike.
const CasoBotoes kBotoes[] = {
    {"ClosedWithTheRight", 1, true, true},
    {"OpenWithTheRight", 1, false, false},
    {"ClosedRightZero", 0, true, false},
    {"ClosedNoEmployeeRow", -1, true, false},
};

class ListReportButtons : public ListReports, public ::testing::WithParamInterface<CasoBotoes> {};

TEST_P(ListReportButtons, PrintNeedsAClosedReceptionAndTheRightTheDivergenceReportARow)
{
    const auto& c = GetParam();
    direitoDeImprimir(c.direito);
    addReception(110, "E", "L", c.fechada);
    auto w = listaComEncerradas();
    ASSERT_TRUE(locate(*w, 110));
    EXPECT_EQ(w->B_Imprime->isEnabled(), c.imprime);
    // These hold in all four cases: the divergence report asks for a current row and for neither
    // the right nor the closing.
    EXPECT_TRUE(w->B_RelDivergencias->isEnabled());
    EXPECT_TRUE(w->RelatrioDivergncia1->isEnabled());
    EXPECT_FALSE(w->Imprime2->isEnabled()) << "the pop-up's Imprime stays off";
}

INSTANTIATE_TEST_SUITE_P(Gates, ListReportButtons, ::testing::ValuesIn(kBotoes),
                         [](const ::testing::TestParamInfo<CasoBotoes>& c) { return std::string(c.param.nome); });

TEST_F(ListReports, AnEmptyListOffersNeitherReport)
{
    direitoDeImprimir(1);
    addReception(112, "C", "L", true);
    auto w = listaComEncerradas("C");
    ASSERT_TRUE(locate(*w, 112));
    // Shown to be offered first, so the later refusal comes from the empty list and not from a
    // missing right.
    ASSERT_TRUE(w->B_Imprime->isEnabled());
    // A click toggles: open receptions were ticked from the start and closed ones by the helper,
    // so these two clicks clear both.
    w->cbAbertos->click();
    w->cbEncerrados->click(); // no state ticked: nothing listed
    ASSERT_TRUE(w->MainTable->isEmpty());
    EXPECT_FALSE(w->B_Imprime->isEnabled());
    EXPECT_FALSE(w->B_RelDivergencias->isEnabled());
    EXPECT_FALSE(w->RelatrioDivergncia1->isEnabled());
}

TEST_F(ListReports, APreviewLeavesItUnprintedAPrintMarksItAndALaterSaveKeepsIt)
{
    direitoDeImprimir(1);
    addReception(120, "E", "L");
    other->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                   "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (12001, 120, '00012001', 101, 20.5, 1)");
    // Closed once its box was received (a closed reception takes no item).
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = TO_DATE('16/12/2026', 'DD/MM/YYYY')"
                   " WHERE ID_RECEPCAO_PRODUTO = 120");
    auto w = listaComEncerradas();
    ASSERT_TRUE(locate(*w, 120));
    ASSERT_TRUE(w->B_Imprime->isEnabled());

    // Read by the script through a reference, so the same script just looks at the first preview
    // and prints from the second.
    bool imprimir = false;
    int previas = 0;
    // The dialogs are modal, so the click on B_Imprime does not return before the script has acted
    // on them.
    ModalScript operador([&](QDialog& d) {
        if (auto* p = dynamic_cast<forms::TF_Preview*>(&d)) {
            ++previas;
            EXPECT_GT(p->ppViewer1->pages().size(), 0u);
            if (imprimir)
                p->B_ImprimeClick();
        }
        return 0;
    });
    // Printing goes to a file instead of asking for a printer. The former choice is kept and put
    // back at the end; until then the checks are EXPECTs, as a failed ASSERT would return with
    // this lambda, and its references to locals, still installed.
    auto escolha = report::setPrinterChoice([&](QWidget*, const QString&) {
        return std::optional<report::PrintTarget>(report::PrintTarget{report::PrintTarget::PdfFile, pdf("lista.pdf")});
    });

    w->B_Imprime->click();
    EXPECT_EQ(previas, 1);
    EXPECT_EQ(impresso(120), "0") << "a look is not a print";
    EXPECT_EQ(w->MainTable->fieldByName("IMPRESSO").asString(), "0");

    imprimir = true;
    w->B_Imprime->click();
    EXPECT_EQ(previas, 2);
    EXPECT_TRUE(kovra::testing::pdfText(pdf("lista.pdf")).contains("Recepção de Produtos - 120"));
    EXPECT_EQ(impresso(120), "1");
    EXPECT_FALSE(base->inTransaction()) << "committed";
    EXPECT_EQ(w->MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asInteger(), 120) << "the same row stays current";
    // The table and the list's row are checked apart: if the row still held 0, the save below
    // would write it over the new mark.
    EXPECT_EQ(w->MainTable->fieldByName("IMPRESSO").asString(), "1") << "the row read again";

    // Reopening saves the list's record: what it writes back is the printed mark, not the old 0.
    auto& q = *w->MainTable;
    q.edit();
    // A null closing date is what reopens the reception; the remark is changed too, as proof that
    // the save reached the table.
    q.fieldByName("Data Encerramento").setValue(db::Value());
    q.fieldByName("OBSERVACAO").setAsString("REABERTA");
    forms::GravaRegistro(q, [](std::uint8_t) {});
    EXPECT_EQ(show(scalar("SELECT OBSERVACAO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 120")),
              "REABERTA");
    EXPECT_EQ(impresso(120), "1");
    report::setPrinterChoice(escolha);
}

TEST_F(ListReports, TheDivergenceReportOfTheCurrentReceptionNamesItAndItsDay)
{
    // Reception 820 of the demo plant: the purchase on invoice 5601, closed, received 10/12/2026.
    auto w = listaComEncerradas("C");
    ASSERT_TRUE(locate(*w, 820));
    // Catches the messages of the report's form, so that an unexpected warning shows up as a text
    // in the list.
    ui::ScopedScriptedDialogs mensagens;
    int previas = 0;
    ModalScript operador([&](QDialog& d) {
        if (auto* p = dynamic_cast<forms::TF_Preview*>(&d)) {
            ++previas;
            p->B_ImprimeClick();
        }
        return 0;
    });
    auto escolha = report::setPrinterChoice([&](QWidget*, const QString&) {
        return std::optional<report::PrintTarget>(report::PrintTarget{report::PrintTarget::PdfFile, pdf("est11.pdf")});
    });
    w->B_RelDivergencias->click();
    // Put back before the checks, so a failing one cannot leave the replacement behind.
    report::setPrinterChoice(escolha);
    EXPECT_EQ(previas, 1) << "the report shows on screen; its window is never shown";
    EXPECT_TRUE(mensagens->texts().empty());
    const QString texto = kovra::testing::pdfText(pdf("est11.pdf"));
    // Both ends of the period are the reception's own day, 10/12/2026, and its number is filled
    // in: the button takes them from the current row without asking the operator.
    for (const char* esperado : {"Período: 10/12/2026 à 10/12/2026", "Recepção Física: 820 - CARNES DO PLANALTO S.A.",
                                 "5601", "SEBO BOVINO INDUSTRIAL", "-3,0000", "Total Geral:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

} // namespace
