/*
 * Turns an operator's pick or typed code into consistent header fields on the reception's record,
 * using fixed Oracle statements. A search method opens its statement through the `pesquisa` seam
 * and writes the chosen key with GravaCampo; several then run the field's exit method, which reads
 * the key back from the record and fills in or checks what depends on it. The record is thus the
 * channel between the two halves, so a key must be written before its exit runs. The label
 * language is the exception: its two methods work on plain values and leave the record alone. The
 * free functions near the top serve the class and other header code that works on the same
 * ReceptionContext.
 */
#include "reception/header/reception_header_lookups.h"

#include "common/U_KOVRA.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/reading/box_reader.h"

#include <cmath>
#include <memory>

namespace kovra::reception {

namespace {

// Entities that may deliver a reception: customers and suppliers (entity-type codes 1 and 3). A
// storage return offers only those with an export warehouse.
const char* const kSqlEntidades =
    "SELECT /*PRG #315*/ REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.', ''), '-', ''), '/', '') \"CPF/CNPJ\",\n"
    "       E.CODIGO_ENTIDADE \"Código\", E.NOME \"Razão Social\", E.FANTASIA \"Fantasia\", T.DESCRICAO \"Tipo\"\n"
    "  FROM KOVRA_VEN.V_ENTIDADE E, KOVRA_VEN.RELACIONAMENTO_ENTIDADE R, KOVRA_VEN.TIPO_ENTIDADE T\n"
    " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "   AND T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE\n"
    "   AND T.CODIGO_TIPO_ENTIDADE IN (1, 3)";
// Can simply be appended because kSqlEntidades ends inside its WHERE clause; an ORDER BY added
// there would break B_EntidadeClick for type "A".
const char* const kSqlEntidadesComArmazem =
    "\n   AND EXISTS (SELECT 1 FROM KOVRA_VEN.ARMAZEM_EXPORTACAO A WHERE A.ID_ENTIDADE = E.ID_ENTIDADE)";

const char* const kSqlPedidos =
    "SELECT /*PRG #315*/ P.NUMERO_PEDIDO \"Número Pedido\", TRUNC(P.DATA_FATURAMENTO) \"Data Faturamento\"\n"
    "  FROM KOVRA_VEN.PEDIDO P\n"
    " WHERE P.SITUACAO = 'F'\n"
    "   AND P.CODIGO_CLIENTE = :CODIGO_ENTIDADE";

// The order is identified by year and number together, but a search returns a single column. The
// ROWID, turned into text, stands for both and must stay the fifth column, the one
// B_OrdemCompraClick asks for.
const char* const kSqlOrdensCompra =
    "SELECT /*PRG #315*/ O.NUMERO_ORDEM \"Ordem Compra\", O.ANO_ORDEM_COMPRA \"Ano\", O.NUMERO_ORDEM_COMPRA \"Número\",\n"
    "       O.DATA_EMISSAO \"Data Emissão\", ROWIDTOCHAR(O.ROWID) \"ROWID\"\n"
    "  FROM KOVRA_MAT.ORDEM_COMPRA O\n"
    " WHERE O.APROVADO = 'S'\n"
    "   AND O.DATA_BAIXA IS NULL\n"
    "   AND O.CODIGO_FORNECEDOR = :CODIGO_ENTIDADE";
const char* const kSqlOrdemCompraEscolhida = "SELECT /*PRG #315*/ ano_ordem_compra ano, numero_ordem_compra numero\n"
                                             "  FROM KOVRA_MAT.ORDEM_COMPRA\n"
                                             " WHERE ROWID = CHARTOROWID(:ROWID)";

// The supplier code, or the client code without one, of the entity: the party of its invoices.
const char* const kSqlParteDaEntidade = "(SELECT NVL(F.CODIGO_FORNECEDOR, CL.CODIGO_CLIENTE)\n"
                                        "   FROM KOVRA_VEN.ENTIDADE EN\n"
                                        "   LEFT JOIN KOVRA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = EN.ID_ENTIDADE\n"
                                        "   LEFT JOIN KOVRA_FIN.CLIENTE CL ON CL.ID_ENTIDADE = EN.ID_ENTIDADE\n"
                                        "  WHERE EN.CODIGO_ENTIDADE = :CODIGO_ENTIDADE)";

// The entity bind sits inside the shared party fragment, so whoever runs this must supply
// CODIGO_ENTIDADE although it is not visible here. IN rather than an equals sign lets the fragment
// return several rows, which its outer joins can produce.
std::string sqlNotas()
{
    return std::string(
               "SELECT /*PRG #315*/ N.NOTA_ENTRADA \"Nota\", N.SERIE \"Série\", N.DATA_ENTRADA \"Data Entrada\",\n"
               "       N.VALOR_TOTAL \"Valor\"\n"
               "  FROM KOVRA_MAT.NOTA_ENTRADA N, KOVRA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
               " WHERE C.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA\n"
               "   AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) IN ") +
           kSqlParteDaEntidade;
}

// The parameters row is chosen by company alone and repeats beside every matching note. LeLinha
// keeps only the first row, so the ORDER BY decides which note is judged when a number occurs more
// than once: one in situation 'A' comes before one in 'F'.
std::string sqlNotaInformada()
{
    return std::string("SELECT /*PRG #315*/ n.serie, n.situacao, c.possui_recepcao_fisica, t.recepcao_fisica\n"
                       "  FROM KOVRA_MAT.NOTA_ENTRADA n, KOVRA_MAT.CATEGORIA_NOTA_ENTRADA c,\n"
                       "       KOVRA_MAT.NOTA_ENTRADA_PARAMETROS t\n"
                       " WHERE c.id_categoria_nota_entrada = n.id_categoria_nota_entrada\n"
                       "   AND t.codigo_empresa = :CODIGO_EMPRESA\n"
                       "   AND n.nota_entrada = :NOTA_ENTRADA\n"
                       "   AND NVL(n.codigo_fornecedor, n.codigo_cliente) IN ") +
           kSqlParteDaEntidade + "\n ORDER BY n.situacao";
}

const char* const kSqlAlmoxarifados = "SELECT /*PRG #315*/ NOME \"Nome\", CODIGO_ALMOXARIFADO \"Código\"\n"
                                      "  FROM KOVRA_MAT.V_ALMOXARIFADO\n"
                                      " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// Nothing is selected from V_ENTIDADE; the join only drops carriers whose entity does not appear
// in that view.
const char* const kSqlTransportadoras =
    "SELECT /*PRG #315*/ T.RAZAO_SOCIAL \"Razão Social\", T.SEQUENCIAL_TRANSPORTADORA \"Código\"\n"
    "  FROM KOVRA_VEN.TRANSPORTADORA T, KOVRA_VEN.V_ENTIDADE E\n"
    " WHERE E.ID_ENTIDADE = T.ID_ENTIDADE";

// Destinations: with cold-room addressing on the station only those with a chamber, otherwise only
// those without.
const char* const kSqlDestinos = "SELECT /*PRG #315*/ DESCRICAO \"Descrição\", CODIGO_DESTINO \"Código\"\n"
                                 "  FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
                                 " WHERE ATIVO = 1\n";
const char* const kSqlDestino = "SELECT /*PRG #315*/ ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, DESCRICAO\n"
                                "  FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
                                " WHERE CODIGO_DESTINO = :CODIGO_DESTINO\n"
                                "   AND ATIVO = 1\n";
// Both the destination search and its exit check append one of these two filters, chosen by
// permiteEnderecarCamara. They must choose alike, or the search would offer destinations that the
// exit then refuses.
const char* const kComCamara = "   AND ID_CAMARA IS NOT NULL";
const char* const kSemCamara = "   AND ID_CAMARA IS NULL";

const char* const kSqlCategorias =
    "SELECT /*PRG #315*/ CODIGO_CATEGORIA \"Código\", DESCRICAO_CATEGORIA \"Descrição\"\n"
    "  FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO";
const char* const kSqlCategoria =
    "SELECT /*PRG #315*/ ID_CATEGORIA_RECEPCAO_PRODUTO, DESCRICAO_CATEGORIA, CLASSIFICAR_POR_FAIXA_PESO\n"
    "  FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO\n"
    " WHERE CODIGO_CATEGORIA = :CODIGO_CATEGORIA";

// The type is part of each row, so UNION merges repeats within a source but not across them: a
// romaneio found in both is listed twice, once as 'Transferência' and once as 'Local'. The outer
// SELECT allows sorting by the column captions.
const char* const kSqlRomaneios =
    "SELECT \"N° Romaneio\", \"Data\", \"Tipo\" FROM (\n"
    "SELECT /*PRG #315*/ DISTINCT C.SEQUENCIAL_ROMANEIO \"N° Romaneio\", C.DATA_PRODUCAO \"Data\", 'Transferência' \"Tipo\"\n"
    "  FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C\n"
    " WHERE C.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
    "UNION\n"
    "SELECT R.SEQUENCIAL_ROMANEIO, R.DATA_SAIDA, 'Local'\n"
    "  FROM KOVRA_VEN.ROMANEIO R)\n"
    " ORDER BY \"Data\" DESC, \"N° Romaneio\" DESC";

const char* const kSqlOrdensVenda =
    "SELECT /*PRG #315*/ OV.ID_ORDEM_VENDA \"Código OV\", OV.NUMERO_REFERENCIA_FRIGORIFICO \"Nº Ref. Frigorifico\",\n"
    "       OV.NUMERO_REFERENCIA_CLIENTE \"Nº Ref. Cliente\", OV.DESCRICAO \"Descrição OV\", D.SIGLA \"Sigla Destino\",\n"
    "       D.DESCRICAO \"Descrição Destino\"\n"
    "  FROM KOVRA_VEN.ORDEM_VENDA OV, KOVRA_PEC.DESTINO_ABATE D\n"
    " WHERE D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE";

// Local orders of the company with their romaneio; the sales-order variant keeps only open orders of
// storage romaneios that were not shipped.
std::string sqlPedidosLocais(bool pedidoVenda)
{
    // The plain join to ROMANEIO leaves out orders without a romaneio, while the outer joins keep
    // orders whose client or representative is not found, with those names empty.
    std::string sql =
        "SELECT /*PRG #315*/ P.NUMERO_PEDIDO \"N° Pedido\", P.DATA_EMISSAO \"Data Emissão\", P.CODIGO_EMPRESA \"Empresa\",\n"
        "       P.CODIGO_CLIENTE \"Cód. Cliente\", C.RAZAO_SOCIAL \"Razão Social Cliente\",\n"
        "       P.CODIGO_REPRESENTANTE \"Cód. Agente\", RP.RAZAO_SOCIAL \"Razão Social Agente\"\n"
        "  FROM KOVRA_VEN.PEDIDO P\n"
        "  JOIN KOVRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "  LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
        "  LEFT JOIN KOVRA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n";
    // A Null EXPEDIDO counts as not shipped, whereas a Null SITUACAO becomes 'E' and so fails the
    // test for 'A'.
    if (pedidoVenda)
        sql += "   AND R.LOCAL_EXPEDICAO = 'A'\n"
               "   AND NVL(P.EXPEDIDO, 0) = 0\n"
               "   AND NVL(P.SITUACAO, 'E') = 'A'\n";
    // Has to come after the optional conditions, since SQL accepts no further AND once ORDER BY
    // has started.
    sql += " ORDER BY P.DATA_EMISSAO DESC, P.SEQUENCIAL_PEDIDO DESC";
    return sql;
}
// The search returns the order number the operator sees; this second read finds the sequence that
// the record stores. The company must be bound along with the number, as it is in the search.
const char* const kSqlSequencialPedido = "SELECT /*PRG #315*/ SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO\n"
                                         " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND NUMERO_PEDIDO = :NUMERO_PEDIDO";

const char* const kSqlIdiomas =
    "SELECT /*PRG #315*/ DESCRICAO \"Descrição\", ID_IDIOMA \"Código\" FROM KOVRA_PCP.IDIOMA";

// Null and text of spaces are blank, but zero is not: "0" counts as filled in. Fields where zero
// also means "none" test for it separately, as dbDestinoExit and DBEditCategoriaExit do.
bool vazio(const db::Value& v) { return v.isNull() || text::trim(db::valueToString(v)).empty(); }

} // namespace

// ---- shared helpers

std::optional<double> NumeroDe(const db::Value& v)
{
    // Values already numeric skip the text parsing below, so they do not depend on how a number is
    // written.
    if (auto n = v.number())
        return n;
    if (!v.isText())
        return std::nullopt;
    const std::string t = text::trim(std::get<std::string>(v.storage()));
    if (t.empty())
        return std::nullopt;
    try {
        std::size_t fim = 0;
        // std::stod stops at the first character it cannot use, hence the comparison of `fim` with
        // the length: "12" gives 12, while "12x" stops at 2 of 3 characters and gives nothing. It
        // also reads "inf" and "nan", which the finite test rejects, and throws on text such as
        // "abc" or on an overflow such as "1e999", which the catch turns into nothing.
        const double n = std::stod(t, &fim);
        if (fim != t.size() || !std::isfinite(n))
            return std::nullopt;
        return n;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The session has to be set before the query opens, so that the read takes place on the
// reception's own session; without one the query runs on kDataBase alone. Names in `parametros`
// must match the binds in the statement.
SettingsRow LeLinha(const ReceptionContext& contexto, const std::string& sql, const db::Params& parametros)
{
    db::Query q(db::kDataBase);
    if (contexto.session)
        q.setSession(contexto.session);
    q.setSqlText(sql);
    for (const auto& [nome, valor] : parametros)
        q.paramByName(nome).value = valor;
    q.open();
    return SettingsRow::from(q);
}

bool RegistroEditando(const ReceptionContext& contexto)
{
    const db::Query* r = contexto.record;
    return r && (r->state() == db::DataSetState::Edit || r->state() == db::DataSetState::Insert);
}

// Does nothing, and reports nothing, when there is no record, it is not open or it lacks the
// field. The field is looked up before edit() so that an unknown name does not push a browsed
// record into edit state. Passing an empty db::Value clears the field.
void GravaCampo(ReceptionContext& contexto, const std::string& nome, const db::Value& valor)
{
    db::Query* r = contexto.record;
    if (!r || !r->active())
        return;
    db::Field* f = r->findField(nome);
    if (!f)
        return;
    if (r->state() == db::DataSetState::Browse)
        r->edit();
    f->setValue(valor);
}

namespace {
// Holding the installed search in a function-local static means it is constructed on first use, so
// installing or reading it does not depend on the initialisation order of other source files.
Pesquisador& pesquisaInstalada()
{
    static Pesquisador p;
    return p;
}
} // namespace

// The returned function looks up the installed search when it is called, not when it is created.
// Lookups built before setPesquisaPadrao therefore still use the search installed later, and with
// none installed the result is Null, which callers treat as a window closed without a choice.
Pesquisador PesquisaPadrao()
{
    return [](const PesquisaCabecalho& p) {
        const Pesquisador& instalada = pesquisaInstalada();
        return instalada ? instalada(p) : db::Value{};
    };
}

void setPesquisaPadrao(Pesquisador pesquisa) { pesquisaInstalada() = std::move(pesquisa); }

// A blank category answers false without a query.
bool ClassificaPorFaixaPeso(const ReceptionContext& contexto, const db::Value& codigoCategoria)
{
    if (vazio(codigoCategoria))
        return false;
    return LeLinha(contexto, kSqlCategoria, {{"CODIGO_CATEGORIA", codigoCategoria}})
               .number("CLASSIFICAR_POR_FAIXA_PESO") == 1;
}

// ---- ReceptionHeaderLookups

ReceptionHeaderLookups::ReceptionHeaderLookups(ReceptionContext& c, Pesquisador p, MensagemPadrao m)
    : contexto(c), pesquisa(p ? std::move(p) : PesquisaPadrao()), mensagem(std::move(m))
{}

bool ReceptionHeaderLookups::editando() const { return RegistroEditando(contexto); }

void ReceptionHeaderLookups::grava(const std::string& nome, const db::Value& valor)
{
    GravaCampo(contexto, nome, valor);
}

void ReceptionHeaderLookups::mostraMensagem(const std::string& texto, int tamanho)
{
    if (mensagem)
        mensagem(texto, tamanho);
    else
        ui::showLargeMessage(texto, tamanho);
}

// The result says that an entity was chosen and written, not that it was accepted: the outcome of
// DBEdit1Exit is not passed on, and its message is what tells the operator of a refusal.
bool ReceptionHeaderLookups::B_EntidadeClick()
{
    std::string sql = kSqlEntidades;
    if (contexto.tipoRecepcao() == "A")
        sql += kSqlEntidadesComArmazem;
    // Returns column 2, the entity code, and starts on column 1 with the "Contendo" operator. The
    // statement strips dots, dashes and slashes from that column, so part of a CPF/CNPJ can be
    // typed as bare digits.
    const db::Value v = pesquisa({"B_Entidade", sql, 2, 1, 3, {}});
    if (v.isNull())
        return false;
    grava("Código Entidade", v);
    DBEdit1Exit();
    return true;
}

bool ReceptionHeaderLookups::B_PedidoClick()
{
    const db::Value v = pesquisa({"B_Pedido", kSqlPedidos, 1, 1, 1, {{"CODIGO_ENTIDADE", campo("Código Entidade")}}});
    if (v.isNull())
        return false;
    grava("Número Pedido", v);
    return true;
}

bool ReceptionHeaderLookups::B_OrdemCompraClick()
{
    const db::Value v =
        pesquisa({"B_OrdemCompra", kSqlOrdensCompra, 5, 1, 1, {{"CODIGO_ENTIDADE", campo("Código Entidade")}}});
    // Blank text is refused as well as Null, because the value goes straight into CHARTOROWID.
    if (vazio(v))
        return false;
    const SettingsRow ordem = LeLinha(contexto, kSqlOrdemCompraEscolhida, {{"ROWID", v}});
    // The order may have gone between the search and this read; the record then keeps its previous
    // year and number.
    if (ordem.empty())
        return false;
    grava("Ano Ordem Compra", ordem["ANO"]);
    grava("Número Ordem Compra", ordem["NUMERO"]);
    return true;
}

bool ReceptionHeaderLookups::btnNotaClick()
{
    // The note search is confined to the entity's own notes, so without an entity the window is
    // not opened at all.
    const db::Value entidade = campo("Código Entidade");
    if (vazio(entidade))
        return false;
    const db::Value v = pesquisa({"btnNota", sqlNotas(), 1, 1, 1, {{"CODIGO_ENTIDADE", entidade}}});
    if (v.isNull())
        return false;
    grava("Número Nota Entrada", v);
    DBEdit3Exit();
    return true;
}

bool ReceptionHeaderLookups::B_AlmoxarifadoClick()
{
    const db::Value v = pesquisa(
        {"B_Almoxarifado", kSqlAlmoxarifados, 2, 1, 1, {{"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)}}});
    if (v.isNull())
        return false;
    grava("Código Almoxarifado", v);
    dbAlmoxarifadoExit();
    return true;
}

bool ReceptionHeaderLookups::SpeedButton1Click()
{
    const db::Value v = pesquisa({"SpeedButton1", kSqlTransportadoras, 2, 1, 1, {}});
    if (v.isNull())
        return false;
    grava("SEQUENCIAL_TRANSPORTADORA", v);
    DBEdit5Exit();
    return true;
}

bool ReceptionHeaderLookups::b_DestinoClick()
{
    // Station setting 1 offers destinations with a chamber; any other value offers those without
    // one.
    const std::string sql = std::string(kSqlDestinos) + (permiteEnderecarCamara == 1 ? kComCamara : kSemCamara);
    const db::Value v = pesquisa({"b_Destino", sql, 2, 1, 1, {}});
    if (v.isNull())
        return false;
    grava("CODIGO_DESTINO", v);
    dbDestinoExit();
    return true;
}

bool ReceptionHeaderLookups::SpeedButton4Click()
{
    const db::Value v = pesquisa({"SpeedButton4", kSqlCategorias, 1, 2, 1, {}});
    if (v.isNull())
        return false;
    grava("CODIGO_CATEGORIA", v);
    return true;
}

bool ReceptionHeaderLookups::btnRoaneioClick()
{
    const db::Value v = pesquisa({"btnRomaneio", kSqlRomaneios, 1, 1, 1, {}});
    if (v.isNull())
        return false;
    grava("NUMERO_ROMANEIO", v);
    return true;
}

bool ReceptionHeaderLookups::btnOvExportacaoClick()
{
    const db::Value v = pesquisa({"btnOvExportacao", kSqlOrdensVenda, 1, 1, 1, {}});
    if (v.isNull())
        return false;
    grava("ID_ORDEM_VENDA", v);
    return true;
}

// Two fields describe the order: its visible number and its internal sequence. The sequence is
// written before dbPedLocalExit runs, because that check reads the sequence and not the number.
bool ReceptionHeaderLookups::btnPedLocalClick()
{
    const db::Value empresa(contexto.codigoEmpresa);
    const db::Value v = pesquisa({"btnPedLocal", sqlPedidosLocais(false), 1, 1, 1, {{"CODIGO_EMPRESA", empresa}}});
    if (v.isNull())
        return false;
    const SettingsRow pedido =
        LeLinha(contexto, kSqlSequencialPedido, {{"CODIGO_EMPRESA", empresa}, {"NUMERO_PEDIDO", v}});
    if (!pedido.empty())
        grava("SEQUENCIAL_PEDIDO_EXPORT_LOCAL", pedido["SEQUENCIAL_PEDIDO"]);
    grava("Número Pedido", v);
    dbPedLocalExit();
    return true;
}

// Mirrors btnPedLocalClick, with the open-orders statement and a sequence field of its own.
// `saida` runs last, so it finds both fields already written, and it is tested first because
// calling an empty std::function throws.
bool ReceptionHeaderLookups::btnPedidoVendaClick(const std::function<void()>& saida)
{
    const db::Value empresa(contexto.codigoEmpresa);
    const db::Value v = pesquisa({"btnPedidoVenda", sqlPedidosLocais(true), 1, 1, 1, {{"CODIGO_EMPRESA", empresa}}});
    if (v.isNull())
        return false;
    const SettingsRow pedido =
        LeLinha(contexto, kSqlSequencialPedido, {{"CODIGO_EMPRESA", empresa}, {"NUMERO_PEDIDO", v}});
    if (!pedido.empty())
        grava("SEQUENCIAL_PEDIDO_VENDA", pedido["SEQUENCIAL_PEDIDO"]);
    grava("Número Pedido", v);
    if (saida)
        saida();
    return true;
}

// Only hands back the code; nothing is written to the record, so the caller has to place it in the
// language edit.
db::Value ReceptionHeaderLookups::b_PsqidiomaClick() { return pesquisa({"b_Psqidioma", kSqlIdiomas, 2, 1, 1, {}}); }

// The name is looked up again only while the record is being edited, since writing it would
// otherwise put a browsed record into edit state. The name then serves as the sign that the code
// was found: with an empty name the active check is skipped.
bool ReceptionHeaderLookups::DBEdit1Exit()
{
    const db::Value codigo = campo("Código Entidade");
    if (editando())
        grava("Nome Entidade", U_KOVRA::RetornaCampo("KOVRA_VEN.ENTIDADE", "NOME", "CODIGO_ENTIDADE", "", codigo));
    if (!vazio(campo("Nome Entidade"))) {
        const db::Value id = U_KOVRA::RetornaCampo("KOVRA_VEN.ENTIDADE", "ID_ENTIDADE", "CODIGO_ENTIDADE", "", codigo);
        // An id that is Null or not a number is passed as 0. An inactive entity returns here,
        // before the warehouse lookup, so the operator does not get that lookup's message on top
        // of this one; the code stays in the field for correction.
        if (U_KOVRA::RetornaEntidadeAtiva(NumeroDe(id).value_or(0)) == 0) {
            ui::showError(kMsgEntidadeInativa);
            return false;
        }
    }
    if (localizaArmazenagem)
        localizaArmazenagem();
    return true;
}

bool ReceptionHeaderLookups::DBEdit3Exit()
{
    const db::Value nota = campo("Número Nota Entrada");
    if (vazio(nota))
        return true;
    const SettingsRow linha = LeLinha(contexto, sqlNotaInformada(),
                                      {{"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)},
                                       {"NOTA_ENTRADA", nota},
                                       {"CODIGO_ENTIDADE", campo("Código Entidade")}});
    // A note that is not found is left as typed, and a record merely being browsed is not altered.
    if (linha.empty() || !editando())
        return true;
    // All three conditions must hold for a refusal. With "F", "O" and 1 the number and series are
    // cleared and the focus stays; the same note with POSSUI_RECEPCAO_FISICA at 0 is accepted and
    // its series filled in.
    if (linha.text("SITUACAO") == "F" && linha.text("RECEPCAO_FISICA") == "O" &&
        linha.number("POSSUI_RECEPCAO_FISICA") == 1) {
        ui::showWarning(kMsgNotaFechada);
        grava("Número Nota Entrada", db::Value{});
        grava("Série", db::Value{});
        return false;
    }
    grava("Série", linha["SERIE"]);
    return true;
}

bool ReceptionHeaderLookups::dbAlmoxarifadoExit()
{
    // Keeps a mere pass through the field from putting a browsed record into edit state, which
    // grava would do.
    if (!editando())
        return true;
    const db::Value codigo = campo("Código Almoxarifado");
    if (vazio(codigo)) {
        grava("Descrição Almoxarifado", db::Value{});
        return true;
    }
    // The lookup is limited to the current company, so a code that exists only in another company
    // is refused like an unknown one, and both code and description are cleared.
    const db::Value nome = U_KOVRA::RetornaCampo("KOVRA_MAT.V_ALMOXARIFADO", "Nome", "Codigo_Almoxarifado",
                                                 "CODIGO_EMPRESA = :CODIGO_EMPRESA", codigo,
                                                 {{"CODIGO_EMPRESA", db::Value(contexto.codigoEmpresa)}});
    if (nome.isNull()) {
        ui::showError(kMsgAlmoxarifadoInvalido);
        grava("Código Almoxarifado", db::Value{});
        grava("Descrição Almoxarifado", db::Value{});
        return false;
    }
    grava("Descrição Almoxarifado", nome);
    return true;
}

// Follows the pattern of DBEdit1Exit: the name is refreshed only while editing, and a non-empty
// name leads to the active check, made on the carrier's entity and not on the carrier's own code.
bool ReceptionHeaderLookups::DBEdit5Exit()
{
    const db::Value codigo = campo("SEQUENCIAL_TRANSPORTADORA");
    if (editando())
        grava("RAZAO_SOCIAL_TRANSPORTADORA", U_KOVRA::RetornaCampo("KOVRA_VEN.TRANSPORTADORA", "Razao_Social",
                                                                   "Sequencial_Transportadora", "", codigo));
    if (!vazio(campo("RAZAO_SOCIAL_TRANSPORTADORA"))) {
        const db::Value id =
            U_KOVRA::RetornaCampo("KOVRA_VEN.TRANSPORTADORA", "ID_ENTIDADE", "Sequencial_Transportadora", "", codigo);
        if (U_KOVRA::RetornaEntidadeAtiva(NumeroDe(id).value_or(0)) == 0) {
            ui::showError(kMsgTransportadoraInativa);
            return false;
        }
    }
    return true;
}

bool ReceptionHeaderLookups::dbDestinoExit()
{
    const db::Value codigo = campo("CODIGO_DESTINO");
    const auto numero = NumeroDe(codigo);
    // Blank and zero both clear the description and id but end differently. Blank is accepted
    // here. Zero, whether a number or text such as "00", draws the warning and keeps the focus
    // unless the reception type is "M".
    if (vazio(codigo) || (numero && *numero == 0)) {
        grava("DESCRICAO_DESTINO_RECEPCAO", db::Value{});
        grava("ID_DESTINO_RECEPCAO_PRODUTO", db::Value{});
        if (!vazio(codigo) && contexto.tipoRecepcao() != "M") {
            ui::showWarning(kMsgDestinoObrigatorio);
            return false;
        }
        return true;
    }
    // Uses the same chamber filter as b_DestinoClick, so an active destination of the other kind
    // is refused as invalid although its code exists.
    const std::string sql = std::string(kSqlDestino) + (permiteEnderecarCamara == 1 ? kComCamara : kSemCamara);
    const SettingsRow destino = LeLinha(contexto, sql, {{"CODIGO_DESTINO", codigo}});
    if (destino.empty()) {
        ui::showError(kMsgDestinoInvalido);
        // The code is cleared along with the fields derived from it, so a refused destination
        // leaves no id behind for a later save.
        for (const char* f : {"DESCRICAO_DESTINO_RECEPCAO", "CODIGO_DESTINO", "ID_DESTINO_RECEPCAO_PRODUTO"})
            grava(f, db::Value{});
        return false;
    }
    // The code is written back as the view holds it, so the three fields come from one row
    // whatever form the operator typed.
    grava("DESCRICAO_DESTINO_RECEPCAO", destino["DESCRICAO"]);
    grava("CODIGO_DESTINO", destino["CODIGO_DESTINO"]);
    grava("ID_DESTINO_RECEPCAO_PRODUTO", destino["ID_DESTINO_RECEPCAO_PRODUTO"]);
    return true;
}

// Changes are returned for the window to apply; only fields set in `estado` are meant to change. A
// category that is not found therefore leaves the product entry as it was and just moves the
// focus.
ReceptionViewState ReceptionHeaderLookups::DBEditCategoriaExit()
{
    ReceptionViewState estado;
    // Shared by the two cases that leave the product free: no category, and a category that does
    // not classify by weight range. It undoes the locked look left by an earlier category.
    auto produtoLivre = [&] {
        estado["edProduto"].habilitado = true;
        estado["edProduto"].cor = Cor::Janela;
        estado["B_Produto"].habilitado = true;
    };
    const db::Value codigo = campo("CODIGO_CATEGORIA");
    const std::string texto = text::trim(vazio(codigo) ? std::string{} : db::valueToString(codigo));
    if (texto.empty() || texto == "0") {
        produtoLivre();
        grava("DESCRICAO_CATEGORIA", db::Value{});
    } else {
        const SettingsRow categoria = LeLinha(contexto, kSqlCategoria, {{"CODIGO_CATEGORIA", codigo}});
        if (categoria.empty()) {
            mostraMensagem(kMsgCategoriaNaoLocalizada, 25);
        } else {
            grava("DESCRICAO_CATEGORIA", categoria["DESCRICAO_CATEGORIA"]);
            // The record stores the category by its id.
            grava("ID_CATEGORIA_RECEPCAO_PRODUTO", categoria["ID_CATEGORIA_RECEPCAO_PRODUTO"]);
            // With weight ranges the operator may not choose a product, so the entry is emptied as
            // well as disabled; a product typed earlier would otherwise remain behind the locked
            // field.
            if (categoria.number("CLASSIFICAR_POR_FAIXA_PESO") == 1) {
                estado["edProduto"].habilitado = false;
                estado["edProduto"].limpa = true;
                estado["edProduto"].cor = Cor::FaceBotao;
                estado["B_Produto"].habilitado = false;
            } else {
                produtoLivre();
            }
        }
    }
    estado.foco = "edtTara";
    return estado;
}

void ReceptionHeaderLookups::dbRomaneioExit()
{
    const db::Value numero = campo("NUMERO_ROMANEIO");
    // Without a session the existence check cannot run, so the number passes without a warning.
    if (vazio(numero) || !contexto.session)
        return;
    const auto n = NumeroDe(numero);
    // Text that is not a number, such as "12A", is reported as nonexistent without a query,
    // because the test stops before ExisteRomaneio.
    if (!n || !ExisteRomaneio(*contexto.session, *n))
        ui::showWarning("O documento(Romaneio " + text::trim(db::valueToString(numero)) + ") informado não existe!",
                        kCaptionAdvertenciaCabecalho);
}

void ReceptionHeaderLookups::dbOvExportacaoExit()
{
    const db::Value id = campo("ID_ORDEM_VENDA");
    if (vazio(id))
        return;
    // Asks for the same column it searches by: the value is not needed, only whether it comes back
    // Null. The warning neither clears the field nor holds the focus.
    if (U_KOVRA::RetornaCampo("KOVRA_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA", "ID_ORDEM_VENDA", "", id).isNull())
        ui::showWarning(kMsgOrdemVendaNaoEncontrada, kCaptionAdvertenciaCabecalho);
}

// Checks the stored sequence, not the visible number, so it has nothing to say when only "Número
// Pedido" is filled in.
void ReceptionHeaderLookups::dbPedLocalExit()
{
    const db::Value seq = campo("SEQUENCIAL_PEDIDO_EXPORT_LOCAL");
    if (vazio(seq))
        return;
    if (U_KOVRA::RetornaCampo("KOVRA_VEN.PEDIDO", "NUMERO_PEDIDO", "SEQUENCIAL_PEDIDO", "", seq).isNull())
        ui::showWarning(kMsgPedidoLocalNaoEncontrado, kCaptionAdvertenciaCabecalho);
}

// Three outcomes: blank text gives kSemIdioma, a known code gives its description, and anything
// else shows the message and gives an empty string. Text that is not a number, such as "pt", goes
// to the last case without a query.
std::string ReceptionHeaderLookups::edtIdiomaExit(const std::string& texto)
{
    const std::string codigo = text::trim(texto);
    if (codigo.empty())
        return kSemIdioma;
    const auto n = NumeroDe(db::Value(codigo));
    const db::Value descricao =
        n ? U_KOVRA::RetornaCampo("KOVRA_PCP.IDIOMA", "DESCRICAO", "ID_IDIOMA", "", db::Value(*n)) : db::Value{};
    if (descricao.isNull()) {
        mostraMensagem(kMsgIdiomaNaoEncontrado, 25);
        return {};
    }
    return db::valueToString(descricao);
}

} // namespace kovra::reception
