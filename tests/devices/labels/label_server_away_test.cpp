// A label made while the server's connection drops: the server restarts or is away a moment while
// the job reads the label's layout and data. Nothing of the label has left yet, so it is made again
// once the server answers and prints once, without a message; a drop after the label left is
// never made good by printing it twice.
#include "label_fixture.h"
#include "support/pg_relay.h"

#include <chrono>
#include <memory>
#include <string>

namespace kovra::devices::test {
namespace {

using kovra::test::PgRelay;
using namespace std::chrono_literals;

struct AwayCase {
    const char* nome;
    double layout;         // 91: fixed width (a work file); 93: ZPL (a text)
    const char* texto;     // the request that is lost on its way to the server
    int awayMs;            // how long the server cannot be reached after it
    std::size_t envios;    // what reached the printer
    std::size_t mensagens; // what the operator was told
};

const AwayCase kAwayCases[] = {
    {"TheFixedLayoutsFieldsAreLostAndTheServerIsBackAtOnce", 91, "LAYOUT_EXP_REGISTRO", 0, 1, 0},
    {"TheFixedLayoutsFieldsAreLostAndTheServerIsAwayAMoment", 91, "LAYOUT_EXP_REGISTRO", 1500, 1, 0},
    {"TheZplLabelsDataIsLostAndTheServerIsAwayAMoment", 93, "NUMERO_CAIXA FROM DUAL", 1500, 1, 0},
    {"TheZplLabelsResolutionIsLostAndTheServerIsAwayAMoment", 93, "RESOLUCAO_IMPRESSORA_ZEBRA", 1500, 1, 0},
    // The label left before the drop: it is not printed again, and the operator hears of it.
    {"TheLayoutsUseIsLostAfterTheZplLabelLeft", 93, "SETAR_DATA_UTILIZACAO", 1500, 1, 1},
};

class LabelServerAway : public LabelTest, public ::testing::WithParamInterface<AwayCase> {
public:
    kovra::test::Engine engine() const override { return kovra::test::Engine::Postgres; }
    std::string serverConninfo() override
    {
        relay = std::make_unique<PgRelay>(kovra::test::PgCluster::instance().dir());
        return relay->conninfo(database->name());
    }
    void SetUp() override
    {
        LabelTest::SetUp();
        // Layout 91: fixed width, one record of the box number in 8; layout 93: a box's ZPL label.
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL) "
                         "VALUES (91, 'FIXA TESTE', 1, 0, 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL')");
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, "
                         "FIXO) VALUES (91, 91, 1, 1)");
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, "
                         "TIPO, TAMANHO, CONTEUDO) VALUES (901, 91, 1, 'V', 8, 'CAIXA')");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (93, 'ZPL', 1, 1, 'SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL', '^XA^FD<<NUMERO_CAIXA>>^FS^XZ')");
    }
    std::unique_ptr<PgRelay> relay;
};

TEST_P(LabelServerAway, ALabelWhoseServerDroppedBeforeItLeftPrintsOnceWhenTheServerAnswers)
{
    const AwayCase& k = GetParam();
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.numeroCaixa = "00000777";
    e.portaImpressora = "LPT1";
    e.idLayoutImpressao = k.layout;
    relay->lose(PgRelay::Loss::Request, std::chrono::milliseconds(k.awayMs), k.texto);
    const auto inicio = std::chrono::steady_clock::now();
    roda(e);
    const auto envios = output->envios();
    ASSERT_EQ(envios.size(), k.envios);
    EXPECT_NE(envios[0].bytes.find("00000777"), std::string::npos) << envios[0].bytes;
    EXPECT_EQ(msgs().size(), k.mensagens) << (msgs().empty() ? std::string() : msgs()[0].texto);
    if (k.mensagens == 0) {
        EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(k.awayMs));
    }
    // The next label goes as any other.
    roda(e);
    EXPECT_EQ(output->envios().size(), k.envios + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelServerAway, ::testing::ValuesIn(kAwayCases),
                         [](const ::testing::TestParamInfo<AwayCase>& p) {
                             return std::string(p.param.nome) + "_Postgres";
                         });

} // namespace
} // namespace kovra::devices::test
