// The detail window's weighing panel on the demo plant, offscreen: the station's serial scale (a
// pseudo-terminal) settles on a box, the automatic weighing confirms it once, and the item is in
// the reception; the scale must drop before the next box.
#include "reception/U_Recepcao_Produto_Detalhe.h"
#include "reception/weighing/weighing_wiring.h"

#include "../detail/reception_record.h"
#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "forms/NumEdit.h"
#include "platform/devices/station_ports.h"
#include "platform/ui/dialogs.h"
#include "support/demo_database.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

using reception::TF_Recepcao_Produto_Detalhe;

class WindowWeighing : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        ASSERT_TRUE(tmp.isValid());
        tmpdir = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp.path().toStdString());
        estacaoDir = std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp.filePath("estacao").toStdString());
        ASSERT_TRUE(QDir().mkpath(tmp.filePath("estacao")));
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'C', FORMA_ENTRADA = 'B', "
                            "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900",
                            {});
        auto sessao = session(db::kDataBase);
        // The list's record with the destination the reads look up.
        registro = std::make_unique<db::Query>(db::kDataBase);
        std::string sql = kSqlRegistroRecepcao900;
        sql.replace(sql.find("\n  FROM"), 0, ", R.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO, R.ID_CATEGORIA_RECEPCAO_PRODUTO");
        sql.replace(sql.find(" WHERE"), 0, " LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
                                           "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO");
        registro->setSqlText(sql);
        registro->cachedUpdates = true;
        registro->open();
        preparaContextoDemo(contexto, sessao, *registro);
        servicos.scheduler = relogio;
        janela = std::make_unique<TF_Recepcao_Produto_Detalhe>(contexto, servicos);
        janela->setLeituraHandler([](const std::string&) {});
        janela->MainTable = registro.get();
        reception::LigaPesagem(*janela, contexto, servicos);
        janela->show();
        QApplication::setActiveWindow(janela.get());
    }

    void TearDown() override
    {
        janela.reset();
        registro.reset();
        DemoDatabase::TearDown();
    }

    // One frame of the demo scale (STX, settled "S", 16 digits of grams with 3 decimals, ETX),
    // read after the station's waiting time.
    void pesa(int gramas)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\x02S %016d\x03", gramas);
        const int antes = quadros;
        balancaPty.write(buf);
        ASSERT_TRUE(QTest::qWaitFor([&] { return quadros > antes; }, 5000));
        relogio->advance(1s);
    }
    int itens()
    {
        return static_cast<int>(*connection->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                                     "WHERE ID_RECEPCAO_PRODUTO = 900")
                                      .rows[0][0]
                                      .number());
    }

    QTemporaryDir tmp;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir, estacaoDir;
    kovra::testing::PtyPair balancaPty, leitorPty;
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::shared_ptr<reception::ManualScheduler> relogio = std::make_shared<reception::ManualScheduler>();
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
    int quadros = 0;
};

TEST_F(WindowWeighing, ASettledBoxIsWeighedOnceAndTheScaleMustDropBeforeTheNext)
{
    ASSERT_TRUE(janela->controle().balanca.ComPortBalanca.connected());
    QObject::connect(&janela->controle().balanca.ComDataPacketBalanca, &devices::DataPacket::packet,
                     [this](const QByteArray&) { ++quadros; });
    const int antes = itens();
    janela->cbPesoAutomatico->setChecked(true);
    janela->cbImprimeEtq->setChecked(false);
    auto* produto = janela->findChild<TNumEdit*>("edProduto");
    auto* peso = janela->findChild<TNumEdit*>("edPeso");
    ASSERT_TRUE(produto && peso);
    produto->setValue(1001);
    emit produto->exited();
    EXPECT_EQ(janela->findChild<QLabel*>("L_Produto")->text().toStdString(), "PICANHA BOVINA RESFRIADA");
    peso->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(peso->hasFocus());

    pesa(0);
    pesa(20650);
    EXPECT_EQ(itens(), antes + 1) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    // The net weight: the scale's less the product's tare.
    const double tara = janela->findChild<TNumEdit*>("edtTara")->Value();
    EXPECT_NEAR(*connection->execute("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 900 "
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
