#pragma once
// The intermediate-layout print procedures; each print export passes the host's certificate
// window to one of them.
#include "printing/certificate_window.h"

namespace kovra::printing {

void Impressao_Certificado_Sanitario_Mirvaldo(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Lumbrac(TF_CertificadoInspecao* f);

} // namespace kovra::printing
