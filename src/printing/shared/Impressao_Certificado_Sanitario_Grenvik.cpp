// Sanitary certificate of the Grenvik plant: ten items from line 12, the observation in up to
// three pieces of 126 characters, and the window's Grenvik certificate block; every column ten
// to the left under the "METODO_C" billing method.
#include "printing/print_routines.h"
#include "printing/shared/ModeloRodapeCompartilhado.h"
#include "printing/shared/procedures.h"

namespace kovra::printing {

namespace {
constexpr int kItens = 10;
constexpr std::size_t kPeca = 126;
} // namespace

void Impressao_Certificado_Sanitario_Grenvik(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("no certificate window");
    TF_CertificadoInspecao& f = *janela;
    EstadoRodapeCompartilhado e(f);
    const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
    e.deslocamento = metodo.isText() && std::get<std::string>(metodo.storage()) == "METODO_C" ? -10 : 0;
    e.linhaInicial = e.linhaAtual = 12;
    auto cheia = [&] { return e.linhaAtual - e.linhaInicial == kItens; };
    auto quebra = [&] {
        f.ImprimeRodapeCertificadoGrenvik();
        e.linhaAtual = e.linhaInicial;
        ImprimeMarcador(f.RDprint1, e.ultimaLinha, 140 + e.deslocamento, "CONTINUA...", textprint::Estilo::Comprimir17);
        f.RDprint1.NovaPagina();
        e.zeraSomas();
    };

    f.Q_Relatorio.first();
    e.itensDoRelatorio(kItens, e.campo("CONSIGNATARIO"), "/*PRG# 6111*/", 20, 98, 117, 12, 137, quebra);
    if (e.itens >= kItens)
        ImprimeMarcador(f.RDprint1, e.ultimaLinha, 140 + e.deslocamento, "FINALIZADO", textprint::Estilo::Comprimir17);

    if (!f.Memo1.Lines().empty() || e.linhaAtual - e.linhaInicial < kItens) {
        if (cheia())
            quebra();
        if (e.linhaAtual != e.linhaInicial) {
            e.imprime(e.linhaAtual, 15, RepeteCaractere('*', 89), textprint::Estilo::Normal10);
            ++e.linhaAtual;
        }
    }

    // Up to three pieces of 126 characters, every character of the text printed.
    const std::size_t n = Comprimento(Apara(f.Memo1.Text));
    for (std::size_t inicio = 0; inicio < 3 * kPeca && inicio < n; inicio += kPeca) {
        const std::string peca = f.RetiraQuebraLinha(Apara(Copia(Remove(f.Memo1.Text, inicio), kPeca)));
        if (cheia())
            quebra();
        e.imprime(e.linhaAtual, 15, peca);
        ++e.linhaAtual;
    }
    f.ImprimeRodapeCertificadoGrenvik();
}

} // namespace kovra::printing
