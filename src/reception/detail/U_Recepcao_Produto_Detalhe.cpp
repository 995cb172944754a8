/*
 * Builds the detail window of a reception and keeps its controls in step with rules held
 * elsewhere. entradas() gathers the record, the station's settings and the window's ticks into
 * ViewInputs, rule functions turn these into a ReceptionViewState, and aplica() carries that state
 * to widgets, record, reader and scale. FormShow() loads the station and the items before it asks
 * for the layout, because the rules read both. The flags aplicando_ and ativo_ make the click
 * handlers return while a state is being applied or the window is not in use. closeEvent() lets
 * the devices go once the close has been accepted.
 */
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/closing/reception_post_rules.h"
#include "reception/writing/box_checks.h"

#include "common/Rotinas.h"
#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/devices/ini_file.h"
#include "platform/text/text.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/core/item_grid.h"
#include "reception/core/window_building.h"
#include "reception/header/reception_header_lookups.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace kovra::reception {

namespace {

const char* const kCaptionAdvertencia = ".:: Advertência ::.";

// The statements of the item grids (received boxes grouped by product, destination and warehouse;
// materials grouped by material), each with the reception's totals. The boxes' totals are the sums
// of their groups, so that the items are read once.
const char* const kSqlItemRecepcaoProduto =
    "SELECT /*PRG #315*/ I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO,\n"
    "       P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO_FATURAMENTO CODIGO_DESCRICAO_PRODUTO,\n"
    "       P.DESCRICAO DESCRICAO_PRODUTO, D.DESCRICAO_DESTINO_RECEPCAO DESCRICAO_DESTINO,\n"
    "       D.CODIGO_DESTINO, I.CODIGO_ALMOXARIFADO, A.NOME_ALMOXARIFADO,\n"
    "       SUM(I.PESO) PESO, SUM(I.PESO) / NULLIF(SUM(I.QUANTIDADE), 0) PESO_ITEM,\n"
    "       SUM(I.QUANTIDADE) QUANTIDADE_PC, COUNT(*) QUANTIDADE_CAIXA,\n"
    "       SUM(SUM(I.PESO)) OVER () PESO_TOTAL, SUM(SUM(I.QUANTIDADE)) OVER () QUANTIDADE_PC_TOTAL,\n"
    "       SUM(COUNT(*)) OVER () QUANTIDADE_CAIXA_TOTAL\n"
    "  FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I\n"
    "  JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D ON D.ID_DESTINO_RECEPCAO_PRODUTO = I.ID_DESTINO_RECEPCAO_PRODUTO\n"
    "  JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN KOVRA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO\n"
    " WHERE I.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
    " GROUP BY I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO_FATURAMENTO, P.DESCRICAO,\n"
    "          D.DESCRICAO_DESTINO_RECEPCAO, D.CODIGO_DESTINO, I.CODIGO_ALMOXARIFADO, A.NOME_ALMOXARIFADO\n"
    " ORDER BY P.CODIGO_PRODUTO, D.CODIGO_DESTINO, I.CODIGO_ALMOXARIFADO";

// T has no GROUP BY and so gives one row, which the join repeats beside each material; without
// items G is empty and so is the result. PESO_MATERIAL is the mean weight, 30 kg over 12 pieces
// giving 2.5, and falls back to the whole weight when the quantity is null or zero, which also
// avoids a division by zero.
const char* const kSqlItemRecepcaoMaterial =
    "SELECT /*PRG #315*/ G.*, T.PESO_TOTAL, T.QUANTIDADE_TOTAL\n"
    "  FROM (SELECT M.CODIGO_MATERIAL, M.CODIGO_MATERIAL || ' - ' || M.NOME CODIGO_DESCRICAO_MATERIAL, M.NOME,\n"
    "               SUM(I.PESO) PESO,\n"
    "               CASE WHEN NVL(SUM(I.QUANTIDADE), 0) <> 0 THEN SUM(I.PESO) / SUM(I.QUANTIDADE)\n"
    "                    ELSE SUM(I.PESO) END PESO_MATERIAL,\n"
    "               SUM(I.QUANTIDADE) QUANTIDADE\n"
    "          FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I\n"
    "          JOIN KOVRA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
    "         WHERE I.ID_RECEPCAO_PRODUTO = :id_recepcao_produto\n"
    "         GROUP BY M.CODIGO_MATERIAL, M.NOME) G,\n"
    "       (SELECT SUM(I.PESO) PESO_TOTAL, SUM(I.QUANTIDADE) QUANTIDADE_TOTAL\n"
    "          FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I\n"
    "         WHERE I.ID_RECEPCAO_PRODUTO = :id_recepcao_produto) T\n"
    " ORDER BY G.CODIGO_MATERIAL";

// The search of the label layout field: the company's active layouts.
const char* const kSqlPesquisaLayout = "SELECT /*PRG #315*/ ID_LAYOUT_EXP \"Código\", DESCRICAO \"Descrição\"\n"
                                       "  FROM KOVRA_VEN.LAYOUT_EXP\n"
                                       " WHERE ATIVO = 1 AND CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Has the same two conditions as the search above, so a typed code is accepted on the same terms
// as a picked one: the layout must be active and belong to the company.
const char* const kSqlLayoutEtiqueta =
    "SELECT /*PRG #315*/ DESCRICAO FROM KOVRA_VEN.LAYOUT_EXP\n"
    " WHERE ID_LAYOUT_EXP = :id_layout_exp AND ATIVO = 1 AND CODIGO_EMPRESA = :codigo_empresa";

// Colours are named by role and looked up in the application's palette at each call, so they
// follow the palette in force. The return after the switch answers for a value outside the four
// cases.
QColor corDe(Cor c)
{
    const QPalette p = QApplication::palette();
    switch (c) {
    case Cor::Janela:
        return p.color(QPalette::Base);
    case Cor::FaceBotao:
        return p.color(QPalette::Button);
    case Cor::Menu:
        return p.color(QPalette::Window);
    case Cor::Info:
        return p.color(QPalette::ToolTipBase);
    }
    return p.color(QPalette::Base);
}

// Keeps the lamp's state twice: as the "ligado" property, which code and style sheets can read,
// and as a filled or hollow circle for the operator.
void mostraLampada(QLabel* led, bool ligada)
{
    led->setProperty("ligado", ligada);
    led->setText(ligada ? QStringLiteral("●") : QStringLiteral("○"));
}

using montagem::cria;
using montagem::painel;
using montagem::rotulo;

ui::TDBEdit* campoBD(QWidget* pai, const char* nome, ui::DataSource* ds, const char* campo, QLayout* layout)
{
    auto* e = cria<ui::TDBEdit>(pai, nome, layout);
    e->setDataSource(ds, campo);
    return e;
}

// What a header code names (the lookups write it into the record): shown, never typed.
ui::TDBEdit* nomeBD(QWidget* pai, const char* nome, ui::DataSource* ds, const char* campo, QLayout* layout)
{
    auto* e = campoBD(pai, nome, ds, campo, layout);
    e->setReadOnly(true);
    // Read-only alone would still leave the edit in the Tab order; without focus, Tab goes from
    // one code to the next.
    e->setFocusPolicy(Qt::NoFocus);
    e->setFrame(false);
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
    // Shown from its start (cut at its end when long), the whole name in the hint.
    e->setToolTip(e->text());
    // The lookups and the record change the text later on, so the hint has to follow it. The edit
    // is also the connection's context object, which ends the connection together with the edit.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& t) { e->setToolTip(t); });
    return e;
}

using montagem::botao;

// A radio group: its items named "<nome>0", "<nome>1", ... and numbered in the button group.
QGroupBox* grupoRadio(QWidget* pai, const char* nome, const QString& titulo, std::initializer_list<const char*> itens,
                      QButtonGroup& grupo, QLayout* layout)
{
    auto* g = cria<QGroupBox>(pai, nome, layout);
    g->setTitle(titulo);
    auto* l = new QHBoxLayout(g);
    int i = 0;
    for (const char* item : itens) {
        auto* r = new QRadioButton(QString::fromUtf8(item), g);
        r->setObjectName(QString("%1%2").arg(nome).arg(i));
        l->addWidget(r);
        // The id is the item's position in `itens`, counted from 0, and this is what checkedId()
        // and idClicked give back. Putting the items in another order therefore changes what a
        // stored or compared index means.
        grupo.addButton(r, i++);
    }
    return g;
}

// Blanks count as empty: a null and "  " give false, " 7 " gives true.
bool preenchido(const db::Value& v) { return !v.isNull() && !text::trim(db::valueToString(v)).empty(); }

} // namespace

// findChild() looks at descendants and not at the window itself, hence the comparison first: a
// rule may name the window too. The result is null when no control has the name.
QWidget* ControleDaTela(QWidget& janela, const std::string& nome)
{
    const QString n = QString::fromStdString(nome);
    return janela.objectName() == n ? &janela : janela.findChild<QWidget*>(n);
}

// Each attribute of a control is optional, and one that is not set leaves the widget as it stands,
// so a rule can send just its changes. A name the window does not have is passed over without a
// message. The order within the loop matters where two attributes touch the same thing: clearing
// comes before the text, so a state with both ends with the text.
void AplicaEstadoTela(QWidget& janela, const ReceptionViewState& estado)
{
    for (const auto& [nome, c] : estado.controles) {
        QWidget* w = ControleDaTela(janela, nome);
        if (!w)
            continue;
        if (c.habilitado)
            w->setEnabled(*c.habilitado);
        // setReadOnly() is not a QWidget method; each of these classes has its own, hence the
        // three casts. On another kind of widget the attribute has no effect.
        if (c.somenteLeitura) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setReadOnly(*c.somenteLeitura);
            else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                m->setReadOnly(*c.somenteLeitura);
            else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
                s->setReadOnly(*c.somenteLeitura);
        }
        // On a label the mark is a lamp: the product and material LEDs of the weighing panels are
        // labels, switched by the same attribute as a tick.
        if (c.marcado) {
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setChecked(*c.marcado);
            else if (auto* l = qobject_cast<QLabel*>(w))
                mostraLampada(l, *c.marcado);
        }
        // Only the Base role of the widget's own palette changes, the background of edits. The
        // "cor" property keeps the role's number, so the choice can be read back without comparing
        // colours.
        if (c.cor) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, corDe(*c.cor));
            w->setPalette(p);
            w->setProperty("cor", static_cast<int>(*c.cor));
        }
        // A coordinate that is not given stays as it is: with topo 40 alone, a free control at x
        // 12 moves to (12, 40). The properties are set for controls in a layout as well, where no
        // move takes place.
        if (c.esquerda || c.topo) {
            if (c.esquerda)
                w->setProperty("esquerda", *c.esquerda);
            if (c.topo)
                w->setProperty("topo", *c.topo);
            // Controls placed by a layout keep their slot; free ones move.
            if (w->parentWidget() && !w->parentWidget()->layout())
                w->move(c.esquerda.value_or(w->x()), c.topo.value_or(w->y()));
        }
        if (c.indice) {
            if (auto* cb = qobject_cast<QComboBox*>(w))
                cb->setCurrentIndex(*c.indice);
        }
        if (c.limpa) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->clear();
            else if (auto* l = qobject_cast<QLabel*>(w))
                l->clear();
        }
        // A spin box gets its text as a number. Text that is no number gives 0, and setValue()
        // then holds it to the range, so an empty text puts SpinGancheira, whose range starts at
        // 1, on 1.
        if (c.texto) {
            const QString t = QString::fromStdString(*c.texto);
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(t);
            else if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setText(t);
            else if (auto* s = qobject_cast<QSpinBox*>(w))
                s->setValue(t.toInt());
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(t);
        }
        // Done last, when text, colour and place are set, so that a control does not come up with
        // its former content.
        if (c.visivel)
            w->setVisible(*c.visivel);
    }
}

// Takes what the controller knows and touches no widget; entradas() lays the window's own ticks
// and choices over the result.
ViewInputs EntradasDaTela(const ReceptionDetailController& controle)
{
    ViewInputs in = EntradasDoRegistro(controle.contexto); // record and settings: shared with the save rules
    // One sign of closing is enough: the context's flag, the closing user or the closing date. A
    // record with a date and no user counts as closed.
    in.encerrada = controle.contexto.encerrou || preenchido(controle.contexto.campo("Usuário Encerramento")) ||
                   preenchido(controle.contexto.campo("Data Encerramento"));
    in.tipoLeitor = controle.parametroPeriferico.TipoLeitor;
    in.protocoloBalancaPrix = controle.parametroPeriferico.protocoloBalancaPrix;
    in.classificaPorFaixaPeso = ClassificaPorFaixaPeso(controle.contexto, controle.contexto.campo("CODIGO_CATEGORIA"));
    return in;
}

// ---- TF_Recepcao_Produto_Detalhe

TF_Recepcao_Produto_Detalhe::TF_Recepcao_Produto_Detalhe(ReceptionContext& contexto, ReceptionServices& servicos,
                                                         QWidget* parent)
    : TF_DetailGrid5(parent), Q_Item_Recepcao_Produto(db::kDataBase), Q_Item_Recepcao_Material(db::kDataBase),
      controle_(contexto, servicos)
{
    setObjectName(kNomeJanelaDetalhe);
    setWindowTitle("Detalhe Recepção Produto");
    resize(1240, 900); // the designed size, within a station's screen
    // With a session in the context the item queries run in it, as the layout lookup does later;
    // without one they stay on the default database.
    for (db::Query* q : {&Q_Item_Recepcao_Produto, &Q_Item_Recepcao_Material}) {
        if (contexto.session)
            q->setSession(contexto.session);
    }
    // Only the texts are set here. The queries are opened in AtualizaItensRecepcao(), when the
    // reception's id is known.
    Q_Item_Recepcao_Produto.setSqlText(kSqlItemRecepcaoProduto);
    Q_Item_Recepcao_Material.setSqlText(kSqlItemRecepcaoMaterial);
    // Comes before the two connections below, since FormShow() and mostraIndicadorBalanca() use
    // the widgets made here.
    montaTela();
    OnShow = [this](QObject*) { FormShow(); };
    connect(&controle_.balanca, &ReceptionScale::estadoMudou, this, [this] { mostraIndicadorBalanca(); });
}

// After the base class has done its part, the dates and the lot are emptied for the new entry. An
// edit that the current layout hides keeps its text. isVisibleTo(this) asks about the edit and its
// parents up to the window, so the answer does not depend on the window itself being on screen.
void TF_Recepcao_Produto_Detalhe::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    for (QLineEdit* e : {w_.cxDataAbate, w_.cxDataValidade, w_.EdtNumeroLote}) {
        if (e->isVisibleTo(this))
            e->clear();
    }
}

TF_Recepcao_Produto_Detalhe::~TF_Recepcao_Produto_Detalhe() = default;

void TF_Recepcao_Produto_Detalhe::ConfiguraTelaTipoRecepcao()
{
    // The free function has the method's name. Without the namespace in front, the call would find
    // the method and not the rule.
    aplica(reception::ConfiguraTelaTipoRecepcao(entradas()));
}

// The order is fixed by what each step uses. The data sources must exist before the sections bind
// their edits and grids to them, montaControles() returns the column that montaPallet() adds to,
// and ligaControles() comes last because it connects widgets made by the steps before it.
void TF_Recepcao_Produto_Detalhe::montaTela()
{
    montaBotoes();
    dsMainTable_ = std::make_unique<ui::DataSource>(this, controle_.contexto.record);
    dsItemProduto_ = std::make_unique<ui::DataSource>(this, &Q_Item_Recepcao_Produto);
    dsItemMaterial_ = std::make_unique<ui::DataSource>(this, &Q_Item_Recepcao_Material);

    auto* corpo = new QHBoxLayout;
    ClientLayout->addLayout(corpo);
    auto* esquerda = new QVBoxLayout;
    // The stretch of 1 gives spare width to the left column with the grids; the panel at the right
    // is added without a stretch and keeps the width it asks for.
    corpo->addLayout(esquerda, 1);
    montaCabecalho(esquerda);
    montaItens(esquerda);
    montaPesagem(esquerda);
    QBoxLayout* direita = montaControles(corpo);
    montaPallet(direita);
    ligaControles();
}

// The toolbar's buttons and their pop-up items.
void TF_Recepcao_Produto_Detalhe::montaBotoes()
{
    b_Detalhe = AddButton("b_Detalhe", "&Detalhes");
    SpeedButton2 = AddButton("SpeedButton2", "&Balança");
    SpeedButton3 = AddButton("SpeedButton3", "S&canner");
    btnEstornar = AddButton("btnEstornar", "&Estornar");
    btnCarregarGRF = AddButton("btnCarregarGRF", "&Carregar GRF");
    // "Detalhes" is switched on at show; the reader port has no set-up dialog. Balança, Carregar GRF
    // and Estornar are switched by the window actions.
    for (auto* b : {b_Detalhe, SpeedButton2, btnEstornar, SpeedButton3, btnCarregarGRF})
        b->setEnabled(false);
    // The pop-up's items act as their buttons, while these are enabled ("Estornar" is the window
    // actions' own item).
    for (const auto& [nome, rotuloItem, b] :
         {std::tuple{"Detalhes1", "Detalhes", b_Detalhe}, std::tuple{"Balanca1", "Balança", SpeedButton2},
          std::tuple{"Scanner1", "Scanner", SpeedButton3}}) {
        ui::TMenuItem* item = AddMenuItem(PopupMenu1, nome, QString::fromUtf8(rotuloItem), QKeySequence());
        // The button is copied into the lambda by an init-capture, because a structured binding
        // could not be captured by its plain name before C++20. The test is made at the click, so
        // the item follows the button's state at that moment.
        connect(item, &QAction::triggered, this, [b = b](bool) {
            if (b->isEnabled())
                b->click();
        });
    }
}

// The object names given here are more than labels: AplicaEstadoTela() and the focus rule in
// aplica() find controls by them. A control renamed here would be passed over in silence by a view
// state that still uses its former name.
void TF_Recepcao_Produto_Detalhe::montaCabecalho(QBoxLayout* esquerda)
{
    ui::DataSource* ds = dsMainTable_.get();
    // Header.
    Panel1 = cria<QFrame>(ClientArea, "Panel1", esquerda);
    auto* cab = new QVBoxLayout(Panel1);
    auto* l1 = new QHBoxLayout;
    cab->addLayout(l1);
    rotulo(Panel1, "Label1", "Entidade", l1);
    FirstTabField = w_.DBEdit1 = campoBD(Panel1, "DBEdit1", ds, "Código Entidade", l1);
    w_.B_Entidade = botao(Panel1, "B_Entidade", "...", l1);
    nomeBD(Panel1, "DBTextEntidade", ds, "Nome Entidade", l1);
    rotulo(Panel1, "Label5", "Data", l1);
    w_.AdrockDBDateTimeEdit1 = cria<ui::TDBDateEdit>(Panel1, "AdrockDBDateTimeEdit1", l1);
    w_.AdrockDBDateTimeEdit1->setDataSource(ds, "Data Recepção");
    rotulo(Panel1, "Label2", "Pedido", l1);
    w_.DBEdit2 = campoBD(Panel1, "DBEdit2", ds, "Número Pedido", l1);
    w_.B_Pedido = botao(Panel1, "B_Pedido", "...", l1);
    rotulo(Panel1, "Label10", "Ordem Compra", l1);
    w_.DBEdit6 = campoBD(Panel1, "DBEdit6", ds, "Ano Ordem Compra", l1);
    w_.DBEdit8 = campoBD(Panel1, "DBEdit8", ds, "Número Ordem Compra", l1);
    w_.B_OrdemCompra = botao(Panel1, "B_OrdemCompra", "...", l1);

    auto* l2 = new QHBoxLayout;
    cab->addLayout(l2);
    // The document kinds have panels of their own, so a view state can show or hide what belongs
    // to one of them by a single name.
    auto* pnlTipoDocumento = painel(Panel1, "pnlTipoDocumento", l2);
    grupoTipoDocumento = new QButtonGroup(this);
    rgTipoDocumento = grupoRadio(pnlTipoDocumento, "rgTipoDocumento", "Tipo Documento", {"Romaneio", "Nota", "Pedido"},
                                 *grupoTipoDocumento, pnlTipoDocumento->layout());
    rotulo(Panel1, "Label3", "Documento", l2);
    auto* pnlNota = painel(Panel1, "pnlNota", l2);
    w_.DBEdit3 = campoBD(pnlNota, "DBEdit3", ds, "Número Nota Entrada", pnlNota->layout());
    rotulo(pnlNota, "Label4", "Série", pnlNota->layout());
    campoBD(pnlNota, "DBEdit4", ds, "Série", pnlNota->layout());
    w_.btnNota = botao(pnlNota, "btnNota", "...", pnlNota->layout());
    w_.btnNota->setVisible(false);
    auto* pnlRomaneio = painel(Panel1, "pnlRomaneio", l2);
    w_.dbRomaneio = campoBD(pnlRomaneio, "dbRomaneio", ds, "NUMERO_ROMANEIO", pnlRomaneio->layout());
    w_.btnRomaneio = botao(pnlRomaneio, "btnRomaneio", "...", pnlRomaneio->layout());
    auto* pnlPedExportacao = painel(Panel1, "pnlPedExportacao", l2);
    campoBD(pnlPedExportacao, "dbPedExportacao", ds, "SEQUENCIAL_PEDIDO_EXPORTACAO", pnlPedExportacao->layout());
    auto* pnlOvExportacao = painel(Panel1, "pnlOvExportacao", l2);
    w_.dbOvExportacao = campoBD(pnlOvExportacao, "dbOvExportacao", ds, "ID_ORDEM_VENDA", pnlOvExportacao->layout());
    auto* pnlPedLocalExportacao = painel(Panel1, "pnlPedLocalExportacao", l2);
    w_.dbPedLocalExportacao = campoBD(pnlPedLocalExportacao, "dbPedLocalExportacao", ds,
                                      "SEQUENCIAL_PEDIDO_EXPORT_LOCAL", pnlPedLocalExportacao->layout());
    rotulo(Panel1, "Label33", "Pecuarista", l2);
    w_.dbPecuarista = campoBD(Panel1, "dbPecuarista", ds, "CODIGO_PECUARISTA", l2);
    w_.btnPecuarista = botao(Panel1, "btnPecuarista", "...", l2);
    nomeBD(Panel1, "DBTextPecuarista", ds, "Nome Pecuarista", l2);

    auto* l3 = new QHBoxLayout;
    cab->addLayout(l3);
    rotulo(Panel1, "Label6", "Almoxarifado", l3);
    w_.dbAlmoxarifado = campoBD(Panel1, "dbAlmoxarifado", ds, "Código Almoxarifado", l3);
    w_.B_Almoxarifado = botao(Panel1, "B_Almoxarifado", "...", l3);
    nomeBD(Panel1, "DBTextAlmoxarifado", ds, "Descrição Almoxarifado", l3);
    rotulo(Panel1, "Label7", "Destino", l3);
    w_.dbDestino = campoBD(Panel1, "dbDestino", ds, "CODIGO_DESTINO", l3);
    w_.b_Destino = botao(Panel1, "b_Destino", "...", l3);
    nomeBD(Panel1, "DBTextDestino", ds, "DESCRICAO_DESTINO_RECEPCAO", l3);
    rotulo(Panel1, "Label8", "Transportadora", l3);
    w_.DBEdit5 = campoBD(Panel1, "DBEdit5", ds, "SEQUENCIAL_TRANSPORTADORA", l3);
    w_.SpeedButton1 = botao(Panel1, "SpeedButton1", "...", l3);
    nomeBD(Panel1, "DBTextTransportadora", ds, "RAZAO_SOCIAL_TRANSPORTADORA", l3);
    rotulo(Panel1, "Label9", "Placa", l3);
    auto* placa = campoBD(Panel1, "DBEdit10", ds, "PLACA_VEICULO", l3);
    // The width is measured with the edit's own font on a sample plate of wide letters, so it
    // holds for other fonts and screen scales.
    placa->setMinimumWidth(placa->fontMetrics().horizontalAdvance(QStringLiteral("WWW 0W00")) + 16);
    rotulo(Panel1, "lblPesagem", "Pesagem", l3);
    // A plain edit without a data source, like edtSif and edtPedidoVenda further down: what is
    // typed here does not reach a field of the record by itself.
    w_.edtPesagem = cria<QLineEdit>(Panel1, "edtPesagem", l3);
    w_.btnPesagem = botao(Panel1, "btnPesagem", "...", l3);

    auto* l4 = new QHBoxLayout;
    cab->addLayout(l4);
    auto* pnlSIF = painel(Panel1, "pnlSIF", l4);
    rotulo(pnlSIF, "lblSif", "SIF", pnlSIF->layout());
    w_.edtSif = cria<QLineEdit>(pnlSIF, "edtSif", pnlSIF->layout());
    auto* pnlProcedencia = w_.pnlProcedencia = painel(Panel1, "pnlProcedencia", l4);
    w_.dbProcedencia = campoBD(pnlProcedencia, "dbProcedencia", ds, "ID_DESTINO_ABATE", pnlProcedencia->layout());
    w_.btnProcedencia = botao(pnlProcedencia, "btnProcedencia", "...", pnlProcedencia->layout());
    nomeBD(pnlProcedencia, "DBTextProcedencia", ds, "PROCEDENCIA", pnlProcedencia->layout());
    rotulo(Panel1, "Label34", "Certificado Sanitário", l4);
    campoBD(Panel1, "DBEdit7", ds, "CERTIFICADO_SANITARIO", l4);
    auto* pnlPedidoLocalVenda = painel(Panel1, "pnlPedidoLocalVenda", l4);
    w_.ckbPedidoVenda = cria<QCheckBox>(pnlPedidoLocalVenda, "ckbPedidoVenda", pnlPedidoLocalVenda->layout());
    w_.ckbPedidoVenda->setText("Expedir Caixas Recepcionadas contra o pedido");
    w_.edtPedidoVenda = cria<QLineEdit>(pnlPedidoLocalVenda, "edtPedidoVenda", pnlPedidoLocalVenda->layout());
    w_.btnPedidoVenda = botao(pnlPedidoLocalVenda, "btnPedidoVenda", "...", pnlPedidoLocalVenda->layout());
    nomeBD(pnlPedidoLocalVenda, "DBTextPedidoVenda", ds, "DESCRICAO_PEDIDO_VENDA", pnlPedidoLocalVenda->layout());
    auto* memo = cria<ui::TDBMemo>(Panel1, "DBMemo1", l4);
    memo->setDataSource(ds, "OBSERVACAO");
    // A text memo would otherwise take the height it can get and push the header's last row apart.
    memo->setMaximumHeight(48);

    grupoFormaEntrada = new QButtonGroup(this);
    // The positions run from 0 for "Leitor" to 4 for "Arquivo". IndiceFormaEntrada() gives these
    // indices and rgFormaEntradaClick() compares them with the fe constants, so an item moved here
    // would stand for another entry form.
    rgFormaEntrada = grupoRadio(Panel1, "rgFormaEntrada", "Forma Entrada",
                                {"Leitor", "Balança", "Manual", "Peso Padrão", "Arquivo"}, *grupoFormaEntrada, cab);
    rotulo(Panel1, "Label25", "Grupo", cab);
    rotulo(Panel1, "Label26", "Família", cab);
}

void TF_Recepcao_Produto_Detalhe::montaItens(QBoxLayout* esquerda)
{
    // Item area.
    auto* pnlTopoProdutos = w_.pnlTopoProdutos = painel(ClientArea, "pnlTopoProdutos", esquerda);
    w_.btnRecepcionaExp = botao(pnlTopoProdutos, "btnRecepcionaExp", "Recepcionar Produtos", pnlTopoProdutos->layout());
    auto* pnlTopoCodBar = painel(ClientArea, "pnlTopoCodBar", esquerda);
    rotulo(pnlTopoCodBar, "lblCodBar", "Código de Barras", pnlTopoCodBar->layout());
    edtCodBar = cria<QLineEdit>(pnlTopoCodBar, "edtCodBar", pnlTopoCodBar->layout());

    GroupBoxProdutos = cria<QGroupBox>(ClientArea, "GroupBoxProdutos", esquerda);
    GroupBoxProdutos->setTitle(" Produtos ");
    auto* lp = new QVBoxLayout(GroupBoxProdutos);
    cxGrid2 = cria<ui::TDBGrid>(GroupBoxProdutos, "cxGrid2", lp);
    cxGrid2->setDataSource(dsItemProduto_.get());
    ConfiguraGradeItens(*cxGrid2, Q_Item_Recepcao_Produto,
                        {{"CODIGO_PRODUTO", "Produto"},
                         {"DESCRICAO_PRODUTO", "Descrição Produto"},
                         {"PESO", "Peso (Kg)"},
                         {"QUANTIDADE_PC", "Qtd Pcs"},
                         {"QUANTIDADE_CAIXA", "Qtd Cx"},
                         {"PESO_ITEM", "Peso Médio"},
                         {"DESCRICAO_DESTINO", "Destino"},
                         {"NOME_ALMOXARIFADO", "Almoxarifado"}},
                        "DESCRICAO_PRODUTO");
    // The footer reads its columns by field name, so a field renamed in the statement has to be
    // renamed here as well as in the grid's column list. Weights are shown with three decimals,
    // counts with none.
    lp->addWidget(new RodapeItens(
        *cxGrid2, {{"PESO", ",#0.000"}, {"QUANTIDADE_PC", ",#0"}, {"QUANTIDADE_CAIXA", ",#0"}}, GroupBoxProdutos));
    auto* pnlContador = painel(GroupBoxProdutos, "pnlContador", lp);
    rotulo(pnlContador, "lblContador", "Etiquetas Lidas ", pnlContador->layout());
    txtContador = rotulo(pnlContador, "txtContador", "000000", pnlContador->layout());
    btnContador = botao(pnlContador, "btnContador", "&Zerar Contador", pnlContador->layout());
    lblLeituraIgnorada = rotulo(pnlContador, "lblLeituraIgnorada", "", pnlContador->layout());
    lblLeituraIgnorada->setWordWrap(true);
    lblLeituraIgnorada->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    lblLeituraIgnorada->setVisible(false);
    // The controller reports an ignored reading through this callback, and the window answers with
    // the red text and a beep. The notice stays until the next reading starts, when
    // LeituraIniciada hides it, so it refers to the latest reading.
    controle_.LeituraIgnorada = [this] {
        lblLeituraIgnorada->setText(QString::fromUtf8(ReceptionDetailController::kTextoLeituraIgnorada));
        lblLeituraIgnorada->setVisible(true);
        QApplication::beep();
    };
    controle_.LeituraIniciada = [this] { lblLeituraIgnorada->setVisible(false); };

    GroupBoxMateriais = cria<QGroupBox>(ClientArea, "GroupBoxMateriais", esquerda);
    GroupBoxMateriais->setTitle(" Materiais ");
    auto* lm = new QVBoxLayout(GroupBoxMateriais);
    cxGrid1 = cria<ui::TDBGrid>(GroupBoxMateriais, "cxGrid1", lm);
    cxGrid1->setDataSource(dsItemMaterial_.get());
    ConfiguraGradeItens(*cxGrid1, Q_Item_Recepcao_Material,
                        {{"CODIGO_MATERIAL", "Material"},
                         {"NOME", "Descrição Material"},
                         {"PESO", "Peso (Kg)"},
                         {"QUANTIDADE", "Quantidade"},
                         {"PESO_MATERIAL", "Peso Médio"}},
                        "NOME");
    lm->addWidget(new RodapeItens(*cxGrid1, {{"PESO", ",#0.000"}}, GroupBoxMateriais));
    // Products are the starting state; FormShow() picks the group by the reception's type before
    // it reads the items.
    GroupBoxMateriais->setVisible(false);
}

void TF_Recepcao_Produto_Detalhe::montaPesagem(QBoxLayout* esquerda)
{
    ui::DataSource* ds = dsMainTable_.get();
    // Weighing.
    GroupBoxPesagem = cria<QGroupBox>(ClientArea, "GroupBoxPesagem", esquerda);
    GroupBoxPesagem->setTitle(" Pesagem ");
    auto* lpe = new QVBoxLayout(GroupBoxPesagem);
    auto* pnlCategoria = w_.pnlCategoriaRecepcao = painel(GroupBoxPesagem, "pnlCategoriaRecepcao", lpe);
    rotulo(pnlCategoria, "lblCategoria", "Categoria", pnlCategoria->layout());
    w_.DBEditCategoria = campoBD(pnlCategoria, "DBEditCategoria", ds, "CODIGO_CATEGORIA", pnlCategoria->layout());
    nomeBD(pnlCategoria, "DBTextCategoria", ds, "DESCRICAO_CATEGORIA", pnlCategoria->layout());
    // The box's fields in the order a person types them, left to right and row by row: what
    // belongs to the box (number, product, dates, lot, tare, pieces) before the weight, whose exit
    // confirms it.
    auto* pnlProduto = w_.pnlProduto = painel(GroupBoxPesagem, "pnlProduto", lpe, true);
    auto* linhaProduto = new QHBoxLayout;
    auto* linhaPeso = new QHBoxLayout;
    // The panel's layout comes from painel(), which makes a QVBoxLayout or a QHBoxLayout. Both are
    // QBoxLayouts, and that makes the static_cast valid.
    static_cast<QBoxLayout*>(pnlProduto->layout())->addLayout(linhaProduto);
    static_cast<QBoxLayout*>(pnlProduto->layout())->addLayout(linhaPeso);
    const QFontMetrics medida(font());
    // An edit as wide as the longest value of its field, with room for its frame.
    const auto largura = [&medida](QWidget* e, const QString& maisLongo) {
        // The sample text stands for the longest value, measured in the window's font, so a wider
        // format needs a longer sample where the edit is made.
        e->setMinimumWidth(medida.horizontalAdvance(maisLongo) + 16);
        return e;
    };
    // Captures by reference and is used within this method only, so pnlProduto and largura are
    // still alive at each call.
    const auto numero = [&](const char* nome, int decimais, const QString& maisLongo, QLayout* l) {
        auto* e = cria<TNumEdit>(pnlProduto, nome, l);
        e->setDecimals(decimais);
        largura(e, maisLongo);
        return e;
    };
    rotulo(pnlProduto, "Label21", "Caixa", linhaProduto);
    w_.edtNumeroCaixa = cria<QLineEdit>(pnlProduto, "edtNumeroCaixa", linhaProduto);
    largura(w_.edtNumeroCaixa, QStringLiteral("00000000000"));
    w_.btnNumeroCaixa = botao(pnlProduto, "btnNumeroCaixa", "...", linhaProduto);
    rotulo(pnlProduto, "lblProduto", "Produto", linhaProduto);
    w_.edProduto = numero("edProduto", 0, QStringLiteral("0000000"), linhaProduto);
    w_.edProduto->setShowSeparator(false); // a code, not a quantity: "1001", never "1.001"
    w_.B_Produto = botao(pnlProduto, "B_Produto", "...", linhaProduto);
    // The product's names: from their start, cut at their end, whole in the hint.
    for (auto [nome, l] : {std::pair{"L_Produto", &w_.L_Produto}, std::pair{"lblDescricaoGrupo", &w_.lblDescricaoGrupo},
                           std::pair{"lblDescricaoFamilia", &w_.lblDescricaoFamilia}}) {
        *l = rotulo(pnlProduto, nome, "", linhaProduto);
        (*l)->setMinimumWidth(medida.horizontalAdvance(QStringLiteral("MMMMMMMMMM")));
        (*l)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The three names share the spare width 3 to 1 to 1: of 500 pixels, 300 go to the product
        // and 100 each to group and family. With the Ignored policy the length of a name has no
        // say, so a long one cannot push the window wider.
        static_cast<QBoxLayout*>(linhaProduto)->setStretchFactor(*l, l == &w_.L_Produto ? 3 : 1);
    }
    rotulo(pnlProduto, "lblDataValidade", "Validade", linhaPeso);
    w_.cxDataValidade = cria<QLineEdit>(pnlProduto, "cxDataValidade", linhaPeso);
    largura(w_.cxDataValidade, QStringLiteral("00/00/00000"));
    rotulo(pnlProduto, "lblDataAbate", "Abate", linhaPeso);
    w_.cxDataAbate = cria<QLineEdit>(pnlProduto, "cxDataAbate", linhaPeso);
    largura(w_.cxDataAbate, QStringLiteral("00/00/00000"));
    rotulo(pnlProduto, "lblNumeroLote", "Lote", linhaPeso);
    auto* lote = w_.EdtNumeroLote = cria<QLineEdit>(pnlProduto, "EdtNumeroLote", linhaPeso);
    lote->setMaxLength(30);
    largura(lote, QStringLiteral("MMMMMMMMMM"));
    rotulo(pnlProduto, "lblTara", "Tara", linhaPeso);
    w_.edtTara = numero("edtTara", 3, QStringLiteral("000,000"), linhaPeso);
    rotulo(pnlProduto, "lblPecas", "Peças", linhaPeso);
    w_.edPecas = numero("edPecas", 0, QStringLiteral("00000"), linhaPeso);
    rotulo(pnlProduto, "lblPesoRotulo", "Peso", linhaPeso);
    w_.edPeso = numero("edPeso", 3, QStringLiteral("00000,000"), linhaPeso);
    w_.lblPeso = rotulo(pnlProduto, "lblPeso", "0,000", linhaPeso);
    largura(w_.lblPeso, QStringLiteral("00000,000"));
    LedProduto = rotulo(pnlProduto, "LedProduto", "", linhaPeso);
    mostraLampada(LedProduto, false);
    w_.B_Pesagem = botao(pnlProduto, "B_Pesagem", "     F5 - Confirma", linhaPeso);
    // Starts disabled and is released by a view state or by AtivaPesagem(). ConcluiLeituraPeso()
    // presses it only while it is enabled, so a weight read before that confirms nothing.
    w_.B_Pesagem->setEnabled(false);
    linhaPeso->addStretch(1);
    auto* pnlMaterial = w_.pnlMaterial = painel(GroupBoxPesagem, "pnlMaterial", lpe);
    QLayout* lma = pnlMaterial->layout();
    w_.edMaterial = cria<TNumEdit>(pnlMaterial, "edMaterial", lma);
    w_.edMaterial->setDecimals(0);
    // A material code, like the product code above, is shown without a thousands separator.
    w_.edMaterial->setShowSeparator(false);
    w_.lblMaterial = rotulo(pnlMaterial, "lblMaterial", "", lma);
    w_.edPesoMaterial = cria<TNumEdit>(pnlMaterial, "edPesoMaterial", lma);
    w_.edtTaraMaterial = cria<TNumEdit>(pnlMaterial, "edtTaraMaterial", lma);
    LedMaterial = rotulo(pnlMaterial, "LedMaterial", "", lma);
    mostraLampada(LedMaterial, false);
    w_.b_PesagemMaterial = botao(pnlMaterial, "b_PesagemMaterial", "     F5 - Confirma", lma);
    w_.b_PesagemMaterial->setEnabled(false);
    auto* pnlImportacao = w_.pnlImportacaoProdutosArmazenagem =
        painel(ClientArea, "pnlImportacaoProdutosArmazenagem", esquerda);
    w_.btnImportacao =
        botao(pnlImportacao, "btnImportacao", "Recepcionar Produtos Armazenagem", pnlImportacao->layout());
    auto* pnlConfirmada = w_.pnlPesagemConfirmada = painel(ClientArea, "pnlPesagemConfirmada", esquerda, true);
    rotulo(pnlConfirmada, "lblPesagemConfirmada", "Pesagem Realizada!", pnlConfirmada->layout());
    rotulo(pnlConfirmada, "lblRetirePeca", "Retire a peça da Balança", pnlConfirmada->layout());
}

QBoxLayout* TF_Recepcao_Produto_Detalhe::montaControles(QBoxLayout* corpo)
{
    // Right-hand controls.
    auto* pnlControles = cria<QFrame>(ClientArea, "pnlControles");
    // Added without a stretch, so the panel stays as wide as its contents ask for.
    corpo->addWidget(pnlControles);
    auto* lc = new QVBoxLayout(pnlControles);
    lblBalancaSelecionada = rotulo(pnlControles, "lblBalancaSelecionada", "", lc);
    cbPesoAutomatico = cria<QCheckBox>(pnlControles, "cbPesoAutomatico", lc);
    cbPesoAutomatico->setText("Pesagem Automática");
    cbGancheira = cria<QCheckBox>(pnlControles, "cbGancheira", lc);
    cbGancheira->setText("Gancheira");
    SpinGancheira = cria<QSpinBox>(pnlControles, "SpinGancheira", lc);
    SpinGancheira->setRange(1, 9999);
    SpinGancheira->setValue(1);
    cbImprimeEtq = cria<QCheckBox>(pnlControles, "cbImprimeEtq", lc);
    cbImprimeEtq->setText("Imprimir Etiqueta");
    cbPaletizar = cria<QCheckBox>(pnlControles, "cbPaletizar", lc);
    cbPaletizar->setText("Paletizar");
    auto* pnlPortaImpressora = w_.pnlPortaImpressora = painel(pnlControles, "pnlPortaImpressora", lc);
    cbPortaImpressora = cria<QComboBox>(pnlPortaImpressora, "cbPortaImpressora", pnlPortaImpressora->layout());
    // The list is filled before FormShow() chooses a port by its text, which can only match an
    // entry that is already there.
    for (const auto& p : PortasImpressora())
        cbPortaImpressora->addItem(QString::fromStdString(p));
    w_.edtIdioma = cria<QLineEdit>(pnlPortaImpressora, "edtIdioma", pnlPortaImpressora->layout());
    w_.lblDescIdioma = rotulo(pnlPortaImpressora, "lblDescIdioma", "< Nenhum >", pnlPortaImpressora->layout());
    pnlPortaImpressora->setVisible(false);
    auto* pnlLayout = painel(pnlControles, "pnlLayoutIndustrializado", lc);
    edtLayoutEtiqueta = cria<QLineEdit>(pnlLayout, "edtLayoutEtiqueta", pnlLayout->layout());
    // Lets digits through in whatever number, and none at all. The empty edit is therefore
    // acceptable input, editingFinished is still sent for it, and edtLayoutEtiquetaExit() has to
    // deal with both an empty and an overlong code.
    edtLayoutEtiqueta->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtLayoutEtiqueta));
    btnLayoutEtiqueta = botao(pnlLayout, "btnLayoutEtiqueta", "...", pnlLayout->layout());
    txtEtiqueta = rotulo(pnlLayout, "txtEtiqueta", "< Nenhum >", pnlLayout->layout());
    pnlLayout->setVisible(false);
    return lc;
}

// The pallet frame's panel (the window's actions put the frame in it).
void TF_Recepcao_Produto_Detalhe::montaPallet(QBoxLayout* direita)
{
    // `direita` is the layout of pnlControles, so its parentWidget() is that panel, and the pallet
    // panel becomes its child.
    w_.pnlPaletizar = painel(direita->parentWidget(), "pnlPaletizar", direita, true);
    w_.pnlPaletizar->setVisible(false);
    // Takes up the height left over, so that the controls stay together at the top. A control
    // added to the column after this line would land at the bottom.
    direita->addStretch(1);
}

void TF_Recepcao_Produto_Detalhe::ligaControles()
{
    // idClicked comes from a click and not from setChecked(), so FormShow() and aplica() can move
    // the radio buttons without running these handlers.
    connect(grupoFormaEntrada, &QButtonGroup::idClicked, this,
            [this](int id) { ui::guarded([&] { rgFormaEntradaClick(id); }); });
    connect(grupoTipoDocumento, &QButtonGroup::idClicked, this,
            [this](int id) { ui::guarded([&] { rgTipoDocumentoClick(id); }); });
    // Both ticks lead to one handler, because ChavesEtiqueta() receives the two of them together
    // through entradas().
    ui::connectGuarded(cbImprimeEtq, &QCheckBox::clicked, this, [this](bool) { cbPaletizarClick(); });
    ui::connectGuarded(cbPaletizar, &QCheckBox::clicked, this, [this](bool) { cbPaletizarClick(); });
    // Uses toggled and not clicked, so the spin box also follows a tick that a view state sets in
    // code.
    ui::connectGuarded(cbGancheira, &QCheckBox::toggled, this,
                       [this](bool marcado) { SpinGancheira->setEnabled(marcado); });
    ui::connectGuarded(btnContador, &QToolButton::clicked, this, [this](bool) { btnContadorClick(); });
    // Sent on Enter and again when the edit loses the focus, so the lookup may run twice for one
    // code. It only reads and sets a label, and the second run gives the same result.
    ui::connectGuarded(edtLayoutEtiqueta, &QLineEdit::editingFinished, this, [this] { edtLayoutEtiquetaExit(); });
    ui::connectGuarded(btnLayoutEtiqueta, &QToolButton::clicked, this, [this](bool) { btnLayoutEtiquetaClick(); });
}

// Takes a fresh picture of the window at each call. Handlers may change single values in the copy
// before they pass it to a rule, without touching the widgets.
ViewInputs TF_Recepcao_Produto_Detalhe::entradas() const
{
    ViewInputs in = EntradasDaTela(controle_);
    // checkedId() is -1 while no button is checked; then the entry form taken from the record
    // stands.
    if (grupoFormaEntrada->checkedId() >= 0)
        in.formaEntrada = grupoFormaEntrada->checkedId();
    // The group on display decides which query answers: materials when it alone is visible,
    // products otherwise. A query that has not been opened counts as having no items.
    in.temItens = GroupBoxMateriais->isVisibleTo(this) && !GroupBoxProdutos->isVisibleTo(this)
                      ? Q_Item_Recepcao_Material.active() && !Q_Item_Recepcao_Material.isEmpty()
                      : Q_Item_Recepcao_Produto.active() && !Q_Item_Recepcao_Produto.isEmpty();
    in.inicializando = inicializando_;
    in.imprimeEtiqueta = cbImprimeEtq->isChecked();
    in.paletizar = cbPaletizar->isChecked();
    in.gancheira = cbGancheira->isChecked();
    in.loginManual = vLoginManual_;
    // An empty or zero code means that nothing has been chosen.
    in.produtoEscolhido = w_.edProduto->Value() > 0;
    in.materialEscolhido = w_.edMaterial->Value() > 0;
    return in;
}

// Brings one view state to the window, in an order that later steps depend on: first the controls
// and radio buttons, then the record's fields, then reader and scale, and the focus at the end.
// Parts of the state that are not set are skipped.
void TF_Recepcao_Produto_Detalhe::aplica(const ReceptionViewState& estado)
{
    aplicando_ = true;
    // Takes the flag back on every way out, an exception from AtivaPesagem() included. If it
    // stayed set, the radio and tick handlers would go on returning at their first line.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{aplicando_};
    // estado_ collects what has been applied since the window was shown, while the widgets get
    // just the new part.
    estado_.merge(estado);
    AplicaEstadoTela(*this, estado);
    if (estado.formaEntrada) {
        if (auto* b = grupoFormaEntrada->button(*estado.formaEntrada))
            b->setChecked(true);
        // Remembered here so that a refused change to Manual can go back to the form that was last
        // in force.
        formaAnterior_ = *estado.formaEntrada;
    }
    if (estado.tipoDocumento) {
        if (auto* b = grupoTipoDocumento->button(*estado.tipoDocumento))
            b->setChecked(true);
    }
    db::Query* registro = controle_.contexto.record;
    // Fields are written only while the record is being edited or inserted, so showing a reception
    // that is merely browsed arranges the window and leaves its data alone.
    const bool editando =
        registro && (registro->state() == db::DataSetState::Edit || registro->state() == db::DataSetState::Insert);
    if (editando) {
        for (const auto& [campo, valor] : estado.campos) {
            if (db::Field* f = registro->findField(campo))
                f->setValue(valor);
        }
        // The radio group works with an index and the record with a letter; LetraFormaEntrada()
        // turns the one into the other, and IndiceFormaEntrada() is the way back in FormShow().
        if (estado.formaEntrada) {
            if (db::Field* f = registro->findField("Forma Entrada"))
                f->setValue(db::Value(LetraFormaEntrada(*estado.formaEntrada)));
        }
        // The company's default warehouse put in: its name beside it, as the warehouse's exit
        // gives it (an unknown one is reported and cleared there).
        if (estado.verificaAlmoxarifado)
            ui::guarded([&] { ReceptionHeaderLookups(controle_.contexto, {}).dbAlmoxarifadoExit(); });
    }
    if (estado.loginManual)
        vLoginManual_ = *estado.loginManual;
    if (estado.controles.count("pnlProduto") || estado.controles.count("pnlMaterial"))
        vNovoProdMaterial_ = 0; // the weighing panel was arranged again
    // The minimum is the category panel's own height plus the height the rule asks for: 30 and 200
    // make 230. The property keeps the 200 for reading back.
    if (estado.alturaPesagem) {
        GroupBoxPesagem->setProperty("alturaExtra", *estado.alturaPesagem);
        GroupBoxPesagem->setMinimumHeight(w_.pnlCategoriaRecepcao->sizeHint().height() + *estado.alturaPesagem);
    }
    // Three answers are possible: resume the reader, close it, or, when the rule says nothing,
    // leave it as it is.
    if (estado.leitorAtivo) {
        if (*estado.leitorAtivo)
            controle_.RetomaLeitor();
        else
            controle_.FechaLeitor();
    }
    // Placed after the controls and fields, because AtivaPesagem() reads the entry form, the
    // chosen product and the visible panel from the window.
    if (estado.ativaPesagem)
        AtivaPesagem();
    // Comes last, since a control that is hidden or disabled cannot take the focus and the state
    // above may just have changed that. Focus on a weight edit also passes through eventFilter(),
    // which arms the weighing.
    if (!estado.foco.empty()) {
        auto* w = ControleDaTela(*this, estado.foco);
        if (w && w->isVisibleTo(this) && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    }
}

// Arms the weighing: connects the scale where the entry form calls for it and sets up the manual
// confirmation for one scale protocol. pesagemAtiva_ becomes true only when the whole of it has
// gone through.
void TF_Recepcao_Produto_Detalhe::AtivaPesagem()
{
    const ViewInputs in = entradas();
    try {
        // A staged transfer box whose weight was confirmed leaves the scale alone outside Balança.
        if (in.formaEntrada == feBalanca || !vconfirmouPesoTransferencia_) {
            controle_.balanca.ConectaBalanca();
            mostraIndicadorBalanca();
        }
        // Under this protocol the operator confirms each weight: automatic weighing is unticked
        // and locked, and the button of the visible panel is released. It waits for a product or
        // material, as entradas() reports one only for a code above zero.
        if (in.protocoloBalancaPrix == 1 && (in.produtoEscolhido || in.materialEscolhido)) {
            cbPesoAutomatico->setChecked(false);
            cbPesoAutomatico->setEnabled(false);
            mostraLampada(LedProduto, controle_.balanca.conectada());
            if (w_.pnlProduto->isVisibleTo(this))
                w_.B_Pesagem->setEnabled(true);
            if (w_.pnlMaterial->isVisibleTo(this))
                w_.b_PesagemMaterial->setEnabled(true);
        }
    } catch (...) {
        // The flag is put right before the error goes on to the caller, so a failed connection
        // does not leave the weighing marked as armed.
        pesagemAtiva_ = false;
        throw;
    }
    // Stands after the block above because that one may just have cleared the tick. Outside
    // Balança and without automatic weighing, arming counts as a new weighing, which
    // ConcluiLeituraPeso() needs before it presses the button.
    if (!cbPesoAutomatico->isChecked() && in.formaEntrada != feBalanca)
        NovaPesagem_ = true;
    pesagemAtiva_ = true;
}

// Ends a weight reading: confirms it through the button of the visible panel and, where the
// operator goes on by hand, puts the cursor back into the weight. If both panels are visible, the
// product's is used.
void TF_Recepcao_Produto_Detalhe::ConcluiLeituraPeso()
{
    const int forma = grupoFormaEntrada->checkedId();
    // The click goes through the button, so whatever is connected to it runs as for the operator.
    // Selecting the whole text lets the next typed weight replace the old one.
    auto conclui = [&](QAbstractButton* b, QLineEdit* e, bool foca) {
        if (b->isEnabled() && NovaPesagem_)
            b->click();
        if (foca && e->isVisibleTo(this) && e->isEnabled()) {
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
        }
    };
    // Worked out before the click, so what the confirmation changes in the tick or in
    // vNovoProdMaterial_ does not count for this reading.
    const bool semAutomatico = !cbPesoAutomatico->isChecked() && vNovoProdMaterial_ == 0;
    // The product weight gets the focus back under Balança and Manual, the material weight under
    // Balança alone.
    if (w_.pnlProduto->isVisibleTo(this))
        conclui(w_.B_Pesagem, w_.edPeso, semAutomatico && (forma == feBalanca || forma == feManual));
    else if (w_.pnlMaterial->isVisibleTo(this))
        conclui(w_.b_PesagemMaterial, w_.edPesoMaterial, semAutomatico && forma == feBalanca);
}

// The indicator's text goes into the hint of the visible panel's lamp; the circle itself is left
// to mostraLampada(). With both panels hidden nothing changes.
void TF_Recepcao_Produto_Detalhe::mostraIndicadorBalanca()
{
    const QString texto = QString::fromStdString(controle_.balanca.Indicador());
    if (w_.pnlProduto->isVisibleTo(this))
        LedProduto->setToolTip(texto);
    else if (w_.pnlMaterial->isVisibleTo(this))
        LedMaterial->setToolTip(texto);
}

// Reads the items again for the reception in the context. Only a group that is visible is read, so
// after a change of group this has to be called again, as FormShow() does.
void TF_Recepcao_Produto_Detalhe::AtualizaItensRecepcao()
{
    const db::Value id(controle_.contexto.idRecepcao());
    auto reabre = [&](db::Query& q) {
        // Closed first, so that the query runs again with the new id and does not keep the rows it
        // had.
        q.close();
        q.paramByName("id_recepcao_produto").value = db::Value(id);
        q.open();
        // The reception's date can be changed only while the list just read is empty; the first
        // item locks it.
        w_.AdrockDBDateTimeEdit1->setEnabled(q.isEmpty());
    };
    if (GroupBoxProdutos->isVisibleTo(this))
        reabre(Q_Item_Recepcao_Produto);
    if (GroupBoxMateriais->isVisibleTo(this))
        reabre(Q_Item_Recepcao_Material);
}

// Brings the window to its starting state at each showing, since it may be shown again with what
// the last use left in it. Station data come first, then the devices, the items, the layout, the
// printer port and finally the optional hooks.
void TF_Recepcao_Produto_Detalhe::FormShow()
{
    ReceptionContext& ctx = controle_.contexto;
    vconfirmouPesoTransferencia_ = true;
    w_.pnlPesagemConfirmada->setVisible(false);
    controle_.contador_caixas = 0;
    vLoginManual_ = false;
    // The collected state starts anew, or the last showing's controls would be merged with this
    // one's.
    estado_ = ReceptionViewState{};
    inicializando_ = true;
    ativo_ = true;

    // The record's entry form and document type on the radio groups.
    if (auto* b = grupoFormaEntrada->button(IndiceFormaEntrada(ctx.formaEntrada())))
        b->setChecked(true);
    if (auto* b = grupoTipoDocumento->button(IndiceTipoDocumento(ctx.texto("TIPO_DOCUMENTO"))))
        b->setChecked(true);
    // Taken from the group and not from the record, so it is the button that is really checked; it
    // is -1 if there is none.
    formaAnterior_ = grupoFormaEntrada->checkedId();
    TF_DetailGrid5::FormShow();
    // The list opens this window only for a reception the operator may see: its boxes too, open or
    // closed ("Detalhes").
    b_Detalhe->setEnabled(true);

    // Station, scale and reader.
    controle_.CarregaEstacao();
    lblBalancaSelecionada->setText(QString::fromStdString(controle_.balancaSelecionada));
    SpeedButton3->setEnabled(controle_.parametroPeriferico.TipoLeitor == "S"); // a serial reader's set-up
    if (controle_.parametroPeriferico.TipoRotinaBalanca == "G" && controle_.hooks.ConfiguraBalancaGenerica)
        controle_.hooks.ConfiguraBalancaGenerica();
    // The scale needs the station's parameters before it is initialised. With communication "I"
    // the weighing is armed here already, and not first when a weight edit gets the focus.
    controle_.balanca.setParametros(controle_.parametroPeriferico);
    controle_.balanca.InicializaBalanca(false);
    if (controle_.parametroPeriferico.balancaComunicacao == "I")
        ui::guarded([&] { AtivaPesagem(); });
    controle_.ConfiguraLeitor();
    if (controle_.hooks.ConfiguraAntenaRFID)
        controle_.hooks.ConfiguraAntenaRFID();

    // Items first, so that the layout knows whether the reception has any.
    const bool materiais = ctx.tipoRecepcao().rfind('M', 0) == 0;
    // The groups are switched before the read below, which goes by their visibility. The type is
    // tested by its first letter: "M" alone or "M" with more behind it is a materials reception,
    // "AM" is not.
    GroupBoxProdutos->setVisible(!materiais);
    GroupBoxMateriais->setVisible(materiais);
    AtualizaItensRecepcao();

    SpinGancheira->setEnabled(cbGancheira->isChecked());
    ViewInputs in = entradas();
    // A reception stored as manual and opened for editing is put to the rules as Manual, so that
    // the login check below applies to it. Under stock-control version 2 this is left out, as
    // Manual is refused there.
    if (ctx.record && ctx.record->state() == db::DataSetState::Edit && ctx.formaEntrada() == "M" && !in.versao2())
        in.formaEntrada = feManual;
    // Has to run before PreparaTela(), because it writes its outcome into `in`: the login flag
    // when Manual is granted, or Leitor as the form when it is refused.
    const bool manualRecusado = !ConfirmaFormaManual(in);
    if (ctx.tipoRecepcao().rfind('A', 0) == 0 && controle_.hooks.LocalizaArmazenagem)
        controle_.hooks.LocalizaArmazenagem();
    ReceptionViewState estado = PreparaTela(in);
    // After a refusal the radio button still stands on Manual. If the rules name no form
    // themselves, Leitor is put in here so that aplica() moves it.
    if (manualRecusado && !estado.formaEntrada)
        estado.formaEntrada = feLeitor;
    aplica(estado);
    // True when the layout has turned the choice round. For a products reception `materiais` is
    // false: with the product group still visible, true == false gives no second read; with it
    // hidden, false == false reads the items of the group now shown.
    if (GroupBoxProdutos->isVisibleTo(this) == materiais)
        AtualizaItensRecepcao(); // the layout changed the item group
    inicializando_ = false;

    // The printer port: the station file, unless the station names a port of the list.
    std::string aviso;
    std::string arquivo;
    try {
        arquivo = controle_.arquivoPortaImpressora();
    } catch (const std::exception&) {
        // Without a station folder the default port stays and nothing is stored.
    }
    const std::string porta = EscolhePortaImpressora(arquivo, ctx.estacao.text("PORTA_IMPRESSORA_1"), &aviso);
    // Chosen by its text: if the list has no such entry, setCurrentText() leaves a combo box that
    // cannot be edited as it is.
    cbPortaImpressora->setCurrentText(QString::fromStdString(porta));
    if (!aviso.empty())
        ui::showWarning(aviso, kCaptionAdvertencia);

    // These run in the order listed, once the layout is applied and inicializando_ is off, so they
    // find the window as the operator will see it. Pointers are listed to avoid copying the
    // functions, and a hook that has not been set is skipped.
    for (const auto* gancho :
         {&controle_.hooks.AjustaPesoPorNumeroCaixa, &controle_.hooks.VerificarOrdemTransferencia,
          &controle_.hooks.PreparaFramePaletizar, &controle_.hooks.AtualizaBotaoRecepcaoExportacao,
          &controle_.hooks.RetornaSifFornecedor, &controle_.hooks.CarregaPacotesGRF, &controle_.hooks.SaidaCategoria}) {
        if (*gancho)
            (*gancho)();
    }
    mostraContador();
    mostraIndicadorBalanca();
}

// Settles whether Manual may stand and writes the outcome into `in`. True means that no login was
// needed or that it was granted; false means that the form has been turned to Leitor, so the
// caller has to show `in` and not what was clicked.
bool TF_Recepcao_Produto_Detalhe::ConfirmaFormaManual(ViewInputs& in)
{
    if (!PrecisaLoginManual(in))
        return true;
    ReceptionContext& ctx = controle_.contexto;
    // Starts as mrOk for the case where the login was confirmed earlier: no question is asked
    // then, but an employee without the right still gets the message below.
    int resultado = ui::mrOk;
    if (!ctx.loginConfirmado) {
        // With no login callback set the answer is taken as Cancel, so Manual is refused rather
        // than let through.
        resultado = PedeLoginSupervisor ? PedeLoginSupervisor() : int(ui::mrCancel);
        ctx.loginConfirmado = resultado == ui::mrOk; // the list holds it for its later openings
    }
    // A confirmed login is not enough; the employee also needs PESO_MANUAL equal to 1. With 0 the
    // login stays confirmed in the context and Manual is refused all the same.
    if (ctx.loginConfirmado && ctx.funcionario.number("PESO_MANUAL") == 1) {
        in.loginManual = true;
        return true;
    }
    // Whoever cancels the login knows why Manual did not come, so the message is kept for the
    // other outcomes.
    if (resultado != ui::mrCancel)
        ui::showError("Usuário sem permissão para esta Operação! ");
    in.formaEntrada = feLeitor;
    return false;
}

// Handles a choice of the entry form. The rules get the clicked index, their answers are gathered
// in one state, and a single aplica() shows it, so the window does not pass through half-arranged
// stages.
void TF_Recepcao_Produto_Detalhe::rgFormaEntradaClick(int indice)
{
    if (aplicando_ || !ativo_)
        return;
    ViewInputs in = entradas();
    in.formaEntrada = indice;
    // Manual is refused under stock-control version 2.
    if (indice == feManual && in.versao2()) {
        ui::showError("Operação não permitida para a Versão 2 de Controle de Estoque!");
        // The button has already moved to Manual by the time the click arrives. formaAnterior_
        // still holds the form before it, because aplica() has not run for the refused one, and
        // applying it moves the button back.
        ReceptionViewState volta;
        volta.formaEntrada = formaAnterior_;
        aplica(volta);
        rgFormaEntrada->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The permission holds while Manual stays chosen; changing to another form drops it.
    if (indice != feManual)
        vLoginManual_ = false;
    in.loginManual = vLoginManual_;
    ConfirmaFormaManual(in);
    ReceptionViewState estado;
    // Set from `in` and not from the clicked index: a refused login has turned Manual into Leitor,
    // and the radio button has to follow.
    estado.formaEntrada = in.formaEntrada;
    estado.merge(AplicaFormaEntrada(in));
    estado.merge(CliqueFormaEntrada(in));
    aplica(estado);
    if (controle_.hooks.AjustaPesoPorNumeroCaixa)
        controle_.hooks.AjustaPesoPorNumeroCaixa();
}

// Writes the chosen document type into the record and shows the panels that belong to it.
void TF_Recepcao_Produto_Detalhe::rgTipoDocumentoClick(int indice)
{
    if (aplicando_ || !ativo_)
        return;
    db::Query* registro = controle_.contexto.record;
    // A click on a record that is only being browsed starts the editing, since a field cannot be
    // written in that state.
    if (registro && registro->active() && registro->state() == db::DataSetState::Browse)
        registro->edit();
    if (registro && registro->state() != db::DataSetState::Browse) {
        if (db::Field* f = registro->findField("TIPO_DOCUMENTO"))
            f->setValue(db::Value(LetraTipoDocumento(indice)));
    }
    ViewInputs in = entradas();
    // Given to the rules straight from the click, so the panels follow the choice even when there
    // is no record, or no such field, to take the letter.
    in.tipoDocumento = LetraTipoDocumento(indice);
    aplica(AjustaPaineisDocumento(in));
}

// Runs for both the printing and the palletizing tick. Palletizing needs a label printer, so it is
// refused when the station names no port; a port of blanks counts as none.
void TF_Recepcao_Produto_Detalhe::cbPaletizarClick()
{
    if (aplicando_)
        return;
    if (cbPaletizar->isChecked() && text::trim(controle_.contexto.estacao.text("PORTA_IMPRESSORA_1")).empty()) {
        ui::showError("Atenção! É para realizar Paletização é necessário configurar a Impressora nos Parametros de "
                      "Produto/Estação de Trabalho/Impressoras. Por favor, verifique!");
        // setChecked() does not send clicked, so taking the tick back does not call this handler
        // again.
        cbPaletizar->setChecked(false);
        // The operator has been told already; the exception just ends the handler before the label
        // rules run.
        throw SilentAbort();
    }
    aplica(ChavesEtiqueta(entradas()));
    // The tick is read again after aplica(), which may have changed it, so the pallet frame is
    // prepared for the state that remains.
    if (cbPaletizar->isChecked() && controle_.hooks.PreparaFramePaletizar)
        controle_.hooks.PreparaFramePaletizar();
}

void TF_Recepcao_Produto_Detalhe::btnLayoutEtiquetaClick()
{
    edtLayoutEtiqueta->setFocus(Qt::OtherFocusReason);
    auto* pesquisa = forms::F_PesquisaGlobal5();
    // Declared outside the if so that the window made here lives until the method ends. When the
    // application already has a search window, that one is used and none is made.
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(this);
        pesquisa = local.get();
    }
    const db::Value escolhido = pesquisa->Open(kSqlPesquisaLayout, 1, 2, 3, forms::pgWordSearch, "",
                                               {{"CODIGO_EMPRESA", db::Value(controle_.contexto.codigoEmpresa)}});
    // A null means that no layout was picked; code and name stay as they were.
    if (escolhido.isNull())
        return;
    // The id comes as a floating-point number and is turned into an integer first: 1234567 written
    // as a double would appear as "1.23457e+06".
    edtLayoutEtiqueta->setText(QString::number(static_cast<qlonglong>(escolhido.number().value_or(0))));
    // setText() does not send editingFinished, so the name has to be looked up by a direct call.
    edtLayoutEtiquetaExit();
}

// Shows the name of the layout whose code is in the edit. An empty code is a valid answer, "no
// layout", and needs no query.
void TF_Recepcao_Produto_Detalhe::edtLayoutEtiquetaExit()
{
    const std::string codigo = text::trim(edtLayoutEtiqueta->text().toStdString());
    if (codigo.empty()) {
        txtEtiqueta->setText("< Nenhum >");
        return;
    }
    db::Query q(db::kDataBase);
    if (controle_.contexto.session)
        q.setSession(controle_.contexto.session);
    q.setSqlText(kSqlLayoutEtiqueta);
    double id = 0;
    try {
        id = std::stod(codigo);
    } catch (const std::exception&) {
        id = -1; // more digits than a layout id can have: no layout
    }
    // For a code that is no usable number the id is -1; the query then finds no row, and the
    // message below covers this case too.
    q.paramByName("id_layout_exp").value = db::Value(id);
    q.paramByName("codigo_empresa").value = db::Value(controle_.contexto.codigoEmpresa);
    q.open();
    if (q.isEmpty()) {
        forms::ExibeMensagemPadrao("Layout Etiqueta informado não encontrado!", 25, false);
        return;
    }
    txtEtiqueta->setText(QString::fromStdString(q.fieldByName("DESCRICAO").asString()));
}

void TF_Recepcao_Produto_Detalhe::mostraContador()
{
    txtContador->setText(QString::fromStdString(controle_.TextoContador()));
}

void TF_Recepcao_Produto_Detalhe::btnContadorClick()
{
    // Only the count on display starts again; the received boxes are not touched.
    controle_.contador_caixas = 0;
    mostraContador();
}

// Takes one box off the count, the counterpart of SomaContador(), and stops at zero: 3 becomes 2,
// 0 stays 0.
void TF_Recepcao_Produto_Detalhe::ContadorCaixa()
{
    if (controle_.contador_caixas > 0)
        --controle_.contador_caixas;
    mostraContador();
}

void TF_Recepcao_Produto_Detalhe::SomaContador()
{
    ++controle_.contador_caixas;
    mostraContador();
}

void TF_Recepcao_Produto_Detalhe::HabilitaDocumentoEntrada()
{
    // The namespace picks the rule of the same name; without it the method would call itself.
    aplica(reception::HabilitaDocumentoEntrada(entradas()));
}

// Puts the cursor in the bar code edit when the entry form is Leitor and the reader's type is "L".
// In other cases, or when the edit is hidden or disabled, the focus stays where it is.
void TF_Recepcao_Produto_Detalhe::FocaCodigoBarras()
{
    if (grupoFormaEntrada->checkedId() == feLeitor && controle_.parametroPeriferico.TipoLeitor == "L" &&
        edtCodBar->isVisibleTo(this) && edtCodBar->isEnabled())
        edtCodBar->setFocus(Qt::OtherFocusReason);
}

// Looks at events before the widgets of this window get them. The test on window() leaves out
// dialogs opened from here, whose keys belong to them.
bool TF_Recepcao_Produto_Detalhe::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a weight edit arms the weighing.
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && ativo_ &&
        static_cast<QWidget*>(watched)->window() == this) {
        const QString nome = watched->objectName();
        // The event is not consumed: after the weighing is armed it goes on to the base class and
        // the edit gets its focus as usual. Piece count and weights are treated alike.
        if (nome == "edPeso" || nome == "edPecas" || nome == "edPesoMaterial")
            ui::guarded([&] { AtivaPesagem(); });
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only these three modifiers are compared, so that another flag, such as the one Qt sets
        // for the number pad, does not spoil the match.
        const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        if (watched == edtLayoutEtiqueta && k->key() == Qt::Key_F3 && mods == Qt::NoModifier) {
            if (btnLayoutEtiqueta->isVisible() && btnLayoutEtiqueta->isEnabled())
                btnLayoutEtiqueta->click();
            // F3 is consumed even if the search button cannot be used, so it does not reach
            // another handler from this edit.
            return true;
        }
        // Ctrl+Shift+R or Ctrl+Shift+F3 lets the operator type a bar code while the entry form is
        // Leitor. The code goes to ProcessaCodigoBarras; a cancelled question, a blank code or a
        // callback that has not been set ends it without effect.
        if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (k->key() == Qt::Key_R || k->key() == Qt::Key_F3) &&
            grupoFormaEntrada->checkedId() == feLeitor) {
            ui::guarded([&] {
                const auto codigo = ui::inputText("Recepção Manual - Código de Barras", "Código de Barras:", "");
                if (codigo && !text::trim(*codigo).empty() && ProcessaCodigoBarras)
                    ProcessaCodigoBarras(*codigo);
            });
            return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

void TF_Recepcao_Produto_Detalhe::MostraEncerrada()
{
    // As the list opens a closed reception: items can be looked at, no more entered or taken back.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxPesagem, Panel1, btnEstornar})
        w->setEnabled(false);
    // Set here as well, so the result is the same whatever state the button was in before the
    // call.
    b_Detalhe->setEnabled(true);
}

// True for a reception being edited whose closing has been changed in the database meanwhile. The
// tests on the record come first, as the comparison needs an open, non-empty one, and a record
// being inserted is left out because it has no stored row yet.
bool TF_Recepcao_Produto_Detalhe::SomenteDescartar()
{
    db::Query* registro = controle_.contexto.record;
    return registro && registro->active() && !registro->isEmpty() && registro->state() == db::DataSetState::Edit &&
           EncerramentoAlteradoNoBanco(*registro);
}

// The base class decides first whether the window may close. After that the devices are released,
// the list's record is refreshed and the printer port is stored; a failure in storing the port or
// switching off the antenna does not stop the closing.
void TF_Recepcao_Produto_Detalhe::closeEvent(QCloseEvent* e)
{
    TF_DetailGrid5::closeEvent(e);
    // Cancel at the save question keeps the window open: its devices and its record stay as they are.
    if (!e->isAccepted())
        return;
    // Cleared before the devices close, so that a weight edit getting the focus during the closing
    // does not arm the weighing again.
    ativo_ = false;
    controle_.FechaDispositivos();
    ReceptionContext& ctx = controle_.contexto;
    ui::guarded([&] {
        // The list shows the stored row.
        if (ctx.record && ctx.record->active() && ctx.record->state() == db::DataSetState::Browse) {
            // The id is copied before close(), since the current row is lost when the query is
            // opened again; locate() then brings the list back to the same reception.
            const db::Value id = ctx.campo("ID_RECEPCAO_PRODUTO");
            ctx.record->close();
            ctx.record->open();
            if (!id.isNull())
                ctx.record->locate("ID_RECEPCAO_PRODUTO", id);
        }
    });
    try {
        GravaPortaImpressora(controle_.arquivoPortaImpressora(), cbPortaImpressora->currentText().toStdString());
    } catch (const std::exception&) {
        // No station folder: the choice is not stored.
    }
    if (controle_.hooks.DesativaAntenaRFID) {
        try {
            controle_.hooks.DesativaAntenaRFID();
        } catch (...) {
            // The antenna's own errors never keep the window open.
        }
    }
}

void TF_Recepcao_Produto_Detalhe::SpeedButton3Click() { controle_.ConfiguraPortaLeitor(); }

} // namespace kovra::reception
