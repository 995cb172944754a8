// Sanitary certificate of the Traskel plant: one certificate for the whole shipment, on the
// second report, from the host's report query.
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"

#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr Formulario kForma{11, 23, 124, 9, 73, 9, kItemCertificado, kBlocoCertificado, false};

} // namespace

void Impressao_Certificado_Sanitario_Traskel(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Certificado_Sanitario_Traskel: no window");
    TF_CertificadoInspecao& f = *janela;
    Impressao p(f, kForma, hoje());
    f.Q_Relatorio.first();
    partesDaLinha(p, false);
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
