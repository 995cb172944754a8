// Transit guide of the Pindoro plant: the shipment on the second report from the host's report
// query, the observation as justified memo lines under "OBS:".
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

// The quantity, 9 wide at column 97, ends on column 105, where the page total of the block, 10
// wide at column 96, ends too; if one moves, the other has to follow.
constexpr Elemento kItem[] = {
    {0, 9, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 76, kTexto, Origem::PesoLinha},
    {0, 97, kTexto, Origem::QuantidadeLinha, nullptr, Condicao::Sempre, 9},
    {0, 110, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

// ESTABELECIMENTO_ORIGEM stands here twice with opposite conditions, so a given block prints one
// of the two: column 24 when the item loop fills the page, column 30 in the other cases.
constexpr Elemento kBloco[] = {
    {24, 22, kTexto, Origem::Campo, "NOTAS"},
    {24, 52, kTexto, Origem::Serie},
    {24, 76, kTexto, Origem::PesoPagina},
    {24, 96, kTexto, Origem::QuantidadePagina},
    {24, 116, kTexto, Origem::Graus},
    {26, 86, kTexto, Origem::Campo, "REMETENTE"},
    {27, 86, kTexto, Origem::Consignatario},
    {28, 24, kTexto, Origem::Campo, "ESTABELECIMENTO_ORIGEM", Condicao::SoNoLaco},
    {28, 30, kTexto, Origem::Campo, "ESTABELECIMENTO_ORIGEM", Condicao::ForaDoLaco},
    {28, 86, kTexto, Origem::Campo, "EMBARCADOR"},
    {29, 28, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {29, 86, kTexto, Origem::Campo, "DESTINO"},
    {30, 30, kTexto, Origem::HoraLacre},
    {30, 86, kTexto, Origem::LacreSif},
    {31, 61, kTexto, Origem::Vias},
    {34, 78, kData, Origem::Dia},
    {34, 88, kData, Origem::Mes},
    {34, 128, kData, Origem::AnoDoisDigitos},
};

// No "CONTINUA..." on this form; the closing row is 74 "*".
constexpr Formulario kForma{11, 23, 0, 9, 74, 9, kItem, kBloco, false};

} // namespace

void Impressao_Guia_Transito_Pindoro(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Pindoro: no window");
    TF_CertificadoInspecao& f = *janela;
    Impressao p(f, kForma, hoje());
    f.Q_Relatorio.first();
    p.consignatario = p.texto("CONSIGNATARIO");
    lacoItens(p, false);
    fechamento(p, !f.Memo1.Lines().empty());
    // At most eight lines, justified to 74, print after the items. linhasMemoObs pads the memo
    // with X, so even an empty memo gives lines here.
    linhasMemoObs(p, 8, 74);
    p.imprimeBloco();
}

} // namespace kovra::printing
