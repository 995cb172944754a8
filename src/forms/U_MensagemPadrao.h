#pragma once
// The large message box for an operator standing at a scale: big red text, an "Ok" button and,
// when asked, the error sound.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace kovra::forms {

class TF_MensagemPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    QFrame* pnlMsg;
    QLabel* lblMsg;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    bool DisparaSomErro = false;

    // The error sound file (WAVE): "erro.wav" beside the program unless set.
    static std::string ArquivoSomErro();
    static void setArquivoSomErro(const std::string& path);

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// Shows text (trimmed; "\r" breaks lines) in the message box with the given font size in points,
// playing the error sound when asked, and waits for "Ok".
void ExibeMensagemPadrao(const std::string& texto, int tamanhoFonte, bool somErro);

} // namespace kovra::forms
