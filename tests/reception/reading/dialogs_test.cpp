// The scanned-box message (its bar texts and its window) and the traceability dialog, offscreen.
#include "reader_fixture.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"
#include "reception/reading/U_MensagemExpedicao.h"
#include "reception/reading/U_Recepcao_Produto_Sequencia.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::DadosMensagemExpedicao;
using reception::EstadoMensagemExpedicao;

class ScannedBoxMessage : public ReaderFixture {
protected:
    // Prepares the texts without a window; only the barcode varies, the other values stay fixed.
    DadosMensagemExpedicao dados(const std::string& codigo)
    {
        return reception::PreparaDadosMensagem(*session, EstadoMensagemExpedicao{codigo, "0", 10, 4, 2, 12});
    }
    using Barra = std::array<std::string, 4>;
};

TEST_F(ScannedBoxMessage, ShowsWhatTheBarcodeSays)
{
    // Only the box number is given; the EAN, weight and date shown are the ones codigo37 fills in
    // by default.
    const auto d = dados(codigo37("00001234"));
    EXPECT_EQ(d.produto, (Barra{" Código : 7891000100101", " Produto : 1001", " Peso : 12,345", " Data : 01/12/2026"}));
    // The quantities do not come from the barcode: they are the 10, 4, 2 and 12 handed over in the
    // state, in that order.
    EXPECT_EQ(d.quantidade,
              (Barra{" Quantia Pedida : 10", " Quantia Expedida : 4", " Quantia Mínima : 2", " Quantia Máxima : 12"}));
}

TEST_F(ScannedBoxMessage, ALayoutWithoutDecimalsReadsThree)
{
    // The pieces join into one code of 39 characters. It has no digit for the number of decimals,
    // so three are assumed: 0012345 becomes 12345 / 1000 = 12,345. The date 261130 is read as
    // year, month, day.
    const auto d = dados("00001234"
                         "7891000100202"
                         "0012345"
                         "261130"
                         "05"
                         "150");
    EXPECT_EQ(d.produto, (Barra{" Código : 7891000100202", " Produto : 1002", " Peso : 12,345", " Data : 30/11/2026"}));
}

// Each part falls back by itself and nothing is refused. The two dates differ on purpose: a code
// without a layout shows the server's day, while a date that is present but unreadable shows an
// empty one.
TEST_F(ScannedBoxMessage, WhatCannotBeReadIsLeftBlank)
{
    // No layout for the length: no EAN and so no product, weight 0, the server's date.
    EXPECT_EQ(dados("ABCDE").produto, (Barra{" Código : ", " Produto : ", " Peso : 0,000", " Data : 17/12/2026"}));
    // An unreadable date and weight; an EAN two products share.
    EXPECT_EQ(dados(codigo37("00001234", "7891000100909", "00X2345", "3", "26AB01")).produto,
              (Barra{" Código : 7891000100909", " Produto : ", " Peso : 0,000", " Data :   /  /    "}));
}

TEST_F(ScannedBoxMessage, TheWindowShowsTheStoredBoxOnceAndClosesOnEnterOnly)
{
    // The recorder counts the beeps; the service it replaces is kept so that it can be put back.
    auto previous = ui::setSoundService(std::make_unique<ui::RecordingSound>());
    auto& sound = static_cast<ui::RecordingSound&>(ui::sound());
    // What one showing of the window looked like, copied out while it is up. The two flags start
    // at the failing value, so a step that never ran cannot pass.
    struct Visto {
        QString texto;
        int pontos = 0;
        std::vector<QString> produto, quantidade;
        bool fechaPelaBarra = true;
        bool abertaAposEsc = false;
    };
    std::vector<Visto> vistos;
    // Takes the place of the modal loop, pressing the keys itself. The cast holds because the
    // scanned-box window is the only dialog run while this runner is installed.
    auto runner = ui::setModalRunner([&](QDialog& d) {
        auto& m = static_cast<reception::TF_Mensagem_Expedicao&>(d);
        d.show();
        Visto v;
        v.texto = m.lblMensagem->text();
        v.pontos = m.lblMensagem->font().pointSize();
        for (auto* p : m.painelProduto)
            v.produto.push_back(p->text());
        for (auto* p : m.painelQuantidade)
            v.quantidade.push_back(p->text());
        v.fechaPelaBarra = bool(d.windowFlags() & Qt::WindowCloseButtonHint);
        // Escape must come before Enter: on a window already closed it would prove nothing.
        QTest::keyClick(&d, Qt::Key_Escape);
        v.abertaAposEsc = d.isVisible();
        QTest::keyClick(m.PanelMsg, Qt::Key_Return);
        vistos.push_back(v);
        return d.result();
    });
    // The box is stored once and used up by the first message; the second has none to show.
    reception::PreparaMensagemExpedicao(codigo37("00001234"), "0", 10, 4, 2, 12);
    reception::ExibeMensagemExpedicao("Caixa não pertence ao pedido!\rVerifique", 24);
    reception::ExibeMensagemExpedicao("Outra mensagem", 18);
    ui::setModalRunner(std::move(runner));
    // Copied before the next line, which destroys the recorder that sound refers to.
    const int beeps = sound.beeps;
    ui::setSoundService(std::move(previous));

    ASSERT_EQ(vistos.size(), 2u);
    // The carriage return in the text reaches the label as a line feed.
    EXPECT_EQ(vistos[0].texto, "Caixa não pertence ao pedido!\nVerifique");
    EXPECT_EQ(vistos[0].pontos, 24);
    EXPECT_EQ(vistos[0].produto[1], " Produto : 1001");
    EXPECT_EQ(vistos[0].quantidade[0], " Quantia Pedida : 10");
    EXPECT_FALSE(vistos[0].fechaPelaBarra);
    EXPECT_TRUE(vistos[0].abertaAposEsc);
    // The second message does not show the first one's box.
    EXPECT_EQ(vistos[1].produto[0], " Código : ");
    EXPECT_EQ(vistos[1].produto[1], " Produto : ");
    EXPECT_EQ(vistos[1].quantidade[0], " Quantia Pedida : 0");
    EXPECT_EQ(beeps, 2); // no sound file: the beep
}

// Before the windows are installed (code without widgets), the message is the dialog service's
// large message with the error sound; the window installed gets the text, size and stored box,
// and the stored box serves one message either way.
TEST_F(ScannedBoxMessage, WithoutItsWindowIsTheLargeMessageWithTheErrorSound)
{
    // Restores the window from a destructor, so that later tests get it back even when an ASSERT
    // leaves this one early.
    struct Reinstala {
        ~Reinstala() { reception::setJanelaMensagemExpedicao(&reception::MostraMensagemExpedicao); }
    } reinstala;
    ui::ScopedScriptedDialogs script;
    reception::setJanelaMensagemExpedicao(nullptr);
    reception::PreparaMensagemExpedicao(codigo37("00001234"), "0", 10, 4, 2, 12);
    reception::ExibeMensagemExpedicao("Caixa não pertence ao pedido!", 24);
    ASSERT_EQ(script->largeShown.size(), 1u);
    EXPECT_EQ(script->largeShown[0].text, "Caixa não pertence ao pedido!");
    EXPECT_EQ(script->largeShown[0].fontSize, 24);
    EXPECT_TRUE(script->largeShown[0].errorSound);

    std::vector<EstadoMensagemExpedicao> caixas;
    // Keeps the box state of each call, to show which message received the stored box.
    reception::setJanelaMensagemExpedicao(
        [&](const std::string&, int, const EstadoMensagemExpedicao& c) { caixas.push_back(c); });
    // The large message above must have used up its box, although it does not show it; a box left
    // over would turn up here under a text it does not belong to.
    reception::ExibeMensagemExpedicao("Sem caixa", 20);
    reception::PreparaMensagemExpedicao(codigo37("00001234"), "0", 10, 4, 2, 12);
    reception::ExibeMensagemExpedicao("Com caixa", 20);
    reception::ExibeMensagemExpedicao("Sem caixa outra vez", 20);
    ASSERT_EQ(caixas.size(), 3u);
    EXPECT_TRUE(caixas[0].codigoBarras.empty()) << "the first message's box went with it";
    EXPECT_EQ(caixas[1].codigoBarras, codigo37("00001234"));
    EXPECT_EQ(caixas[1].qtdMaxima, 12);
    EXPECT_TRUE(caixas[2].codigoBarras.empty());
    // Still the one from before: with a window set, the dialog service is not used.
    EXPECT_EQ(script->largeShown.size(), 1u);
}

class SequenceDialog : public ReaderFixture {};

TEST_F(SequenceDialog, StartsAtTheEarliestSlaughterDateElseTodayAndKeepsTheLastOne)
{
    abre("R");
    reception::TF_Recepcao_Produto_Sequencia dlg(contexto);
    ui::ScopedScriptedDialogs script;
    std::vector<QDate> datasVistas;
    // Runs for both calls of dlg.Pede(), making the same entries each time.
    auto runner = ui::setModalRunner([&](QDialog& d) {
        d.show();
        datasVistas.push_back(dlg.cxDataAbate->date());
        dlg.Edit_Sequencia->setText("12");
        QTest::keyClick(dlg.Edit_Sequencia, Qt::Key_Return);
        dlg.Edit_Banda->setText("3");
        QTest::keyClick(dlg.Edit_Banda, Qt::Key_Return); // refused: the dialog stays
        EXPECT_TRUE(d.isVisible());
        dlg.Edit_Banda->setText("2");
        // Changed just before the Enter that is accepted, so the result must take the date from
        // the field and not the one the dialog opened with.
        dlg.cxDataAbate->setDate(QDate(2026, 12, 9));
        QTest::keyClick(dlg.Edit_Banda, Qt::Key_Return);
        return d.result();
    });
    auto s = dlg.Pede();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sequencia, "12");
    // The value comes back as typed, 2, and not as the letter B that the message names.
    EXPECT_EQ(s->banda, "2");
    EXPECT_EQ(s->dataAbate, db::makeDateTime(2026, 12, 9));
    EXPECT_EQ(s->dataTexto, "09/12/2026");
    // Checked before the second Pede(), which repeats the entries and so meets the refusal again.
    EXPECT_EQ(script->texts(), std::vector<std::string>{"Valor inválido! Informar 1 = 'A' ou 2 = 'B'."});

    dlg.Pede(); // the date chosen last stays
    ui::setModalRunner(std::move(runner));
    ASSERT_EQ(datasVistas.size(), 2u);
    EXPECT_EQ(datasVistas[0], QDate(2026, 12, 17)); // no traced pieces yet: today
    EXPECT_EQ(datasVistas[1], QDate(2026, 12, 9));

    exec("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, DATA_ABATE) "
         "VALUES (1, 500, DATE '2026-12-14')");
    // The earlier date is in the row entered later, so 11 December has to win over the 14th by
    // value and not by order of entry.
    exec("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, DATA_ABATE) "
         "VALUES (2, 500, DATE '2026-12-11')");
    // A new dialog is needed, because dlg would go on showing the date chosen last.
    reception::TF_Recepcao_Produto_Sequencia outro(contexto);
    auto cancela = ui::setModalRunner([&](QDialog& d) {
        d.show();
        datasVistas.push_back(outro.cxDataAbate->date());
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(outro.Pede());
    ui::setModalRunner(std::move(cancela));
    EXPECT_EQ(datasVistas.back(), QDate(2026, 12, 11));
    EXPECT_EQ(outro.v_dataAbate, db::encodeDate(2026, 12, 11)); // kept on cancel too
}

} // namespace
} // namespace kovra::test
