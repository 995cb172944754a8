#pragma once
// Registration of every SOAP service client with the SOAP runtime, made once while the library loads.
#include "platform/soap/registry.h"

namespace kovra::services {

// Registers the clients into the process's registries, each client as a whole and at most once,
// in the fixed order. Called by the library at load, before any export runs.
void registerClients();

// The same sequence into other registries (tests, benchmark); the at-most-once guard of each
// client does not apply here. The bank-slip field map builds its lists once per process, whichever
// registries record its run.
void registerClientsInto(soap::Registries& target);

} // namespace kovra::services
