/*
 * Runs one query per call, without caching; callers cannot tell the fallback date from a real one.
 */
#include "printing/billing_date.h"

#include "platform/db/query.h"
#include "printing/print_routines.h"

#include <cmath>
#include <exception>

namespace kovra::printing {

double DataFaturamento(std::int64_t codigoEmpresa)
{
    // Drops the time of day, so 45000.75 becomes 45000. Taken before the query, so a midnight
    // passing meanwhile does not change the fallback.
    const double hoje = std::floor(Agora());
    try {
        db::Query q("Data_Base");
        q.setSql({"SELECT Kovra_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento   FROM dual "});
        q.paramByName("CODIGO_EMPRESA").setAsInteger(codigoEmpresa);
        q.open();
        if (q.isEmpty())
            return hoje;
        const db::Field& data = q.fieldByName("Data_Faturamento");
        return data.isNull() ? hoje : data.asDateTime().days;
    } catch (const std::exception&) {
        return hoje;
    }
}

} // namespace kovra::printing
