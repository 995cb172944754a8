#pragma once
// The print procedures whose data block is one of the certificate window's routines; each print
// export passes the host's certificate window to one of them.
#include "printing/certificate_window.h"

#include <stdexcept>

namespace kovra::printing {

void Impressao_Certificado_Sanitario_Grenvik(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoQuillam(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Grenvik(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Solmaro(TF_CertificadoInspecao* f);

} // namespace kovra::printing
