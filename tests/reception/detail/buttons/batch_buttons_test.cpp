// The detail window's buttons that receive many boxes at once, on the demo plant: the export order's
// receive and undo, and the storage warehouse's return file (Windows-1252, CR LF) read box by box.
#include "buttons_fixture.h"

#include "reception/detail/batch_buttons_wiring.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

namespace kovra::test {
namespace {

using reception::AcaoExportacao;

// ---- export order ---------------------------------------------------------------------------

// Reception 900 as a triangular export reception of local export order 7100, whose two boxes the
// sister plant shipped against the order's lot.
class ExportButton : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'X', FORMA_ENTRADA = 'L', "
             "SEQUENCIAL_PEDIDO_EXPORT_LOCAL = 7100 WHERE ID_RECEPCAO_PRODUTO = 900");
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
             "VALUES (71001, 7100, 101)");
        exec(
            "INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (7101, 71001)");
        for (int n : {1, 2})
            caixa(8000 + n, "0000910" + std::to_string(n));
    }
    void caixa(int id, const std::string& numero)
    {
        exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
             "CODIGO_EMPRESA, EXPEDIDO, CANCELADO, ID_ITEM_PEDIDO_LOTE, DATA_PRODUCAO) "
             "VALUES (:ID, :C, 101, 20, 1, 2, 1, 0, 7101, DATE '2026-12-10')",
             {{"ID", id}, {"C", numero}});
    }
    QAbstractButton& botao() { return *janela->botoesLote().btnRecepcionaExp; }
    std::string legenda() { return botao().text().toStdString(); }
};

TEST_F(ExportButton, ReceivesTheOrdersBoxesThenUndoesThemTheButtonFollowingEachStep)
{
    auto& j = abre(900);
    ASSERT_TRUE(j.findChild<QWidget*>("pnlTopoProdutos")->isVisibleTo(&j));
    EXPECT_EQ(legenda(), "Recepcionar Produtos");
    EXPECT_TRUE(botao().isEnabled());
    EXPECT_EQ(j.botoesLote().acaoExportacao(), AcaoExportacao::Recepcionar);

    botao().click();
    EXPECT_EQ(itens(900), 2) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    EXPECT_FALSE(j.Q_Item_Recepcao_Produto.isEmpty()) << "the grid shows what was received";
    EXPECT_EQ(legenda(), "Desfazer Recepção");
    EXPECT_EQ(botao().toolTip().toStdString(),
              "Desfaz a Expedição contra o pedido informado e a Recepção Física das etiquetas transferidas.");
    EXPECT_TRUE(botao().isEnabled());
    EXPECT_EQ(j.botoesLote().acaoExportacao(), AcaoExportacao::Desfazer);

    botao().click();
    EXPECT_EQ(itens(900), 0);
    EXPECT_TRUE(j.Q_Item_Recepcao_Produto.isEmpty());
    EXPECT_EQ(legenda(), "Recepcionar Produtos");
    EXPECT_EQ(j.botoesLote().acaoExportacao(), AcaoExportacao::Recepcionar);
    EXPECT_TRUE(dialogos->texts().empty()) << dialogos->texts().front();
}

// The action is the button's state, not its caption: a caption changed by hand changes nothing.
TEST_F(ExportButton, TheCaptionDoesNotPickTheAction)
{
    abre(900);
    botao().setText("Desfazer Recepção");
    botao().click();
    EXPECT_EQ(itens(900), 2);
}

TEST_F(ExportButton, WhileTheOrderHasBoxesOutstandingAfterAReceptionTheButtonIsOff)
{
    auto& j = abre(900);
    botao().click();
    ASSERT_EQ(itens(900), 2);
    caixa(8003, "00009103"); // one more box shipped against the order afterwards
    j.botoesLote().AtualizaBotaoRecepcaoExportacao();
    EXPECT_EQ(legenda(), "Desfazer Recepção");
    EXPECT_FALSE(botao().isEnabled());
    j.botoesLote().btnRecepcionaExpClick();
    EXPECT_EQ(itens(900), 2) << "an off button does nothing";
}

TEST_F(ExportButton, AHeaderThatCannotBeSavedStopsItWithItsMessage)
{
    auto& j = abre(900);
    // The record has no way to store itself: its save fails.
    registro->edit();
    registro->fieldByName("OBSERVACAO").setValue(db::Value(std::string("ALTERADA")));
    botao().click();
    EXPECT_EQ(itens(900), 0);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().type, ui::MsgType::Error);
    EXPECT_NE(dialogos->shown.back().text.find("Cannot apply cached updates"), std::string::npos)
        << dialogos->shown.back().text;
    EXPECT_EQ(legenda(), "Recepcionar Produtos");
    (void)j;
}

TEST_F(ExportButton, AWarehouseOfAnotherCompanyIsRefusedWithTheWarningBoxAndTheFocusOnIt)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET CODIGO_ALMOXARIFADO = 987654 WHERE ID_RECEPCAO_PRODUTO = 900");
    abre(900);
    botao().click();
    EXPECT_EQ(itens(900), 0);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "Almoxarifado não encontrado ou inativo!");
    EXPECT_EQ(dialogos->shown.back().caption, ".:: Advertência ::.");
    EXPECT_EQ(dialogos->shown.back().type, ui::MsgType::Warning);
}

// ---- storage-return file --------------------------------------------------------------------

// Reception 900 as a storage return of customer 3001, whose export warehouse sends its return files
// in a layout of 52 characters: the shop's name (8), then the box's barcode (44).
class StorageReturnButton : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'A', FORMA_ENTRADA = 'A', TIPO_DOCUMENTO = 'N', "
             "ID_ENTIDADE = 4, NUMERO_NOTA_ENTRADA = 5501, SERIE = '1' WHERE ID_RECEPCAO_PRODUTO = 900");
        exec(
            "UPDATE KOVRA_VEN.ARMAZEM_EXPORTACAO SET ID_LAYOUT_INTEGRACAO_RET_RF = 1801 WHERE ID_ARMAZEM_EXPORTACAO = 1101");
        exec(
            "INSERT INTO KOVRA_VEN.LAYOUT_IMP_REGISTRO (ID_LAYOUT_IMP_REGISTRO, ID_LAYOUT_INTEGRACAO) VALUES (1801, 1801)");
        campo(18011, "LOJA", 1, 8);
        campo(18012, "CODIGO_BARRA", 9, 44);
        // Two stock boxes of the plant that went to the warehouse and come back.
        for (auto [id, caixa] : {std::pair{8201, "00000201001"}, {8202, "00000201002"}})
            exec(
                "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
                "CODIGO_EMPRESA, EXPEDIDO, CANCELADO, DATA_PRODUCAO) "
                "SELECT :ID, NUMERO_CAIXA, MIN(SEQUENCIAL_PRODUTO), MIN(PESO), MIN(QUANTIDADE), 1, 1, 0, MIN(DATA_PRODUCAO) "
                "FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = :C GROUP BY NUMERO_CAIXA",
                {{"ID", id}, {"C", std::string(caixa)}});
        ASSERT_TRUE(dir.isValid());
    }
    void campo(int id, const std::string& nome, int posicao, int tamanho)
    {
        exec("INSERT INTO KOVRA_VEN.LAYOUT_IMP_CAMPO (ID_LAYOUT_IMP_CAMPO, NOME, POSICAO_INICIAL, TAMANHO, "
             "ID_LAYOUT_IMP_REGISTRO) VALUES (:ID, :N, :P, :T, 1801)",
             {{"ID", id}, {"N", nome}, {"P", posicao}, {"T", tamanho}});
    }
    std::string arquivo(const QByteArray& bytes)
    {
        const QString caminho = dir.filePath(QString("retorno%1.txt").arg(++n));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho.toStdString();
    }
    // The button with the operator choosing `caminho` in the file dialog (empty: cancelled).
    void importa(const std::string& caminho)
    {
        auto& b = janela->botoesLote();
        b.escolheArquivo = [&](QWidget*) {
            ++dialogosArquivo;
            return caminho;
        };
        ASSERT_TRUE(b.btnImportacao->isVisible()) << "the import panel shows for entry form Arquivo";
        b.btnImportacao->click();
    }
    QTemporaryDir dir;
    int n = 0;
    int dialogosArquivo = 0;
};

// Two boxes of the demo transfer as the storage warehouse returns them, a line without a barcode
// between them: the first box is received, the blank line skipped, the second read to the end too.
TEST_F(StorageReturnButton, AReturnFileIsReadBoxByBoxAndTheGaugeFollowsItToTheEnd)
{
    auto& j = abre(900);
    const QByteArray conteudo = QByteArray("A\xC7OUGUE ") + "00000201001789100000101100214503261210012087\r\n" +
                                "MERCADO " + QByteArray(44, ' ') + "\r\n" + "LOJA 3  " +
                                "00000201002789100000101100208003261210011087\r\n";
    const double antes = itens(900);
    importa(arquivo(conteudo));
    EXPECT_EQ(dialogosArquivo, 1);
    EXPECT_EQ(itens(900), antes + 2) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    auto& b = j.botoesLote();
    EXPECT_EQ(b.lbInformation->text().toStdString(), "Importando os dados do arquivo...");
    EXPECT_EQ(b.ggProgresso->maximum(), 3);
    EXPECT_EQ(b.ggProgresso->value(), 3);
    EXPECT_FALSE(j.Q_Item_Recepcao_Produto.isEmpty());
}

TEST_F(StorageReturnButton, AMalformedFileGivesItsMessageAndReceivesNothing)
{
    abre(900);
    const double antes = itens(900);
    // The second line is one character short.
    importa(arquivo(QByteArray("LOJA 1  ") + "00000201001789100000101100214503261210012087\r\n" + "LOJA 2  " +
                    "0000020100278910000010110020800326121001108\r\n"));
    EXPECT_EQ(itens(900), antes);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "ATENÇÃO! A Linha 2 não possui 52 caracteres.");
    EXPECT_EQ(dialogos->shown.back().type, ui::MsgType::Error);

    // A file that is not there, and a dialog cancelled: nothing either.
    importa(dir.filePath("nao-existe.txt").toStdString());
    EXPECT_EQ(dialogos->shown.back().text, "Arquivo Inexistente !");
    const auto mostradas = dialogos->shown.size();
    importa("");
    EXPECT_EQ(dialogos->shown.size(), mostradas);
    EXPECT_EQ(itens(900), antes);
}

TEST_F(StorageReturnButton, ALayoutWithoutBarcodeFieldStopsBeforeTheFileIsAskedFor)
{
    exec("UPDATE KOVRA_VEN.LAYOUT_IMP_CAMPO SET NOME = 'CAIXA' WHERE ID_LAYOUT_IMP_CAMPO = 18012");
    abre(900);
    importa(arquivo("qualquer coisa\r\n"));
    EXPECT_EQ(dialogosArquivo, 0);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(
        dialogos->shown.back().text,
        "ATENÇÃO! É obrigatório possuir o registro CODIGO_BARRA no Layout Arquivo Retorno . Por favor verifique.");
}

} // namespace
} // namespace kovra::test
