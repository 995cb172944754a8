// The detail window's weighing panel on the demo plant, offscreen: the station's serial scale (a
// pseudo-terminal) settles on a box, the automatic weighing confirms it once, and the item is in
// the reception; the scale must drop before the next box.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/weighing_wiring.h"

#include "forms/NumEdit.h"
#include "reception/detail/reception_record.h"
#include "reception/station_window.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::TF_Recepcao_Produto_Detalhe;

class WindowWeighing : public StationWindow {
protected:
    void SetUp() override
    {
        StationWindow::SetUp();
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'C', FORMA_ENTRADA = 'B', "
                            "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900",
                            {});
        auto sessao = session(db::kDataBase);
        // The list's record with the destination the reads look up.
        registro = std::make_unique<db::Query>(db::kDataBase);
        std::string sql = kSqlRegistroRecepcao900;
        sql.replace(sql.find("\n  FROM"), 0,
                    ", R.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO, R.ID_CATEGORIA_RECEPCAO_PRODUTO");
        sql.replace(sql.find(" WHERE"), 0,
                    " LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
                    "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO");
        registro->setSqlText(sql);
        registro->cachedUpdates = true;
        registro->open();
        preparaContextoDemo(contexto, sessao, *registro);
        servicos.scheduler = relogio;
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->setLeituraHandler([](const std::string&) {});
        janela->MainTable = registro.get();
        reception::MontaPesagem(*janela, contexto, servicos);
        janela->show();
        QApplication::setActiveWindow(janela.get());
    }

    void TearDown() override
    {
        janela.reset();
        registro.reset();
        StationWindow::TearDown();
    }

    int itens()
    {
        return static_cast<int>(*connection
                                     ->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                               "WHERE ID_RECEPCAO_PRODUTO = 900")
                                     .rows[0][0]
                                     .number());
    }

    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
};

TEST_F(WindowWeighing, ASettledBoxIsWeighedOnceAndTheScaleMustDropBeforeTheNext)
{
    ASSERT_TRUE(janela->controle().balanca.ComPortBalanca.connected());
    contaQuadros(janela->controle().balanca);
    const int antes = itens();
    janela->cbPesoAutomatico->setChecked(true);
    janela->cbImprimeEtq->setChecked(false);
    auto* produto = janela->findChild<TNumEdit*>("edProduto");
    auto* peso = janela->findChild<TNumEdit*>("edPeso");
    ASSERT_TRUE(produto && peso);
    produto->setValue(1001);
    emit produto->exited();
    EXPECT_EQ(janela->findChild<QLabel*>("L_Produto")->text().toStdString(), "PICANHA BOVINA RESFRIADA");
    janela->findChild<TNumEdit*>("edPecas")->setValue(1); // the pieces of the box, typed with it
    peso->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(peso->hasFocus());

    pesa(0);
    pesa(20650);
    EXPECT_EQ(itens(), antes + 1) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    // The net weight: the scale's less the product's tare.
    const double tara = janela->findChild<TNumEdit*>("edtTara")->Value();
    EXPECT_NEAR(*connection
                     ->execute("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 900 "
                               "ORDER BY ID_ITEM_RECEPCAO_PRODUTO DESC")
                     .rows[0][0]
                     .number(),
                20.65 - tara, 1e-9);
    // The box stays on the scale: no second item; taken off and the next one put on: one more.
    peso->setFocus(Qt::OtherFocusReason);
    pesa(20650);
    pesa(20650);
    EXPECT_EQ(itens(), antes + 1);
    pesa(0);
    pesa(19800);
    EXPECT_EQ(itens(), antes + 2);
}

} // namespace
} // namespace kovra::test
