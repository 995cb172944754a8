/*
 * Shows a laid-out report in a modal window where the user can page, zoom, print and, if the
 * caller allows it, save a PDF. Execute stores a pointer to the report and calls FormShow, which
 * resets the state flags, applies the starting zoom and gives the layout's pages to the viewer.
 * Printing and saving take their pages from that viewer. NumEdit1 is both the page number field
 * and the keyboard focus of the window: its key presses are filtered and turned into scrolling and
 * page changes.
 */
#include "forms/C_Preview.h"

#include "platform/report/printer_choice.h"
#include "platform/report/render.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollBar>

namespace kovra::forms {

namespace {

// The order is tied to AdrockComboBox1Change and to ZoomInicial: indexes 0 to 2 are handled by
// position, and later entries must be a whole number followed by one character, as their text is
// parsed.
const char* const kZooms[] = {
    "Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"};

// Creates the button without a caption; the constructor sets the arrow text afterwards.
ui::TSpeedButton* grupoBotao(TF_Preview* w, const char* nome, const char* dica)
{
    return w->AddButton(QString::fromUtf8(nome), QString(), QString::fromUtf8(dica));
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : TF_Global_Form5(parent, 50, 87)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    B_Sair = AddButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Imprime =
        AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_SalvaPdf = AddButton(QStringLiteral("B_SalvaPdf"), QStringLiteral("Salvar &PDF"),
                           QStringLiteral("Salvar o relatório em PDF"));
    // Hidden until FormShow applies SalvaPdf, which the caller can set after construction.
    B_SalvaPdf->hide();
    AddSeparator(QStringLiteral("Divisor1"));
    SpeedButton3 = grupoBotao(this, "SpeedButton3", "Primeira página");
    SpeedButton3->setText(QStringLiteral("|<"));
    SpeedButton4 = grupoBotao(this, "SpeedButton4", "Página anterior");
    SpeedButton4->setText(QStringLiteral("<"));
    SpeedButton5 = grupoBotao(this, "SpeedButton5", "Próxima página");
    SpeedButton5->setText(QStringLiteral(">"));
    SpeedButton6 = grupoBotao(this, "SpeedButton6", "Última página");
    SpeedButton6->setText(QStringLiteral(">|"));

    auto* barra = new QWidget(ClientArea);
    auto* linha = new QHBoxLayout(barra);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(new QLabel(QStringLiteral("Paginação"), barra));
    NumEdit1 = new TNumEdit(barra);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    linha->addWidget(NumEdit1);
    linha->addWidget(new QLabel(QStringLiteral("Zoom"), barra));
    AdrockComboBox1 = new QComboBox(barra);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const char* z : kZooms)
        AdrockComboBox1->addItem(QString::fromUtf8(z));
    linha->addWidget(AdrockComboBox1);
    linha->addStretch();
    ClientLayout->addWidget(barra);
    ppViewer1 = new PageViewer(ClientArea);
    ClientLayout->addWidget(ppViewer1, 1);
    L_Status = new QLabel(QStringLiteral("..."), ClientArea);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    ClientLayout->addWidget(L_Status);

    PopupMenu1 = AddPopupMenu(QStringLiteral("PopupMenu1"));
    Imprime1 = AddMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = AddMenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 =
        AddMenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = AddMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { close(); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    ui::connectGuarded(B_SalvaPdf, &QToolButton::clicked, this, [this](bool) { B_SalvaPdfClick(); });
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this](bool) { ppViewer1->firstPage(); });
    ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this](bool) { ppViewer1->priorPage(); });
    ui::connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this](bool) { ppViewer1->nextPage(); });
    ui::connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this](bool) { ppViewer1->lastPage(); });
    ui::connectGuarded(Imprime1, &QAction::triggered, this, [this](bool) { B_Imprime->click(); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this](bool) { B_Sair->click(); });
    ui::connectGuarded(Irparapgina1, &QAction::triggered, this, [this](bool) { NumEdit1->setFocus(); });
    ui::connectGuarded(Zoom1, &QAction::triggered, this, [this](bool) { AdrockComboBox1->setFocus(); });
    // activated fires for a choice by the user and not for setCurrentIndex, so FormShow has to
    // call the handler itself.
    ui::connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this](int i) { AdrockComboBox1Change(i); });
    // Keeps the number field in step with the viewer, whatever caused the page change. Writing the
    // number does not move the viewer; only Enter or leaving the field does, so the two do not
    // drive each other in a loop.
    connect(ppViewer1, &PageViewer::pageChanged, this, [this](int p) { ppViewer1PageChange(p); });
    connect(ppViewer1, &PageViewer::statusChanged, L_Status, &QLabel::setText);
    // Lets eventFilter see the keys before the number field does, so arrows, Home and End scroll
    // the page instead of moving the text cursor.
    NumEdit1->installEventFilter(this);
    ui::connectGuarded(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(); }); // leaving goes to the page
    resize(1000, 760);
}

TF_Preview::~TF_Preview() = default;

// Only the address of Report is kept, so the report must stay alive while the window is in use.
// FormShow runs before the modal loop, which means the pages are laid out before execModal shows
// the window, and a layout error leaves here without entering the loop.
void TF_Preview::Execute(report::Report& Report)
{
    report_ = &Report;
    setWindowState(windowState() | Qt::WindowMaximized);
    FormShow();
    ui::execModal(*this);
}

void TF_Preview::FormShow()
{
    // Both flags describe the current showing. Executed_ becomes true only after the layout has
    // been handed to the viewer, and Impresso_ only after a print or a PDF succeeds.
    Executed_ = false;
    Impresso_ = false;
    B_SalvaPdf->setVisible(SalvaPdf);
    AdrockComboBox1->setCurrentIndex(ZoomInicial);
    AdrockComboBox1Change(ZoomInicial);
    if (report_) {
        ppViewer1->setPages(report_->layout());
        Executed_ = true;
    }
}

// The field is rewritten from the viewer's own page number after the jump, so it shows the page
// actually reached even if the typed number led nowhere. The cast drops any fraction.
void TF_Preview::NumEdit1Exit()
{
    ppViewer1->gotoPage(static_cast<int>(NumEdit1->Value()));
    ppViewer1PageChange(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1PageChange(int page) { NumEdit1->setValue(page); }

// Prints the pages the viewer holds, without a new layout, so paper and screen come from the same
// pages. Cancelling the printer choice leaves Impresso_ as it was; a failed print throws before
// the flag is set.
void TF_Preview::B_ImprimeClick()
{
    if (!report_)
        return;
    const auto target = report::choosePrinter(this, report_->title);
    if (!target)
        return;
    QString error;
    if (!report::printTo(ppViewer1->pages(), *target, report_->title, &error))
        throw OperatorError(error.toStdString());
    Impresso_ = true;
}

void TF_Preview::B_SalvaPdfClick()
{
    // A caller can set EscolheArquivoPdf to supply the path without the file dialog. An empty path
    // counts as a cancel in both cases.
    const QString path = EscolheArquivoPdf ? EscolheArquivoPdf(this)
                                           : QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QString(),
                                                                          QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!report::writePdf(ppViewer1->pages(), path, report_ ? report_->title : QString(), &error))
        throw OperatorError("Não foi possível gravar o arquivo " + path.toStdString() + "\n" + error.toStdString());
    // A saved PDF counts as printed for whoever reads this flag after the window closes.
    Impresso_ = true;
}

void TF_Preview::AdrockComboBox1Change(int index)
{
    switch (index) {
    case 0:
        ppViewer1->setZoom(PageViewer::ZoomMode::PageWidth);
        break;
    case 1:
        ppViewer1->setZoom(PageViewer::ZoomMode::WholePage);
        break;
    case 2:
        ppViewer1->setZoom(PageViewer::ZoomMode::Percent, 100);
        break;
    default: {
        // Removes the percent sign and parses the rest: "150%" becomes "150" and then 150. A new
        // percentage therefore needs only a new entry in kZooms.
        QString t = AdrockComboBox1->itemText(index);
        t.chop(1);
        ppViewer1->setZoom(PageViewer::ZoomMode::Percent, t.toInt());
        break;
    }
    }
    // Returns the focus from the list to the number field, where the scrolling keys work.
    NumEdit1->setFocus();
}

// Returns true when the key has been used up, even if there was nothing left to scroll; the number
// field then does not see it. Digits and other keys return false and are typed normally.
bool TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    // The keypad bit is removed first, so Ctrl with Home or End on the keypad counts too. Ctrl
    // together with Shift does not.
    const bool soCtrl = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp:
        // Scrolls ten single steps within the page and turns the page only from the very top,
        // landing at the bottom of the previous one. With a step of 20 and a position of 150 the
        // target is -50, which the scroll bar limits to its minimum; the next press turns the
        // page. On page 1 nothing happens.
        if (v->value() > v->minimum()) {
            v->setValue(v->value() - 10 * v->singleStep());
        } else if (ppViewer1->absolutePageNo() > 1) {
            ppViewer1->priorPage();
            v->setValue(v->maximum());
        }
        return true;
    case Qt::Key_PageDown:
        // Mirror of PageUp: from the bottom it goes to the top of the next page. When the whole
        // page fits, minimum and maximum are equal and each press turns a page, up to the last.
        if (v->value() < v->maximum()) {
            v->setValue(v->value() + 10 * v->singleStep());
        } else if (ppViewer1->absolutePageNo() < ppViewer1->pageCount()) {
            ppViewer1->nextPage();
            v->setValue(v->minimum());
        }
        return true;
    case Qt::Key_End:
        if (soCtrl)
            ppViewer1->lastPage();
        else
            v->setValue(v->maximum());
        return true;
    case Qt::Key_Home:
        if (soCtrl)
            ppViewer1->firstPage();
        else
            v->setValue(v->minimum());
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    default:
        return false;
    }
}

// Takes only key presses of the number field; other events go to the base filter. handled starts
// as false, so a key is swallowed only when NumEdit1KeyDown has returned true.
bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        bool handled = false;
        ui::guarded([&] { handled = NumEdit1KeyDown(k->key(), k->modifiers()); });
        if (handled)
            return true;
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

} // namespace kovra::forms
