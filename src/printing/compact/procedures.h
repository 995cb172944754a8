#pragma once
// The second-report print procedures (family ModeloRDprint2), one per plant form; each print
// export passes the host's certificate window to one of them.
#include "printing/certificate_window.h"

#include <string>
#include <vector>

namespace kovra::printing {

void Impressao_Certificado_Sanitario_Pindoro(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Traskel(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Mirvaldo_Bexlund(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Pindoro(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Traskel(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Ostrenz(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Pravela(TF_CertificadoInspecao* f);
void Impressao_Certificado_Sanitario_Velmora(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Velmora(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Mirvaldo(TF_CertificadoInspecao* f);
void Impressao_Guia_Transito_Mirvaldo_Bexlund(TF_CertificadoInspecao* f);

// The Pindoro certificate statement, one text line per element of the list; the Velmora guide
// runs the same lines.
std::vector<std::string> SqlCertificadoPindoro();
// The Velmora certificate statement: the Pindoro lines with the rows of each invoice counted
// (QTDE_ITEM_NOTA) and the order's certificate observation.
std::vector<std::string> SqlCertificadoVelmora();
// The Traskel guide statement, one text.
std::string SqlGuiaTraskel();

} // namespace kovra::printing
