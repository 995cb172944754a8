/*
 * Passes the label engine's output calls to the free functions of the same names, with arguments
 * and results unchanged.
 */
#include "devices/labels/station_label_output.h"

#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/labels/label_file_output.h"

namespace kovra::devices {

void StationLabelOutput::EnviaTextoImpressora(const std::string& texto, const std::string& porta)
{
    // Without the devices:: qualifier the name would find this member, which would call itself
    // endlessly.
    devices::EnviaTextoImpressora(texto, porta);
}

bool StationLabelOutput::ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink)
{
    return devices::ImprimeArquivoPorta(arquivo, porta, sink);
}

int StationLabelOutput::ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink)
{
    return devices::ImprimeArquivoSpool(arquivo, impressora, sink);
}

} // namespace kovra::devices
