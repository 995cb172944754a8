// Sanitary certificate of the Marunde plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

// Builds the certificate's form description with a separate geometry for each of the two layouts,
// which the print function below passes to ImprimeModeloCompleto. Both geometries are filled in
// place through references into the returned object.
ModeloCompleto modelo()
{
    ModeloCompleto m;
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 16;
    c.capacidade = 18;
    c.colDescricao = 8, c.colPeso = 80, c.colQuantidade = 103, c.colNatureza = 122, c.colObservacao = 8;
    c.notas = {35, 30}, c.serie = {35, 60}, c.totalPeso = {35, 80}, c.totalQuantidade = {35, 103}, c.graus = {35, 122};
    c.pontoEmbarque = {37, 37}, c.remetente = {37, 106};
    c.marca = {39, 37}, c.consignatario = {39, 106};
    c.estabelecimentoOrigem = {41, 49}, c.embarcador = {41, 106};
    c.placas = {43, 36}, c.destino = {43, 106};
    c.horaLacre = {45, 49}, c.numeroLacre = {45, 106};
    c.vias = {47, 99};
    c.cidade = {50, 64}, c.dia = {50, 101}, c.mes = {50, 115}, c.ano = {50, 150};

    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 19;
    // Here the same sum is 19 + 14 - 1 = 32, just clear of block row 34, so the start line and the
    // capacity have to change together.
    i.capacidade = 14;
    i.colDescricao = 8, i.colPeso = 78, i.colQuantidade = 100, i.colNatureza = 119, i.colObservacao = 8;
    i.notas = {34, 30}, i.serie = {34, 60}, i.totalPeso = {34, 78}, i.totalQuantidade = {34, 100}, i.graus = {34, 120};
    i.pontoEmbarque = {36, 37}, i.remetente = {36, 106};
    i.marca = {38, 37}, i.consignatario = {38, 106};
    i.estabelecimentoOrigem = {40, 49}, i.embarcador = {40, 106};
    i.placas = {42, 36}, i.destino = {42, 106};
    i.horaLacre = {45, 49}, i.numeroLacre = {45, 106};
    i.vias = {47, 95};
    i.cidade = {49, 62}, i.dia = {49, 101}, i.mes = {49, 115}, i.ano = {49, 150};

    m.marcaPorLinha = true;
    m.dataEmissaoDoRelatorio = true;
    m.tagSelect = "/*PRG# 6111*/";
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Marunde(TF_CertificadoInspecao* f)
{
    // Built on the first call and reused by later ones, so nothing read from f can go into it.
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
