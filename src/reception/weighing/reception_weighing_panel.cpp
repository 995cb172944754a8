/*
 * Turns what is typed in the product side of the weighing panel into plain result structures,
 * reading settings and product rows through the context and keeping no state between calls. The
 * searches give back a query with its bound parameters, or a message and the field to focus. A box
 * number passes a format test first, then the optional log, then the check against the document.
 * Weight handling is split by event: a change sets the label and button, while leaving the field
 * or pressing Enter decides whether the reading is concluded.
 */
#include "reception/weighing/reception_weighing_panel.h"

#include "common/U_KOVRA.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "reception/weighing/reception_manual_entry.h"
#include "reception/weighing/weighing_code.h"

namespace kovra::reception {

namespace {

const char* const kSqlPesquisaProduto =
    "SELECT /*PRG #315*/ DESCRICAO_FATURAMENTO \"Produto\", CODIGO_PRODUTO \"Código\"\n"
    "  FROM KOVRA_VEN.PRODUTO";
// Starts with a newline because it is appended directly to kSqlPesquisaProduto, which ends without
// one; its parameter must be bound whenever it is appended.
const char* const kSqlProdutosDoMapa =
    "\n WHERE SEQUENCIAL_PRODUTO IN (SELECT DISTINCT SEQUENCIAL_PRODUTO\n"
    "                                 FROM KOVRA_PCP.RECEPCAO_ITEM_RASTREADO\n"
    "                                WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO)";

// The null ID_ITEM_RECEPCAO_PRODUTO condition keeps only boxes not tied to a reception item. The
// text ends inside the WHERE clause, so that each document type can append its own AND conditions.
const char* const kSqlPesquisaCaixa =
    "SELECT /*PRG #315*/ C.NUMERO_CAIXA \"Caixa\", P.CODIGO_PRODUTO \"Produto\", P.DESCRICAO \"Descrição\",\n"
    "       C.PESO \"Peso\"\n"
    "  FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C, KOVRA_VEN.PRODUTO P\n"
    " WHERE P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO\n"
    "   AND C.ID_ITEM_RECEPCAO_PRODUTO IS NULL\n";

// NVL keeps a null gross weight or flag from reaching the callers: both become 0. A gross weight
// of 20 gives a minimum of 3.
const char* const kSqlProdutoPesoPadrao =
    "SELECT /*PRG #315*/ NVL(PESO_BRUTO * 0.15, 0) PESO_MINIMO, NVL(PERMITE_PESO_PADRAO, 0) PERMITE_PESO_PADRAO,\n"
    "       TIPO_PESO_PADRAO\n"
    "  FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO";

bool vazio(const db::Value& v) { return v.isNull() || text::trim(db::valueToString(v)).empty(); }

SettingsRow produto(const ReceptionContext& contexto, double codigoProduto)
{
    // A code of zero or less means that no product is chosen, so an empty row comes back without a
    // query.
    if (codigoProduto <= 0)
        return {};
    return LeLinha(contexto, kSqlProdutoPesoPadrao, {{"CODIGO_PRODUTO", db::formatFloat(codigoProduto)}});
}

} // namespace

// ---- searches -----------------------------------------------------------------------------

PesquisaCabecalho PesquisaProduto(const ReceptionContext& contexto)
{
    PesquisaCabecalho p;
    p.nome = "B_Produto";
    p.sql = kSqlPesquisaProduto;
    if (contexto.tipoRecepcao() == "R") {
        p.sql += kSqlProdutosDoMapa;
        p.parametros.emplace_back("ID_RECEPCAO_PRODUTO", db::Value(contexto.idRecepcao()));
    }
    p.campoResultado = 2;
    p.campoPadrao = 1;
    p.operadorPadrao = 1;
    return p;
}

PesquisaCaixa PesquisaNumeroCaixa(const ReceptionContext& contexto)
{
    PesquisaCaixa r;
    PesquisaCabecalho p;
    p.nome = "btnNumeroCaixa";
    p.sql = kSqlPesquisaCaixa;
    p.campoResultado = 1;
    p.campoPadrao = 2;
    p.operadorPadrao = 3;
    // The shipping list and the export order must be given first.
    struct Documento {
        const char* tipo;
        const char* campo;
        const char* filtro;
        const char* mensagem;
        const char* foco;
    };
    static const Documento kDocumentos[] = {
        {"R", "NUMERO_ROMANEIO", "   AND C.SEQUENCIAL_ROMANEIO = :DOCUMENTO", "Informe o Romaneio antes!",
         "dbRomaneio"},
        {"P", "SEQUENCIAL_PEDIDO_EXPORTACAO", "   AND C.SEQUENCIAL_PEDIDO = :DOCUMENTO",
         "Informe o Pedido Exportação antes!", "dbPedExportacao"},
    };
    const std::string documento = text::trim(contexto.texto("TIPO_DOCUMENTO"));
    const Documento* d = nullptr;
    for (const auto& x : kDocumentos)
        if (documento == x.tipo)
            d = &x;
    if (d) {
        if (vazio(contexto.campo(d->campo))) {
            r.mensagem = d->mensagem;
            r.fonte = 22;
            r.foco = d->foco;
            return r;
        }
        p.sql += d->filtro;
        // A filled field that holds no number still binds, as -1, so the query does not run with a
        // missing parameter.
        p.parametros.emplace_back("DOCUMENTO", db::Value(NumeroDe(contexto.campo(d->campo)).value_or(-1)));
    } else if (documento == "N") {
        // The invoice number is a number in the list; a text that is none finds no box.
        p.sql += "   AND C.NUMERO_NOTA_SAIDA = :NUMERO_NOTA\n   AND C.SERIE = :SERIE";
        p.parametros.emplace_back("NUMERO_NOTA",
                                  db::Value(NumeroDe(contexto.campo("Número Nota Entrada")).value_or(-1)));
        p.parametros.emplace_back("SERIE", db::Value(text::trim(contexto.texto("Série"))));
    } else {
        return r;
    }
    r.pesquisa = std::move(p);
    return r;
}

// ---- box number ---------------------------------------------------------------------------

std::string RecusaNumeroCaixa(const std::string& numero, bool prefixoEmpresa)
{
    // Asks the same function that builds the code's box field, so the two cannot disagree. Without
    // the company prefix 00012345678 fits, having eight significant digits, while 123456789 is
    // refused.
    if (!CampoCaixa(numero, prefixoEmpresa).empty())
        return {};
    return "Número da caixa (" + text::trim(numero) + ") inválido! Informe somente números, até " +
           std::to_string(prefixoEmpresa ? 11 : 8) + " dígitos.";
}

SaidaNumeroCaixa ConfereNumeroCaixa(const ReceptionContext& contexto, const std::string& numero, int formaEntrada)
{
    SaidaNumeroCaixa r;
    const std::string caixa = text::trim(numero);
    if (caixa.empty())
        return r;
    r.mensagem = RecusaNumeroCaixa(caixa, !contexto.prefixoEmpresaEtiqueta.empty());
    if (!r.mensagem.empty()) {
        r.acao = SaidaNumeroCaixa::Acao::Recusado;
        return r;
    }
    r.acao = SaidaNumeroCaixa::Acao::Conferido;
    // The log comes before the check, so a number that the check then rejects is recorded too; one
    // refused for its format does not get here.
    if (contexto.parametrosVen.number("ATIVA_CONTROLE_LOG_ETIQUETA") == 1)
        U_KOVRA::GravaLogLeituraEtiqueta(db::formatFloat(contexto.idRecepcao()), caixa, contexto.nomeTerminal,
                                         U_KOVRA::TLogEtiquetaProcesso::RECEPCAO);
    r.conferencia = ValidaCaixaConsistencia(contexto, formaEntrada, caixa, caixa);
    return r;
}

bool PesoPorNumeroCaixa(const ReceptionContext& contexto, int formaEntrada)
{
    return formaEntrada == 2 && contexto.funcionario.number("OBRIGA_NUMERO_CAIXA_RECEPCAO") != 0;
}

// ---- weight and pieces --------------------------------------------------------------------

double PesoMinimoProduto(const ReceptionContext& contexto, double codigoProduto)
{
    return produto(contexto, codigoProduto).number("PESO_MINIMO");
}

bool PermitePesoPadraoAutomatico(const ReceptionContext& contexto, double codigoProduto, int formaEntrada)
{
    if (formaEntrada == 3)
        return false;
    const SettingsRow p = produto(contexto, codigoProduto);
    return p.number("PERMITE_PESO_PADRAO") == 1 && text::trim(p.text("TIPO_PESO_PADRAO")) == "A";
}

MudancaPeso MudaPeso(double peso, int formaEntrada, bool protocolo, double pesoMinimo)
{
    MudancaPeso r;
    // For other entry forms confirma stays unset, which is not the same as false: there is then no
    // new state for the button.
    if (formaEntrada == 2 || formaEntrada == 3)
        r.confirma = peso != 0;
    r.lblPeso = protocolo && peso <= 0 ? std::string("Aguardando Pesagem...") : db::formatFloatMask(peso, "###0.000");
    // Strictly below: with a minimum of 3, a weight of 3 passes and 2.999 does not.
    r.abaixoMinimo = peso < pesoMinimo;
    return r;
}

SaidaPeso SaiPeso(const ReceptionContext& contexto, double peso, double codigoProduto, int formaEntrada,
                  bool automatico)
{
    SaidaPeso r;
    // The cheap tests come first, so the product is queried only for a positive weight on a type C
    // reception. The early return leaves conclui and digitado false.
    if (peso > 0 && contexto.tipoRecepcao() == "C" &&
        PermitePesoPadraoAutomatico(contexto, codigoProduto, formaEntrada)) {
        r.mensagem = kMensagemPesoPadraoAutomatico;
        return r;
    }
    // Entry form 3 is concluded by Enter in TeclaNoPeso instead, and in automatic mode leaving the
    // field concludes nothing.
    r.conclui = peso > 0 && formaEntrada != 3 && !automatico;
    r.digitado = true;
    return r;
}

TeclaPeso TeclaNoPeso(bool enter, double peso, int formaEntrada)
{
    TeclaPeso r;
    r.confirma = enter && peso > 0 && formaEntrada == 3;
    r.novoProdMaterial = enter ? 0 : 1;
    return r;
}

} // namespace kovra::reception
