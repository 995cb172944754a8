/*
 * Puts a text in front of the operator in a window of fixed size and holds the caller until a
 * button closes it. ExibeMensagemPadrao sets the font, the text, the sound flag and the visible
 * button before the modal run, because showEvent leads to FormShow, which reads the flag at that
 * moment. The path of the sound file is one value shared by the whole process, so a change applies
 * to the next window shown.
 */
#include "forms/U_MensagemPadrao.h"

#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace kovra::forms {

namespace {
// The string is built on the first call, so the path can be read or set before other static
// objects are ready.
std::string& arquivoSom()
{
    static std::string path;
    return path;
}
} // namespace

std::string TF_MensagemPadrao::ArquivoSomErro()
{
    // The default is worked out on each call and not stored, so setting an empty path brings it
    // back.
    if (arquivoSom().empty())
        return (QCoreApplication::applicationDirPath() + "/erro.wav").toStdString();
    return arquivoSom();
}

void TF_MensagemPadrao::setArquivoSomErro(const std::string& path) { arquivoSom() = path; }

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent) : QDialog(parent)
{
    setObjectName("F_MensagemPadrao");
    setWindowTitle("Mensagem");
    // Dialog border, no border icons (no close box), always on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(710, 295);
    pnlMsg = new QFrame(this);
    pnlMsg->setObjectName("pnlMsg");
    pnlMsg->setFrameShape(QFrame::Panel);
    pnlMsg->setFrameShadow(QFrame::Sunken);
    pnlMsg->setLineWidth(3);
    pnlMsg->setGeometry(0, 0, 710, 295);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setGeometry(12, 12, 682, 242);
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    QFont f("Verdana");
    f.setBold(true);
    f.setPixelSize(19);
    lblMsg->setFont(f);
    QPalette pal = lblMsg->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(pal);
    btnOk = new QPushButton("Ok", pnlMsg);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnSim = new QPushButton("&Sim", pnlMsg);
    btnSim->setObjectName("btnSim");
    btnNao = new QPushButton("&Não", pnlMsg);
    btnNao->setObjectName("btnNao");
    // The three buttons share one row and overlap: "Ok" spans 310 to 400, "Sim" 260 to 350 and
    // "Não" 360 to 450. Either "Ok" or the pair must be hidden before showing.
    btnOk->setGeometry(310, 258, 90, 28);
    btnSim->setGeometry(260, 258, 90, 28);
    btnNao->setGeometry(360, 258, 90, 28);
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnSim, &QPushButton::clicked, this, [this] { done(6); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(7); });
}

void TF_MensagemPadrao::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // a window restored from minimized is no new showing
    ui::guarded([this] { FormShow(); });
}

// QDialog answers Escape by rejecting the dialog, so the key is taken here first. Other keys go on
// to the base class, where Enter presses the default button.
void TF_MensagemPadrao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        e->accept(); // no close box, no way around "Ok"
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_MensagemPadrao::FormShow()
{
    if (DisparaSomErro) {
        // Stays false when the file is missing, when playFile reports failure and when it throws,
        // so all three cases end in the beep.
        bool tocou = false;
        try {
            const std::string arquivo = ArquivoSomErro();
            if (QFileInfo(QString::fromStdString(arquivo)).isFile())
                tocou = ui::sound().playFile(arquivo);
        } catch (...) {
            // No sound file or no player: the plain beep below stands in.
        }
        if (!tocou)
            ui::sound().beep();
    }
    ui::processMessages();
}

void ExibeMensagemPadrao(const std::string& texto, int tamanhoFonte, bool somErro)
{
    auto janela = std::make_unique<TF_MensagemPadrao>(nullptr);
    QFont f = janela->lblMsg->font();
    // The point size replaces the 19 pixels set by the constructor. Qt refuses sizes of zero or
    // less, so these become 1.
    f.setPointSize(std::max(1, tamanhoFonte));
    janela->lblMsg->setFont(f);
    QString t = QString::fromStdString(texto).trimmed();
    // The pair must go before the lone "\r": "A\r\nB" becomes "A\nB", where the other order would
    // leave an empty line between.
    t.replace("\r\n", "\n");
    t.replace(u'\r', u'\n');
    janela->lblMsg->setText(t);
    janela->DisparaSomErro = somErro;
    janela->btnSim->hide();
    janela->btnNao->hide();
    janela->btnOk->show();
    ui::execModal(*janela);
}

} // namespace kovra::forms
