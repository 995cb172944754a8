#pragma once
// The station's label-printer port for GRF uploads ("Porta Impressão"), kept in "PORT.INI" of the
// station folder (RetornaPastaEstacao): one line, "[PORTA] " followed by the port, Windows-1252,
// no line terminator.
#include "forms/C_Single_Form5.h"

#include <QComboBox>

#include <optional>
#include <string>

namespace kovra::devices {

inline constexpr const char* kArquivoPortaImpressao = "PORT.INI";

// The station file's path.
std::string ArquivoPortaImpressao();
// The port of the station file: its first line from the 8th character on, trimmed; nothing when
// the file does not exist. Throws OperatorError when it exists but cannot be read.
std::optional<std::string> LePortaImpressao();
// Replaces the station file by the one line "[PORTA] " + porta.
void GravaPortaImpressao(const std::string& porta);

class TF_PortaImpressao : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_PortaImpressao(QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    ui::TSpeedButton* b_OK;

    void FormShow() override;
    void b_OKClick();
};

} // namespace kovra::devices
