/*
 * Exercises the routines that load a workstation's scale and reader settings, convert their text
 * values, and open, probe, detect and close the devices. Apart from one check of plain text
 * conversions, the cases run on a fixture with an in-memory database, a temporary work folder and
 * captured operator dialogs. Rows inserted by SQL, or a parameter record filled by hand, go into a
 * routine, and the outcome is read from the record, the port, the dialogs or the recorded database
 * calls. Serial lines are pseudo-terminals reached through a port mapping file, which has to be
 * written before a port is opened by name.
 */
#include "session_fixture.h"

#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "devices/pty_pair.h"
#include "platform/db/session.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/waiter.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace kovra;
using kovra::testing::PtyPair;

namespace {

// The columns the station statement reads, on the Oracle dialect.
const char* const kTabelas[] = {
    "CREATE TABLE KOVRA_PCP.BALANCA (ID_BALANCA NUMBER PRIMARY KEY, NOME_MODELO_BALANCA VARCHAR2(40),"
    " ROTINA VARCHAR2(10), FORMA_ENVIO_PESO NUMBER, POSICAO_INICIO_SEQ_PESAGEM NUMBER, TAMANHO_SEQ_PESAGEM NUMBER)",

    "CREATE TABLE KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA NUMBER PRIMARY KEY, CODIGO_EMPRESA NUMBER,"
    " ESTACAO VARCHAR2(60), BALANCA VARCHAR2(40), ARMAZENA_BUFFER NUMBER, BITS_DADOS NUMBER, BITS_PARADA NUMBER,"
    " BITS_SEGUNDOS NUMBER, CARACTER_ESTAB VARCHAR2(5), CARACTER_ZERADA VARCHAR2(5), CASAS_DECIMAIS_ARREDONDA_PESO NUMBER,"
    " CONTROLE_FLUXO VARCHAR2(20), FIM_STRING NUMBER, INICIO_STRING NUMBER, INTERVALO_PESO NUMBER,"
    " MASCARA_STRING_PESO VARCHAR2(60), NUMERO_DECIMAIS NUMBER, PARIDADE VARCHAR2(20), PORTA VARCHAR2(60),"
    " POSICOES_ESTAB NUMBER, POSICOES_PESO NUMBER, QUANTIDADE_VERIFICACAO_PESO NUMBER, SLEEP NUMBER,"
    " TAMANHO_STRING NUMBER, UTILIZA_ESTABILIZACAO_BALANCA NUMBER, VARIACAO_VERIFICACAO_PESO NUMBER,"
    " UTILIZA_ESTABILIZACAO_BALANCAO NUMBER, PORTA_LEITOR VARCHAR2(60), TIPO_LEITOR VARCHAR2(5),"
    " STRING_INICIO_LEITOR VARCHAR2(20), STRING_FIM_LEITOR VARCHAR2(20), BITS_SEGUNDOS_LEITOR NUMBER,"
    " BITS_DADOS_LEITOR NUMBER, BITS_PARADA_LEITOR NUMBER, PARIDADE_LEITOR VARCHAR2(20), CONTROLE_FLUXO_LEITOR VARCHAR2(20),"
    " ENVIAR_FEEDBACK_LEITOR_SERIAL NUMBER, ATIVA_LEITOR_2 NUMBER, PORTA_LEITOR_2 VARCHAR2(60), TIPO_LEITOR_2 VARCHAR2(5),"
    " STRING_INICIO_LEITOR_2 VARCHAR2(20), STRING_FIM_LEITOR_2 VARCHAR2(20), BITS_SEGUNDOS_LEITOR_2 NUMBER,"
    " BITS_DADOS_LEITOR_2 NUMBER, BITS_PARADA_LEITOR_2 NUMBER, PARIDADE_LEITOR_2 VARCHAR2(20),"
    " CONTROLE_FLUXO_LEITOR_2 VARCHAR2(20), ENV_FEEDBACK_LEITOR_SERIAL_2 NUMBER, TAMANHO_STRING_LEITOR_2 NUMBER,"
    " PORTA_LEITOR_PH VARCHAR2(60), TIPO_LEITOR_PH VARCHAR2(5), BITS_SEGUNDOS_LEITOR_PH NUMBER, BITS_DADOS_LEITOR_PH NUMBER,"
    " BITS_PARADA_LEITOR_PH NUMBER, PARIDADE_LEITOR_PH VARCHAR2(20), CONTROLE_FLUXO_LEITOR_PH VARCHAR2(20),"
    " UTILIZA_LEITOR_PH NUMBER, STRING_INICIO_LEITOR_PH VARCHAR2(20), STRING_FIM_LEITOR_PH VARCHAR2(20),"
    " TAMANHO_MEDICAO_PH NUMBER, POSICAO_INICIO_MEDICAO_PH NUMBER, NUMERO_DECIMAIS_MEDICAO_PH NUMBER,"
    " TAMANHO_STRING_LEITOR_PH NUMBER, USA_SPOOL_IMPRESSAO_ETIQUETA NUMBER, TERMINAL_SEM_PORTA_SERIAL NUMBER,"
    " UTILIZA_RFID NUMBER, EQUIP_CLAS_UTILIZA NUMBER, EQUIP_CLAS_CONFIRMACAO_AUTO NUMBER, EQUIP_CLAS_CARC_INI_STR VARCHAR2(20),"
    " EQUIP_CLAS_CARC_FIM_STR VARCHAR2(20), EQUIP_CLAS_PORTA VARCHAR2(60), EQUIP_CLAS_BITS_SEGUNDOS NUMBER,"
    " EQUIP_CLAS_BITS_DADOS NUMBER, EQUIP_CLAS_BITS_PARADA NUMBER, EQUIP_CLAS_PARIDADE VARCHAR2(20),"
    " EQUIP_CLAS_CONTROLE_FLUXO VARCHAR2(20), EQUIP_CLAS_INICIO_TOUCINHO NUMBER, EQUIP_CLAS_TAMANHO_TOUCINHO NUMBER,"
    " EQUIP_CLAS_INICIO_LOMBO NUMBER, EQUIP_CLAS_TAMANHO_LOMBO NUMBER, EQUIP_CLAS_INICIO_PCM NUMBER,"
    " EQUIP_CLAS_TAMANHO_PCM NUMBER, TROCAR_PROD_BALANCA_ZERADA NUMBER, PORTA_IMPRESSORA_1 VARCHAR2(60),"
    " PORTA_IMPRESSORA_2 VARCHAR2(60), TERMINAL_DIF NUMBER)",

    "CREATE TABLE KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM NUMBER PRIMARY KEY,"
    " ID_PARAMETRO_BALANCA NUMBER, ID_BALANCA NUMBER, PADRAO NUMBER, ARMAZENA_BUFFER NUMBER, BITS_DADOS NUMBER,"
    " BITS_PARADA NUMBER, BITS_SEGUNDOS NUMBER, CARACTER_ESTAB VARCHAR2(5), CARACTER_ZERADA VARCHAR2(5),"
    " CASAS_DECIMAIS_ARREDONDA_PESO NUMBER, CONTROLE_FLUXO VARCHAR2(20), FIM_STRING NUMBER, INICIO_STRING NUMBER,"
    " INTERVALO_PESO NUMBER, MASCARA_STRING_PESO VARCHAR2(60), NUMERO_DECIMAIS NUMBER, PARIDADE VARCHAR2(20),"
    " PORTA VARCHAR2(60), POSICOES_ESTAB NUMBER, POSICOES_PESO NUMBER, QUANTIDADE_VERIFICACAO_PESO NUMBER,"
    " SLEEP NUMBER, TAMANHO_STRING NUMBER, UTILIZA_ESTABILIZACAO_BALANCA NUMBER, VARIACAO_VERIFICACAO_PESO NUMBER,"
    " TAMANHO_BUFFER NUMBER, FORMA_ENVIO_PESO NUMBER, POSICAO_INICIO_SEQ_PESAGEM NUMBER, TAMANHO_SEQ_PESAGEM NUMBER,"
    " COMANDO_LEITURA_BALANCA NUMBER, PROTOCOLO_CAPTURA_PESO NUMBER, COMUNICACAO VARCHAR2(1),"
    " DETECTAR_PORTA_SERIAL NUMBER, IP VARCHAR2(60), IP_PORTA NUMBER)",
};

// One recorded call of the port-storing routine: its first argument as a database value and its
// second as text, with a null text kept as an empty string.
struct ChamadaPorta {
    db::Value item;
    std::string porta;
};

// A private work folder, the station database on the Oracle dialect with a stand-in for the
// package routine that stores a scale item's port, and scripted operator dialogs.
class EstacaoTest : public kovra::test::SessionFixture {
protected:
    // The order matters: the work folder is asked for only after TMPDIR points into tmp_, and the
    // tables are created once the connection is open.
    void SetUp() override
    {
        kovra::testing::ensureCoreApplication();
        const char* old = std::getenv("TMPDIR");
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below. An empty optional means the variable was not set at all, which TearDown tells
        // apart from a variable set to an empty text.
        savedTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", tmp_.path().toLocal8Bit().constData(), 1);
        // Asked for after the redirection, so that the INI files of a test land in its own folder
        // and not in the user's.
        pasta_ = RetornaPastaTrabalho();

        auto registry = std::make_shared<sqlite::RoutineRegistry>();
        registry->addProcedure("KOVRA_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA",
                               [this](sqlite::RoutineContext& c) {
                                   // Appended in call order, so a test can check both how often a
                                   // port was stored and with which arguments.
                                   chamadas_.push_back({c.arg(0), c.text(1).value_or("")});
                               });
        // An in-memory SQLite database belongs to its connection, so each test starts with empty
        // tables and nothing is left on disk.
        conn_ = sqlite::openOracle(":memory:", registry);
        // The session is registered over the same connection that fills the tables; a second
        // in-memory connection would see a database of its own, without these rows.
        session_ = registerSession(conn_);
        for (const char* ddl : kTabelas)
            conn_->execute(ddl);
    }
    // The base class is torn down while TMPDIR still names the private folder; the variable is
    // then put back, or removed if it was not set before, so the next test in the process finds
    // the environment unchanged.
    void TearDown() override
    {
        SessionFixture::TearDown();
        if (savedTmp_)
            ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    // Goes straight to the connection under the session, so the rows are there for the routine
    // called next.
    void executa(const std::string& sql, const db::Params& params = {}) { conn_->execute(sql, params); }

    // Station "BALANCA01" of company 1: station row, a default item with model 7 and a second item.
    void estacaoComItens()
    {
        // The model name is in lower case on purpose of the check that it is loaded in upper case;
        // the routine letter and the weighing positions are given only here, not in the items.
        executa("INSERT INTO KOVRA_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO,"
                " POSICAO_INICIO_SEQ_PESAGEM, TAMANHO_SEQ_PESAGEM) VALUES (7, 'toledo 9091', 'T', 2, 11, 3)");
        // Holds values that the items partly override: rate 9600, port 'com2' and flow control
        // 'HARDWARE', for example. A field taken from the wrong row therefore shows a different
        // value.
        executa("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, BALANCA,"
                " ARMAZENA_BUFFER, BITS_DADOS, BITS_PARADA, BITS_SEGUNDOS, CARACTER_ESTAB, PARIDADE, CONTROLE_FLUXO,"
                " PORTA, SLEEP, TAMANHO_STRING, VARIACAO_VERIFICACAO_PESO, UTILIZA_ESTABILIZACAO_BALANCAO,"
                " PORTA_LEITOR, TIPO_LEITOR, STRING_INICIO_LEITOR, STRING_FIM_LEITOR, BITS_SEGUNDOS_LEITOR,"
                " PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR, EQUIP_CLAS_PORTA, EQUIP_CLAS_BITS_PARADA,"
                " USA_SPOOL_IMPRESSAO_ETIQUETA, PORTA_IMPRESSORA_1, EQUIP_CLAS_INICIO_LOMBO)"
                " VALUES (10, 1, 'BALANCA01', 'MODELO ESTACAO', 0, 8, 1, 9600, 'EST', 'nenhum', 'HARDWARE',"
                " 'com2', 150, 17, 3, 0, 'com4', 'S', '#2', '#13', 19200, '', 'xon', '/dev/ttyUSB1', 2,"
                " 1, 'LPT1', 12)");
        // The default item (PADRAO 1) points to model 7 and leaves data bits, flow control, wait
        // time and string length null, so that the station's values have to show through for
        // those.
        executa("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA,"
                " ID_BALANCA, PADRAO, ARMAZENA_BUFFER, BITS_SEGUNDOS, BITS_PARADA, PARIDADE, PORTA, TAMANHO_BUFFER,"
                " COMUNICACAO, DETECTAR_PORTA_SERIAL, CARACTER_ZERADA)"
                " VALUES (100, 10, 7, 1, 1, 4800, 1.5, 'ímpar', 'COM3', 64, 'S', 1, 'Zz')");
        // The second item has no model and no port but its own network address, and PADRAO 0 means
        // it is loaded only when its number is asked for.
        executa("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA,"
                " ID_BALANCA, PADRAO, PORTA, FORMA_ENVIO_PESO, COMUNICACAO, IP, IP_PORTA, PARIDADE, CONTROLE_FLUXO)"
                " VALUES (101, 10, NULL, 0, NULL, 5, 'I', '127.0.0.1', 4001, 'MARCA', 'software')");
    }

    // Writes the station's port mapping (PORTAS.INI in the work folder).
    void mapeia(const std::vector<std::pair<std::string, std::string>>& portas)
    {
        // The order of the two loops is the point: first the names COM1 to COM20 are emptied, then
        // the given ones are filled in. With COM3 alone in the list, COM3 gets its path and the
        // other nineteen names stay without a device. An entry mapped before the first loop would
        // be wiped by it.
        devices::StationPorts mapa;
        for (int n = 1; n <= 20; ++n)
            mapa.map("COM" + std::to_string(n), ""); // only the ports the test gives exist
        for (const auto& [nome, caminho] : portas)
            mapa.map(nome, caminho);
        // File names are appended to pasta_ with no separator in between, here and in the other
        // tests.
        mapa.mapping().save(pasta_ + kArquivoMapaPortas);
    }

    // Removes the folder and the INI files in it when the fixture object is destroyed, which is
    // after TearDown.
    QTemporaryDir tmp_;
    // Empty when TMPDIR was not set before the test.
    std::optional<std::string> savedTmp_;
    std::string pasta_;
    std::shared_ptr<sqlite::SqliteConnection> conn_;
    std::shared_ptr<db::Session> session_;
    // Filled by the routine registered in SetUp, which runs when the code under test calls it in
    // the database.
    std::vector<ChamadaPorta> chamadas_;
    // Boxes are captured here instead of waiting for an operator; shown lists them in the order
    // they appeared.
    ui::ScopedScriptedDialogs dialogos_;
};

// Loads the station without naming an item, so the default item 100 is taken. The precedence is
// checked by values that differ between rows: the rate is 4800 in the item and 9600 in the
// station, and 4800 must win, while the eight data bits come from the station because the item has
// null there.
TEST_F(EstacaoTest, DefaultItemOverridesTheStationRow)
{
    estacaoComItens();
    TParametrizacaoPeriferico p;
    CarregaParametrizacaoPeriferico(1, "BALANCA01", p);

    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item, db::Value(100));
    EXPECT_EQ(p.id_parametro_balanca, db::Value(10));
    // item over station
    EXPECT_TRUE(p.ArmazenaBuffer);
    EXPECT_EQ(p.BitsSegundos, 4800);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppImpar); // "ímpar" in lower case
    EXPECT_EQ(p.PortaComunicacao, "COM3");
    // The item holds 'Zz', the station nothing.
    EXPECT_EQ(p.CaracterOsc, "Z"); // first character only
    // station where the item says nothing
    EXPECT_EQ(p.BitsDados, 8);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    EXPECT_EQ(p.TempoEspera, 150);
    EXPECT_EQ(p.TamanhoString, 17);
    // Cut to one character like the other one: the station's 'EST' gives "E".
    EXPECT_EQ(p.CaracterEstab, "E");
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 3.0);
    // model over station, item over model
    EXPECT_EQ(p.Balanca, "TOLEDO 9091");
    EXPECT_EQ(p.TipoRotinaBalanca, "T");
    // Item 100 has null here, so the model's 2 stands; item 101 below carries its own 5, which
    // wins.
    EXPECT_EQ(p.FormaEnvioPeso, 2);
    EXPECT_EQ(p.PosicaoInicioIndicadorPesagem, 11);
    EXPECT_EQ(p.TamanhoBuffer, 64);
    EXPECT_EQ(p.balancaComunicacao, "S");
    EXPECT_EQ(p.detectar_porta_serial, 1);
    // station-only columns
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0); // NULL in both reads as 0 once a row is found
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, "COM4");            // port names in upper case
    // The stored text is loaded unchanged, since paths on the system are case-sensitive; 'com4'
    // above became "COM4".
    EXPECT_EQ(p.EquipClasPortaComunicacao, "/dev/ttyUSB1"); // a device path keeps its case
    EXPECT_EQ(p.TipoLeitor, "S");
    EXPECT_EQ(p.StringInicioLeitor, "#2");
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);      // empty parity setting
    EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum); // unknown flow control
    EXPECT_EQ(p.EquipClasBitsParada, 2.0);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.portaImpressora1, "LPT1");
    EXPECT_EQ(p.PosicaoInicialLombo, 12);
}

// Gives the three readers different values, so a column loaded into the wrong reader's field is
// noticed. The row has no item, and the station alone is enough for the load to succeed.
TEST_F(EstacaoTest, SecondAndPhReadersLoadTheirOwnColumns)
{
    executa("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR,"
            " ATIVA_LEITOR_2, PORTA_LEITOR_2, TIPO_LEITOR_2, STRING_INICIO_LEITOR_2, STRING_FIM_LEITOR_2,"
            " BITS_SEGUNDOS_LEITOR_2, BITS_DADOS_LEITOR_2, BITS_PARADA_LEITOR_2, PARIDADE_LEITOR_2,"
            " CONTROLE_FLUXO_LEITOR_2, ENV_FEEDBACK_LEITOR_SERIAL_2, PORTA_LEITOR_PH, TIPO_LEITOR_PH,"
            " BITS_SEGUNDOS_LEITOR_PH, BITS_DADOS_LEITOR_PH, BITS_PARADA_LEITOR_PH, PARIDADE_LEITOR_PH,"
            " CONTROLE_FLUXO_LEITOR_PH, UTILIZA_LEITOR_PH, STRING_INICIO_LEITOR_PH, STRING_FIM_LEITOR_PH,"
            " TAMANHO_MEDICAO_PH, POSICAO_INICIO_MEDICAO_PH, NUMERO_DECIMAIS_MEDICAO_PH)"
            " VALUES (30, 1, 'PH01', 'com1', 1, 'com5', 'S', 'A', 'Z', 4800, 7, 2, 'par', 'software', 1,"
            " 'com6', 'P', 2400, 8, 1.5, 'MARCA', 'hardware', 1, 'pH', 'X', 5, 3, 2)");
    TParametrizacaoPeriferico p;
    CarregaParametrizacaoPeriferico(1, "PH01", p);
    ASSERT_TRUE(p.Parametrizado);
    // The field is held by reference, so the table reads the record directly and must not outlive
    // it.
    struct Texto {
        const std::string& campo;
        const char* esperado;
    };
    const Texto textos[] = {
        {p.PortaComunicacaoLeitor, "COM1"},
        {p.PortaComunicacaoLeitor2, "COM5"},
        {p.TipoLeitor2, "S"},
        {p.StringInicioLeitor2, "A"},
        {p.StringFimLeitor2, "Z"},
        {p.PortaComunicacaoLeitorPH, "COM6"},
        {p.TipoLeitorPH, "P"},
        {p.StringInicioLeitorPH, "pH"},
        {p.StringFimLeitorPH, "X"},
    };
    for (const Texto& t : textos)
        EXPECT_EQ(t.campo, t.esperado);
    // Flags, integers, enumerators and fractions share one table as doubles. The values, 1.5
    // included, are exact in binary, so plain equality holds.
    struct Numero {
        double campo;
        double esperado;
    };
    const Numero numeros[] = {
        {double(p.AtivaLeitor2), 1},
        {double(p.BitsSegundosLeitor2), 4800},
        {double(p.BitsDadosLeitor2), 7},
        {p.BitsParadaLeitor2, 2},
        {double(p.ParidadeLeitor2), ppPar},
        {double(p.ControleFluxoLeitor2), cfSoftware},
        {double(p.EnviarFeedBackLeitorSerial2), 1},
        {double(p.BitsSegundosLeitorPH), 2400},
        {double(p.BitsDadosLeitorPH), 8},
        {p.BitsParadaLeitorPH, 1.5},
        {double(p.ParidadeLeitorPH), ppMarca},
        {double(p.ControleFluxoLeitorPH), cfHardware},
        {double(p.TerminalPossuiLeitorPH), 1},
        {double(p.TamanhoMedicaoPH), 5},
        {double(p.PosicaoInicioMedicaoPH), 3},
        {double(p.NumeroDecimaisMedicaoPH), 2},
    };
    // The index in the message finds the entry, counted from zero: "field 4" is the parity of the
    // second reader.
    for (std::size_t i = 0; i < std::size(numeros); ++i)
        EXPECT_EQ(numeros[i].campo, numeros[i].esperado) << "field " << i;
    // The first reader's settings stay its own.
    EXPECT_EQ(p.BitsSegundosLeitor, 0);
    // Its columns are null in this row, so the rate reads as 0 and the parity as ppEspaco, not as
    // the 4800 and ppPar of the second reader.
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);
}

// Covers the load by item number, then a station that has no items. The same record is used for
// the successive loads, so each one must also replace what the last one left.
TEST_F(EstacaoTest, ExplicitItemAndStationWithoutItems)
{
    estacaoComItens();
    TParametrizacaoPeriferico p;
    // Item 101 is not the default and is found only through this overload.
    CarregaParametrizacaoPeriferico(1, "BALANCA01", 101, p);
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.id_parametro_balanca_item, db::Value(101));
    EXPECT_EQ(p.PortaComunicacao, "COM2"); // item has none: station's
    EXPECT_EQ(p.BitsSegundos, 9600);
    // The item's 'MARCA' wins over the station's 'nenhum', whatever the case of the letters.
    EXPECT_EQ(p.Paridade, ppMarca);
    EXPECT_EQ(p.ControleFluxo, cfSoftware);
    EXPECT_EQ(p.Balanca, "MODELO ESTACAO"); // no model: the station's name
    EXPECT_EQ(p.TipoRotinaBalanca, "G");    // generic routine
    EXPECT_EQ(p.FormaEnvioPeso, 5);
    EXPECT_EQ(p.TamanhoBuffer, 0);
    EXPECT_EQ(p.balancaComunicacao, "I");
    EXPECT_EQ(p.balancaIP, "127.0.0.1");
    EXPECT_EQ(p.balancaIpPorta, 4001);

    // A port number above 32767 does not fit a signed 16-bit integer, so the load must carry it in
    // a wider or unsigned type.
    executa("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET IP_PORTA = 50001 WHERE ID_PARAMETRO_BALANCA_ITEM = 101");
    CarregaParametrizacaoPeriferico(1, "BALANCA01", 101, p);
    EXPECT_EQ(p.balancaIpPorta, 50001);

    // An item of another station is not found.
    CarregaParametrizacaoPeriferico(1, "OUTRA", 101, p);
    // The item number exists, but under station 10; the station name has to match too. The flag
    // left true by the previous load must fall back to false.
    EXPECT_FALSE(p.Parametrizado);

    executa("INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, BALANCA,"
            " PORTA, BITS_SEGUNDOS, PARIDADE) VALUES (20, 1, 'SEMITEM', 'Prix 3', 'COM1', 2400, 'PAR')");
    CarregaParametrizacaoPeriferico(1, "SEMITEM", p);
    EXPECT_TRUE(p.Parametrizado);
    // Null, and not 0: a station without items was found, whereas a failed search leaves the value
    // 0.
    EXPECT_TRUE(p.id_parametro_balanca_item.isNull());
    EXPECT_EQ(p.PortaComunicacao, "COM1");
    EXPECT_EQ(p.BitsSegundos, 2400);
    EXPECT_EQ(p.Paridade, ppPar);
    EXPECT_EQ(p.Balanca, "PRIX 3");
    EXPECT_EQ(p.TipoRotinaBalanca, "G");
    EXPECT_EQ(p.balancaComunicacao, "");
}

// Dirty values are put in the record first, so the test can tell a reset from fields merely left
// alone.
TEST_F(EstacaoTest, NoRowKeepsTheResetValues)
{
    estacaoComItens();
    TParametrizacaoPeriferico p;
    p.PortaComunicacao = "COM9";
    p.Parametrizado = true;
    // Station and item exist for company 1 only; the search for company 2 must not fall back to
    // them.
    CarregaParametrizacaoPeriferico(2, "BALANCA01", p); // other company
    EXPECT_FALSE(p.Parametrizado);
    EXPECT_EQ(p.PortaComunicacao, "");
    // Both stabilisation fields reset to 1, while a found row with null columns gives 0.
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(p.id_parametro_balanca_item, db::Value(0));
}

// Needs no fixture, since the conversions take only a text and touch neither database nor files.
TEST(ParidadeEFluxo, TextsOfTheSettings)
{
    struct P {
        const char* texto;
        TParidadePeriferico esperado;
    };
    // Case is ignored, the accented letter included, but the accent itself counts: "ÍMPAR" is odd
    // parity, while "IMPAR" is an unknown text and falls to ppEspaco like "x".
    const P paridades[] = {
        {"NENHUM", ppNenhum}, {"nenhum", ppNenhum}, {"PAR", ppPar},       {"ÍMPAR", ppImpar}, {"ímpar", ppImpar},
        {"IMPAR", ppEspaco},  {"Marca", ppMarca},   {"ESPAÇO", ppEspaco}, {"", ppEspaco},     {"x", ppEspaco},
    };
    for (const P& c : paridades)
        EXPECT_EQ(ParidadeDoTexto(c.texto), c.esperado) << c.texto;
    struct F {
        const char* texto;
        TControleFluxo esperado;
    };
    // Without a second argument an unknown text gives cfNenhum.
    const F fluxos[] = {
        {"NENHUM", cfNenhum}, {"hardware", cfHardware}, {"Software", cfSoftware}, {"", cfNenhum}, {"XON", cfNenhum},
    };
    for (const F& c : fluxos)
        EXPECT_EQ(ControleFluxoDoTexto(c.texto), c.esperado) << c.texto;
    EXPECT_EQ(ControleFluxoDoTexto("RTS", cfHardware), cfHardware); // unknown text leaves the field
}

// Follows one set of settings round: the scale port is opened with them, closing stores them, and
// a second port with the same component name is opened from the stored copy.
TEST_F(EstacaoTest, ScaleOpensOnPtyWithTheSettingsAndReaderReopensWithStoredOnes)
{
    PtyPair pty;
    // The routines know the port only as COM3; the mapping leads that name to the pseudo-terminal.
    mapeia({{"COM3", pty.slavePath()}});

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = "COM3";
    p.BitsSegundos = 19200;
    p.BitsDados = 7;
    p.BitsParada = 2;
    p.Paridade = ppImpar;
    p.ControleFluxo = cfSoftware;

    devices::SerialPort balanca("ComPortLeitor");
    ASSERT_TRUE(AbrePortaBalanca(&balanca, p));
    // Read from the terminal itself, so the checks see what reached the line and not only what the
    // component remembers.
    termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    // CSTOPB stands for two stop bits and IXON for software flow control on output.
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_iflag & IXON);
    // A Linux pseudo-terminal keeps eight data bits and no parity whatever is asked, so these two
    // settings are read from the Qt port.
    EXPECT_EQ(balanca.qtPort()->dataBits(), QSerialPort::Data7);
    EXPECT_EQ(balanca.qtPort()->parity(), QSerialPort::OddParity);

    FechaPorta(&balanca); // stores the settings under the component's name
    EXPECT_FALSE(balanca.connected());
    const auto ini = devices::IniFile::load(pasta_ + kArquivoPortasSeriais);
    // The section carries the component's name, which is how the reader below finds the entries.
    EXPECT_EQ(ini.value("ComPortLeitor", "Port"), "COM3");
    EXPECT_EQ(ini.value("ComPortLeitor", "BaudRate"), "19200");
    EXPECT_EQ(ini.value("ComPortLeitor", "Parity"), "Odd");

    // A reader without station settings opens with what the station file stored for it.
    devices::SerialPort leitor("ComPortLeitor");
    // Turns the bytes that arrive at the port into packets and reports them by signal, collected
    // here in arrival order.
    devices::DataPacket pacote;
    std::vector<std::string> recebidos;
    QObject::connect(&pacote, &devices::DataPacket::packet,
                     [&](const QByteArray& d) { recebidos.push_back(d.toStdString()); });
    // A freshly made record has no port to offer, so COM3, the rate and the parity can only come
    // from the file.
    ASSERT_TRUE(AbrePortaLeitor(&leitor, &pacote, TParametrizacaoPeriferico{}));
    EXPECT_EQ(leitor.port(), "COM3");
    EXPECT_EQ(leitor.devicePath(), pty.slavePath());
    t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(leitor.qtPort()->parity(), QSerialPort::OddParity);

    pty.write("7891234567895");
    // Waiting runs the port's reading; the loop ends at the first packet and gives up after at
    // most twenty waits of one second, so a lost packet fails the test instead of hanging it.
    for (int i = 0; i < 20 && recebidos.empty(); ++i)
        leitor.waitForReadyRead(1000);
    EXPECT_EQ(recebidos, std::vector<std::string>{"7891234567895"});
    EXPECT_TRUE(dialogos_->shown.empty());
}

// Shows that the reader accepts a narrower set of rates than the scale: 1200 is ignored for the
// one and applied for the other on the same device.
TEST_F(EstacaoTest, ReaderWithStationSettingsCutsPacketsAndKeepsOnlyReaderRates)
{
    PtyPair pty;
    mapeia({{"COM4", pty.slavePath()}});
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = "COM4";
    p.BitsSegundosLeitor = 1200; // not a reader rate: the component keeps its own
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.ParidadeLeitor = ppNenhum;
    p.StringInicioLeitor = "\x02";
    p.StringFimLeitor = "\r";

    devices::SerialPort leitor("ComPortLeitor");
    // A rate set beforehand, so that the check can tell "kept" from any other outcome.
    leitor.setBaudRate(38400);
    devices::DataPacket pacote;
    std::vector<std::string> recebidos;
    QObject::connect(&pacote, &devices::DataPacket::packet,
                     [&](const QByteArray& d) { recebidos.push_back(d.toStdString()); });
    ASSERT_TRUE(AbrePortaLeitor(&leitor, &pacote, p));
    termios t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), B38400);

    // The literal is split after each \x02 because a hexadecimal escape takes all hex digits that
    // follow: written together, "\x020001234" would be one escape and not a start byte before the
    // digits.
    pty.write("lixo\x02"
              "0001234\r\x02"
              "99\r");
    for (int i = 0; i < 20 && recebidos.size() < 2; ++i)
        leitor.waitForReadyRead(1000);
    // The text before the first start byte is dropped, and the start and stop bytes are not part
    // of the packets.
    EXPECT_EQ(recebidos, (std::vector<std::string>{"0001234", "99"}));

    // The same rate for the scale is applied.
    devices::SerialPort balanca("ComPortBalanca");
    TParametrizacaoPeriferico b;
    b.Parametrizado = true;
    b.PortaComunicacao = "COM4";
    b.BitsSegundos = 1200;
    b.BitsParada = 0; // neither 1 nor 1.5: two stop bits
    // The reader gives up the device first, as the scale opens the same COM4.
    FechaPorta(&leitor);
    ASSERT_TRUE(AbrePortaBalanca(&balanca, b));
    t = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(balanca.settings().stopBits, devices::StopBits::Two);
}

// Walks the four refusals in a fixed order, since the checks below read the boxes by position:
// missing scale port, missing reader port, then an unknown object for each routine.
TEST_F(EstacaoTest, MissingOrUnknownDevicesWarnTheOperator)
{
    // With no entries given, COM7 and COM8 are known names without a device behind them.
    mapeia({});
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = "COM7";
    p.PortaComunicacaoLeitor = "COM8";

    devices::SerialPort balanca("ComPortBalanca");
    EXPECT_FALSE(AbrePortaBalanca(&balanca, p));
    devices::SerialPort leitor("ComPortLeitor");
    EXPECT_FALSE(AbrePortaLeitor(&leitor, nullptr, p));
    // Neither a serial port nor a socket, so the routines cannot tell how to open it.
    QObject outro;
    EXPECT_FALSE(AbrePortaBalanca(&outro, p));
    EXPECT_FALSE(AbrePortaLeitor(&outro, nullptr, p));

    // Stops the test when a box is missing, as the lines below index the list.
    ASSERT_EQ(dialogos_->shown.size(), 4u);
    EXPECT_EQ(dialogos_->shown[0].text, "Porta de Comunicação parametrizada \"COM7\" não existe ou está indisponível.");
    EXPECT_EQ(dialogos_->shown[0].caption, ".:: Advertência ::.");
    EXPECT_EQ(dialogos_->shown[0].type, ui::MsgType::Warning);
    EXPECT_EQ(dialogos_->shown[1].text, "Porta de Comunicação parametrizada \"COM8\" não existe ou está indisponível.");
    EXPECT_EQ(dialogos_->shown[2].text, "Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    EXPECT_EQ(dialogos_->shown[3].text, "Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");

    // A scale without station settings opens nothing and says nothing.
    EXPECT_FALSE(AbrePortaBalanca(&balanca, TParametrizacaoPeriferico{}));
    // Still four: the refusal without settings added no box.
    EXPECT_EQ(dialogos_->shown.size(), 4u);
}

TEST_F(EstacaoTest, NetworkScaleWithoutAddressIsReported)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = "I";
    QTcpSocket socket;
    EXPECT_FALSE(AbrePortaBalanca(&socket, p));
    ASSERT_EQ(dialogos_->shown.size(), 1u);
    // Finding the text at position 0 makes this a test of the beginning only; the error after the
    // carriage return is left open. The empty address and port 0 give ":0".
    EXPECT_EQ(dialogos_->shown[0].text.rfind("Não foi possível abrir a porta de comunicação \":0\"\r", 0), 0u)
        << dialogos_->shown[0].text;
}

TEST_F(EstacaoTest, NetworkScaleConnectsToItsAddressAndCloses)
{
    QTcpServer servidor;
    // Port 0 lets the system choose a free port, so the test does not depend on a fixed one being
    // available.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = "I";
    p.balancaIP = "127.0.0.1";
    p.balancaIpPorta = servidor.serverPort(); // ephemeral ports lie above 32767 as often as not
    QTcpSocket socket;
    EXPECT_FALSE(AbrePortaBalanca(&socket, p));                 // a socket never counts as an opened serial port
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState); // the routine waited for the connection
    // The connection may already have been taken in while the routine waited; waiting for a new
    // one would then run into its time limit, hence the first half of the condition.
    ASSERT_TRUE(servidor.hasPendingConnections() || servidor.waitForNewConnection(2000));
    EXPECT_EQ(socket.peerPort(), servidor.serverPort());
    EXPECT_TRUE(dialogos_->shown.empty());
    FechaPorta(&socket);
    EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
}

// Checks that a port other than the configured one is found, left open and written back, and that
// a second search with the right port configured writes nothing.
TEST_F(EstacaoTest, DetectionFindsTheScaleOnTheThirdOfFivePortsAndRemembersIt)
{
    PtyPair pty[5];
    std::vector<std::pair<std::string, std::string>> mapa;
    mapa.reserve(5);
    for (int i = 0; i < 5; ++i)
        mapa.push_back({"COM" + std::to_string(i + 1), pty[i].slavePath()});
    mapeia(mapa);
    // Sent before the search starts, so the bytes are waiting when COM3 is opened; the other four
    // lines stay silent.
    pty[2].write("\x02  1.234kg\x03");

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.detectar_porta_serial = 1;
    p.PortaComunicacao = "COM9"; // configured, but not a port of this station
    // The number under which the found port has to be stored.
    p.id_parametro_balanca_item = 100;
    devices::SerialPort porta("ComPortBalanca");
    porta.setPort(p.PortaComunicacao);

    DetectaPortaBalanca(p, porta);
    EXPECT_TRUE(porta.connected());
    EXPECT_EQ(porta.port(), "COM3");
    EXPECT_EQ(porta.devicePath(), pty[2].slavePath());
    ASSERT_EQ(chamadas_.size(), 1u);
    EXPECT_EQ(chamadas_[0].item, db::Value(100));
    EXPECT_EQ(chamadas_[0].porta, "COM3");
    EXPECT_TRUE(dialogos_->shown.empty());

    // Found on the configured port: nothing is written back.
    p.PortaComunicacao = "COM3";
    // The port is closed again so that the connection comes from the second search, and the weight
    // is sent anew for it.
    porta.close();
    porta.setPort("COM3");
    pty[2].write("\x02  1.234kg\x03");
    DetectaPortaBalanca(p, porta);
    EXPECT_EQ(porta.port(), "COM3");
    // Still the single call of the first search, since found and configured port are both COM3.
    EXPECT_EQ(chamadas_.size(), 1u);
}

// The five ports exist and can be opened, but nothing is written to them: a port counts as found
// by its answer, not by being there.
TEST_F(EstacaoTest, DetectionWarnsWhenNoPortAnswers)
{
    PtyPair pty[5];
    std::vector<std::pair<std::string, std::string>> mapa;
    mapa.reserve(5);
    for (int i = 0; i < 5; ++i)
        mapa.push_back({"COM" + std::to_string(i + 1), pty[i].slavePath()});
    mapeia(mapa);

    TParametrizacaoPeriferico p;
    p.detectar_porta_serial = 1;
    p.PortaComunicacao = "COM2";
    devices::SerialPort porta("ComPortBalanca");
    porta.setPort("COM2");
    DetectaPortaBalanca(p, porta);
    // A failed search must not overwrite the stored port.
    EXPECT_TRUE(chamadas_.empty());
    ASSERT_EQ(dialogos_->shown.size(), 1u);
    EXPECT_EQ(dialogos_->shown[0].text, "Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                        "conectada na Estação de Trabalho!!");
    EXPECT_EQ(dialogos_->shown[0].type, ui::MsgType::Warning);

    // Detection switched off: nothing is probed.
    p.detectar_porta_serial = 0;
    // Closed beforehand, so an open port at the end could only come from a search that should not
    // have run.
    porta.close();
    DetectaPortaBalanca(p, porta);
    EXPECT_FALSE(porta.connected());
    EXPECT_EQ(dialogos_->shown.size(), 1u);
}

TEST_F(EstacaoTest, ProbeAndPortExistence)
{
    PtyPair pty;
    mapeia({{"COM1", pty.slavePath()}});
    EXPECT_TRUE(PortaSerialExiste("COM1"));
    EXPECT_TRUE(PortaSerialExiste("com1"));
    // COM12 is among the names that mapeia leaves without a device.
    EXPECT_FALSE(PortaSerialExiste("COM12"));
    EXPECT_FALSE(PortaSerialExiste(""));

    devices::SerialPort porta("ComPort3");
    // Filled with an old text to show that a probe of a missing port clears it, so a former answer
    // cannot be taken for a new one.
    std::string lido = "antigo";
    TestaPortaBalanca(porta, "COM12", lido);
    EXPECT_EQ(lido, "");
    // Sent ahead of the probe, which returns the bytes as they came, line end included.
    pty.write("ST,GS,+0012.34kg\r\n");
    TestaPortaBalanca(porta, "COM1", lido);
    EXPECT_EQ(lido, "ST,GS,+0012.34kg\r\n");
    EXPECT_TRUE(porta.connected()); // stays open on the tested name
}

// The mapping is kept between calls and read again once the file changed: rewritten whole by the
// settings dialog, edited in place to a text of the same length, or removed.
TEST_F(EstacaoTest, AChangedPortMappingIsSeenAtTheNextCall)
{
    mapeia({{"LPT1", "/dev/pts/71"}});
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), "/dev/pts/71");
    // The new path has the same length as the old one, so the file's size alone does not reveal
    // the change.
    mapeia({{"LPT1", "/dev/pts/72"}});
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), "/dev/pts/72");

    // Written a minute ago, so that the mapping is kept; then edited in place.
    const std::string arquivo = pasta_ + kArquivoMapaPortas;
    QFile f(QString::fromStdString(arquivo));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Qt sets the time only on an open file, which is why the file is opened first although
    // nothing is written.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    f.close();
    // Asked twice with no change in between: the answer must be the same whether the mapping was
    // just read or kept.
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), "/dev/pts/72");
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), "/dev/pts/72");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray texto = f.readAll();
    const auto onde = texto.indexOf("/dev/pts/72");
    ASSERT_GE(onde, 0);
    // "/dev/pts/72" has 11 characters, as has its replacement, so the size of the file stays the
    // same.
    texto.replace(onde, 11, "/dev/pts/73");
    // Reading moved the position to the end; without going back, the text would be appended
    // instead of written over the old one.
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(texto), texto.size());
    f.close();
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), "/dev/pts/73");

    ASSERT_TRUE(QFile::remove(QString::fromStdString(arquivo)));
    // Without a file the answer is that of a freshly made mapping, and not the last one read.
    EXPECT_EQ(MapaPortasEstacao().devicePath("LPT1"), devices::StationPorts().devicePath("LPT1"));
}

// Three blanks count as no name and must not reach the database; a real name goes there with the
// item's number.
TEST_F(EstacaoTest, PortIsStoredOnlyWhenNamed)
{
    TParametrizacaoPeriferico p;
    p.id_parametro_balanca_item = 55;
    GravaPortaSerialBalanca(p, "   ");
    EXPECT_TRUE(chamadas_.empty());
    GravaPortaSerialBalanca(p, "COM5");
    ASSERT_EQ(chamadas_.size(), 1u);
    EXPECT_EQ(chamadas_[0].item, db::Value(55));
    EXPECT_EQ(chamadas_[0].porta, "COM5");
}

// Station files edited by hand: a line that cannot be read is skipped (with a warning naming the
// file and the line) and the routines answer from the rest, without throwing.
TEST_F(EstacaoTest, MalformedStationFilesAreReadWithoutTheirBadLines)
{
    PtyPair pty;
    // The readable line comes after the bad ones in the cases below, so it is reached only if
    // reading goes on past them.
    const std::string com1 = "COM1=" + pty.slavePath() + "\n";
    // The first two cases spoil the mapping file, the last one the file of stored settings. There
    // COM9 stands under a nameless section and must not reach the reader, whose own section says
    // COM1.
    const struct {
        const char* nome;
        std::string portas; // PORTAS.INI
        std::string port;   // PORT.INI
    } cases[] = {
        {"bracket in a port name", "[PORTAS]\nCOM[1=/dev/ttyS0\n" + com1, ""},
        {"key without a name", "[PORTAS]\n=x\n" + com1, ""},
        {"section without a name", "[PORTAS]\n" + com1, "[]\nPort=COM9\n[ComPortLeitor]\nPort=COM1\n"},
    };
    // Writes the text as it stands, which mapeia cannot do for malformed lines. The lambda has to
    // return nothing, because a failed ASSERT_TRUE leaves it by a plain return, and the file is
    // closed on leaving, before a routine reads it.
    auto grava = [&](const char* arquivo, const std::string& texto) {
        QFile f(QString::fromStdString(pasta_ + arquivo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.data(), qint64(texto.size()));
    };
    for (const auto& c : cases) {
        // Adds the case's name to failures reported inside the loop.
        SCOPED_TRACE(c.nome);
        grava(kArquivoMapaPortas, c.portas);
        grava(kArquivoPortasSeriais, c.port);
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.PortaComunicacao = "COM1";
        p.PortaComunicacaoLeitor = "COM1";
        bool existe = false;
        EXPECT_NO_THROW(existe = PortaSerialExiste("COM1"));
        EXPECT_TRUE(existe);
        devices::SerialPort balanca("ComPortBalanca");
        bool aberta = false;
        EXPECT_NO_THROW(aberta = AbrePortaBalanca(&balanca, p));
        EXPECT_TRUE(aberta);
        // Frees the pseudo-terminal before the reader opens it under the same name.
        EXPECT_NO_THROW(FechaPorta(&balanca));
        devices::SerialPort leitor("ComPortLeitor");
        EXPECT_NO_THROW(aberta = AbrePortaLeitor(&leitor, nullptr, TParametrizacaoPeriferico{}));
        EXPECT_TRUE(aberta);
        EXPECT_EQ(leitor.port(), "COM1");
        EXPECT_NO_THROW(FechaPorta(&leitor));
        EXPECT_TRUE(dialogos_->shown.empty());
    }
}

// Waits through the event loop, a bounded time of its own whatever limit the routine asks for,
// and remembers the limits asked; or, with esgotado, finds the time up at once.
class EsperaDeTeste : public devices::Waiter {
public:
    // The list is held by reference, so it must outlive the waiter; in return the test can still
    // read it after the waiter is replaced.
    EsperaDeTeste(std::vector<std::chrono::milliseconds>& pedidos, bool esgotado)
        : pedidos_(pedidos), esgotado_(esgotado)
    {}
    bool waitFor(const std::function<bool()>& pronto, std::chrono::milliseconds limite) override
    {
        pedidos_.push_back(limite);
        // The condition is asked once without running the event loop, so a connection still in
        // progress counts as not made in time.
        if (esgotado_)
            return pronto();
        // Ten seconds instead of the requested limit; the call returns earlier when the condition
        // comes true.
        return devices::EventLoopWaiter().waitFor(pronto, std::chrono::seconds(10));
    }

private:
    std::vector<std::chrono::milliseconds>& pedidos_;
    bool esgotado_;
};

// A network scale that cannot be reached (nothing listens on its port, its name does not
// resolve, or it does not answer in time) gives the warning with the address, the port and the
// error, and leaves the socket closed.
TEST_F(EstacaoTest, UnreachableNetworkScaleWarnsWithAddressPortAndError)
{
    // Accepts connections, so in the last case only the waiter's answer makes the attempt fail.
    QTcpServer ouvindo;
    ASSERT_TRUE(ouvindo.listen(QHostAddress::LocalHost, 0));
    QTcpServer fechado;
    ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost, 0));
    // A port number just released: the system handed it out as free, and after the close nothing
    // listens on it, so a connection is refused.
    const std::uint16_t portaFechada = fechado.serverPort();
    fechado.close();
    const struct {
        const char* nome;
        std::string ip;
        std::uint16_t porta;
        bool esgotado;
        const char* erro; // the error text, in the system's words
    } cases[] = {
        {"closed port", "127.0.0.1", portaFechada, false, "Conexão recusada pelo equipamento."},
        {"unknown host", "balanca.invalid", 4001, false, "Endereço não encontrado."},
        {"no answer in time", "127.0.0.1", ouvindo.serverPort(), true, "Tempo esgotado aguardando a conexão."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // A new list for each case, so the check below counts the waits of this attempt alone.
        std::vector<std::chrono::milliseconds> pedidos;
        auto anterior = devices::setWaiter(std::make_unique<EsperaDeTeste>(pedidos, c.esgotado));
        // The cases share the fixture's dialogs; the box of the previous one would upset the
        // count.
        dialogos_->shown.clear();
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.balancaComunicacao = "I";
        p.balancaIP = c.ip;
        p.balancaIpPorta = c.porta;
        QTcpSocket socket;
        EXPECT_FALSE(AbrePortaBalanca(&socket, p));
        // Put back before the first ASSERT, which could leave the test early with a waiter still
        // pointing at the local list.
        devices::setWaiter(std::move(anterior));

        // One wait exactly, with the routine's own limit, even though the waiter used a different
        // time.
        EXPECT_EQ(pedidos, std::vector<std::chrono::milliseconds>{kEsperaConexaoBalanca});
        ASSERT_EQ(dialogos_->shown.size(), 1u);
        EXPECT_EQ(dialogos_->shown[0].caption, ".:: Advertência ::.");
        EXPECT_EQ(dialogos_->shown[0].type, ui::MsgType::Warning);
        // In the second case this gives "balanca.invalid:4001" between the quotes, followed by a
        // carriage return.
        const std::string inicio =
            "Não foi possível abrir a porta de comunicação \"" + c.ip + ":" + std::to_string(c.porta) + "\"\r";
        const std::string& texto = dialogos_->shown[0].text;
        // Has to hold before the next step, since substr throws when the text is shorter than the
        // expected beginning.
        ASSERT_EQ(texto.rfind(inicio, 0), 0u) << texto;
        EXPECT_EQ(texto.substr(inicio.size()), c.erro);
        // After a failure, also one by time, the attempt must be ended and not go on in the
        // background.
        EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
    }
}

} // namespace
