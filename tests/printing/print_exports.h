/*
 * Holds one constant table that ties an export's name to the function that prints it and to the
 * stem of its reviewed page files. A row has two function pointers, which differ in the window
 * class they take, and exactly one of them is set. Code that walks the table therefore tests which
 * pointer is non-null, builds the matching window and calls through it. Names are string literals
 * and targets are plain functions, so a row owns nothing and needs no set-up. The table is inline,
 * so the sources that include it share one array.
 */
#pragma once
// The 38 print exports of the library's interface, each with its procedure, as the printing tests
// run them.
#include "printing/compact/procedures.h"
#include "printing/full/procedures.h"
#include "printing/intermediate/procedures.h"
#include "printing/shared/procedures.h"
#include "printing/simple/procedures.h"
#include "printing/standalone/ModeloAvulso.h"

#include <ostream>

namespace kovra::printing::test {

// Rows are filled by position, so the order of the members is part of the table's format: swapping
// the two const char* names would still compile and silently exchange their meaning.
struct Exportacao {
    // A label in letters only, without spaces or underscores, which keeps it usable as a
    // googletest parameter name; it must stay unique among the rows for that use.
    const char* nome;
    // The exact, case-sensitive name that host::perfilImpressao looks up. It cannot be built from
    // nome, because two spellings coexist: GuiaTraskel has ex_impressao_guia_transito_traskel, but
    // GuiaKestoval has ex_ImpressaoGuiaTransitoKestoval.
    const char* exportacao;
    // Set for the exports that print from the ordinary certificate window, and null in the two
    // avulso rows, so check it before calling.
    void (*imprime)(TF_CertificadoInspecao*);
    // The counterpart of imprime: set only for CertificadoAvulsoVelmora and GuiaAvulsoVelmora,
    // whose procedures take the other window class. A new row must fill one of the two pointers
    // and leave the other null.
    void (*imprimeAvulso)(TF_CertificadoInspecaoAvulsa*);
    // A file stem without folder, page number or extension. Given to comparaComPaginasRevisadas,
    // guia_traskel leads to golden/guia_traskel.p1.txt for the first page. Changing a stem means
    // renaming its page files too.
    const char* golden;
};

// The 38 exports in the interface's order.
inline const Exportacao kExportacoes[] = {
    {"CertificadoAvulsoVelmora", "ex_impressao_certificado_sanitario_avulso_velmora", nullptr,
     Impressao_Certificado_Sanitario_Avulso_Velmora, "certificado_avulso_velmora"},
    {"CertificadoTraskel", "ex_impressao_certificado_sanitario_traskel", Impressao_Certificado_Sanitario_Traskel,
     nullptr, "certificado_traskel"},
    {"CertificadoPindoro", "ex_impressao_certificado_sanitario_pindoro", Impressao_Certificado_Sanitario_Pindoro,
     nullptr, "certificado_pindoro"},
    {"CertificadoVelmora", "ex_impressao_certificado_sanitario_velmora", Impressao_Certificado_Sanitario_Velmora,
     nullptr, "certificado_velmora"},
    {"CertificadoKestoval", "ex_impressao_certificado_sanitario_kestoval", ImpressaoCertificadoSanitarioKestoval,
     nullptr, "certificado_kestoval"},
    {"CertificadoMarunde", "ex_impressao_certificado_sanitario_marunde", Impressao_Certificado_Sanitario_Marunde,
     nullptr, "certificado_marunde"},
    {"CertificadoMarundeFerlisco", "ex_impressao_certificado_sanitario_marunde_ferlisco",
     Impressao_Certificado_Sanitario_Marunde_Ferlisco, nullptr, "certificado_marunde_ferlisco"},
    {"CertificadoMarundeDravana", "ex_impressao_certificado_sanitario_marunde_dravana",
     Impressao_Certificado_Sanitario_Marunde_Dravana, nullptr, "certificado_marunde_dravana"},
    {"CertificadoMarundeSolmaro", "ex_ImpressaoCertificadoSanitarioMarundeSolmaro",
     ImpressaoCertificadoSanitarioMarundeSolmaro, nullptr, "certificado_marundesolmaro"},
    {"CertificadoMirvaldo", "ex_impressao_certificado_sanitario_mirvaldo", Impressao_Certificado_Sanitario_Mirvaldo,
     nullptr, "certificado_mirvaldo"},
    {"CertificadoMirvaldoBexlund", "ex_impressao_certificado_sanitario_mirvaldo_bexlund",
     Impressao_Certificado_Sanitario_Mirvaldo_Bexlund, nullptr, "certificado_mirvaldo_bexlund"},
    {"CertificadoLumbrac", "ex_impressao_certificado_sanitario_lumbrac", Impressao_Certificado_Sanitario_Lumbrac,
     nullptr, "certificado_lumbrac"},
    {"CertificadoNuvrale", "ex_impressao_certificado_sanitario_nuvrale", Impressao_Certificado_Sanitario_Nuvrale,
     nullptr, "certificado_nuvrale"},
    {"CertificadoJastrel", "ex_impressao_certificado_sanitario_jastrel", ImpressaoCertificadoSanitarioJastrel, nullptr,
     "certificado_jastrel"},
    {"CertificadoTilbaro", "ex_impressao_certificado_sanitario_tilbaro", Impressao_Certificado_Sanitario_Tilbaro,
     nullptr, "certificado_tilbaro"},
    {"CertificadoGrenvik", "ex_impressao_certificado_sanitario_grenvik", Impressao_Certificado_Sanitario_Grenvik,
     nullptr, "certificado_grenvik"},
    {"CertificadoRuskard", "ex_impressao_certificado_sanitario_ruskard", ImpressaoCertificadoSanitarioRuskard, nullptr,
     "certificado_ruskard"},
    {"CertificadoStelvane", "ex_impressao_certificado_sanitario_stelvane", ImpressaoCertificadoSanitarioStelvane,
     nullptr, "certificado_stelvane"},
    {"GuiaAvulsoVelmora", "ex_impressao_guia_transito_avulso_velmora", nullptr, Impressao_Guia_Transito_Avulso_Velmora,
     "guia_avulso_velmora"},
    {"GuiaTraskel", "ex_impressao_guia_transito_traskel", Impressao_Guia_Transito_Traskel, nullptr, "guia_traskel"},
    {"GuiaPindoro", "ex_impressao_guia_transito_pindoro", Impressao_Guia_Transito_Pindoro, nullptr, "guia_pindoro"},
    {"GuiaHolvera", "ex_impressao_guia_transito_holvera", Impressao_Guia_Transito_Holvera, nullptr, "guia_holvera"},
    {"GuiaVelmora", "ex_impressao_guia_transito_zambrel", Impressao_Guia_Transito_Velmora, nullptr, "guia_velmora"},
    {"GuiaKestoval", "ex_ImpressaoGuiaTransitoKestoval", ImpressaoGuiaTransitoKestoval, nullptr, "guia_kestoval"},
    {"GuiaPravela", "ex_impressao_guia_transito_pravela", Impressao_Guia_Transito_Pravela, nullptr, "guia_pravela"},
    {"GuiaMarunde", "ex_impressao_guia_transito_marunde", Impressao_Guia_Transito_Marunde, nullptr, "guia_marunde"},
    {"GuiaMarundeFerlisco", "ex_impressao_guia_transito_marunde_ferlisco", Impressao_Guia_Transito_Marunde_Ferlisco,
     nullptr, "guia_marunde_ferlisco"},
    {"GuiaMarundeSolmaro", "ex_ImpressaoGuiaTransitoMarundeSolmaro", ImpressaoGuiaTransitoMarundeSolmaro, nullptr,
     "guia_marundesolmaro"},
    {"GuiaOstrenz", "ex_impressao_guia_transito_ostrenz", Impressao_Guia_Transito_Ostrenz, nullptr, "guia_ostrenz"},
    {"GuiaMirvaldo", "ex_impressao_guia_transito_mirvaldo", Impressao_Guia_Transito_Mirvaldo, nullptr, "guia_mirvaldo"},
    {"GuiaMirvaldoBexlund", "ex_impressao_guia_transito_mirvaldo_bexlund", Impressao_Guia_Transito_Mirvaldo_Bexlund,
     nullptr, "guia_mirvaldo_bexlund"},
    {"GuiaQuillam", "ex_ImpressaoGuiaTransitoQuillam", ImpressaoGuiaTransitoQuillam, nullptr, "guia_quillam"},
    {"GuiaQuillamCorvath", "ex_impressao_guia_transito_quillam_corvath", ImpressaoGuiaTransitoQuillamCorvath, nullptr,
     "guia_quillam_corvath"},
    {"GuiaSolmaro", "ex_impressao_guia_transito_solmaro", Impressao_Guia_Transito_Solmaro, nullptr, "guia_solmaro"},
    {"GuiaJastrel", "ex_impressao_guia_transito_jastrel", ImpressaoGuiaTransitoJastrel, nullptr, "guia_jastrel"},
    {"GuiaGrenvik", "ex_impressao_guia_transito_grenvik", Impressao_Guia_Transito_Grenvik, nullptr, "guia_grenvik"},
    {"GuiaRuskard", "ex_impressao_guia_transito_ruskard", ImpressaoGuiaTransitoRuskard, nullptr, "guia_ruskard"},
    {"GuiaStelvane", "ex_impressao_guia_transito_stelvane", ImpressaoGuiaTransitoStelvane, nullptr, "guia_stelvane"},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// Exportacao. Without it a failing parameterised test would show the row as raw bytes, pointers
// included, instead of a label such as GuiaPravela. It is inline because the header may be
// included by several sources.
inline void PrintTo(const Exportacao& e, std::ostream* os) { *os << e.nome; }

} // namespace kovra::printing::test
