/*
 * Passes the label job's output calls on to the station's printing functions, with arguments and
 * results unchanged.
 */
#include "devices/label_output.h"

#include "devices/U_EtiquetaZPL.h"
#include "devices/label_file_output.h"

namespace kovra::devices {

void SaidaEtiquetas::EnviaTextoImpressora(const std::string& texto, const std::string& porta)
{
    // The devices:: prefix is needed: without it the name would find this method and recurse.
    devices::EnviaTextoImpressora(texto, porta);
}

bool SaidaEtiquetas::ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink)
{
    return devices::ImprimeArquivoPorta(arquivo, porta, sink);
}

int SaidaEtiquetas::ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink)
{
    return devices::ImprimeArquivoSpool(arquivo, impressora, sink);
}

} // namespace kovra::devices
