/*
 * Looks up and checks the extra header fields of a reception: rancher, weighbridge weighing, sales
 * order, storage warehouse and origin. The search buttons for rancher, weighing and origin store
 * the picked code in the context and then run the field's exit method, the same one that serves
 * typed codes. The exit reads the code back from the context, queries it and fills or clears the
 * related fields, so the code must be stored before the exit runs. Screen changes are returned as
 * view state rather than made on widgets here.
 */
#include "reception/header/reception_extras.h"

#include "common/U_KOVRA.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"

namespace kovra::reception {

namespace {

const char* const kSqlPecuaristas = "SELECT /*PRG #315*/ E.CODIGO_ENTIDADE \"Código\", E.NOME \"Razão Social\"\n"
                                    "  FROM KOVRA_VEN.V_ENTIDADE E, KOVRA_PEC.PECUARISTA P\n"
                                    " WHERE P.ID_ENTIDADE = E.ID_ENTIDADE";
// The quoted aliases are the keys dbPecuaristaExit reads from the row, so renaming one here breaks
// it there. The ids are needed for the activity check and the saved field.
const char* const kSqlPecuarista =
    "SELECT /*PRG #315*/ E.CODIGO_ENTIDADE \"Código\", E.NOME \"Razão Social\", P.ID_PECUARISTA, E.ID_ENTIDADE\n"
    "  FROM KOVRA_VEN.ENTIDADE E, KOVRA_PEC.PECUARISTA P\n"
    " WHERE P.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE";

// The weighbridge weighings that may give the plate: the company's, not cancelled, created from the
// midnight three days ago up to now (today's trucks included).
const char* const kJanelaPesagem = "   AND P.DATA_CRIACAO BETWEEN TRUNC(SYSDATE) - 3 AND SYSDATE\n";
// Lists the newest weighings first. A weighing without a category does not appear, because the
// category table is joined.
std::string sqlPesagens()
{
    return std::string("SELECT /*PRG #315*/ P.PLACA \"Placa\", P.UF_PLACA \"UF\", P.ID_PESAGEM \"Pesagem\",\n"
                       "       P.DATA_TARA \"Data Pesagem Tara\", P.OBSERVACAO \"Observação\"\n"
                       "  FROM KOVRA_PEC.PESAGEM P, KOVRA_PEC.CATEGORIA_PESAGEM C\n"
                       " WHERE C.ID_CATEGORIA_PESAGEM = P.ID_CATEGORIA_PESAGEM\n"
                       "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n") +
           kJanelaPesagem +
           "   AND NVL(P.CANCELADO, 0) = 0\n"
           " ORDER BY P.ID_PESAGEM DESC";
}
// Cancelled weighings are not filtered out here, unlike in the list: CANCELADO comes back so that
// edtPesagemExit can tell a cancelled one from one not found. The date window is shared with the
// list, so an older number typed by hand is not found.
std::string sqlPesagem()
{
    return std::string("SELECT /*PRG #315*/ P.PLACA, P.ID_PESAGEM, P.CANCELADO\n"
                       "  FROM KOVRA_PEC.PESAGEM P\n"
                       " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                       "   AND P.ID_PESAGEM = :ID_PESAGEM\n") +
           kJanelaPesagem;
}

// Finds only orders not yet shipped whose SITUACAO is 'A'. A null EXPEDIDO counts as not shipped,
// while a null SITUACAO counts as 'E' and is left out. An order without a ROMANEIO row is not
// found either.
const char* const kSqlPedidoVenda = "SELECT /*PRG #315*/ C.RAZAO_SOCIAL\n"
                                    "  FROM KOVRA_VEN.PEDIDO P, KOVRA_VEN.ROMANEIO R, KOVRA_FIN.CLIENTE C\n"
                                    " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                    "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
                                    "   AND P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
                                    "   AND R.LOCAL_EXPEDICAO = 'A'\n"
                                    "   AND NVL(P.EXPEDIDO, 0) = 0\n"
                                    "   AND NVL(P.SITUACAO, 'E') = 'A'\n"
                                    "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Goes through ENTIDADE because the reception holds the entity's code, while the warehouse is tied
// to its id.
const char* const kSqlArmazem =
    "SELECT /*PRG #315*/ A.ID_ARMAZEM_EXPORTACAO, A.FORMA_INTEGRACAO, A.ID_LAYOUT_INTEGRACAO_RET_RF\n"
    "  FROM KOVRA_VEN.ARMAZEM_EXPORTACAO A, KOVRA_VEN.ENTIDADE E\n"
    " WHERE A.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE";

// A null ativo counts as active, here and in the single lookup below.
const char* const kSqlProcedencias = "SELECT /*PRG #315*/ descricao \"Descrição\", id_destino_abate \"Código\"\n"
                                     "  FROM KOVRA_PEC.DESTINO_ABATE\n"
                                     " WHERE tipo_destino = 'P'\n"
                                     "   AND nvl(ativo, 1) = 1";
const char* const kSqlProcedencia = "SELECT /*PRG #315*/ DESCRICAO FROM KOVRA_PEC.DESTINO_ABATE\n"
                                    " WHERE ID_DESTINO_ABATE = :ID_DESTINO_ABATE\n"
                                    "   AND NVL(ATIVO, 1) = 1";

// Only whether a row comes back matters: one means the reception is tied to a transfer order.
const char* const kSqlOrdemTransferencia = "SELECT /*PRG #315*/ 1 FROM KOVRA_VEN.RECEPCAO_PRODUTO\n"
                                           " WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
                                           "   AND ID_ORDEM_TRANSFERENCIA IS NOT NULL";

// Boxes of the local export order that no reception of that order has received yet.
const char* const kSqlCaixasPedidoExportacao =
    "SELECT /*PRG #315*/ 1\n"
    "  FROM KOVRA_VEN.ITEM_PEDIDO_LOTE IPL, KOVRA_VEN.ITEM_PEDIDO IP, KOVRA_PCP.LOTE_ENTRADA LE\n"
    " WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
    "   AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE\n"
    "   AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
    "   AND NOT EXISTS (SELECT 1\n"
    "                     FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP, KOVRA_VEN.RECEPCAO_PRODUTO RP\n"
    "                    WHERE RP.ID_RECEPCAO_PRODUTO = IRP.ID_RECEPCAO_PRODUTO\n"
    "                      AND RP.SEQUENCIAL_PEDIDO_EXPORT_LOCAL = IP.SEQUENCIAL_PEDIDO\n"
    "                      AND IRP.NUMERO_CAIXA = LE.NUMERO_CAIXA)\n"
    "   AND ROWNUM = 1";

// Null and blank text are empty, but 0 is not; code that treats 0 as no value must test for it
// itself.
bool vazio(const db::Value& v) { return v.isNull() || text::trim(db::valueToString(v)).empty(); }

} // namespace

// Lines in the grid give the undo button, with false as the third value if boxes remain and unset
// if none do. Boxes remaining with an empty grid give no state at all, and neither boxes nor lines
// give the receive button.
std::optional<BotaoRecepcaoExportacao> EstadoBotaoRecepcaoExportacao(bool restamCaixas, bool gradeComLinhas)
{
    static const char* const kDesfazer = "Desfazer Recepção";
    static const char* const kHintDesfazer =
        "Desfaz a Expedição contra o pedido informado e a Recepção Física das etiquetas transferidas.";
    if (restamCaixas && gradeComLinhas)
        return BotaoRecepcaoExportacao{kDesfazer, kHintDesfazer, false};
    if (restamCaixas)
        return std::nullopt;
    if (gradeComLinhas)
        return BotaoRecepcaoExportacao{kDesfazer, kHintDesfazer, std::nullopt};
    return BotaoRecepcaoExportacao{
        "Recepcionar Produtos",
        "Realiza a Recepção Física das etiquetas transferidas e a Expedição contra o pedido informado.", std::nullopt};
}

// Works only on its arguments and returns what should change. The order can be edited only while
// the reception is open and the box is ticked.
ReceptionViewState CliquePedidoVenda(bool encerrada, bool marcado, bool editando)
{
    ReceptionViewState e;
    const bool editavel = !encerrada && marcado;
    e["edtPedidoVenda"].somenteLeitura = !editavel;
    e["edtPedidoVenda"].cor = editavel ? Cor::Janela : Cor::FaceBotao;
    e["btnPedidoVenda"].habilitado = editavel;
    // The order number is cleared only when the box is unticked during editing of an open
    // reception. With encerrada true, marcado false and editando true the field is locked but its
    // number stays.
    if (!encerrada && !marcado && editando)
        e.campos["SEQUENCIAL_PEDIDO_VENDA"] = db::Value{};
    return e;
}

ReceptionExtras::ReceptionExtras(ReceptionContext& c, Pesquisador p) : contexto(c), pesquisa(std::move(p)) {}

// True means a rancher was picked, not that it is active: the result of the exit, which reports
// that, is not passed on.
bool ReceptionExtras::btnPecuaristaClick()
{
    const db::Value v = pesquisa({"btnPecuarista", kSqlPecuaristas, 1, 2, 3, {}});
    if (v.isNull())
        return false;
    GravaCampo(contexto, "CODIGO_PECUARISTA", v);
    dbPecuaristaExit();
    return true;
}

// An empty or unknown code returns true and leaves the fields alone; false is kept for a rancher
// whose entity is inactive.
bool ReceptionExtras::dbPecuaristaExit()
{
    const db::Value codigo = contexto.campo("CODIGO_PECUARISTA");
    if (vazio(codigo))
        return true;
    const SettingsRow p = LeLinha(contexto, kSqlPecuarista, {{"CODIGO_ENTIDADE", codigo}});
    if (p.empty())
        return true;
    // Filled before the activity check, so the name is already in the fields when the error shows.
    GravaCampo(contexto, "CODIGO_PECUARISTA", p["Código"]);
    GravaCampo(contexto, "Nome Pecuarista", p["Razão Social"]);
    GravaCampo(contexto, "ID_PECUARISTA", p["ID_PECUARISTA"]);
    if (U_KOVRA::RetornaEntidadeAtiva(NumeroDe(p["ID_ENTIDADE"]).value_or(0)) == 0) {
        ui::showError(kMsgPecuaristaInativo);
        return false;
    }
    return true;
}

// Returns the picked number even if the exit then clears the field for a cancelled weighing; null
// means nothing was picked.
db::Value ReceptionExtras::btnPesagemClick()
{
    db::Value v =
        pesquisa({"btnPesagem", sqlPesagens(), 3, 1, 1, {{"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)}}});
    if (v.isNull())
        return v;
    GravaCampo(contexto, "ID_PESAGEM", v);
    edtPesagemExit();
    return v;
}

// Fills the vehicle plate from the weighing, and does nothing when no plate is asked for. A
// missing, zero or negative number just clears the plate, without a message.
bool ReceptionExtras::edtPesagemExit()
{
    if (!solicitaPlaca())
        return true;
    const auto id = NumeroDe(contexto.campo("ID_PESAGEM"));
    if (!id || *id <= 0) {
        GravaCampo(contexto, "PLACA_VEICULO", db::Value{});
        return true;
    }
    const SettingsRow p =
        LeLinha(contexto, sqlPesagem(),
                {{"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)}, {"ID_PESAGEM", db::Value(*id)}});
    // Not found clears the plate but keeps the typed number and returns true. A cancelled
    // weighing, below, clears both and returns false.
    if (p.empty()) {
        ui::showError(kMsgPesagemNaoLocalizada);
        GravaCampo(contexto, "PLACA_VEICULO", db::Value{});
        return true;
    }
    if (p.number("CANCELADO") == 1) {
        ui::showError(kMsgPesagemCancelada);
        GravaCampo(contexto, "PLACA_VEICULO", db::Value{});
        GravaCampo(contexto, "ID_PESAGEM", db::Value{});
        return false;
    }
    GravaCampo(contexto, "PLACA_VEICULO", p["PLACA"]);
    return true;
}

// The search belongs to the header lookups; this hands them its own exit so that the customer's
// name follows the picked order.
bool ReceptionExtras::btnPedidoVendaClick(ReceptionHeaderLookups& cabecalho)
{
    return cabecalho.btnPedidoVendaClick([this] { edtPedidoVendaExit(); });
}

// A found order brings the customer's name. One that is typed but not found only warns and leaves
// the description as it was, while an empty one clears it.
void ReceptionExtras::edtPedidoVendaExit()
{
    const db::Value pedido = contexto.campo("SEQUENCIAL_PEDIDO_VENDA");
    // An empty order skips the query and is treated as an empty row.
    const SettingsRow r =
        vazio(pedido) ? SettingsRow{}
                      : LeLinha(contexto, kSqlPedidoVenda,
                                {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)}});
    if (!r.empty()) {
        GravaCampo(contexto, "DESCRICAO_PEDIDO_VENDA", r["RAZAO_SOCIAL"]);
        return;
    }
    if (!vazio(pedido))
        ui::showWarning(kMsgPedidoVendaNaoEncontrado, kCaptionAdvertenciaCabecalho);
    else
        GravaCampo(contexto, "DESCRICAO_PEDIDO_VENDA", db::Value{});
}

// Concerns reception type A alone; for other types the returned state is empty and so changes
// nothing on screen.
Armazenagem ReceptionExtras::localizaArmazenagem(bool abortarProcesso, int formaEntrada, bool comMensagem)
{
    Armazenagem a;
    if (contexto.tipoRecepcao() != "A")
        return a;
    // Hides file import. If it was the chosen entry form the choice moves to the reader, or a
    // hidden option would stay selected.
    auto semArquivo = [&] {
        a.estado["rgFormaEntrada4"].visivel = false;
        a.estado["pnlImportacaoProdutosArmazenagem"].visivel = false;
        if (formaEntrada == feArquivo)
            a.estado.formaEntrada = feLeitor;
    };
    const db::Value entidade = contexto.campo("Código Entidade");
    // No entity yet is not an error: no message and no abort, even with abortarProcesso true.
    if (NumeroDe(entidade).value_or(0) <= 0) {
        semArquivo();
        return a;
    }
    const SettingsRow armazem = LeLinha(contexto, kSqlArmazem, {{"CODIGO_ENTIDADE", entidade}});
    // Message and abort are separate choices: comMensagem false with abortarProcesso true aborts
    // silently.
    if (armazem.empty()) {
        if (comMensagem)
            ui::showError(kMsgSemArmazem);
        semArquivo();
        a.abortou = abortarProcesso;
        return a;
    }
    a.formaIntegracao = armazem["FORMA_INTEGRACAO"];
    a.idArmazem = armazem["ID_ARMAZEM_EXPORTACAO"];
    // Only integration 'A' offers the file form, and the import panel also needs that form to be
    // the chosen one. With feArquivo chosen and a warehouse of another integration, the form falls
    // back to feLeitor below.
    const bool porArquivo = armazem.text("FORMA_INTEGRACAO") == "A";
    a.estado["rgFormaEntrada4"].visivel = porArquivo;
    a.estado["pnlImportacaoProdutosArmazenagem"].visivel = porArquivo && formaEntrada == feArquivo;
    if (!porArquivo && formaEntrada == feArquivo)
        a.estado.formaEntrada = feLeitor;
    return a;
}

bool ReceptionExtras::btnProcedenciaClick()
{
    const db::Value v = pesquisa({"btnProcedencia", kSqlProcedencias, 2, 1, 1, {}});
    if (v.isNull())
        return false;
    GravaCampo(contexto, "ID_DESTINO_ABATE", v);
    dbProcedenciaExit();
    return true;
}

// Empty and 0 both mean no origin: the two fields are cleared and the exit succeeds.
bool ReceptionExtras::dbProcedenciaExit()
{
    const db::Value id = contexto.campo("ID_DESTINO_ABATE");
    const auto n = NumeroDe(id);
    if (vazio(id) || (n && *n == 0)) {
        GravaCampo(contexto, "PROCEDENCIA", db::Value{});
        GravaCampo(contexto, "ID_DESTINO_ABATE", db::Value{});
        return true;
    }
    // Text that is not a number skips the query and ends in the same error as an unknown or
    // inactive origin, with both fields cleared.
    const SettingsRow r = n ? LeLinha(contexto, kSqlProcedencia, {{"ID_DESTINO_ABATE", db::Value(*n)}}) : SettingsRow{};
    if (r.empty()) {
        ui::showError(kMsgHabilitacaoInvalida);
        GravaCampo(contexto, "PROCEDENCIA", db::Value{});
        GravaCampo(contexto, "ID_DESTINO_ABATE", db::Value{});
        return false;
    }
    GravaCampo(contexto, "PROCEDENCIA", r["DESCRICAO"]);
    return true;
}

// Keeps the answer in the member as well as returning it; each call replaces it, so it speaks for
// the last idRecepcao asked.
bool ReceptionExtras::VerificarOrdemTransferencia(double idRecepcao)
{
    v_gerada_automatico_ordem_transferencia =
        !LeLinha(contexto, kSqlOrdemTransferencia, {{"ID_RECEPCAO_PRODUTO", db::Value(idRecepcao)}}).empty();
    return v_gerada_automatico_ordem_transferencia;
}

// False without a query when there is no local export order. The query stops at the first box, so
// it tells whether some remain, not how many.
bool ReceptionExtras::RestamCaixasPedidoExportacao()
{
    const db::Value pedido = contexto.campo("SEQUENCIAL_PEDIDO_EXPORT_LOCAL");
    if (vazio(pedido))
        return false;
    return !LeLinha(contexto, kSqlCaixasPedidoExportacao, {{"SEQUENCIAL_PEDIDO", pedido}}).empty();
}

} // namespace kovra::reception
