/*
 * Loads a station's peripheral settings from the database and uses them to open, configure, probe
 * and close its scale and reader ports. CarregaParametrizacaoPeriferico fills one
 * TParametrizacaoPeriferico, which the open and detection routines then take read-only, so it has
 * to be loaded first. Port names such as "COM3" become devices through the mapping from
 * MapaPortasEstacao, whose mutex-guarded cache is the state kept here between calls. A serial
 * port's own settings travel through a file in the work folder: FechaPorta writes it before
 * closing, and the open routines read it back when Parametrizado is false. An unreadable mapping
 * becomes an OperatorError, which some routines turn into a false result and others pass on.
 */
#include "common/RotinasPeriferico.h"

#include "common/Rotinas.h"
#include "platform/db/query.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_setup.h"
#include "platform/devices/waiter.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"

#include <QAbstractSocket>
#include <QString>

#include <initializer_list>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <time.h>

namespace kovra {

namespace {

const char* const kAdvertencia = ".:: Advertência ::.";

void advertencia(const std::string& texto)
{
    ui::Message m;
    m.type = ui::MsgType::Warning;
    m.caption = kAdvertencia;
    m.text = texto;
    m.buttons = {ui::mrOk};
    ui::dialogs().message(m);
}

std::string maiusculas(const std::string& s) { return text::upper(s); }

// Port names are kept in upper case ("com1" is "COM1"); a device path keeps its case.
std::string nomePorta(const std::string& s) { return (!s.empty() && s.front() == '/') ? s : maiusculas(s); }

// Cuts by character, not by byte: the columns it reads may hold accented letters that take two
// bytes in UTF-8, and a plain front() would keep half of one. An empty text stays empty.
std::string primeiroCaractere(const std::string& s)
{
    if (s.empty())
        return s;
    const QString q = QString::fromStdString(s);
    // QString counts UTF-16 units, so a character above U+FFFF takes two. Cutting after the first
    // would leave a lone surrogate that has no valid UTF-8 form.
    const int len = q.at(0).isHighSurrogate() && q.size() > 1 ? 2 : 1;
    return q.left(len).toStdString();
}

std::string pastaComBarra(std::string pasta)
{
    // An empty folder stays empty: adding the slash there would turn a relative file name into one
    // at the root of the file system.
    if (!pasta.empty() && pasta.back() != '/')
        pasta += '/';
    return pasta;
}

// Shared by the scale and the reader, which both call it after FechaPorta, so the values are set
// on a closed port and take effect at the open that follows. The baud rate is not set here,
// because the two callers accept different sets of rates.
void aplicaLinha(devices::SerialPort& porta, int bitsDados, double bitsParada, TParidadePeriferico paridade,
                 TControleFluxo fluxo)
{
    // A count outside 5 to 8, such as the 0 of an unfilled column, leaves the port's present value
    // in place.
    if (bitsDados >= 5 && bitsDados <= 8)
        porta.setDataBits(bitsDados);
    // Unlike the data bits, this is set for any input: 1 gives One, 1.5 gives OneAndHalf, and
    // everything else, 0 included, gives Two. The exact comparison works because 1 and 1.5 have
    // exact binary forms.
    porta.setStopBits(bitsParada == 1     ? devices::StopBits::One
                      : bitsParada == 1.5 ? devices::StopBits::OneAndHalf
                                          : devices::StopBits::Two);
    switch (paridade) {
    case ppNenhum:
        porta.setParity(devices::Parity::None);
        break;
    case ppPar:
        porta.setParity(devices::Parity::Even);
        break;
    case ppImpar:
        porta.setParity(devices::Parity::Odd);
        break;
    case ppMarca:
        porta.setParity(devices::Parity::Mark);
        break;
    // Takes ppEspaco, the value ParidadeDoTexto gives for a text it does not recognise.
    default:
        porta.setParity(devices::Parity::Space);
        break;
    }
    switch (fluxo) {
    case cfHardware:
        porta.setFlowControl(devices::FlowControl::Hardware);
        break;
    case cfSoftware:
        porta.setFlowControl(devices::FlowControl::Software);
        break;
    default:
        porta.setFlowControl(devices::FlowControl::None);
        break;
    }
}

bool umDe(int valor, std::initializer_list<int> lista)
{
    for (int v : lista)
        if (v == valor)
            return true;
    return false;
}

// Start and stop strings go to the device as Windows-1252 bytes.
QByteArray bytesDispositivo(const std::string& s) { return QString::fromStdString(s).toLatin1(); }

} // namespace

// Maps the parity names stored in the database, without regard to case. A text outside the four
// names tested, an empty one included, ends as ppEspaco, so a new parity name needs its own test
// before the last return.
TParidadePeriferico ParidadeDoTexto(const std::string& texto)
{
    const std::string t = maiusculas(texto);
    if (t == "NENHUM")
        return ppNenhum;
    if (t == "PAR")
        return ppPar;
    if (t == "ÍMPAR")
        return ppImpar;
    if (t == "MARCA")
        return ppMarca;
    return ppEspaco;
}

// A text that names none of the three modes returns atual unchanged, so the caller decides what an
// empty or unknown column means.
TControleFluxo ControleFluxoDoTexto(const std::string& texto, TControleFluxo atual)
{
    const std::string t = maiusculas(texto);
    if (t == "NENHUM")
        return cfNenhum;
    if (t == "HARDWARE")
        return cfHardware;
    if (t == "SOFTWARE")
        return cfSoftware;
    return atual;
}

// Builds the statement that carrega runs. Columns wrapped in NVL(PBI.x, P.x) take the value of the
// scale item and fall back to the station's when the item has none, while the readers' columns
// come from the station row alone. The left joins keep a station that has no item or no scale
// model; ROTINA is then 'G' and TAMANHO_BUFFER 0. The aliases are the names carrega looks up, so
// the two must change together.
std::vector<std::string> SqlParametrizacaoPeriferico(bool comItem)
{
    std::vector<std::string> sql = {
        "SELECT /*ROTINASBALANCA*/",
        "       NVL(PBI.ARMAZENA_BUFFER, P.ARMAZENA_BUFFER) ARMAZENA_BUFFER,",
        "       NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,",
        "       NVL(PBI.BITS_PARADA, P.BITS_PARADA) BITS_PARADA,",
        "       NVL(PBI.BITS_SEGUNDOS, P.BITS_SEGUNDOS) BITS_SEGUNDOS,",
        "       NVL(PBI.CARACTER_ESTAB, P.CARACTER_ESTAB) CARACTER_ESTAB,",
        "       NVL(PBI.CARACTER_ZERADA, P.CARACTER_ZERADA) CARACTER_ZERADA,",
        "       NVL(PBI.CASAS_DECIMAIS_ARREDONDA_PESO, P.CASAS_DECIMAIS_ARREDONDA_PESO) CASAS_DECIMAIS_ARREDONDA_PESO,",
        "       NVL(PBI.CONTROLE_FLUXO, P.CONTROLE_FLUXO) CONTROLE_FLUXO,",
        "       NVL(PBI.FIM_STRING, P.FIM_STRING) FIM_STRING,",
        "       NVL(PBI.INICIO_STRING, P.INICIO_STRING) INICIO_STRING,",
        "       NVL(PBI.INTERVALO_PESO, P.INTERVALO_PESO) INTERVALO_PESO,",
        "       NVL(PBI.MASCARA_STRING_PESO, P.MASCARA_STRING_PESO) MASCARA_STRING_PESO,",
        "       NVL(PBI.NUMERO_DECIMAIS, P.NUMERO_DECIMAIS) NUMERO_DECIMAIS,",
        "       NVL(PBI.PARIDADE, P.PARIDADE) PARIDADE,",
        "       NVL(PBI.PORTA, P.PORTA) PORTA,",
        "       NVL(PBI.POSICOES_ESTAB, P.POSICOES_ESTAB) POSICOES_ESTAB,",
        "       NVL(PBI.POSICOES_PESO, P.POSICOES_PESO) POSICOES_PESO,",
        "       NVL(PBI.QUANTIDADE_VERIFICACAO_PESO, P.QUANTIDADE_VERIFICACAO_PESO) QUANTIDADE_VERIFICACAO_PESO,",
        "       NVL(PBI.SLEEP, P.SLEEP) SLEEP,",
        "       NVL(PBI.TAMANHO_STRING, P.TAMANHO_STRING) TAMANHO_STRING,",
        "       NVL(PBI.UTILIZA_ESTABILIZACAO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCA) UTILIZA_ESTABILIZACAO_BALANCA,",
        "       NVL(PBI.VARIACAO_VERIFICACAO_PESO, P.VARIACAO_VERIFICACAO_PESO) VARIACAO_VERIFICACAO_PESO,",
        "       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,",
        "       NVL(B.ROTINA, 'G') ROTINA,",
        "       NVL(PBI.TAMANHO_BUFFER, 0) TAMANHO_BUFFER,",
        "       NVL(PBI.FORMA_ENVIO_PESO, B.FORMA_ENVIO_PESO) FORMA_ENVIO_PESO,",
        "       NVL(PBI.POSICAO_INICIO_SEQ_PESAGEM, B.POSICAO_INICIO_SEQ_PESAGEM) POSICAO_INICIO_SEQ_PESAGEM,",
        "       NVL(PBI.TAMANHO_SEQ_PESAGEM, B.TAMANHO_SEQ_PESAGEM) TAMANHO_SEQ_PESAGEM,",
        "       PBI.COMANDO_LEITURA_BALANCA, PBI.PROTOCOLO_CAPTURA_PESO, PBI.COMUNICACAO,",
        "       PBI.ID_PARAMETRO_BALANCA_ITEM, PBI.DETECTAR_PORTA_SERIAL, PBI.IP, PBI.IP_PORTA,",
        "       P.ID_PARAMETRO_BALANCA, P.UTILIZA_ESTABILIZACAO_BALANCAO,",
        "       P.PORTA_LEITOR, P.TIPO_LEITOR, P.STRING_INICIO_LEITOR, P.STRING_FIM_LEITOR,",
        "       P.BITS_SEGUNDOS_LEITOR, P.BITS_DADOS_LEITOR, P.BITS_PARADA_LEITOR, P.PARIDADE_LEITOR,",
        "       P.CONTROLE_FLUXO_LEITOR, P.ENVIAR_FEEDBACK_LEITOR_SERIAL,",
        "       P.ATIVA_LEITOR_2, P.PORTA_LEITOR_2, P.TIPO_LEITOR_2, P.STRING_INICIO_LEITOR_2, P.STRING_FIM_LEITOR_2,",
        "       P.BITS_SEGUNDOS_LEITOR_2, P.BITS_DADOS_LEITOR_2, P.BITS_PARADA_LEITOR_2, P.PARIDADE_LEITOR_2,",
        "       P.CONTROLE_FLUXO_LEITOR_2, P.ENV_FEEDBACK_LEITOR_SERIAL_2, P.TAMANHO_STRING_LEITOR_2,",
        "       P.PORTA_LEITOR_PH, P.TIPO_LEITOR_PH, P.BITS_SEGUNDOS_LEITOR_PH, P.BITS_DADOS_LEITOR_PH,",
        "       P.BITS_PARADA_LEITOR_PH, P.PARIDADE_LEITOR_PH, P.CONTROLE_FLUXO_LEITOR_PH, P.UTILIZA_LEITOR_PH,",
        "       P.STRING_INICIO_LEITOR_PH, P.STRING_FIM_LEITOR_PH, P.TAMANHO_MEDICAO_PH, P.POSICAO_INICIO_MEDICAO_PH,",
        "       P.NUMERO_DECIMAIS_MEDICAO_PH, P.TAMANHO_STRING_LEITOR_PH,",
        "       P.USA_SPOOL_IMPRESSAO_ETIQUETA, P.TERMINAL_SEM_PORTA_SERIAL, P.UTILIZA_RFID,",
        "       P.EQUIP_CLAS_UTILIZA, P.EQUIP_CLAS_CONFIRMACAO_AUTO, P.EQUIP_CLAS_CARC_INI_STR, P.EQUIP_CLAS_CARC_FIM_STR,",
        "       P.EQUIP_CLAS_PORTA, P.EQUIP_CLAS_BITS_SEGUNDOS, P.EQUIP_CLAS_BITS_DADOS, P.EQUIP_CLAS_BITS_PARADA,",
        "       P.EQUIP_CLAS_PARIDADE, P.EQUIP_CLAS_CONTROLE_FLUXO,",
        "       P.EQUIP_CLAS_INICIO_TOUCINHO, P.EQUIP_CLAS_TAMANHO_TOUCINHO, P.EQUIP_CLAS_INICIO_LOMBO,",
        "       P.EQUIP_CLAS_TAMANHO_LOMBO, P.EQUIP_CLAS_INICIO_PCM, P.EQUIP_CLAS_TAMANHO_PCM,",
        "       P.TROCAR_PROD_BALANCA_ZERADA, P.PORTA_IMPRESSORA_1, P.PORTA_IMPRESSORA_2, P.TERMINAL_DIF",
        "  FROM KOVRA_PCP.PARAMETRO_BALANCA P",
        "  LEFT JOIN KOVRA_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA",
        "  LEFT JOIN KOVRA_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA",
        " WHERE P.ESTACAO = :NOME_ESTACAO",
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    };
    // With an item, the condition on PBI also drops stations without that item, so the result can
    // be empty. Without one, NVL(PBI.PADRAO, 1) = 1 keeps the default item as well as a row that
    // has no item. The comparison of :ITEM_BALANCA with itself keeps the parameter present in both
    // forms, so the caller binds the same three; it must not be null, because in SQL null = null
    // does not hold and no row would match.
    if (comItem)
        sql.push_back("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA");
    else
        sql.push_back("   AND NVL(PBI.PADRAO, 1) = 1 AND :ITEM_BALANCA = :ITEM_BALANCA");
    return sql;
}

namespace {

// The fields of one barcode or pH reader's line, filled alike from the columns of its suffix.
struct CamposLeitor {
    // Appended to each column name of the reader: empty, "_2" or "_PH".
    const char* sufixo;
    // Pointers to members rather than to data: they name a field of the type, and carrega applies
    // them to the object it is filling with p.*.
    std::string TParametrizacaoPeriferico::*porta;
    std::string TParametrizacaoPeriferico::*tipo;
    std::string TParametrizacaoPeriferico::*inicio;
    std::string TParametrizacaoPeriferico::*fim;
    std::int32_t TParametrizacaoPeriferico::*bitsSegundos;
    std::int32_t TParametrizacaoPeriferico::*bitsDados;
    double TParametrizacaoPeriferico::*bitsParada;
    TParidadePeriferico TParametrizacaoPeriferico::*paridade;
    TControleFluxo TParametrizacaoPeriferico::*fluxo;
};

using P = TParametrizacaoPeriferico;
// The entries follow the member order of CamposLeitor. The first four pointers share one type, as
// do the two integer ones, so swapped fields would still compile and silently load one column into
// another's place.
const CamposLeitor kLeitores[] = {
    {"", &P::PortaComunicacaoLeitor, &P::TipoLeitor, &P::StringInicioLeitor, &P::StringFimLeitor,
     &P::BitsSegundosLeitor, &P::BitsDadosLeitor, &P::BitsParadaLeitor, &P::ParidadeLeitor, &P::ControleFluxoLeitor},
    {"_2", &P::PortaComunicacaoLeitor2, &P::TipoLeitor2, &P::StringInicioLeitor2, &P::StringFimLeitor2,
     &P::BitsSegundosLeitor2, &P::BitsDadosLeitor2, &P::BitsParadaLeitor2, &P::ParidadeLeitor2,
     &P::ControleFluxoLeitor2},
    {"_PH", &P::PortaComunicacaoLeitorPH, &P::TipoLeitorPH, &P::StringInicioLeitorPH, &P::StringFimLeitorPH,
     &P::BitsSegundosLeitorPH, &P::BitsDadosLeitorPH, &P::BitsParadaLeitorPH, &P::ParidadeLeitorPH,
     &P::ControleFluxoLeitorPH},
};

// Common body of both CarregaParametrizacaoPeriferico overloads. It resets p before the query
// runs, so nothing of an earlier station survives: when no row matches, p holds its reset values,
// and when the query throws, the former settings are gone too. Only the first row of the result is
// used.
void carrega(int codigoEmpresa, const std::string& nomeEstacao, int itemBalanca, bool comItem,
             TParametrizacaoPeriferico& p)
{
    p = TParametrizacaoPeriferico{}; // reset values, both stability flags at 1

    db::Query q(db::kDataBase);
    q.setSql(SqlParametrizacaoPeriferico(comItem));
    q.paramByName("NOME_ESTACAO").setAsString(nomeEstacao);
    q.paramByName("CODIGO_EMPRESA").setAsInteger(codigoEmpresa);
    // The form without an item still carries this parameter, compared with itself, and needs some
    // value that is not null; 0 serves.
    q.paramByName("ITEM_BALANCA").setAsInteger(comItem ? itemBalanca : 0);
    q.open();
    if (q.isEmpty())
        return;
    q.first();

    auto texto = [&](const std::string& c) { return q.fieldByName(c).asString(); };
    auto inteiro = [&](const std::string& c) { return static_cast<std::int32_t>(q.fieldByName(c).asInteger()); };
    // Narrows without a range check, so the columns read through it have to stay within -32768 to
    // 32767.
    auto curto = [&](const std::string& c) { return static_cast<std::int16_t>(q.fieldByName(c).asInteger()); };
    auto real = [&](const std::string& c) { return q.fieldByName(c).asFloat(); };
    // Goes through an integer on the way to double, so the result is a whole number. Columns that
    // may hold a fraction, such as stop bits of 1.5, need real instead.
    auto inteiroReal = [&](const std::string& c) { return static_cast<double>(q.fieldByName(c).asInteger()); };
    auto paridade = [&](const std::string& c) { return ParidadeDoTexto(texto(c)); };
    auto fluxo = [&](const std::string& c) { return ControleFluxoDoTexto(texto(c)); };

    // Set only once a row is there. The open routines test it to choose between these settings and
    // those of the station file.
    p.Parametrizado = true;
    // Flags turned into bool here are true for exactly 1; any other number counts as off. Those
    // kept as integers pass their value on as it is.
    p.ArmazenaBuffer = inteiro("ARMAZENA_BUFFER") == 1;
    p.Balanca = maiusculas(texto("NOME_MODELO_BALANCA"));
    p.TipoRotinaBalanca = maiusculas(texto("ROTINA"));
    p.PortaComunicacao = nomePorta(texto("PORTA"));
    p.TempoEspera = inteiro("SLEEP");
    p.CaracterEstab = primeiroCaractere(texto("CARACTER_ESTAB"));
    p.CaracterOsc = primeiroCaractere(texto("CARACTER_ZERADA"));
    p.MascaraStringPeso = texto("MASCARA_STRING_PESO");
    p.UtilizaEstabilizacaoBalanca = inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    p.UtilizaEstabilizacaoBalancao = inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    p.TamanhoBuffer = inteiro("TAMANHO_BUFFER");
    p.TamanhoString = inteiro("TAMANHO_STRING");
    p.NumeroDecimais = inteiro("NUMERO_DECIMAIS");
    // The scale's start and stop marks are read as numbers, whereas the readers' marks below are
    // read as text.
    p.CaracterInicio = inteiro("INICIO_STRING");
    p.CaracterFim = inteiro("FIM_STRING");
    p.PosicoesInicioPeso = inteiro("POSICOES_PESO");
    p.PosicoesInicioEstab = inteiro("POSICOES_ESTAB");
    p.QuantidadeVerificacaoPeso = inteiro("QUANTIDADE_VERIFICACAO_PESO");
    p.VariacaoVerificacaoPeso = inteiroReal("VARIACAO_VERIFICACAO_PESO");
    p.BitsSegundos = inteiro("BITS_SEGUNDOS");
    p.BitsDados = inteiro("BITS_DADOS");
    p.BitsParada = real("BITS_PARADA");
    p.Paridade = paridade("PARIDADE");
    p.ControleFluxo = fluxo("CONTROLE_FLUXO");
    p.IntervaloPeso = inteiro("INTERVALO_PESO");
    // The three readers' line settings: columns "<name>_LEITOR" + "", "_2" or "_PH".
    for (const CamposLeitor& l : kLeitores) {
        // Puts the suffix after the whole name: "PORTA_LEITOR" gives "PORTA_LEITOR",
        // "PORTA_LEITOR_2" and "PORTA_LEITOR_PH" on the three rounds. A column has to follow this
        // pattern for all three readers to be loaded in this loop.
        auto coluna = [&](const char* nome) { return std::string(nome) + l.sufixo; };
        p.*l.porta = nomePorta(texto(coluna("PORTA_LEITOR")));
        p.*l.tipo = texto(coluna("TIPO_LEITOR"));
        p.*l.inicio = texto(coluna("STRING_INICIO_LEITOR"));
        p.*l.fim = texto(coluna("STRING_FIM_LEITOR"));
        p.*l.bitsSegundos = inteiro(coluna("BITS_SEGUNDOS_LEITOR"));
        p.*l.bitsDados = inteiro(coluna("BITS_DADOS_LEITOR"));
        p.*l.bitsParada = real(coluna("BITS_PARADA_LEITOR"));
        p.*l.paridade = paridade(coluna("PARIDADE_LEITOR"));
        p.*l.fluxo = fluxo(coluna("CONTROLE_FLUXO_LEITOR"));
    }
    // Read outside the loop because the names do not fit its pattern: the second reader's column
    // begins with ENV_ instead of ENVIAR_, and the pH reader has none.
    p.EnviarFeedBackLeitorSerial = inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    p.FormaEnvioPeso = inteiro("FORMA_ENVIO_PESO");
    p.PosicaoInicioIndicadorPesagem = inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    p.TamanhoIndicadorPesagem = inteiro("TAMANHO_SEQ_PESAGEM");
    p.AtivaLeitor2 = inteiro("ATIVA_LEITOR_2");
    p.EnviarFeedBackLeitorSerial2 = inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");
    p.TerminalPossuiLeitorPH = inteiro("UTILIZA_LEITOR_PH");
    p.TamanhoMedicaoPH = inteiro("TAMANHO_MEDICAO_PH");
    p.PosicaoInicioMedicaoPH = inteiro("POSICAO_INICIO_MEDICAO_PH");
    p.NumeroDecimaisMedicaoPH = inteiro("NUMERO_DECIMAIS_MEDICAO_PH");
    p.UsaSpoolImpressaoEtiqueta = inteiro("USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    p.TerminalSemPortaSerial = inteiro("TERMINAL_SEM_PORTA_SERIAL");
    p.utilizaRFID = inteiro("UTILIZA_RFID");
    p.EquipClasConfirmacaoAuto = inteiro("EQUIP_CLAS_CONFIRMACAO_AUTO") == 1;
    p.EquipClasCarcIniStr = texto("EQUIP_CLAS_CARC_INI_STR");
    p.EquipClasCarcFimStr = texto("EQUIP_CLAS_CARC_FIM_STR");
    p.EquipClasPortaComunicacao = nomePorta(texto("EQUIP_CLAS_PORTA"));
    p.EquipClasBitsSegundos = inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    p.EquipClasBitsDados = inteiro("EQUIP_CLAS_BITS_DADOS");
    p.EquipClasBitsParada = inteiroReal("EQUIP_CLAS_BITS_PARADA");
    p.EquipClasParidade = paridade("EQUIP_CLAS_PARIDADE");
    p.EquipClasControleFluxo = fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
    p.PosicaoInicialToucinho = curto("EQUIP_CLAS_INICIO_TOUCINHO");
    p.TamanhoToucinho = curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    p.PosicaoInicialLombo = curto("EQUIP_CLAS_INICIO_LOMBO");
    p.TamanhoLombo = curto("EQUIP_CLAS_TAMANHO_LOMBO");
    p.PosicaoCarneMagra = curto("EQUIP_CLAS_INICIO_PCM");
    p.TamanhoCarneMagra = curto("EQUIP_CLAS_TAMANHO_PCM");
    p.ComandoLeituraPrix = curto("COMANDO_LEITURA_BALANCA");
    p.protocoloBalancaPrix = curto("PROTOCOLO_CAPTURA_PESO");
    p.trocarProdBalancaZerada = curto("TROCAR_PROD_BALANCA_ZERADA");
    p.protocoloCapturaPeso = curto("PROTOCOLO_CAPTURA_PESO");
    // Kept as stored, without the upper-casing that nomePorta gives the scale and reader ports.
    p.portaImpressora1 = texto("PORTA_IMPRESSORA_1");
    p.portaImpressora2 = texto("PORTA_IMPRESSORA_2");
    p.balancaComunicacao = texto("COMUNICACAO");
    p.balancaIP = texto("IP");
    const std::int64_t ipPorta = q.fieldByName("IP_PORTA").asInteger();
    // Checked before the cast, since a plain conversion to 16 bits would turn 70000 into 4464, a
    // valid but wrong port. Out-of-range values become 0, which AbrePortaBalanca treats as not
    // informed.
    p.balancaIpPorta = (ipPorta > 0 && ipPorta <= 65535) ? static_cast<std::uint16_t>(ipPorta) : 0;
    p.terminalDIF = curto("TERMINAL_DIF");
    p.detectar_porta_serial = curto("DETECTAR_PORTA_SERIAL");
    // The two ids keep the database value as it came instead of becoming integers, so
    // GravaPortaSerialBalanca can send the item's id back with a matching type.
    p.id_parametro_balanca_item = q.fieldByName("ID_PARAMETRO_BALANCA_ITEM").value();
    p.id_parametro_balanca = q.fieldByName("ID_PARAMETRO_BALANCA").value();
}

} // namespace

// Loads the station with its default scale item, or with no item when it has none.
void CarregaParametrizacaoPeriferico(int codigoEmpresa, const std::string& nomeEstacao,
                                     TParametrizacaoPeriferico& parametros)
{
    carrega(codigoEmpresa, nomeEstacao, 0, false, parametros);
}

// Loads the station with the scale item of that id; an id that does not belong to the station
// leaves the reset values.
void CarregaParametrizacaoPeriferico(int codigoEmpresa, const std::string& nomeEstacao, int itemBalanca,
                                     TParametrizacaoPeriferico& parametros)
{
    carrega(codigoEmpresa, nomeEstacao, itemBalanca, true, parametros);
}

namespace {

// What tells one version of a file from another: its identity, size and times (a missing file is a
// version of its own).
struct VersaoArquivo {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inode = 0;
    off_t tamanho = 0;
    timespec modificado{};
    // The status-change time, which also moves when a tool sets the modification time back, so a
    // replaced content of equal size is still noticed.
    timespec alterado{};

    // A stat that fails for whatever reason counts as a missing file. Symbolic links are followed,
    // so the version is that of the file they lead to.
    static VersaoArquivo de(const std::string& caminho)
    {
        VersaoArquivo v;
        struct stat st {};
        if (::stat(caminho.c_str(), &st) != 0)
            return v;
        v.existe = true;
        v.dispositivo = st.st_dev;
        v.inode = st.st_ino;
        v.tamanho = st.st_size;
        v.modificado = st.st_mtim;
        v.alterado = st.st_ctim;
        return v;
    }
    // Written long enough ago that a later write shows in its times.
    bool assentado() const
    {
        timespec agora{};
        ::clock_gettime(CLOCK_REALTIME, &agora);
        // Compares whole seconds, so a difference of 2 means that more than one second has passed:
        // written at 10.9 and asked at 12.0 gives 12 - 10 = 2 after 1.1 seconds. A missing file
        // has no write to wait for and is settled at once; a modification time in the future is
        // not settled.
        return !existe || agora.tv_sec - modificado.tv_sec >= 2;
    }
    bool operator==(const VersaoArquivo& o) const
    {
        // Two missing files compare equal because de leaves their other fields at the defaults,
        // which lets the mapping of an absent file be cached too.
        return existe == o.existe && dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
               modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
               alterado.tv_sec == o.alterado.tv_sec && alterado.tv_nsec == o.alterado.tv_nsec;
    }
};

// The station's port mapping as last read, per file: read again only when the file changed.
struct MapaLido {
    VersaoArquivo versao;
    devices::StationPorts mapa;
};

} // namespace

// Returns a copy of the station's port mapping, read from its file in the work folder or taken
// from the cache when the file's version is the same as at the last reading. It may be called from
// several threads. Throws OperatorError when the folder is not usable or the file cannot be
// loaded.
devices::StationPorts MapaPortasEstacao()
{
    const std::string arquivo = RetornaPastaTrabalho() + kArquivoMapaPortas;
    // Never destroyed: a label job may still ask for it while the program ends.
    static auto* lock = new std::mutex;
    static auto* lidos = new std::map<std::string, MapaLido>;
    // Taken before the file is read, so that a change made during the reading shows up in the
    // comparison below.
    const VersaoArquivo versao = VersaoArquivo::de(arquivo);
    {
        // The lock covers the map and not the file reading, so two threads may both load the file;
        // each gets its own result, and the later one replaces the entry.
        std::lock_guard g(*lock);
        auto it = lidos->find(arquivo);
        if (it != lidos->end() && it->second.versao == versao)
            return it->second.mapa;
    }
    devices::StationPorts mapa;
    try {
        mapa = devices::StationPorts::load(arquivo);
    } catch (const std::runtime_error& e) {
        // Callers then have one type to expect for a bad mapping. Nothing is stored in this case,
        // so the next call tries the file again.
        throw OperatorError(e.what());
    }
    // Kept only when the file did not change while it was read, and was last written more than a
    // second ago: a write within the same tick of the file system's clock would leave its times as
    // they were.
    if (VersaoArquivo::de(arquivo) == versao && versao.assentado()) {
        std::lock_guard g(*lock);
        (*lidos)[arquivo] = MapaLido{versao, mapa};
    }
    return mapa;
}

// Tells whether the name has an entry in the station's mapping and the device behind it is there
// now; a name without an entry gives false. It does not open the port, so one that is in use may
// still count as existing, and the open can fail afterwards. An unreadable mapping throws
// OperatorError.
bool PortaSerialExiste(const std::string& nomePorta)
{
    const auto caminho = MapaPortasEstacao().devicePath(nomePorta);
    return caminho && devices::serialDeviceExists(*caminho);
}

// Stores the serial port's current settings in the given folder, or in the work folder when pasta
// is empty or only blanks. A null pointer or an object that is not a SerialPort, such as a socket,
// is passed over. Finding the work folder happens inside the try as well, so its OperatorError
// does not reach the caller either.
void GravaConfiguracaoPorta(QObject* porta, const std::string& pasta, const std::string& arquivo)
{
    try {
        auto* serial = qobject_cast<devices::SerialPort*>(porta);
        if (!serial)
            return;
        const std::string destino = RemoveEspacos(pasta).empty() ? RetornaPastaTrabalho() : pastaComBarra(pasta);
        serial->storeSettings(destino + arquivo);
    } catch (...) {
        // the stored settings are a convenience for the next start; a failure changes nothing
    }
}

// Closes the port, lets the operator choose settings, and opens it again. One copy of the mapping
// serves the dialog, the check and the open, so a file edited meanwhile cannot make them disagree.
// The result tells whether the port is open at the end, not whether anything was changed.
bool ConfiguraPortaSerial(devices::SerialPort& porta)
{
    const devices::StationPorts mapa = MapaPortasEstacao(); // an unreadable mapping leaves the port as it is
    porta.clearBuffers();
    porta.close();
    const auto escolhida = ui::serialPortSettings({porta.componentName(), porta.settings(), mapa});
    // A cancelled dialog and refused settings both leave the old ones in the port, and the open
    // below then goes back to them.
    if (escolhida) {
        if (const auto motivo = devices::checkSerialSettings(*escolhida, mapa)) {
            advertencia(*motivo);
        } else {
            // Set in the port before being stored, since GravaConfiguracaoPorta writes what the
            // port currently holds.
            porta.setSettings(*escolhida);
            GravaConfiguracaoPorta(&porta, "", kArquivoPortasSeriais);
        }
    }
    try {
        porta.open(mapa);
        porta.clearBuffers();
        return true;
    } catch (const devices::SerialPortError&) {
        porta.close();
        return false;
    }
}

// Brings a serial port or a socket to the closed state and may be called again on a closed one.
// Null and other kinds of object are ignored. The settings are stored only for a port that was
// open, so closing twice does not write the file twice.
void FechaPorta(QObject* porta)
{
    if (auto* serial = qobject_cast<devices::SerialPort*>(porta)) {
        if (!serial->connected())
            return;
        GravaConfiguracaoPorta(serial, "", kArquivoPortasSeriais);
        try {
            serial->clearBuffers();
        } catch (...) {
            // What is left unread is dropped either way: the port is closed next.
        }
        serial->close();
    } else if (auto* socket = qobject_cast<QAbstractSocket*>(porta)) {
        // Either condition alone is enough: a socket that has lost its connection can still be
        // open as a device, with unread data in it.
        if (socket->state() != QAbstractSocket::UnconnectedState || socket->isOpen()) {
            // Drops the connection at once, without waiting for pending data to be written.
            socket->abort();
            socket->close();
        }
    }
}

namespace {

// The network layer's error in the system's own words.
std::string TextoErroConexao(QAbstractSocket::SocketError erro)
{
    switch (erro) {
    case QAbstractSocket::ConnectionRefusedError:
        return "Conexão recusada pelo equipamento.";
    case QAbstractSocket::HostNotFoundError:
        return "Endereço não encontrado.";
    case QAbstractSocket::SocketTimeoutError:
        return "Tempo esgotado aguardando a conexão.";
    case QAbstractSocket::RemoteHostClosedError:
        return "A conexão foi encerrada pelo equipamento.";
    case QAbstractSocket::NetworkError:
        return "Falha na rede.";
    case QAbstractSocket::SocketAccessError:
        return "Acesso negado à conexão.";
    default:
        // Errors without a phrase of their own carry Qt's number, so they can still be told apart
        // in the message.
        return "Falha na comunicação com o equipamento (código " + std::to_string(static_cast<int>(erro)) + ").";
    }
}

} // namespace

bool AbrePortaBalanca(QObject* porta, const TParametrizacaoPeriferico& p)
{
    // Asked for before FechaPorta: if the work folder is refused, the OperatorError leaves with
    // the port still in its former state.
    const std::string pasta = RetornaPastaTrabalho();
    FechaPorta(porta);

    if (auto* serial = qobject_cast<devices::SerialPort*>(porta)) {
        if (!p.Parametrizado) {
            // Without station settings the port keeps what the station file last stored for it,
            // but there is no scale port to open.
            try {
                serial->loadSettings(pasta + kArquivoPortasSeriais);
            } catch (const devices::SerialPortError&) {
            }
            return false;
        }
        serial->setPort(p.PortaComunicacao);
        // A rate that is not standard keeps the one the port already has, instead of failing the
        // open.
        if (devices::isStandardBaudRate(p.BitsSegundos))
            serial->setBaudRate(p.BitsSegundos);
        aplicaLinha(*serial, p.BitsDados, p.BitsParada, p.Paridade, p.ControleFluxo);
        // An empty name is a station without a scale port: it ends with false and no message. The
        // line settings have been applied to the port by then.
        if (p.PortaComunicacao.empty())
            return false;
        try {
            // Runs inside the try, so a mapping that cannot be read ends as false rather than as
            // an exception. A device that is absent gets a warning, but a failed open below, for
            // example of a busy port, returns false silently.
            if (!PortaSerialExiste(p.PortaComunicacao)) {
                advertencia("Porta de Comunicação parametrizada \"" + p.PortaComunicacao +
                            "\" não existe ou está indisponível.");
                return false;
            }
            serial->open(MapaPortasEstacao());
            serial->clearBuffers();
            return true;
        } catch (const devices::SerialPortError&) {
            serial->close();
            return false;
        } catch (const OperatorError&) {
            serial->close();
            return false;
        }
    }

    if (auto* socket = qobject_cast<QAbstractSocket*>(porta)) {
        socket->abort();
        socket->close();
        std::string erro;
        if (p.balancaIP.empty() || p.balancaIpPorta == 0) {
            erro = "Endereço ou porta não informados.";
        } else {
            // The connection is made in the background: wait for it or for its error, a bounded time.
            bool falhou = false;
            // The lambda writes to falhou, a local of this block, so the connection has to be cut
            // before the block ends; a later error of the socket would otherwise write to a
            // variable that no longer exists.
            const auto conexao =
                QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [&falhou] { falhou = true; });
            socket->connectToHost(QString::fromStdString(p.balancaIP), p.balancaIpPorta);
            const bool respondeu = devices::waiter().waitFor(
                [&] { return falhou || socket->state() == QAbstractSocket::ConnectedState; }, kEsperaConexaoBalanca);
            QObject::disconnect(conexao);
            // Tested ahead of the timeout, so that a cause reported by the socket takes precedence
            // over the general message.
            if (falhou || socket->state() == QAbstractSocket::UnconnectedState)
                erro = TextoErroConexao(socket->error());
            else if (!respondeu)
                erro = "Tempo esgotado aguardando a conexão.";
        }
        if (!erro.empty()) {
            socket->abort();
            advertencia("Não foi possível abrir a porta de comunicação \"" + p.balancaIP + ":" +
                        std::to_string(p.balancaIpPorta) + "\"\r" + erro);
        }
        return false;
    }

    advertencia("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    return false;
}

// Opens the first reader's serial port and, when pacote is given, ties the packet to it. Without
// station settings, port and line come from the station file, which FechaPorta has just rewritten
// if the port was open. A failure to load that file or a missing device is shown to the operator,
// while a failed open returns false without a message.
bool AbrePortaLeitor(QObject* porta, devices::DataPacket* pacote, const TParametrizacaoPeriferico& p)
{
    const std::string pasta = RetornaPastaTrabalho();
    FechaPorta(porta);

    auto* serial = qobject_cast<devices::SerialPort*>(porta);
    if (!serial) {
        advertencia("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
        return false;
    }

    std::string portaLeitor = p.PortaComunicacaoLeitor;
    if (!p.Parametrizado) {
        try {
            serial->loadSettings(pasta + kArquivoPortasSeriais);
        } catch (const devices::SerialPortError& e) {
            advertencia(e.what());
            return false;
        }
        // The settings just loaded decide the port, since the field in p holds no station value
        // here.
        portaLeitor = serial->port();
    }

    // Stands outside the try below, so an OperatorError from the mapping reaches the caller here,
    // whereas AbrePortaBalanca answers false.
    if (!PortaSerialExiste(portaLeitor)) {
        advertencia("Porta de Comunicação parametrizada \"" + portaLeitor + "\" não existe ou está indisponível.");
        return false;
    }

    try {
        if (p.Parametrizado) {
            serial->setPort(p.PortaComunicacaoLeitor);
            // A narrower list than the scale's check: a reader set to 115200, for example, keeps
            // the rate the port already has.
            if (umDe(p.BitsSegundosLeitor, {2400, 4800, 9600, 14400, 19200, 38400}))
                serial->setBaudRate(p.BitsSegundosLeitor);
            aplicaLinha(*serial, p.BitsDadosLeitor, p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor);
        }
        // The packet gets its port and marks before the open, so the first bytes to arrive already
        // meet the right delimiters. Without station settings both marks are emptied, which clears
        // those of an earlier use.
        if (pacote) {
            pacote->setPort(serial);
            pacote->setStartString(p.Parametrizado ? bytesDispositivo(p.StringInicioLeitor) : QByteArray());
            pacote->setStopString(p.Parametrizado ? bytesDispositivo(p.StringFimLeitor) : QByteArray());
        }
        serial->open(MapaPortasEstacao());
        serial->clearBuffers();
        return true;
    } catch (const devices::SerialPortError&) {
    } catch (const OperatorError&) {
    } catch (const std::invalid_argument&) {
    }
    // Reached only from the empty handlers above, since success has already returned; it undoes an
    // open whose clearBuffers failed.
    serial->close();
    return false;
}

// Listens on the named port for whatever the device sends by itself and returns the first piece in
// saida, empty when nothing came. No request is written to the device. The port keeps nomePorta
// afterwards and stays open if the open succeeded. An OperatorError from the mapping is passed on.
void TestaPortaBalanca(devices::SerialPort& porta, const std::string& nomePorta, std::string& saida)
{
    saida.clear();
    // The previous probe may have left the port open under another name.
    porta.close();
    porta.setPort(nomePorta);
    try {
        porta.open(MapaPortasEstacao());
        // Bounds the silence: 31 waits of 4 add up to 124 in the unit of waitForReadyRead. The
        // loop ends at the first bytes, so a talking scale is found sooner, though the piece may
        // be only part of a message.
        for (int tentativa = 0; tentativa < 31; ++tentativa) {
            porta.waitForReadyRead(4);
            const QByteArray lido = porta.read(1024);
            if (!lido.isEmpty()) {
                // The explicit length keeps zero bytes, at which a plain C string would end.
                saida.assign(lido.constData(), static_cast<std::size_t>(lido.size()));
                break;
            }
        }
    } catch (const devices::SerialPortError&) {
        saida.clear(); // port missing, busy or failing: nothing was read
    }
}

// Looks for the scale by listening, and does so only when detectar_porta_serial is exactly 1. The
// port's present name is tried first; if data arrives there, nothing is searched or saved. After a
// search the port is left on the last name tried: the one found, or COM20 when none answered.
void DetectaPortaBalanca(const TParametrizacaoPeriferico& p, devices::SerialPort& porta)
{
    if (p.detectar_porta_serial != 1)
        return;

    std::string lido;
    TestaPortaBalanca(porta, porta.port(), lido);
    if (!lido.empty())
        return;

    std::string encontrada;
    // Stops at the first port that delivers any bytes, without checking that they form a weight,
    // so another device that sends data on a lower number is taken first.
    for (int n = 1; n <= 20 && encontrada.empty(); ++n) {
        const std::string nome = "COM" + std::to_string(n);
        TestaPortaBalanca(porta, nome, lido);
        if (!lido.empty())
            encontrada = nome;
    }
    if (encontrada.empty()) {
        ui::showWarning("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                        "Estação de Trabalho!!");
        return;
    }
    // Writes to the database only on a change. The comparison fits because carrega upper-cases the
    // stored name, so "com3" there equals the "COM3" found. p itself is not altered and shows the
    // new port only after being loaded again.
    if (encontrada != p.PortaComunicacao)
        GravaPortaSerialBalanca(p, encontrada);
}

// Saves the port name for the scale item in p through a stored procedure. A name that is empty or
// only blanks is ignored, so it cannot erase the stored one. Database errors go to the caller.
void GravaPortaSerialBalanca(const TParametrizacaoPeriferico& p, const std::string& nomePorta)
{
    if (RemoveEspacos(nomePorta).empty())
        return;
    db::Query q("data_base");
    q.setSql(
        {"begin",
         "  kovra_pcp.pkg_parametro_balanca_item.setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta);",
         "end;"});
    db::Param& id = q.paramByName("p_id_parametro_balanca_item");
    id.value = p.id_parametro_balanca_item;
    // Declares the id with the kind of number it was read as: Float for a floating value, Integer
    // for anything else.
    id.dataType = p.id_parametro_balanca_item.isFloat() ? db::FieldType::Float : db::FieldType::Integer;
    q.paramByName("p_porta").setAsString(nomePorta);
    q.execSql();
}

} // namespace kovra
