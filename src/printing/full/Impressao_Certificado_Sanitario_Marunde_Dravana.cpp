// Sanitary certificate of the Marunde_Dravana plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

ModeloCompleto modelo()
{
    ModeloCompleto m;
    // One geometry for both layouts; the degrees and the city move, and some blocks print the
    // report's consignee, destination or seal number at column 115.
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 20;
    c.capacidade = 16;
    c.colDescricao = 8, c.colPeso = 77, c.colQuantidade = 100, c.colNatureza = 130, c.colObservacao = 8;
    c.bloco({{38, 30},  {38, 60},  {38, 77}, {38, 100}, {38, 132}, {40, 37},  {40, 110},
             {42, 37},  {42, 112}, {44, 40}, {44, 112}, {46, 34},  {46, 112}, {48, 49},
             {48, 112}, {50, 90},  {53, 64}, {53, 101}, {53, 117}, {53, 150}});
    c.colunasFinal.destino = 115;
    c.colunasFinal.numeroLacre = 115;
    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 20;
    i.capacidade = 16;
    i.colDescricao = 8, i.colPeso = 77, i.colQuantidade = 100, i.colNatureza = 130, i.colObservacao = 8;
    i.bloco({{38, 30},  {38, 60},  {38, 77}, {38, 100}, {38, 130}, {40, 37},  {40, 110},
             {42, 37},  {42, 112}, {44, 40}, {44, 112}, {46, 34},  {46, 112}, {48, 49},
             {48, 112}, {50, 90},  {53, 62}, {53, 101}, {53, 117}, {53, 150}});
    i.colunasFinal.consignatario = 115;
    i.colunasQuebraItens.numeroLacre = 115;

    m.dataEmissaoDoRelatorio = false;
    m.tagSelect = "/*PRG# 6111*/";
    m.horaLacreZero = "XXXXXX";
    m.anoDoisDigitos = true;
    m.larguraConsignatario = 36;
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Marunde_Dravana(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
