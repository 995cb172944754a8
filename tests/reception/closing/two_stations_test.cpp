// Two stations on one plant database: the list closes reception 9300 on the main session while
// another station (a second connection) receives boxes into it or closes it first. What the
// service is told matches what the plant stores, and no stale copy undoes a closing.
#include "closing_fixture.h"

#include "forms/C_DetailGrid5.h"
#include "reception/closing/reception_post_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace kovra;
using namespace kovra::test;

namespace {

class TwoStations : public ClosingFixture {
protected:
    // Runs `durante` once, right after the service accepted the first publication of `operacao`
    // (the other station works while the closing waits for the service).
    void aoPublicar(const std::string& operacao, const std::function<void()>& durante)
    {
        auto ajuste = lista->ajusteEncerramento;
        lista->ajusteEncerramento = [this, ajuste, operacao, durante](reception::ClosingSeams& s) {
            if (ajuste)
                ajuste(s);
            auto publica = s.publica;
            s.publica = [this, publica, operacao, durante](const std::string& chave, const std::string& op) {
                auto r = publica(chave, op);
                if (op == operacao && !feito) {
                    feito = true;
                    durante();
                }
                return r;
            };
        };
    }

    // The pieces the last document the service received counts (each box holds 10).
    double pecasNoUltimoDocumento()
    {
        const auto pedidos = responder.requests();
        if (pedidos.empty())
            return -1;
        const QJsonObject doc = QJsonDocument::fromJson(pedidos.back().body).object();
        double pecas = 0;
        for (const auto& item : doc.value("dados").toObject().value("itens").toArray())
            pecas += item.toObject().value("quantidade").toDouble();
        return pecas;
    }

    int itens()
    {
        return static_cast<int>(
            scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300")
                .number()
                .value_or(-1));
    }

    bool feito = false;
};

// The closing is stored before the service hears of it: while the service answers, the other
// station finds the reception closed and its box is refused by the plant; what the service was
// told is what the plant holds.
TEST_F(TwoStations, WhileTheServiceIsAskedTheReceptionIsClosedToTheOtherStation)
{
    mostraLista();
    bool fechadaAoPublicar = false;
    bool recusada = false;
    aoPublicar("I", [&] {
        fechadaAoPublicar = fechada();
        try {
            addItem(93003, "00009300003", 19.0, kRecepcaoFechavel, db::Value());
        } catch (const std::exception& e) {
            recusada = std::string(e.what()).find("ORA-20011") != std::string::npos;
        }
    });
    EXPECT_EQ(clica().size(), 2u);
    EXPECT_TRUE(fechadaAoPublicar);
    EXPECT_TRUE(recusada) << "a box written while the service answered";
    EXPECT_TRUE(fechada());
    EXPECT_EQ(itens(), 2);
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert"}));
    EXPECT_EQ(pecasNoUltimoDocumento(), 20) << "what was published is what the plant holds";
    EXPECT_FALSE(lista->MainTable->updatesPending());
}

// A refused publication puts the closing's stamps back, unless another station reopened the
// reception meanwhile: its reopening stays.
TEST_F(TwoStations, ARefusedPublicationPutsBackOnlyItsOwnStamps)
{
    responder.setScript([](const host::WebhookRequest&) { return host::WebhookReply::answer(500, "indisponível"); });
    mostraLista();
    EXPECT_EQ(clica().back(), std::string(reception::kMsgErroWebhook) + "indisponível");
    EXPECT_FALSE(fechada());
    EXPECT_EQ(armazenado("USUARIO_ENCERRAMENTO"), "<null>");
    EXPECT_EQ(armazenado("DATA_DESFAZ_ENCERRAMENTO"), "<null>");

    mostraLista();
    aoPublicar("I", [this] {
        other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = NULL, USUARIO_ENCERRAMENTO = NULL,"
                       " DATA_DESFAZ_ENCERRAMENTO = SYSDATE, USUARIO_DESFAZ_ENCERRAMENTO = 'OUTRA'"
                       " WHERE ID_RECEPCAO_PRODUTO = 9300");
    });
    EXPECT_EQ(clica({ui::mrYes}).back(), std::string(reception::kMsgErroWebhook) + "indisponível");
    EXPECT_FALSE(fechada());
    EXPECT_EQ(armazenado("USUARIO_DESFAZ_ENCERRAMENTO"), "OUTRA");
}

// Once closed, the reception takes nothing from the other station: the plant refuses the row.
TEST_F(TwoStations, AfterTheClosingTheOtherStationsBoxIsRefusedByThePlant)
{
    mostraLista();
    EXPECT_EQ(clica().size(), 2u);
    ASSERT_TRUE(fechada());
    try {
        addItem(93004, "00009300004", 18.0, kRecepcaoFechavel, db::Value());
        ADD_FAILURE() << "a closed reception took an item";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-20011"), std::string::npos) << e.what();
    }
    EXPECT_EQ(itens(), 2);
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert"}));
    EXPECT_EQ(pecasNoUltimoDocumento(), 20) << "what was published is what the plant holds";
}

// The other station closed the reception after this list read it: the stale record can neither
// save its header over the closing nor close it a second time; the other station's stamps stay.
TEST_F(TwoStations, AStaleRecordNeverUndoesAClosingMadeElsewhere)
{
    mostraLista();
    ASSERT_TRUE(lista->MainTable->fieldByName("Data Encerramento").isNull());
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE, USUARIO_ENCERRAMENTO = 'OUTRA'"
                   " WHERE ID_RECEPCAO_PRODUTO = 9300");
    {
        ui::ScopedScriptedDialogs script;
        lista->MainTable->edit();
        lista->MainTable->fieldByName("OBSERVACAO").setValue(db::Value(std::string("cabeçalho antigo")));
        EXPECT_THROW(forms::GravaRegistro(*lista->MainTable, {}), SilentAbort);
        ASSERT_FALSE(script->texts().empty());
        EXPECT_EQ(script->texts().back(), reception::kMsgEncerramentoAlterado);
        lista->MainTable->cancel();
        lista->MainTable->cancelUpdates();
    }
    EXPECT_EQ(armazenado("USUARIO_ENCERRAMENTO"), "OUTRA");
    EXPECT_EQ(armazenado("OBSERVACAO"), "<null>");

    // Closing from the stale record: refused at the save rules (the stored closing), before anyone
    // outside is told.
    const auto textos = clica();
    ASSERT_FALSE(textos.empty());
    EXPECT_EQ(textos.back(), reception::kMsgAlterarEncerrada);
    EXPECT_EQ(armazenado("USUARIO_ENCERRAMENTO"), "OUTRA");
    EXPECT_EQ(armazenado("DATA_DESFAZ_ENCERRAMENTO"), "<null>");
    EXPECT_TRUE(operacoes().empty());
}

} // namespace
