// Transit guide of the Jastrel plant, simple layout: as its certificate with 21 items a page, the
// quantity nine wide and "CONTINUA..." on the line after the last item.
#include "printing/simple/ModeloSimples.h"
#include "printing/simple/procedures.h"

namespace kovra::printing {

namespace {

ModeloSimples modelo()
{
    ModeloSimples m;
    m.area = {15, 22, 7, 93, 113, 130, 9};
    m.valores = ValoresIniciais::ComEdicoes;
    m.colContinua = 135;
    m.juncao = JuncaoObservacao::SoMemo;
    m.larguraObservacao = 150;
    m.colObservacao = 7;
    m.linhaValidade = true;
    m.itensNoLaco = 21;
    m.rodape = [](EstadoSimples& e) { ImprimeRodapeJastrel(e, true); };
    return m;
}

} // namespace

void ImpressaoGuiaTransitoJastrel(TF_CertificadoInspecao* f)
{
    static const ModeloSimples m = modelo();
    ImprimeModeloSimples(f, m);
}

} // namespace kovra::printing
