// The detail window's material panel on the demo plant, offscreen: reception 900 receiving materials
// (type "M"). By hand: the material fills the panel, the weight switches the button, a confirmed
// weighing is a row of the reception's materials and the grid shows it; a refused one writes nothing.
// Under the scale's request protocol (a pseudo-terminal): a click sends one command byte, the answer
// records one weighing, and the button is back after the 4000 ms wait.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/material_panel_wiring.h"
#include "reception/detail/weighing_wiring.h"

#include "forms/NumEdit.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reception/detail/reception_record.h"
#include "reception/station_window.h"
#include "support/demo_database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

using reception::TF_Recepcao_Produto_Detalhe;

class MaterialWindow : public StationWindow {
protected:
    void SetUp() override
    {
        StationWindow::SetUp();
        // The shop-floor messages are windows of their own: their texts are read when shown.
        anterior = ui::setModalRunner([this](QDialog& d) {
            if (auto* l = d.findChild<QLabel*>("lblMsg"))
                mensagens.push_back(l->text().toStdString());
            return int(ui::mrOk);
        });
    }

    void TearDown() override
    {
        janela.reset();
        registro.reset();
        ui::setModalRunner(anterior);
        StationWindow::TearDown();
    }

    // Reception 900 as a reception of materials with this entry form, opened in the window.
    void abre(const char* forma)
    {
        connection->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'M', FORMA_ENTRADA = :F, "
                            "TIPO_DOCUMENTO = 'N' WHERE ID_RECEPCAO_PRODUTO = 900",
                            {{"F", std::string(forma)}});
        auto sessao = session(db::kDataBase);
        registro = abreRegistroRecepcao900();
        preparaContextoDemo(contexto, sessao, *registro);
        db::Query q(db::kDataBase);
        q.setSqlText("SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        q.open();
        contexto.parametrosVen = reception::SettingsRow::from(q);
        q.close();
        q.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        q.open();
        contexto.parametrosPcp = reception::SettingsRow::from(q);
        servicos.scheduler = relogio;
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->setLeituraHandler([](const std::string&) {});
        janela->MainTable = registro.get();
        reception::MontaPesagem(*janela, contexto, servicos);
        janela->show();
        QApplication::setActiveWindow(janela.get());
    }

    template <class W>
    W* w(const char* nome)
    {
        auto* c = janela->findChild<W*>(nome);
        EXPECT_TRUE(c) << nome;
        return c;
    }
    std::string rotulo(const char* nome) { return w<QLabel>(nome)->text().toStdString(); }
    void material(double codigo)
    {
        w<TNumEdit>("edMaterial")->setValue(codigo);
        emit w<TNumEdit>("edMaterial")->exited();
    }
    int linhas()
    {
        return static_cast<int>(
            *scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 900").number());
    }

    ui::ModalRunner anterior;
    std::vector<std::string> mensagens;
    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
};

TEST_F(MaterialWindow, AMaterialWeighedByHandIsARowOfTheReceptionAndTheGridShowsIt)
{
    abre("M");
    ASSERT_TRUE(janela->material().visivel());
    ASSERT_TRUE(janela->GroupBoxMateriais->isVisibleTo(janela.get()));
    auto* botao = w<QAbstractButton>("b_PesagemMaterial");

    material(5001);
    EXPECT_EQ(rotulo("lblMaterial"), "PICANHA BOVINA");
    EXPECT_EQ(rotulo("lblGrupoMaterial"), "CORTES RESFRIADOS");
    EXPECT_EQ(rotulo("lblFamiliaMaterial"), "CORTES BOVINOS");
    EXPECT_NEAR(w<TNumEdit>("edtTaraMaterial")->Value(), 0.35, 1e-9) << "the company's trolley tare";

    // The typed weight switches the button and its lamp.
    w<TNumEdit>("edPesoMaterial")->setText("12,5");
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_TRUE(janela->LedMaterial->property("ligado").toBool());
    w<TNumEdit>("edPesoMaterial")->setText("0");
    EXPECT_FALSE(botao->isEnabled());
    w<TNumEdit>("edPesoMaterial")->setText("12,5");

    botao->click();
    EXPECT_TRUE(dialogos->texts().empty()) << dialogos->texts().front();
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
    auto rs = connection->execute(
        "SELECT CODIGO_MATERIAL, PESO, QUANTIDADE, FORMA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL "
        "WHERE ID_RECEPCAO_PRODUTO = 900");
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_EQ(*rs.rows[0][0].number(), 5001);
    EXPECT_NEAR(*rs.rows[0][1].number(), 12.5, 1e-9);
    EXPECT_EQ(*rs.rows[0][2].number(), 0);
    EXPECT_EQ(db::valueToString(rs.rows[0][3]), "M");
    EXPECT_FALSE(contexto.session->inTransaction());

    // The grid of the reception's materials shows it, and the panel waits for the next weight.
    auto& itens = janela->Q_Item_Recepcao_Material;
    ASSERT_TRUE(itens.active());
    ASSERT_EQ(itens.recordCount(), 1);
    EXPECT_EQ(itens.fieldByName("CODIGO_MATERIAL").asInteger(), 5001);
    EXPECT_NEAR(itens.fieldByName("PESO").asFloat(), 12.5, 1e-9);
    ASSERT_TRUE(janela->cxGrid1->model());
    EXPECT_EQ(janela->cxGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w<TNumEdit>("edPesoMaterial")->Value(), 0);
    EXPECT_EQ(w<TNumEdit>("edMaterial")->Value(), 5001) << "the material stays for its next weighing";

    // A second weighing of it adds up in the same grid row.
    w<TNumEdit>("edPesoMaterial")->setText("7,5");
    botao->click();
    EXPECT_EQ(linhas(), 2);
    ASSERT_EQ(itens.recordCount(), 1);
    EXPECT_NEAR(itens.fieldByName("PESO").asFloat(), 20, 1e-9);
}

TEST_F(MaterialWindow, ARefusedOrFailedWeighingWritesNothing)
{
    abre("M");
    auto* botao = w<QAbstractButton>("b_PesagemMaterial");
    // Not active in the reception's warehouse: the message, no row.
    connection->execute("UPDATE KOVRA_MAT.ESTOQUE SET ATIVO = 0 WHERE CODIGO_MATERIAL = 5002", {});
    material(5002);
    w<TNumEdit>("edPesoMaterial")->setText("4");
    botao->click();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0],
              "O almoxarifado 10 não está ativo para o Material 5002! Verifique os dados no cadastro de Materiais !");
    EXPECT_EQ(linhas(), 0);

    // The package refuses (a negative weight): its error is shown, nothing is left half-written.
    material(5001);
    w<TNumEdit>("edPesoMaterial")->setText("-2");
    ASSERT_TRUE(botao->isEnabled());
    botao->click();
    ASSERT_FALSE(dialogos->texts().empty());
    EXPECT_NE(dialogos->texts().back().find("Peso do material deve ser maior que zero."), std::string::npos)
        << dialogos->texts().back();
    EXPECT_EQ(linhas(), 0);
    EXPECT_FALSE(contexto.session->inTransaction());

    // A blocked material clears the panel before anything can be weighed.
    connection->execute(
        "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, "
        "CODIGO_MATERIAL) VALUES (1, DATE '2026-12-16', 'B', 5003)",
        {});
    w<TNumEdit>("edPesoMaterial")->setText("3");
    material(5003);
    EXPECT_EQ(dialogos->texts().back(), "Não é possível realizar esta operação com um material bloqueado !");
    EXPECT_EQ(w<TNumEdit>("edMaterial")->Value(), 0);
    EXPECT_EQ(w<TNumEdit>("edPesoMaterial")->Value(), 0);
    EXPECT_EQ(w<TNumEdit>("edtTaraMaterial")->Value(), 0);
}

TEST_F(MaterialWindow, RequestProtocolOneCommandByteOneWeighingAndTheButtonBackAfterTheWait)
{
    // The station's scale answers a read command "R" (82).
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET PROTOCOLO_CAPTURA_PESO = 1, "
                        "COMANDO_LEITURA_BALANCA = 82 WHERE ID_PARAMETRO_BALANCA_ITEM = 1",
                        {});
    abre("B");
    ASSERT_TRUE(janela->controle().balanca.ComPortBalanca.connected());
    ASSERT_TRUE(janela->material().visivel());
    contaQuadros(janela->controle().balanca);
    // One frame of the demo scale (STX, settled "S", 16 digits of grams, ETX), read after the
    // station's waiting time (100 ms).
    auto responde = [&](int gramas) {
        const int antes = quadros;
        balancaPty.write(QuadroBalancaDemo(gramas));
        ASSERT_TRUE(QTest::qWaitFor([&] { return quadros > antes; }, 5000));
        relogio->advance(100ms);
    };
    // What the scale received within `ms` (the port writes from the event loop).
    auto recebido = [&](int ms) {
        std::string r;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            r += balancaPty.read(1, 10);
        }
        return r;
    };
    auto* botao = w<QAbstractButton>("b_PesagemMaterial");
    auto* peso = w<TNumEdit>("edPesoMaterial");

    material(5001);
    peso->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(peso->hasFocus());
    ASSERT_TRUE(botao->isEnabled()) << "the request protocol's button is on once a material is entered";

    // A frame nobody asked for records nothing.
    responde(12500);
    EXPECT_EQ(linhas(), 0);

    botao->click();
    EXPECT_EQ(recebido(300), "R") << "exactly one command byte";
    EXPECT_EQ(linhas(), 0) << "the click only asks";

    responde(12500);
    ASSERT_EQ(linhas(), 1) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    // The weight recorded is the scale's less the material's tare.
    EXPECT_NEAR(*scalar("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL WHERE ID_RECEPCAO_PRODUTO = 900").number(),
                12.5 - 0.35, 1e-9);
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_FALSE(janela->material().botao().pedidoPendente());

    // The scale repeats itself: no second weighing; a click during the wait asks nothing.
    responde(12500);
    EXPECT_EQ(linhas(), 1);
    janela->material().b_PesagemMaterialClick(false);
    EXPECT_EQ(recebido(200), "");

    relogio->advance(3899ms); // 3999 ms since the weighing (the repeated frame's 100 ms included)
    EXPECT_FALSE(botao->isEnabled());
    relogio->advance(1ms);
    EXPECT_TRUE(botao->isEnabled());
    EXPECT_EQ(rotulo("lblPeso"), "Aguardando Pesagem...");

    // The next weighing: asked, answered, recorded.
    peso->setFocus(Qt::OtherFocusReason);
    botao->click();
    EXPECT_EQ(recebido(300), "R");
    responde(8000);
    EXPECT_EQ(linhas(), 2);
}

} // namespace
} // namespace kovra::test
