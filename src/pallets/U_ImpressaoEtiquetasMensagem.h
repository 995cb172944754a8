#pragma once
// The large borderless shop-floor message with the error sound: a bold dark-red caption on the
// panel or a centred, word-wrapped line in the label, and "&Sim", "&OK", "&Não" buttons, of which
// the caller shows the ones it needs. Esc answers "&Não".
#include "platform/ui/widgets.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>

#include <cstdint>
#include <string>

namespace kovra::pallets {

class TF_ImpressaoEtiquetasMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TF_ImpressaoEtiquetasMensagem(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Panel1Caption; // the panel's caption
    QLabel* Label1;
    ui::TSpeedButton* SpeedButton2; // &Sim
    ui::TSpeedButton* SpeedButton1; // &OK
    ui::TSpeedButton* SpeedButton3; // &Não

    std::int32_t resultado = 0; // 6 after "&Sim", 7 after "&Não", 1 after "&OK"
    bool montagem_pallet = false;

    // The error sound file (WAVE) of PlayerErro: "erro.wav" beside the program unless set.
    static std::string& ArquivoSomErro();
    // Plays the error sound when its file exists, otherwise the system beep; never fails.
    void SomErro();
    void FormShow();

    // The refusal pattern: the text in the label (or in the panel's caption), only "&OK", shown
    // modally. fonte 0 keeps the design's size.
    void Exibe(const std::string& texto, bool noPainel, int fonte = 0);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void responde(std::int32_t r);
    int fonteLabel_ = 10; // the design's size of Label1
};

} // namespace kovra::pallets
