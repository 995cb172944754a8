#include "forms/C_Single_Form5.h"

#include "platform/ui/icons.h"

#include "platform/ui/dbcontrols.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShowEvent>
#include <QTextEdit>

namespace kovra::forms {

std::string& NomeFormularioAtivo()
{
    static std::string nome;
    return nome;
}

void FocaProximoControle(QWidget* janela)
{
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != janela)
        start = janela;
    QWidget* w = start->nextInFocusChain();
    while (w && w != start) {
        if (w->window() == janela && w != janela && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled() && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        w = w->nextInFocusChain();
    }
}

namespace {
// 0 or absent: the window's rule alone; 1: the control alone; 2: the control, then the rule.
constexpr const char* kTrataEnter = "kovraTrataEnter";
int ModoEnter(const QWidget* controle) { return controle ? controle->property(kTrataEnter).toInt() : 0; }
} // namespace

void TrataEnter(QWidget* controle, EnterDepois depois)
{
    if (controle)
        controle->setProperty(kTrataEnter, depois == EnterDepois::Nada ? 1 : 2);
}

bool RegraEnter(QWidget* janela, TipoJanela tipo)
{
    QWidget* ativo = QApplication::focusWidget();
    if (ativo && ativo->window() != janela)
        ativo = nullptr;
    if (ModoEnter(ativo) == 1)
        return false; // the control's own Enter decides
    // A control inside a grid (its viewport, an editor) counts as the grid.
    ui::TDBGrid* grid = nullptr;
    for (QWidget* w = ativo; w && w != janela; w = w->parentWidget())
        if ((grid = qobject_cast<ui::TDBGrid*>(w)))
            break;
    if (grid) {
        const int n = grid->fieldCount();
        if (grid->selectedIndex() < n - 1)
            grid->setSelectedIndex(grid->selectedIndex() + 1);
        else
            grid->setSelectedIndex(0);
        return false; // the grid still receives Enter
    }
    const bool memo = qobject_cast<QPlainTextEdit*>(ativo) || qobject_cast<QTextEdit*>(ativo);
    if (!ativo) {
        if (tipo == TipoJanela::Filtro)
            return false;
        FocaProximoControle(janela);
        return true;
    }
    if (memo && tipo == TipoJanela::Simples)
        return false; // the memo takes the line break
    if (tipo == TipoJanela::Filtro) {
        try {
            FocaProximoControle(janela);
        } catch (...) {
            // The OK/Cancel dialog swallows an error raised by the focus move, as the system's
            // dialog does; Enter still counts as handled.
        }
        return true;
    }
    FocaProximoControle(janela);
    return true;
}

void ExecutaOnExit(QWidget* janela, bool devolveFoco)
{
    QPointer<QWidget> ativo = QApplication::focusWidget();
    if (!ativo || ativo->window() != janela)
        return;
    auto* link = dynamic_cast<ui::FieldLink*>(ativo.data());
    std::function<void(QObject*)> handler;
    if (link) {
        link->updateRecord(); // a text that the field refuses stops here, with the focus kept
        handler = std::move(link->OnExit);
        link->OnExit = nullptr;
    }
    bool recusado = true; // until the handler has run through: a refusal keeps the control active
    struct Reattach {
        QPointer<QWidget>& w;
        ui::FieldLink* link;
        std::function<void(QObject*)>& handler;
        bool devolve;
        const bool& recusado;
        ~Reattach()
        {
            if (w && link)
                link->OnExit = std::move(handler);
            if ((devolve || recusado) && w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                w->setFocus(Qt::OtherFocusReason);
        }
    } reattach{ativo, link, handler, devolveFoco, recusado};
    ativo->clearFocus();
    if (handler)
        handler(ativo.data());
    recusado = false; // NOLINT(clang-analyzer-deadcode.DeadStores): read by reattach's destructor
}

// ---- TF_Global_Form5

TF_Global_Form5::TF_Global_Form5(QWidget* parent, int alturaBotao, int larguraBotao)
    : QDialog(parent), alturaBotao_(alturaBotao), larguraBotao_(larguraBotao)
{
    setWindowTitle("<Inserir um Título>");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName("Panel_ToolBar");
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette pal = Panel_ToolBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(pal);
    // The strip is as tall as its buttons: 5 above, the buttons' row, the bevel below.
    Panel_ToolBar->setFixedHeight(5 + alturaBotao_ + 3 + 3);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName("Panel_TopToolBar");
    Panel_TopToolBar->setFixedHeight(5);
    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(alturaBotao_ + 3);
    toolLayout_ = new QHBoxLayout(ToolBar1);
    toolLayout_->setContentsMargins(2, 0, 2, 0);
    toolLayout_->setSpacing(0);
    toolLayout_->addStretch(1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName("Bevel_Panel");
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setFixedHeight(3);
    strip->addWidget(Panel_TopToolBar);
    strip->addWidget(ToolBar1);
    strip->addWidget(Bevel_Panel);
    outer->addWidget(Panel_ToolBar);
    ClientArea = new QWidget(this);
    ClientArea->setObjectName("ClientArea");
    ClientLayout = new QVBoxLayout(ClientArea);
    ClientLayout->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(ClientArea, 1);
    qApp->installEventFilter(this);
}

TF_Global_Form5::~TF_Global_Form5() { qApp->removeEventFilter(this); }

ui::TSpeedButton* TF_Global_Form5::AddButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new ui::TSpeedButton(name, caption, ToolBar1);
    b->setFixedHeight(alturaBotao_);
    b->setMinimumWidth(larguraBotao_);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128)); // navy, grey when disabled
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(pal);
    toolLayout_->insertWidget(toolLayout_->count() - 1, b);
    AjustaBotao(b);
    return b;
}

// A tool-bar button shows its whole caption, function key included, with the theme's picture for
// it: above the caption on the tall buttons, beside it on the others; a caption without a picture
// is laid out alone, with no room kept for one. The button is never narrower than the window's
// button width, and wider when its caption needs it.
void TF_Global_Form5::AjustaBotao(ui::TSpeedButton* b)
{
    const QIcon icone = ui::iconeBotao(b->text());
    const bool alto = alturaBotao_ >= 40;
    b->setIcon(icone);
    b->setIconSize(alto ? QSize(24, 24) : QSize(16, 16));
    if (icone.isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        b->setToolButtonStyle(alto ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(std::max(larguraBotao_, b->sizeHint().width()));
}

// Captions a window sets after adding its buttons (page arrows, captions of a mode) get their
// picture and width before the window is first drawn, shown or only rendered to a picture.
void TF_Global_Form5::AjustaBotoes()
{
    for (auto* b : ToolBar1->findChildren<ui::TSpeedButton*>(Qt::FindDirectChildrenOnly))
        AjustaBotao(b);
}

bool TF_Global_Form5::event(QEvent* e)
{
    if (e->type() == QEvent::Polish)
        AjustaBotoes();
    return QDialog::event(e);
}

void TF_Global_Form5::showEvent(QShowEvent* e)
{
    if (!e->spontaneous())
        AjustaBotoes();
    QDialog::showEvent(e);
}

void TF_Global_Form5::AddSeparator(const QString& name)
{
    auto* s = new QFrame(ToolBar1);
    s->setObjectName(name);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    s->setFixedWidth(8);
    toolLayout_->insertWidget(toolLayout_->count() - 1, s);
}

QMenu* TF_Global_Form5::AddPopupMenu(const QString& name)
{
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(name);
    return popupMenu_;
}

ui::TMenuItem* TF_Global_Form5::AddMenuItem(QMenu* menu, const QString& name, const QString& caption,
                                            const QKeySequence& key)
{
    auto* item = new ui::TMenuItem(name, caption, key, this);
    if (menu)
        menu->addAction(item);
    addAction(item); // the shortcut works anywhere in the window
    return item;
}

void TF_Global_Form5::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Esc does what the window's item for Esc does, and nothing in a window without one (the
        // dialog's own reject would close it).
        for (QAction* a : actions()) {
            if (a->shortcut() == QKeySequence(Qt::Key_Escape)) {
                if (a->isEnabled())
                    a->trigger();
                break;
            }
        }
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Global_Form5::contextMenuEvent(QContextMenuEvent* e)
{
    if (popupMenu_)
        popupMenu_->exec(e->globalPos());
}

bool TF_Global_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && w->window() == this &&
            QApplication::focusWidget() == w && k->modifiers() == Qt::NoModifier && !entregandoEnter_) {
            if (ModoEnter(w) == 2) {
                // The control's key handlers see Enter first, then the rule moves on.
                QPointer<QWidget> controle = w;
                QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
                entregandoEnter_ = true;
                QCoreApplication::sendEvent(w, &copia);
                entregandoEnter_ = false;
                if (!controle || QApplication::focusWidget() != controle)
                    return true; // the control's handling moved the focus itself
            }
            return RegraEnter(this, tipoJanela);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TF_Single_Form5

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setSizeGripEnabled(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    B_Sair = AddButton("B_Sair", "&Sair", "Fechar a tela");
    PopupMenu3 = AddPopupMenu("PopupMenu3");
    Sair1 = AddMenuItem(PopupMenu3, "Sair1", "&Sair", QKeySequence(Qt::Key_Escape));
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(); });
    ui::processMessages();
}

TF_Single_Form5::~TF_Single_Form5() { NomeFormularioAtivo().clear(); }

void TF_Single_Form5::showEvent(QShowEvent* e)
{
    TF_Global_Form5::showEvent(e);
    if (e->spontaneous())
        return; // a window restored from minimized is no new showing
    ui::guarded([this] { FormShow(); });
}

void TF_Single_Form5::FormShow() { NomeFormularioAtivo() = objectName().toStdString(); }

// Closing goes through the window's close handling; a modal window ends with the cancel result.
void TF_Single_Form5::B_SairClick() { close(); }

void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

// ---- TFilter5

TFilter5::TFilter5(QWidget* parent) : TF_Global_Form5(parent, 25, 67)
{
    tipoJanela = TipoJanela::Filtro;
    SpeedButton2 = AddButton("SpeedButton2", "&OK");
    SpeedButton1 = AddButton("SpeedButton1", "&Cancela");
    ui::connectGuarded(SpeedButton2, &QToolButton::clicked, this, [this](bool) { SpeedButton2Click(); });
    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
}

// OK and Cancel leave the active control (its exit handling runs once) and keep none active.
void TFilter5::SpeedButton2Click()
{
    ExecutaOnExit(this, false);
    done(QDialog::Accepted);
}

void TFilter5::SpeedButton1Click()
{
    ExecutaOnExit(this, false);
    done(QDialog::Rejected);
}

} // namespace kovra::forms
