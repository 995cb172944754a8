// Transit guide of the Marunde plant, full layout.
#include "printing/full/ModeloCompleto.h"
#include "printing/full/procedures.h"

namespace kovra::printing {

namespace {

ModeloCompleto modelo()
{
    ModeloCompleto m;
    LayoutCompleto& c = m.comestivel;
    c.linhaInicial = 17;
    c.capacidade = 18;
    c.colDescricao = 8, c.colPeso = 80, c.colQuantidade = 103, c.colNatureza = 122, c.colObservacao = 8;
    c.notas = {36, 30}, c.serie = {36, 60}, c.totalPeso = {36, 80}, c.totalQuantidade = {36, 103}, c.graus = {36, 122};
    c.pontoEmbarque = {38, 37}, c.remetente = {38, 107};
    c.marca = {40, 37}, c.consignatario = {40, 107};
    c.estabelecimentoOrigem = {42, 49}, c.embarcador = {42, 107};
    c.placas = {44, 37}, c.destino = {44, 107};
    c.horaLacre = {47, 49}, c.numeroLacre = {47, 107};
    c.vias = {49, 104};
    c.cidade = {51, 64}, c.dia = {51, 101}, c.mes = {51, 115}, c.ano = {51, 150};

    LayoutCompleto& i = m.naoComestivel;
    i.linhaInicial = 17;
    i.capacidade = 17;
    i.colDescricao = 8, i.colPeso = 80, i.colQuantidade = 103, i.colNatureza = 122, i.colObservacao = 8;
    i.notas = {35, 30}, i.serie = {35, 60}, i.totalPeso = {35, 80}, i.totalQuantidade = {35, 103}, i.graus = {35, 122};
    i.pontoEmbarque = {37, 37}, i.remetente = {37, 107};
    i.marca = {39, 37}, i.consignatario = {39, 107};
    i.estabelecimentoOrigem = {42, 49}, i.embarcador = {42, 107};
    i.placas = {44, 36}, i.destino = {44, 107};
    i.horaLacre = {46, 49}, i.numeroLacre = {46, 107};
    i.vias = {48, 104};
    i.cidade = {50, 64}, i.dia = {50, 101}, i.mes = {50, 115}, i.ano = {50, 150};

    m.marcaPorLinha = false;          // once, before the first item, every row
    m.dataEmissaoDoRelatorio = false; // the day of printing when no issue date is given
    return m;
}

} // namespace

// SilentAbort leaves through here when the order has no product to print.
void Impressao_Guia_Transito_Marunde(TF_CertificadoInspecao* f)
{
    static const ModeloCompleto m = modelo();
    ImprimeModeloCompleto(f, m);
}

} // namespace kovra::printing
