#pragma once
// Publication of a reception to the outside service: the reception document (header and one line
// per product code) sent to the resource "RecebimentoProdutos" of the API "DolvantiWebhooks". The
// closing flow calls Post_RecebimentoProdutos with "I" after closing and "D" after reopening; the
// document always goes by POST, its "operacao" saying which. Call it with no write transaction open
// on the caller's session: the log is written on another connection to the same database.
#include "reception/closing/webhook/Webhooks.API.Conn.h"
#include "reception/closing/webhook/ordered_json.h"

#include <string>

namespace kovra::reception::webhook {

class TRecebimentoProdutos {
public:
    explicit TRecebimentoProdutos(OpcoesConexao opcoes = {});

    // "OK" (also when the resource is not configured), or the reason of the failure. A failure to
    // open the module's own session is raised.
    std::string Post_RecebimentoProdutos(const std::string& AId_Recebimento_Fisico, const std::string& ADevolucao,
                                         const std::string& AOperacao, const std::string& AJsonRetorno);

    // The document of a reception, read on the caller's session; OperatorError "Recepção não
    // localizada, verifique." or the items message when there is nothing to publish.
    JsonValue MontaDocumento(const std::string& AId_Recebimento_Fisico, const std::string& AOperacao);

private:
    OpcoesConexao opcoes_;
};

} // namespace kovra::reception::webhook
