#pragma once
// The station's RFID antenna over TCP and the links of KOVRA_PCP.TAG_RFID (a tag to a slaughter
// record, a stock box or a carcass weighing). Free routines over a socket and a reader record
// that the calling window owns; no state of their own.
//
// Owner's duties, on the window's thread:
//  - ConfiguraAntenaRFID once when the window shows (it connects the socket);
//  - on the socket's connected(): EnviaEnderecoLocalAntena (once per connection);
//  - on readyRead(): MontaLeituraRFID with what arrived, then LeTagRFID for each whole reading;
//    a tag of 2 to 128 bytes that differs from the last one becomes the last tag;
//  - on errorOccurred(): MensagemErroSocket(CodigoErroSocket(error));
//  - on closing: AtivaConexaoAntena(socket, false).
//
// Tags are the antenna's bytes as they came (no decoding); a stored RFID keeps the reading's
// leading delimiter (";E2003412"), and lookups compare against that form.
#include "platform/db/value.h"

#include <QAbstractSocket>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QTcpSocket;

namespace kovra {

struct TReaderRFID {
    std::int16_t antena = 0;       // CODIGO_ANTENA
    std::int32_t tempoLeitura = 0; // TEMPO_LEITURA
    std::string delimitador;       // DELIMITADOR_RFID: frames a tag in the antenna's output
    std::int32_t tamanho_tag = 0;  // TAMANHO_TAG: bytes of a reading that are examined
    double codigo_empresa = 0;     // the company the antenna was configured for
};

// Reader model: 1 when the antenna's MODELO_LEITOR is 1, 2 for any other value, 0 without antenna.
using TModeloLeitorRFID = std::uint8_t;

// The columns of KOVRA_PCP.TAG_RFID a tag can be linked through.
enum class TColunaTagRFID { id_registro_abate, id_lote_entrada, id_carcaca_pesagem };
const char* NomeColunaTagRFID(TColunaTagRFID coluna);

// True when the station has a TCP antenna for the company (the socket is then connected to its
// IP and PORTA, also when that fails and was reported). With exigeEstoqueAbate "1" the antenna
// counts only where the system's GERAR_ESTOQUE_ABATE is 'A'. Database errors propagate.
bool ConfiguraAntenaRFID(const std::string& estacao, QTcpSocket& socket, const std::string& exigeEstoqueAbate,
                         double codigoEmpresa, TReaderRFID& leitor, TModeloLeitorRFID& modelo);
// With a host, a port other than 0 and an inactive socket: connects to host:porta. A failure is
// shown ("Atenção!\r\nErro : " + text) and goes no further.
void ConectaAntenaRFID(QTcpSocket& socket, const std::string& endereco, const std::string& host,
                       const db::Value& porta);
// Connects (to the address ConectaAntenaRFID gave) or disconnects, only when that changes the state.
void AtivaConexaoAntena(QTcpSocket& socket, bool ativo);
// Sends "<local address>:<antenna's port>" (8-bit text) on a connected socket.
void EnviaEnderecoLocalAntena(QTcpSocket& socket);

// The Winsock code of a socket error (refused 10061, host not found 11001, timeout 10060, remote
// closed 10054, network 10050; 0 for any other).
int CodigoErroSocket(QAbstractSocket::SocketError erro);
// The text of a Winsock code ("Erro não catalogado." for a code not in the table).
std::string TextoErroSocket(int codigo);
// Shows "Atenção!\n" + the text of the code in an error dialog and aborts silently.
[[noreturn]] void MensagemErroSocket(int codigo);

// Collects what the antenna sends and returns the whole readings now complete, in order. A
// reading runs from a delimiter to the next one, both included; without a delimiter it is a line
// ended by CR or LF. Bytes before a reading are dropped; pendente never holds more than
// LimiteLeituraRFID bytes (an endless reading is dropped).
std::vector<std::string> MontaLeituraRFID(std::string& pendente, std::string_view recebido, const TReaderRFID& leitor);
std::size_t LimiteLeituraRFID(const TReaderRFID& leitor);

// The tag of one reading: its first tamanho_tag bytes cut at the delimiters (the first one kept),
// without CR and LF. The previous tag does not change the result.
std::string LeTagRFID(const std::string& leitura, const std::string& anterior, const TReaderRFID& leitor);
void ExtraiTextoDelimitado(const std::string& texto, const std::string& delimitador, std::string& resultado);

// Raises OperatorError when a tag of any company is already linked to a slaughter record (with
// its chamber) or to a stock box. An empty tag passes.
void ValidaTagRFID(const std::string& tag);
// The box number linked to the tag (empty when none, or for an empty tag).
void RetornaCaixaTag(const std::string& tag, std::string& caixa);
// Links the company's tag (inserted when the company has none) to the first non-zero of the
// slaughter record, box and carcass weighing; all three 0 release it. Refuses (OperatorError) a
// link the tag already has, and a tag it cannot store. Nothing here commits.
void VinculaTagRFID(const std::string& tag, double codigoEmpresa, double idRegistroAbate, double idLoteEntrada,
                    double banda, double idCarcacaPesagem);
// Writes the link into the column of the tag row, only where that column (and, with a band,
// the band) is still empty; raises OperatorError when no row changed.
void AtualizaTagRFID(TColunaTagRFID coluna, double idTagRfid, double idLocal, double banda);
void InsereTagRFID(const std::string& tag, double codigoEmpresa);

} // namespace kovra
