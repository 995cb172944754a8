#pragma once
// TF_Recepcao_Produto_Detalhe: the record editor of one product reception (window name
// "F_Recepcao_Produto_Detalhe"): its header, the received items grouped by product or material,
// the weighing panel, the label and printer switches, the box counter, the barcode reader and the
// scale. The window is a thin view: what it shows comes from ReceptionViewState and is set by one
// applier (AplicaEstadoTela); the station files, the devices and the reads go through
// ReceptionDetailController (detail_station), which knows no widget.
//
// The steps of the show and the close that belong to the features of the reading, weighing,
// pallet, RFID and header-lookup work are named hooks (DetailHooks), empty until those land.
#include "forms/C_DetailGrid5.h"
#include "forms/NumEdit.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/detail/detail_widgets.h"
#include "reception/layout/reception_view_state.h"
#include "reception/station/detail_station.h"

#include <QBoxLayout>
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

// The window's parts (detail_assembly makes them): each a wiring over the window that connects
// its controls when made, reaching the window through its public members only.
class HeaderLookupsWiring; // header searches and exit checks (header_lookups_wiring.h)
class WeighingPanelWiring; // product side of the weighing panel as typed (weighing_panel_wiring.h)
class DetailActionsWiring; // antenna, pallet frame, Balança, GRF, Estornar (detail_actions_wiring.h)
class MaterialPanelWiring; // material weighing (material_panel_wiring.h)
class BatchButtonsWiring;  // export and storage-return buttons (batch_buttons_wiring.h)
class WeighingWiring;      // the scale and the weighing confirmation (weighing_wiring.h)
class ReaderWiring;        // the box reads (reader_wiring.h)

// The control a view state names by its design name (the window itself by its own): the one
// lookup by name, for what the states and the engines' outcomes name (controls, focus moves).
QWidget* ControleDaTela(QWidget& janela, const std::string& nome);

// Sets the window's controls (found by their design names) as the state says: visibility,
// enabling, read-only, checks, colours, design positions, list selections, texts and emptied
// edits. Controls the state does not name are left as they are.
void AplicaEstadoTela(QWidget& janela, const ReceptionViewState& estado);

// The layout inputs of the reception as it stands at the window's station.
ViewInputs EntradasDaTela(const ReceptionDetailController& controle);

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
    QLabel* lblLeituraIgnorada; // a box read while another was processed: read it again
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

    // The controls the window's parts work on, as its panel builders made them.
    DetailWidgets& widgets() { return w_; }
    const DetailWidgets& widgets() const { return w_; }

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
    // The reception was found closed in the database (closed at another station since the window
    // read it): the window turns to the closed reception's view, nothing more can be entered.
    void MostraEncerrada();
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
    // The barcode path (ProcessaCodigoBarras) of a code given as text: the manual barcode box
    // (Ctrl+Shift+R, Ctrl+Shift+F3) and each line of a storage-return file. Set by the box reads;
    // true when the box was received.
    std::function<bool(const std::string&)> ProcessaCodigoBarras;

    void B_NovoClick() override;
    void setNovaPesagem(bool v) { NovaPesagem_ = v; }
    int novoProdMaterial() const { return vNovoProdMaterial_; }
    void setNovoProdMaterial(int v) { vNovoProdMaterial_ = v; }
    // The weighing panel laid out again for the reception's type, from the window as it stands
    // (after a material weighing).
    void ConfiguraTelaTipoRecepcao();

    // The parts the assembly gives (detail_assembly), each put in before the next is made: a part
    // may reach the ones given before it. The window owns them; they go before its widgets (members
    // go before the children), the last given first.
    struct Partes {
        std::shared_ptr<HeaderLookupsWiring> cabecalho;
        std::shared_ptr<WeighingPanelWiring> painelPesagem;
        std::shared_ptr<DetailActionsWiring> acoes;
        std::shared_ptr<MaterialPanelWiring> material;
        std::shared_ptr<BatchButtonsWiring> botoesLote;
        std::shared_ptr<WeighingWiring> pesagem;
        std::shared_ptr<ReaderWiring> leitura;
    };
    Partes& partes() { return partes_; }
    HeaderLookupsWiring& cabecalho() { return *partes_.cabecalho; }
    WeighingPanelWiring& painelPesagem() { return *partes_.painelPesagem; }
    DetailActionsWiring& acoes() { return *partes_.acoes; }
    MaterialPanelWiring& material() { return *partes_.material; }
    BatchButtonsWiring& botoesLote() { return *partes_.botoesLote; }
    // "Scanner": the serial reader's port set-up (ReceptionDetailController::ConfiguraPortaLeitor);
    // with any other reader it does nothing.
    void SpeedButton3Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    // A closing or reopening stored since the record was read: the window may only discard.
    bool SomenteDescartar() override;
    // Key preview: the manual barcode box (Ctrl+Shift+R or Ctrl+Shift+F3 on Leitor).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's panels, each made by its builder in the order the form lays them out: the
    // toolbar's buttons, the header, the items, the weighing panel, the right-hand controls and
    // the pallet frame's panel; then their events.
    void montaTela();
    void montaBotoes();
    void montaCabecalho(QBoxLayout* esquerda);
    void montaItens(QBoxLayout* esquerda);
    void montaPesagem(QBoxLayout* esquerda);
    QBoxLayout* montaControles(QBoxLayout* corpo); // gives the column the pallet panel goes in
    void montaPallet(QBoxLayout* direita);
    void ligaControles();
    void aplica(const ReceptionViewState& estado);
    ViewInputs entradas() const;
    void mostraContador();
    void mostraIndicadorBalanca();
    // Manual asks for the supervisor's confirmation (once per opening) and the user's right to
    // weigh by hand; refused, the entry form goes back to Leitor (false).
    bool ConfirmaFormaManual(ViewInputs& in);

    ReceptionDetailController controle_;
    DetailWidgets w_;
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
    Partes partes_; // last: its parts go first
};

} // namespace kovra::reception
