#include "printing/lot_marking.h"

namespace kovra::printing {

std::string TipoDocumento(const TF_CertificadoInspecao& f) { return f.AdrockRadioGroup1.ItemIndex == 0 ? "G" : "C"; }

namespace {
db::Query& comBloco(db::Query& q, const std::string& tagSelect, const std::string& tagUpdate)
{
    q.setSql(BlocoMarcacaoLotesLinhas(tagSelect, tagUpdate));
    return q;
}
} // namespace

// The block's text stays as it is for the whole print, so do its parameters.
MarcacaoPorLinha::MarcacaoPorLinha(const std::string& tagSelect, const std::string& tagUpdate)
    : q_(db::kDataBase), parLinhas_(comBloco(q_, tagSelect, tagUpdate).paramByName("LINHAS")),
      parTipo_(q_.paramByName("TIPO_DOCUMENTO")), parNumero_(q_.paramByName("NUMERO_DOCUMENTO"))
{}

void MarcacaoPorLinha::marca(TF_CertificadoInspecao& f)
{
    // An empty report has no row to mark. The report's columns are looked up on the first row
    // (the report stays open for the whole print, so do its fields).
    if (f.Q_Relatorio.isEmpty())
        return;
    if (!pedido_)
        pedido_ = &f.Q_Relatorio.fieldByName("SEQUENCIAL_PEDIDO");
    if (!produto_)
        produto_ = &f.Q_Relatorio.fieldByName("SEQUENCIAL_PRODUTO");
    const std::int64_t pedido = pedido_->asInteger();
    const std::int64_t produto = produto_->asInteger();
    if (!tomadas_.insert({pedido, produto}).second)
        return;
    const std::string linha = std::to_string(pedido) + ":" + std::to_string(produto) + " ";
    if (linhas_.size() + linha.size() > kMaximoLinhasMarcacao) {
        conclui(f);
        tomadas_.insert({pedido, produto});
    }
    linhas_ += linha;
}

void MarcacaoPorLinha::conclui(TF_CertificadoInspecao& f)
{
    if (linhas_.size() > 1) {
        parLinhas_.setAsString(linhas_);
        parTipo_.setAsString(TipoDocumento(f));
        parNumero_.setAsInteger(f.vNumeroDocumento);
        q_.execSql();
    }
    linhas_ = " ";
    tomadas_.clear();
}

} // namespace kovra::printing
