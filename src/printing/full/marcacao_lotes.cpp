/*
 * Builds one PL/SQL block that stamps a document type and number on LOTE_ENTRADA rows, and runs it
 * in one of two scopes: the order and product of the report's current row, or the orders listed in
 * kovra.clausula_in. MarcacaoPorLinha sets the block's text once and then only rebinds its
 * parameters on each marca call, while MarcaLotesSelecao runs the wider form once. The scope
 * chosen and the parameters bound must agree, since the two forms take different ones.
 */
#include "printing/full/marcacao_lotes.h"

namespace kovra::printing {

std::string TipoDocumento(const TF_CertificadoInspecao& f)
{
    // Index 0 gives "G"; each other index gives "C".
    return f.AdrockRadioGroup1.ItemIndex == 0 ? "G" : "C";
}

std::vector<std::string> BlocoMarcacaoLotes(bool porLinha, const std::string& tagSelect, const std::string& tagUpdate)
{
    std::vector<std::string> l;
    l.push_back("BEGIN");
    // A tag goes in right after the keyword as plain text, followed by one blank; an empty one
    // leaves plain SELECT LE.ID_LOTE_ENTRADA.
    l.push_back("FOR REG IN (SELECT " + (tagSelect.empty() ? std::string() : tagSelect + " ") + "LE.ID_LOTE_ENTRADA");
    l.push_back("              FROM KOVRA_FIS.EMPRESA E,");
    l.push_back("                   KOVRA_VEN.PEDIDO P,");
    l.push_back("                   KOVRA_VEN.ITEM_PEDIDO IP,");
    l.push_back("                   KOVRA_VEN.ITEM_PEDIDO_LOTE IPL,");
    l.push_back("                   KOVRA_PCP.LOTE_ENTRADA LE");
    l.push_back("             WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA");
    l.push_back("               AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO");
    l.push_back("               AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO");
    l.push_back("               AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE");
    l.push_back("               AND TO_CHAR(E.SIF) = LE.CODIGO_SIF");
    // Both branches close the parenthesis opened by FOR REG IN. The second binds no order: it
    // reads the rows of chave 0, which must be in place before the block runs, and with none of
    // them the loop updates nothing.
    if (porLinha) {
        l.push_back("               AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
        l.push_back("               AND IP.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO)");
    } else {
        l.push_back("               AND IP.SEQUENCIAL_PEDIDO IN (select numero from kovra.clausula_in where chave = 0))");
    }
    l.push_back(" LOOP");
    l.push_back("   UPDATE " + (tagUpdate.empty() ? std::string() : tagUpdate + " ") + "KOVRA_PCP.LOTE_ENTRADA");
    l.push_back("      SET TIPO_DOCUMENTO = :TIPO_DOCUMENTO,");
    l.push_back("          NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO");
    l.push_back("    WHERE ID_LOTE_ENTRADA = REG.ID_LOTE_ENTRADA;");
    l.push_back(" END LOOP;");
    l.push_back("END;");
    return l;
}

namespace {
// Returns the same query, so the constructor can set the text inside the initialiser of
// parPedido_, ahead of that parameter's lookup.
db::Query& comBloco(db::Query& q, const std::string& tagSelect, const std::string& tagUpdate)
{
    q.setSql(BlocoMarcacaoLotes(true, tagSelect, tagUpdate));
    return q;
}
} // namespace

// The block's text and parameters stay as they are for the whole print, so do the parameters.
MarcacaoPorLinha::MarcacaoPorLinha(const std::string& tagSelect, const std::string& tagUpdate)
    : q_("Data_Base"),
      parPedido_(comBloco(q_, tagSelect, tagUpdate).paramByName("SEQUENCIAL_PEDIDO")),
      parProduto_(q_.paramByName("SEQUENCIAL_PRODUTO")),
      parTipo_(q_.paramByName("TIPO_DOCUMENTO")),
      parNumero_(q_.paramByName("NUMERO_DOCUMENTO"))
{
}

void MarcacaoPorLinha::marca(TF_CertificadoInspecao& f)
{
    const std::string tipo = TipoDocumento(f);
    // An empty report has no row: order and product 0 find no box. The report's columns are
    // looked up on the first row (the report stays open for the whole print, so do its fields).
    std::int64_t pedido = 0, produto = 0;
    if (!f.Q_Relatorio.isEmpty()) {
        if (!pedido_)
            pedido_ = &f.Q_Relatorio.fieldByName("SEQUENCIAL_PEDIDO");
        pedido = pedido_->asInteger();
        if (!produto_)
            produto_ = &f.Q_Relatorio.fieldByName("SEQUENCIAL_PRODUTO");
        produto = produto_->asInteger();
    }
    // The parameters outlive the call, so all four are set again before each run.
    parPedido_.setAsInteger(pedido);
    parProduto_.setAsInteger(produto);
    parTipo_.setAsString(tipo);
    parNumero_.setAsInteger(f.vNumeroDocumento);
    q_.execSql();
}

void MarcaLotesLinha(TF_CertificadoInspecao& f, const std::string& tagSelect, const std::string& tagUpdate)
{
    MarcacaoPorLinha(tagSelect, tagUpdate).marca(f);
}

void MarcaLotesSelecao(TF_CertificadoInspecao& f, const std::string& tagSelect)
{
    const std::string tipo = TipoDocumento(f);
    db::Query q("Data_Base");
    q.setSql(BlocoMarcacaoLotes(false, tagSelect));
    q.paramByName("TIPO_DOCUMENTO").setAsString(tipo);
    q.paramByName("NUMERO_DOCUMENTO").setAsInteger(f.vNumeroDocumento);
    q.execSql();
}

} // namespace kovra::printing
