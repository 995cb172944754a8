// Sanitary certificate of the Velmora plant: one certificate per invoice on the second report,
// with its own statement, the parties from the window's edits, dated by the server, and each
// invoice's observation (memo and order observation) at the foot of its pages, filled with "X".
#include "common/U_KOVRA.h"
#include "printing/compact/ModeloRDprint2.h"
#include "printing/compact/procedures.h"
#include "printing/print_routines.h"

#include <algorithm>
#include <stdexcept>

namespace kovra::printing {

using namespace rdprint2;

namespace {

constexpr int kPrimeiraLinha = 11;
constexpr int kItensPorPagina = 12;

// The block prints the data of the invoice its page belongs to (its last item row); the parties
// are those of that invoice.
constexpr Formulario kForma{
    kPrimeiraLinha, kPrimeiraLinha + kItensPorPagina, 124, 9, 126, 9, kItemCertificado, kBlocoCertificado, true};

void insereDepois(std::vector<std::string>& linhas, const std::string& apos, const std::string& nova)
{
    const auto i = std::find_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return Apara(l) == apos; });
    if (i == linhas.end())
        throw std::logic_error("Velmora statement: no line " + apos);
    linhas.insert(i + 1, nova);
}

// The memo and the order observation of the current row: the invoice's observation.
std::string observacaoDaNota(Impressao& p) { return p.janela().Memo1.Text + " " + p.texto("OBSERVACAO_CERTIFICADO"); }

// The observation block: its lines, then lines of "X" down to the last item line. A page that
// fills while lines of the observation remain closes and the observation goes on on the next.
void blocoObservacao(Impressao& p, ObservacaoX& obs)
{
    while (Comprimento(obs.resto) > 1 || !p.cheia()) {
        if (p.cheia()) {
            p.continuaNaLinhaAtual();
            p.paginaCheia(Bloco::Observacao);
        }
        p.imprimeObservacao(obs.proximaLinha(p.janela()));
    }
}

} // namespace

std::vector<std::string> SqlCertificadoVelmora()
{
    std::vector<std::string> linhas = SqlCertificadoPindoro();
    insereDepois(
        linhas,
        ", DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO",
        "      , COUNT(1) OVER(PARTITION BY NOTAS) QTDE_ITEM_NOTA");
    // PED.SEQUENCIAL_PEDIDO stands once in the select list and once in the GROUP BY.
    const auto select = std::find_if(linhas.begin(), linhas.end(),
                                     [](const std::string& l) { return Apara(l) == ", PED.SEQUENCIAL_PEDIDO"; });
    if (select == linhas.end())
        throw std::logic_error("Velmora statement: no order line");
    const auto grupo = std::find_if(select + 1, linhas.end(),
                                    [](const std::string& l) { return Apara(l) == ", PED.SEQUENCIAL_PEDIDO"; });
    if (grupo == linhas.end())
        throw std::logic_error("Velmora statement: no grouped order line");
    const std::size_t iGrupo = static_cast<std::size_t>(grupo - linhas.begin());
    linhas.insert(select + 1, "            , PED.OBSERVACAO_CERTIFICADO ");
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(iGrupo + 2),
                  "               , PED.OBSERVACAO_CERTIFICADO ");
    for (std::string& l : linhas)
        if (Apara(l) == ", EMPRESA.ENDERECO||' '||EMPRESA.NUMERO")
            l = "               , EMPRESA.ENDERECO||' ' ||EMPRESA.NUMERO";
    return linhas;
}

void Impressao_Certificado_Sanitario_Velmora(TF_CertificadoInspecao* janela)
{
    if (!janela)
        throw std::invalid_argument("Impressao_Certificado_Sanitario_Velmora: no window");
    TF_CertificadoInspecao& f = *janela;
    abreRelatorio(f, SqlCertificadoVelmora());
    db::Query& q = f.Q_Relatorio;
    q.first();
    RecusaSemProdutos(q);

    const double emissao =
        f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date : U_KOVRA::RetornaDataHoraServidor().days;
    Impressao p(f, kForma, emissao);
    // Observation, parties and items are taken per invoice.
    ObservacaoX obs(observacaoDaNota(p));
    partesDaLinha(p, true);
    std::string nota = p.texto("NOTAS");
    int itensDaNota = 0;
    while (!q.eof()) {
        if (p.texto("NOTAS") != nota) {
            p.novoDocumento();
            itensDaNota = 0;
            nota = p.texto("NOTAS");
            partesDaLinha(p, true);
            obs = ObservacaoX(observacaoDaNota(p));
        }
        if (p.cheia())
            p.paginaCheia(Bloco::Laco);
        p.imprimeItem();
        ++itensDaNota;
        p.avanca();
        if (obs.linhas > 0 && (p.linha() - kPrimeiraLinha == kItensPorPagina - obs.linhas ||
                               q.fieldByName("QTDE_ITEM_NOTA").asInteger() == itensDaNota)) {
            blocoObservacao(p, obs);
            obs.recompoe();
        }
        p.proximoRegistro();
        p.continuaNaLinhaAtual();
    }
    if (obs.linhas == 0 && !p.cheia() && p.linha() != kPrimeiraLinha)
        p.imprimeObservacao(RepeteCaractere(U'*', 126));
    p.imprimeBloco();
}

} // namespace kovra::printing
