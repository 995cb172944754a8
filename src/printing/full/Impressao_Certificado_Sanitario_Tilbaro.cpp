// Sanitary certificate of the Tilbaro plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Describes the Tilbaro form for the shared page routine: two layouts with their own item areas
// and data blocks, and a sender, origin rule and page format common to both.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 20;
    c.capacidade = 16;
    c.colDescricao = 8, c.colPeso = 80, c.colQuantidade = 103, c.colNatureza = 122, c.colObservacao = 8;
    c.bloco({{37, 30},  {37, 60},  {37, 80}, {37, 103}, {37, 122}, {40, 37},  {40, 106},
             {41, 37},  {41, 110}, {43, 49}, {43, 110}, {44, 36},  {44, 106}, {44, 49},
             {45, 106}, {47, 88},  {53, 64}, {53, 101}, {53, 115}, {53, 150}});
    // The inedible layout keeps the default, so there the issue date stands in every block
    // whatever the company's setting.
    c.dataSemDadosEmpresa = DataSemDadosEmpresa::HojeNasQuebras;
    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 24;
    i.capacidade = 11;
    i.colDescricao = 8, i.colPeso = 78, i.colQuantidade = 100, i.colNatureza = 119, i.colObservacao = 8;
    i.bloco({{36, 30},  {36, 60},  {36, 78}, {36, 100}, {39, 120}, {39, 37},  {39, 106},
             {41, 37},  {41, 106}, {43, 49}, {43, 106}, {45, 36},  {45, 106}, {45, 49},
             {47, 110}, {50, 88},  {53, 52}, {53, 86},  {53, 105}, {53, 140}});

    m.campoPlacas = "PLACA_VEICULO";
    m.tagSelect = "/*PRG# 8165*/";
    m.memoAparado = false;
    // CheckBox2 still wins: when it is checked, edtRemetente is printed instead of this text.
    m.remetenteFixo = "FRIGORIFICO TILBARO LTDA";
    m.origemComEdtSIF = false;
    // Its own 155-column page, set once the product-class query found the products.
    m.formato = {57, 155, textprint::Lpp::Oito, textprint::Fonte::S20cpp, false};
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Tilbaro(TF_CertificadoInspecao* f)
{
    // Built on the first call and kept; if modelo() throws, nothing is stored and the next call
    // builds it again.
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
