/*
 * Prints receptions to PDF and reads the file back, so that the checks are made on what an
 * operator gets on paper: captions, weights, totals and layout. The fixture inserts reception 9401
 * through the base class's connection, RelatorioRecepcao is built on the session with the
 * reception's number, and gravaPdf writes into the test's own folder. pdfText or pdfLayoutFaults
 * then examines the result. One test goes through the preview window instead and follows the
 * printed flag in the database. The last one adds boxes to reception 800, whose header is in the
 * demo data.
 */
#include "reception/reports/reception_report.h"

#include "demo_database.h"
#include "forms/C_Preview.h"
#include "pdf_tools.h"
#include "pdf_words.h"
#include "platform/report/printer_choice.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Reception 9401: four boxes of product 101 (net weight 20) and two weighings of material 101,
// which shares the number.
class ReceptionReport : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        // The base runs first: exec needs its connection, and the update below needs the demo's
        // product 101.
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        // With a net weight of 20, two boxes lie above it (20.25 and 21) and two below (19.5 and
        // 18), so both sides of the report's comparison occur.
        exec("UPDATE KOVRA_VEN.PRODUTO SET PESO_LIQUIDO = 20 WHERE SEQUENCIAL_PRODUTO = 101");
        exec(
            "INSERT INTO KOVRA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, PESO_LIQUIDO, ATIVO) VALUES (101, 'SAL GROSSO', 50, 1)");
        // IMPRESSO starts at 0, which the print test relies on. No vehicle plate is given, so the
        // report must leave that line out.
        exec("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, ID_ENTIDADE,"
             " DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE, IMPRESSO) VALUES (9401, 1, 'C', 2, TO_DATE('11/12/2026',"
             " 'DD/MM/YYYY'), 7788, '1', 0)");
        const double pesos[] = {19.5, 20.25, 21, 18};
        // Box numbers run from 00094010 to 00094013 with two pieces each: 8 pieces and 78.75 in
        // weight, an average of 19.6875 that the report shows as 19,688.
        for (int i = 0; i < 4; ++i)
            exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (" +
                 std::to_string(94010 + i) + ", 9401, 101, '0009401" + std::to_string(i) + "', " +
                 std::to_string(pesos[i]) + ", 2)");
        // Two weighings of one material, 55 and 45: their 100 lifts the general total from 78,750
        // to 178,750.
        exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO,"
             " CODIGO_MATERIAL, QUANTIDADE) VALUES (94021, 55, 9401, 101, 1)");
        exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, PESO, ID_RECEPCAO_PRODUTO,"
             " CODIGO_MATERIAL, QUANTIDADE) VALUES (94022, 45, 9401, 101, 1)");
    }
    void exec(const std::string& sql) { connection->execute(sql); }
    // Reads the flag from the table, not from the report object, so it shows what marcaImpresso
    // really stored.
    std::string impresso()
    {
        return show(scalar("SELECT IMPRESSO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9401"));
    }

    std::shared_ptr<db::Session> s;
    // Removed with its files when the fixture is destroyed, so two tests may use the same PDF
    // name.
    QTemporaryDir pasta;
};

// Product 101 prints under its code 1001, while the material prints under 101 itself. A report
// that grouped by the key alone would merge the two.
TEST_F(ReceptionReport, GroupsOfProductAndMaterialOfOneNumberBoxWeightsAndTotals)
{
    RelatorioRecepcao r(s, 9401, "Compra de Produtos");
    const QString pdf = QDir(pasta.path()).filePath("recepcao.pdf");
    ASSERT_TRUE(r.gravaPdf(pdf.toStdString()));
    const QString texto = kovra::testing::pdfText(pdf);
    for (const char* esperado : {"Recepção de Produtos - 9401",
                                 "Tipo Recepção :",
                                 "Compra de Produtos",
                                 "Entidade :",
                                 "4001 - CARNES DO PLANALTO S.A.",
                                 "Data Recepção :",
                                 "11/12/2026",
                                 "7788",
                                 "1001 - PICANHA BOVINA RESFRIADA",
                                 "101 - SAL GROSSO",
                                 "19,500",
                                 "20,250",
                                 "21,000",
                                 "18,000",
                                 "55,000",
                                 "45,000",
                                 "Total do Produto:",
                                 "Peças: 8",
                                 "78,750",
                                 "Média Cx:",
                                 "19,688",
                                 "Acima Peso Líquido:",
                                 "Abaixo Peso Líquido",
                                 "Total Geral:",
                                 "178,750",
                                 "Usuário: KOVRA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains("Placa Veículo")) << "no plate, no line";
    // The blank before the colon makes this count group headings only, as "Total do Produto:" has
    // none. The two are the product's and the material's.
    EXPECT_EQ(texto.count("Produto :"), 2) << texto.toStdString();
}

// The added boxes are all of product 102: 151 x 66 = 9966 pieces, printed with a thousands dot,
// and 151 x 1234.5 = 186409.5 in weight.
TEST_F(ReceptionReport, NoTextOverlapsAnotherOrLeavesThePageEvenWithThreeDigitCounts)
{
    // 151 boxes of four-digit pieces make the widest totals of a group and of the report.
    for (int i = 0; i < 151; ++i)
        exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
             " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (" +
             std::to_string(95000 + i) + ", 9401, 102, '0009500" + std::to_string(i) + "', 1234.5, 66)");
    RelatorioRecepcao r(s, 9401, "Compra de Produtos");
    const QString pdf = QDir(pasta.path()).filePath("recepcao.pdf");
    ASSERT_TRUE(r.gravaPdf(pdf.toStdString()));
    // A PDF without text is reported as a fault too, so an empty report cannot pass for one
    // without overlaps.
    const QStringList faltas = kovra::testing::pdfLayoutFaults(pdf);
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join('\n').toStdString();
    const QString texto = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(texto.contains("151")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Peças: 9.966"))) << texto.toStdString();
}

// visualiza tells whether something was printed: false when the preview is merely closed, true
// after its print button. The flag is checked after the separate call of marcaImpresso, which must
// also leave no transaction open.
TEST_F(ReceptionReport, APreviewLeavesItUnprintedAPrintMarksItAndThatIsCommitted)
{
    RelatorioRecepcao r(s, 9401, "Compra de Produtos");
    const QString pdf = QDir(pasta.path()).filePath("impresso.pdf");
    bool imprimir = false;
    // Takes the place of the modal loop: the lambda acts on the window and returns at once. It
    // sees imprimir by reference, so the same runner serves the pass without a print and the one
    // with it.
    auto anterior = ui::setModalRunner([&](QDialog& d) {
        if (auto* p = dynamic_cast<forms::TF_Preview*>(&d); p && imprimir)
            p->B_ImprimeClick();
        return 0;
    });
    // Answers the printer question with a PDF target, so no printer is needed and the file's
    // existence proves the print.
    auto escolha = report::setPrinterChoice([&](QWidget*, const QString&) {
        return std::optional<report::PrintTarget>(report::PrintTarget{report::PrintTarget::PdfFile, pdf});
    });
    EXPECT_FALSE(r.visualiza(nullptr));
    EXPECT_EQ(impresso(), "0");
    imprimir = true;
    EXPECT_TRUE(r.visualiza(nullptr));
    EXPECT_TRUE(QFile::exists(pdf));
    r.marcaImpresso();
    EXPECT_EQ(impresso(), "1");
    EXPECT_FALSE(s->inTransaction());
    // Both hooks would outlive the test, and their lambdas refer to its local variables. The
    // checks above are EXPECT, not ASSERT, so a failed one still reaches these two lines.
    ui::setModalRunner(anterior);
    report::setPrinterChoice(escolha);
}

// Product 101 adds up to 21.45 + 20.8 = 42.25 and 12 + 11 = 23 pieces. The four boxes together
// have 92.3 and 33 pieces, an average of 92.3 / 4 = 23.075.
TEST_F(ReceptionReport, TheDemoTransfer800WithItsFourBoxesRead)
{
    // The four announced boxes of shipping list 800 as the reader writes them: two of product 101,
    // one of 102, one of 103.
    const struct {
        int id;
        const char* caixa;
        int produto;
        double peso;
        int pecas;
    } caixas[] = {{8001, "00000201001", 101, 21.45, 12},
                  {8002, "00000201002", 101, 20.8, 11},
                  {8003, "00000201003", 102, 24.95, 6},
                  {8004, "00000201004", 103, 25.1, 4}};
    for (const auto& c : caixas)
        exec(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
            " NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (" +
            std::to_string(c.id) + ", 800, " + std::to_string(c.produto) + ", '" + c.caixa + "', " +
            std::to_string(c.peso) + ", " + std::to_string(c.pecas) + ")");
    RelatorioRecepcao r(s, 800, "Transferência Produto");
    const QString pdf = QDir(pasta.path()).filePath("recepcao-800.pdf");
    ASSERT_TRUE(r.gravaPdf(pdf.toStdString()));
    const QString texto = kovra::testing::pdfText(pdf);
    for (const char* esperado : {"Recepção de Produtos - 800", "Entrada Produtos", "Placa Veículo :", "DEF4G56",
                                 "1001 - PICANHA BOVINA RESFRIADA", "1002 - CONTRAFILE BOVINO RESFRIADO",
                                 "1003 - ACEM BOVINO CONGELADO", "21,450", "20,800", "24,950", "25,100", "42,250",
                                 "Peças: 23", "Total Geral:", "Peças: 33", "92,300", "23,075"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // Four boxes make three groups, because the two of product 101 share one heading and one
    // total.
    EXPECT_EQ(texto.count("Produto :"), 3) << "one group per product";
    EXPECT_EQ(texto.count("Total do Produto:"), 3);
}

} // namespace
