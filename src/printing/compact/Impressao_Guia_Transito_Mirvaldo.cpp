// Transit guide of the Mirvaldo plant: ten items from line 15 at 17 cpi, the brand and parties
// under the plant's SIF, the order observation joined to the memo for the print.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr Elemento kBloco[] = {
    {.linha = 25, .coluna = 22, .origem = Origem::Campo, .campo = "NOTAS"},
    {.linha = 25, .coluna = 52, .origem = Origem::Serie},
    {.linha = 25, .coluna = 70, .origem = Origem::PesoPagina},
    {.linha = 25, .coluna = 90, .origem = Origem::QuantidadePagina, .largura = 9},
    {.linha = 25, .coluna = 110, .origem = Origem::Texto, .campo = "Temp.: "},
    {.linha = 25, .coluna = 117, .origem = Origem::Graus},
    {.linha = 27, .coluna = 90, .origem = Origem::Remetente},
    {.linha = 28, .coluna = 25, .origem = Origem::EditOuFixo}, // the brand
    {.linha = 28, .coluna = 90, .origem = Origem::Consignatario},
    {.linha = 29, .coluna = 35, .origem = Origem::OrigemTransf},
    {.linha = 29, .coluna = 90, .origem = Origem::Embarcador},
    {.linha = 30, .coluna = 50, .origem = Origem::Campo, .campo = "PLACA_VEICULO"},
    {.linha = 30, .coluna = 90, .origem = Origem::Campo, .campo = "DESTINO"},
    {.linha = 31, .coluna = 35, .origem = Origem::HoraLacreSeDada},
    {.linha = 31, .coluna = 90, .origem = Origem::LacreSif},
    {.linha = 35, .coluna = 54, .estilo = kData, .origem = Origem::PontoEmbarque, .corte = 21},
    {.linha = 35, .coluna = 91, .estilo = kData, .origem = Origem::Dia},
    {.linha = 35, .coluna = 103, .estilo = kData, .origem = Origem::Mes},
    {.linha = 35, .coluna = 132, .estilo = kData, .origem = Origem::AnoDoisDigitos},
};

// Full at line 25, no "CONTINUA...", the closing row 74 "*" at column 6.
constexpr Formulario kForma{15, 25, 0, 6, 74, 6, kItemGuiaColuna6, kBloco, false};

} // namespace

void Impressao_Guia_Transito_Mirvaldo(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Mirvaldo: no window");
    imprimeGuiaMirvaldo(*janela, {kForma, 6, 12, kTexto, false});
}

} // namespace kovra::printing
