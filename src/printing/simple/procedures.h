#pragma once
// The simple-layout print procedures, one per plant form; each print export passes the host's
// certificate window to one of them.
#include "printing/certificate_window.h"

namespace kovra::printing {

void ImpressaoCertificadoSanitarioKestoval(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoRuskard(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoKestoval(TF_CertificadoInspecao* f);
void ImpressaoCertificadoSanitarioRuskard(TF_CertificadoInspecao* f);
void ImpressaoCertificadoSanitarioStelvane(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoStelvane(TF_CertificadoInspecao* f);
void ImpressaoCertificadoSanitarioJastrel(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoJastrel(TF_CertificadoInspecao* f);
void ImpressaoGuiaTransitoQuillamCorvath(TF_CertificadoInspecao* f);

} // namespace kovra::printing

namespace kovra::printing {
struct EstadoSimples;
// The Jastrel data block on fixed lines 38 to 51, shared by its certificate and guide (the
// guide's closes and reopens Q_SIF after the origin).
void ImprimeRodapeJastrel(EstadoSimples& e, bool guia);
} // namespace kovra::printing
