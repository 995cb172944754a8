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

// A box committed by the other station between the publication's count and the closing's write:
// the closing is refused, the service hears the opposite, nothing is half closed; the next
// closing publishes the three boxes that are stored.
TEST_F(TwoStations, AnItemArrivingBetweenPublicationAndWriteRefusesTheClosing)
{
    mostraLista();
    aoPublicar("I", [this] { addItem(93003, "00009300003", 19.0, kRecepcaoFechavel, db::Value()); });
    const auto textos = clica();
    ASSERT_EQ(textos.size(), 3u);
    const QJsonObject primeiro = QJsonDocument::fromJson(responder.requests().at(0).body).object();
    EXPECT_EQ(
        primeiro.value("dados").toObject().value("itens").toArray().at(0).toObject().value("quantidade").toDouble(), 20)
        << "the closing published the two boxes stored before the third came";
    EXPECT_NE(textos[2].find(reception::kMsgItensDuranteEncerramento), std::string::npos) << textos[2];
    EXPECT_FALSE(fechada());
    EXPECT_EQ(armazenado("USUARIO_ENCERRAMENTO"), "<null>");
    EXPECT_TRUE(lista->MainTable->fieldByName("Data Encerramento").isNull());
    EXPECT_FALSE(lista->MainTable->updatesPending());
    EXPECT_EQ(itens(), 3) << "the other station's box stays received";
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert", "delete"}));

    // Closed again with nothing arriving: the document holds every stored box.
    EXPECT_EQ(clica({ui::mrYes}), (std::vector<std::string>{reception::kMsgConfirmaEncerramento}));
    EXPECT_TRUE(fechada());
    EXPECT_EQ(operacoes(), (std::vector<std::string>{"insert", "delete", "insert"}));
    EXPECT_EQ(pecasNoUltimoDocumento(), 30) << "the document holds every stored box";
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
