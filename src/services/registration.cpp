#include "services/registration.h"

#include "services/averbacao/averbacao_client.h"
#include "services/boletos/field_map.h"
#include "services/cargas/cargas_client.h"
#include "services/cep/cep_client.h"
#include "services/cte/cte_client.h"
#include "services/dadosnfe/dadosnfe_client.h"
#include "services/mdfe/mdfe_client.h"
#include "services/monitoramento/monitoramento_client.h"
#include "services/nfe/nfe_client.h"
#include "services/notasrecebidas/notasrecebidas_client.h"
#include "services/pagamentofrete/pagamentofrete_client.h"
#include "services/rastreabilidade/rastreabilidade_client.h"
#include "services/rotas/rotas_client.h"

namespace kovra::services {

// The modules run in this order, each as a whole before the next: trip monitoring, meat
// traceability, postal codes, freight loads, invoices, transport documents, cargo manifests,
// invoice data, received invoices, routing, freight payment, the bank-slip field map (builds its
// lists, registers nothing) and insurance endorsement. Both lists below keep it.

void registerClients()
{
    monitoramento::registerClient();   // trip monitoring (SiviraFullWebServiceSoap, HttpGet, HttpPost)
    rastreabilidade::registerClient(); // meat traceability (LeitorCarnesWS)
    cep::registerClient();             // postal codes (ISDMCep)
    cargas::registerClient();          // freight loads (ICargas)
    nfe::registerClient();             // invoices (INFe)
    cte::registerClient();             // transport documents (ICTe)
    mdfe::registerClient();            // cargo manifests (IMDFe)
    dadosnfe::registerClient();        // invoice data (InvoiceCareServicesSoap)
    notasrecebidas::registerClient();  // received invoices (ISDM)
    rotas::registerClient();           // routing (VisiLog_Rotas_PRO_WSSoap)
    pagamentofrete::registerClient();  // freight payment (WSTransacional)
    boletos::registerClient();         // bank-slip field map
    averbacao::registerClient();       // insurance endorsement (ATMWebSvrPortType)
}

void registerClientsInto(soap::Registries& target)
{
    monitoramento::registerInto(target);
    rastreabilidade::registerInto(target);
    cep::registerInto(target);
    cargas::registerInto(target);
    nfe::registerInto(target);
    cte::registerInto(target);
    mdfe::registerInto(target);
    dadosnfe::registerInto(target);
    notasrecebidas::registerInto(target);
    rotas::registerInto(target);
    pagamentofrete::registerInto(target);
    boletos::registerInto(target);
    averbacao::registerInto(target);
}

} // namespace kovra::services
