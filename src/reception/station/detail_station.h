#pragma once
// The detail window's station, without a widget: the label-printer ports and the station file that
// keeps the window's choice, the station's default scale and peripheral settings, the serial reader
// and the scale ports, the box counter, and the queue that hands each read code to the window's read
// handler. The stock-return window's controller holds one too.
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/station/reception_scale.h"

#include <functional>
#include <string>
#include <vector>

namespace kovra::reception {

inline constexpr const char* kNomeJanelaDetalhe = "F_Recepcao_Produto_Detalhe";
inline constexpr const char* kArquivoPortaImpressora = "PORTIMPRESSORA.INI";
inline constexpr const char* kChavePortaImpressora = "PORTIMPRESSORA";
// The label-printer ports the window offers, the first one the default.
const std::vector<std::string>& PortasImpressora();

// The printer port of a showing: the window's section of the station file, unless the station's
// PORTA_IMPRESSORA_1 names a port of the list, which wins. A station port that is not in the list
// leaves the file's choice and is reported in `aviso`.
std::string EscolhePortaImpressora(const std::string& arquivoIni, const std::string& portaEstacao,
                                   std::string* aviso = nullptr);
// Stores the port in the window's section of the station file; failures are ignored.
void GravaPortaImpressora(const std::string& arquivoIni, const std::string& porta);

// The show and close steps of later features.
struct DetailHooks {
    std::function<void()> ConfiguraBalancaGenerica;        // scale readers, generic routine
    std::function<void()> ConfiguraAntenaRFID;             // antenna connection
    std::function<void()> DesativaAntenaRFID;              // on close
    std::function<void()> AjustaPesoPorNumeroCaixa;        // after the entry form is set
    std::function<void()> VerificarOrdemTransferencia;     // with BloqueiaRecepcaoOrdemTransferencia
    std::function<void()> PreparaFramePaletizar;           // the pallet frame
    std::function<void()> AtualizaBotaoRecepcaoExportacao; // export-order reception button
    std::function<void()> RetornaSifFornecedor;            // SIF and storage warehouse of the entity
    std::function<void()> CarregaPacotesGRF;               // the GRF packages of the layouts
    std::function<void()> SaidaCategoria;                  // the category exit of an edited record
    std::function<void()> LocalizaArmazenagem;             // storage warehouse of a type "A" entity
};

// What the window does that no widget decides: the settings of the opening, the devices, the
// station printer-port file and the reads.
class ReceptionDetailController {
public:
    ReceptionDetailController(ReceptionContext& contexto, ReceptionServices& servicos);
    ~ReceptionDetailController();

    ReceptionContext& contexto;
    // The window's own services, copied from the opening's: what the window registers (antenna,
    // pallet frame, hook writer) goes with it and never reaches the next opening.
    ReceptionServices servicos;
    DetailHooks hooks;

    // The station's settings for its default scale (loaded by CarregaEstacao at show).
    TParametrizacaoPeriferico parametroPeriferico;
    std::string balancaSelecionada; // description of the default scale
    int permiteEnderecarCamara = 0;

    ReceptionScale balanca;
    devices::SerialPort ComPortLeitor;
    devices::DataPacket ComDataPacket1;

    // A code read (serial reader frame or the manual barcode box) goes to this handler.
    using LeituraHandler = std::function<void(const std::string&)>;
    void setLeituraHandler(LeituraHandler h) { leitura_ = std::move(h); }
    // Passes a code to the handler with the serial reader suspended meanwhile. A code that arrives
    // while a read is processed (its messages run the event loop) is not read, neither then nor
    // later: the read after it resumes the reader with its buffers cleared, and the operator is
    // told to read that box again (`LeituraIgnorada`). A read's error is shown.
    void ProcessaLeitura(const std::string& codigo);
    // The same for a code given as text, read by `leitura` (the barcode path). False when it came
    // while another read was processed, and was not read.
    bool ProcessaLeitura(const std::string& codigo, const LeituraHandler& leitura);

    // The operator's notice of a code that was not read (shown by the window), and its clearing at
    // the next read.
    std::function<void()> LeituraIgnorada;
    std::function<void()> LeituraIniciada;
    static constexpr const char* kTextoLeituraIgnorada =
        "Leitura ignorada: uma caixa foi lida enquanto a leitura anterior era processada. Leia a caixa "
        "novamente.";
    int leiturasIgnoradas = 0; // since the controller was made

    void CarregaEstacao();  // default scale and peripheral settings of the station
    void ConfiguraLeitor(); // the serial reader opens ("S"); stop string CR LF
    void FechaLeitor();
    void SuspendeLeitor();
    // The reader again after a read or a dialog: opened when closed, its buffers (and the packet
    // being cut) cleared. What arrived while it was suspended is dropped and reported.
    void RetomaLeitor();
    // Gives the serial reader's port to another window (the reversal) until RetomaLeitor.
    void CedeLeitor();
    void FechaDispositivos(); // reader and scale, errors ignored
    // "Scanner": for a serial reader, its port set-up (ConfiguraPortaSerial), the packet cut at
    // CR LF again; a reader that cannot open again is reported with its port. Any other reader:
    // nothing.
    void ConfiguraPortaLeitor();

    // Box counter.
    int contador_caixas = 0;
    std::string TextoContador() const;

    std::string arquivoPortaImpressora() const;

private:
    LeituraHandler leitura_;
    bool suspenso_ = false;
    bool ignorada_ = false; // a code came while suspended
};

} // namespace kovra::reception
