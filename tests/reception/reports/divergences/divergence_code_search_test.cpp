// The divergence window's search on the product code compares codes as numbers, as Oracle
// converts the text column: the rows found are checked, not the condition's text.
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"

#include "platform/ui/dialogs.h"
#include "support/demo_database.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Reception 9401 with one missing box of each of three products coded 1001, 1002 and 999 (as
// text, 999 sorts after 1001).
class CodeSearch : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        connection->execute("UPDATE KOVRA_VEN.PRODUTO SET CODIGO_PRODUTO = '999' WHERE SEQUENCIAL_PRODUTO = 103");
        connection->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, "
                            "TIPO_RECEPCAO, TIPO_DOCUMENTO, NUMERO_ROMANEIO) VALUES (9401, 1, 'E', 'R', 9941)");
        for (int produto : {101, 102, 103}) {
            const std::string id = std::to_string(9400 + produto);
            connection->execute(
                "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA,"
                " SEQUENCIAL_PRODUTO, PESO, SEQUENCIAL_ROMANEIO) VALUES (" +
                id + ", '000' || " + id + ", " + std::to_string(produto) + ", 10, 9941)");
            connection->execute(
                "INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                " ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PRODUTO, SITUACAO, JUSTIFICADO) VALUES (" +
                id + ", 9401, " + id + ", " + std::to_string(produto) + ", 'FALTOU', 0)");
        }
    }

    // The product codes of the rows the search leaves in the window.
    std::set<std::string> busca(const char* operador, const char* texto)
    {
        TF_Recepcao_Produto_Inconsistencias f(s, 9401, "E");
        f.show();
        f.cmbCampo->setCurrentIndex(0); // "Código Produto"
        f.cmbOperador->setCurrentText(QString::fromUtf8(operador));
        f.edtPesquisa->setText(QString::fromUtf8(texto));
        EXPECT_TRUE(f.B_PesquisaClick());
        std::set<std::string> codigos;
        auto& q = *f.Q_HistoricoRecepcaoProduto;
        for (q.first(); !q.eof(); q.next())
            codigos.insert(q.fieldByName("CODIGO_PRODUTO").asString());
        return codigos;
    }

    std::shared_ptr<db::Session> s;
    ui::ScopedScriptedDialogs dialogos;
};

TEST_F(CodeSearch, ComparesCodesAsNumbers)
{
    EXPECT_EQ(busca("=", "1001"), (std::set<std::string>{"1001"}));
    EXPECT_EQ(busca(">", "1001"), (std::set<std::string>{"1002"}));
    EXPECT_EQ(busca("<", "1001"), (std::set<std::string>{"999"}));
    EXPECT_EQ(busca(">=", "999"), (std::set<std::string>{"999", "1001", "1002"}));
    EXPECT_EQ(busca("<>", "1002"), (std::set<std::string>{"999", "1001"}));
}

} // namespace
