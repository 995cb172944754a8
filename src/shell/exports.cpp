// The library's entry points. Only these symbols leave the library (C linkage, default
// visibility); everything else is hidden. The host calls DBSync before any other export and
// LibExit before it unloads the library.
#include "printing/compact/procedures.h"
#include "printing/full/procedures.h"
#include "printing/intermediate/procedures.h"
#include "printing/shared/procedures.h"
#include "printing/simple/procedures.h"
#include "printing/standalone/ModeloAvulso.h"
#include "reception/list/reception_opening.h"
#include "reception/windows/reception_windows.h"
#include "shell/library.h"

#include <exception>
#include <string>

#if __has_include("services/registration.h")
#include "services/registration.h"
#define KOVRA_HAS_SERVICE_CLIENTS 1
#endif

#define KOVRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Library load: the SOAP client modules register their types and port types, once, in the order
// the registration function fixes. Windows and the data module wait for DBSync, when the host's
// application object exists.
__attribute__((constructor)) void carregaBiblioteca()
{
    kovra::reception::installReceptionWindows(); // the library's own copy of the operator services
    try {
#ifdef KOVRA_HAS_SERVICE_CLIENTS
        kovra::services::registerClients();
#endif
    } catch (const std::exception& e) {
        kovra::shell::RegistraErroCarga(std::string("Falha ao registrar os clientes de serviço: ") + e.what());
    } catch (...) {
        kovra::shell::RegistraErroCarga("Falha ao registrar os clientes de serviço.");
    }
}

} // namespace

// Adopts the host's database session. Only the second argument is used: the host's
// kovra::db::Session. Database errors reach the host as exceptions.
KOVRA_EXPORT void DBSync(void* /*unused*/, void* handle, void* /*unused*/)
{
    kovra::shell::DBSync(static_cast<kovra::db::Session*>(handle));
}

// Frees what loading created.
KOVRA_EXPORT void LibExit() { kovra::shell::LibExit(); }

// Opens the reception list. The first argument is not used. Modal: only when the local clock is
// within 3 hours of the server's (otherwise a warning and no window); the window is freed when it
// closes. Not modal: the window is shown and stays until LibExit.
KOVRA_EXPORT void Ex_F_Recepcao_Produto(void* /*unused*/, bool Modal)
{
    kovra::reception::Ex_F_Recepcao_Produto(Modal, [] { return kovra::shell::RelogioLocalConfereComServidor(); });
}

// Print exports: each passes the host's certificate window, unchanged, to one plant's print
// procedure; every error of the procedure (a silent abort included) reaches the host.
KOVRA_EXPORT void ex_impressao_certificado_sanitario_marunde(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Marunde(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_marunde_ferlisco(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Marunde_Ferlisco(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_marunde_dravana(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Marunde_Dravana(form);
}

KOVRA_EXPORT void ex_ImpressaoCertificadoSanitarioMarundeSolmaro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoCertificadoSanitarioMarundeSolmaro(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_nuvrale(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Nuvrale(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_tilbaro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Tilbaro(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_marunde(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Marunde(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_holvera(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Holvera(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_marunde_ferlisco(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Marunde_Ferlisco(form);
}

KOVRA_EXPORT void ex_ImpressaoGuiaTransitoMarundeSolmaro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoMarundeSolmaro(form);
}

// Second-report certificates and guides.
KOVRA_EXPORT void ex_impressao_certificado_sanitario_pindoro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Pindoro(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_traskel(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Traskel(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_pindoro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Pindoro(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_traskel(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Traskel(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_mirvaldo_bexlund(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Mirvaldo_Bexlund(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_ostrenz(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Ostrenz(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_pravela(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Pravela(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_velmora(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Velmora(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_zambrel(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Velmora(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_mirvaldo(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Mirvaldo(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_mirvaldo_bexlund(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Mirvaldo_Bexlund(form);
}

// Shared-data-block, intermediate, stand-alone and simple-layout forms.

KOVRA_EXPORT void ex_impressao_certificado_sanitario_grenvik(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Grenvik(form);
}

KOVRA_EXPORT void ex_ImpressaoGuiaTransitoQuillam(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoQuillam(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_solmaro(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Solmaro(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_grenvik(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Guia_Transito_Grenvik(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_mirvaldo(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Mirvaldo(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_lumbrac(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Lumbrac(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_avulso_velmora(kovra::printing::TF_CertificadoInspecaoAvulsa* form)
{
    kovra::printing::Impressao_Guia_Transito_Avulso_Velmora(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_avulso_velmora(kovra::printing::TF_CertificadoInspecaoAvulsa* form)
{
    kovra::printing::Impressao_Certificado_Sanitario_Avulso_Velmora(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_kestoval(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoCertificadoSanitarioKestoval(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_ruskard(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoRuskard(form);
}

KOVRA_EXPORT void ex_ImpressaoGuiaTransitoKestoval(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoKestoval(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_ruskard(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoCertificadoSanitarioRuskard(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_stelvane(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoCertificadoSanitarioStelvane(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_stelvane(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoStelvane(form);
}

KOVRA_EXPORT void ex_impressao_certificado_sanitario_jastrel(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoCertificadoSanitarioJastrel(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_jastrel(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoJastrel(form);
}

KOVRA_EXPORT void ex_impressao_guia_transito_quillam_corvath(kovra::printing::TF_CertificadoInspecao* form)
{
    kovra::printing::ImpressaoGuiaTransitoQuillamCorvath(form);
}
