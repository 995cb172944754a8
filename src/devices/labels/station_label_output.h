#pragma once
// The label engine's output on this station: printer ports of PORTAS.INI, the current printer and
// the station's spooler (CUPS, or the spool folder that PORTAS.INI names).
#include "devices/labels/label_runner.h"

namespace kovra::devices {

class StationLabelOutput : public LabelOutput {
public:
    void EnviaTextoImpressora(const std::string& texto, const std::string& porta) override;
    bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) override;
    int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink) override;
};

} // namespace kovra::devices
