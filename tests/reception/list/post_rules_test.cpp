// The save rules of a reception record, in their order, on the list's record.
#include "list_fixture.h"

#include "reception/closing/reception_post_rules.h"

using namespace kovra;
using namespace kovra::test;

namespace {

// Reads the names from the rule list the code under test supplies, in the order they stand there.
std::vector<std::string> names()
{
    std::vector<std::string> v;
    for (const auto& r : reception::RegrasGravacaoRecepcao())
        v.push_back(r.nome);
    return v;
}

// The order is part of the behaviour, because a record that breaks several rules shows the message
// of the first one. "recepcao encerrada" is seventh and "entidade" ninth, so a closed reception
// without an entity is refused for being closed.
TEST(ReceptionPostRules, RunInTheirOrder)
{
    EXPECT_EQ(names(), (std::vector<std::string>{"categoria",
                                                 "descricao do tipo",
                                                 "descricao da forma de entrada",
                                                 "devolucao pelo boletim",
                                                 "rastreados",
                                                 "ordem de compra",
                                                 "recepcao encerrada",
                                                 "encerramento de outra estacao",
                                                 "entidade",
                                                 "ordem de compra obrigatoria",
                                                 "data da recepcao",
                                                 "almoxarifado dos itens",
                                                 "documento",
                                                 "lotes da nota cancelada",
                                                 "pesagem do balancao",
                                                 "transportadora",
                                                 "consistencia da transferencia",
                                                 "entidades ativas",
                                                 "almoxarifado informado",
                                                 "consistencia de entrada"}));
}

// A letter without a description, such as T for the type or P for the entry form, gives an empty
// text and no error.
TEST(ReceptionPostRules, DescriptionsOfTypeAndEntryForm)
{
    const std::pair<const char*, const char*> tipos[] = {{"A", "Retorno de Armazenagem"},
                                                         {"C", "Compra de Produtos"},
                                                         {"D", "Devolução"},
                                                         {"E", "Transferência Produto"},
                                                         {"M", "Entrada Material"},
                                                         {"N", "Retorno Estoque (NFe Cancelada)"},
                                                         {"R", "Produto Rastreado"},
                                                         {"X", "Transferência Triangular"},
                                                         {"T", ""},
                                                         {"", ""}};
    for (auto [letra, descricao] : tipos)
        EXPECT_EQ(reception::DescricaoTipoRecepcao(letra), descricao) << letra;
    const std::pair<const char*, const char*> formas[] = {
        {"B", "Balança"}, {"L", "Leitor"}, {"M", "Manual"}, {"P", ""}, {"A", ""}};
    for (auto [letra, descricao] : formas)
        EXPECT_EQ(reception::DescricaoFormaEntrada(letra), descricao) << letra;
}

// Keeps the list's cursor on reception 90, so that each test edits the same row through the list
// and can compare it with what the database holds.
class PostRules : public ReceptionList {
protected:
    void SetUp() override
    {
        ReceptionList::SetUp();
        addReception(90, "E", "L");
        w = showList();
        // A fatal failure in SetUp keeps the test body from running, so no test edits some other
        // row when 90 is not found.
        ASSERT_TRUE(w->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(90)));
    }
    void TearDown() override
    {
        // The list goes before the base fixture takes down what the list was opened on.
        w.reset();
        ReceptionList::TearDown();
    }
    // A reference to the list's own table, good only while w lives.
    db::Query& rec() { return *w->MainTable; }
    // Asks the database and not the record, so a value set only in memory does not count. NULL
    // comes back as the text <null>, a date as "date:" and its day number.
    std::string stored(const std::string& column)
    {
        return show(scalar("SELECT " + column + " FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 90"));
    }
    // Posts the record and writes it as a detail window's save does; the texts the operator saw.
    std::vector<std::string> save()
    {
        // Takes the place of the message boxes and keeps their texts, so a refusal does not wait
        // for an operator.
        ui::ScopedScriptedDialogs script;
        try {
            forms::GravaRegistro(rec(), [](std::uint8_t) {});
        } catch (const SilentAbort&) {
        }
        return script->texts();
    }
    std::unique_ptr<reception::TF_Recepcao_Produto> w;
};

// Sets only the codes and lets the save complete what follows from them: X and B give their
// descriptions, year 2026 and number 15 give "2026-15", and category CMP gives its id.
TEST_F(PostRules, DerivedFieldsAreCompletedAndWritten)
{
    rec().edit();
    rec().fieldByName("Tipo Recepção").setAsString("X");
    rec().fieldByName("SEQUENCIAL_PEDIDO_EXPORT_LOCAL").setAsInteger(7001); // a local export order
    rec().fieldByName("Forma Entrada").setAsString("B");
    rec().fieldByName("codigo_categoria").setAsString("CMP");
    rec().fieldByName("Ano Ordem Compra").setAsInteger(2026);
    rec().fieldByName("Número Ordem Compra").setAsInteger(15);
    EXPECT_TRUE(save().empty());
    // The absence of a message would not prove a save, because save() swallows SilentAbort; the
    // return to Browse shows that the record was posted.
    EXPECT_EQ(rec().state(), db::DataSetState::Browse);
    EXPECT_EQ(rec().fieldByName("Descrição Tipo Recepção").asString(), "Transferência Triangular");
    EXPECT_EQ(rec().fieldByName("Descrição Forma Entrada").asString(), "Balança");
    EXPECT_EQ(rec().fieldByName("Ordem Compra").asString(), "2026-15");
    EXPECT_EQ(stored("ID_CATEGORIA_RECEPCAO_PRODUTO"), "2"); // the id of category CMP
    EXPECT_EQ(stored("TIPO_RECEPCAO"), "X");
    EXPECT_EQ(stored("FORMA_ENTRADA"), "B");
    EXPECT_EQ(stored("ANO_ORDEM_COMPRA"), "2026");
}

struct Refusal {
    const char* name;
    const char* field; // set to NULL before the save
    const char* message;
};

class PostRefusals : public PostRules, public testing::WithParamInterface<Refusal> {};

// Each case clears one required field and expects exactly one message, so no rule after the
// refusing one gets to speak.
TEST_P(PostRefusals, RefuseWithTheirMessageAndKeepTheRecordInEdit)
{
    const Refusal c = GetParam();
    rec().edit();
    // A second change, to show that nothing of a refused save reaches the table: the stored
    // OBSERVACAO must still be NULL.
    rec().fieldByName("OBSERVACAO").setAsString("alterada");
    rec().fieldByName(c.field).clear();
    EXPECT_EQ(save(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(rec().state(), db::DataSetState::Edit);
    EXPECT_EQ(stored("OBSERVACAO"), "<null>");
    // The refusal leaves the record in Edit, so the pending change is dropped before the fixture
    // closes the list.
    rec().cancel();
}

INSTANTIATE_TEST_SUITE_P(
    Required, PostRefusals,
    testing::Values(Refusal{"Entity", "Código Entidade", "O campo entidade é obrigatório. Verifique!"},
                    Refusal{"ReceptionDate", "Data Recepção", "O campo Data Recepção é obrigatório. Verifique!"}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// What counts is the closing date before the edit together with the one after it: from none to a
// date closes, from a date to none reopens, and a date that stays makes any other change a refused
// one.
TEST_F(PostRules, AClosedReceptionIsNotChangedButClosingAndReopeningPass)
{
    // Closing: the date set on an open record.
    rec().edit();
    // A half day is exact in binary, so the stored value can be compared as the text 46010.5.
    rec().fieldByName("Data Encerramento").setAsDateTime(db::DateTime{46010.5});
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(stored("DATA_ENCERRAMENTO"), "date:46010.5");
    // A change of the closed one: refused (the entity is missing too, but this rule comes first).
    rec().edit();
    rec().fieldByName("OBSERVACAO").setAsString("depois de encerrada");
    rec().fieldByName("Código Entidade").clear();
    EXPECT_EQ(save(), (std::vector<std::string>{"Não é permitido alterar uma recepção já encerrada!"}));
    // Drops the cleared entity as well; otherwise the reopening below would carry it along and
    // meet the entity rule.
    rec().cancel();
    // Reopening: the date cleared.
    rec().edit();
    rec().fieldByName("Data Encerramento").clear();
    EXPECT_TRUE(save().empty());
    EXPECT_EQ(stored("DATA_ENCERRAMENTO"), "<null>");
}

// Seen from the list alone this is an ordinary closing, from no date to a date, which passes in
// the test before. Only the stored row tells that the reception is closed already, so the refusal
// depends on looking at the database when saving.
TEST_F(PostRules, ClosedAtAnotherStationMeanwhileIsNotChanged)
{
    // Written past the list, whose copy keeps its empty closing date.
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 90");
    // The list's copy is open; the change also sets a closing date (as a closing of its own would).
    rec().edit();
    rec().fieldByName("Data Encerramento").setAsDateTime(db::DateTime{46010.5});
    EXPECT_EQ(save(), (std::vector<std::string>{"Não é permitido alterar uma recepção já encerrada!"}));
    rec().cancel();
}

} // namespace
