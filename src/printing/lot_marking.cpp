#include "printing/lot_marking.h"

namespace kovra::printing {

std::string TipoDocumento(const TF_CertificadoInspecao& f) { return f.AdrockRadioGroup1.ItemIndex == 0 ? "G" : "C"; }

namespace {
db::Query& comBloco(db::Query& q, const std::string& tagSelect, const std::string& tagUpdate)
{
    q.setSql(BlocoMarcacaoLotes(true, tagSelect, tagUpdate));
    return q;
}
} // namespace

// The block's text and parameters stay as they are for the whole print, so do the parameters.
MarcacaoPorLinha::MarcacaoPorLinha(const std::string& tagSelect, const std::string& tagUpdate)
    : q_(db::kDataBase), parPedido_(comBloco(q_, tagSelect, tagUpdate).paramByName("SEQUENCIAL_PEDIDO")),
      parProduto_(q_.paramByName("SEQUENCIAL_PRODUTO")), parTipo_(q_.paramByName("TIPO_DOCUMENTO")),
      parNumero_(q_.paramByName("NUMERO_DOCUMENTO"))
{}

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

} // namespace kovra::printing
