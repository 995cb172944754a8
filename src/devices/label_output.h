#pragma once
// The printers of the station: label texts and work files through the station's ports, printer
// keywords and spooler.
#include "devices/label_runner.h"

namespace kovra::devices {

class SaidaEtiquetas : public LabelOutput {
public:
    void EnviaTextoImpressora(const std::string& texto, const std::string& porta) override;
    bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) override;
    int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink) override;
};

} // namespace kovra::devices
