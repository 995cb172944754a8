// Sanitary certificate of the Traskel plant: one certificate for the whole shipment, on the
// second report, from the host's report query.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr Elemento kBloco[] = {
    {24, 22, kTexto, Origem::Campo, "NOTAS"},
    {24, 52, kTexto, Origem::Serie},
    {24, 76, kTexto, Origem::PesoPagina},
    {24, 97, kTexto, Origem::QuantidadePagina},
    {24, 116, kTexto, Origem::Graus},
    {26, 86, kTexto, Origem::Remetente},
    {27, 86, kTexto, Origem::Consignatario},
    {28, 86, kTexto, Origem::Embarcador},
    {29, 29, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {29, 86, kTexto, Origem::Campo, "DESTINO"},
    {30, 30, kTexto, Origem::HoraLacre},
    {30, 86, kTexto, Origem::Campo, "NUMERO_LACRE"},
    {31, 61, kTexto, Origem::Vias},
    {34, 76, kData, Origem::Dia},
    {34, 86, kData, Origem::Mes},
    {34, 126, kData, Origem::AnoDoisDigitos},
};

constexpr Formulario kForma{11, 23, 124, 9, 73, 9, kItemCertificado, kBloco, false};

} // namespace

void Impressao_Certificado_Sanitario_Traskel(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Certificado_Sanitario_Traskel: no window");
    TF_CertificadoInspecao& f = *janela;
    Impressao p(f, kForma, hoje());
    f.Q_Relatorio.first();
    p.consignatario = p.texto("CONSIGNATARIO");
    if (!remetenteMosterval(p)) {
        p.remetente = p.texto("REMETENTE");
        p.embarcador = p.texto("EMBARCADOR");
    }
    if (f.CheckBox2.Checked) {
        p.remetente = f.edtRemetente.Text;
        p.embarcador = f.edtEmbarcador.Text;
    }
    lacoItens(p, false);
    fechamento(p, !f.Memo1.Lines().empty());
    pecasObservacao(p, f.Memo1.Text);
    p.imprimeBloco();
}

} // namespace kovra::printing
