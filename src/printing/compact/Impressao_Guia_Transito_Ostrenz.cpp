// Transit guide of the Ostrenz plant: ten items from line 14 at 17 cpi, the transfer edits only
// when ticked and filled, the firm and registration line from the settings, dated by the invoice
// when the company has a billing date.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <cstdlib>
#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

using J = TF_CertificadoInspecao;

constexpr Elemento kBloco[] = {
    {.linha = 24, .coluna = 25, .origem = Origem::Campo, .campo = "NOTAS"},
    {.linha = 24, .coluna = 52, .origem = Origem::Serie},
    {.linha = 24, .coluna = 70, .origem = Origem::PesoPagina},
    {.linha = 24, .coluna = 90, .origem = Origem::QuantidadePagina, .largura = 9},
    {.linha = 24, .coluna = 110, .origem = Origem::Texto, .campo = "Temp.: "},
    {.linha = 24, .coluna = 117, .origem = Origem::Graus},
    {.linha = 27,
     .coluna = 31,
     .origem = Origem::EditOuCampo,
     .campo = "PONTO_EMBARQUE",
     .edit = &J::edtPontoEmbarque,
     .corte = 21},
    {.linha = 27, .coluna = 90, .origem = Origem::EditOuCampo, .campo = "REMETENTE", .edit = &J::edtRemetente},
    {.linha = 28, .coluna = 25, .origem = Origem::EditOuFixo, .edit = &J::edtMarca},
    {.linha = 28, .coluna = 90, .origem = Origem::Consignatario},
    {.linha = 29,
     .coluna = 35,
     .origem = Origem::EditOuCampo,
     .campo = "ESTABELECIMENTO_ORIGEM",
     .edit = &J::edtEstabelecimentoOrigem},
    {.linha = 29, .coluna = 90, .origem = Origem::EditOuCampo, .campo = "EMBARCADOR", .edit = &J::edtEmbarcador},
    {.linha = 30, .coluna = 50, .origem = Origem::Campo, .campo = "PLACA_VEICULO"},
    {.linha = 30, .coluna = 90, .origem = Origem::Campo, .campo = "DESTINO"},
    {.linha = 31, .coluna = 39, .origem = Origem::HoraLacreSeDada},
    {.linha = 31, .coluna = 90, .origem = Origem::LacreSif},
    {.linha = 32, .coluna = 80, .origem = Origem::ViasTexto},
    {.linha = 35, .coluna = 33, .estilo = kData, .origem = Origem::CidadeEmpresa, .largura = 30},
    {.linha = 35, .coluna = 88, .estilo = kData, .origem = Origem::Dia},
    {.linha = 35, .coluna = 99, .estilo = kData, .origem = Origem::Mes},
    {.linha = 35, .coluna = 126, .estilo = kData, .origem = Origem::AnoDoisDigitos},
};

// Full at line 24, no "CONTINUA...", the closing row 74 "*" at column 6.
constexpr Formulario kForma{14, 24, 0, 6, 74, 6, kItemGuiaColuna6, kBloco, false};

} // namespace

// The order of steps matters: the report goes to its first row before anything is read from it,
// the memo is guarded before it is changed, and the order's observation is joined before
// fechamento looks at the memo's lines.
void Impressao_Guia_Transito_Ostrenz(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Ostrenz: no window");
    TF_CertificadoInspecao& f = *janela;
    f.RDprint2.FonteTamanhoPadrao = textprint::Fonte::S17cpp;
    f.Q_Relatorio.first();
    GuardaMemo1 guarda(f);
    // Read while the cursor is still on the first row, since lacoItens moves it to the end. 0.0
    // stands for no date and leaves day, month and year blank.
    const double emissao = f.Q_Relatorio.isEmpty() || f.Q_Relatorio.fieldByName("DATA_EMISSAO").isNull()
                               ? 0.0
                               : f.Q_Relatorio.fieldByName("DATA_EMISSAO").asDateTime().days;
    Impressao p(f, kForma, 0.0);
    p.consignatario = p.texto("CONSIGNATARIO");
    const std::string obsPedido = Apara(p.texto("OBSERVACAO_CERTIFICADO"));
    if (!obsPedido.empty())
        f.Memo1.Text = Apara(Apara(f.Memo1.Text) + " " + obsPedido);
    // The billing date only decides which date prints: when there is one the guide takes
    // DATA_EMISSAO, otherwise today. It is set here because dataFaturamento needs p, which was
    // built with 0.0.
    p.defineData(dataFaturamento(p) > 0 ? emissao : hoje());
    // With the variable unset the fixed text ends after its label; edtMarca replaces it only when
    // ticked and filled.
    const char* sif = std::getenv("KOVRA_SIF_OSTRENZ");
    p.textoFixo = std::string("OSTRENZ - S.I.F.: ") + (sif ? sif : "");

    lacoItens(p, false);
    fechamento(p, !f.Memo1.Lines().empty());
    linhasMemoCortadas(p, 12, 72);
    p.imprimeBloco();
}

} // namespace kovra::printing
