// Sanitary certificate of the Mirvaldo_Bexlund plant: the shipment on the second report at 17
// characters to the inch, fourteen items from line 15, sender and shipper under the plant's SIF,
// a temperature line after the observation.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr Elemento kItem[] = {
    {0, 4, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 66, kTexto, Origem::PesoLinha},
    {0, 85, kTexto, Origem::QuantidadeLinha},
    {0, 108, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

constexpr Elemento kBloco[] = {
    {30, 23, kTexto, Origem::Campo, "NOTAS"},
    {30, 53, kTexto, Origem::Serie},
    {30, 66, kTexto, Origem::PesoPagina},
    {30, 85, kTexto, Origem::QuantidadePagina},
    {32, 88, kTexto, Origem::Remetente},
    {33, 88, kTexto, Origem::Consignatario},
    {34, 36, kTexto, Origem::OrigemTransf},
    {34, 88, kTexto, Origem::Embarcador, nullptr, Condicao::ForaDaTerceiraPeca},
    {34, 88, kTexto, Origem::EmbarcadorSifEmpresa, nullptr, Condicao::SoAntesDaTerceiraPeca},
    {35, 50, kTexto, Origem::Campo, "PLACA_VEICULO"},
    {35, 88, kTexto, Origem::Campo, "DESTINO"},
    {36, 35, kTexto, Origem::HoraLacreSeDada},
    {36, 88, kTexto, Origem::Campo, "NUMERO_LACRE"},
    {40, 75, kData, Origem::Dia},
    {40, 98, kData, Origem::Mes},
    {40, 125, kData, Origem::AnoQuatroDigitos},
};

constexpr Formulario kForma{15, 29, 122, 4, 73, 4, kItem, kBloco, false};

} // namespace

void Impressao_Certificado_Sanitario_Mirvaldo_Bexlund(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Certificado_Sanitario_Mirvaldo_Bexlund: no window");
    TF_CertificadoInspecao& f = *janela;
    // The window sets this report up at 10 cpi; columns up to 125 in the tables above are counted
    // at 17 cpi.
    f.RDprint2.FonteTamanhoPadrao = textprint::Fonte::S17cpp;
    f.Q_Relatorio.first();

    // The trim matters when both parts are empty: the joining blank alone would otherwise count as
    // an observation in the test passed to fechamento.
    const std::string observacao =
        Apara(f.Memo1.Text + " " +
              (f.Q_Pedidos.isEmpty() ? std::string() : f.Q_Pedidos.fieldByName("OBSERVACAO_CERTIFICADO").asString()));
    const bool vazio = f.Q_Relatorio.isEmpty();
    // A date typed in the window wins, then DATA_EMISSAO of the first row, then 0. The empty test
    // comes first so that no field is read from an empty report.
    const double emissao = f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date
                           : vazio || f.Q_Relatorio.fieldByName("DATA_EMISSAO").isNull()
                               ? 0.0
                               : f.Q_Relatorio.fieldByName("DATA_EMISSAO").asDateTime().days;
    Impressao p(f, kForma, emissao);
    const std::string sif = p.texto("SIF_EMPRESA");
    // With CheckBox2 ticked the typed sender is used as it stands, without the SIF prefix. The
    // parties must be set before the item loop, because a page filling there already prints them
    // in its block.
    p.remetente =
        f.CheckBox2.Checked ? f.edtRemetente.Text : sif + " - " + ouEdit(f.edit_remetente, p.texto("REMETENTE"));
    p.consignatario =
        !Apara(f.edit_consignatario.Text).empty() ? Apara(f.edit_consignatario.Text) : p.texto("CONSIGNATARIO");
    p.embarcador =
        f.CheckBox2.Checked ? f.edtEmbarcador.Text : sif + " - " + ouEdit(f.edit_embarcador, p.texto("REMETENTE"));

    lacoItens(p, false);
    fechamento(p, !observacao.empty());
    const std::string graus = f.edGrau1.Text + " " + f.edGrau2.Text;
    if (pecasObservacao(p, observacao) == 3) {
        if (p.cheia())
            p.paginaCheia(Bloco::Observacao);
        p.imprimeObservacao(graus);
    }
    // The temperature line takes the page-full test like every other line; it does not advance.
    if (p.cheia())
        p.paginaCheia(Bloco::Observacao);
    // With the edits at their defaults this reads "Temp.: 0 GRAUS".
    p.imprime(p.linha(), kForma.colunaObservacao, "Temp.: " + graus);
    p.imprimeBloco();
}

} // namespace kovra::printing
