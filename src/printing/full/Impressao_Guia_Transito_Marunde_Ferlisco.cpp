// Transit guide of the Marunde_Ferlisco plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Describes the Marunde_Ferlisco guide for the shared page routine, with both layouts written out
// in full so that either can change alone.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    // One geometry for both layouts; only the plates move.
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 17;
    c.capacidade = 12;
    c.colDescricao = 8, c.colPeso = 85, c.colQuantidade = 106, c.colNatureza = 130, c.colObservacao = 8;
    c.bloco({{29, 30},  {29, 60},  {29, 85}, {29, 106}, {29, 132}, {33, 37},  {33, 107},
             {35, 37},  {35, 107}, {37, 40}, {37, 107}, {39, 34},  {39, 107}, {41, 49},
             {41, 107}, {43, 85},  {47, 64}, {47, 101}, {47, 117}, {47, 150}});
    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 17;
    i.capacidade = 12;
    i.colDescricao = 8, i.colPeso = 85, i.colQuantidade = 106, i.colNatureza = 130, i.colObservacao = 8;
    i.bloco({{29, 30},  {29, 60},  {29, 85}, {29, 106}, {29, 132}, {33, 37},  {33, 107},
             {35, 37},  {35, 107}, {37, 40}, {37, 107}, {39, 37},  {39, 107}, {41, 49},
             {41, 107}, {43, 85},  {47, 64}, {47, 101}, {47, 117}, {47, 150}});

    m.marcaPorLinha = false;
    // A date in edit_data_emissao still comes first; DATA_EMISSAO is not read at all.
    m.dataEmissaoDoRelatorio = false;
    m.campoPlacas = "PLACA_VEICULO";
    return m;
}

} // namespace

void Impressao_Guia_Transito_Marunde_Ferlisco(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
