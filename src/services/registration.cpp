#include "services/registration.h"

#include "services/cargas/cargas_client.h"
#include "services/cte/cte_client.h"
#include "services/mdfe/mdfe_client.h"
#include "services/nfe/nfe_client.h"

namespace kovra::services {

// The clients register each as a whole, in this order: trip monitoring, meat traceability, postal
// codes, freight loads (ICargas), invoices (INFe), transport documents (ICTe), cargo manifests
// (IMDFe), invoice data, received invoices, routing, freight payment, the bank-slip field map
// (builds its lists, registers nothing) and insurance endorsement. A client joins both lists below
// at its place as its module lands.

void registerClients()
{
    // trip monitoring (SiviraFullWebServiceSoap ...)
    // meat traceability (LeitorCarnesWS)
    // postal codes (ISDMCep)
    cargas::registerClient(); // freight loads (ICargas)
    nfe::registerClient();    // invoices (INFe)
    cte::registerClient();    // transport documents (ICTe)
    mdfe::registerClient();   // cargo manifests (IMDFe)
    // invoice data (InvoiceCareServicesSoap)
    // received invoices (ISDM)
    // routing (VisiLog_Rotas_PRO_WSSoap)
    // freight payment (WSTransacional)
    // bank-slip field map
    // insurance endorsement (ATMWebSvrPortType)
}

void registerClientsInto(soap::Registries& target)
{
    cargas::registerInto(target); // freight loads (ICargas)
    nfe::registerInto(target);    // invoices (INFe)
    cte::registerInto(target);    // transport documents (ICTe)
    mdfe::registerInto(target);   // cargo manifests (IMDFe)
}

} // namespace kovra::services
