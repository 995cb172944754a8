// Transit guide of the Kestoval plant, simple layout: ten items from line 15, no city.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// Moves the caller's line down once; the block starts there (line 26 on a full page).
void ImprimeRodape(EstadoSimples& e)
{
    const int b = ++e.linhaAtual;
    e.imprime(b, 20, fonte::notas(e));
    e.imprime(b, 53, fonte::serie(e));
    e.imprime(b, 77, fonte::peso(e.somaPeso));
    e.imprime(b, 97, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 114, fonte::graus(e));
    e.imprime(b + 2, 34, fonte::pontoEmbarque(e));
    e.imprime(b + 3, 34, fonte::marca(e));
    e.imprime(b + 4, 34, fonte::origem(e));
    e.imprime(b + 5, 34, fonte::veiculo(e));
    ImprimeHoraLacre(e, b + 6, 34);
    e.imprime(b + 6, 90, e.campo("NUMERO_LACRE"));
    e.imprime(b + 2, 90, fonte::remetente(e, e.campo("REMETENTE")));
    e.imprime(b + 3, 90, fonte::consignatario(e));
    ReabreSIF(e.f);
    e.imprime(b + 4, 90, fonte::embarcador(e, e.campo("EMBARCADOR")));
    e.imprime(b + 5, 90, fonte::destino(e));
    ImprimeVias(e, b + 8, 70, true);
    ImprimeData(e, e.dataEmissao, b + 10, 95, 108, 131, false);
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.tagProdutos = "/*PRG#8637*/";
    m.area = {15, 10, 5, 77, 97, 114, 9};
    m.valores = ValoresIniciais::DoRelatorio;
    m.colContinua = 125;
    m.juncao = JuncaoObservacao::SemSeparador;
    m.larguraObservacao = 132;
    m.colObservacao = 5;
    m.rodape = ImprimeRodape;
    return m;
}

} // namespace

void ImpressaoGuiaTransitoKestoval(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
