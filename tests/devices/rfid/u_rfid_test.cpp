/*
 * Checks how raw antenna bytes become tags, how socket errors become operator messages, and how
 * tags are linked to boxes in the database. The framing tests feed chunks to MontaLeituraRFID,
 * which keeps an unfinished reading in a buffer owned by the caller, and pass what it returns to
 * LeTagRFID, which cuts out the tag. The antenna tests run the same two steps behind a real socket
 * against a simulator, once ConfiguraAntenaRFID has filled the reader from the database. The last
 * group links, validates and updates TAG_RFID rows, and compares both the stored row and the error
 * text.
 */
#include "devices/rfid/U_RFID.h"

#include "devices/device_test_support.h"
#include "devsim/antenna_sim.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <string>
#include <vector>

using namespace kovra;
using kovra::testing::waitFor;

namespace {

// One reading with the reader settings it is cut by and the tag expected. `nome` becomes part of
// the gtest name, so it must be unique and hold only letters, digits and underscores.
struct CasoTag {
    const char* nome;
    std::string leitura;
    std::string delimitador;
    int tamanho;
    std::string tag;
};

// The size counts the kept delimiter too: with size 5, ";E2003412;" gives ";E200", the delimiter
// and four characters. Text before the first delimiter is dropped, so "xx;E1;" gives ";E1", and CR
// and LF never reach the tag.
const CasoTag kCasosTag[] = {
    // The leading delimiter stays in the tag: stored values have it.
    {"PartExample", ";E2003412;", ";", 30, ";E2003412"},
    {"NoDelimiter", "E2003412\r\n", ";", 30, "E2003412"},
    {"OneDelimiterOnly", ";E2003412\r\n", ";", 30, ";E2003412"},
    {"SizeCutsTheReading", "ABCDEFGHIJ", ";", 4, "ABCD"},
    {"SizeCutsBeforeTheSecondDelimiter", ";E2003412;", ";", 5, ";E200"},
    {"NoSizeNoTag", ";E2003412;", ";", 0, ""},
    {"LongerDelimiterShortensTheText", "##ABC##", "##", 30, "##AB"},
    {"NothingBetweenDelimiters", ";;", ";", 30, ";"},
    {"CrLfInsideRemoved", ";E20\r\n03;", ";", 30, ";E2003"},
    {"TextBeforeTheFirstDelimiter", "xx;E1;", ";", 30, ";E1"},
    {"EmptyDelimiter", "E2003412\r\n", "", 30, "E2003412"},
};

class TagTable : public ::testing::TestWithParam<CasoTag> {};

TEST_P(TagTable, TagOfAReading)
{
    const CasoTag& c = GetParam();
    TReaderRFID leitor;
    leitor.delimitador = c.delimitador;
    leitor.tamanho_tag = c.tamanho;
    // The second argument is the previous tag; "0" stands for none read yet, as `ultima` starts in
    // the antenna test.
    EXPECT_EQ(LeTagRFID(c.leitura, "0", leitor), c.tag);
    // The previous tag never changes the result.
    EXPECT_EQ(LeTagRFID(c.leitura, c.tag, leitor), c.tag);
}

INSTANTIATE_TEST_SUITE_P(Readings, TagTable, ::testing::ValuesIn(kCasosTag),
                         [](const ::testing::TestParamInfo<CasoTag>& i) { return std::string(i.param.nome); });

// The same delimiter and size that the demo plant's antenna yields through ConfiguraAntenaRFID, so
// the framing tests need no database.
TReaderRFID leitorDemo()
{
    TReaderRFID l;
    l.delimitador = ";";
    l.tamanho_tag = 30;
    return l;
}

// Plays the pieces as one connection and returns the tags; `resto`, if given, receives the bytes
// still waiting for the end of their reading.
std::vector<std::string> tags(const std::vector<std::string>& pedacos, const TReaderRFID& leitor,
                              std::string* resto = nullptr)
{
    // Must outlive the loop: a reading split over two pieces is joined only through this buffer.
    std::string pendente;
    std::vector<std::string> out;
    for (const std::string& p : pedacos)
        for (const std::string& leitura : MontaLeituraRFID(pendente, p, leitor))
            out.push_back(LeTagRFID(leitura, "0", leitor));
    if (resto)
        *resto = pendente;
    return out;
}

TEST(MontaLeituraRFIDTest, SplitTagIsOneTag)
{
    // Read chunk by chunk, ";E200" would be a tag of its own and link a wrong box.
    EXPECT_EQ(LeTagRFID(";E200", "0", leitorDemo()), ";E200");
    // The first piece has no closing delimiter, so it must yield no reading; "3412;" then
    // completes ";E2003412;".
    EXPECT_EQ(tags({";E200", "3412;"}, leitorDemo()), (std::vector<std::string>{";E2003412"}));
    EXPECT_EQ(tags({";", "E", "2", "0", "0", "3", "4", "1", "2", ";"}, leitorDemo()),
              (std::vector<std::string>{";E2003412"}));
}

TEST(MontaLeituraRFIDTest, TwoTagsInOneRead)
{
    // In ";;" between two tags the first delimiter closes one reading and the second opens the
    // next.
    EXPECT_EQ(tags({";E2003412;;E2003499;"}, leitorDemo()), (std::vector<std::string>{";E2003412", ";E2003499"}));
    // Line ends between readings are skipped, and the unclosed ";C" gives no tag.
    EXPECT_EQ(tags({"\r\n;A1;\r\n;B2;\r\n;C"}, leitorDemo()), (std::vector<std::string>{";A1", ";B2"}));
}

TEST(MontaLeituraRFIDTest, LinesWithoutDelimiter)
{
    // `delimitador` keeps its default, so here the line end closes a reading.
    TReaderRFID leitor;
    leitor.tamanho_tag = 30;
    // The CR and LF of the second line arrive in different pieces and must still count as one line
    // end, with no empty tag between them. "E3" has no line end yet and is held back.
    EXPECT_EQ(tags({"E20034", "12\r\nE2003499\r", "\nE3"}, leitor), (std::vector<std::string>{"E2003412", "E2003499"}));
}

TEST(MontaLeituraRFIDTest, BufferStaysBounded)
{
    const TReaderRFID leitor = leitorDemo();
    std::string resto;
    // A reading that never ends is dropped, and the next one still reads.
    EXPECT_TRUE(tags({";" + std::string(2000, 'A')}, leitor, &resto).empty());
    EXPECT_LE(resto.size(), LimiteLeituraRFID(leitor));
    // The second piece must open a reading of its own: if its first ";" closed the overlong one,
    // the result would not be the single tag ";E1".
    EXPECT_EQ(tags({";" + std::string(2000, 'A'), ";E1;"}, leitor), (std::vector<std::string>{";E1"}));
    // Bytes without any delimiter are not kept.
    tags({std::string(5000, 'x')}, leitor, &resto);
    // Only an opening delimiter makes bytes worth keeping, so here the buffer ends empty and not
    // merely below the limit.
    EXPECT_TRUE(resto.empty());
}

TEST(MontaLeituraRFIDTest, AFloodOfDelimitersThenATagGivesTheTagAtOnceWithBoundedMemory)
{
    // 50 MiB of ";" as an antenna sends them, in socket-sized pieces, then one tag: the tag comes
    // out within a second and the pending buffer never holds more than a reading's limit.
    const TReaderRFID leitor = leitorDemo();
    const std::string pedaco(std::size_t{64} * 1024, ';');
    std::string pendente;
    // Largest buffer size seen after a call; growth inside a call is not measured.
    std::size_t maior = 0;
    std::size_t leiturasVazias = 0;
    const auto inicio = std::chrono::steady_clock::now();
    // 16 pieces of 64 KiB make 1 MiB, and 50 times that is the 50 MiB.
    for (int i = 0; i < 50 * 16; ++i) {
        leiturasVazias += MontaLeituraRFID(pendente, pedaco, leitor).size();
        maior = std::max(maior, pendente.size());
    }
    // This piece has no opening delimiter: the last ";" of the flood must still be in the buffer
    // to serve as one, which is why the tag below starts with ";".
    const auto leituras = MontaLeituraRFID(pendente, "E2003412;", leitor);
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    EXPECT_EQ(leiturasVazias, 0u);
    ASSERT_EQ(leituras.size(), 1u);
    EXPECT_EQ(LeTagRFID(leituras[0], "0", leitor), ";E2003412");
    EXPECT_LE(maior, LimiteLeituraRFID(leitor));
    EXPECT_LT(decorrido, std::chrono::seconds(1));
}

// LeTagRFID alone would turn ";;" into the tag ";", so the framing has to skip empty pairs. If it
// paired delimiters off strictly, an even run would leave E2003412 outside any pair.
TEST(MontaLeituraRFIDTest, AdjacentDelimitersFrameNoTagWhateverTheirCount)
{
    for (const char* fluxo : {";;E2003412;", ";;;E2003412;", ";;;;;;;E2003412;"})
        EXPECT_EQ(tags({fluxo}, leitorDemo()), (std::vector<std::string>{";E2003412"})) << fluxo;
}

TEST(SocketErrorTest, WinsockCodesAndTexts)
{
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::ConnectionRefusedError), 10061);
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::HostNotFoundError), 11001);
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::SocketTimeoutError), 10060);
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::RemoteHostClosedError), 10054);
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::NetworkError), 10050);
    // An error with no entry in the mapping gives 0.
    EXPECT_EQ(CodigoErroSocket(QAbstractSocket::ProxyAuthenticationRequiredError), 0);

    ui::ScopedScriptedDialogs dialogos;
    // The message is shown first and SilentAbort then stops the caller, so both calls leave a
    // dialog behind. 12345 is in no table entry and falls back to the general text.
    EXPECT_THROW(MensagemErroSocket(10060), SilentAbort);
    EXPECT_THROW(MensagemErroSocket(12345), SilentAbort);
    ASSERT_EQ(dialogos->shown.size(), 2u);
    EXPECT_EQ(dialogos->shown[0].type, ui::MsgType::Error);
    EXPECT_EQ(dialogos->shown[0].text, "Atenção!\nA tentativa de conexão expirou");
    EXPECT_EQ(dialogos->shown[1].text, "Atenção!\nErro não catalogado.");
    EXPECT_EQ(TextoErroSocket(10056), "O soqcket já está conectado"); // as the table has it
}

TEST(SocketErrorTest, RefusedConnectionIs10061)
{
    kovra::testing::ensureCoreApplication();
    quint16 porta = 0;
    {
        // Port 0 lets the system pick a free port. Closing the server at the end of the block
        // leaves a number that should refuse connections.
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        porta = livre.serverPort();
    } // nobody listens there any more
    QTcpSocket socket;
    // -1 means that no error has come yet; 0 would not do, since CodigoErroSocket can return it.
    int codigo = -1;
    QObject::connect(&socket, &QTcpSocket::errorOccurred,
                     [&](QAbstractSocket::SocketError e) { codigo = CodigoErroSocket(e); });
    ConectaAntenaRFID(socket, "127.0.0.1", "127.0.0.1", db::Value(static_cast<std::int64_t>(porta)));
    ASSERT_TRUE(waitFor([&] { return codigo != -1; }));
    EXPECT_EQ(codigo, 10061);
}

// The reception's use of the antenna, against the simulator, configured from the demo plant.
class AntenaTest : public kovra::testing::DemoPlant {
protected:
    // Points the demo antenna at the simulator's port. Call it before ConfiguraAntenaRFID, which
    // takes the address from this row.
    void apontaAntena(quint16 porta, const std::string& ip = "127.0.0.1")
    {
        q("UPDATE KOVRA_PCP.ANTENA_RFID SET IP = :IP, PORTA = :PORTA WHERE ID_ANTENA_RFID = 1",
          {{"IP", ip}, {"PORTA", static_cast<std::int64_t>(porta)}});
    }
    ui::ScopedScriptedDialogs dialogos;
};

TEST_F(AntenaTest, HandshakeOnceThenSplitAndPairedTags)
{
    devsim::AntennaSim antena({"E2003412", "E2003499", "E2003499", "E77"}, ";", devsim::parseChunkPlan("split:5"), 0);
    apontaAntena(antena.listen(0));

    QTcpSocket socket;
    TReaderRFID leitor;
    // Starts at a value that no configuration here gives, so the check below proves that the call
    // wrote it.
    TModeloLeitorRFID modelo = 9;
    std::string pendente, ultima = "0";
    std::vector<std::string> lidas;
    // The handlers are attached before ConfiguraAntenaRFID starts the connection, so neither the
    // connected signal nor the first bytes can be missed.
    QObject::connect(&socket, &QTcpSocket::connected, [&] { EnviaEnderecoLocalAntena(socket); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        const QByteArray r = socket.readAll();
        for (const std::string& leitura : MontaLeituraRFID(pendente, r.toStdString(), leitor)) {
            const std::string tag = LeTagRFID(leitura, ultima, leitor);
            // The lower bound drops a lone delimiter such as ";". Only a repeat of the tag just
            // read is skipped: A, A, B gives two entries, but A, B, A gives three.
            if (tag.size() >= 2 && tag.size() <= 128 && tag != ultima) {
                ultima = tag;
                lidas.push_back(tag);
            }
        }
    });

    ASSERT_TRUE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "0", 1, leitor, modelo));
    EXPECT_EQ(modelo, 1);
    EXPECT_EQ(leitor.antena, 1);
    EXPECT_EQ(leitor.tempoLeitura, 500);
    EXPECT_EQ(leitor.delimitador, ";");
    EXPECT_EQ(leitor.tamanho_tag, 30);
    EXPECT_EQ(leitor.codigo_empresa, 1);

    // Waits for the simulator to finish as well, so that the handshake count is taken after the
    // whole exchange.
    ASSERT_TRUE(waitFor([&] { return lidas.size() == 3 && antena.clientsPlayed() == 1; }));
    // A repeated reading of the same tag is no new tag.
    EXPECT_EQ(lidas, (std::vector<std::string>{";E2003412", ";E2003499", ";E77"}));
    ASSERT_EQ(antena.handshakes().size(), 1u);
    EXPECT_EQ(antena.handshakes()[0].toStdString(), "127.0.0.1:" + std::to_string(antena.port()));

    // The state is checked with no event processing in between, so the connection must be down
    // when the call returns.
    AtivaConexaoAntena(socket, false);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(dialogos->shown.empty());
}

TEST_F(AntenaTest, StationWithoutAntennaLeavesTheSocketAlone)
{
    QTcpSocket socket;
    TReaderRFID leitor;
    TModeloLeitorRFID modelo = 9;
    EXPECT_FALSE(ConfiguraAntenaRFID("KOVRA-DEMO", socket, "0", 1, leitor, modelo));
    EXPECT_EQ(modelo, 0);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    // Another company, no station, no company: nothing either.
    modelo = 9;
    // `modelo` was set back to 9, so the 0 below shows that a refusal resets it. The station
    // exists, but not for company 2.
    EXPECT_FALSE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "0", 2, leitor, modelo));
    EXPECT_EQ(modelo, 0);
    EXPECT_FALSE(ConfiguraAntenaRFID("", socket, "0", 1, leitor, modelo));
    EXPECT_FALSE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "0", 0, leitor, modelo));
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(AntenaTest, SlaughterStockRequirement)
{
    QTcpSocket socket;
    TReaderRFID leitor;
    TModeloLeitorRFID modelo = 9;
    apontaAntena(0, ""); // no address: configured, not connected
    // The "1" asks for slaughter stock, which the plant setting must allow; with "0" the same
    // station is accepted under 'N'.
    EXPECT_FALSE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "1", 1, leitor, modelo)); // GERAR_ESTOQUE_ABATE 'N'
    q("UPDATE KOVRA.CONFIG_KOVRA SET GERAR_ESTOQUE_ABATE = 'A'");
    // The same arguments now succeed, so the setting is read at each call.
    EXPECT_TRUE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "1", 1, leitor, modelo));
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

TEST_F(AntenaTest, AntennaWithoutAddressIsConfiguredButNotConnected)
{
    QTcpSocket socket;
    TReaderRFID leitor;
    TModeloLeitorRFID modelo = 0;
    q("UPDATE KOVRA_PCP.ANTENA_RFID SET PORTA = NULL, MODELO_LEITOR = '3'");
    EXPECT_TRUE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "0", 1, leitor, modelo));
    EXPECT_EQ(modelo, 2);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    // Above 65535, the highest TCP port: the operator gets a message, yet the configuration still
    // counts as done.
    q("UPDATE KOVRA_PCP.ANTENA_RFID SET PORTA = 70000");
    EXPECT_TRUE(ConfiguraAntenaRFID("KOVRA-RFID", socket, "0", 1, leitor, modelo));
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    // One message in all, so the missing port before it was passed over silently.
    ASSERT_EQ(dialogos->shown.size(), 1u);
    EXPECT_EQ(dialogos->shown[0].text, "Atenção!\r\nErro : Porta inválida: 70000");
}

// Links of KOVRA_PCP.TAG_RFID.
class TagRFIDTest : public kovra::testing::DemoPlant {
protected:
    void SetUp() override
    {
        DemoPlant::SetUp();
        // Box number and row id differ on purpose: id 9001 has the number "00009001", which is
        // what RetornaCaixaTag must return.
        for (int id : {9001, 9002})
            q("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_EMPRESA, ID_CAMARA)"
              " VALUES (:ID, :CAIXA, 1, 2)",
              {{"ID", id}, {"CAIXA", "0000" + std::to_string(id)}});
    }
    // Counts over all companies; -1 stands for a count that is no number, so it cannot pass for
    // zero rows.
    std::int64_t linhas(const std::string& tag)
    {
        return static_cast<std::int64_t>(
            one("SELECT COUNT(*) FROM KOVRA_PCP.TAG_RFID WHERE RFID = :T", {{"T", tag}}).number().value_or(-1));
    }
    // Returns the raw value so that a released tag, which has NULL here, can be told from a linked
    // one.
    db::Value caixaDaTag(const std::string& tag, int empresa = 1)
    {
        return one("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID WHERE RFID = :T AND CODIGO_EMPRESA = :E",
                   {{"T", tag}, {"E", empresa}});
    }
    // Gives the text of an OperatorError, or an empty string if nothing was thrown. Other
    // exceptions pass through and fail the test.
    std::string erro(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const OperatorError& e) {
            return e.what();
        }
        return {};
    }
};

const char* const kAlocada = "Atenção!\r\nEste Tag já está cadastrado no sistema e encontra-se alocado.";

TEST_F(TagRFIDTest, NewTagIsInsertedAndLinked)
{
    // After the tag come company, slaughter record, entry lot, band and carcass weighing; 0 leaves
    // that link out.
    VinculaTagRFID(";E2003412", 1, 0, 9001, 0, 0);
    auto r = q("SELECT ID_TAG_RFID, IDENTIFICACAO, USUARIO, ID_LOTE_ENTRADA, CODIGO_EMPRESA, DATA_OPERACAO"
               " FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';E2003412'");
    ASSERT_EQ(r.rows.size(), 1u);
    const auto id = static_cast<std::int64_t>(*r.rows[0][0].number());
    // The identification is built from the generated key: row 12 would be "TAG12".
    EXPECT_EQ(db::valueToString(r.rows[0][1]), "TAG" + std::to_string(id));
    EXPECT_EQ(db::valueToString(r.rows[0][2]), "KOVRA");
    EXPECT_EQ(r.rows[0][3].number(), 9001.0);
    std::string caixa;
    RetornaCaixaTag(";E2003412", caixa);
    EXPECT_EQ(caixa, "00009001");
    // `caixa` still holds the earlier box number, so the empty result shows that an unknown tag
    // clears it.
    RetornaCaixaTag(";E0000000", caixa);
    EXPECT_EQ(caixa, "");
    RetornaCaixaTag("", caixa);
    EXPECT_EQ(caixa, "");
}

TEST_F(TagRFIDTest, SecondLinkRefusedFirstKept)
{
    VinculaTagRFID(";E2003412", 1, 0, 9001, 0, 0);
    // The reception checks first...
    EXPECT_EQ(erro([] { ValidaTagRFID(";E2003412"); }), kAlocada);
    // ...and a link made anyway changes nothing and says so.
    EXPECT_EQ(erro([] { VinculaTagRFID(";E2003412", 1, 0, 9002, 0, 0); }), kAlocada);
    EXPECT_EQ(caixaDaTag(";E2003412").number(), 9001.0);
    EXPECT_EQ(linhas(";E2003412"), 1);
}

TEST_F(TagRFIDTest, ReleaseThenLinkAgain)
{
    VinculaTagRFID(";E2003412", 1, 0, 9001, 0, 0);
    // With every link at 0 the call releases the tag: the row stays and its box becomes NULL.
    VinculaTagRFID(";E2003412", 1, 0, 0, 0, 0);
    EXPECT_TRUE(caixaDaTag(";E2003412").isNull());
    EXPECT_EQ(erro([] { ValidaTagRFID(";E2003412"); }), "");
    VinculaTagRFID(";E2003412", 1, 0, 9002, 0, 0);
    EXPECT_EQ(caixaDaTag(";E2003412").number(), 9002.0);
    // Linking again reuses the released row instead of adding a second one.
    EXPECT_EQ(linhas(";E2003412"), 1);
}

TEST_F(TagRFIDTest, AnotherCompanysTagIsInsertedAgain)
{
    VinculaTagRFID(";E2003412", 2, 0, 9001, 0, 0);
    // Validation looks at every company...
    EXPECT_EQ(erro([] { ValidaTagRFID(";E2003412"); }), kAlocada);
    // ...the link only at this company's tags.
    VinculaTagRFID(";E2003412", 1, 0, 9002, 0, 0);
    // A tag is one row per company, not one row overall.
    EXPECT_EQ(linhas(";E2003412"), 2);
    EXPECT_EQ(caixaDaTag(";E2003412", 1).number(), 9002.0);
    EXPECT_EQ(caixaDaTag(";E2003412", 2).number(), 9001.0);
}

TEST_F(TagRFIDTest, SlaughterLinkNamesItsChamber)
{
    // The chamber name is reached in steps: slaughter record 555 belongs to opening 77, which
    // belongs to chamber 1. Without these rows the message could not name it.
    q("INSERT INTO KOVRA_PEC.HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA) VALUES (77, 1)");
    q("INSERT INTO KOVRA_PEC.HISTORICO_ABERTURA_CAMARA_ITEM (ID_REGISTRO_ABATE, ID_HISTORICO_ABERTURA_CAMARA) VALUES (555, 77)");
    VinculaTagRFID(";CARC01", 1, 555, 0, 2, 0);
    EXPECT_EQ(one("SELECT BANDA FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';CARC01'").number(), 2.0);
    EXPECT_EQ(
        erro([] { ValidaTagRFID(";CARC01"); }),
        "Atenção!\r\nEste Tag já está cadastrado no sistema e encontra-se alocado na Camara: CAMARA 01 - RESFRIADOS");
    EXPECT_EQ(erro([] { ValidaTagRFID(""); }), "");
    // A tag that was never stored passes, as an empty one does: validation refuses only allocated
    // tags.
    EXPECT_EQ(erro([] { ValidaTagRFID(";NUNCA"); }), "");
}

TEST_F(TagRFIDTest, BandAlreadySetRefusesAnotherBandedLink)
{
    VinculaTagRFID(";CARC02", 1, 0, 0, 1, 900);
    EXPECT_EQ(one("SELECT ID_CARCACA_PESAGEM FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';CARC02'").number(), 900.0);
    const double id = *one("SELECT ID_TAG_RFID FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';CARC02'").number();
    // Band 1 is already set, so a link that brings band 2 is refused although the box column is
    // still empty. With band 0 the same box link goes through.
    EXPECT_EQ(erro([id] { AtualizaTagRFID(TColunaTagRFID::id_lote_entrada, id, 9001, 2); }), kAlocada);
    AtualizaTagRFID(TColunaTagRFID::id_lote_entrada, id, 9001, 0);
    EXPECT_EQ(one("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID WHERE RFID = ';CARC02'").number(), 9001.0);
}

// A tag the table cannot hold (an empty text is NULL to the database) is an error, not an
// endless insert-and-look-up.
TEST_F(TagRFIDTest, UnstorableTagIsAnErrorNotAHang)
{
    EXPECT_EQ(erro([] { VinculaTagRFID("", 1, 0, 9001, 0, 0); }), "Atenção!\r\nNão foi possível cadastrar o Tag \"\".");
    EXPECT_EQ(one("SELECT COUNT(*) FROM KOVRA_PCP.TAG_RFID").number(),
              1.0); // the one insert, for the caller to roll back
}

} // namespace
