// Transit guide of the Mirvaldo_Bexlund plant: fourteen items from line 15 at 17 cpi, the
// parties under the plant's SIF, the invoices and series a few columns over in the block the
// observation prints, the memo given back trimmed.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr Elemento kItem[] = {
    {0, 4, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 66, kTexto, Origem::PesoLinha},
    {0, 85, kTexto, Origem::QuantidadeLinha, nullptr, Condicao::Sempre, 9},
    {0, 108, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

constexpr Elemento kBloco[] = {
    {30, 23, kTexto, Origem::Campo, "NOTAS", Condicao::ForaDaObservacao},
    {30, 27, kTexto, Origem::Campo, "NOTAS", Condicao::SoNaObservacao},
    {30, 53, kTexto, Origem::Serie, nullptr, Condicao::ForaDaObservacao},
    {30, 50, kTexto, Origem::Serie, nullptr, Condicao::SoNaObservacao},
    {30, 66, kTexto, Origem::PesoPagina},
    {30, 85, kTexto, Origem::QuantidadePagina},
    {30, 108, kTexto, Origem::Texto, "Temp.: "},
    {30, 115, kTexto, Origem::Graus},
    {32, 88, kTexto, Origem::Remetente},
    {33, 88, kTexto, Origem::Consignatario},
    {34, 90, kTexto, Origem::Embarcador},
    {35, 50, kTexto, Origem::Campo, "PLACA_VEICULO"},
    {35, 88, kTexto, Origem::Campo, "DESTINO"},
    {36, 35, kTexto, Origem::HoraLacreSeDada},
    {36, 88, kTexto, Origem::LacreSif},
    {40, 75, kData, Origem::Dia},
    {40, 98, kData, Origem::Mes},
    {40, 125, kData, Origem::AnoQuatroDigitos},
};

// Full at line 29, no "CONTINUA...", the closing row 74 "*" at column 4.
constexpr Formulario kForma{15, 29, 0, 4, 74, 4, kItem, kBloco, false};

} // namespace

void Impressao_Guia_Transito_Mirvaldo_Bexlund(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Mirvaldo_Bexlund: no window");
    imprimeGuiaMirvaldo(*janela, {kForma, 4, 10, kData, true});
}

} // namespace kovra::printing
