/*
 * Turns one reception into a JSON document and hands it to the API client for sending.
 * Post_RecebimentoProdutos checks that the resource is configured, has MontaDocumento read the
 * header and the grouped items, and passes the result to RequestJson. Both queries are opened by
 * the alias in opcoes_, and objetoDaLinha turns their rows into objects, so the select lists
 * decide the payload's keys. Errors raised while building or sending come back as text.
 */
#include "reception/closing/webhook/Webhooks.API.RecebimentoProdutos.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/text/text.h"

#include <exception>

namespace kovra::reception::webhook {

namespace {

const char* const kApi = "DolvantiWebhooks";
// Also goes out as the document's "documento" value, so changing it alters the payload as well as
// the lookup.
const char* const kRecurso = "RecebimentoProdutos";

// Text that does not parse counts as 0, so a malformed id is not refused here: it goes into the
// query as key 0.
double numeroDoTexto(const std::string& texto) { return db::parseFloat(text::trim(texto)).value_or(0); }

// The current row as an object: lower-case column names; texts as strings (NULL: ""), numbers as
// numbers (NULL: 0), date-times "yyyy-mm-dd hh:nn:ss" and dates "yyyy-mm-dd" (NULL: null).
JsonValue objetoDaLinha(db::Query& q)
{
    JsonValue o = JsonValue::object();
    // Keys are the column aliases of the select: CPF_CNPJ CNPJ goes out as "cnpj". Renaming an
    // alias renames a key for the receiver.
    for (const auto& f : q.fields()) {
        const std::string chave = text::lowerAscii(f->fieldName());
        switch (f->dataType()) {
        // Booleans share the numeric branch and go out as numbers, not as true or false.
        case db::FieldType::Integer:
        case db::FieldType::Float:
        case db::FieldType::Boolean:
            o.set(chave, JsonValue::number(f->isNull() ? 0 : f->asFloat()));
            break;
        case db::FieldType::DateTime:
            o.set(chave, f->isNull()
                             ? JsonValue()
                             : JsonValue::string(db::formatDateTimeMask(f->asDateTime(), "yyyy-mm-dd hh:nn:ss")));
            break;
        case db::FieldType::Date:
            o.set(chave,
                  f->isNull() ? JsonValue() : JsonValue::string(db::formatDateTimeMask(f->asDateTime(), "yyyy-mm-dd")));
            break;
        default:
            o.set(chave, JsonValue::string(f->asString()));
            break;
        }
    }
    return o;
}

} // namespace

TRecebimentoProdutos::TRecebimentoProdutos(OpcoesConexao opcoes) : opcoes_(std::move(opcoes)) {}

JsonValue TRecebimentoProdutos::MontaDocumento(const std::string& AId_Recebimento_Fisico, const std::string& AOperacao)
{
    db::Query dados(opcoes_.aliasBase);
    // DOCUMENTO is the entry note's number, or the ROMANEIO number when that one is NULL. The join
    // is an inner one, so a reception whose ENTIDADE row is missing also ends in the "não
    // localizada" error below.
    dados.setSql({" SELECT RP.CODIGO_EMPRESA, RP.ID_RECEPCAO_PRODUTO ID_RECEBIMENTO, RP.TIPO_RECEPCAO, ",
                  "        RP.TIPO_DOCUMENTO, TO_CHAR(NVL(RP.NUMERO_NOTA_ENTRADA, RP.NUMERO_ROMANEIO)) DOCUMENTO, ",
                  "        RP.SERIE, ENT.CPF_CNPJ CNPJ, RP.DATA_RECEPCAO DATA, RP.ID_RECEPCAO_PRODUTO ID_RECEPCAO ",
                  "   FROM KOVRA_VEN.RECEPCAO_PRODUTO RP ",
                  "   JOIN KOVRA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = RP.ID_ENTIDADE ",
                  "  WHERE RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO "});
    // The declared types choose the branch in objetoDaLinha: DATA as DateTime keeps its time of
    // day, and DOCUMENTO as String goes out quoted.
    for (const char* n : {"CODIGO_EMPRESA", "ID_RECEBIMENTO", "ID_RECEPCAO"})
        dados.defineField(n, db::FieldType::Float);
    for (const char* n : {"TIPO_RECEPCAO", "TIPO_DOCUMENTO", "DOCUMENTO", "SERIE", "CNPJ"})
        dados.defineField(n, db::FieldType::String);
    dados.defineField("DATA", db::FieldType::DateTime);
    dados.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(numeroDoTexto(AId_Recebimento_Fisico));
    dados.open();
    if (dados.isEmpty())
        throw OperatorError("Recepção não localizada, verifique.");

    db::Query itens(opcoes_.aliasBase);
    // Two item lines of one product with quantities 10 and 5 become a single row of 15. A sum over
    // NULLs only is NULL and is written as 0.
    itens.setSql({" SELECT P.CODIGO_PRODUTO, SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO ",
                  "   FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I ",
                  "   JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO ",
                  "  WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO ", "  GROUP BY P.CODIGO_PRODUTO ",
                  "  ORDER BY P.CODIGO_PRODUTO "});
    itens.defineField("CODIGO_PRODUTO", db::FieldType::String);
    itens.defineField("QUANTIDADE", db::FieldType::Float);
    itens.defineField("PESO", db::FieldType::Float);
    itens.paramByName("ID_RECEPCAO").setAsFloat(dados.fieldByName("ID_RECEPCAO").asFloat());
    itens.open();
    if (itens.isEmpty())
        throw OperatorError("Não foi localizado item referente a recepção: " + AId_Recebimento_Fisico);

    JsonValue documento = JsonValue::object();
    documento.set("documento", JsonValue::string(kRecurso));
    documento.set("operacao", JsonValue::string(TConexao::RetornaOperacao(AOperacao)));
    documento.set("id_integracao", JsonValue::number(numeroDoTexto(AId_Recebimento_Fisico)));
    JsonValue cabecalho = objetoDaLinha(dados);
    cabecalho.remove("id_recepcao"); // internal: the key of the items
    JsonValue lista = JsonValue::array();
    for (itens.first(); !itens.eof(); itens.next())
        lista.append(objetoDaLinha(itens));
    cabecalho.set("itens", std::move(lista));
    documento.set("dados", std::move(cabecalho));
    return documento;
}

std::string TRecebimentoProdutos::Post_RecebimentoProdutos(const std::string& AId_Recebimento_Fisico,
                                                           const std::string& ADevolucao, const std::string& AOperacao,
                                                           const std::string& AJsonRetorno)
{
    TConexao conexao(opcoes_); // a session that cannot be opened is the caller's error
    try {
        // Comes before the other checks, so with the resource not configured even a returned-goods
        // call answers "OK".
        if (!conexao.RecursoHabilitado(kApi, kRecurso))
            return "OK";
        const std::string servico = conexao.RetornaNomeServico(kApi, kRecurso);
        // The returned-goods lot document is not built here: no caller of this library publishes one.
        if (ADevolucao != "N")
            throw OperatorError("Publicação de lote de devolução não disponível.");
        // Built before any exchange starts: a reception that is missing or has no items raises
        // here, and nothing is sent.
        const JsonValue documento = MontaDocumento(AId_Recebimento_Fisico, AOperacao);
        int status = 0;
        // The operation sent is "I" even for a reopening; AOperacao "D" shows only as "delete" in
        // the document and as the method name for the log.
        return conexao.RequestJson(kApi, "I", servico, AId_Recebimento_Fisico, documento, status, AOperacao,
                                   AJsonRetorno);
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace kovra::reception::webhook
