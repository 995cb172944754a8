// Transit guide of the Pravela plant: a 68-line form at eight lines to the inch, nineteen items
// from line 19 with their volumes, DIVERSOS from the window's consignee state, the order
// observation joined to the memo for the print.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <cstdlib>
#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr std::uint16_t k20 = textprint::Estilo::Comprimir20; // 128

// The quantity column prints NUMERO_VOLUMES, the field named in kForma, so the column and the page
// total come from the same field.
constexpr Elemento kItem[] = {
    {.linha = 0, .coluna = 4, .origem = Origem::Campo, .campo = "DESCRICAO"},
    {.linha = 0, .coluna = 73, .origem = Origem::PesoLinha},
    {.linha = 0, .coluna = 95, .origem = Origem::QuantidadeLinha, .largura = 9},
    {.linha = 0, .coluna = 115, .origem = Origem::Campo, .campo = "EMBALAGEM"},
};

// EditOuFixo names no edit here, so it prints textoFixo. CIDADE is cut at 20 characters, columns
// 66 to 85, which keeps it clear of the day at 97.
constexpr Elemento kBloco[] = {
    {.linha = 39, .coluna = 19, .origem = Origem::Campo, .campo = "NOTAS"},
    {.linha = 39, .coluna = 56, .origem = Origem::Serie},
    {.linha = 39, .coluna = 73, .origem = Origem::PesoPagina},
    {.linha = 39, .coluna = 95, .origem = Origem::QuantidadePagina},
    {.linha = 42, .coluna = 23, .estilo = k20, .origem = Origem::Campo, .campo = "PONTO_EMBARQUE"},
    {.linha = 42, .coluna = 84, .estilo = k20, .origem = Origem::Remetente},
    {.linha = 44, .coluna = 23, .estilo = k20, .origem = Origem::Texto, .campo = "PRAVELA"},
    {.linha = 44, .coluna = 88, .estilo = k20, .origem = Origem::ConsignatarioOuDiversos},
    {.linha = 46, .coluna = 33, .estilo = k20, .origem = Origem::EditOuFixo},
    {.linha = 46, .coluna = 88, .estilo = k20, .origem = Origem::Embarcador},
    {.linha = 48, .coluna = 26, .estilo = k20, .origem = Origem::Campo, .campo = "MEIO_TRANSPORTE"},
    {.linha = 48, .coluna = 84, .estilo = k20, .origem = Origem::DestinoOuDiversos},
    {.linha = 50, .coluna = 23, .estilo = k20, .origem = Origem::HoraLacreSeDada},
    {.linha = 50, .coluna = 84, .estilo = k20, .origem = Origem::LacreSifSeDado},
    {.linha = 51, .coluna = 71, .origem = Origem::Vias},
    {.linha = 54, .coluna = 66, .origem = Origem::Campo, .campo = "CIDADE", .corte = 20},
    {.linha = 54, .coluna = 97, .origem = Origem::Dia},
    {.linha = 54, .coluna = 107, .origem = Origem::Mes},
    {.linha = 54, .coluna = 127, .origem = Origem::AnoQuatroDigitos},
};

// Full at line 38, no "CONTINUA...", the closing row 78 "*" at column 2; pages sum NUMERO_VOLUMES.
constexpr Formulario kForma{19, 38, 0, 2, 78, 2, kItem, kBloco, false, "NUMERO_VOLUMES"};

} // namespace

void Impressao_Guia_Transito_Pravela(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Pravela: no window");
    TF_CertificadoInspecao& f = *janela;
    f.RDprint2.FonteTamanhoPadrao = textprint::Fonte::S17cpp;
    // The page geometry is set before anything prints: 68 lines at eight to the inch make a form
    // of 8.5 inches, and the block's last line, 54, fits on it.
    f.RDprint2.TamanhoQteLPP = textprint::Lpp::Oito;
    f.RDprint2.TamanhoQteLinhas = 68;
    f.Q_Relatorio.first();
    // Built without a date, because dataFaturamento needs p to read the company; defineData fills
    // it in below, before the block prints.
    Impressao p(f, kForma, 0.0);
    p.consignatario = ouEdit(f.edit_consignatario, p.texto("CONSIGNATARIO"));
    p.remetente = ouEdit(f.edit_remetente, p.texto("REMETENTE"));
    p.embarcador = ouEdit(f.edit_embarcador, p.texto("EMBARCADOR"));
    const char* sif = std::getenv("KOVRA_SIF_PRAVELA");
    p.textoFixo = std::string("S.I.F.: ") + (sif ? sif : "");
    {
        // The inner braces limit the guard: the memo carries the joined observation while it
        // prints and gets its own text back, trimmed, when they close.
        GuardaMemo1 guarda(f, true);
        const std::string obsPedido = Apara(p.texto("OBSERVACAO_CERTIFICADO"));
        if (!obsPedido.empty())
            f.Memo1.Text = Apara(f.Memo1.Text + " " + obsPedido);
        // A date in the window wins and spares the billing query; without it the billing date is
        // used, and today when that is 0.
        const double faturamento = f.edit_data_emissao.Date > 0 ? 0.0 : dataFaturamento(p);
        p.defineData(f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date : faturamento > 0 ? faturamento : hoje());

        lacoItens(p, false);
        fechamento(p, !f.Memo1.Lines().empty());
        linhasMemoJustificadas(p, 4, 8, 74);
        p.imprimeBloco();
    }
    // Cleared only after the block has read vDiversos for consignee and destination; left set, it
    // could put DIVERSOS on a later print.
    f.vDiversosVerificado = false;
    f.vDiversos = false;
}

} // namespace kovra::printing
