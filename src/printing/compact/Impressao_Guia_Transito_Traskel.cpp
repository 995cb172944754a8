// Transit guide of the Traskel plant: the shipment on the second report with its own statement,
// fifteen items to a page, the observation block at the foot of every full page and after the
// items, filled with "X".
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr int kPrimeiraLinha = 12;
constexpr int kItensPorPagina = 15;

constexpr Elemento kBloco[] = {
    {27, 18, kTexto, Origem::Campo, "NOTAS"},
    {27, 58, kTexto, Origem::Serie},
    {27, 76, kTexto, Origem::PesoPagina},
    {27, 96, kTexto, Origem::QuantidadePagina, nullptr, Condicao::Sempre, 9},
    {27, 122, kTexto, Origem::Graus},
    {29, 28, kTexto, Origem::PontoEmbarque},
    {29, 84, kTexto, Origem::Remetente},
    {31, 28, kTexto, Origem::Texto, "CARIMBO OFICIAL"},
    {31, 84, kTexto, Origem::Consignatario},
    {32, 35, kTexto, Origem::OrigemOuSif},
    {32, 86, kTexto, Origem::Embarcador},
    {34, 33, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {34, 84, kTexto, Origem::Campo, "DESTINO"},
    {35, 35, kTexto, Origem::HoraLacre},
    {35, 84, kTexto, Origem::LacreSif},
    {37, 74, kTexto, Origem::ViasSeMaiorQueZero},
    {39, 72, kTexto, Origem::Campo, "CIDADE"},
    {39, 98, kData, Origem::Dia},
    {39, 110, kData, Origem::Mes},
    {39, 128, kData, Origem::AnoQuatroDigitos},
};

// Full at line 27; no "CONTINUA..."; the closing row is 74 "*" at column 5.
constexpr Formulario kForma{kPrimeiraLinha, kPrimeiraLinha + kItensPorPagina, 0, 5, 74, 5, kItemGuia, kBloco, false};

// A row holds one order's products, but the guide prints the consignee of its first row beside the
// destination of its last: both are "DIVERSOS" when the guide's orders have several, so that the
// pair never mixes two orders.
const char* const kSqlRelatorio =
    "SELECT TMP.* , DECODE(NOTA_INI, NOTA_FIM, TO_CHAR(NOTA_INI), NOTA_INI||' a '||NOTA_FIM) NOTAS"
    " , DECODE(MIN(CONSIGNATARIO_INI) OVER(), MAX(CONSIGNATARIO_FIM) OVER(), CONSIGNATARIO_INI, 'DIVERSOS')"
    " CONSIGNATARIO"
    " , DECODE(MIN(DESTINO_INI) OVER(), MAX(DESTINO_FIM) OVER(), DESTINO_INI, 'DIVERSOS') DESTINO"
    " , DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO"
    " FROM ("
    " SELECT DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,PROD.DESCRICAO_FATURAMENTO), C.DESCRICAO) DESCRICAO"
    " , PROD.ESPECIE_VOLUME NATUREZA_VOLUME"
    " , EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE"
    " , EMPRESA.CIDADE"
    " , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM"
    " , EMPRESA.RAZAO_SOCIAL REMETENTE"
    " , MAX(NVL(NOTA.MARCA, ' ')) MARCA"
    " , MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI"
    " , MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM"
    " , EMPRESA.ESTABELECIMENTO_ORIGEM"
    " , EMPRESA.RAZAO_SOCIAL EMBARCADOR"
    " , SUBSTR(KOVRA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: '||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE"
    " , ROMANEIO.PLACA_VEICULO"
    " , MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI"
    " , MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM"
    " , MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI"
    " , MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM"
    " , TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE"
    " , ROMANEIO.NUMERO_LACRE"
    " , MIN(MIN(NOTA.NOTA_SAIDA)) OVER() NOTA_INI"
    " , MAX(MAX(NOTA.NOTA_SAIDA)) OVER() NOTA_FIM"
    " , DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * NVL(C.QUANTIDADE,0)) QUANTIDADE"
    " , DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100)) PESO"
    " , COUNT(*) OVER() QUANTIDADE_TOTAL"
    " , SUM(DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * NVL(C.PERCENTUAL,0))/100))) OVER() PESO_TOTAL"
    " , NOTA.DATA_EMISSAO"
    " , EMPRESA.SIF"
    " , PROD.SEQUENCIAL_PRODUTO"
    " , PED.SEQUENCIAL_PEDIDO"
    " , PROD.CODIGO_PRODUTO"
    " FROM KOVRA_MAT.NOTA_SAIDA NOTA"
    " , KOVRA_FIN.CLIENTE"
    " , KOVRA_FIS.EMPRESA"
    " , KOVRA_VEN.ROMANEIO"
    " , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM"
    " , KOVRA_VEN.PRODUTO PROD"
    " , KOVRA_VEN.PEDIDO PED"
    " , KOVRA_VEN.COMPOSICAO_CERTIFICADO C"
    " WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE"
    " AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA"
    " AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO"
    " AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA"
    " AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"
    " AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO"
    " AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO"
    " AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)"
    " AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE=0)"
    " AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')"
    " GROUP BY PROD.DESCRICAO_CERTIFICADO"
    " , PROD.DESCRICAO_FATURAMENTO"
    " , PROD.ESPECIE_VOLUME"
    " , PROD.SEQUENCIAL_PRODUTO"
    " , PROD.CODIGO_PRODUTO"
    " , EMPRESA.CIDADE||' - '||EMPRESA.UF"
    " , EMPRESA.CIDADE"
    " , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO"
    " , EMPRESA.RAZAO_SOCIAL"
    " , EMPRESA.ESTABELECIMENTO_ORIGEM"
    " , EMPRESA.RAZAO_SOCIAL"
    " , ROMANEIO.NUMERO_LACRE"
    " , ROMANEIO.DATA_SAIDA"
    " , ROMANEIO.CODIGO_VEICULO"
    " , ROMANEIO.PLACA_VEICULO"
    " , NOTA.DATA_EMISSAO"
    " , PED.SEQUENCIAL_PEDIDO"
    " , EMPRESA.SIF"
    " , C.QUANTIDADE"
    " , C.PERCENTUAL"
    " , C.DESCRICAO"
    " ) TMP ORDER BY CODIGO_PRODUTO";

// The statement takes its orders from KOVRA.CLAUSULA_IN under key 0, which neither this function
// nor the guide fills, so the list must be ready before the call. A composition percentage scales
// the weight, so that 200 at 25 percent gives 50; a null or zero percentage keeps the full weight.
void MontaSQLRelatorio(db::Query& q)
{
    q.close();
    q.clearSql();
    q.addSql(kSqlRelatorio);
    q.open();
}

// The observation lines from the current line down to the last item line.
void imprimeBlocoObservacao(Impressao& p, ObservacaoX& obs)
{
    // proximaLinha takes 126 characters from resto each time and pads a short end with X before
    // cutting it, so resto runs down to nothing and the loop ends.
    while (Comprimento(obs.resto) >= 2) {
        p.imprimeObservacao(obs.proximaLinha(p.janela()));
    }
}

} // namespace

std::string SqlGuiaTraskel() { return kSqlRelatorio; }

// Runs its own loop instead of lacoItens, because the observation has to be placed at the foot of
// a full page as well as after the last item. The parties are set once from the first row, so they
// stay the same on all pages.
void Impressao_Guia_Transito_Traskel(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Traskel: no window");
    TF_CertificadoInspecao& f = *janela;
    ObservacaoX obs(f.Memo1.Text);
    MontaSQLRelatorio(f.Q_Relatorio);
    f.Q_Relatorio.first();
    RecusaSemProdutos(f.Q_Relatorio);

    const double data = f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date : hoje();
    Impressao p(f, kForma, data);
    partesDaLinha(p, true);
    // Comes after partesDaLinha so that the ticked transfer edits win; they replace the names even
    // when they are empty.
    if (f.CheckBox2.Checked) {
        p.remetente = f.edtRemetente.Text;
        p.embarcador = f.edtEmbarcador.Text;
    }

    while (!f.Q_Relatorio.eof()) {
        // Tested before the item and not after it, so a page filled by the last item is left for
        // the final block instead of opening an empty page.
        if (p.cheia())
            p.paginaCheia(Bloco::Laco);
        p.imprimeItem();
        p.avanca();
        if (obs.linhas > 0 && p.linha() - kPrimeiraLinha == kItensPorPagina - obs.linhas) {
            imprimeBlocoObservacao(p, obs);
            obs.recompoe();
        }
        // Moves the row without the line, which avanca has moved already; proximaLinha would count
        // it twice.
        p.proximoRegistro();
    }
    // Without a memo a row of asterisks closes the items, unless the page is full or holds none.
    // With one, the observation fills the rest of the page, in lines of X once the text runs out;
    // a page already filled by its foot observation gets nothing more.
    const std::size_t memo = Comprimento(Apara(f.Memo1.Text));
    if (memo == 0 && p.linha() != kPrimeiraLinha && !p.cheia())
        p.fechaItens();
    // Every character of the memo prints, a one-character memo included.
    while (memo >= 1 && !p.cheia())
        p.imprimeObservacao(obs.proximaLinha(f));
    p.imprimeBloco();
}

} // namespace kovra::printing
