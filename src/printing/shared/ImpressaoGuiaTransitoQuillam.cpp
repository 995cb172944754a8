// Transit guide of the Quillam plant: twelve items from line 11 and the window's Quillam guide
// block, or eleven and the GRENVIK brand block, whose first line (22) would print over a twelfth.
#include "printing/shared/ModeloRodapeCompartilhado.h"
#include "printing/shared/procedures.h"

namespace kovra::printing {

void ImpressaoGuiaTransitoQuillam(TF_CertificadoInspecao* f)
{
    if (!f)
        throw std::invalid_argument("no certificate window");
    GuiaRodapeCompartilhado g;
    g.linhaInicial = 11;
    g.itensPorPagina = UsaRodapeGuiaMarcaGrenvik(*f) ? 11 : 12;
    g.colDescricao = 10, g.colPeso = 68, g.colQuantidade = 92, g.colNatureza = 108;
    g.rodape = [](TF_CertificadoInspecao& w) {
        ImprimeRodapeGuiaEscolhido(w, &TF_CertificadoInspecao::ImprimeRodapeGuiaQuillam);
    };
    ImprimeGuiaRodapeCompartilhado(*f, g);
}

} // namespace kovra::printing
