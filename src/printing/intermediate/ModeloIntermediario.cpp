/*
 * Drives one print from the callbacks of a ModeloIntermediario: items, separator, observation and
 * data block, in that order. The steps share one EstadoIntermediario, whose linhaAtual moves down
 * the page and whose sums cover the current page. Items, separator and observation pieces first
 * ask quebraSeCheia, which breaks the page after ten used lines.
 */
#include "printing/intermediate/ModeloIntermediario.h"

#include "printing/print_routines.h"

#include <stdexcept>

namespace kovra::printing {

std::string EstadoIntermediario::campo(const char* nome)
{
    db::Field& c = f.Q_Relatorio.fieldByName(nome);
    return f.Q_Relatorio.isEmpty() ? std::string() : c.asString();
}

std::string ObservacaoIntermediaria(TF_CertificadoInspecao& f)
{
    const std::string pedido =
        f.Q_Pedidos.isEmpty() ? std::string() : f.Q_Pedidos.fieldByName("OBSERVACAO_CERTIFICADO").asString();
    return Apara(f.Memo1.Text + " " + pedido);
}

void ImprimeModeloIntermediario(TF_CertificadoInspecao* janela, const ModeloIntermediario& m)
{
    if (!janela)
        throw std::invalid_argument("no certificate window");
    TF_CertificadoInspecao& f = *janela;
    EstadoIntermediario e(f);
    e.linhaInicial = e.linhaAtual = m.linhaInicial;
    auto quebra = [&] {
        // The data block goes first, as it needs the page's sums and must land before NovaPagina.
        m.rodape(e);
        e.linhaAtual = e.linhaInicial;
        m.continua(e);
        f.RDprint1.NovaPagina();
        e.somaQuantidade = e.somaPeso = 0.0;
    };
    auto quebraSeCheia = [&] {
        if (e.cheia())
            quebra();
    };

    db::Query& r = f.Q_Relatorio;
    r.first();
    RecusaSemProdutos(r);
    m.prepara(e);
    const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
    while (!r.eof()) {
        quebraSeCheia();
        m.item(e);
        e.somaQuantidade += r.isEmpty() ? 0.0 : r.fieldByName("QUANTIDADE").asFloat();
        e.somaPeso += r.isEmpty() ? 0.0 : r.fieldByName("PESO").asFloat();
        r.next();
        // Kept before the advance, as continua needs the last item's line after quebra has reset
        // linhaAtual.
        e.ultimaLinha = e.linhaAtual;
        ++e.linhaAtual;
        f.VerificaDiversos(metodo, r.fieldByName("CONSIGNATARIO"), r.fieldByName("DESTINO"));
    }
    if (m.temSeparador(e)) {
        quebraSeCheia();
        // After a break the separator would only head a new page, so it is dropped.
        if (e.linhaAtual != e.linhaInicial) {
            m.separador(e);
            ++e.linhaAtual;
        }
    }
    m.observacao(e, quebraSeCheia);
    if (m.antesDoBloco)
        m.antesDoBloco(e);
    m.rodape(e);
}

} // namespace kovra::printing
