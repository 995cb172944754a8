/*
 * Shows a refused box read in a modal window and sounds an error. MostraMensagemExpedicao sets up
 * the window, tries to fill the two status bars with the box's data, plays the error file or
 * beeps, and then blocks until the operator presses Enter. Failures in fetching the data or
 * playing the file are swallowed, so neither keeps the message from appearing. The panel must be
 * shown first, because the Enter key closes the window only while it is visible.
 */
#include "reception/reading/U_MensagemExpedicao.h"

#include "forms/U_MensagemPadrao.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace kovra::reception {

TF_Mensagem_Expedicao::TF_Mensagem_Expedicao(QWidget* parent) : QDialog(parent)
{
    setObjectName("F_Mensagem_Expedicao");
    setWindowTitle("Mensagem");
    // Dialog border without border icons, always on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PanelMsg = new QFrame(this);
    PanelMsg->setObjectName("PanelMsg");
    PanelMsg->setFrameShape(QFrame::Panel);
    PanelMsg->setFrameShadow(QFrame::Sunken);
    PanelMsg->setLineWidth(3);
    PanelMsg->setFocusPolicy(Qt::StrongFocus);
    // Hidden until a caller shows it; keyPressEvent uses its visibility to decide whether Enter
    // closes the window.
    PanelMsg->hide();
    auto* panelLayout = new QVBoxLayout(PanelMsg);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    lblMensagem = new QLabel(PanelMsg);
    lblMensagem->setObjectName("lblMensagem");
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    // Plain text, so a "<" in a message is shown as it is and not taken for markup.
    lblMensagem->setTextFormat(Qt::PlainText);
    QFont f("Times New Roman");
    f.setBold(true);
    f.setPointSize(20);
    lblMensagem->setFont(f);
    QPalette pal = lblMensagem->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    lblMensagem->setPalette(pal);
    panelLayout->addWidget(lblMensagem);
    layout->addWidget(PanelMsg, 1);

    // Takes the array by reference, so the labels it creates are the ones ExibeDados later fills.
    // Four labels of 180 take 720 of the window's 740 pixels.
    auto barra = [this, layout](const char* nome, std::array<QLabel*, 4>& paineis) {
        auto* bar = new QStatusBar(this);
        bar->setObjectName(nome);
        bar->setSizeGripEnabled(false);
        for (auto& p : paineis) {
            p = new QLabel(bar);
            p->setFixedWidth(180);
            bar->addWidget(p);
        }
        layout->addWidget(bar);
        return bar;
    };
    BarProduto = barra("BarProduto", painelProduto);
    BarQuantidade = barra("BarQuantidade", painelQuantidade);
    resize(740, 180);
}

void TF_Mensagem_Expedicao::ExibeDados(const DadosMensagemExpedicao& dados)
{
    for (std::size_t i = 0; i < 4; ++i) {
        painelProduto[i]->setText(QString::fromStdString(dados.produto[i]));
        painelQuantidade[i]->setText(QString::fromStdString(dados.quantidade[i]));
    }
}

void TF_Mensagem_Expedicao::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore from minimised; only the
    // program's own show moves the focus.
    if (!e->spontaneous() && ID == 1)
        PanelMsg->setFocus();
}

void TF_Mensagem_Expedicao::keyPressEvent(QKeyEvent* e)
{
    // Handled before QDialog, whose own Enter handling looks for a default button, and this window
    // has none.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && PanelMsg->isVisible()) {
        accept();
        return;
    }
    // QDialog would reject on Escape, so the key is consumed here.
    if (e->key() == Qt::Key_Escape) {
        e->accept(); // closed by Enter only
        return;
    }
    QDialog::keyPressEvent(e);
}

void MostraMensagemExpedicao(const std::string& texto, int tamanhoFonte, const EstadoMensagemExpedicao& e)
{
    auto janela = std::make_unique<TF_Mensagem_Expedicao>(nullptr);
    janela->ID = 1;
    janela->resize(janela->width(), 180);
    QFont f = janela->lblMensagem->font();
    // Qt accepts only point sizes above zero, so 0 or a negative size becomes 1.
    f.setPointSize(std::max(1, tamanhoFonte));
    janela->lblMensagem->setFont(f);
    QString t = QString::fromStdString(texto);
    // The pair goes first: "a\r\nb" becomes one line break, whereas replacing the lone \r first
    // would give two.
    t.replace("\r\n", "\n");
    t.replace(u'\r', u'\n');
    janela->lblMensagem->setText(t);
    janela->lblMensagem->show();
    janela->PanelMsg->show();
    try {
        // Without an open session of that alias the bars stay blank.
        if (auto s = db::Session::findAlias(db::kDataBase))
            janela->ExibeDados(PreparaDadosMensagem(*s, e));
    } catch (const std::exception&) {
        // The box data is only an aid: the message is shown without it.
    }
    // Stays false when the file is missing, when playFile reports failure or when something
    // throws, so each of these ends in the beep.
    bool tocou = false;
    try {
        const std::string arquivo = forms::TF_MensagemPadrao::ArquivoSomErro();
        if (QFileInfo(QString::fromStdString(arquivo)).isFile())
            tocou = ui::sound().playFile(arquivo);
    } catch (const std::exception&) {
        // No player: the beep below stands in.
    }
    if (!tocou)
        ui::sound().beep();
    // Blocks until the window closes, so the sound has to be started before it.
    ui::execModal(*janela);
}

} // namespace kovra::reception
