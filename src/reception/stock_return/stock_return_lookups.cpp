/*
 * Builds the SQL and runs the lookups with which the stock-return window fills and checks its
 * header and its weighing group. Functions named SqlPesquisa only return a statement, whose
 * parameters the caller binds, while the others run theirs on the session and return the row, or
 * an empty result when nothing matches. A search and its matching lookup repeat the same
 * conditions, so a change to one belongs in the other too, or the window would offer values that
 * it then refuses. The document's key, once chosen, drives the box and product statements through
 * one shared join.
 */
#include "reception/stock_return/stock_return_lookups.h"

#include "platform/db/format.h"
#include "platform/text/text.h"

namespace kovra::reception {

namespace {

// Documents in the required situation, invoices or coupons, of the entity as issuing company (same
// CNPJ) or as client.
std::string condicoesDocumento(bool exige)
{
    // The situation filter brings the WHERE, so it has to come directly after the FROM clause, and
    // whatever follows starts with AND. The entity parameter occurs twice under one name;
    // LocalizaDocumentos supplies it once.
    return FiltroSituacaoNota(exige) +
           " AND (n.especie = 'NFe' OR n.id_cupom IS NOT NULL)"
           " AND (n.codigo_empresa IN (SELECT emp.codigo_empresa FROM kovra_fis.empresa emp, kovra_ven.entidade ent"
           "                            WHERE emp.cgc = ent.cpf_cnpj AND ent.codigo_entidade = :CODIGO_ENTIDADE)"
           "   OR n.codigo_cliente IN (SELECT cli.codigo_cliente FROM kovra_fin.cliente cli, kovra_ven.entidade ent"
           "                            WHERE cli.id_entidade = ent.id_entidade AND ent.codigo_entidade = :CODIGO_ENTIDADE))";
}

// Reads the columns by position: number, series, date, value, key. Both statements that feed it
// have to select them in this order. The date stays a database value, so a Null is preserved,
// while a missing number becomes 0.
DocumentoSaida documento(const std::vector<db::Value>& l)
{
    return {l[0].number().value_or(0), text::trim(db::valueToString(l[1])), l[2], l[3].number().value_or(0),
            l[4].number().value_or(0)};
}

} // namespace

std::string FiltroSituacaoNota(bool exige)
{
    // The flag picks one of two sets that do not overlap, so a document accepted under one setting
    // is not found under the other. MensagemDocumentoNaoLocalizado words its text from the same
    // flag.
    return exige ? " WHERE n.situacao in ('I', 'R') " : " WHERE n.situacao in ('C') ";
}

std::string SqlPesquisaDocumento(bool exige, bool soNumero)
{
    // The quoted aliases are the column titles shown to the user. With soNumero the statement
    // gains a second parameter, which the caller then has to bind.
    return "SELECT n.nota_saida \"Nota\", n.serie \"Série\", n.data_saida \"Data Saída\", n.valor_total \"Valor\", "
           "n.sequencial_nota_saida \"Sequencial\" FROM kovra_mat.nota_saida n" +
           condicoesDocumento(exige) + (soNumero ? " AND n.nota_saida = :NOTA_SAIDA" : "");
}

// Returns a list because a number alone need not be unique: the same number may exist in another
// series. A Null number finds nothing, since SQL equality with Null is not true.
std::vector<DocumentoSaida> LocalizaDocumentos(db::Session& sessao, bool exige, const db::Value& codigoEntidade,
                                               const db::Value& numero)
{
    auto rs =
        sessao.execute("SELECT n.nota_saida, n.serie, n.data_saida, n.valor_total, n.sequencial_nota_saida "
                       "FROM kovra_mat.nota_saida n" +
                           condicoesDocumento(exige) +
                           " AND n.nota_saida = :NOTA_SAIDA ORDER BY n.data_saida DESC, n.sequencial_nota_saida DESC",
                       {{"CODIGO_ENTIDADE", codigoEntidade}, {"NOTA_SAIDA", numero}});
    std::vector<DocumentoSaida> v;
    for (const auto& l : rs.rows)
        v.push_back(documento(l));
    return v;
}

// Looks only at the key, without the situation and entity conditions, so the key has to come from
// a search that already applied them.
std::optional<DocumentoSaida> DocumentoPorSequencial(db::Session& sessao, double sequencial)
{
    auto rs = sessao.execute("SELECT n.nota_saida, n.serie, n.data_saida, n.valor_total, n.sequencial_nota_saida "
                             "FROM kovra_mat.nota_saida n WHERE n.sequencial_nota_saida = :SEQ",
                             {{"SEQ", sequencial}});
    if (rs.rows.empty())
        return std::nullopt;
    return documento(rs.rows[0]);
}

std::string MensagemDocumentoNaoLocalizado(const std::string& numero, bool exige)
{
    return "Documento Fiscal " + numero + ", não localizado. O Documento deverá estar " +
           (exige ? "Autorizado ou Denegado." : "Cancelado.");
}

std::string SqlPesquisaEntidade()
{
    // The join gives a row for each matching relationship, so an entity with both types 1 and 3 is
    // listed once under each.
    return "SELECT /*PRG #0000*/ e.cpf_cnpj \"CPF/CNPJ\", e.codigo_entidade \"Código\", e.nome \"Razão Social\", "
           "e.fantasia \"Fantasia\", t.descricao \"Tipo\" "
           "FROM kovra_ven.entidade e, kovra_ven.relacionamento_entidade r, kovra_ven.tipo_entidade t "
           "WHERE r.id_entidade = e.id_entidade AND t.id_tipo_entidade = r.id_tipo_entidade "
           "AND t.codigo_tipo_entidade IN (1, 3)";
}

db::Value NomeEntidade(db::Session& sessao, const db::Value& codigo)
{
    auto rs =
        sessao.execute("SELECT NOME FROM KOVRA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO", {{"CODIGO", codigo}});
    // Null comes back both for an unknown code and for an entity whose name is Null; the caller
    // cannot tell them apart.
    return rs.rows.empty() ? db::Value() : rs.rows[0][0];
}

std::string SqlPesquisaAlmoxarifado()
{
    return "SELECT nome \"Nome\", codigo_almoxarifado \"Código\" FROM kovra_mat.v_almoxarifado "
           "WHERE codigo_empresa = :CODIGO_EMPRESA";
}

db::Value NomeAlmoxarifado(db::Session& sessao, double empresa, const db::Value& codigo)
{
    // The company is part of the condition, so a warehouse code that exists only in another
    // company gives Null.
    auto rs = sessao.execute("SELECT NOME FROM KOVRA_MAT.V_ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO = :CODIGO "
                             "AND CODIGO_EMPRESA = :EMPRESA",
                             {{"CODIGO", codigo}, {"EMPRESA", empresa}});
    return rs.rows.empty() ? db::Value() : rs.rows[0][0];
}

std::string SqlPesquisaDestino(bool camara)
{
    // Cold-room stations see only destinations with a room, the others only those without: the two
    // lists share no entry. LocalizaDestino applies the same split to a typed code.
    return std::string(
               "SELECT descricao \"Descrição\", codigo_destino \"Código\" FROM kovra_ven.destino_recepcao_produto WHERE ") +
           (camara ? "id_camara is not null and ativo = 1" : "id_camara is null and ativo = 1");
}

// The code is compared as passed, without trimming; only the returned code and description are
// trimmed. An inactive destination, or one on the other side of the cold-room split, is reported
// as not found.
std::optional<DestinoRecepcao> LocalizaDestino(db::Session& sessao, bool camara, const std::string& codigo)
{
    auto rs =
        sessao.execute(std::string("SELECT id_destino_recepcao_produto, codigo_destino, descricao "
                                   "FROM kovra_ven.destino_recepcao_produto WHERE codigo_destino = :codigo_destino "
                                   "AND ativo = 1") +
                           (camara ? " AND ID_CAMARA IS NOT NULL" : " AND ID_CAMARA IS NULL"),
                       {{"codigo_destino", codigo}});
    if (rs.rows.empty())
        return std::nullopt;
    const auto& l = rs.rows[0];
    return DestinoRecepcao{l[0].number().value_or(0), text::trim(db::valueToString(l[1])),
                           text::trim(db::valueToString(l[2]))};
}

std::string SqlPesquisaIdioma() { return "SELECT descricao \"Descrição\", id_idioma \"Código\" FROM kovra_pcp.idioma"; }

db::Value DescricaoIdioma(db::Session& sessao, const std::string& idIdioma)
{
    // The typed text is turned into a number first, so a blank or a word such as "abc" returns
    // Null without a query and cannot raise a conversion error in the database.
    const auto n = db::parseFloat(text::trim(idIdioma));
    if (!n)
        return {};
    auto rs = sessao.execute("SELECT DESCRICAO FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = :ID", {{"ID", *n}});
    return rs.rows.empty() ? db::Value() : rs.rows[0][0];
}

namespace {

// The order lots that left on the document.
const char* const kJuncaoLotesDocumento =
    " FROM kovra_ven.produto p, kovra_ven.item_pedido_lote i, kovra_pcp.lote_entrada le, kovra_ven.item_pedido ip,"
    " kovra_ven.pedido pd, kovra_mat.nota_saida ns"
    " WHERE p.sequencial_produto = i.sequencial_produto AND i.sequencial_item_pedido = ip.sequencial_item_pedido"
    " AND ip.sequencial_pedido = pd.sequencial_pedido AND pd.sequencial_pedido = ns.sequencial_pedido"
    " AND le.id_item_pedido_lote = i.id_item_pedido_lote AND ns.sequencial_nota_saida = :SEQUENCIAL_NOTA_SAIDA";

} // namespace

std::string SqlPesquisaCaixasDocumento(bool porProduto)
{
    // The NOT EXISTS compares box numbers within this reception only, so a box received in a
    // different reception is still listed. The product parameter exists only when porProduto is
    // true, and the caller's bindings have to match.
    return std::string("SELECT le.numero_caixa \"Numero Caixa\", p.codigo_produto \"Código Produto\", i.peso \"Peso\", "
                       "i.quantidade \"Quantidade\"") +
           kJuncaoLotesDocumento +
           " AND NOT EXISTS (SELECT 1 FROM kovra_ven.item_recepcao_produto irp"
           " WHERE irp.id_recepcao_produto = :ID_RECEPCAO_PRODUTO AND irp.numero_caixa = le.numero_caixa)" +
           (porProduto ? " AND p.codigo_produto = :CODIGO_PRODUTO" : "");
}

std::string SqlPesquisaProdutosDocumento()
{
    // DISTINCT is needed because the join gives a row for each lot: a product that left in 30
    // boxes would otherwise appear 30 times.
    return std::string("SELECT DISTINCT p.descricao \"Descrição\", p.codigo_produto \"Produto\"") +
           kJuncaoLotesDocumento;
}

std::string MensagemProdutoNaoExpedido(const std::string& notaSaida)
{
    return "O Produto informado não foi expedido no documento " + notaSaida + ". Por Favor verifique.";
}

// Answers both whether the product left on the document and what the weighing needs to know about
// it. The join may return many rows, one for each lot, but the selected columns all come from the
// product, so the first row is enough.
std::optional<ProdutoDocumento> ProdutoDoDocumento(db::Session& sessao, const db::Value& sequencialNotaSaida,
                                                   const std::string& codigoProduto)
{
    auto rs =
        sessao.execute(std::string("SELECT p.sequencial_produto, p.descricao, "
                                   "NVL(p.tara_producao, 0) + NVL(p.tara_carretilha, 0) + NVL(p.tara_gancheira, 0), "
                                   "NVL(p.peso_bruto * 0.15, 0), NVL(p.utiliza_gancheira, 0), "
                                   "NVL(p.quantidade_caixa_pallet, 1)") +
                           kJuncaoLotesDocumento + " AND p.codigo_produto = :CODIGO_PRODUTO",
                       {{"SEQUENCIAL_NOTA_SAIDA", sequencialNotaSaida}, {"CODIGO_PRODUTO", codigoProduto}});
    if (rs.rows.empty())
        return std::nullopt;
    const auto& l = rs.rows[0];
    ProdutoDocumento p;
    p.sequencialProduto = l[0].number().value_or(0);
    p.descricao = db::valueToString(l[1]);
    p.taraTotal = l[2].number().value_or(0);
    p.pesoMinimo = l[3].number().value_or(0);
    // Only the value 1 turns the hook on; Null and other numbers leave it off.
    p.utilizaGancheira = l[4].number().value_or(0) == 1;
    p.quantidadePecaGancheira = l[5].number().value_or(1);
    // Group and family are fetched apart from the main query, so a product without a matching
    // material, group or family is still returned, with both names empty.
    auto gf = sessao.execute("SELECT g.nome, f.nome FROM kovra_ven.produto p, kovra_mat.material m, kovra_mat.grupo g, "
                             "kovra_mat.familia f WHERE m.codigo_material = p.codigo_material "
                             "AND m.codigo_grupo = g.codigo_grupo AND f.codigo_familia = m.codigo_familia "
                             "AND g.codigo_familia = f.codigo_familia AND p.codigo_produto = :CODIGO_PRODUTO",
                             {{"CODIGO_PRODUTO", codigoProduto}});
    if (!gf.rows.empty()) {
        p.grupo = db::valueToString(gf.rows[0][0]);
        p.familia = db::valueToString(gf.rows[0][1]);
    }
    return p;
}

} // namespace kovra::reception
