// Hand entry of the detail window: the typed product, the weight ranges of a category, the confirm
// button with the scale's request protocol (a real serial line: a pseudo-terminal), the export
// reception and the storage-return file.
#include "reception/reading/reader_fixture.h"

#include "common/Rotinas.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/devices/station_ports.h"
#include "reception/weighing/reception_manual_entry.h"
#include "reception/weighing/scale_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace kovra::test {
namespace {

using reception::EntradaProduto;
using reception::ProdutoDigitado;

class ManualEntry : public ReaderFixture {
protected:
    // Builds the chain the panel is filled from: product 1001 points to material 5001, that to
    // group 2 and that to family 1. Product 1004 is the one with a standard weight, and its three
    // tares add up to 0.5 + 0.25 + 0.125 = 0.875.
    void SetUp() override
    {
        ReaderFixture::SetUp();
        exec("INSERT INTO KOVRA_MAT.FAMILIA (CODIGO_FAMILIA, NOME, UTILIZA_GANCHEIRA, QUANTIDADE_CAIXA_PALLET) "
             "VALUES (1, 'BOVINOS', 1, 4)");
        exec("INSERT INTO KOVRA_MAT.GRUPO (CODIGO_GRUPO, NOME, CODIGO_FAMILIA) VALUES (2, 'CORTES NOBRES', 1)");
        exec("INSERT INTO KOVRA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_GRUPO) VALUES (5001, 'CONTRA FILE', 2)");
        exec("UPDATE KOVRA_VEN.PRODUTO SET PESO_BRUTO = 10, CODIGO_MATERIAL = 5001, APURACAO_QUANTIDADE_EXPEDIDA = 2 "
             "WHERE CODIGO_PRODUTO = '1001'");
        exec("UPDATE KOVRA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A', PESO_LIQUIDO = 12.5, "
             "TARA_PRODUCAO = 0.5, TARA_CARRETILHA = 0.25, TARA_GANCHEIRA = 0.125 WHERE CODIGO_PRODUTO = '1004'");
        abre("C");
    }

    // Plays the operator leaving the product field. The last argument is the product handled
    // before, which decides whether a tare is delivered, and the lambda answers a request for the
    // reception tare with 0.75.
    ProdutoDigitado sai(double codigo, int forma = 1, double antigo = 0)
    {
        EntradaProduto e;
        e.codigo = codigo;
        e.formaEntrada = forma;
        e.taraRecepcao = "P";
        e.codigoPesagemAntigo = antigo;
        return reception::LeProdutoDigitado(contexto, e, [](const std::string&) { return 0.75; });
    }
};

// The hook pieces come from the family's QUANTIDADE_CAIXA_PALLET, 4 here. The result also returns
// the product code as codigoPesagemAntigo, and the caller must pass it in next time; otherwise a
// tare changed by hand would be overwritten.
TEST_F(ManualEntry, AFoundProductFillsThePanelAndTakesItsTareOnce)
{
    const auto r = sai(1001);
    EXPECT_TRUE(r.mensagem.empty()) << r.mensagem;
    EXPECT_TRUE(r.encontrado);
    EXPECT_EQ(r.descricao, "CONTRA FILE");
    EXPECT_DOUBLE_EQ(r.pesoMinimo, 1.5);
    EXPECT_DOUBLE_EQ(r.apuracaoEstoque, 2);
    ASSERT_TRUE(r.tara);
    EXPECT_DOUBLE_EQ(*r.tara, 0.75);
    EXPECT_EQ(r.grupo, "CORTES NOBRES");
    EXPECT_EQ(r.familia, "BOVINOS");
    EXPECT_TRUE(r.utilizaGancheira);
    EXPECT_EQ(r.quantidadePecaGancheira, 4);
    EXPECT_DOUBLE_EQ(r.codigoPesagemAntigo, 1001);
    // The same product again keeps the tare the operator may have changed.
    EXPECT_FALSE(sai(1001, 1, 1001).tara);
}

// The tare is present and zero, which differs from an absent tare: a value replaces what the field
// holds, while no value leaves it as it is.
TEST_F(ManualEntry, AProductNotFoundClearsWhatAnEarlierOneLeft)
{
    const auto r = sai(999);
    EXPECT_FALSE(r.encontrado);
    EXPECT_EQ(r.mensagem, "Produto não encontrado!");
    EXPECT_EQ(r.fonte, 24);
    EXPECT_TRUE(r.descricao.empty());
    EXPECT_DOUBLE_EQ(r.pesoMinimo, 0);
    EXPECT_DOUBLE_EQ(r.apuracaoEstoque, 0);
    ASSERT_TRUE(r.tara);
    EXPECT_DOUBLE_EQ(*r.tara, 0);
}

// Form and product must agree in both directions. Product 1004 is refused under form 1 and gets
// 12.5 kg with a tare of 0.875 under form 3; product 1001 under form 3 only brings a warning and
// resets both values to zero.
TEST_F(ManualEntry, StandardWeightProductsTakeOnlyTheStandardWeightForm)
{
    auto r = sai(1004, 1);
    EXPECT_EQ(r.mensagem, reception::kMensagemPesoPadraoAutomatico);
    EXPECT_EQ(r.fonte, 16);
    r = sai(1004, 3);
    EXPECT_TRUE(r.mensagem.empty()) << r.mensagem;
    EXPECT_DOUBLE_EQ(r.peso.value_or(-1), 12.5);
    EXPECT_DOUBLE_EQ(r.tara.value_or(-1), 0.875);
    r = sai(1001, 3);
    EXPECT_EQ(r.forma, ProdutoDigitado::Forma::Aviso);
    // The fallback of -1 makes a missing value fail, which a fallback of 0 would hide.
    EXPECT_DOUBLE_EQ(r.peso.value_or(-1), 0);
    EXPECT_DOUBLE_EQ(r.tara.value_or(-1), 0);
}

// The latest entry of the history decides: the block of 1 December stops the product until the
// release of 5 December follows it.
TEST_F(ManualEntry, ABlockedMaterialAbortsTheExit)
{
    exec(
        "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, CODIGO_MATERIAL) "
        "VALUES (1, DATE '2026-12-01', 'B', 5001)");
    EXPECT_TRUE(sai(1001).aborta);
    exec(
        "INSERT INTO KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO_BLOQUEIO_MATERIAL, DATA, TIPO, CODIGO_MATERIAL) "
        "VALUES (2, DATE '2026-12-05', 'D', 5001)");
    EXPECT_FALSE(sai(1001).aborta) << "unblocked later";
}

// Each range has an upper limit that belongs to it, and the lowest limit that holds the weight
// wins, whatever the order of insertion. So 20 takes the limit of 20 (product 1001) although 30
// would hold it too, 23.4 takes the limit of 30 (product 1004), and 30.5 fits none.
TEST_F(ManualEntry, AScaleWeightTakesTheProductOfTheFirstRangeThatHoldsIt)
{
    exec("INSERT INTO KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO (ID_CATEGORIA_RECEPCAO_PRODUTO, CODIGO_CATEGORIA, "
         "CLASSIFICAR_POR_FAIXA_PESO) VALUES (7, 'BOI', 1)");
    exec("INSERT INTO KOVRA_VEN.CATEGORIA_RECEPCAO_FAIXA_PESO VALUES (1, 7, 30, 104)");
    exec("INSERT INTO KOVRA_VEN.CATEGORIA_RECEPCAO_FAIXA_PESO VALUES (2, 7, 20, 101)");
    EXPECT_TRUE(reception::ClassificaPorFaixaPeso(*session, db::Value(7)));
    // A reception without a category is not classified by weight.
    EXPECT_FALSE(reception::ClassificaPorFaixaPeso(*session, db::Value()));
    EXPECT_EQ(reception::LocalizaProdutoPeso(*session, db::Value(7), 23.4).codigoProduto.value_or(""), "1004");
    EXPECT_EQ(reception::LocalizaProdutoPeso(*session, db::Value(7), 20).codigoProduto.value_or(""), "1001");
    const auto fora = reception::LocalizaProdutoPeso(*session, db::Value(7), 30.5);
    EXPECT_FALSE(fora.codigoProduto);
    EXPECT_EQ(fora.mensagem,
              "Atenção! Faixa de Peso não localizada na Categoria de Recepção de Produtos BOIpara o peso 30,500");
}

// ---- the request protocol on a serial line -------------------------------------------------

class RequestProtocol : public ::testing::Test {
protected:
    // Builds the whole path of a weighing: the port map leads COM1 to the pseudo-terminal, the
    // scale takes its frame layout from p, the reader turns frames into results, and a confirming
    // result presses the weighing button. The port is opened last, once the reader is listening.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Must come before the port map is saved, so that the working folder is looked up with the
        // temporary directory already in place.
        tmpdir = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp.path().toStdString());
        devices::StationPorts mapa;
        mapa.map("COM1", pty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        p.Parametrizado = true;
        p.balancaComunicacao = "S";
        p.PortaComunicacao = "COM1";
        p.BitsSegundos = 9600;
        p.BitsDados = 8;
        p.BitsParada = 1;
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        p.TipoRotinaBalanca = "G";
        // The positions count from 1 and include the start character. In the frame sent by
        // responde, position 3 holds the S of a settled weight and the seven digits from position
        // 5 are 0020650, which three decimals turn into 20.650 kg.
        p.PosicoesInicioEstab = 3;
        p.CaracterEstab = "S";
        p.PosicoesInicioPeso = 5;
        p.TamanhoString = 7;
        p.NumeroDecimais = 3;
        p.UtilizaEstabilizacaoBalanca = 1;
        p.protocoloBalancaPrix = 1;
        p.ComandoLeituraPrix = 'R';
        balanca.setParametros(p);
        // The reader asks for the panel through a function instead of keeping a copy, so
        // pedidoPendente is current for each frame. This is how a frame that nobody requested is
        // told apart from an answer.
        leitor = std::make_unique<reception::ScaleReader>(
            balanca, *relogio,
            [this] {
                reception::PainelPesagem painel;
                painel.produto = 1001;
                painel.foco = reception::CampoPeso::Produto;
                painel.formaEntrada = 1;
                painel.pesoMinimo = 1.5;
                painel.pedidoPendente = botao.pedidoPendente();
                return painel;
            },
            [this](const reception::ResultadoLeitura& r) {
                // The true tells the button that the scale is pressing it. The click of an
                // operator passes false and only sends the command; this one completes the
                // weighing.
                if (r.confirmar)
                    botao.B_PesagemClick(estado(), true);
            });
        balanca.InicializaBalanca();
        ASSERT_TRUE(balanca.ComPortBalanca.connected());
    }

    reception::BotaoPesagem::Estado estado() const
    {
        reception::BotaoPesagem::Estado e;
        e.protocolo = true;
        e.comando = 'R';
        e.produto = 1001;
        e.formaEntrada = 1;
        return e;
    }
    // These lambdas are created while the fixture is still being constructed, because botao takes
    // them in its initializer. They only capture the fixture here and touch its members when they
    // are called later.
    reception::BotaoPesagem::Acoes acoes()
    {
        reception::BotaoPesagem::Acoes a;
        a.ExecutaPesagemProduto = [this] {
            ++pesagens;
            return true;
        };
        a.portaConectada = [this] { return balanca.conectada(); };
        a.enviaComando = [this](char c) { balanca.ComPortBalanca.write(QByteArray(1, c)); };
        a.lblPeso = [this](const std::string& t) { legenda = t; };
        a.habilitaBotao = [this](bool b) { botaoLigado = b; };
        return a;
    }
    // What the scale received within `ms` (the port writes from the event loop).
    std::string recebido(int ms)
    {
        // Reads for the whole time even after a byte has come, so a second command character would
        // be noticed. For the same reason an empty result means that nothing was sent during the
        // whole period.
        std::string r;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            r += pty.read(1, 10);
        }
        return r;
    }
    // The scale's answer to a read command: a settled 20,650 kg.
    void responde() { pty.write("\x02 S 0020650\x03"); }

    QTemporaryDir tmp;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir;
    kovra::testing::PtyPair pty;
    TParametrizacaoPeriferico p;
    // Time moves only when a test advances it, so the wait after a weighing can be checked to the
    // millisecond. It is declared before the scale and the button because both are built from it.
    std::shared_ptr<reception::ManualScheduler> relogio = std::make_shared<reception::ManualScheduler>();
    reception::ReceptionScale balanca{relogio};
    int pesagens = 0;
    std::string legenda;
    bool botaoLigado = true;
    reception::BotaoPesagem botao{*relogio, acoes()};
    // Declared last and therefore destroyed first, while the scale, the button and the scheduler
    // it refers to still exist.
    std::unique_ptr<reception::ScaleReader> leitor;
};

// A click opens a request, the next settled frame closes it with one weighing, and a wait then
// keeps the button off. Frames outside a request must not weigh, or a scale that repeats its
// answer would book the same box twice.
TEST_F(RequestProtocol, OneCommandByteOneWeighingAndTheButtonBackAfterTheWait)
{
    // A frame nobody asked for completes nothing.
    responde();
    // The frame travels through a real terminal device, so it needs real time and a turn of the
    // event loop before its absence of effect proves anything.
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pesagens, 0);

    botao.B_PesagemClick(estado(), false);
    EXPECT_EQ(recebido(300), "R") << "exactly one command character";
    EXPECT_EQ(pesagens, 0) << "the click only asks";

    responde();
    // The condition is polled for up to five seconds, so a slow machine delays the test without
    // failing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pesagens == 1; }, 5000));
    EXPECT_FALSE(botao.pedidoPendente());
    EXPECT_FALSE(botaoLigado);
    responde(); // the scale repeats itself: no second weighing
    QTest::qWait(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(pesagens, 1);

    // While the wait runs a click asks nothing.
    botao.B_PesagemClick(estado(), false);
    EXPECT_EQ(recebido(200), "");
    // The wait lasts 4000 ms: after 3999 the button is still off, and one more millisecond turns
    // it on and restores the caption.
    relogio->advance(3999ms);
    EXPECT_FALSE(botaoLigado);
    relogio->advance(1ms);
    EXPECT_TRUE(botaoLigado);
    EXPECT_EQ(legenda, "Aguardando Pesagem...");
    balanca.FechaBalanca();
}

// ---- export reception ----------------------------------------------------------------------

class ExportReception : public ReaderFixture {
protected:
    // The boxes belong to company 2 and are marked as shipped. They reach local order 7100 through
    // lot item 1 and order item 71001, and the reception is tied to them only by the order number
    // set in abre.
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Local export order 7100: two boxes shipped by the sister plant against its lot items.
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
             "VALUES (71001, 7100, 101)");
        exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (1, 71001)");
        for (auto [id, caixa] : {std::pair{8001, "00009001"}, {8002, "00009002"}})
            exec(
                "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
                "CODIGO_EMPRESA, EXPEDIDO, CANCELADO, ID_ITEM_PEDIDO_LOTE, DATA_PRODUCAO) "
                "VALUES (:ID, :C, 101, 20, 1, 2, 1, 0, 1, DATE '2026-12-10')",
                {{"ID", id}, {"C", std::string(caixa)}});
        abre("X", "SEQUENCIAL_PEDIDO_EXPORT_LOCAL = 7100");
    }
    int itens()
    {
        return static_cast<int>(
            *scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 500").number());
    }
};

// The button's action is worked out from the database each time, so the same call receives and
// undoes depending on the state read just before. After the undo the state must be the starting
// one, or the order could not be received again.
TEST_F(ExportReception, ReceivesTheOrdersBoxesThenUndoesThemAsTheButtonSays)
{
    auto estado = reception::AtualizaBotaoRecepcaoExportacao(*session, 500);
    EXPECT_EQ(estado.acao, reception::AcaoExportacao::Recepcionar);
    EXPECT_EQ(estado.legenda, "Recepcionar Produtos");
    int cabecalhos = 0;
    // The function given here saves the header and must run once for the reception.
    auto r = reception::RecepcionaExportacao(contexto, estado.acao, 0, [&] { ++cabecalhos; });
    ASSERT_TRUE(r.executou) << r.mensagem;
    EXPECT_EQ(cabecalhos, 1);
    EXPECT_EQ(itens(), 2);
    // The received boxes keep EXPEDIDO 1 and their link to the lot item. The undo and the count of
    // outstanding boxes concern these same rows, so losing the link would separate them from the
    // order.
    EXPECT_EQ(
        show(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 500 AND EXPEDIDO = 1 "
                    "AND ID_ITEM_PEDIDO_LOTE = 1")),
        "2");
    // The triangular flag does not outlive the call.
    EXPECT_EQ(
        show(scalar("SELECT COUNT(*) FROM KOVRA.KOVRA_SESSION WHERE NAME = 'RECEPCAO_TRIANGULAR' AND N_VALUE = 1")),
        "0");

    estado = reception::AtualizaBotaoRecepcaoExportacao(*session, 500);
    EXPECT_EQ(estado.acao, reception::AcaoExportacao::Desfazer);
    EXPECT_EQ(estado.legenda, "Desfazer Recepção");
    EXPECT_TRUE(estado.habilitado);
    r = reception::RecepcionaExportacao(contexto, estado.acao, 0, {});
    ASSERT_TRUE(r.executou) << r.mensagem;
    EXPECT_EQ(itens(), 0);
    EXPECT_EQ(reception::AtualizaBotaoRecepcaoExportacao(*session, 500).acao, reception::AcaoExportacao::Recepcionar);
}

// A third shipped box appears after the order was received. The button still offers the undo but
// is disabled, so callers have to look at habilitado as well as at acao.
TEST_F(ExportReception, ReceivedWithBoxesStillOutstandingTheButtonIsOff)
{
    ASSERT_TRUE(reception::RecepcionaExportacao(contexto, reception::AcaoExportacao::Recepcionar, 0, {}).executou);
    exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
         "CODIGO_EMPRESA, EXPEDIDO, CANCELADO, ID_ITEM_PEDIDO_LOTE) VALUES (8003, '00009003', 101, 20, 1, 2, 1, 0, 1)");
    const auto estado = reception::AtualizaBotaoRecepcaoExportacao(*session, 500);
    EXPECT_EQ(estado.acao, reception::AcaoExportacao::Desfazer);
    EXPECT_FALSE(estado.habilitado);
}

TEST_F(ExportReception, AHeaderThatCannotBeSavedOrAMissingDestinationStopsIt)
{
    // An exception while saving the header does not leave the function: its text becomes the
    // message, executou is false and no item is written.
    auto r = reception::RecepcionaExportacao(contexto, reception::AcaoExportacao::Recepcionar, 0,
                                             [] { throw std::runtime_error("ORA-01400: cannot insert NULL"); });
    EXPECT_FALSE(r.executou);
    EXPECT_EQ(r.mensagem, "ORA-01400: cannot insert NULL");
    EXPECT_EQ(itens(), 0);
    r = reception::RecepcionaExportacao(contexto, reception::AcaoExportacao::Recepcionar, 1, {});
    EXPECT_EQ(r.mensagem, "\"Destino recepção\" não encontrado!") << "destination 02 has no cold room";
    EXPECT_EQ(itens(), 0);
}

// ---- storage-return file -------------------------------------------------------------------

class StorageReturnFile : public ::testing::Test {
protected:
    // Writes raw bytes to a new file and returns its path. The counter keeps several files of one
    // test apart, and the file is closed when f goes out of scope, before the path is used.
    std::string arquivo(const QByteArray& bytes)
    {
        const QString caminho = dir.filePath(QString("retorno%1.txt").arg(++n));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho.toStdString();
    }
    QTemporaryDir dir;
    int n = 0;
};

// The field {9, 12} begins at the ninth character and takes twelve, so 8 + 12 fill the line of 20.
// The length holds only after decoding as Windows-1252, and the line ending is not part of it.
TEST_F(StorageReturnFile, Windows1252LinesEndingInCrLfOrLf)
{
    // 20 characters a line: a name of 8 (Windows-1252: one byte for "Ç"), the barcode of 12.
    const QByteArray conteudo =
        QByteArray("A\xC7OUGUE ") + "000000001234\r\n" + "MERCADO " + "            \n" + "LOJA 3  " + "  0000005678";
    int passos = 0;
    const auto r = reception::LeArquivoRetornoArmazenagem(arquivo(conteudo), 20, {9, 12}, [&](int, int) { ++passos; });
    EXPECT_TRUE(r.erro.empty()) << r.erro;
    // Three lines are counted, including the last one without a line ending, but only two codes
    // come back: the blank field is left out, and the third loses its leading spaces.
    EXPECT_EQ(r.linhas, 3);
    EXPECT_EQ(passos, 3);
    EXPECT_EQ(r.codigos, (std::vector<std::string>{"000000001234", "0000005678"}));
}

// The third line has 8 + 11 = 19 characters. The two good lines before it are dropped as well, so
// the caller gets either the whole file or nothing.
TEST_F(StorageReturnFile, ALineOfTheWrongLengthStopsEverything)
{
    const auto r = reception::LeArquivoRetornoArmazenagem(
        arquivo("AAAAAAAA000000001234\nBBBBBBBB000000001235\nCCCCCCCC00000000123\n"), 20, {9, 12});
    EXPECT_EQ(r.erro, "ATENÇÃO! A Linha 3 não possui 20 caracteres.");
    EXPECT_TRUE(r.codigos.empty());
    // A missing file is reported through the same erro field, without an exception.
    EXPECT_EQ(reception::LeArquivoRetornoArmazenagem(dir.filePath("nada.txt").toStdString(), 20, {9, 12}).erro,
              "Arquivo Inexistente !");
}

class StorageReturnImport : public ReaderFixture {};

// The checks run in a fixed order: entity, invoice, then the barcode field of the layout. While
// one of them fails, no barcode is handed on.
TEST_F(StorageReturnImport, TheHeaderAndTheLayoutAreCheckedThenEveryBarcodeIsReadToTheEnd)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath("retorno.txt");
    {
        // The inner block closes the file, so its content is on disk before the import opens it.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("AAAAAAAA000000001234\nBBBBBBBB            \nCCCCCCCC000000001236\n");
    }
    reception::LayoutRetorno layout;
    layout.tamanhoLinha = 20;
    std::vector<std::string> lidos;
    // Stands for the read path: it notes each barcode and refuses one. A refusal must not end the
    // import.
    auto processa = [&](const std::string& c) {
        lidos.push_back(c);
        return c != "000000001236"; // the read path refuses this one (its own message)
    };
    const std::string completo = "SELECT 3001 \"Código Entidade\", '5501' \"Número Nota Entrada\" FROM DUAL";
    // Puts another header row into the fixture's record before each import. The query is closed
    // before its text changes, and the quoted names in the SELECT are the column names the import
    // looks for.
    auto importa = [&](const std::string& cabecalho) {
        record->close();
        record->setSqlText(cabecalho);
        record->open();
        return reception::ImportaRetornoArmazenagem(
            contexto, layout, caminho.toStdString(), [] { return true; }, processa);
    };
    EXPECT_EQ(importa("SELECT 0 \"Código Entidade\", '5501' \"Número Nota Entrada\" FROM DUAL").erro,
              "ATENÇÃO! É obrigatório informar a Entidade . Por favor verifique.");
    EXPECT_EQ(importa("SELECT 3001 \"Código Entidade\", '' \"Número Nota Entrada\" FROM DUAL").erro,
              "ATENÇÃO! É obrigatório informar a Nota de Entrada . Por favor verifique.");
    EXPECT_EQ(
        importa(completo).erro,
        "ATENÇÃO! É obrigatório possuir o registro CODIGO_BARRA no Layout Arquivo Retorno . Por favor verifique.");
    EXPECT_TRUE(lidos.empty());
    // The lambda holds layout by reference, so setting the field here is enough for the next
    // import to see it.
    layout.codigoBarra = reception::CampoArquivo{9, 12};
    const auto r = importa(completo);
    EXPECT_TRUE(r.erro.empty()) << r.erro;
    EXPECT_EQ(lidos, (std::vector<std::string>{"000000001234", "000000001236"}));
    // The blank second line is not counted as read. Of the two barcodes read, the refused one is
    // missing from recebidas, so the difference between the two counts gives the refusals.
    EXPECT_EQ(r.lidas, 2);
    EXPECT_EQ(r.recebidas, 1);
}

} // namespace
} // namespace kovra::test
