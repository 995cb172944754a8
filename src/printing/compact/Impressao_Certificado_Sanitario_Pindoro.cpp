// Sanitary certificate of the Pindoro plant: one certificate per invoice of the orders selected
// in the window, on the second report, with its own statement.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

// The block closing a page prints the data of the invoice the page belongs to (its last item
// row): invoice, sender, consignee, transport, destination and seal.
constexpr Elemento kBloco[] = {
    {24, 22, kTexto, Origem::Campo, "NOTAS"},
    {24, 52, kTexto, Origem::Serie},
    {24, 116, kTexto, Origem::Graus},
    {24, 76, kTexto, Origem::PesoPagina},
    {24, 96, kTexto, Origem::QuantidadePagina},
    {26, 86, kTexto, Origem::Campo, "REMETENTE"},
    {27, 86, kTexto, Origem::Campo, "CONSIGNATARIO"},
    {28, 86, kTexto, Origem::NomeEmpresa},
    {28, 30, kTexto, Origem::NomeEmpresa, nullptr, Condicao::SoNoFechamento},
    {29, 29, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {29, 86, kTexto, Origem::Campo, "DESTINO"},
    {30, 30, kTexto, Origem::HoraLacre},
    {30, 86, kTexto, Origem::Campo, "NUMERO_LACRE"},
    {31, 61, kTexto, Origem::Vias},
    {34, 76, kData, Origem::Dia},
    {34, 86, kData, Origem::Mes},
    {34, 126, kData, Origem::AnoDoisDigitos},
};

constexpr Formulario kForma{11, 23, 124, 9, 73, 9, kItemCertificado, kBloco, true};

} // namespace

// The inner query groups by invoice, order, product and composition row; the outer one compares
// the MIN and MAX of consignee, destination and address, giving the value when they agree and
// 'DIVERSOS' when they differ. SqlCertificadoVelmora builds on these lines by looking for exact
// trimmed texts: rewording the ENDERECO_DESTINO line or either PED.SEQUENCIAL_PEDIDO line makes it
// throw std::logic_error, and the select list must keep its order line ahead of the grouped one.
std::vector<std::string> SqlCertificadoPindoro()
{
    // COMPOSICAO_CERTIFICADO is outer-joined, so a product without a composition keeps one row
    // with its own description, while one with several differing compositions prints a row for
    // each. PERCENTUAL splits the weight and QUANTIDADE multiplies the count: an item of weight
    // 200 and quantity 10 with 40 and 2 gives 80 and 20, and null or zero in either leaves the sum
    // as it is. The OVER() totals are taken after grouping and span all selected invoices, not
    // one. A new plain column in the select list also needs its GROUP BY line.
    return {
        " SELECT TMP.*",
        "      , DECODE(CONSIGNATARIO_INI, CONSIGNATARIO_FIM, CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO",
        "      , DECODE(DESTINO_INI, DESTINO_FIM, DESTINO_INI, 'DIVERSOS') DESTINO",
        "      , DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO",
        " FROM (",
        "       SELECT",
        "              DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,PROD.DESCRICAO_FATURAMENTO), C.DESCRICAO) DESCRICAO",
        "            , PROD.ESPECIE_VOLUME NATUREZA_VOLUME",
        "            , EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE",
        "            , EMPRESA.CIDADE",
        "            , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM",
        "            , EMPRESA.RAZAO_SOCIAL REMETENTE",
        "            , MAX(NVL(NOTA.MARCA, ' ')) MARCA",
        "            , MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI",
        "            , MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM",
        "            , EMPRESA.ESTABELECIMENTO_ORIGEM",
        "            , EMPRESA.RAZAO_SOCIAL EMBARCADOR",
        "            , SUBSTR(KOVRA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: '||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE",
        "            , ROMANEIO.PLACA_VEICULO",
        "            , MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI",
        "            , MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM",
        "            , MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI",
        "            , MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM",
        "            , TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE",
        "            , ROMANEIO.NUMERO_LACRE",
        "            , NOTA.NOTA_SAIDA NOTAS",
        "            , DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * NVL(C.QUANTIDADE,0)) QUANTIDADE",
        "            , DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100)) PESO",
        "            , COUNT(*) OVER() QUANTIDADE_TOTAL",
        "            , SUM(DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100))) OVER() PESO_TOTAL",
        "            , NOTA.DATA_EMISSAO",
        "            , PROD.SIF",
        "            , PROD.CODIGO_PRODUTO",
        "            , PED.SEQUENCIAL_PEDIDO",
        "         FROM KOVRA_MAT.NOTA_SAIDA NOTA",
        "            , KOVRA_FIN.CLIENTE",
        "            , KOVRA_FIS.EMPRESA",
        "            , KOVRA_VEN.ROMANEIO",
        "            , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM",
        "            , KOVRA_VEN.PRODUTO PROD",
        "            , KOVRA_VEN.PEDIDO PED",
        "            , KOVRA_VEN.COMPOSICAO_CERTIFICADO C",
        "        WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE",
        "          AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA",
        "          AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO",
        "          AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
        "          AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO",
        "          AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
        "          AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO",
        "          AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)",
        "          AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE=0)",
        "          AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')",
        "        GROUP BY PROD.DESCRICAO_CERTIFICADO",
        "               , PROD.DESCRICAO_FATURAMENTO",
        "               , PROD.ESPECIE_VOLUME",
        "               , PROD.CODIGO_PRODUTO",
        "               , EMPRESA.CIDADE||' - '||EMPRESA.UF",
        "               , EMPRESA.CIDADE",
        "               , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO",
        "               , EMPRESA.RAZAO_SOCIAL",
        "               , EMPRESA.ESTABELECIMENTO_ORIGEM",
        "               , EMPRESA.RAZAO_SOCIAL",
        "               , ROMANEIO.NUMERO_LACRE",
        "               , ROMANEIO.DATA_SAIDA",
        "               , ROMANEIO.CODIGO_VEICULO",
        "               , ROMANEIO.PLACA_VEICULO",
        "               , NOTA.DATA_EMISSAO",
        "               , NOTA.NOTA_SAIDA",
        "               , PED.SEQUENCIAL_PEDIDO",
        "               , PROD.SIF",
        "               , C.QUANTIDADE",
        "               , C.PERCENTUAL",
        "               , C.DESCRICAO",
        "       ) TMP",
        " ORDER BY NOTAS, CODIGO_PRODUTO",
    };
}

// Sender, consignee and destination come from the report rows, so the window's edits for them have
// no effect here, and neither has its issue date.
void Impressao_Certificado_Sanitario_Pindoro(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Certificado_Sanitario_Pindoro: no window");
    TF_CertificadoInspecao& f = *janela;
    // The statement picks its orders from CLAUSULA_IN under CHAVE 0, so the selection has to be
    // listed before the report opens; the other way round the query would run on whatever the list
    // held before.
    listaPedidosSelecionados(f);
    abreRelatorio(f, SqlCertificadoPindoro());

    Impressao p(f, kForma, hoje());
    // True asks for a new certificate at each change of invoice, where the whole-shipment forms
    // pass false. This relies on the statement's ORDER BY NOTAS: rows of one invoice lying apart
    // would be split over several certificates.
    lacoItens(p, true);
    // An empty memo has no lines, but one holding just a line break has one blank line and so
    // counts as an observation.
    fechamento(p, !f.Memo1.Lines().empty());
    pecasObservacao(p, f.Memo1.Text);
    // Closes the last page, which no later item or invoice would close; without it that page would
    // lack its invoice, parties and seal.
    p.imprimeBloco();
}

} // namespace kovra::printing
