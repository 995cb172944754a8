// Transit guide of the MarundeSolmaro plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Describes the guide's page, switches and tags for ImprimeModeloCompleto, which receives them
// from the print function below; the anonymous namespace keeps this modelo() apart from the
// same-named functions of other forms.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    // One geometry for both layouts.
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 16;
    c.capacidade = 18;
    c.colDescricao = 8, c.colPeso = 80, c.colQuantidade = 103, c.colNatureza = 122, c.colObservacao = 8;
    c.bloco({{35, 30},  {35, 60},  {35, 80}, {35, 103}, {35, 122}, {37, 37},  {37, 106},
             {39, 37},  {39, 106}, {41, 49}, {41, 106}, {43, 36},  {43, 106}, {45, 49},
             {45, 106}, {47, 99},  {50, 64}, {50, 101}, {50, 115}, {50, 150}});
    // The copy has to come after the last assignment to c: c refers to comestivel alone, so a
    // later change would not reach naoComestivel.
    m.naoComestivel = c;

    m.marcaPorLinha = false;
    m.dataEmissaoDoRelatorio = false;
    m.tagClasse = "/*PRG# 8273*/";
    m.tagSelect = "/*PRG# 8273*/";
    m.tagUpdate = "/*PRG# 8273*/";
    return m;
}

} // namespace

void ImpressaoGuiaTransitoMarundeSolmaro(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
