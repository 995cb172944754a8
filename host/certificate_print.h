#pragma once
// One certificate or guide printed through the library's print export onto the host's
// certificate window, as `kovra-host print` and the station's "Certificados e Guias" print it:
// the window prepared for the document, the export run, the finished report handed over (files,
// a printer), the shipped lots marked; all of it one transaction of the host's session.
#include "certificate_host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::host {

class ExtensionLibrary;

struct PedidoImpressao {
    const PerfilImpressao* perfil = nullptr;
    DocumentoCertificado documento; // its kind and report are the profile's
    std::vector<std::function<void(TF_CertificadoInspecao&)>> ajustes;
    std::vector<std::function<void(TF_CertificadoInspecaoAvulsa&)>> ajustesAvulsa;
};

struct ResultadoImpressao {
    bool impresso = false;            // false: the print was cancelled, nothing was marked
    std::vector<std::string> recusas; // what the report refused to print, in order
    int paginas = 0;
    std::string texto; // the pages as the form printer gets them (a form feed between two)
};

// entrega receives the finished report before the commit; what it throws, or the export throws,
// rolls everything back and goes to the caller.
ResultadoImpressao imprimeCertificado(ExtensionLibrary& biblioteca, const std::shared_ptr<db::Session>& sessao,
                                      const PedidoImpressao& pedido,
                                      const std::function<void(const textprint::TextReport&)>& entrega);

} // namespace kovra::host
