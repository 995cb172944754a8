// Label output over every port text and route: the bytes each destination receives and the
// messages the operator sees.
#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/labels/label_file_output.h"
#include "devices/labels/station_label_output.h"
#include "platform/db/errors.h"
#include "station_fixture.h"

#include <cerrno>

using namespace kovra;
using namespace kovra::devices;

namespace {

// A table of cases drives one test: each case sends a work file or a text by one of four routes
// and names the single destination that should receive it. After the call every destination is
// read, so bytes that land in the wrong place fail as surely as bytes that are missing. Messages
// from the work-file routes and errors raised by the text routes are gathered in one list and
// compared the same way. The tests after the table cover what one call leaves for the next, a
// missing spool, the station's output class and the code page conversion.
enum class Rota { ArquivoPorta, TextoImpressora, ArquivoSpool, TextoSpoolRaw };
// Nenhum means that all five real destinations must stay empty.
enum class Destino { Nenhum, Lpt1, Prn, Escritorio, Generic, Zebra };

// The fields are filled by position in the table, so a new one belongs at the end with a default
// value.
struct Caso {
    const char* nome;
    Rota rota;
    std::string porta;   // port text, or printer name for the spool routes
    std::string entrada; // work file bytes or label text; "@missing", "@folder", "@unreadable"
    Destino destino;
    std::string esperado; // bytes the destination receives
    std::string mensagem; // message shown (work-file routes) or error raised (text routes)
    int fonte = 0;        // font size of the message
    int resultado = 0;    // ImprimeArquivoSpool's code (-1: any nonzero), or 1 for an error flag
};

// GoogleTest prints a failing case with this; without it the parameter would appear as raw bytes.
std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.nome; }

const std::string kCp1252 = "A\xe7\xe3o"; // "Ação" in Windows-1252
// The same word in UTF-8. A work file holding kCp1252 reaches LPT1 unchanged, but arrives in this
// form when it goes to a printer as a document or through "generic".
const std::string kUtf8 = "A\xc3\xa7\xc3\xa3o";

// On the port route the lines of a work file are joined and one CR LF closes the whole:
// "L1\r\nL2\r\nL3\r\n" arrives as "L1L2L3\r\n". Through "generic" they are joined as well, but
// nothing is added at the end. The spool route copies the file byte for byte, line ends included.
const Caso kCasos[] = {
    {"WorkFileLinesJoinedOnLpt1", Rota::ArquivoPorta, "LPT1", "L1\r\nL2\r\nL3\r\n", Destino::Lpt1, "L1L2L3\r\n", "", 0,
     0},
    {"WorkFileCodePageBytesUnchanged", Rota::ArquivoPorta, "lpt1", kCp1252 + "\nB", Destino::Lpt1, kCp1252 + "B\r\n",
     "", 0, 0},
    {"WorkFilePrnIsACurrentPrinterDocument", Rota::ArquivoPorta, "PRN", kCp1252 + "\r\n", Destino::Escritorio,
     kUtf8 + "\r\n", "", 0, 0},
    {"WorkFileTsprnIsACurrentPrinterDocument", Rota::ArquivoPorta, "TSPRN", "X\nY", Destino::Escritorio, "XY\r\n", "",
     0, 0},
    {"WorkFileGenericLowerCaseIsRawToGenericPrinter", Rota::ArquivoPorta, "generic", kCp1252 + "\r\nB",
     Destino::Generic, kUtf8 + "B", "", 0, 0},
    {"WorkFileLpt9", Rota::ArquivoPorta, "LPT9", "X", Destino::Nenhum, "",
     "Problemas ao abrir a porta LPT9 da impressora !", 20, 1},
    {"WorkFileMissing", Rota::ArquivoPorta, "LPT1", "@missing", Destino::Nenhum, "", "", 0, 1},
    {"WorkFileUnreadableSendsNothing", Rota::ArquivoPorta, "LPT1", "@unreadable", Destino::Nenhum, "",
     "Problemas ao ler o arquivo de impressão \"/proc/self/mem\"!", 20, 1},
    {"WorkFileThatIsAFolder", Rota::ArquivoPorta, "LPT1", "@folder", Destino::Nenhum, "",
     "Problemas ao acessar o arquivo de impressão \"@folder\"!", 20, 1},
    {"WorkFileEmptySendsNothing", Rota::ArquivoPorta, "LPT1", "\r\n", Destino::Nenhum, "", "", 0, 0},
    {"LabelTextUtf8CrLfOnLpt1", Rota::TextoImpressora, "LPT1", "^XA^FD" + kUtf8 + "^FS^XZ", Destino::Lpt1,
     "^XA^FD" + kUtf8 + "^FS^XZ\r\n", "", 0, 0},
    {"LabelTextPrnIsTheMappedDevice", Rota::TextoImpressora, "PRN", "^XA^XZ", Destino::Prn, "^XA^XZ\r\n", "", 0, 0},
    {"LabelTextPrnLowerCaseIsMapped", Rota::TextoImpressora, "prn", "^XA^XZ", Destino::Prn, "^XA^XZ\r\n", "", 0, 0},
    {"LabelTextTsprnIsACurrentPrinterDocument", Rota::TextoImpressora, "TSPRN", kUtf8, Destino::Escritorio,
     kUtf8 + "\r\n", "", 0, 0},
    {"LabelTextGenericIsRawWithoutTerminator", Rota::TextoImpressora, "Generic", "^XA^FD" + kUtf8 + "^XZ",
     Destino::Generic, "^XA^FD" + kUtf8 + "^XZ", "", 0, 0},
    {"LabelTextBlankSendsNothing", Rota::TextoImpressora, "LPT1", " \r\n", Destino::Nenhum, "", "", 0, 0},
    {"LabelTextLpt9", Rota::TextoImpressora, "LPT9", "^XA^XZ", Destino::Nenhum, "",
     "Problemas ao abrir conexão com a porta LPT9 da impressora !", 0, 1},
    {"RawTextNoMatchGoesToTheCurrentPrinter", Rota::TextoSpoolRaw, "Laser", "^XA^XZ", Destino::Escritorio, "^XA^XZ", "",
     0, 0},
    {"RawTextMatchIgnoresCase", Rota::TextoSpoolRaw, "zeb", "^XA^XZ", Destino::Zebra, "^XA^XZ", "", 0, 0},
    {"SpoolJobIsTheWorkFileByteForByte", Rota::ArquivoSpool, "Zebra", kCp1252 + "\r\nB\r\n", Destino::Zebra,
     kCp1252 + "\r\nB\r\n", "", 0, 0},
    {"SpoolJobWithoutPrinterGoesToTheCurrentOne", Rota::ArquivoSpool, "", "X", Destino::Escritorio, "X", "", 0, 0},
    {"SpoolMissingPrinter", Rota::ArquivoSpool, "Nenhuma", "X", Destino::Nenhum, "",
     "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão diretamente "
     "para porta da Impressora selecionando por exemplo a porta \"LPT1\"!",
     9, ENOENT},
    {"SpoolReadOnlyPrinterFolder", Rota::ArquivoSpool, "SomenteLeitura", "X", Destino::Nenhum, "",
     "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => 13", 9, EACCES},
    {"SpoolUnreadableWorkFile", Rota::ArquivoSpool, "Zebra", "@folder", Destino::Nenhum, "",
     "Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => 2", 9, ENOENT},
};

class LabelOutputTest : public kovra::testing::StationTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(LabelOutputTest, BytesAndMessages)
{
    const Caso& c = GetParam();
    // Files cannot be created under /sys/kernel, even by root, so this printer folder gives error
    // 13 whatever user runs the tests.
    ASSERT_TRUE(QFile::link("/sys/kernel", QString::fromStdString(spool + "/SomenteLeitura")));
    std::string entrada = c.entrada;
    std::string arquivo;
    std::string mensagemEsperada = c.mensagem;
    if (entrada == "@missing") {
        arquivo = tmp_.filePath("nao-existe.txt").toStdString();
    } else if (entrada == "@folder") {
        arquivo = tmp_.path().toStdString();
        // The folder's path is known only at run time, so the marker in the expected message is
        // replaced here. The spool case with "@folder" has a message without the marker, hence the
        // check for npos.
        const auto at = mensagemEsperada.find("@folder");
        if (at != std::string::npos)
            mensagemEsperada.replace(at, 7, arquivo);
    } else if (entrada == "@unreadable") {
        arquivo = "/proc/self/mem"; // exists, opens, and fails on the first read
    } else {
        arquivo = file("etiqueta.txt", entrada);
    }

    std::vector<std::pair<std::string, int>> mensagens;
    // Keeps each message with its font size, in the order shown.
    const TMensagemEtiqueta sink = [&](const std::string& t, int f) { mensagens.emplace_back(t, f); };
    switch (c.rota) {
    case Rota::ArquivoPorta:
        // True means that the file could not be sent, so it is compared with the error flag.
        EXPECT_EQ(ImprimeArquivoPorta(arquivo, c.porta, sink), c.resultado == 1);
        break;
    case Rota::ArquivoSpool: {
        // The result is a system error number, 0 on success: ENOENT for a printer that is not
        // found, EACCES for the folder that takes no files.
        const int r = ImprimeArquivoSpool(arquivo, c.porta, sink);
        EXPECT_EQ(r, c.resultado);
        break;
    }
    case Rota::TextoImpressora:
    case Rota::TextoSpoolRaw:
        // These routes take no message callback and report by raising OperatorError. The error
        // text joins the list with font size 0, so the comparison below serves all routes.
        try {
            if (c.rota == Rota::TextoImpressora)
                EnviaTextoImpressora(entrada, c.porta);
            else
                EnviaTextoSpoolRaw(c.porta, entrada);
            // Reached only when nothing was raised, so a case that expects an error fails here.
            EXPECT_EQ(c.resultado, 0) << "no error raised";
        } catch (const OperatorError& e) {
            EXPECT_EQ(c.resultado, 1) << e.what();
            mensagens.emplace_back(e.what(), 0);
        }
        break;
    }

    if (mensagemEsperada.empty())
        EXPECT_TRUE(mensagens.empty()) << mensagens.front().first;
    else
        EXPECT_EQ(mensagens, (std::vector<std::pair<std::string, int>>{{mensagemEsperada, c.fonte}}));

    auto esperado = [&](Destino d) { return c.destino == d ? c.esperado : std::string(); };
    const auto lido = [](kovra::testing::PtyPair& p, const std::string& e) {
        // One byte more than expected is asked for, so that a surplus byte shows: for
        // "^XA^XZ\r\n", which has 8 bytes, the read asks for 9. Where nothing is expected the wait
        // is shorter.
        return p.read(e.size() + 1, e.empty() ? 30 : 100);
    };
    EXPECT_EQ(lido(lpt1, esperado(Destino::Lpt1)), esperado(Destino::Lpt1));
    EXPECT_EQ(lido(prn, esperado(Destino::Prn)), esperado(Destino::Prn));
    // A printer must hold exactly one job if it is the destination, and none otherwise. The same
    // bytes split over two jobs would fail.
    const auto fila = [&](Destino d) {
        return c.destino == d ? std::vector<std::string>{c.esperado} : std::vector<std::string>{};
    };
    EXPECT_EQ(jobs("Escritorio"), fila(Destino::Escritorio));
    EXPECT_EQ(jobs("Generic / Text Only"), fila(Destino::Generic));
    EXPECT_EQ(jobs("Zebra"), fila(Destino::Zebra));
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(PortsAndRoutes, LabelOutputTest, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& p) { return std::string(p.param.nome); });

using LabelOutputStationTest = kovra::testing::StationTest;

TEST_F(LabelOutputStationTest, GenericMovesTheCurrentPrinterForLaterDocuments)
{
    // Printing to GENERIC also makes the generic printer the current one. The TSPRN text that
    // follows goes to the current printer, so it lands there and not in Escritorio.
    EnviaTextoImpressora("^XA^XZ", "GENERIC");
    EXPECT_EQ(CurrentPrinter::name(*stationSpooler(MapaPortasEstacao())), "Generic / Text Only");
    EnviaTextoImpressora("texto", "TSPRN");
    // Only the document gets a CR LF at its end; the raw job stays as it was given.
    EXPECT_EQ(jobs("Generic / Text Only"), (std::vector<std::string>{"^XA^XZ", "texto\r\n"}));
    EXPECT_TRUE(jobs("Escritorio").empty());
}

TEST_F(LabelOutputStationTest, AMissingSpoolIsAnErrorNotALostLabel)
{
    setSpoolFolder(tmp_.filePath("sem-spool").toStdString());
    // The inner handler checks the message and throws again, so that EXPECT_THROW can still check
    // the type.
    EXPECT_THROW(
        {
            try {
                EnviaTextoSpoolRaw("Generic", "^XA^XZ");
            } catch (const OperatorError& e) {
                EXPECT_STREQ(e.what(), "Problemas ao abrir conexão com a porta Generic da impressora !");
                throw;
            }
        },
        OperatorError);
    std::vector<std::string> mensagens;
    // The work-file route meets the same missing spool but returns true and hands the message to
    // the callback. The port appears in it as the caller wrote it: GENERIC here, Generic above.
    EXPECT_TRUE(
        ImprimeArquivoPorta(file("e.txt", "X"), "GENERIC", [&](const std::string& t, int) { mensagens.push_back(t); }));
    EXPECT_EQ(mensagens, (std::vector<std::string>{"Problemas ao abrir conexão com a porta GENERIC da impressora !"}));
}

TEST_F(LabelOutputStationTest, TheLabelEngineOutputIsTheStations)
{
    StationLabelOutput estacao;
    // The calls go through the base class, so they reach the station's routes by virtual dispatch.
    LabelOutput& saida = estacao;
    saida.EnviaTextoImpressora("^XA^XZ", "LPT1");
    EXPECT_EQ(lpt1.read(8), "^XA^XZ\r\n");
    const std::string trabalho = file("t.txt", "A\r\nB");
    // One work file by two routes: "A\r\nB" becomes "AB\r\n" for PRN, and stays "A\r\nB" in the
    // Zebra spool.
    EXPECT_FALSE(saida.ImprimeArquivoPorta(trabalho, "PRN", {}));
    EXPECT_EQ(saida.ImprimeArquivoSpool(trabalho, "Zebra", {}), 0);
    EXPECT_EQ(jobs("Escritorio"), (std::vector<std::string>{"AB\r\n"}));
    EXPECT_EQ(jobs("Zebra"), (std::vector<std::string>{"A\r\nB"}));
    EXPECT_THROW(saida.EnviaTextoImpressora("^XA^XZ", "LPT9"), OperatorError);
}

TEST(Cp1252Test, RoundTripAndUnknownCharacters)
{
    EXPECT_EQ(Cp1252ParaUtf8("\x80\x9c\xe7"), "\xe2\x82\xac\xc5\x93\xc3\xa7"); // euro, oe, c cedilla
    EXPECT_EQ(Utf8ParaCp1252("\xe2\x82\xac\xc5\x93\xc3\xa7"), "\x80\x9c\xe7");
    // A character without a code gives one question mark, not one for each byte: the arrow has
    // three bytes and the emoji four, yet the result is "a?z?".
    EXPECT_EQ(Utf8ParaCp1252("a\xe2\x86\x92z\xf0\x9f\x90\x82"), "a?z?"); // arrow and an emoji have no code
}

} // namespace
