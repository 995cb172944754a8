#pragma once
// The company's billing date from the database (KOVRA_VEN.PKG_NOTA_SAIDA data_faturamento), read
// with the company code bound, never written into the statement.
#include <cstdint>

namespace kovra::printing {

// The billing date of the company (days since 1899-12-30, the date only); today's date when the
// function gives no row, a NULL, or fails (its error is not passed on).
double DataFaturamento(std::int64_t codigoEmpresa);

} // namespace kovra::printing
