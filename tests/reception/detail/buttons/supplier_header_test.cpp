// A supplier label read in the detail window stores the header being typed first; a header that
// cannot be stored stops the label.
#include "buttons_fixture.h"

namespace kovra::test {
namespace {

constexpr const char* kEtiqueta = "00100102050026121412L000004471"; // the demo supplier's 30-character label

class SupplierHeader : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        exec("UPDATE KOVRA_VEN.PARAMETROS SET UTILIZA_LEITURA_ETQ_FORNECEDOR = 1 WHERE CODIGO_EMPRESA = 1");
        exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'L' WHERE ID_RECEPCAO_PRODUTO = 810");
    }
    std::string observacao()
    {
        return show(
            connection->execute("SELECT OBSERVACAO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 810")
                .rows.at(0)
                .at(0));
    }
};

TEST_F(SupplierHeader, TheHeaderIsStoredBeforeTheLabelAndAFailedSaveStopsIt)
{
    auto& j = abre(810);
    const double antes = itens(810);

    // A header the record cannot store: the label is not read.
    registro->edit();
    registro->fieldByName("OBSERVACAO").setValue(db::Value(std::string("CARGA REFRIGERADA")));
    j.controle().ProcessaLeitura(kEtiqueta);
    EXPECT_EQ(itens(810), antes);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_NE(dialogos->shown.back().text.find("Cannot apply cached updates"), std::string::npos)
        << dialogos->shown.back().text;
    EXPECT_NE(observacao(), "CARGA REFRIGERADA");

    // Storable: stored first, then the label's item; the record stays in edit.
    auto gravacao = std::make_shared<db::UpdateSql>();
    gravacao->modifySql = {"UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET OBSERVACAO = :OBSERVACAO",
                           " WHERE ID_RECEPCAO_PRODUTO = :OLD_ID_RECEPCAO_PRODUTO"};
    registro->setUpdateObject(gravacao);
    const auto mostradas = dialogos->shown.size();
    j.controle().ProcessaLeitura(kEtiqueta);
    EXPECT_EQ(observacao(), "CARGA REFRIGERADA");
    EXPECT_EQ(itens(810), antes + 1) << (dialogos->shown.size() > mostradas ? dialogos->shown.back().text : "");
    EXPECT_EQ(registro->state(), db::DataSetState::Edit);
}

} // namespace
} // namespace kovra::test
