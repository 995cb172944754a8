// Transit guide of the Velmora plant: one guide per invoice of the orders selected in the window,
// on the second report with its own statement, fifteen items from line 12, the certificate's
// shorter block closing each invoice but the last, the observation in pieces of 126 under "OBS:".
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr int kPrimeiraLinha = 12;
constexpr int kLinhaObservacaoCheia = 24; // the observation stops above the page block
constexpr int kLinhasMemo = 10;
constexpr std::size_t kPeca = 126;
constexpr std::size_t kLimite = 630; // five pieces

constexpr Elemento kBloco[] = {
    {27, 18, kTexto, Origem::Campo, "NOTAS"},
    {27, 58, kTexto, Origem::Serie},
    {27, 76, kTexto, Origem::PesoPagina},
    {27, 96, kTexto, Origem::QuantidadePagina, nullptr, Condicao::Sempre, 9},
    {27, 122, kTexto, Origem::Graus},
    {29, 28, kTexto, Origem::Campo, "PONTO_EMBARQUE"},
    {29, 84, kTexto, Origem::Remetente},
    {31, 28, kTexto, Origem::Texto, "CARIMBO OFICIAL"},
    {31, 84, kTexto, Origem::Consignatario},
    {32, 35, kTexto, Origem::EstabelecimentoOuSif},
    {32, 86, kTexto, Origem::Embarcador},
    {34, 33, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {34, 84, kTexto, Origem::Campo, "DESTINO"},
    {35, 35, kTexto, Origem::HoraLacre},
    {35, 84, kTexto, Origem::LacreSif},
    {37, 74, kTexto, Origem::Vias},
    {39, 98, kData, Origem::Dia},
    {39, 110, kData, Origem::Mes},
    {39, 128, kData, Origem::AnoQuatroDigitos},
};

// Full at line 27, no "CONTINUA...", the closing row 74 "*" at column 5; every block prints the
// data of the invoice its page belongs to, the certificate's block closing an invoice.
constexpr Formulario kForma{kPrimeiraLinha, 27, 0, 5, 74, 5, kItemGuia, kBloco, true, "QUANTIDADE", kBlocoCertificado};

void partesDaNota(Impressao& p) { partesDaLinha(p, false); }

} // namespace

void Impressao_Guia_Transito_Velmora(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Guia_Transito_Velmora: no window");
    TF_CertificadoInspecao& f = *janela;
    listaPedidosSelecionados(f);
    abreRelatorio(f, SqlCertificadoPindoro());

    Impressao p(f, kForma, hoje());
    lacoItens(p, true, partesDaNota);
    fechamento(p, !f.Memo1.Lines().empty());
    {
        GuardaMemo1 guarda(f);
        if (!f.Memo1.Text.empty())
            f.Memo1.Text = Apara(guarda.texto()) + RepeteTexto(" X", 2016);
        f.Memo1.Text = textoDasLinhas(f.Memo1, kLinhasMemo);
        const std::size_t linhas = f.Memo1.Lines().size();
        std::size_t posicao = 0;
        for (std::size_t i = 0; i < linhas; ++i) {
            if (p.linha() >= kLinhaObservacaoCheia)
                p.paginaCheia(Bloco::Observacao);
            if (i == 0 || p.linha() == kPrimeiraLinha)
                p.imprime(p.linha(), 5, "OBS:");
            if (posicao < kLimite)
                p.imprime(p.linha(), 9, f.RetiraQuebraLinha(Apara(Copia(Remove(f.Memo1.Text, posicao), kPeca))), kData);
            posicao += kPeca;
            p.avanca();
        }
    }
    p.imprimeBloco();
}

} // namespace kovra::printing
