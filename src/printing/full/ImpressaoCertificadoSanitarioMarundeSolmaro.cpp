// Sanitary certificate of the MarundeSolmaro plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Builds the form description that the print function below hands to ImprimeModeloCompleto: a
// single page geometry used for both layouts, plus the tags and the issue-date switch.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    // The inedible layout prints the edible page.
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 16;
    c.capacidade = 18;
    c.colDescricao = 8, c.colPeso = 80, c.colQuantidade = 103, c.colNatureza = 122, c.colObservacao = 8;
    // Each pair is line, then column, and only its place in the list tells one field from another;
    // the third and fourth, at columns 80 and 103, line up under colPeso and colQuantidade.
    c.bloco({{35, 30},  {35, 60},  {35, 80}, {35, 103}, {35, 122}, {37, 37},  {37, 106},
             {39, 37},  {39, 106}, {41, 49}, {41, 106}, {43, 36},  {43, 106}, {45, 49},
             {45, 106}, {47, 99},  {50, 64}, {50, 101}, {50, 115}, {50, 150}});
    m.naoComestivel = c;

    m.dataEmissaoDoRelatorio = false;
    m.tagSelect = "/*PRG# 8274*/";
    m.tagUpdate = "/*PRG# 8274*/";
    return m;
}

} // namespace

void ImpressaoCertificadoSanitarioMarundeSolmaro(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
