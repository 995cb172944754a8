#pragma once
// TF_RecepcaoProdutoDetalheRetornoEstoque: the record editor of a stock return (reception type N):
// the header (entity, the outgoing document, warehouse, destination), the entry form (reader or
// scale), the weighing group, the returned items grouped by product, and the pallet frame. A thin
// view: the layout comes from StockReturnViewState, the devices, the reads and the weighing from
// StockReturnController.
#include "forms/C_DetailGrid5.h"
#include "pallets/U_FramePaletizar.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/stock_return/stock_return_controller.h"
#include "reception/stock_return/stock_return_view_state.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>

namespace kovra::reception {

class TF_RecepcaoProdutoDetalheRetornoEstoque : public forms::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_RecepcaoProdutoDetalheRetornoEstoque(ReceptionContext& contexto, ReceptionServices& servicos,
                                            QWidget* parent = nullptr);
    ~TF_RecepcaoProdutoDetalheRetornoEstoque() override;

    StockReturnController& controle() { return *controle_; }

    // The reversal window (built on its own); set by whoever wires the reception together.
    std::function<void(ReceptionContext&)> abrirEstorno;
    // The searches (TF_PesquisaGlobal5 with word search); tests script them.
    using Pesquisa = std::function<db::Value(const std::string& sql, int resultado, int padrao, int operador,
                                             const db::Params& parametros)>;
    Pesquisa pesquisa;

    // Toolbar.
    ui::TSpeedButton* b_Detalhe;
    ui::TSpeedButton* btnEstornar;
    // Header.
    QLineEdit* edtEntidade;
    ui::TSpeedButton* btnEntidade;
    QLabel* txtEntidade;
    QLabel* lblLeituraIgnorada; // a box read while another was processed: read it again
    QLineEdit* edtNumeroDocumento;
    ui::TSpeedButton* btnNumeroDocumento;
    QLabel* txtSerie;
    QLineEdit* edtDataRecepcao;
    QGroupBox* rgFormaEntrada;
    QButtonGroup* grupoFormaEntrada;
    QLineEdit* edtAlmoxarifado;
    ui::TSpeedButton* btnAlmoxarifado;
    QLabel* txtAlmoxarifado;
    QLineEdit* edtDestino;
    ui::TSpeedButton* btnDestino;
    QLabel* txtDestino;
    QLabel* txtCodigoRecepcao; // ID_RECEPCAO_PRODUTO
    QLabel* txtTipoRecepcao;   // "Descrição Tipo Recepção"
    QLineEdit* edtObservacao;  // OBSERVACAO
    // Controls.
    QCheckBox* ckbPesoAutomatico;
    QCheckBox* ckbGancheira;
    QSpinBox* SpinGancheira;
    QCheckBox* ckbImprimeEtiqueta;
    QCheckBox* cbPaletizar;
    QLineEdit* edtSif; // S.I.F of the returned boxes
    QFrame* pnlPortaImpressora;
    QLineEdit* edtIdioma;
    ui::TSpeedButton* btnIdioma;
    QLabel* txtIdioma;
    QComboBox* cmbPortaImpressora;
    QFrame* pnlModeloBalanca;
    QComboBox* cmbBalanca;
    // Weighing group.
    QGroupBox* GroupBoxPesagem;
    QLineEdit* edtNumeroCaixa;
    ui::TSpeedButton* btnNumeroCaixa;
    QLineEdit* edtProduto;
    ui::TSpeedButton* btnProduto;
    QLabel* txtProduto;
    QLineEdit* edtTara;
    QLineEdit* edtPesoBruto;
    QLabel* LedProduto;
    ui::TSpeedButton* btnPesagem;
    QLineEdit* edtPecas;
    QLineEdit* edtDataAbate;
    QLineEdit* edtDataValidade;
    QLineEdit* edtNumeroLote;
    QLabel* txtPesoLiquido;
    QLabel* lblDescricaoGrupo;
    QLabel* lblDescricaoFamilia;
    // Barcode bar, items, pallet panel.
    QFrame* pnlTopoCodBar;
    QLineEdit* edtCodBar;
    ui::TDBGrid* gridItens;
    QFrame* pnlPaletizar;
    pallets::TF_FramePaletizar* F_FramePaletizar1;

    db::Query Q_ItemRecepcaoProduto;

    const StockReturnViewState& estadoAtual() const { return estado_; }

    void FormShow() override;
    void FormaEntrada();
    void AtualizaItensRecepcao();
    void cbPaletizarClick();
    void edtCodBarExit();
    void edtNumeroDocumentoExit();
    void btnNumeroDocumentoClick();
    void btnEntidadeClick();
    void edtEntidadeExit();
    void btnAlmoxarifadoClick();
    void edtAlmoxarifadoExit();
    void btnDestinoClick();
    void edtDestinoExit();
    void btnIdiomaClick();
    void edtIdiomaExit();
    void btnNumeroCaixaClick();
    void edtNumeroCaixaExit();
    void btnProdutoClick();
    void edtProdutoExit();
    // The window's keys (it sees them before its controls): F2 product and F6 weight while the
    // weighing group shows; F3, F7, F8 the pallet frame's buttons while its panel shows; F3 in a
    // field with a search presses its button. True when the key was used.
    bool FormKeyDown(QWidget* alvo, int tecla, Qt::KeyboardModifiers modificadores);
    // The scale list's choice: that scale item's settings and port.
    void TrocaBalanca();
    // The scale lamp's hint: "Balança Ativada." or "Balança Desativada.".
    void AtualizaIndicadorBalanca();
    void btnPesagemClick();
    void b_DetalheClick();
    void btnEstornarClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    // A closing or reopening stored since the record was read: the window may only discard.
    bool SomenteDescartar() override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    using Handler = void (TF_RecepcaoProdutoDetalheRetornoEstoque::*)();
    // The window's panels, each made by its builder in the order the form lays them out, then
    // their events.
    void montaTela();
    void montaBotoes(QBoxLayout* raiz);
    void montaCabecalho(QBoxLayout* raiz);
    void montaControles(QBoxLayout* raiz);
    void montaPesagem(QBoxLayout* raiz);
    void montaItens(QBoxLayout* raiz);
    void montaPallet(QBoxLayout* raiz);
    void ligaControles();
    void aplica(const StockReturnViewState& v);
    EntradaTelaRetorno entradas() const;
    void sincronizaJanela();
    void aplicaPesagem(const ResultadoLeitura& r);
    PainelPesagem painel() const;
    void escreveCampo(const char* campo, const db::Value& valor);
    bool exige() const;
    bool editando() const;
    void preencheBalancas();
    // A search button: while it is enabled, the search; the choice goes into the field (and into
    // `coluna` of the reception when given) and the field's exit check runs.
    void buscaCampo(ui::TSpeedButton* botao, QLineEdit* campo, const std::string& sql, int resultado,
                    const db::Params& parametros, const char* coluna, Handler saida, int operador = 1);
    void atualizaGridPallet();
    void aplicaSpinGancheira();
    void desligaConfirmacao(); // confirm button and lamp off, the weighing disarmed

    // The window's own services, copied from the opening's, with its pallet frame and hook writer:
    // nothing it registers reaches the opening's services or outlives the window.
    ReceptionServices servicos_;
    std::unique_ptr<StockReturnController> controle_;
    std::unique_ptr<ui::DataSource> dsItens_;
    std::shared_ptr<Palletizer> palletizer_;
    StockReturnViewState estado_;
    bool ativo_ = false;
    double pesoMinimo_ = 0;
    double quantidadePecaGancheira_ = 1;
    std::string codigoPesagemAntigo_;
    bool produtoValido_ = false; // the product field holds a product of the document
};

} // namespace kovra::reception
