// Sanitary certificate of the Stelvane plant, simple layout: eleven items from line 12; the
// consignee is cut to 34 characters, also the one stored on the window.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

constexpr std::size_t kConsignatario = 34;

// Moves the caller's line down, prints the first row there (24 on a full page), moves it once
// more (where a page break's "CONTINUA..." goes) and places the rest from the first row.
void ImprimeRodape(EstadoSimples& e)
{
    const int b = ++e.linhaAtual;
    e.imprime(b, 25, fonte::notas(e));
    e.imprime(b, 55, fonte::serie(e));
    e.imprime(b, 75, fonte::peso(e.somaPeso));
    e.imprime(b, 95, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 120, fonte::graus(e));
    ++e.linhaAtual;
    e.imprime(b + 2, 25, fonte::pontoEmbarque(e));
    e.imprime(b + 2, 87, fonte::remetente(e, e.remetente));
    e.imprime(b + 3, 23, fonte::marca(e));
    e.imprime(b + 3, 89, fonte::consignatario(e, kConsignatario));
    e.imprime(b + 4, 32, fonte::origem(e));
    e.imprime(b + 4, 88, fonte::embarcador(e, e.embarcador));
    e.imprime(b + 5, 25, fonte::veiculo(e));
    e.imprime(b + 5, 84, fonte::destino(e));
    ImprimeHoraLacre(e, b + 6, 32);
    e.imprime(b + 6, 87, e.campo("NUMERO_LACRE"));
    ImprimeVias(e, b + 7, 64, false);
    ImprimeData(e, e.dataEmissao, b + 10, 87, 95, 132, false);
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.tagProdutos = "/*PRG#8992*/";
    m.area = {12, 11, 7, 75, 95, 120, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    m.corteConsignatario = kConsignatario;
    m.colContinua = 125;
    m.juncao = JuncaoObservacao::ComEspaco;
    m.larguraObservacao = 130;
    m.colObservacao = 7;
    m.rodape = ImprimeRodape;
    return m;
}

} // namespace

void ImpressaoCertificadoSanitarioStelvane(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
