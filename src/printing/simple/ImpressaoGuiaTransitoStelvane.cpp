// Transit guide of the Stelvane plant, simple layout: twelve items from line 12. Its normal and
// alternative data blocks print the same page.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// Leaves the caller's line where it is: the first row and a page break's "CONTINUA..." share
// it (24 on a full page). The brand stands at column 30 from the transfer edit, 34 from MARCA.
void ImprimeRodape(EstadoSimples& e)
{
    const int b = e.linhaAtual;
    e.imprime(b, 33, fonte::notas(e));
    e.imprime(b, 64, fonte::serie(e));
    e.imprime(b, 75, fonte::peso(e.somaPeso));
    e.imprime(b, 95, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 119, fonte::graus(e));
    e.imprime(b + 1, 36, fonte::pontoEmbarque(e));
    e.imprime(b + 1, 100, fonte::remetente(e, e.remetente));
    e.imprime(b + 2, e.f.CheckBox2.Checked ? 30 : 34, fonte::marca(e));
    e.imprime(b + 2, 104, fonte::consignatario(e, 34));
    e.imprime(b + 3, 44, fonte::origem(e));
    e.imprime(b + 3, 102, fonte::embarcador(e, e.embarcador));
    e.imprime(b + 4, 36, fonte::veiculo(e));
    e.imprime(b + 4, 97, fonte::destino(e));
    ImprimeHoraLacre(e, b + 5, 45);
    e.imprime(b + 5, 101, e.campo("NUMERO_LACRE"));
    ImprimeVias(e, b + 6, 87, false);
    e.imprime(b + 9, 38, AlinhaDireita(e.campo("CIDADE") + ",", 24), textprint::Estilo::Normal10);
    ImprimeData(e, e.dataEmissao, b + 9, 84, 95, 132, false);
}

void ImprimeRodapeAlternativo(EstadoSimples& e) { ImprimeRodape(e); }

ModeloSimples modelo()
{
    ModeloSimples m;
    m.area = {12, 12, 13, 75, 95, 119, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    m.colContinua = 125;
    m.juncao = JuncaoObservacao::SemSeparador;
    m.larguraObservacao = 125;
    m.colObservacao = 13;
    m.rodape = [](EstadoSimples& e) {
        if (e.f.vLayoutAlternativo != 0)
            ImprimeRodapeAlternativo(e);
        else
            ImprimeRodape(e);
    };
    return m;
}

} // namespace

void ImpressaoGuiaTransitoStelvane(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
