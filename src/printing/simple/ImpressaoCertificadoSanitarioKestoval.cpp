// Sanitary certificate of the Kestoval plant, simple layout: the edible form (ten items from
// line 15, amounts four columns to the left, loading point, brand, origin, vehicle, copies and
// city) or the inedible one (twelve items from line 12), by the shipment's product class.
#include "printing/print_routines.h"
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

// The data block starts on line 25 in both forms: the inedible one moves the line down first.
void ImprimeRodape(EstadoSimples& e)
{
    const bool comestivel = e.comestivel == 1;
    if (!comestivel)
        ++e.linhaAtual;
    const int b = e.linhaAtual;
    const int s = e.deslocamento;
    e.imprime(b, 22, fonte::notas(e));
    e.imprime(b, 55, fonte::serie(e));
    e.imprime(b, 76 + s, fonte::peso(e.somaPeso));
    e.imprime(b, 96 + s, fonte::quantidade(e.somaQuantidade, 3, 9));
    e.imprime(b, 113 + s, fonte::graus(e));
    if (comestivel) {
        e.imprime(b + 2, 33, fonte::pontoEmbarque(e));
        e.imprime(b + 3, 33, fonte::marca(e));
        e.imprime(b + 4, 33, fonte::origem(e));
        e.imprime(b + 5, 33, fonte::veiculo(e));
    }
    ImprimeHoraLacre(e, b + 6, 33);
    e.imprime(b + 6, 89, e.campo("NUMERO_LACRE"));
    e.imprime(b + 2, 89, fonte::remetente(e, e.campo("REMETENTE")));
    e.imprime(b + 3, 89, fonte::consignatario(e));
    ReabreSIF(e.f);
    e.imprime(b + 4, 89, fonte::embarcador(e, e.campo("EMBARCADOR")));
    e.imprime(b + 5, 89, fonte::destino(e));
    if (comestivel) {
        ImprimeVias(e, b + 8, 71, true);
        const std::string cidade =
            e.f.Q_Empresa.isEmpty() ? std::string() : e.f.Q_Empresa.fieldByName("CIDADE").asString();
        e.imprime(b + 10, 62, AlinhaDireita(cidade + ",", 30));
    }
    ImprimeData(e, e.dataEmissao, b + 10, comestivel ? 94 : 75, comestivel ? 107 : 103, comestivel ? 130 : 121, false);
}

ModeloSimples modelo()
{
    ModeloSimples m;
    m.tagProdutos = "/*PRG#8641*/";
    m.formaPorClasse = true;
    m.area = {12, 12, 4, 76, 96, 113, 9};
    m.valores = ValoresIniciais::DoRelatorio;
    m.colContinua = 124;
    m.juncao = JuncaoObservacao::SemSeparador;
    m.larguraObservacao = 132;
    m.colObservacao = 4;
    m.configura = [](EstadoSimples& e) {
        if (e.comestivel == 1) {
            e.area.linhaInicial = 15;
            e.area.itensPorPagina = 10;
            e.deslocamento = -4;
        }
    };
    m.rodape = ImprimeRodape;
    return m;
}

} // namespace

void ImpressaoCertificadoSanitarioKestoval(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
