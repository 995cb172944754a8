// Stand-alone transit guide of the Velmora plant: fifteen typed items a page from line 12, the
// observation after "OBS:" in lines of 126 characters completed with "X" down to line 25, and
// the guide's data block on every page.
#include "printing/print_routines.h"
#include "printing/standalone/ModeloAvulso.h"

#include <stdexcept>

namespace kovra::printing {

namespace {

constexpr int kItens = 15;
constexpr int kLinhasObservacao = 14; // item area lines that observation lines may take

void ImprimeRodape(EstadoAvulso& e)
{
    TF_CertificadoInspecaoAvulsa& f = e.f;
    e.imprime(27, 18, f.Edit8.Text);
    e.imprime(27, 58, f.Edit9.Text);
    e.imprime(27, 76, AlinhaDireita(FormataNumero(e.somaPeso, 3), 15));
    e.imprime(27, 96, AlinhaDireita(FormataNumero(e.somaVolume, 2), 9));
    e.imprime(27, 122, f.Edit10.Text + " " + f.Edit11.Text);
    e.imprime(29, 28, f.Edit12.Text);
    e.imprime(29, 84, f.Edit13.Text);
    e.imprime(31, 28, "CARIMBO OFICIAL");
    e.imprime(31, 84, f.Edit2.Text);
    e.imprime(32, 35, f.Edit14.Text);
    e.imprime(32, 86, f.Edit15.Text);
    e.imprime(34, 33, f.Edit3.Text);
    e.imprime(34, 84, f.Edit4.Text);
    e.imprime(35, 35, f.Edit5.Text);
    e.imprime(35, 84, f.Edit6.Text + " / " + f.Edit14.Text);
    e.imprime(37, 74, f.Edit7.Text);
    e.imprime(39, 72, f.Q_Empresa.isEmpty() ? std::string() : f.Q_Empresa.fieldByName("DESCRICAO_CIDADE").asString());
    e.data(39, 98, 110, 128, true);
}

} // namespace

void Impressao_Guia_Transito_Avulso_Velmora(TF_CertificadoInspecaoAvulsa* janela)
{
    if (!janela)
        throw std::invalid_argument("no stand-alone certificate window");
    TF_CertificadoInspecaoAvulsa& f = *janela;
    EstadoAvulso e(f);
    e.linhaInicial = e.linhaAtual = 12;
    auto usadas = [&] { return e.linhaAtual - e.linhaInicial; };
    auto quebra = [&] {
        ImprimeRodape(e);
        e.linhaAtual = e.linhaInicial;
        f.RDprint1.NovaPagina();
        e.somaPeso = e.somaVolume = 0.0;
    };

    db::Query& q = f.Q_Certificado_Avulsa;
    q.first();
    RecusaSemProdutos(q);
    while (!q.eof()) {
        if (usadas() == kItens)
            quebra();
        e.item(5, 76, 96, 9, 115);
        ++e.linhaAtual;
    }
    if (!f.Memo1.Lines().empty() || usadas() < kItens) {
        if (usadas() == kItens)
            quebra();
        if (e.linhaAtual != e.linhaInicial) {
            e.imprime(e.linhaAtual, 5, RepeteCaractere('*', 74), textprint::Estilo::Normal10);
            ++e.linhaAtual;
        }
    }
    std::string obs = Apara(f.Memo1.Text);
    if (!obs.empty())
        obs = "OBS:" + obs;
    // An observation that finds no line left on the page (13 or more items on it) goes to a new
    // page instead of being left out.
    if (usadas() < kLinhasObservacao || !obs.empty()) {
        do {
            if (usadas() >= kLinhasObservacao)
                quebra();
            e.linhaObservacao(obs, 5);
            ++e.linhaAtual;
        } while (!obs.empty() || usadas() < kLinhasObservacao);
    }
    ImprimeRodape(e);
}

} // namespace kovra::printing
