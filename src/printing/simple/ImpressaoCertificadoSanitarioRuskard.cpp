// Sanitary certificate of the Ruskard plant, simple layout: ten items from line 14, no city.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// First row on the caller's line (24 on a full page), then the line moves down once (where a
// page break's "CONTINUA..." goes).
void ImprimeRodape(EstadoSimples& e)
{
    const int b = e.linhaAtual;
    e.imprime(b, 20, fonte::notas(e));
    e.imprime(b, 54, fonte::serie(e));
    e.imprime(b, 78, fonte::peso(e.somaPeso));
    e.imprime(b, 95, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 111, fonte::graus(e));
    ++e.linhaAtual;
    e.imprime(b + 2, 25, fonte::pontoEmbarque(e));
    e.imprime(b + 2, 93, fonte::remetente(e, e.remetente));
    e.imprime(b + 3, 24, fonte::marca(e));
    e.imprime(b + 3, 94, fonte::consignatario(e));
    e.imprime(b + 4, 28, fonte::origem(e));
    e.imprime(b + 4, 93, fonte::embarcador(e, e.embarcador));
    e.imprime(b + 5, 25, fonte::veiculo(e));
    e.imprime(b + 5, 92, fonte::destino(e));
    ImprimeHoraLacre(e, b + 6, 29);
    e.imprime(b + 6, 93, e.campo("NUMERO_LACRE"));
    ImprimeVias(e, b + 7, 61, false);
    ImprimeData(e, e.dataEmissao, b + 9, 95, 105, 134, false);
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.tagProdutos = "/*PRG#8936*/";
    m.area = {14, 10, 5, 78, 95, 111, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    m.colContinua = 125;
    m.juncao = JuncaoObservacao::ComEspaco;
    m.larguraObservacao = 132;
    m.colObservacao = 5;
    m.rodape = ImprimeRodape;
    return m;
}

} // namespace

void ImpressaoCertificadoSanitarioRuskard(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
