// Transit guide of the Grenvik plant: nine items from line 13 and the window's Grenvik guide
// block (or the GRENVIK brand block).
#include "printing/shared/ModeloRodapeCompartilhado.h"
#include "printing/shared/procedures.h"

namespace kovra::printing {

void Impressao_Guia_Transito_Grenvik(TF_CertificadoInspecao* f)
{
    if (!f)
        throw std::invalid_argument("no certificate window");
    GuiaRodapeCompartilhado g;
    g.linhaInicial = 13;
    g.itensPorPagina = 9;
    g.colDescricao = 10, g.colPeso = 71, g.colQuantidade = 92, g.colNatureza = 108;
    g.consignatario = ConsignatarioInicial::Edicao;
    g.rodape = [](TF_CertificadoInspecao& w) {
        ImprimeRodapeGuiaEscolhido(w, &TF_CertificadoInspecao::ImprimeRodapeGuiaGrenvik);
    };
    ImprimeGuiaRodapeCompartilhado(*f, g);
}

} // namespace kovra::printing
