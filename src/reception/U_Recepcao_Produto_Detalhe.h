#pragma once
// TF_Recepcao_Produto_Detalhe: the record editor of one product reception (window name
// "F_Recepcao_Produto_Detalhe"): its header, the received items grouped by product or material,
// the weighing panel, the label and printer switches, the box counter, the barcode reader and the
// scale. The window is a thin view: what it shows comes from ReceptionViewState and is set by one
// applier (AplicaEstadoTela); the station files, the devices and the reads go through
// ReceptionDetailController, which knows no widget.
//
// The steps of the show and the close that belong to the features of the reading, weighing,
// pallet, RFID and header-lookup work are named hooks (DetailHooks), empty until those land.
#include "forms/C_DetailGrid5.h"
#include "forms/NumEdit.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "reception/reception_context.h"
#include "reception/reception_scale.h"
#include "reception/reception_services.h"
#include "reception/reception_view_state.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

struct AcoesDetalhe;  // reception_actions.h
class PainelMaterial; // material weighing (reception_material.h)
// --- header lookups ---
class HeaderLookupsWiring;
// --- end header lookups ---
// --- weighing panel ---
class WeighingPanelWiring;
// --- end weighing panel ---
class BotoesRecepcaoLote; // --- export and storage-return buttons (export_storage_wiring.h)

inline constexpr const char* kNomeJanelaDetalhe = "F_Recepcao_Produto_Detalhe";
inline constexpr const char* kArquivoPortaImpressora = "PORTIMPRESSORA.INI";
inline constexpr const char* kChavePortaImpressora = "PORTIMPRESSORA";
// The label-printer ports the window offers, the first one the default.
const std::vector<std::string>& PortasImpressora();

// Sets the window's controls (found by their design names) as the state says: visibility,
// enabling, read-only, checks, colours, design positions, list selections, texts and emptied
// edits. Controls the state does not name are left as they are.
void AplicaEstadoTela(QWidget& janela, const ReceptionViewState& estado);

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
    // Passes a code to the handler with the serial reader suspended meanwhile; codes that arrive
    // during a read are read after it, in order. A read's error is shown and the next one goes on.
    void ProcessaLeitura(const std::string& codigo);

    void CarregaEstacao();  // default scale and peripheral settings of the station
    void ConfiguraLeitor(); // the serial reader opens ("S"); stop string CR LF
    void FechaLeitor();
    void SuspendeLeitor();
    void RetomaLeitor();
    void FechaDispositivos(); // reader and scale, errors ignored

    // The layout inputs of the reception as it stands.
    ViewInputs Entradas() const;

    // Box counter.
    int contador_caixas = 0;
    std::string TextoContador() const;

    std::string arquivoPortaImpressora() const;

private:
    LeituraHandler leitura_;
    bool suspenso_ = false;
    std::deque<std::string> pendentes_;
};

class TF_Recepcao_Produto_Detalhe : public forms::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_Recepcao_Produto_Detalhe(ReceptionContext& contexto, ReceptionServices& servicos, QWidget* parent = nullptr);
    ~TF_Recepcao_Produto_Detalhe() override;

    ReceptionDetailController& controle() { return controle_; }
    // Where the reader frames and the manual barcode box go (the box reader).
    void setLeituraHandler(ReceptionDetailController::LeituraHandler h) { controle_.setLeituraHandler(std::move(h)); }

    // Toolbar.
    ui::TSpeedButton* b_Detalhe;
    ui::TSpeedButton* SpeedButton2; // &Balança
    ui::TSpeedButton* SpeedButton3; // S&canner
    ui::TSpeedButton* btnEstornar;
    ui::TSpeedButton* btnCarregarGRF;

    // Header and item area.
    QFrame* Panel1;
    QGroupBox* rgFormaEntrada;
    QButtonGroup* grupoFormaEntrada;
    QGroupBox* rgTipoDocumento;
    QButtonGroup* grupoTipoDocumento;
    QGroupBox* GroupBoxProdutos;
    QGroupBox* GroupBoxMateriais;
    QGroupBox* GroupBoxPesagem;
    ui::TDBGrid* cxGrid2;
    ui::TDBGrid* cxGrid1;
    QLabel* txtContador;
    ui::TSpeedButton* btnContador;
    QLineEdit* edtCodBar;
    QLabel* lblBalancaSelecionada;
    QLabel* LedProduto;
    QLabel* LedMaterial;
    QCheckBox* cbPesoAutomatico;
    QCheckBox* cbGancheira;
    QSpinBox* SpinGancheira;
    QCheckBox* cbImprimeEtq;
    QCheckBox* cbPaletizar;
    QComboBox* cbPortaImpressora;
    QLineEdit* edtLayoutEtiqueta;
    ui::TSpeedButton* btnLayoutEtiqueta;
    QLabel* txtEtiqueta;

    db::Query Q_Item_Recepcao_Produto;
    db::Query Q_Item_Recepcao_Material;

    // The state last applied (for the handlers that compute from it).
    const ReceptionViewState& estadoAtual() const { return estado_; }

    // Handlers.
    void FormShow() override;
    void rgFormaEntradaClick(int indice);
    void rgTipoDocumentoClick(int indice);
    void cbPaletizarClick();
    void btnLayoutEtiquetaClick(); // the layout search (F3 in the field)
    void edtLayoutEtiquetaExit();
    void btnContadorClick();
    void ContadorCaixa(); // one box fewer (the reversal window)
    void SomaContador();  // one box more (a box read)
    void HabilitaDocumentoEntrada();
    void AtualizaItensRecepcao();
    void FocaCodigoBarras();
    bool ativo() const { return ativo_; }
    // Arms a weighing: the scale connected (a serial port that cannot open is an error), the
    // bracket protocol's confirm buttons, the next weight confirmed by itself unless automatic.
    void AtivaPesagem();
    // After a scale reading: confirms a pending weighing, then the weight edit takes the focus.
    void ConcluiLeituraPeso();
    bool pesagemAtiva() const { return pesagemAtiva_; }
    bool novaPesagem() const { return NovaPesagem_; }

    // The login asked for when Manual is chosen (the password confirmation dialog); returns the
    // dialog's modal result (mrOk: confirmed). Unset: only a confirmation the opening already holds
    // counts.
    std::function<int()> PedeLoginSupervisor;

    // --- window actions (reception_actions.h): antenna, pallet frame, Balança, GRF, Estornar
    AcoesDetalhe& acoes() { return *acoes_; }
    void B_NovoClick() override;
    // --- end window actions
    // --- header lookups ---
    // The header searches and exit checks (owned by the window).
    HeaderLookupsWiring& cabecalho() { return *cabecalho_; }
    // --- end header lookups ---
    // --- weighing panel ---
    // The product side of the weighing panel as typed: box number, product search, weight edits
    // and the Produto (F2), Confirma (F5) and Peso (F6) keys (owned by the window).
    WeighingPanelWiring& painelPesagem() { return *painelPesagem_; }
    void setNovaPesagem(bool v) { NovaPesagem_ = v; }
    int novoProdMaterial() const { return vNovoProdMaterial_; }
    void setNovoProdMaterial(int v) { vNovoProdMaterial_ = v; }
    // --- end weighing panel ---
    // --- export and storage-return buttons
    BotoesRecepcaoLote& botoesLote() { return *botoesLote_; }
    // --- end export and storage-return buttons

protected:
    void closeEvent(QCloseEvent* e) override;
    // Key preview: the manual barcode box (Ctrl+Shift+R or Ctrl+Shift+F3 on Leitor).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void aplica(const ReceptionViewState& estado);
    ViewInputs entradas() const;
    void mostraContador();
    void mostraIndicadorBalanca();
    // Manual asks for the supervisor's confirmation (once per opening) and the user's right to
    // weigh by hand; refused, the entry form goes back to Leitor (false).
    bool ConfirmaFormaManual(ViewInputs& in);

    ReceptionDetailController controle_;
    std::unique_ptr<ui::DataSource> dsMainTable_;
    std::unique_ptr<ui::DataSource> dsItemProduto_;
    std::unique_ptr<ui::DataSource> dsItemMaterial_;
    ReceptionViewState estado_;
    bool ativo_ = false;
    bool inicializando_ = false;
    bool vLoginManual_ = false;
    bool aplicando_ = false;
    bool vconfirmouPesoTransferencia_ = true;
    bool pesagemAtiva_ = false;
    bool NovaPesagem_ = false;
    int vNovoProdMaterial_ = 0;
    int formaAnterior_ = feLeitor;
    std::shared_ptr<AcoesDetalhe> acoes_; // window actions
    // --- header lookups ---
    HeaderLookupsWiring* cabecalho_ = nullptr;
    // --- end header lookups ---
    // --- weighing panel ---
    // Owned here, not as a child: it stops watching the window's events before the window's
    // widgets go.
    std::unique_ptr<WeighingPanelWiring> painelPesagem_;
    // --- end weighing panel ---
    BotoesRecepcaoLote* botoesLote_ = nullptr; // --- export and storage-return buttons
    // --- material weighing ---
    friend class PainelMaterial;
    std::unique_ptr<PainelMaterial> material_;

public:
    // The material panel (material entry, its weight and its confirm button).
    PainelMaterial& material() { return *material_; }
    // --- end material weighing ---
};

} // namespace kovra::reception
