/*
 * Shows a modal message without a window frame, sounds an error as it appears and keeps the answer
 * in `resultado`. Exibe fills one of the two labels, leaves only "&OK" visible and blocks until
 * the dialog closes. Showing the window leads through showEvent and FormShow to SomErro, while the
 * buttons and Esc all end in responde.
 */
#include "pallets/U_ImpressaoEtiquetasMensagem.h"

#include "platform/ui/guard.h"
#include "platform/ui/sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace kovra::pallets {

namespace {
QString texto(const std::string& s)
{
    // "\r" breaks lines on screen.
    QString t = QString::fromStdString(s);
    // The pair goes first: otherwise "a\r\nb" would become two line feeds and show an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
} // namespace

std::string& TF_ImpressaoEtiquetasMensagem::ArquivoSomErro()
{
    // One string for the whole process, built on the first call: assigning to the returned
    // reference changes the sound of every dialog. Without an application object the path is
    // relative to the working directory.
    static std::string arquivo = [] {
        const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(".");
        return (pasta + "/erro.wav").toStdString();
    }();
    return arquivo;
}

TF_ImpressaoEtiquetasMensagem::TF_ImpressaoEtiquetasMensagem(QWidget* parent) : QDialog(parent)
{
    setObjectName("TF_ImpressaoEtiquetasMensagem");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(721, 130);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    raiz->addWidget(Panel1);
    auto* painel = new QVBoxLayout(Panel1);
    Panel1Caption = new QLabel(Panel1);
    Panel1Caption->setObjectName("Panel1Caption");
    Panel1Caption->setAlignment(Qt::AlignCenter);
    Panel1Caption->setWordWrap(true);
    Panel1Caption->setStyleSheet("color: #8b0000; font-weight: bold; font-size: 14pt;");
    painel->addWidget(Panel1Caption);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    // pointSize() is -1 for a font sized in pixels, hence the fallback of 10.
    fonteLabel_ = Label1->font().pointSize() > 0 ? Label1->font().pointSize() : 10;
    painel->addWidget(Label1);
    auto* botoes = new QHBoxLayout();
    SpeedButton2 = new ui::TSpeedButton("SpeedButton2", "&Sim", Panel1);
    SpeedButton1 = new ui::TSpeedButton("SpeedButton1", "&OK", Panel1);
    SpeedButton3 = new ui::TSpeedButton("SpeedButton3", QString::fromUtf8("&Não"), Panel1);
    // The stretches on both sides keep the visible buttons centred, as hidden ones take no room in
    // the layout.
    botoes->addStretch();
    for (auto* b : {SpeedButton2, SpeedButton1, SpeedButton3})
        botoes->addWidget(b);
    botoes->addStretch();
    painel->addLayout(botoes);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { responde(6); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { responde(1); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { responde(7); });
}

void TF_ImpressaoEtiquetasMensagem::responde(std::int32_t r)
{
    // Stored before done(), which ends the modal loop and lets the caller read it.
    resultado = r;
    done(r);
}

void TF_ImpressaoEtiquetasMensagem::SomErro()
{
    try {
        const std::string& arquivo = ArquivoSomErro();
        // An empty path, a missing file or a player that returns false all fall through to the
        // beep.
        if (!arquivo.empty() && QFileInfo::exists(QString::fromStdString(arquivo)) && ui::sound().playFile(arquivo))
            return;
        ui::sound().beep();
    } catch (...) {
        // A sound that fails is no reason to stop the message.
    }
}

void TF_ImpressaoEtiquetasMensagem::FormShow() { SomErro(); }

void TF_ImpressaoEtiquetasMensagem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::guarded([this] { FormShow(); });
}

void TF_ImpressaoEtiquetasMensagem::keyPressEvent(QKeyEvent* e)
{
    // QDialog would close on Esc through reject() and leave `resultado` as it was. Here Esc gives
    // 7 even when only "&OK" is visible, so callers of Exibe must not count on 1.
    if (e->key() == Qt::Key_Escape) {
        responde(7);
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_ImpressaoEtiquetasMensagem::Exibe(const std::string& t, bool noPainel, int fonte)
{
    // The label not in use is cleared, so a reused dialog does not show an earlier text beside the
    // new one.
    Label1->setText(noPainel ? QString() : texto(t));
    Panel1Caption->setText(noPainel ? texto(t) : QString());
    QFont f = Label1->font();
    // Starts from the design's size, not from the last one used, so a large `fonte` does not carry
    // over to the next message. The panel caption keeps its 14pt from the style sheet.
    f.setPointSize(fonte > 0 ? fonte : fonteLabel_);
    Label1->setFont(f);
    SpeedButton1->setVisible(true);
    SpeedButton2->setVisible(false);
    SpeedButton3->setVisible(false);
    // Clears the previous answer, so 0 afterwards means that the dialog was closed without passing
    // through responde.
    resultado = 0;
    ui::execModal(*this);
}

} // namespace kovra::pallets
