#pragma once
// The station's peripheral settings (scale, barcode readers, pH reader, carcass classifier,
// RFID, label printers) as stored in KOVRA_PCP.PARAMETRO_BALANCA with its scale items in
// KOVRA_PCP.PARAMETRO_BALANCA_ITEM, and the routines that open, close, probe and detect the
// scale and reader ports from them.
//
// Station files in the work folder (RetornaPastaTrabalho):
//  - "PORT.INI": the last basic settings of each serial port, one section per port component.
//  - "PORTAS.INI": which device of this machine each port name stands for (see
//    devices::StationPorts; COMn -> /dev/ttyS<n-1> unless the file says otherwise).
#include "platform/db/value.h"
#include "platform/devices/serial_port.h"

#include <chrono>
#include <cstdint>
#include <string>

class QObject;

namespace kovra {

namespace devices {
class DataPacket;
}

enum TParidadePeriferico : std::uint8_t { ppNenhum = 0, ppPar = 1, ppImpar = 2, ppMarca = 3, ppEspaco = 4 };
enum TControleFluxo : std::uint8_t { cfNenhum = 0, cfHardware = 1, cfSoftware = 2 };

// "NENHUM", "PAR", "ÍMPAR", "MARCA" in any case; any other text (an empty one too) is ppEspaco.
TParidadePeriferico ParidadeDoTexto(const std::string& texto);
// "NENHUM", "HARDWARE", "SOFTWARE" in any case; any other text leaves `atual`.
TControleFluxo ControleFluxoDoTexto(const std::string& texto, TControleFluxo atual = cfNenhum);

struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    std::string Balanca;
    std::string TipoRotinaBalanca;
    std::string PortaComunicacao;
    std::int32_t TempoEspera = 0;
    std::string CaracterEstab;
    std::string CaracterOsc;
    std::string MascaraStringPeso;
    std::int32_t UtilizaEstabilizacaoBalanca = 1;
    std::int32_t UtilizaEstabilizacaoBalancao = 1;
    std::int32_t TamanhoBuffer = 0;
    std::int32_t TamanhoString = 0;
    std::int32_t NumeroDecimais = 0;
    std::int32_t CaracterInicio = 0;
    std::int32_t CaracterFim = 0;
    std::int32_t PosicoesInicioPeso = 0;
    std::int32_t PosicoesInicioEstab = 0;
    std::int32_t QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    std::int32_t BitsSegundos = 0;
    std::int32_t BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    std::int32_t IntervaloPeso = 0;
    std::string PortaComunicacaoLeitor;
    std::string TipoLeitor;
    std::string StringInicioLeitor;
    std::string StringFimLeitor;
    std::int32_t BitsSegundosLeitor = 0;
    std::int32_t BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    std::int32_t EnviarFeedBackLeitorSerial = 0;
    std::int32_t FormaEnvioPeso = 0;
    std::int32_t PosicaoInicioIndicadorPesagem = 0;
    std::int32_t TamanhoIndicadorPesagem = 0;
    std::int32_t AtivaLeitor2 = 0;
    std::string PortaComunicacaoLeitor2;
    std::string TipoLeitor2;
    std::string StringInicioLeitor2;
    std::string StringFimLeitor2;
    std::int32_t BitsSegundosLeitor2 = 0;
    std::int32_t BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    std::int32_t EnviarFeedBackLeitorSerial2 = 0;
    std::string PortaComunicacaoLeitorPH;
    std::string TipoLeitorPH;
    std::int32_t BitsSegundosLeitorPH = 0;
    std::int32_t BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    std::int32_t TerminalPossuiLeitorPH = 0;
    std::string StringInicioLeitorPH;
    std::string StringFimLeitorPH;
    std::int32_t TamanhoMedicaoPH = 0;
    std::int32_t PosicaoInicioMedicaoPH = 0;
    std::int32_t NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    std::int32_t TerminalSemPortaSerial = 0;
    std::int32_t utilizaRFID = 0;
    bool EquipClasConfirmacaoAuto = false;
    std::string EquipClasCarcIniStr;
    std::string EquipClasCarcFimStr;
    std::string EquipClasPortaComunicacao;
    std::int32_t EquipClasBitsSegundos = 0;
    std::int32_t EquipClasBitsDados = 0;
    double EquipClasBitsParada = 0;
    TParidadePeriferico EquipClasParidade = ppNenhum;
    TControleFluxo EquipClasControleFluxo = cfNenhum;
    std::int16_t PosicaoInicialToucinho = 0;
    std::int16_t TamanhoToucinho = 0;
    std::int16_t PosicaoInicialLombo = 0;
    std::int16_t TamanhoLombo = 0;
    std::int16_t PosicaoCarneMagra = 0;
    std::int16_t TamanhoCarneMagra = 0;
    std::int16_t ComandoLeituraPrix = 0;
    std::int16_t protocoloBalancaPrix = 0;
    std::int16_t trocarProdBalancaZerada = 0;
    std::int16_t protocoloCapturaPeso = 0;
    std::string portaImpressora1;
    std::string portaImpressora2;
    std::string balancaComunicacao;
    std::string balancaIP;
    std::uint16_t balancaIpPorta = 0; // TCP port (0: none); a stored value outside 1..65535 loads as 0
    std::int16_t terminalDIF = 0;
    std::int16_t detectar_porta_serial = 0;
    db::Value id_parametro_balanca_item = 0;
    db::Value id_parametro_balanca = 0;
};

// The settings of the station `nomeEstacao` for company `codigoEmpresa` with its default scale
// item (first form) or the given item (second form). Without a settings row the record keeps its
// reset values and Parametrizado is false. Database errors propagate.
void CarregaParametrizacaoPeriferico(int codigoEmpresa, const std::string& nomeEstacao,
                                     TParametrizacaoPeriferico& parametros);
void CarregaParametrizacaoPeriferico(int codigoEmpresa, const std::string& nomeEstacao, int itemBalanca,
                                     TParametrizacaoPeriferico& parametros);

// The statement that loads the settings (for tests and diagnostics).
std::vector<std::string> SqlParametrizacaoPeriferico(bool comItem);

// Port components are a devices::SerialPort or a QAbstractSocket (network scales).
// Opens the scale port from the settings; true only when a serial port was opened. A network
// scale is waited for (devices::waiter()) until it connects, fails or kEsperaConexaoBalanca has
// passed; a failure or the time running out is a warning with the address, the port and the error.
bool AbrePortaBalanca(QObject* porta, const TParametrizacaoPeriferico& parametros);
// Opens the first barcode reader's serial port and binds the packet component to it.
bool AbrePortaLeitor(QObject* porta, devices::DataPacket* pacote, const TParametrizacaoPeriferico& parametros);
// A serial port that is open stores its settings in PORT.INI and closes; a socket disconnects.
void FechaPorta(QObject* porta);
// Stores a serial port's settings into pasta + arquivo (the work folder when pasta is blank);
// failures are ignored.
void GravaConfiguracaoPorta(QObject* porta, const std::string& pasta, const std::string& arquivo);
// The set-up of a serial port by the operator ("Scanner", "<F8> Configurar"): the port closes
// (nothing is stored), its settings dialog is shown (ui::serialPortSettings) with the port's
// settings; on OK the port takes what was chosen and GravaConfiguracaoPorta stores it in PORT.INI of
// the work folder, on Cancel nothing changes. Settings the port layer cannot open are refused with a
// warning, nothing stored. Then the port opens again and both buffers are cleared. False when it
// could not open again (it stays closed, on the settings chosen).
bool ConfiguraPortaSerial(devices::SerialPort& porta);
// True when the port name stands for a device of this station that can be opened now.
bool PortaSerialExiste(const std::string& nomePorta);
// Opens the port on nomePorta and waits a little for data; saida is what came (empty when
// nothing did or the port could not be opened). The port stays open on that name.
void TestaPortaBalanca(devices::SerialPort& porta, const std::string& nomePorta, std::string& saida);
// With detectar_porta_serial = 1: finds the scale on the configured port or on COM1..COM20 and
// remembers a new port in the station's scale item.
void DetectaPortaBalanca(const TParametrizacaoPeriferico& parametros, devices::SerialPort& porta);
// Stores the port name as the scale item's serial port (package routine).
void GravaPortaSerialBalanca(const TParametrizacaoPeriferico& parametros, const std::string& nomePorta);

// The station's port mapping (PORTAS.INI in the work folder), read again only when the file changed.
devices::StationPorts MapaPortasEstacao();
inline constexpr const char* kArquivoPortasSeriais = "PORT.INI";
inline constexpr const char* kArquivoMapaPortas = "PORTAS.INI";
inline constexpr std::chrono::milliseconds kEsperaConexaoBalanca{3000};

} // namespace kovra
