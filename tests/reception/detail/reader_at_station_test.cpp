// The serial reader of the detail window as the library builds it, at the demo station, boxes read
// on the reader's pseudo-terminal: a box read while a read's message is open is not read, neither
// then nor later, and the window tells the operator to read it again; the reversal opened from the
// window reads with the same reader, which the window takes back afterwards.
#include "buttons/buttons_fixture.h"

#include "forms/U_MensagemPadrao.h"
#include "forms/fixture.h"
#include "pallets/U_ImpressaoEtiquetasMensagem.h"
#include "platform/sqlite/oracle_dialect.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"

#include <QLabel>

#include <functional>
#include <string>
#include <vector>

namespace kovra::test {
namespace {

// The labels of the demo transfer's first three boxes, as the reader sends them.
constexpr const char* kCaixa001 = "00000201001789100000101100214503261210012087";
constexpr const char* kCaixa002 = "00000201002789100000101100208003261210011087";
constexpr const char* kCaixa003 = "00000201003789100000102800249503261211006087";

class ReaderAtStation : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        sqlite::OracleDialect::setUser(*connection, "KOVRA");
        // The operator: each message read and answered; what the test does while one is open runs
        // before the answer.
        operador = std::make_unique<Runner>([this](QDialog& d) {
            if (auto* m = qobject_cast<forms::TF_MensagemPadrao*>(&d))
                mensagens.push_back(m->lblMsg->text().toStdString());
            else if (auto* m2 = qobject_cast<pallets::TF_ImpressaoEtiquetasMensagem*>(&d))
                mensagens.push_back((m2->Label1->text() + m2->Panel1Caption->text()).toStdString());
            else if (auto* e = qobject_cast<reception::TF_Recepcao_Produto_Estornar*>(&d); e && naReversao)
                return naReversao(*e);
            else
                janelas.push_back(d.objectName().toStdString());
            if (duranteMensagem) {
                auto f = std::move(duranteMensagem);
                duranteMensagem = nullptr;
                f();
            }
            return 0;
        });
    }
    void TearDown() override
    {
        operador.reset();
        FactoryWindow::TearDown();
    }
    void le(const char* caixa) { leitorPty.write(std::string(caixa) + "\r\n"); }
    std::vector<std::string> caixas(int id)
    {
        std::vector<std::string> r;
        for (const auto& linha :
             connection
                 ->execute("SELECT NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R "
                           "ORDER BY ID_ITEM_RECEPCAO_PRODUTO",
                           {{"R", id}})
                 .rows)
            r.push_back(show(linha[0]));
        return r;
    }
    std::string ultimaMensagem()
    {
        if (!mensagens.empty())
            return mensagens.back();
        return dialogos->shown.empty() ? "" : dialogos->shown.back().text;
    }
    QLabel* aviso() { return janela->findChild<QLabel*>("lblLeituraIgnorada"); }

    std::unique_ptr<Runner> operador;
    std::vector<std::string> mensagens, janelas;
    std::function<void()> duranteMensagem;
    std::function<int(reception::TF_Recepcao_Produto_Estornar&)> naReversao;
};

// Box 001, then 001 again: its duplicate message opens, and box 002 is read while it is up. Only
// 001 is stored; the window says a read was ignored; the next read (003) brings 003 alone, with
// no message of an earlier read; 002 read again is stored.
TEST_F(ReaderAtStation, ABoxReadWhileAMessageIsOpenIsNotReadAndTheOperatorIsToldToReadItAgain)
{
    auto& j = abre(800);
    ASSERT_TRUE(j.controle().ComPortLeitor.connected());
    ASSERT_NE(aviso(), nullptr);
    EXPECT_FALSE(aviso()->isVisibleTo(&j));
    le(kCaixa001);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas(800).size() == 1; }, 5000)) << ultimaMensagem();

    bool lidaDuranteMensagem = false;
    duranteMensagem = [&] {
        le(kCaixa002);
        QTest::qWait(300); // the reader's frame reaches the port while the message is up
        lidaDuranteMensagem = true;
    };
    le(kCaixa001);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidaDuranteMensagem; }, 5000));
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_NE(mensagens[0].find("Esta etiqueta ja foi recepcionada!"), std::string::npos) << mensagens[0];
    QTest::qWait(300);
    EXPECT_EQ(caixas(800), std::vector<std::string>{"00000201001"}) << "nothing read during the message";
    ASSERT_TRUE(aviso()->isVisibleTo(&j)) << "the operator is told";
    EXPECT_EQ(aviso()->text().toStdString(), reception::ReceptionDetailController::kTextoLeituraIgnorada);
    EXPECT_EQ(j.controle().leiturasIgnoradas, 1);

    le(kCaixa003);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas(800).size() == 2; }, 5000)) << ultimaMensagem();
    QTest::qWait(300);
    EXPECT_EQ(caixas(800), (std::vector<std::string>{"00000201001", "00000201003"})) << "nothing late";
    EXPECT_EQ(mensagens.size(), 1u) << "no message of an earlier read: " << ultimaMensagem();
    EXPECT_FALSE(aviso()->isVisibleTo(&j)) << "the next read clears the notice";

    le(kCaixa002);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas(800).size() == 3; }, 5000)) << ultimaMensagem();
    EXPECT_EQ(caixas(800), (std::vector<std::string>{"00000201001", "00000201003", "00000201002"}));
    EXPECT_EQ(j.controle().contador_caixas, 3);
    EXPECT_TRUE(janelas.empty()) << janelas.front();
}

// A code given while a read is processed (the manual barcode box over a read's message, a frame
// inside a read) is not read after it either; the read that was going on finishes.
TEST_F(ReaderAtStation, ACodeGivenInsideAReadIsDroppedAndReported)
{
    auto& j = abre(800);
    std::vector<std::string> lidas;
    bool dentro = false;
    j.setLeituraHandler([&](const std::string& c) {
        EXPECT_FALSE(dentro) << "a read inside another";
        dentro = true;
        lidas.push_back(c);
        if (c == "A") {
            EXPECT_FALSE(j.controle().ProcessaLeitura("B", [&](const std::string& b) { lidas.push_back(b); }));
        }
        dentro = false;
    });
    int avisos = 0;
    j.controle().LeituraIgnorada = [&] { ++avisos; };
    leitorPty.write("A\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return avisos == 1; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(lidas, std::vector<std::string>{"A"});
    leitorPty.write("C\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lidas.size() == 2; }, 5000));
    EXPECT_EQ(lidas.back(), "C");
    EXPECT_EQ(avisos, 1);
}

// "Estornar" of the detail window: the reversal opens the station's reader (the detail window
// handed it over), reads the box on it and takes it back; afterwards the detail window reads again
// on the same port, its buffers cleared.
TEST_F(ReaderAtStation, TheReversalFromTheDetailWindowReadsWithTheStationsReader)
{
    auto& j = abre(800);
    le(kCaixa001);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas(800).size() == 1; }, 5000)) << ultimaMensagem();
    ASSERT_EQ(j.controle().contador_caixas, 1);

    bool leitorAberto = false, estornou = false;
    naReversao = [&](reception::TF_Recepcao_Produto_Estornar& e) {
        e.show();
        leitorAberto = e.ComPortLeitor.connected();
        EXPECT_FALSE(j.controle().ComPortLeitor.connected()) << "the detail window lent its port";
        le(kCaixa001);
        if (!QTest::qWaitFor([&] { return e.btnOk->isEnabled(); }, 5000))
            return 0;
        EXPECT_NE(e.lblProduto->text().toStdString().find("1001"), std::string::npos);
        dialogos->answers = {ui::mrYes, ui::mrYes};
        e.btnOk->click();
        estornou = caixas(800).empty();
        le(kCaixa002); // read while the reversal still holds the port: never reaches the detail window
        QTest::qWait(200);
        return 1;
    };
    auto* estornar = j.findChild<QAbstractButton*>("btnEstornar");
    ASSERT_NE(estornar, nullptr);
    ASSERT_TRUE(estornar->isEnabled());
    estornar->click();
    EXPECT_TRUE(leitorAberto) << ultimaMensagem();
    for (const auto& m : mensagens)
        EXPECT_EQ(m.find("Não foi possível iniciar o leitor"), std::string::npos) << m;
    EXPECT_TRUE(estornou) << ultimaMensagem();
    EXPECT_EQ(j.controle().contador_caixas, 0);

    ASSERT_TRUE(j.controle().ComPortLeitor.connected()) << "taken back";
    QTest::qWait(200);
    EXPECT_TRUE(caixas(800).empty()) << "nothing the reversal left in the port is read";
    le(kCaixa003);
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixas(800).size() == 1; }, 5000)) << ultimaMensagem();
    EXPECT_EQ(caixas(800), std::vector<std::string>{"00000201003"});
}

} // namespace
} // namespace kovra::test
