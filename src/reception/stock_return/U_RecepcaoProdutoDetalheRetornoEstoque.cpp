/*
 * Builds and runs the window that takes products back into stock, box by box, either read by
 * barcode or weighed on the scale. Header edits go to the record through escreveCampo, and what is
 * shown or enabled follows one path: entradas() collects the state, CalculaTelaRetorno decides,
 * aplica() sets the widgets. A read code goes to the controller's LeCodigo; a weighing goes round
 * through painel(), aplicaPesagem() and btnPesagemClick(). sincronizaJanela() copies the widgets
 * to the reader before a box is handled. The flag ativo_ is off while FormShow fills the fields,
 * and produtoValido_ holds back weighing until the product is accepted.
 */
#include "reception/stock_return/U_RecepcaoProdutoDetalheRetornoEstoque.h"

#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/core/item_grid.h"
#include "reception/core/window_building.h"
#include "reception/reading/U_MensagemExpedicao.h"
#include "reception/stock_return/stock_return_lookups.h"
#include "reception/weighing/hook_writer.h"
#include "reception/windows/pallet_frame.h"
#include "reception/writing/box_checks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovra::reception {

namespace {

// One row for each product, destination and warehouse of the reception. Three boxes of 10, 12 and
// 14 kg with 2 pieces each give PESO 36, QUANTIDADE_PC 6, QUANTIDADE_CAIXA 3 and PESO_ITEM 6.
// NULLIF turns a piece total of zero into a null PESO_ITEM instead of a division error, and the
// LEFT JOIN keeps items that have no warehouse.
const char* const kSqlItens =
    "SELECT item.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.CODIGO_PRODUTO || ' - ' || p.DESCRICAO_FATURAMENTO CODIGO_DESCRICAO_PRODUTO, "
    "p.DESCRICAO DESCRICAO_PRODUTO, d.DESCRICAO DESCRICAO_DESTINO, d.CODIGO_DESTINO, item.CODIGO_ALMOXARIFADO, "
    "a.NOME NOME_ALMOXARIFADO, SUM(item.PESO) PESO, SUM(item.PESO) / NULLIF(SUM(item.QUANTIDADE), 0) PESO_ITEM, "
    "SUM(item.QUANTIDADE) QUANTIDADE_PC, COUNT(1) QUANTIDADE_CAIXA "
    "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO item "
    "JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO d ON d.ID_DESTINO_RECEPCAO_PRODUTO = item.ID_DESTINO_RECEPCAO_PRODUTO "
    "JOIN KOVRA_VEN.PRODUTO p ON p.SEQUENCIAL_PRODUTO = item.SEQUENCIAL_PRODUTO "
    "LEFT JOIN KOVRA_MAT.ALMOXARIFADO a ON a.CODIGO_ALMOXARIFADO = item.CODIGO_ALMOXARIFADO "
    "WHERE item.ID_RECEPCAO_PRODUTO = :id_recepcao_produto "
    "GROUP BY item.SEQUENCIAL_PRODUTO, p.CODIGO_PRODUTO, p.DESCRICAO, p.DESCRICAO_FATURAMENTO, d.DESCRICAO, "
    "d.CODIGO_DESTINO, item.CODIGO_ALMOXARIFADO, a.NOME ORDER BY p.CODIGO_PRODUTO";

using montagem::botao;
using montagem::cria;
using J = TF_RecepcaoProdutoDetalheRetornoEstoque;

std::string texto(const QLineEdit* e) { return text::trim(e->text().toStdString()); }

// Empty text, or text that does not parse as a date, gives a null value, so callers receive "no
// date" and not an error.
db::Value dataDe(const QLineEdit* e)
{
    const auto d = db::parseDateTime(texto(e));
    return d ? db::Value(*d) : db::Value();
}

} // namespace

// The order matters here: the screen is built first because the palletizer takes the pallet frame
// by reference, and the default services are filled in before the controller is built with them.
// The callbacks are set last, when both the widgets and the controller they use exist.
TF_RecepcaoProdutoDetalheRetornoEstoque::TF_RecepcaoProdutoDetalheRetornoEstoque(ReceptionContext& contexto,
                                                                                 ReceptionServices& servicos,
                                                                                 QWidget* parent)
    : TF_DetailGrid5(parent), Q_ItemRecepcaoProduto(contexto.session), servicos_(servicos)
{
    setObjectName(kNomeJanelaRetornoEstoque);
    setWindowTitle(QString::fromUtf8("Detalhe Recepção Produto"));
    resize(1240, 900); // the designed size, within a station's screen
    Q_ItemRecepcaoProduto.setSqlText(kSqlItens);
    montaTela();
    // The window's own pallet frame and hook rows, unless the opening gave others.
    // The pallet frame behind the item writer's seam, while "Paletizar" is ticked and its panel shows.
    palletizer_ = std::make_shared<PalletizadorFrame>(
        *F_FramePaletizar1, [this] { return cbPaletizar->isChecked() && !pnlPaletizar->isHidden(); });
    if (!servicos_.palletizer)
        servicos_.palletizer = palletizer_;
    if (!servicos_.hooks)
        servicos_.hooks = std::make_shared<DbHookWriter>(contexto);
    controle_ = std::make_unique<StockReturnController>(contexto, servicos_);
    // The scale's side asks for the current fields through painel and hands its result back
    // through aplicaPesagem, so the controller needs no knowledge of the widgets.
    controle_->painel = [this] { return painel(); };
    controle_->aplicaPesagem = [this](const ResultadoLeitura& r) { aplicaPesagem(r); };
    // A box from the reader reads the window as a typed one does (its printer port, labels, lot).
    controle_->antesDaLeitura = [this] { sincronizaJanela(); };
    controle_->depoisDaLeitura = [this](const LeituraCaixa&) { AtualizaItensRecepcao(); };
    controle_->dispositivos.LeituraIgnorada = [this] {
        // The notice stays on screen until the next reading starts, when LeituraIniciada hides it.
        lblLeituraIgnorada->setText(QString::fromUtf8(ReceptionDetailController::kTextoLeituraIgnorada));
        lblLeituraIgnorada->setVisible(true);
        QApplication::beep();
    };
    controle_->dispositivos.LeituraIniciada = [this] { lblLeituraIgnorada->setVisible(false); };
    ui::connectGuarded(&controle_->dispositivos.balanca, &ReceptionScale::estadoMudou, this,
                       [this] { AtualizaIndicadorBalanca(); });
    // A new or changed header is stored before its box, and stays in edit.
    controle_->leitor.hooks().gravaCabecalho = [this] {
        Grava();
        // If storing left the record in Browse, the exit handlers of the entity, warehouse and
        // document fields would return early and later header changes would not reach the record.
        if (MainTable && MainTable->state() == db::DataSetState::Browse)
            MainTable->edit();
    };
    // The search dialog sits behind a callable member, which buscaCampo and the document lookups
    // use. A null result means that nothing was chosen, and the callers then leave their fields as
    // they were.
    pesquisa = [this](const std::string& sql, int resultado, int padrao, int operador, const db::Params& p) {
        forms::TF_PesquisaGlobal5 busca(this);
        return busca.Open(sql, resultado, padrao, operador, forms::pgWordSearch, "", p);
    };
    OnShow = [this](QObject*) { FormShow(); };
}

TF_RecepcaoProdutoDetalheRetornoEstoque::~TF_RecepcaoProdutoDetalheRetornoEstoque()
{
    // Edits that lose the focus while the window goes must not reach its handlers.
    for (QObject* filho : findChildren<QObject*>())
        filho->disconnect(this);
    if (controle_) {
        // These callbacks capture this window, and the scale can still emit estadoMudou while it
        // is being closed by its own destructor. They are cut here, while the widgets and members
        // they would touch still exist.
        controle_->antesDaLeitura = nullptr;
        controle_->depoisDaLeitura = nullptr;
        QObject::disconnect(&controle_->dispositivos.balanca, nullptr, this, nullptr);
    }
}

// The calls run in screen order, because each part is appended to the same vertical layout.
// ligaControles comes last: it needs the widgets of all the parts, and the initial texts and
// states set during building then trigger no handler.
void TF_RecepcaoProdutoDetalheRetornoEstoque::montaTela()
{
    auto* raiz = qobject_cast<QBoxLayout*>(layout());
    if (!raiz) {
        raiz = new QVBoxLayout;
        setLayout(raiz);
    }
    montaBotoes(raiz);
    montaCabecalho(raiz);
    montaControles(raiz);
    montaPesagem(raiz);
    montaItens(raiz);
    montaPallet(raiz);
    ligaControles();
}

// The buttons' bar.
void TF_RecepcaoProdutoDetalheRetornoEstoque::montaBotoes(QBoxLayout* raiz)
{
    auto* barra = montagem::painel(this, "pnlBotoes", raiz);
    b_Detalhe = botao(this, "b_Detalhe", QString::fromUtf8("Detalhes"), barra->layout());
    btnEstornar = botao(this, "btnEstornar", QString::fromUtf8("&Estornar"), barra->layout());
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::montaCabecalho(QBoxLayout* raiz)
{
    // Header.
    auto* cab = cria<QFrame>(this, "pnlDadosRecepcao", raiz);
    auto* g = new QGridLayout(cab);
    auto rot = [&](const char* t, int l, int c) { g->addWidget(new QLabel(QString::fromUtf8(t), cab), l, c); };
    rot("Data Recepção", 0, 0);
    edtDataRecepcao = cria<QLineEdit>(cab, "edtDataRecepcao");
    g->addWidget(edtDataRecepcao, 0, 1);
    // A field of the header: its caption, the edit, its search button and what the code names.
    auto linha = [&](const char* rotulo, int l, QLineEdit*& edit, const char* nomeEdit, ui::TSpeedButton*& btn,
                     const char* nomeBotao, QLabel*& txt, const char* nomeTxt) {
        // edit, btn and txt are references to the window's member pointers, so one call both
        // creates the three widgets and stores them in the members.
        rot(rotulo, l, 0);
        edit = cria<QLineEdit>(cab, nomeEdit);
        g->addWidget(edit, l, 1);
        btn = botao(cab, nomeBotao, "...", nullptr);
        g->addWidget(btn, l, 2);
        txt = cria<QLabel>(cab, nomeTxt);
        g->addWidget(txt, l, 3);
    };
    linha("Entidade", 1, edtEntidade, "edtEntidade", btnEntidade, "btnEntidade", txtEntidade, "txtEntidade");
    linha("Documento", 2, edtNumeroDocumento, "edtNumeroDocumento", btnNumeroDocumento, "btnNumeroDocumento", txtSerie,
          "txtSerie");
    rgFormaEntrada = cria<QGroupBox>(cab, "rgFormaEntrada");
    rgFormaEntrada->setTitle(QString::fromUtf8("Forma Entrada"));
    grupoFormaEntrada = new QButtonGroup(this);
    auto* lf = new QHBoxLayout(rgFormaEntrada);
    // The button ids follow the order of the list: 0 is the reader and 1 the scale. Other methods
    // rely on it when they translate between the id and the record's "L" and "B", so the two
    // captions must not be swapped.
    int i = 0;
    for (const char* item : {"Leitor", "Balança"}) {
        auto* r = new QRadioButton(QString::fromUtf8(item), rgFormaEntrada);
        r->setObjectName(QString("rgFormaEntrada%1").arg(i));
        lf->addWidget(r);
        grupoFormaEntrada->addButton(r, i++);
    }
    g->addWidget(rgFormaEntrada, 0, 4, 2, 1);
    linha("Almoxarifado", 3, edtAlmoxarifado, "edtAlmoxarifado", btnAlmoxarifado, "btnAlmoxarifado", txtAlmoxarifado,
          "txtAlmoxarifado");
    linha("Destino", 4, edtDestino, "edtDestino", btnDestino, "btnDestino", txtDestino, "txtDestino");
    rot("Recepção", 0, 2);
    txtCodigoRecepcao = cria<QLabel>(cab, "txtCodigoRecepcao");
    g->addWidget(txtCodigoRecepcao, 0, 3);
    txtTipoRecepcao = cria<QLabel>(cab, "txtTipoRecepcao");
    g->addWidget(txtTipoRecepcao, 2, 4);
    rot("Observação", 5, 0);
    edtObservacao = cria<QLineEdit>(cab, "edtObservacao");
    g->addWidget(edtObservacao, 5, 1, 1, 4);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::montaControles(QBoxLayout* raiz)
{
    // Controls.
    auto* ctl = montagem::painel(this, "pnlControles", raiz);
    ckbPesoAutomatico = cria<QCheckBox>(ctl, "ckbPesoAutomatico", ctl->layout());
    ckbPesoAutomatico->setText(QString::fromUtf8("Pesagem Automática"));
    ckbGancheira = cria<QCheckBox>(ctl, "ckbGancheira", ctl->layout());
    ckbGancheira->setText("Gancheira");
    SpinGancheira = cria<QSpinBox>(ctl, "SpinGancheira", ctl->layout());
    // The minimum of 1 means that a hook counts at least one box, whatever is typed or set by
    // code.
    SpinGancheira->setRange(1, 9999);
    ckbImprimeEtiqueta = cria<QCheckBox>(ctl, "ckbImprimeEtiqueta", ctl->layout());
    ckbImprimeEtiqueta->setText("Imprimir Etiqueta");
    cbPaletizar = cria<QCheckBox>(ctl, "cbPaletizar", ctl->layout());
    cbPaletizar->setText("Paletizar");
    edtSif = cria<QLineEdit>(ctl, "edtSif", ctl->layout());
    edtSif->setPlaceholderText("S.I.F");
    edtSif->setValidator(new QIntValidator(0, 999999999, edtSif)); // a number, no decimals
    pnlPortaImpressora = montagem::painel(ctl, "pnlPortaImpressora", ctl->layout());
    edtIdioma = cria<QLineEdit>(pnlPortaImpressora, "edtIdioma", pnlPortaImpressora->layout());
    btnIdioma = botao(pnlPortaImpressora, "btnIdioma", "...", pnlPortaImpressora->layout());
    txtIdioma = cria<QLabel>(pnlPortaImpressora, "txtIdioma", pnlPortaImpressora->layout());
    txtIdioma->setText("< Nenhum >");
    cmbPortaImpressora = cria<QComboBox>(pnlPortaImpressora, "cmbPortaImpressora", pnlPortaImpressora->layout());
    // The stock return's own list: "PRN" first (the reception window's starts with "TSPRN").
    for (const char* p : {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"})
        cmbPortaImpressora->addItem(QString::fromLatin1(p));
    // Hidden until aplica() receives a state that asks for the port panel.
    pnlPortaImpressora->setVisible(false);
    pnlModeloBalanca = montagem::painel(ctl, "pnlModeloBalanca", ctl->layout());
    cmbBalanca = cria<QComboBox>(pnlModeloBalanca, "cmbBalanca", pnlModeloBalanca->layout());
    cmbBalanca->setSizeAdjustPolicy(QComboBox::AdjustToContents); // the scale's name whole
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::montaPesagem(QBoxLayout* raiz)
{
    // Weighing group.
    GroupBoxPesagem = cria<QGroupBox>(this, "GroupBoxPesagem", raiz);
    GroupBoxPesagem->setTitle(" Pesagem ");
    auto* gp = new QGridLayout(GroupBoxPesagem);
    // Each field after its caption; a caption shows while its field does (see aplica).
    auto legenda = [&](const char* nomeRotulo, const char* texto, QWidget* campo) {
        auto* l = montagem::rotulo(campo->parentWidget(), nomeRotulo, QString::fromUtf8(texto), nullptr);
        // The buddy link is how aplica() recognises a caption among the group's labels and finds
        // the field it belongs to. A label without a buddy, such as txtProduto, is left alone
        // there.
        l->setBuddy(campo);
        return l;
    };
    auto campo = [&](const char* nome, const char* nomeRotulo, const char* texto, int l, int c) {
        auto* f = montagem::painel(GroupBoxPesagem, "", nullptr);
        gp->addWidget(f, l, c);
        auto* e = cria<QLineEdit>(GroupBoxPesagem, nome);
        // Adding the two widgets to this layout makes the small panel their parent. They remain
        // descendants of GroupBoxPesagem, which is enough for the recursive search for captions in
        // aplica().
        f->layout()->addWidget(legenda(nomeRotulo, texto, e));
        f->layout()->addWidget(e);
        return e;
    };
    // The box number and the product, each with its search button.
    auto comBotao = [&](const char* painel, const char* nome, const char* nomeBotao, ui::TSpeedButton*& b,
                        const char* nomeRotulo, const char* texto, int c) {
        auto* coluna = montagem::painel(GroupBoxPesagem, "", nullptr);
        gp->addWidget(coluna, 0, c);
        auto* f = montagem::painel(GroupBoxPesagem, painel, nullptr);
        auto* e = cria<QLineEdit>(f, nome, f->layout());
        b = botao(f, nomeBotao, "...", f->layout());
        coluna->layout()->addWidget(legenda(nomeRotulo, texto, e));
        coluna->layout()->addWidget(f);
        return e;
    };
    edtNumeroCaixa =
        comBotao("pnlNumeroCaixa", "edtNumeroCaixa", "btnNumeroCaixa", btnNumeroCaixa, "lblNumeroCaixa", "Caixa", 0);
    edtProduto = comBotao("pnlProduto", "edtProduto", "btnProduto", btnProduto, "lblProduto", "Produto<F2>", 1);
    txtProduto = cria<QLabel>(GroupBoxPesagem, "txtProduto");
    gp->addWidget(txtProduto, 0, 2);
    edtTara = campo("edtTara", "lblTara", "Tara", 1, 0);
    edtPesoBruto = campo("edtPesoBruto", "lblPesoBruto", "Peso <F6>", 1, 1);
    // The weight is not typed: aplicaPesagem() writes it. The field can still take the focus, and
    // painel() reports that focus as the wish to weigh the product.
    edtPesoBruto->setReadOnly(true);
    LedProduto = cria<QLabel>(GroupBoxPesagem, "LedProduto");
    gp->addWidget(LedProduto, 1, 2);
    btnPesagem = botao(GroupBoxPesagem, "btnPesagem", "OK", nullptr);
    btnPesagem->setToolTip("Confirma pesagem");
    // The confirmation starts off and is switched on in aplicaPesagem(), when a scale result asks
    // for it.
    btnPesagem->setEnabled(false);
    gp->addWidget(btnPesagem, 1, 3);
    edtPecas = campo("edtPecas", "lblPecas", "Peças", 2, 0);
    edtDataAbate = campo("edtDataAbate", "lblDataAbate", "Data Abate", 3, 0);
    edtDataValidade = campo("edtDataValidade", "lblDataValidade", "Data Validade", 3, 1);
    edtNumeroLote = campo("edtNumeroLote", "lblNumeroLote", "Lote", 4, 0);
    edtNumeroLote->setMaxLength(30);
    txtPesoLiquido = cria<QLabel>(GroupBoxPesagem, "txtPesoLiquido");
    txtPesoLiquido->setText("0.000");
    gp->addWidget(txtPesoLiquido, 0, 4, 2, 1);
    lblDescricaoGrupo = cria<QLabel>(GroupBoxPesagem, "lblDescricaoGrupo");
    gp->addWidget(lblDescricaoGrupo, 5, 0);
    lblDescricaoFamilia = cria<QLabel>(GroupBoxPesagem, "lblDescricaoFamilia");
    gp->addWidget(lblDescricaoFamilia, 5, 1);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::montaItens(QBoxLayout* raiz)
{
    // Barcode bar and items.
    pnlTopoCodBar = montagem::painel(this, "pnlTopoCodBar", raiz);
    edtCodBar = cria<QLineEdit>(pnlTopoCodBar, "edtCodBar", pnlTopoCodBar->layout());
    // A box read while another was processed: read it again.
    lblLeituraIgnorada = cria<QLabel>(this, "lblLeituraIgnorada", raiz);
    lblLeituraIgnorada->setWordWrap(true);
    lblLeituraIgnorada->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    lblLeituraIgnorada->setVisible(false);
    gridItens = cria<ui::TDBGrid>(this, "gridItens", raiz);
    // The grid shows whatever rows the query holds, so AtualizaItensRecepcao() refreshes it just
    // by reopening the query.
    dsItens_ = std::make_unique<ui::DataSource>(this, &Q_ItemRecepcaoProduto);
    gridItens->setDataSource(dsItens_.get());
    ConfiguraGradeItens(*gridItens, Q_ItemRecepcaoProduto,
                        {{"CODIGO_PRODUTO", "Produto"},
                         {"DESCRICAO_PRODUTO", "Descrição Produto"},
                         {"PESO", "Peso (Kg)"},
                         {"QUANTIDADE_CAIXA", "Qtd Cx"},
                         {"QUANTIDADE_PC", "Qtd Pcs"},
                         {"CODIGO_ALMOXARIFADO", "Almoxarifado"},
                         {"NOME_ALMOXARIFADO", "Nome"},
                         {"DESCRICAO_DESTINO", "Destino"}},
                        "DESCRICAO_PRODUTO");
    raiz->addWidget(new RodapeItens(
        *gridItens, {{"PESO", ",#0.000"}, {"QUANTIDADE_PC", ",#0"}, {"QUANTIDADE_CAIXA", ",#0"}}, this));
    // The panels sit under the tool bar and the items' grid takes the room they leave: the base
    // window's client area, which this window does not use, takes none.
    ClientArea->setVisible(false);
    raiz->setStretchFactor(gridItens, 1);
}

// The pallet frame in its panel.
void TF_RecepcaoProdutoDetalheRetornoEstoque::montaPallet(QBoxLayout* raiz)
{
    pnlPaletizar = montagem::painel(this, "pnlPaletizar", raiz);
    F_FramePaletizar1 = new pallets::TF_FramePaletizar(pnlPaletizar);
    F_FramePaletizar1->setObjectName("F_FramePaletizar1");
    pnlPaletizar->layout()->addWidget(F_FramePaletizar1);
    // The palletizer's condition tests this hidden flag together with the "Paletizar" box, so it
    // does not palletize before aplica() has shown the panel.
    pnlPaletizar->setVisible(false);
}

// The choice of signal matters. clicked, idClicked and activated come from the user alone, so code
// may set those controls freely. toggled and textChanged also follow changes made by code, which
// is why aplica() blocks the signals of two check boxes and why setting the product text resets
// its validity.
void TF_RecepcaoProdutoDetalheRetornoEstoque::ligaControles()
{
    connect(grupoFormaEntrada, &QButtonGroup::idClicked, this, [this](int id) {
        if (!ativo_)
            return;
        // The mode is written before FormaEntrada() runs, because entradas() asks the context for
        // it and not the radio buttons.
        escreveCampo("Forma Entrada", db::Value(id == 1 ? "B" : "L"));
        FormaEntrada();
    });
    connect(cbPaletizar, &QCheckBox::clicked, this, [this] { cbPaletizarClick(); });
    connect(ckbImprimeEtiqueta, &QCheckBox::toggled, this, [this](bool) { FormaEntrada(); });
    connect(ckbGancheira, &QCheckBox::toggled, this, [this](bool) { FormaEntrada(); });
    connect(edtCodBar, &QLineEdit::returnPressed, this, [this] { edtCodBarExit(); });
    forms::TrataEnter(edtCodBar); // a keyboard reader's Enter reads the code; the bar keeps the focus
    connect(edtNumeroDocumento, &QLineEdit::editingFinished, this, [this] { edtNumeroDocumentoExit(); });
    connect(btnNumeroDocumento, &QToolButton::clicked, this, [this] { btnNumeroDocumentoClick(); });
    connect(edtEntidade, &QLineEdit::editingFinished, this, [this] { edtEntidadeExit(); });
    connect(edtObservacao, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus. Without the
        // isModified() test, passing through the field would put the record into edit and write an
        // unchanged note.
        if (ativo_ && edtObservacao->isModified())
            escreveCampo("OBSERVACAO", db::Value(edtObservacao->text().toStdString()));
        edtObservacao->setModified(false);
    });
    // The palletizing frame prints its pallet labels on the port chosen now.
    connect(cmbPortaImpressora, &QComboBox::currentTextChanged, this,
            [this](const QString& porta) { F_FramePaletizar1->porta_impressora = porta.toStdString(); });
    // The header's searches and checks, the weighing group's searches, the scale list.
    const std::pair<ui::TSpeedButton*, Handler> botoes[] = {
        {btnEntidade, &J::btnEntidadeClick},       {btnAlmoxarifado, &J::btnAlmoxarifadoClick},
        {btnDestino, &J::btnDestinoClick},         {btnIdioma, &J::btnIdiomaClick},
        {btnNumeroCaixa, &J::btnNumeroCaixaClick}, {btnProduto, &J::btnProdutoClick}};
    for (const auto& [b, h] : botoes)
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, clique = h](bool) { (this->*clique)(); });
    const std::pair<QLineEdit*, Handler> saidas[] = {
        {edtAlmoxarifado, &J::edtAlmoxarifadoExit}, {edtDestino, &J::edtDestinoExit}, {edtIdioma, &J::edtIdiomaExit}};
    for (const auto& [e, h] : saidas)
        ui::connectGuarded(e, &QLineEdit::editingFinished, this, [this, saida = h] { (this->*saida)(); });
    ui::connectGuarded(cmbBalanca, &QComboBox::activated, this, [this](int) { TrocaBalanca(); });
    connect(edtProduto, &QLineEdit::editingFinished, this, [this] { edtProdutoExit(); });
    // A changed code is unchecked until edtProdutoExit() accepts it, so the scale cannot weigh for
    // a half-typed product. This also runs after setText(), so code that fills the field has to
    // call edtProdutoExit() afterwards.
    connect(edtProduto, &QLineEdit::textChanged, this, [this] { produtoValido_ = false; });
    connect(edtNumeroCaixa, &QLineEdit::editingFinished, this, [this] { edtNumeroCaixaExit(); });
    connect(btnPesagem, &QToolButton::clicked, this, [this] { btnPesagemClick(); });
    connect(b_Detalhe, &QToolButton::clicked, this, [this] { b_DetalheClick(); });
    connect(btnEstornar, &QToolButton::clicked, this, [this] { btnEstornarClick(); });
    // The large label repeats the weight field with three decimals. Empty or unreadable text shows
    // as zero, and no tare is taken off in this handler.
    connect(edtPesoBruto, &QLineEdit::textChanged, this, [this](const QString& t) {
        const double v = db::parseFloat(t.toStdString()).value_or(0);
        txtPesoLiquido->setText(QString::fromStdString(db::formatFloatMask(v, "###0.000")));
    });
}

// True while the record is open in a state other than Browse, for instance when it is being
// inserted or changed. A missing or closed record counts as not being edited.
bool TF_RecepcaoProdutoDetalheRetornoEstoque::editando() const
{
    const db::Query* r = controle_->contexto.record;
    return r && r->active() && r->state() != db::DataSetState::Browse;
}

// Decides which outgoing documents the lookups accept. The search, the check of a typed number and
// the error text all use this same answer, so they have to stay in step.
bool TF_RecepcaoProdutoDetalheRetornoEstoque::exige() const
{
    return controle_->contexto.parametrosVen.number("EXIGE_RECEPCAO_CANCELAMENTO") == 1;
}

// Writes one header field, moving the record from Browse to edit if needed. With no open record,
// or with a field name the record does not have, it does nothing and says nothing. Callers that
// must not start an edit check the record's state first, as edtEntidadeExit() does.
void TF_RecepcaoProdutoDetalheRetornoEstoque::escreveCampo(const char* campo, const db::Value& valor)
{
    db::Query* r = controle_->contexto.record;
    if (!r || !r->active())
        return;
    if (r->state() == db::DataSetState::Browse)
        r->edit();
    if (db::Field* f = r->findField(campo))
        f->setValue(valor);
}

// Gathers everything CalculaTelaRetorno() needs into one value, so the rules about what is shown
// do not touch widgets. It reads the present state on each call and changes nothing.
EntradaTelaRetorno TF_RecepcaoProdutoDetalheRetornoEstoque::entradas() const
{
    const ReceptionContext& ctx = controle_->contexto;
    EntradaTelaRetorno e;
    // Any mode other than "B", including an empty one, counts as the reader "L".
    e.formaEntrada.assign(1, ctx.formaEntrada() == "B" ? 'B' : 'L');
    e.tipoLeitor = controle_->dispositivos.parametroPeriferico.TipoLeitor;
    e.utilizaDataAbate = ctx.parametrosVen.number("UTILIZA_DATA_ABATE_RECEPCAO") == 1;
    e.utilizaDataValidade = ctx.parametrosVen.number("UTILIZA_DATA_VALIDADE_RECEPCAO") == 1;
    e.utilizaNumeroLote = ctx.parametrosVen.number("UTILIZA_NUMERO_LOTE_RECEPCAO") == 1;
    e.taraRecepcao = ctx.parametrosVen.text("TARA_RECEPCAO");
    // The row test is made just when the query is open; a closed query counts as having no items.
    e.temItens = Q_ItemRecepcaoProduto.active() && !Q_ItemRecepcaoProduto.isEmpty();
    e.quantidadeBalancas = controle_->quantidadeBalancas;
    e.imprimeEtiqueta = ckbImprimeEtiqueta->isChecked();
    e.paletizar = cbPaletizar->isChecked();
    e.gancheira = ckbGancheira->isChecked();
    return e;
}

// Brings the widgets into the computed state and can be repeated without harm to fields that stay
// visible. Fields that become hidden are emptied, because other methods read some of them without
// looking at their visibility.
void TF_RecepcaoProdutoDetalheRetornoEstoque::aplica(const StockReturnViewState& v)
{
    estado_ = v;
    pnlTopoCodBar->setVisible(v.barraCodigoVisivel);
    GroupBoxPesagem->setVisible(v.grupoPesagemVisivel);
    pnlModeloBalanca->setVisible(v.modeloBalancaVisivel);
    if (v.desmarcaControles) {
        ckbPesoAutomatico->setChecked(false);
        // Unticking these two boxes would emit toggled, which calls FormaEntrada() and so would
        // enter aplica() again halfway through. ckbPesoAutomatico has no such connection and needs
        // no blocking.
        ckbGancheira->blockSignals(true);
        ckbGancheira->setChecked(false);
        ckbGancheira->blockSignals(false);
        ckbImprimeEtiqueta->blockSignals(true);
        ckbImprimeEtiqueta->setChecked(false);
        ckbImprimeEtiqueta->blockSignals(false);
    }
    ckbPesoAutomatico->setEnabled(v.pesoAutomaticoHabilitado);
    ckbGancheira->setEnabled(v.gancheiraHabilitada);
    SpinGancheira->setEnabled(v.spinGancheiraHabilitado);
    edtTara->setVisible(v.taraVisivel);
    // painel() reads the tare whether or not the field is shown, so a value left behind would
    // still reach the scale's calculation. Once cleared it reads as 0.
    if (!v.taraVisivel)
        edtTara->clear();
    const std::pair<QLineEdit*, bool> campos[] = {{edtDataAbate, v.dataAbateVisivel},
                                                  {edtDataValidade, v.dataValidadeVisivel},
                                                  {edtNumeroLote, v.numeroLoteVisivel}};
    // The slaughter date shows why hidden fields are cleared: sincronizaJanela() and
    // btnPesagemClick() pass it on without a visibility test, so an old date would otherwise go
    // along with a new box.
    for (const auto& [e, visivel] : campos) {
        e->setVisible(visivel);
        if (!visivel)
            e->clear();
    }
    // isHidden() tells the field's own setting. isVisible() would also be false while the whole
    // group or the window is hidden, and the captions would then stay away when the group appears.
    for (auto* l : GroupBoxPesagem->findChildren<QLabel*>())
        if (l->buddy())
            l->setVisible(!l->buddy()->isHidden());
    // Equal minimum and maximum fix the group's height, so the layout cannot stretch it or squeeze
    // it.
    GroupBoxPesagem->setMinimumHeight(v.alturaGrupo);
    GroupBoxPesagem->setMaximumHeight(v.alturaGrupo);
    for (QWidget* w : {static_cast<QWidget*>(edtDataRecepcao), static_cast<QWidget*>(edtEntidade),
                       static_cast<QWidget*>(edtNumeroDocumento)})
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(v.cabecalhoSomenteLeitura);
    // A disabled button also stops F3 in its field, because FormKeyDown() presses the button just
    // while it is enabled.
    btnEntidade->setEnabled(!v.cabecalhoSomenteLeitura);
    btnNumeroDocumento->setEnabled(!v.cabecalhoSomenteLeitura);
    cmbBalanca->setEnabled(v.listaBalancaHabilitada);
    pnlPortaImpressora->setVisible(v.painelPortaVisivel);
    pnlPaletizar->setVisible(v.painelPaletizarVisivel);
}

// Copies the window's fields to the reader's JanelaRetorno, and has to run before a box is handled
// so that the reader sees what is on screen now. It runs before a reading through antesDaLeitura
// and at the start of a confirmed weighing. It leaves utilizaGancheira alone, since
// edtProdutoExit() sets that from the accepted product.
void TF_RecepcaoProdutoDetalheRetornoEstoque::sincronizaJanela()
{
    JanelaRetorno& j = controle_->leitor.janela;
    j.formaEntrada = controle_->contexto.formaEntrada() == "B" ? 1 : 0;
    j.dataValidadeVisivel = !edtDataValidade->isHidden();
    j.dataValidade = dataDe(edtDataValidade);
    j.numeroLoteVisivel = !edtNumeroLote->isHidden();
    j.numeroLote = texto(edtNumeroLote);
    j.gancheira = ckbGancheira->isChecked();
    j.spinGancheira = SpinGancheira->value();
    j.imprimeEtiqueta = ckbImprimeEtiqueta->isChecked();
    // The pieces count just when the field and its group are both shown. isHidden() alone would
    // miss the case of a field that is not hidden itself but sits in a hidden group.
    j.pecasVisivel = !edtPecas->isHidden() && GroupBoxPesagem->isVisibleTo(this);
    j.pecas = texto(edtPecas);
    j.dataAbate = dataDe(edtDataAbate);
    j.idioma = texto(edtIdioma);
    j.idiomaFocavel = edtIdioma->isVisibleTo(this) && edtIdioma->isEnabled();
    j.portaImpressora = cmbPortaImpressora->currentText().toStdString();
    // An empty or unreadable number is passed on as 0.
    j.sif = db::parseFloat(texto(edtSif)).value_or(0);
}

// Fills the window for the current reception. Abre() comes before the fields and the scale list,
// which read what the controller holds. ativo_ stays off until the fields are filled and goes on
// before the items are loaded, so that from there on the screen state is computed.
void TF_RecepcaoProdutoDetalheRetornoEstoque::FormShow()
{
    ReceptionContext& ctx = controle_->contexto;
    ativo_ = false;
    TF_DetailGrid5::FormShow();
    // Forgets the product of the previous showing, so the first accepted product arms the scale
    // even if it has the same code.
    codigoPesagemAntigo_.clear();
    controle_->Abre();
    preencheBalancas();
    cmbPortaImpressora->setCurrentIndex(0);
    // setText() does not emit editingFinished, so filling these fields runs none of the exit
    // checks and writes nothing back to the record.
    edtDataRecepcao->setText(QString::fromStdString(db::valueToString(ctx.campo("Data Recepção"), true)));
    edtEntidade->setText(QString::fromStdString(ctx.texto("Código Entidade")));
    txtEntidade->setText(QString::fromStdString(ctx.texto("Nome Entidade")));
    edtNumeroDocumento->setText(QString::fromStdString(ctx.texto("NOTA_SAIDA")));
    txtSerie->setText(QString::fromStdString(ctx.texto("SERIE_NOTA_SAIDA")));
    edtAlmoxarifado->setText(QString::fromStdString(ctx.texto("Código Almoxarifado")));
    txtAlmoxarifado->setText(QString::fromStdString(ctx.texto("Descrição Almoxarifado")));
    edtDestino->setText(QString::fromStdString(ctx.texto("CODIGO_DESTINO")));
    txtDestino->setText(QString::fromStdString(ctx.texto("DESCRICAO_DESTINO_RECEPCAO")));
    txtCodigoRecepcao->setText(QString::fromStdString(ctx.texto("ID_RECEPCAO_PRODUTO")));
    txtTipoRecepcao->setText(QString::fromStdString(ctx.texto("Descrição Tipo Recepção")));
    edtObservacao->setText(QString::fromStdString(ctx.texto("OBSERVACAO")));
    edtObservacao->setModified(false);
    // setChecked() does not emit idClicked, so showing the stored mode does not write it again.
    if (auto* b = grupoFormaEntrada->button(ctx.formaEntrada() == "B" ? 1 : 0))
        b->setChecked(true);
    cbPaletizar->setChecked(false);
    ativo_ = true;
    AtualizaItensRecepcao();
    FormaEntrada();
    // The pallet frame starts from the product of the row the query stands on after opening.
    // Without items it is not prepared here; ticking "Paletizar" prepares it later.
    if (!Q_ItemRecepcaoProduto.isEmpty())
        F_FramePaletizar1->PrepararFrame(ctx.codigoEmpresa,
                                         Q_ItemRecepcaoProduto.fieldByName("SEQUENCIAL_PRODUTO").asFloat(), 1, 0,
                                         ctx.idRecepcao(), "R");
    AtualizaIndicadorBalanca();
}

// Column 0 is the text shown and column 2 the scale's number, kept as the entry's data, with 0 for
// a null. The current scale is found by that number and not by its position; if it is not in the
// list, findData() gives -1 and nothing is selected.
void TF_RecepcaoProdutoDetalheRetornoEstoque::preencheBalancas()
{
    db::Query& q = controle_->qryBalanca;
    cmbBalanca->clear();
    for (int i = 0; i < q.recordCount(); ++i)
        cmbBalanca->addItem(QString::fromStdString(db::valueToString(q.valueAt(i, 0))),
                            static_cast<int>(q.valueAt(i, 2).number().value_or(0)));
    cmbBalanca->setCurrentIndex(cmbBalanca->findData(controle_->itemBalanca));
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::TrocaBalanca()
{
    // An index of -1 means no selection, so there is no number to hand to the controller.
    if (cmbBalanca->currentIndex() < 0)
        return;
    // The screen state is computed again just when the controller answers true; the indicator is
    // refreshed in both cases.
    if (controle_->TrocaBalanca(cmbBalanca->currentData().toInt()))
        FormaEntrada();
    AtualizaIndicadorBalanca();
}

// The connection's state goes into the tool tip, because the label's text already serves as the
// weighing light, ● or ○. Nothing is updated while the weighing group is out of sight;
// FormaEntrada() calls this again after aplica().
void TF_RecepcaoProdutoDetalheRetornoEstoque::AtualizaIndicadorBalanca()
{
    if (GroupBoxPesagem->isVisibleTo(this))
        LedProduto->setToolTip(QString::fromStdString(controle_->IndicadorBalanca()));
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::FormaEntrada()
{
    // While FormShow() is filling the window, a toggled check box must not compute a state from
    // half-filled fields.
    if (!ativo_)
        return;
    aplica(CalculaTelaRetorno(entradas()));
    AtualizaIndicadorBalanca();
}

// Reopens the query with the current reception, since the parameter takes effect on opening. The
// screen state is then computed again because the list may have become empty or gained its first
// item. Reopening loses the selected row, so a caller that needs it has to locate it again.
void TF_RecepcaoProdutoDetalheRetornoEstoque::AtualizaItensRecepcao()
{
    Q_ItemRecepcaoProduto.close();
    Q_ItemRecepcaoProduto.paramByName("id_recepcao_produto").value = db::Value(controle_->contexto.idRecepcao());
    Q_ItemRecepcaoProduto.open();
    if (ativo_)
        aplica(CalculaTelaRetorno(entradas()));
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::cbPaletizarClick()
{
    // Pallet labels need a printer, so without a configured port the tick is taken back.
    // setChecked() does not emit clicked, so this handler is not entered a second time.
    if (cbPaletizar->isChecked() && controle_->portaImpressora1.empty()) {
        ui::showError(kMsgPaletizarSemImpressora);
        cbPaletizar->setChecked(false);
        return;
    }
    aplica(CalculaTelaRetorno(entradas()));
    if (!cbPaletizar->isChecked())
        return;
    const int i = cmbPortaImpressora->findText(QString::fromStdString(controle_->portaImpressora1));
    cmbPortaImpressora->setCurrentIndex(i);
    const ReceptionContext& ctx = controle_->contexto;
    // With no items yet the frame is prepared for product 0, so the panel can be opened before the
    // first box is read.
    const double seq =
        Q_ItemRecepcaoProduto.isEmpty() ? 0 : Q_ItemRecepcaoProduto.fieldByName("SEQUENCIAL_PRODUTO").asFloat();
    F_FramePaletizar1->PrepararFrame(ctx.codigoEmpresa, seq, 1, 0, ctx.idRecepcao(), "R");
    F_FramePaletizar1->sequencial_produto = seq;
    F_FramePaletizar1->porta_impressora = cmbPortaImpressora->currentText().toStdString();
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::edtCodBarExit()
{
    const std::string codigo = texto(edtCodBar);
    // The bar is emptied before the code is processed, so the next scan starts in an empty field
    // even when this one is refused.
    edtCodBar->clear();
    if (codigo.empty())
        return;
    controle_->LeCodigo(codigo, false);
}

// The common path of the search buttons: search, write the chosen value to the record if coluna is
// given, show it, then run the field's exit handler, which checks it and fills in the description.
// The record is written first because that puts it into edit; edtAlmoxarifadoExit() would
// otherwise return at once on a record in Browse. The exit handler is called directly since
// setText() does not emit editingFinished.
void TF_RecepcaoProdutoDetalheRetornoEstoque::buscaCampo(ui::TSpeedButton* botao, QLineEdit* campo,
                                                         const std::string& sql, int resultado,
                                                         const db::Params& parametros, const char* coluna,
                                                         Handler saida, int operador)
{
    if (!botao->isEnabled())
        return;
    const db::Value escolhido = pesquisa(sql, resultado, 1, operador, parametros);
    if (escolhido.isNull())
        return;
    if (coluna)
        escreveCampo(coluna, escolhido);
    campo->setText(QString::fromStdString(db::valueToString(escolhido)));
    (this->*saida)();
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnEntidadeClick()
{
    // The entity search opens on its name (operator 3).
    buscaCampo(btnEntidade, edtEntidade, SqlPesquisaEntidade(), 2, {}, "Código Entidade", &J::edtEntidadeExit, 3);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnAlmoxarifadoClick()
{
    buscaCampo(btnAlmoxarifado, edtAlmoxarifado, SqlPesquisaAlmoxarifado(), 2,
               {{"CODIGO_EMPRESA", db::Value(controle_->contexto.codigoEmpresa)}}, "Código Almoxarifado",
               &J::edtAlmoxarifadoExit);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnDestinoClick()
{
    // The search and the check in edtDestinoExit() use the same permiteEnderecarCamara flag, so
    // what one lists is judged by the same rule in the other.
    buscaCampo(btnDestino, edtDestino, SqlPesquisaDestino(controle_->leitor.janela.permiteEnderecarCamara), 2, {},
               "CODIGO_DESTINO", &TF_RecepcaoProdutoDetalheRetornoEstoque::edtDestinoExit);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnIdiomaClick()
{
    // No column is given: the language is not written to the header record, but goes to the reader
    // through sincronizaJanela().
    buscaCampo(btnIdioma, edtIdioma, SqlPesquisaIdioma(), 2, {}, nullptr, &J::edtIdiomaExit);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnNumeroCaixaClick()
{
    // Moving the focus first lets the field being left run its exit handler before the search
    // reads the fields.
    if (btnNumeroCaixa->isEnabled())
        edtNumeroCaixa->setFocus();
    const ReceptionContext& ctx = controle_->contexto;
    // Only the boxes of the product being weighed, once one is.
    const std::string produto = texto(edtProduto);
    // The filter applies just when the text equals the last accepted product. With 123 accepted
    // and 123 in the field, the search lists the boxes of 123; if the field now says 124 and that
    // is not accepted yet, it lists the boxes of the whole document.
    const bool porProduto = !produto.empty() && produto == codigoPesagemAntigo_;
    db::Params p{{"SEQUENCIAL_NOTA_SAIDA", ctx.campo("SEQUENCIAL_NOTA_SAIDA")},
                 {"ID_RECEPCAO_PRODUTO", db::Value(ctx.idRecepcao())}};
    // The extra parameter is added under the same condition that shapes the SQL, so the statement
    // and its parameters keep matching.
    if (porProduto)
        p.push_back({"CODIGO_PRODUTO", db::Value(produto)});
    buscaCampo(btnNumeroCaixa, edtNumeroCaixa, SqlPesquisaCaixasDocumento(porProduto), 1, p, nullptr,
               &J::edtNumeroCaixaExit);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnProdutoClick()
{
    if (btnProduto->isEnabled())
        edtProduto->setFocus();
    buscaCampo(btnProduto, edtProduto, SqlPesquisaProdutosDocumento(), 2,
               {{"SEQUENCIAL_NOTA_SAIDA", controle_->contexto.campo("SEQUENCIAL_NOTA_SAIDA")}}, nullptr,
               &J::edtProdutoExit);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::edtEntidadeExit()
{
    ReceptionContext& ctx = controle_->contexto;
    // escreveCampo() would start an edit, so a record that is merely being viewed is left alone
    // when the field loses the focus.
    if (!ctx.record || ctx.record->state() == db::DataSetState::Browse)
        return;
    const auto codigo = db::parseFloat(texto(edtEntidade));
    // Text that is not a number clears both the code and the name. A number that finds no entity
    // is still written, with a null name and an empty label; unlike the warehouse, it brings no
    // message.
    const db::Value nome = codigo ? NomeEntidade(*ctx.session, db::Value(*codigo)) : db::Value();
    escreveCampo("Código Entidade", codigo ? db::Value(*codigo) : db::Value());
    escreveCampo("Nome Entidade", nome);
    txtEntidade->setText(QString::fromStdString(db::valueToString(nome)));
}

// Accepts a warehouse of the current company or none at all. Empty text clears the code and
// description in the record; an unknown code does the same after an error message and brings the
// focus back.
void TF_RecepcaoProdutoDetalheRetornoEstoque::edtAlmoxarifadoExit()
{
    if (!editando())
        return;
    ReceptionContext& ctx = controle_->contexto;
    const std::string codigo = texto(edtAlmoxarifado);
    const auto limpa = [&] {
        escreveCampo("Código Almoxarifado", db::Value());
        escreveCampo("Descrição Almoxarifado", db::Value());
        txtAlmoxarifado->clear();
    };
    if (codigo.empty()) {
        limpa();
        return;
    }
    const auto numero = db::parseFloat(codigo);
    const db::Value nome = numero ? NomeAlmoxarifado(*ctx.session, ctx.codigoEmpresa, db::Value(*numero)) : db::Value();
    if (nome.isNull()) {
        ui::showError(kMsgAlmoxarifadoInvalido);
        limpa();
        // The field is emptied as well, so leaving it again takes the path for empty text and does
        // not repeat the error.
        edtAlmoxarifado->clear();
        edtAlmoxarifado->setFocus();
        return;
    }
    // numero has a value here, because text that is not a number leaves nome null and has already
    // returned.
    escreveCampo("Código Almoxarifado", db::Value(*numero));
    escreveCampo("Descrição Almoxarifado", nome);
    txtAlmoxarifado->setText(QString::fromStdString(db::valueToString(nome)));
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::edtDestinoExit()
{
    ReceptionContext& ctx = controle_->contexto;
    const std::string codigo = texto(edtDestino);
    // With tudo false the destination code in the record is kept and just its description and id
    // are cleared; with true the code goes too.
    const auto limpa = [&](bool tudo) {
        if (tudo)
            escreveCampo("CODIGO_DESTINO", db::Value());
        escreveCampo("DESCRICAO_DESTINO_RECEPCAO", db::Value());
        escreveCampo("ID_DESTINO_RECEPCAO_PRODUTO", db::Value());
        txtDestino->clear();
    };
    // The comparison with 0.0 is false when the text is not a number, so such text goes on to the
    // lookup, while "0" is treated like an empty field.
    if (codigo.empty() || db::parseFloat(codigo) == 0.0) {
        limpa(false);
        return;
    }
    const auto d = LocalizaDestino(*ctx.session, controle_->leitor.janela.permiteEnderecarCamara, codigo);
    if (!d) {
        ui::showError(kMsgDestinoNaoLocalizado);
        limpa(true);
        edtDestino->clear();
        edtDestino->setFocus();
        return;
    }
    escreveCampo("CODIGO_DESTINO", db::Value(d->codigo));
    escreveCampo("DESCRICAO_DESTINO_RECEPCAO", db::Value(d->descricao));
    escreveCampo("ID_DESTINO_RECEPCAO_PRODUTO", db::Value(d->idDestino));
    txtDestino->setText(QString::fromStdString(d->descricao));
}

// An unknown language is reported through the controller's mensagem callback, if one is set. The
// typed text stays and the focus is not pulled back; just the description turns empty. The
// language in use is read from the field later, by sincronizaJanela().
void TF_RecepcaoProdutoDetalheRetornoEstoque::edtIdiomaExit()
{
    const std::string id = texto(edtIdioma);
    if (id.empty()) {
        txtIdioma->setText("< Nenhum >");
        return;
    }
    const db::Value descricao = DescricaoIdioma(*controle_->contexto.session, id);
    txtIdioma->setText(QString::fromStdString(descricao.isNull() ? std::string() : db::valueToString(descricao)));
    if (descricao.isNull() && controle_->mensagem)
        controle_->mensagem(kMsgIdiomaNaoEncontrado, 25);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnNumeroDocumentoClick()
{
    if (!btnNumeroDocumento->isEnabled())
        return;
    ReceptionContext& ctx = controle_->contexto;
    const std::string entidade = texto(edtEntidade);
    // The search filters by entity, so without one there is nothing to search in and the operator
    // is sent to that field.
    if (entidade.empty()) {
        ui::showError(kMsgEntidadeObrigatoria);
        edtEntidade->setFocus();
        return;
    }
    const db::Value escolhido = pesquisa(SqlPesquisaDocumento(exige(), false), 5, 1, 1,
                                         {{"CODIGO_ENTIDADE", db::Value(db::parseFloat(entidade).value_or(0))}});
    if (escolhido.isNull())
        return;
    // The search returns the document's sequential key, while the field holds its number, so the
    // key is turned into the number. The exit handler then treats it as typed, and asks for the
    // series if the entity has that number more than once.
    if (auto d = DocumentoPorSequencial(*ctx.session, escolhido.number().value_or(0)))
        edtNumeroDocumento->setText(QString::fromStdString(db::formatFloat(d->notaSaida)));
    edtNumeroDocumentoExit();
}

// Finds the outgoing document by entity and number, then stores it in the header. If number 1500
// exists in series 1 and 2, two documents are found and a second search, limited to that entity
// and number, lets the operator pick one. Leaving that search without a choice returns before the
// series label or the record is changed.
void TF_RecepcaoProdutoDetalheRetornoEstoque::edtNumeroDocumentoExit()
{
    ReceptionContext& ctx = controle_->contexto;
    const std::string numero = texto(edtNumeroDocumento);
    if (numero.empty()) {
        txtSerie->clear();
        return;
    }
    // An empty or unreadable entity is looked up as 0.
    const db::Value entidade(db::parseFloat(texto(edtEntidade)).value_or(0));
    auto docs = LocalizaDocumentos(*ctx.session, exige(), entidade, db::Value(db::parseFloat(numero).value_or(0)));
    if (docs.empty()) {
        ui::showError(MensagemDocumentoNaoLocalizado(numero, exige()));
        edtNumeroDocumento->setFocus();
        return;
    }
    DocumentoSaida doc = docs.front();
    // The same number in several series: the operator chooses which one.
    if (docs.size() > 1) {
        const db::Value escolhido = pesquisa(SqlPesquisaDocumento(exige(), true), 5, 1, 1,
                                             {{"CODIGO_ENTIDADE", entidade}, {"NOTA_SAIDA", db::Value(doc.notaSaida)}});
        if (escolhido.isNull())
            return;
        auto d = DocumentoPorSequencial(*ctx.session, escolhido.number().value_or(0));
        if (!d)
            return;
        doc = *d;
    }
    txtSerie->setText(QString::fromStdString(doc.serie));
    // On a record that is being viewed the series label is refreshed but nothing is written, since
    // a write would start an edit.
    if (!ctx.record || ctx.record->state() == db::DataSetState::Browse)
        return;
    // SEQUENCIAL_NOTA_SAIDA must change together with the number: the box and product searches and
    // the product check go by that key and not by the number shown. The number itself fills three
    // fields and the series two.
    escreveCampo("SERIE_NOTA_SAIDA", db::Value(doc.serie));
    escreveCampo("SEQUENCIAL_NOTA_SAIDA", db::Value(doc.sequencialNotaSaida));
    escreveCampo("NOTA_SAIDA", db::Value(doc.notaSaida));
    escreveCampo("Número Nota Entrada", db::Value(doc.notaSaida));
    escreveCampo("DOCUMENTO", db::Value(doc.notaSaida));
    escreveCampo("Série", db::Value(doc.serie));
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::edtNumeroCaixaExit()
{
    const std::string caixa = texto(edtNumeroCaixa);
    if (caixa.empty())
        return;
    // A box of the document gives its pieces and product.
    auto r = controle_->leitor.validaCaixa(caixa);
    // A refused box leaves the product text as it is but marks it unchecked and switches the
    // confirmation off, so the scale cannot go on weighing for the product of an earlier box. The
    // refusal goes to the mostraRecusa hook when one is set, else to ApresentaRecusa().
    if (auto* rec = std::get_if<Recusa>(&r)) {
        produtoValido_ = false;
        desligaConfirmacao();
        if (controle_->leitor.hooks().mostraRecusa)
            controle_->leitor.hooks().mostraRecusa(*rec);
        else
            ApresentaRecusa(*rec);
        return;
    }
    const auto& c = std::get<CaixaDocumento>(r);
    edtPecas->setText(QString::fromStdString(db::formatFloat(c.quantidade)));
    edtProduto->setText(QString::fromStdString(c.codigoProduto));
    // Called directly, because setText() does not emit editingFinished and a changed product text
    // has just reset produtoValido_.
    edtProdutoExit();
}

// Checks the product against the document and prepares the weighing. Text that is not a number
// above zero skips the checks, and produtoValido_ stays off since textChanged has reset it. A
// number without a document sends the operator to the document field. A product of the document
// brings its description, tare, minimum weight and hook data.
void TF_RecepcaoProdutoDetalheRetornoEstoque::edtProdutoExit()
{
    ReceptionContext& ctx = controle_->contexto;
    const std::string produto = texto(edtProduto);
    if (db::parseFloat(produto).value_or(0) > 0) {
        if (text::trim(ctx.texto("NOTA_SAIDA")).empty()) {
            ui::showWarning(kMsgDocumentoObrigatorio);
            edtNumeroDocumento->setFocus();
        } else {
            const auto p = ProdutoDoDocumento(*ctx.session, ctx.campo("SEQUENCIAL_NOTA_SAIDA"), produto);
            if (!p) {
                // A refused product weighs nothing: the scale's frames are not applied and the
                // confirmation stays off until a box and a product of the document are entered.
                produtoValido_ = false;
                // Forgetting the last accepted code makes the next accepted product arm the scale
                // again, even if it is the one weighed before the refusal.
                codigoPesagemAntigo_.clear();
                desligaConfirmacao();
                ui::showWarning(MensagemProdutoNaoExpedido(ctx.texto("NOTA_SAIDA")));
                edtPesoBruto->setText("0");
                edtTara->setText("0");
                txtProduto->clear();
                edtProduto->setFocus();
                return;
            }
            produtoValido_ = true;
            txtProduto->setText(QString::fromStdString(p->descricao));
            edtTara->setText(QString::fromStdString(db::formatFloatMask(p->taraTotal, "0.000")));
            pesoMinimo_ = p->pesoMinimo;
            // The scale is armed for a new product alone. Leaving the field again with the same
            // code, or reading another box of the same product, does not restart a weighing under
            // way.
            if (produto != codigoPesagemAntigo_) {
                codigoPesagemAntigo_ = produto;
                if (controle_->maquina)
                    controle_->maquina->arma();
            }
            lblDescricaoGrupo->setText(QString::fromStdString(p->grupo));
            lblDescricaoFamilia->setText(QString::fromStdString(p->familia));
            // Hook use and quantity have to be set before aplicaSpinGancheira() runs at the end,
            // since it reads both.
            controle_->leitor.janela.utilizaGancheira = p->utilizaGancheira;
            quantidadePecaGancheira_ = p->quantidadePecaGancheira;
        }
    }
    aplicaSpinGancheira();
}

// SpinGancheira: the product's boxes per hook when its hook is weighed with a label, else 1.
void TF_RecepcaoProdutoDetalheRetornoEstoque::aplicaSpinGancheira()
{
    const bool gancheira = controle_->contexto.formaEntrada() == "B" && ckbGancheira->isChecked() &&
                           ckbImprimeEtiqueta->isChecked() && controle_->leitor.janela.utilizaGancheira;
    // The quantity is cut to a whole number and raised to at least 1: 4 gives 4, 2.9 gives 2, and
    // 0 or 0.5 gives 1.
    SpinGancheira->setValue(gancheira ? std::max(1, static_cast<int>(quantidadePecaGancheira_)) : 1);
}

// The snapshot the scale's logic asks for through the controller. It is read from the widgets on
// each call, so a change in the tare, the focus or the automatic option counts from the next
// request.
PainelPesagem TF_RecepcaoProdutoDetalheRetornoEstoque::painel() const
{
    PainelPesagem p;
    // Until the product is one of the document's the scale weighs nothing.
    p.produto = produtoValido_ ? db::parseFloat(texto(edtProduto)).value_or(0) : 0;
    p.tara = db::parseFloat(texto(edtTara)).value_or(0);
    p.foco = edtPesoBruto->hasFocus() ? CampoPeso::Produto : CampoPeso::Nenhum;
    p.formaEntrada = controle_->contexto.formaEntrada() == "B" ? 1 : 0;
    p.automatico = ckbPesoAutomatico->isChecked();
    p.painelVisivel = GroupBoxPesagem->isVisibleTo(this);
    p.pesoMinimo = pesoMinimo_;
    return p;
}

// Shows one result of the scale. The order matters: the weight is written and the button set
// before the confirmation is considered, because btnPesagemClick() takes the weight from the field
// and an automatic confirmation needs an enabled button. Parts the result does not carry leave the
// window as it was.
void TF_RecepcaoProdutoDetalheRetornoEstoque::aplicaPesagem(const ResultadoLeitura& r)
{
    if (r.ignorado)
        return;
    if (r.pesoProduto)
        edtPesoBruto->setText(QString::fromStdString(db::formatFloatMask(*r.pesoProduto, "0.000")));
    if (r.alteraBotoes) {
        LedProduto->setText(r.ledProduto ? QStringLiteral("●") : QStringLiteral("○"));
        btnPesagem->setEnabled(r.botaoProduto);
    }
    if (r.focaPeso)
        edtPesoBruto->setFocus();
    if (r.confirmar && btnPesagem->isEnabled())
        btnPesagemClick();
}

// Switches off the button and the light and calls confirmada() on the weighing machine, so that
// window and machine leave the pending weighing together. Nothing is stored here.
void TF_RecepcaoProdutoDetalheRetornoEstoque::desligaConfirmacao()
{
    btnPesagem->setEnabled(false);
    LedProduto->setText(QStringLiteral("○"));
    if (controle_->maquina)
        controle_->maquina->confirmada();
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnPesagemClick()
{
    // An automatic confirmation arrives here as well as a click, so the product's validity is
    // tested again before anything is sent.
    if (!produtoValido_) {
        desligaConfirmacao();
        return;
    }
    // The reader's copy of the window is refreshed first, because the weighing runs on it together
    // with the fields collected below.
    sincronizaJanela();
    CamposPesagemRetorno c;
    c.codigoProduto = texto(edtProduto);
    c.pesoCampo = db::parseFloat(texto(edtPesoBruto)).value_or(0);
    c.numeroCaixa = texto(edtNumeroCaixa);
    c.dataValidadeVisivel = !edtDataValidade->isHidden();
    c.dataValidade = dataDe(edtDataValidade);
    c.dataAbate = dataDe(edtDataAbate);
    // Switched off before the weighing is executed, so a second click or an automatic confirmation
    // that arrives meanwhile finds the button disabled.
    btnPesagem->setEnabled(false);
    LedProduto->setText(QStringLiteral("○"));
    // The weight is reset when the weighing returns true; otherwise it stays in view. The box
    // number is cleared in both cases and the product is kept, so the next box can be entered at
    // once.
    if (controle_->ExecutaPesagemRetorno(c))
        edtPesoBruto->setText("0");
    edtNumeroCaixa->clear();
    edtNumeroCaixa->setFocus();
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::b_DetalheClick()
{
    ReceptionContext& ctx = controle_->contexto;
    const bool leitor = ctx.formaEntrada() != "B";
    // The reader is paused in reader mode alone, so codes scanned while the box list is open do
    // not enter this window.
    if (leitor)
        controle_->dispositivos.SuspendeLeitor();
    // The return for an empty list leaves just the lambda, so the reader is still resumed below.
    ui::guarded([&] {
        if (Q_ItemRecepcaoProduto.isEmpty())
            return;
        // The product's key is taken before the list is opened, because the reload afterwards
        // replaces the rows; it is then used to return to the same product.
        const db::Value seq = Q_ItemRecepcaoProduto.fieldByName("SEQUENCIAL_PRODUTO").value();
        auto lista = ListaCaixasRecepcao::de(ctx, seq.number().value_or(0),
                                             Q_ItemRecepcaoProduto.fieldByName("CODIGO_DESCRICAO_PRODUTO").asString());
        TF_Recepcao_Produto_Detalhe_Item itens(std::move(lista), this);
        itens.exec();
        AtualizaItensRecepcao();
        Q_ItemRecepcaoProduto.locate("SEQUENCIAL_PRODUTO", seq);
    });
    if (leitor)
        controle_->dispositivos.RetomaLeitor();
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::btnEstornarClick()
{
    if (abrirEstorno) {
        // The reversal reads with the station's reader: handed over while it is open.
        controle_->dispositivos.CedeLeitor();
        ui::guarded([&] { abrirEstorno(controle_->contexto); });
        controle_->dispositivos.RetomaLeitor();
    }
    // The items are loaded again after the reversal, which may have changed the boxes of this
    // reception.
    if (Q_ItemRecepcaoProduto.active())
        AtualizaItensRecepcao();
}

// Refreshes the pallet grid for the product of the selected row, or for product 0 when the list is
// closed or empty. FormKeyDown() passes it to TeclaPallet() as a callback.
void TF_RecepcaoProdutoDetalheRetornoEstoque::atualizaGridPallet()
{
    const double seq = Q_ItemRecepcaoProduto.active() && !Q_ItemRecepcaoProduto.isEmpty()
                           ? Q_ItemRecepcaoProduto.fieldByName("SEQUENCIAL_PRODUTO").asFloat()
                           : 0;
    F_FramePaletizar1->AtualizaGridPallet(seq, 1, 0, controle_->contexto.idRecepcao());
}

// Handles the window's keys and returns true when one was used. The order is F2 and F6 for the
// weighing fields, then the pallet keys while that panel is shown, then F3. If F2 or F6 finds its
// field hidden or disabled, the key goes on to the later steps.
bool TF_RecepcaoProdutoDetalheRetornoEstoque::FormKeyDown(QWidget* alvo, int tecla, Qt::KeyboardModifiers modificadores)
{
    if ((modificadores & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != Qt::NoModifier)
        return false;
    const auto podeFocar = [this](QWidget* w) { return w->isVisibleTo(this) && w->isEnabled(); };
    if (GroupBoxPesagem->isVisibleTo(this)) {
        QWidget* campo = tecla == Qt::Key_F2 ? edtProduto : tecla == Qt::Key_F6 ? edtPesoBruto : nullptr;
        if (campo && podeFocar(campo)) {
            campo->setFocus();
            return true;
        }
    }
    if (pnlPaletizar->isVisibleTo(this) &&
        TeclaPallet(*F_FramePaletizar1, tecla, modificadores, [this] { atualizaGridPallet(); }))
        return true;
    if (tecla != Qt::Key_F3)
        return false;
    // F3 in a field presses its search button (edtNumeroCaixaKeyDown, edtProdutoKeyDown and the
    // header's); the button itself acts only while enabled.
    const std::pair<QLineEdit*, ui::TSpeedButton*> buscas[] = {{edtEntidade, btnEntidade},
                                                               {edtNumeroDocumento, btnNumeroDocumento},
                                                               {edtAlmoxarifado, btnAlmoxarifado},
                                                               {edtDestino, btnDestino},
                                                               {edtIdioma, btnIdioma},
                                                               {edtNumeroCaixa, btnNumeroCaixa},
                                                               {edtProduto, btnProduto}};
    for (const auto& [campo, botao] : buscas) {
        if (alvo != campo)
            continue;
        // F3 in one of these fields counts as used even when its button is disabled, so it goes no
        // further.
        if (botao->isEnabled())
            botao->click();
        return true;
    }
    return false;
}

bool TF_RecepcaoProdutoDetalheRetornoEstoque::eventFilter(QObject* alvo, QEvent* evento)
{
    // The window() test limits this to widgets of this window: a key pressed in a dialog opened
    // from here belongs to another window and is passed to the base class.
    if (evento->type() == QEvent::KeyPress && alvo->isWidgetType() && static_cast<QWidget*>(alvo)->window() == this) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Stays false unless FormKeyDown() returns true, so a key that was not used follows its
        // normal way.
        bool usada = false;
        ui::guarded([&] { usada = FormKeyDown(static_cast<QWidget*>(alvo), k->key(), k->modifiers()); });
        if (usada)
            return true;
    }
    return TF_DetailGrid5::eventFilter(alvo, evento);
}

// True when an existing record is being changed and EncerramentoAlteradoNoBanco() confirms a
// change. That call is last in the chain, so it is made just for an open, non-empty record in
// Edit; a record being inserted gives false.
bool TF_RecepcaoProdutoDetalheRetornoEstoque::SomenteDescartar()
{
    db::Query* registro = controle_->contexto.record;
    return registro && registro->active() && !registro->isEmpty() && registro->state() == db::DataSetState::Edit &&
           EncerramentoAlteradoNoBanco(*registro);
}

void TF_RecepcaoProdutoDetalheRetornoEstoque::closeEvent(QCloseEvent* e)
{
    // The base class decides first. If it refuses the close, the window goes on working with its
    // devices and state untouched.
    TF_DetailGrid5::closeEvent(e);
    if (!e->isAccepted())
        return;
    // Switched off before the controller closes, so late signals from the controls do not compute
    // the screen again.
    ativo_ = false;
    controle_->Fecha(cmbPortaImpressora->currentText().toStdString());
    ReceptionContext& ctx = controle_->contexto;
    ui::guarded([&] {
        // The record is reloaded just in Browse, so a pending edit is not thrown away. Reopening
        // loses the position, so the id is taken first and located again afterwards.
        if (ctx.record && ctx.record->active() && ctx.record->state() == db::DataSetState::Browse) {
            const db::Value id = ctx.campo("ID_RECEPCAO_PRODUTO");
            ctx.record->close();
            ctx.record->open();
            if (!id.isNull())
                ctx.record->locate("ID_RECEPCAO_PRODUTO", id);
        }
    });
    // After scale work the box, product and pieces are emptied for the next showing. Clearing the
    // product also resets produtoValido_ through textChanged.
    if (ctx.formaEntrada() == "B") {
        edtNumeroCaixa->clear();
        edtProduto->clear();
        edtPecas->clear();
    }
}

} // namespace kovra::reception
