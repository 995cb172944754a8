// The actions through the detail window itself: "Balança" closes the window after a choice, and
// "Estornar" (button and menu) is one action, off on a closed reception or without the reversal.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/devices/station_ports.h"
#include "platform/ui/dialogs.h"
#include "reception/detail/detail_actions_wiring.h"
#include "reception/detail/reception_record.h"
#include "reception/station/U_SelecionarBalanca.h"
#include "support/demo_database.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Builds the whole detail window over reception 900, with pseudo-terminals as the serial ports and
// scripted dialogs in place of message boxes.
class DetailActionsTest : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        test::DemoDatabase::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        // Both folders point to one temporary directory until the fixture goes, so the port map
        // saved below stays out of the real station folder.
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        estacaoDir_ = std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp_.path().toStdString());
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        // The map is written before the window is assembled, so COM1 and COM2 already lead to the
        // pseudo-terminals when the devices are set up.
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        auto s = session(db::kDataBase);
        registro = test::abreRegistroRecepcao900();
        test::preparaContextoDemo(contexto, s, *registro);
        servicos.scheduler = relogio;
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->setLeituraHandler([](const std::string&) {});
        // The window gets a plain pointer and does not own the record, which has to outlive it.
        janela->MainTable = registro.get();
    }
    void TearDown() override
    {
        // The window goes first because its MainTable still points into registro.
        janela.reset();
        registro.reset();
        test::DemoDatabase::TearDown();
    }

    QTemporaryDir tmp_;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_, estacaoDir_;
    kovra::testing::PtyPair balancaPty, leitorPty;
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::shared_ptr<ManualScheduler> relogio = std::make_shared<ManualScheduler>();
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
};

TEST_F(DetailActionsTest, AScaleChosenInBalancaClosesTheWindowAfterSayingSo)
{
    // Replaces the modal loop, which would otherwise wait for an operator. The click on "Balança"
    // then runs to its end before the checks.
    janela->acoes().executaModal = [](QWidget& w) {
        auto& f = dynamic_cast<TF_SelecionarBalanca&>(w);
        f.cmbBalanca->setCurrentIndex(f.cmbBalanca->findText("BALANCA REDE"));
        f.spSelecionarClick();
    };
    janela->show();
    ASSERT_TRUE(janela->SpeedButton2->isEnabled());
    janela->SpeedButton2->click();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(dialogos->texts().back(), "Aplicando configurações! ");
    EXPECT_EQ(show(scalar("SELECT PADRAO FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM WHERE ID_PARAMETRO_BALANCA_ITEM = 2")),
              "1");

    // Cancelled: the window stays.
    janela->acoes().executaModal = [](QWidget& w) { dynamic_cast<TF_SelecionarBalanca&>(w).spCancelarClick(); };
    janela->show();
    // Counted after the window is shown, so any message added by the cancelled choice would be
    // noticed.
    const auto mostradas = dialogos->texts().size();
    janela->SpeedButton2->click();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(dialogos->texts().size(), mostradas);
}

TEST_F(DetailActionsTest, EstornarButtonAndMenuAreOneActionOffWhenClosedOrWithoutTheReversal)
{
    auto* menu = janela->findChild<QAction*>("Estornar1");
    ASSERT_NE(menu, nullptr);
    // Set before show(), since the button's state is checked as the window appears. The later
    // steps likewise close and show it again after each change.
    janela->acoes().abrirEstorno = nullptr; // a window given no reversal
    janela->show();
    EXPECT_FALSE(janela->btnEstornar->isEnabled()) << "no reversal window";
    EXPECT_FALSE(menu->isEnabled());
    janela->close();

    int aberturas = 0;
    janela->acoes().abrirEstorno = [&] { ++aberturas; };
    janela->show();
    ASSERT_TRUE(janela->btnEstornar->isEnabled());
    ASSERT_TRUE(menu->isEnabled());
    janela->btnEstornar->click();
    menu->trigger();
    // One opening from the button and one from the menu, so neither of them fires the action
    // twice.
    EXPECT_EQ(aberturas, 2);
    janela->close();

    // The reversal is still available here, so only the closed reception can turn the action off.
    contexto.encerrou = true;
    janela->show();
    EXPECT_FALSE(janela->btnEstornar->isEnabled()) << "closed reception";
    EXPECT_FALSE(menu->isEnabled());
}

} // namespace
