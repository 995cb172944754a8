// Sanitary certificate of the Nuvrale plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Describes the Nuvrale form once and hands it to the shared page routine, which picks one of the
// two layouts by product class at print time and takes each line and column from it.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 18;
    c.capacidade = 16;
    c.colDescricao = 12, c.colPeso = 84, c.colQuantidade = 107, c.colNatureza = 126, c.colObservacao = 12;
    c.bloco({{35, 34},  {35, 64},  {35, 84}, {35, 107}, {35, 126}, {37, 41},  {37, 110},
             {39, 41},  {39, 110}, {41, 53}, {41, 110}, {43, 40},  {43, 110}, {45, 53},
             {45, 110}, {47, 103}, {49, 57}, {49, 96},  {49, 112}, {49, 146}});
    // With IMPRIME_DADOS_CERTIFICADO other than 1, the day of printing replaces even a date typed
    // in edit_data_emissao.
    c.dataSemDadosEmpresa = DataSemDadosEmpresa::Hoje;
    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 18;
    i.capacidade = 14;
    i.colDescricao = 12, i.colPeso = 82, i.colQuantidade = 104, i.colNatureza = 123, i.colObservacao = 12;
    i.bloco({{34, 34},  {34, 64},  {34, 82}, {34, 104}, {34, 124}, {36, 41},  {36, 110},
             {38, 41},  {38, 110}, {40, 53}, {40, 110}, {42, 40},  {42, 110}, {45, 53},
             {45, 110}, {47, 99},  {49, 66}, {49, 105}, {49, 119}, {49, 154}});
    i.dataSemDadosEmpresa = DataSemDadosEmpresa::Hoje;
    // The shipper of the inedible certificate by the company of the first row.
    i.embarcadorPorEmpresa = {{2, "FRIGORIFICO MARUNDE S/A"}, {6, "IND. COM. ALIM. CORVANEL LTDA"}};

    m.tagSelect = "/*PRG# 8159*/";
    // A memo "A " joined to "B" gives four characters instead of three, which can reserve one more
    // observation line.
    m.memoAparado = false;
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Nuvrale(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
