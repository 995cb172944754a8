// Stand-alone sanitary certificate of the Velmora plant: twelve typed items a page from line 11,
// the observation in lines of 126 characters completed with "X" down to line 22, and the
// certificate's data block on every page ("CONTINUA..." when the observation goes on).
#include "printing/print_routines.h"
#include "printing/standalone/ModeloAvulso.h"

#include <stdexcept>

namespace kovra::printing {

namespace {

constexpr int kItens = 12;

void ImprimeRodape(EstadoAvulso& e)
{
    TF_CertificadoInspecaoAvulsa& f = e.f;
    e.imprime(24, 22, f.Edit8.Text);
    e.imprime(24, 52, f.Edit9.Text);
    e.imprime(24, 76, AlinhaDireita(FormataNumero(e.somaPeso, 3), 15));
    e.imprime(24, 97, AlinhaDireita(FormataNumero(e.somaVolume, 2), 10));
    e.imprime(24, 116, f.Edit10.Text + " " + f.Edit11.Text);
    e.imprime(26, 86, f.Edit13.Text);
    e.imprime(27, 86, f.Edit2.Text);
    e.imprime(28, 36, f.Edit14.Text);
    e.imprime(28, 86, f.Edit15.Text);
    e.imprime(29, 29, f.Edit3.Text);
    e.imprime(29, 86, f.Edit4.Text);
    e.imprime(30, 30, f.Edit5.Text);
    e.imprime(30, 86, f.Edit6.Text + " / " + f.Edit14.Text);
    e.imprime(31, 61, f.Edit7.Text);
    e.data(34, 76, 86, 126, false);
}

} // namespace

void Impressao_Certificado_Sanitario_Avulso_Velmora(TF_CertificadoInspecaoAvulsa* janela)
{
    if (!janela)
        throw std::invalid_argument("no stand-alone certificate window");
    TF_CertificadoInspecaoAvulsa& f = *janela;
    EstadoAvulso e(f);
    std::string obs = Apara(f.Memo1.Text);
    e.linhaInicial = e.linhaAtual = 11;
    auto usadas = [&] { return e.linhaAtual - e.linhaInicial; };
    auto quebraSimples = [&] {
        ImprimeRodape(e);
        e.linhaAtual = e.linhaInicial;
        f.RDprint1.NovaPagina();
        e.somaPeso = e.somaVolume = 0.0;
    };
    auto quebraContinua = [&] {
        ImprimeRodape(e);
        e.linhaAtual = e.linhaInicial;
        ImprimeMarcador(e.f.RDprint1, e.ultimaLinha, 124, "CONTINUA...", textprint::Estilo::Comprimir17);
        f.RDprint1.NovaPagina();
        e.somaPeso = e.somaVolume = 0.0;
    };

    db::Query& q = f.Q_Certificado_Avulsa;
    q.first();
    RecusaSemProdutos(q);
    while (!q.eof()) {
        if (usadas() == kItens)
            quebraSimples();
        e.item(9, 76, 97, 10, 110);
        e.ultimaLinha = e.linhaAtual;
        ++e.linhaAtual;
    }
    if (!f.Memo1.Lines().empty() || usadas() < kItens) {
        if (usadas() == kItens)
            quebraContinua();
        if (e.linhaAtual != e.linhaInicial) {
            e.imprime(e.linhaAtual, 9, RepeteCaractere('*', 73), textprint::Estilo::Normal10);
            ++e.linhaAtual;
        }
    }
    // Every character of the observation is printed; one that finds no line left on the page
    // (eleven items on it) goes on to a new page.
    if (usadas() < kItens || !obs.empty()) {
        do {
            if (usadas() >= kItens)
                quebraContinua();
            e.linhaObservacao(obs, 9);
            ++e.linhaAtual;
        } while (!obs.empty() || usadas() < kItens);
    }
    ImprimeRodape(e);
}

} // namespace kovra::printing
