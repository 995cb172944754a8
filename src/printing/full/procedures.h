#pragma once
// The full-layout print procedures, one per plant form; each print export passes the host's
// certificate window to one of them.
#include "printing/certificate_window.h"

namespace kovra::printing {

void Impressao_Certificado_Sanitario_Marunde(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Marunde_Ferlisco(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Marunde_Dravana(TF_CertificadoInspecao* f);
void ImpressaoCertificadoSanitarioMarundeSolmaro(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Nuvrale(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Tilbaro(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Marunde(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Holvera(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Marunde_Ferlisco(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoMarundeSolmaro(TF_CertificadoInspecao* f);

} // namespace kovra::printing
