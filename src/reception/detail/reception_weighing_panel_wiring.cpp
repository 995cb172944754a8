/*
 * Ties the product weighing panel of the reception detail window to the functions that judge a box
 * number, a weight or a key. Controls are found by object name at the moment of use, and liga
 * hooks up the buttons, edits, menu actions and an application-wide event filter. A handler reads
 * the fields, hands them on with the reception context or the entry form, and applies the returned
 * struct to the panel. A searched value is written into its field and then sent through that
 * field's exit, as if typed. The constructor does the wiring, so the window's popup menu and
 * controller must exist before it runs.
 */
#include "reception/detail/reception_weighing_panel_wiring.h"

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

const char* const kCaptionAdvertencia = ".:: Advertência ::.";

} // namespace

// An empty search function is replaced by PesquisaGlobal. The wiring waits for the body because
// liga reads janela_.
WeighingPanelWiring::WeighingPanelWiring(TF_Recepcao_Produto_Detalhe& janela, Pesquisador p)
    : pesquisa(p ? std::move(p) : PesquisaGlobal(&janela)), janela_(janela)
{
    liga();
}

// The filter sits on the application, not on the window, so it is taken off here before the
// members it uses are gone.
WeighingPanelWiring::~WeighingPanelWiring() { qApp->removeEventFilter(this); }

// Searches the window's children at every depth by object name and class; the result is null when
// no child matches both.
template <class W>
W* WeighingPanelWiring::controle(const char* nome) const
{
    return janela_.findChild<W*>(nome);
}

// A missing edit reads as 0, the same as a zero weight or product code.
double WeighingPanelWiring::valor(const char* nome) const
{
    auto* e = controle<TNumEdit>(nome);
    return e ? e->Value() : 0;
}

// The id is -1 while no button of the group is checked.
int WeighingPanelWiring::formaEntrada() const { return janela_.grupoFormaEntrada->checkedId(); }

// isVisibleTo does not need the window itself to be shown yet, but it is false for a field on a
// hidden panel. Null gives false, so a lookup result can be passed straight in.
bool WeighingPanelWiring::podeFocar(QWidget* w) const { return w && w->isVisibleTo(&janela_) && w->isEnabled(); }

void WeighingPanelWiring::liga()
{
    TF_Recepcao_Produto_Detalhe& j = janela_;

    // The product's search button, beside it.
    if (auto* produto = controle<QWidget>("edProduto"); produto && !controle<QAbstractButton>("B_Produto")) {
        // Made only when the window has no B_Produto yet, so a button already there is not
        // doubled.
        auto* b = new ui::TSpeedButton("B_Produto", "...", produto->parentWidget());
        // With the product at index 2 the button is inserted at 3. indexOf gives -1 for a widget
        // the layout does not hold, and then nothing is inserted.
        if (auto* l = qobject_cast<QBoxLayout*>(produto->parentWidget()->layout()); l && l->indexOf(produto) >= 0)
            l->insertWidget(l->indexOf(produto) + 1, b);
    }
    if (auto* b = controle<QAbstractButton>("B_Produto"))
        ui::connectGuarded(b, &QAbstractButton::clicked, this, [this](bool) { B_ProdutoClick(); });
    if (auto* b = controle<QAbstractButton>("btnNumeroCaixa"))
        ui::connectGuarded(b, &QAbstractButton::clicked, this, [this](bool) { btnNumeroCaixaClick(); });

    // Weight and pieces: change and exit; Enter and the other keys in the weight.
    for (const char* nome : {"edPeso", "edPecas"}) {
        auto* e = controle<TNumEdit>(nome);
        if (!e)
            continue;
        // Both edits share these handlers, which read the weight themselves, so a change in the
        // pieces judges the weight again. textChanged also fires when code sets a new text, not
        // just on typing.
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

    // The controller reaches the panel through this hook. The lambda holds this object, so the
    // hook may be called only while the wiring lives.
    j.controle().hooks.AjustaPesoPorNumeroCaixa = [this] { AjustaPesoPorNumeroCaixa(); };
}

// ---- box number

void WeighingPanelWiring::edtNumeroCaixaExit()
{
    auto* caixa = controle<QLineEdit>("edtNumeroCaixa");
    if (!caixa)
        return;
    ReceptionContext& ctx = janela_.controle().contexto;
    const int forma = formaEntrada();
    // The result's acao picks the course: an empty number reopens the panel, a refused one sends
    // the user back to the box, a checked one goes on below.
    const SaidaNumeroCaixa s = ConfereNumeroCaixa(ctx, caixa->text().toStdString(), forma);
    auto habilitaEntrada = [this](bool on) {
        for (const char* nome : {"edProduto", "edPeso", "edPecas", "B_Produto"})
            if (auto* w = controle<QWidget>(nome))
                w->setEnabled(on);
    };

    switch (s.acao) {
    case SaidaNumeroCaixa::Acao::Vazio:
        for (const char* nome : {"L_Produto", "lblDescricaoFamilia", "lblDescricaoGrupo"})
            if (auto* l = controle<QLabel>(nome))
                l->clear();
        // Everything is opened first, then the rule for the entry form may close weight and pieces
        // again; the other way round that closing would be lost.
        habilitaEntrada(true);
        AjustaPesoPorNumeroCaixa();
        return;
    case SaidaNumeroCaixa::Acao::Recusado:
        ui::showWarning(s.mensagem, kCaptionAdvertencia);
        // The focus move that caused this exit is still under way, so taking the focus back waits
        // for the next turn of the event loop. With caixa as the context, the call is dropped if
        // the edit is destroyed first.
        QTimer::singleShot(0, caixa, [caixa] {
            caixa->setFocus(Qt::OtherFocusReason);
            caixa->selectAll();
        });
        return;
    case SaidaNumeroCaixa::Acao::Conferido:
        break;
    }

    const CheckOutcome& c = s.conferencia;
    // Showing the refusal does not end the method; c.preencheCampos and c.ok still decide what
    // happens to the fields.
    if (auto r = RecusaDe(c))
        ApresentaRecusa(*r);
    if (c.preencheCampos) {
        // Manual: the document's box fills the panel and locks it.
        if (auto* produto = controle<TNumEdit>("edProduto")) {
            // The code arrives as text: " 152 " becomes 152, and text that is no number becomes 0.
            produto->setValue(db::parseFloat(text::trim(c.codigoProduto)).value_or(0));
            // setValue does not leave the field, so the exit is raised by hand for whatever is
            // connected to it.
            emit produto->exited();
        }
        // Set after the product, because the text change runs edPesoChange, which takes the
        // minimum weight of the product then in the panel.
        if (auto* peso = controle<TNumEdit>("edPeso"))
            peso->setValue(c.peso);
        if (auto* pecas = controle<TNumEdit>("edPecas"))
            pecas->setValue(c.quantidade);
        // A lock disables edPeso too, and the confirmation further down looks for exactly that.
        habilitaEntrada(!c.travaCampos);
    } else if (!c.ok && forma == feManual) {
        habilitaEntrada(true);
        if (c.limpaNumeroCaixa)
            caixa->clear();
        if (auto* produto = controle<QWidget>("edProduto"); podeFocar(produto))
            produto->setFocus(Qt::OtherFocusReason);
    }
    // A failed check ends here, so it never reaches the automatic confirmation.
    if (!c.ok)
        return;
    // A weight that came with the box is confirmed at once.
    auto* peso = controle<TNumEdit>("edPeso");
    auto* confirma = controle<QAbstractButton>("B_Pesagem");
    // A disabled edPeso means the user cannot type the weight. With 12.5 in it and the button
    // enabled the weighing is confirmed; with 0, or with the edit open, it waits for the user.
    if (peso && !peso->isEnabled() && peso->Value() != 0 && confirma && confirma->isEnabled())
        confirma->click();
    // Comes after the confirmation, since it sets the enabled state of edPeso that the test above
    // relies on.
    AjustaPesoPorNumeroCaixa();
}

void WeighingPanelWiring::btnNumeroCaixaClick()
{
    const PesquisaCaixa p = PesquisaNumeroCaixa(janela_.controle().contexto);
    if (!p.mensagem.empty()) {
        forms::ExibeMensagemPadrao(p.mensagem, p.fonte, false);
        // The search result names the control to correct by its object name.
        if (auto* w = controle<QWidget>(p.foco.c_str()); podeFocar(w))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!p.pesquisa)
        return;
    const db::Value escolhido = pesquisa(*p.pesquisa);
    // Null means nothing was chosen, and the number already in the box field stays.
    if (escolhido.isNull())
        return;
    auto* caixa = controle<QLineEdit>("edtNumeroCaixa");
    caixa->setText(QString::fromStdString(text::trim(db::valueToString(escolhido))));
    // setText does not move the focus, so the exit is called directly and the chosen number gets
    // the same check as a typed one.
    edtNumeroCaixaExit();
}

void WeighingPanelWiring::AjustaPesoPorNumeroCaixa()
{
    // True closes pieces and weight. False opens both, even when an earlier step had disabled
    // them, so the place of this call among other enabling steps matters.
    const bool fechado = PesoPorNumeroCaixa(janela_.controle().contexto, formaEntrada());
    for (const char* nome : {"edPecas", "edPeso"})
        if (auto* w = controle<QWidget>(nome))
            w->setEnabled(!fechado);
}

// ---- product

void WeighingPanelWiring::B_ProdutoClick()
{
    const db::Value escolhido = pesquisa(PesquisaProduto(janela_.controle().contexto));
    if (escolhido.isNull())
        return;
    auto* produto = controle<TNumEdit>("edProduto");
    const auto n = NumeroDe(escolhido);
    // A chosen value that gives no number puts 0 in the field.
    produto->setValue(n.value_or(0));
    emit produto->exited();
}

// ---- weight and pieces

void WeighingPanelWiring::edPesoChange()
{
    const double produto = valor("edProduto");
    // The minimum is kept with the product it belongs to. Typing three digits of a weight for
    // product 40 calls PesoMinimoProduto once; a new product code calls it again.
    if (produto != produtoMinimo_) {
        pesoMinimo_ = PesoMinimoProduto(janela_.controle().contexto, produto);
        produtoMinimo_ = produto;
    }
    const MudancaPeso m = MudaPeso(valor("edPeso"), formaEntrada(),
                                   janela_.controle().parametroPeriferico.protocoloBalancaPrix == 1, pesoMinimo_);
    // This tests whether there is an answer, not whether it is true: without one the button and
    // lamp stay as they are, and a false one switches both off.
    if (m.confirma) {
        if (auto* b = controle<QWidget>("B_Pesagem"))
            b->setEnabled(*m.confirma);
        janela_.LedProduto->setProperty("ligado", *m.confirma);
        janela_.LedProduto->setText(*m.confirma ? QStringLiteral("●") : QStringLiteral("○"));
    }
    if (auto* l = controle<QLabel>("lblPeso"))
        l->setText(QString::fromStdString(m.lblPeso));
    // A weight under the minimum hides the confirmed notice and marks the next weighing as new.
    if (m.abaixoMinimo) {
        if (auto* p = controle<QWidget>("pnlPesagemConfirmada"))
            p->setVisible(false);
        janela_.setNovaPesagem(true);
    }
}

void WeighingPanelWiring::edPesoExit()
{
    // Leaving a field of an inactive window neither checks nor concludes a weight.
    if (!janela_.ativo())
        return;
    const SaidaPeso s = SaiPeso(janela_.controle().contexto, valor("edPeso"), valor("edProduto"), formaEntrada(),
                                janela_.cbPesoAutomatico->isChecked());
    // A message stops the exit before the reading is concluded or the typed flag is set.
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

void WeighingPanelWiring::focaCampos(std::initializer_list<const char*> nomes)
{
    // Each in turn when it can take the focus: the product's, then the material's.
    for (const char* nome : nomes) {
        // The loop does not stop at the first hit, so the last usable field keeps the focus: with
        // both open that is the second name, with one panel hidden the other's field.
        auto* e = controle<QLineEdit>(nome);
        if (!podeFocar(e))
            continue;
        e->setFocus(Qt::ShortcutFocusReason);
        e->selectAll();
    }
}

void WeighingPanelWiring::Produto1Click()
{
    janela_.setNovoProdMaterial(1);
    focaCampos({"edProduto", "edMaterial"});
}

void WeighingPanelWiring::Peso1Click() { focaCampos({"edPeso", "edPesoMaterial"}); }

void WeighingPanelWiring::Confirma1Click()
{
    // Only the confirm button of the weight being typed, and only while it is enabled.
    for (auto [campo, botao] : {std::pair{"edPeso", "B_Pesagem"}, std::pair{"edPesoMaterial", "b_PesagemMaterial"}}) {
        // The F5 shortcut leaves the focus in the edit, which is how the matching button is found.
        auto* e = controle<QWidget>(campo);
        auto* b = controle<QAbstractButton>(botao);
        if (e && e->hasFocus() && b && b->isEnabled())
            b->click();
    }
}

bool WeighingPanelWiring::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    // The filter sees the events of the whole application, so other types and other windows are
    // let through first. isWidgetType must be tested before the cast.
    if ((tipo != QEvent::KeyPress && tipo != QEvent::FocusOut) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != &janela_)
        return false;
    const QString nome = watched->objectName();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool semModificador = !(k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
        if (nome == QLatin1String("edPeso")) {
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const TeclaPeso t = TeclaNoPeso(enter, valor("edPeso"), formaEntrada());
            // Runs for each key pressed in the weight, not just Enter.
            janela_.setNovoProdMaterial(t.novoProdMaterial);
            if (t.confirma) {
                // Qt calls the filter directly, outside connectGuarded, so the click gets its own
                // guard.
                if (auto* b = controle<QAbstractButton>("B_Pesagem"); b && b->isEnabled())
                    ui::guarded([&] { b->click(); });
            }
            // The key still goes on to the edit, also after a confirmation.
            return false;
        }
        if (k->key() == Qt::Key_F3 && semModificador) {
            const char* botao = nome == QLatin1String("edtNumeroCaixa") ? "btnNumeroCaixa"
                                : nome == QLatin1String("edProduto")    ? "B_Produto"
                                                                        : nullptr;
            if (!botao)
                return false;
            if (auto* b = controle<QAbstractButton>(botao); b && b->isEnabled() && b->isVisibleTo(&janela_))
                b->click();
            // F3 is used up in these two fields even when the button is disabled or hidden.
            return true;
        }
    }
    // Leaving the box number runs its exit, leaving the entry form sets the weight again (not a
    // pop-up or another window taking the activation).
    if (tipo == QEvent::FocusOut && janela_.ativo()) {
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
            return false;
        if (nome == QLatin1String("edtNumeroCaixa"))
            ui::guarded([&] { edtNumeroCaixaExit(); });
        else if (watched->parent() == janela_.rgFormaEntrada)
            AjustaPesoPorNumeroCaixa();
    }
    // The focus change itself is never held back.
    return false;
}

} // namespace kovra::reception
