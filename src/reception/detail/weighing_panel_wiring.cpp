/*
 * Runs the product weighing panel of the reception detail window through the typed widget pointers
 * the window hands out. Signals, menu actions and an application-wide event filter, all set up in
 * liga, lead to handlers that read the edits, ask a decision function for a result struct and
 * carry it out on the panel. Filling a field from a search or a checked box is followed by that
 * field's exit, so later steps run as after typing. The minimum weight is remembered between
 * changes for the last product seen. The window's widgets must be in place before construction,
 * since the constructor connects them at once.
 */
#include "reception/detail/weighing_panel_wiring.h"

#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/reader_wiring.h"
#include "reception/weighing/reception_weighing_panel.h"
#include "reception/windows/reception_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kovra::reception {

namespace {

// Title of the warning shown when a box number is refused.
const char* const kCaptionAdvertencia = ".:: Advertência ::.";

} // namespace

// A caller may pass its own search; an empty one gives way to PesquisaGlobal. liga comes last
// because it needs janela_ bound.
WeighingPanelWiring::WeighingPanelWiring(TF_Recepcao_Produto_Detalhe& janela, Pesquisador p)
    : pesquisa(p ? std::move(p) : PesquisaGlobal(&janela)), janela_(janela)
{
    liga();
}

// Undoes the installEventFilter of liga, which was made on the application and so does not end
// with the window.
WeighingPanelWiring::~WeighingPanelWiring() { qApp->removeEventFilter(this); }

// Gives -1 when no entry form is checked.
int WeighingPanelWiring::formaEntrada() const { return janela_.grupoFormaEntrada->checkedId(); }

// Accepts null and answers false. A field on a hidden panel also fails, while a window not shown
// yet does not matter.
bool WeighingPanelWiring::podeFocar(QWidget* w) const { return w && w->isVisibleTo(&janela_) && w->isEnabled(); }

void WeighingPanelWiring::liga()
{
    TF_Recepcao_Produto_Detalhe& j = janela_;
    // The widgets are used here without a test, so the window must have created them by now.
    const DetailWidgets& w = j.widgets();

    ui::connectGuarded(w.B_Produto, &QAbstractButton::clicked, this, [this](bool) { B_ProdutoClick(); });
    ui::connectGuarded(w.btnNumeroCaixa, &QAbstractButton::clicked, this, [this](bool) { btnNumeroCaixaClick(); });

    // Weight and pieces: change and exit; Enter and the other keys in the weight.
    for (TNumEdit* e : {w.edPeso, w.edPecas}) {
        // One pair of handlers serves both edits and reads the weight from edPeso whichever of
        // them changed. A value set by code raises textChanged as well, provided the text differs.
        ui::connectGuarded(e, &QLineEdit::textChanged, this, [this](const QString&) { edPesoChange(); });
        ui::connectGuarded(e, &TNumEdit::exited, this, [this] { edPesoExit(); });
    }
    // F3 in the box number and the product, the keys of the weight and the box number's exit. The
    // window's own key preview takes Enter before the edit sees it: this filter, installed after
    // it, runs first.
    qApp->installEventFilter(this);

    // The menu keys of the panel.
    Produto1 = j.AddMenuItem(j.PopupMenu1, "Produto1", "Produto", QKeySequence(Qt::Key_F2));
    Confirma1 = j.AddMenuItem(j.PopupMenu1, "Confirma1", "Confirma", QKeySequence(Qt::Key_F5));
    Peso1 = j.AddMenuItem(j.PopupMenu1, "Peso1", "Peso", QKeySequence(Qt::Key_F6));
    ui::connectGuarded(Produto1, &QAction::triggered, this, [this](bool) { Produto1Click(); });
    ui::connectGuarded(Confirma1, &QAction::triggered, this, [this](bool) { Confirma1Click(); });
    ui::connectGuarded(Peso1, &QAction::triggered, this, [this](bool) { Peso1Click(); });

    // Lets the controller ask for the weight rule again without knowing the panel. It must not be
    // called after this object is destroyed.
    j.controle().hooks.AjustaPesoPorNumeroCaixa = [this] { AjustaPesoPorNumeroCaixa(); };
}

// ---- box number

void WeighingPanelWiring::edtNumeroCaixaExit()
{
    const DetailWidgets& w = janela_.widgets();
    QLineEdit* caixa = w.edtNumeroCaixa;
    ReceptionContext& ctx = janela_.controle().contexto;
    const int forma = formaEntrada();
    // The text goes in as typed, and the entry form goes with it because the answer may depend on
    // how weights are entered.
    const SaidaNumeroCaixa s = ConfereNumeroCaixa(ctx, caixa->text().toStdString(), forma);
    auto habilitaEntrada = [&w](bool on) {
        // The list type is spelled out because the pointers are of different classes and a bare
        // brace list would not deduce one.
        for (QWidget* c : std::initializer_list<QWidget*>{w.edProduto, w.edPeso, w.edPecas, w.B_Produto})
            c->setEnabled(on);
    };

    switch (s.acao) {
    case SaidaNumeroCaixa::Acao::Vazio:
        for (QLabel* l : {w.L_Produto, w.lblDescricaoFamilia, w.lblDescricaoGrupo})
            l->clear();
        // Opening all fields comes before the weight rule, which may close weight and pieces
        // again.
        habilitaEntrada(true);
        AjustaPesoPorNumeroCaixa();
        return;
    case SaidaNumeroCaixa::Acao::Recusado:
        ui::showWarning(s.mensagem, kCaptionAdvertencia);
        // A zero timer lets the running focus change finish first; focus set at once could be
        // overridden by it. The edit is also the timer's context, so nothing runs after its
        // destruction.
        QTimer::singleShot(0, caixa, [caixa] {
            caixa->setFocus(Qt::OtherFocusReason);
            caixa->selectAll();
        });
        return;
    case SaidaNumeroCaixa::Acao::Conferido:
        break;
    }

    const CheckOutcome& c = s.conferencia;
    // The refusal is only shown here; the method goes on, and c.ok stops it further down.
    if (auto r = RecusaDe(c))
        ApresentaRecusa(*r);
    if (c.preencheCampos) {
        // Manual: the document's box fills the panel and locks it.
        if (auto* produto = janela_.widgets().edProduto) {
            // Trims and converts the text code, so "0075 " gives 75; text that cannot be read as a
            // number gives 0.
            produto->setValue(db::parseFloat(text::trim(c.codigoProduto)).value_or(0));
            // Filling the field by code is no real exit, so the signal is sent by hand.
            emit produto->exited();
        }
        // The product must already be in place: this change runs edPesoChange, which compares the
        // weight with that product's minimum.
        janela_.widgets().edPeso->setValue(c.peso);
        janela_.widgets().edPecas->setValue(c.quantidade);
        // With the lock on, product, weight, pieces and search button are all disabled; otherwise
        // all four are open.
        habilitaEntrada(!c.travaCampos);
    } else if (!c.ok && forma == feManual) {
        // In Manual a failed check hands the panel back for typing: fields open, the box number
        // cleared if asked, the focus on the product.
        habilitaEntrada(true);
        if (c.limpaNumeroCaixa)
            caixa->clear();
        if (auto* produto = janela_.widgets().edProduto; podeFocar(produto))
            produto->setFocus(Qt::OtherFocusReason);
    }
    if (!c.ok)
        return;
    // A weight that came with the box is confirmed at once.
    auto* peso = janela_.widgets().edPeso;
    auto* confirma = janela_.widgets().B_Pesagem;
    // The weight must be closed to typing, not 0, and the button enabled. A box that brings 8.2
    // and locks the panel is confirmed here; one that leaves edPeso open is not.
    if (peso && !peso->isEnabled() && peso->Value() != 0 && confirma && confirma->isEnabled())
        confirma->click();
    // Last, because it may reopen edPeso, whose closed state the test above depends on.
    AjustaPesoPorNumeroCaixa();
}

void WeighingPanelWiring::btnNumeroCaixaClick()
{
    const PesquisaCaixa p = PesquisaNumeroCaixa(janela_.controle().contexto);
    if (!p.mensagem.empty()) {
        forms::ExibeMensagemPadrao(p.mensagem, p.fonte, false);
        // p.foco is a control name; ControleDaTela turns it into the widget, and podeFocar also
        // covers a null result.
        if (auto* w = ControleDaTela(janela_, p.foco); podeFocar(w))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a message and without a search there is nothing to offer, and the click ends
    // quietly.
    if (!p.pesquisa)
        return;
    const db::Value escolhido = pesquisa(*p.pesquisa);
    if (escolhido.isNull())
        return;
    auto* caixa = janela_.widgets().edtNumeroCaixa;
    caixa->setText(QString::fromStdString(text::trim(db::valueToString(escolhido))));
    // Called directly because setting the text raises no exit; the chosen number is then checked
    // like a typed one.
    edtNumeroCaixaExit();
}

void WeighingPanelWiring::AjustaPesoPorNumeroCaixa()
{
    // The answer sets both fields either way: true closes them, false opens them whatever their
    // state was.
    const bool fechado = PesoPorNumeroCaixa(janela_.controle().contexto, formaEntrada());
    for (QWidget* w : std::initializer_list<QWidget*>{janela_.widgets().edPecas, janela_.widgets().edPeso})
        w->setEnabled(!fechado);
}

// ---- product

void WeighingPanelWiring::B_ProdutoClick()
{
    const db::Value escolhido = pesquisa(PesquisaProduto(janela_.controle().contexto));
    // A search left without a choice keeps the product as it was.
    if (escolhido.isNull())
        return;
    auto* produto = janela_.widgets().edProduto;
    const auto n = NumeroDe(escolhido);
    produto->setValue(n.value_or(0));
    emit produto->exited();
}

// ---- weight and pieces

void WeighingPanelWiring::edPesoChange()
{
    const double produto = janela_.widgets().edProduto->Value();
    // Looks the minimum up only when the product differs from the remembered one, so further
    // digits of the weight reuse pesoMinimo_.
    if (produto != produtoMinimo_) {
        pesoMinimo_ = PesoMinimoProduto(janela_.controle().contexto, produto);
        produtoMinimo_ = produto;
    }
    const MudancaPeso m = MudaPeso(janela_.widgets().edPeso->Value(), formaEntrada(),
                                   janela_.controle().parametroPeriferico.protocoloBalancaPrix == 1, pesoMinimo_);
    // An absent answer leaves button and lamp alone; a present one sets both to its value, so they
    // stay in step.
    if (m.confirma) {
        janela_.widgets().B_Pesagem->setEnabled(*m.confirma);
        janela_.LedProduto->setProperty("ligado", *m.confirma);
        janela_.LedProduto->setText(*m.confirma ? QStringLiteral("●") : QStringLiteral("○"));
    }
    janela_.widgets().lblPeso->setText(QString::fromStdString(m.lblPeso));
    // Below the minimum the notice of the last confirmed weighing goes away and a new weighing may
    // begin.
    if (m.abaixoMinimo) {
        janela_.widgets().pnlPesagemConfirmada->setVisible(false);
        janela_.setNovaPesagem(true);
    }
}

void WeighingPanelWiring::edPesoExit()
{
    // Nothing is checked when the field loses its place because the window is not active.
    if (!janela_.ativo())
        return;
    const SaidaPeso s =
        SaiPeso(janela_.controle().contexto, janela_.widgets().edPeso->Value(), janela_.widgets().edProduto->Value(),
                formaEntrada(), janela_.cbPesoAutomatico->isChecked());
    // A refused weight returns here, so neither of the two steps below runs.
    if (!s.mensagem.empty()) {
        forms::ExibeMensagemPadrao(s.mensagem, 16, false);
        return;
    }
    if (s.conclui)
        janela_.ConcluiLeituraPeso();
    if (s.digitado)
        janela_.setNovoProdMaterial(1);
}

// ---- menu keys

void WeighingPanelWiring::focaCampos(std::initializer_list<QLineEdit*> campos)
{
    // Each in turn when it can take the focus: the product's, then the material's.
    for (QLineEdit* e : campos) {
        // An unusable field is skipped, not an end to the loop. If both can take the focus, the
        // later one in the list ends up with it.
        if (!podeFocar(e))
            continue;
        e->setFocus(Qt::ShortcutFocusReason);
        e->selectAll();
    }
}

void WeighingPanelWiring::Produto1Click()
{
    janela_.setNovoProdMaterial(1);
    focaCampos({janela_.widgets().edProduto, janela_.widgets().edMaterial});
}

void WeighingPanelWiring::Peso1Click() { focaCampos({janela_.widgets().edPeso, janela_.widgets().edPesoMaterial}); }

void WeighingPanelWiring::Confirma1Click()
{
    // Only the confirm button of the weight being typed, and only while it is enabled.
    const DetailWidgets& w = janela_.widgets();
    // Both pairs name their types so that the list has a single element type; the edits themselves
    // differ in class from QWidget.
    for (auto [e, b] : {std::pair<QWidget*, QAbstractButton*>{w.edPeso, w.B_Pesagem},
                        std::pair<QWidget*, QAbstractButton*>{w.edPesoMaterial, w.b_PesagemMaterial}}) {
        if (e->hasFocus() && b->isEnabled())
            b->click();
    }
}

bool WeighingPanelWiring::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    // Other event types leave first, since each event of the application passes here. The cast is
    // valid only after isWidgetType, and the window test keeps other dialogs out.
    if ((tipo != QEvent::KeyPress && tipo != QEvent::FocusOut) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &janela_)
        return false;
    const DetailWidgets& w = janela_.widgets();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Only Ctrl, Shift and Alt count; a keypad flag does not stop F3.
        const bool semModificador = !(k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
        if (watched == w.edPeso) {
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const TeclaPeso t = TeclaNoPeso(enter, janela_.widgets().edPeso->Value(), formaEntrada());
            // The flag follows each key in the weight, whether or not it confirms.
            janela_.setNovoProdMaterial(t.novoProdMaterial);
            if (t.confirma) {
                // A disabled button ignores the confirmation, and the guard is needed because Qt
                // calls this filter directly.
                if (auto* b = janela_.widgets().B_Pesagem; b && b->isEnabled())
                    ui::guarded([&] { b->click(); });
            }
            // Not consumed, so digits and Enter still reach the edit.
            return false;
        }
        if (k->key() == Qt::Key_F3 && semModificador) {
            // F3 is tied to the field it is pressed in; in other fields there is no button and the
            // key passes on.
            QAbstractButton* b = watched == w.edtNumeroCaixa ? w.btnNumeroCaixa
                                 : watched == w.edProduto    ? w.B_Produto
                                                             : nullptr;
            if (!b)
                return false;
            if (b->isEnabled() && b->isVisibleTo(&janela_))
                b->click();
            // Consumed even when the button could not be clicked.
            return true;
        }
    }
    // Leaving the box number runs its exit, leaving the entry form sets the weight again (not a
    // pop-up or another window taking the activation).
    if (tipo == QEvent::FocusOut && janela_.ativo()) {
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return false;
        if (watched == w.edtNumeroCaixa)
            ui::guarded([&] { edtNumeroCaixaExit(); });
        else if (watched->parent() == janela_.rgFormaEntrada)
            AjustaPesoPorNumeroCaixa();
    }
    return false;
}

} // namespace kovra::reception
