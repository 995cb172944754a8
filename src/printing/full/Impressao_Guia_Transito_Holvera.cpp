// Transit guide of the Holvera plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

ModeloCompleto modelo()
{
    ModeloCompleto m;
    // One geometry for both layouts.
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 17;
    c.capacidade = 14;
    c.colDescricao = 1, c.colPeso = 68, c.colQuantidade = 86, c.colNatureza = 108, c.colObservacao = 1;
    c.bloco({{33, 18}, {33, 41}, {33, 68}, {33, 86}, {33, 115}, {36, 22}, {36, 83}, {38, 22}, {38, 83}, {40, 32},
             {40, 83}, {42, 25}, {42, 83}, {44, 42}, {44, 83},  {46, 81}, {49, 33}, {49, 73}, {49, 83}, {49, 123}});
    m.naoComestivel = c;

    m.marcaPorLinha = false;
    m.larguraObservacao = 131;
    // Its own 136-column page, set before anything else (it stays when nothing prints).
    m.formato = {48, 136, textprint::Lpp::Oito, textprint::Fonte::S17cpp, true};
    return m;
}

} // namespace

void Impressao_Guia_Transito_Holvera(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
