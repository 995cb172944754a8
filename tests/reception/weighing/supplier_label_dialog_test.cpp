/*
 * Runs the supplier label dialog against the demo database, with message boxes that are recorded
 * instead of shown. B_OkClick goes through the enabled fields in a fixed order, stops at the first
 * empty one with its message, then looks the product up, and sets Confirmado when nothing is left
 * to object to. The tests set the fields directly and read the last message and Confirmado.
 */
#include "reception/reading/U_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor.h"

#include "demo_database.h"
#include "platform/db/datetime.h"
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;

namespace {

class SupplierLabelDialog : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // The dialog looks products up, so the session has to be open before a test creates one.
        session(db::kDataBase);
    }
    ui::ScopedScriptedDialogs dialogos;
};

struct Caso {
    const char* campo;
    std::string mensagem;
};

TEST_F(SupplierLabelDialog, EnabledFieldsAreRequiredInOrderThenTheProductMustExist)
{
    TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor f;
    f.habilitaEdts(true, true, true, true, true, true, true);
    f.show();
    // Presses OK and returns the message of this click alone, or an empty string if there was
    // none. Without the clear, an older message would be read again.
    const auto ok = [&] {
        dialogos->shown.clear();
        f.B_OkClick();
        return dialogos->texts().empty() ? std::string{} : dialogos->texts().back();
    };
    EXPECT_EQ(ok(), "É Necessário Informar o Produto!");
    f.edtProduto->setText("1001");
    EXPECT_EQ(ok(), "É Necessário Informar a Data de Produção!");
    f.edtDataProducao->setText("17/07/2026");
    EXPECT_EQ(ok(), "É Necessário Informar o Peso Liquido!");
    f.edtPesoLiquido->setValue(12.5);
    EXPECT_EQ(ok(), "É Necessário Informar o Peso Bruto!");
    f.edtPesoBruto->setValue(13.5);
    EXPECT_EQ(ok(), "É Necessário Informar a Quantidade!");
    f.edtQuantidade->setValue(1);
    EXPECT_EQ(ok(), "É Necessário Informar a Tara Total!");
    f.edtTaraTotal->setValue(1);
    EXPECT_EQ(ok(), "");
    EXPECT_TRUE(f.Confirmado);
    // The text is read as day, month, year, and gives a date at midnight.
    EXPECT_EQ(TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::data(f.edtDataProducao),
              std::optional<db::DateTime>(db::makeDateTime(2026, 7, 17)));
}

TEST_F(SupplierLabelDialog, OnlyTheQuantityEnabledStillRefusesAnUnknownProduct)
{
    TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor f;
    f.edtProduto->setText("999999");
    // The product field is disabled here, yet its code is still looked up on OK.
    f.habilitaEdts(false, false, false, false, false, true, false);
    f.edtQuantidade->setValue(3);
    f.B_OkClick();
    ASSERT_FALSE(dialogos->texts().empty());
    EXPECT_EQ(dialogos->texts().back(), "Produto Inválido!");
    EXPECT_FALSE(f.Confirmado);
    f.edtProduto->setText("1001");
    f.B_OkClick();
    EXPECT_TRUE(f.Confirmado);
}

TEST_F(SupplierLabelDialog, ShowLooksTheProductUpAndAnEmptyDateIsNoDate)
{
    TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor f;
    f.edtProduto->setText("1001");
    f.show();
    EXPECT_EQ(f.lblProduto->text().toStdString(), "PICANHA BOVINA RESFRIADA");
    // An empty date gives no value instead of a default date.
    EXPECT_FALSE(TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::data(f.edtDataValidade));
    f.B_SairClick();
    EXPECT_FALSE(f.Confirmado);
}

} // namespace
