#pragma once
// The host's side of certificate and guide printing: its statements for the certificate window's
// datasets, the preparation of the window for one document, and the database side of the
// shipped-lot marking block that the print procedures send.
#include "printing/certificate_window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kovra::sqlite {
class RoutineRegistry;
}

namespace kovra::host {

// The report query: one row per order and product of the invoices of the orders listed under
// key 0 of KOVRA.CLAUSULA_IN, with the document-level columns repeated on every row.
std::vector<std::string> relatorioSql();

struct DocumentoCertificado {
    std::vector<std::int64_t> pedidos;  // orders to print
    std::int32_t numeroDocumento = 0;
    bool guia = false;                  // transit guide (document kind "G") or certificate
};

// Fills key 0 with the orders, opens the window's datasets on them, sets the reference consignee
// and destination, the record count and the document number, and opens the report on RDprint1.
// The caller holds the transaction. OperatorError when the orders are missing or of several companies.
void preparaJanela(TF_CertificadoInspecao& f, const DocumentoCertificado& doc);

// Registers the database side of the lot-marking blocks (per order and product, and for the
// whole order list), unless the registry already has them.
void registraBlocosMarcacaoLotes(sqlite::RoutineRegistry& registry);

} // namespace kovra::host
