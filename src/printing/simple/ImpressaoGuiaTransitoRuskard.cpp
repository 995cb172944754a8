// Transit guide of the Ruskard plant, simple layout: the normal form (nine items from line 15)
// or the alternative one (twelve from line 16), by the window's vLayoutAlternativo.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// Both blocks move the caller's line down once, print their first row there, move it once more
// (where a page break's "CONTINUA..." goes) and place the other rows from that line.
void ImprimeRodape(EstadoSimples& e)
{
    // On a full page the line arrives as 24 (15 + 9), so this row is 25, c is 26 and the city and
    // date stand on 35. The increments do not reach the next page, because a page break resets the
    // line after the block.
    const int b = ++e.linhaAtual;
    e.imprime(b, 25, fonte::notas(e));
    e.imprime(b, 57, fonte::serie(e));
    e.imprime(b, 70, fonte::peso(e.somaPeso));
    e.imprime(b, 90, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 110, fonte::graus(e));
    const int c = ++e.linhaAtual;
    e.imprime(c + 1, 32, fonte::pontoEmbarque(e));
    e.imprime(c + 1, 92, fonte::remetente(e, e.remetente));
    e.imprime(c + 2, 30, fonte::marca(e));
    e.imprime(c + 2, 97, fonte::consignatario(e));
    e.imprime(c + 3, 37, fonte::origem(e));
    // This row falls back to the report's EMBARCADOR, while the one beside "RODOVIARIO" prints
    // e.embarcador, which prefers edit_embarcador when that is filled. The two can therefore
    // differ.
    e.imprime(c + 3, 95, fonte::embarcador(e, e.campo("EMBARCADOR")));
    e.imprime(c + 4, 30, "RODOVIARIO");
    e.imprime(c + 4, 55, e.embarcador);
    e.imprime(c + 4, 90, fonte::destino(e));
    ImprimeHoraLacre(e, c + 5, 39);
    e.imprime(c + 5, 92, e.campo("NUMERO_LACRE"));
    ImprimeVias(e, c + 7, 78, false);
    // The comma is added before aligning, so it ends the 24-character field and stays next to the
    // date.
    e.imprime(c + 9, 50, AlinhaDireita(e.campo("CIDADE") + ",", 24), textprint::Estilo::Normal10);
    ImprimeData(e, e.dataEmissao, c + 9, 95, 108, 134, false);
}

void ImprimeRodapeAlternativo(EstadoSimples& e)
{
    // With twelve lines from 16 a full page arrives as 28: the first row is 29, c is 30, the
    // paired rows fall on 31 to 39 in steps of two, and the city and date on 49.
    const int b = ++e.linhaAtual;
    e.imprime(b, 32, fonte::notas(e));
    e.imprime(b, 63, fonte::serie(e));
    e.imprime(b, 70, fonte::peso(e.somaPeso));
    e.imprime(b, 90, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 114, fonte::graus(e));
    const int c = ++e.linhaAtual;
    e.imprime(c + 1, 27, fonte::pontoEmbarque(e));
    e.imprime(c + 1, 98, fonte::remetente(e, e.remetente));
    e.imprime(c + 3, 26, fonte::marca(e));
    e.imprime(c + 3, 103, fonte::consignatario(e));
    e.imprime(c + 5, 35, fonte::origem(e));
    e.imprime(c + 5, 102, fonte::embarcador(e, e.embarcador));
    e.imprime(c + 7, 28, fonte::veiculo(e));
    e.imprime(c + 7, 97, fonte::destino(e));
    ImprimeHoraLacre(e, c + 9, 36);
    e.imprime(c + 9, 100, e.campo("NUMERO_LACRE"));
    ImprimeVias(e, c + 11, 75, false);
    e.imprime(c + 19, 50, AlinhaDireita(e.campo("CIDADE") + ",", 24), textprint::Estilo::Normal10);
    ImprimeData(e, e.dataEmissao, c + 19, 92, 103, 134, false);
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.area = {15, 9, 8, 70, 90, 110, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    m.colContinua = 125;
    m.juncao = JuncaoObservacao::SemSeparador;
    m.larguraObservacao = 128;
    m.colObservacao = 8;
    // Changes the copy of the area held by this print, not the shared static model, so the next
    // print starts again from the normal form. Column 114 keeps the item's NATUREZA_VOLUME above
    // the degrees of the alternative block.
    m.configura = [](EstadoSimples& e) {
        if (e.f.vLayoutAlternativo != 0) {
            e.area.linhaInicial = 16;
            e.area.itensPorPagina = 12;
            e.area.colNatureza = 114;
        }
    };
    // Must test the same flag as configura: a block paired with the other form's area would start
    // from a different full-page line and miss its rows.
    m.rodape = [](EstadoSimples& e) {
        if (e.f.vLayoutAlternativo != 0)
            ImprimeRodapeAlternativo(e);
        else
            ImprimeRodape(e);
    };
    return m;
}

} // namespace

void ImpressaoGuiaTransitoRuskard(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
