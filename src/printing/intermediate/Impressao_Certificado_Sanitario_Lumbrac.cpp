// Sanitary certificate of the Lumbrac plant: RDprint1 set to 44 lines of 94 columns, ten items
// from line 12 with descriptions cut to 50 characters (fewer before a weight wider than its
// column), the observation in up to three pieces of 86 characters, and the plant's data block on
// every page; the issue date falls back to the company's billing date.
#include "printing/billing_date.h"
#include "printing/intermediate/ModeloIntermediario.h"
#include "printing/intermediate/procedures.h"
#include "printing/print_routines.h"

#include <cstdio>

namespace kovra::printing {

namespace {

constexpr std::size_t kPeca = 86;

void imp(EstadoIntermediario& e, int linha, int coluna, const std::string& texto)
{
    e.f.RDprint1.Imp(linha, coluna, texto);
}

void ImprimeRodape(EstadoIntermediario& e)
{
    TF_CertificadoInspecao& f = e.f;
    imp(e, 24, 12, e.campo("NOTAS"));
    imp(e, 24, 45, f.edSerie.Text);
    imp(e, 24, 75, f.edGrau1.Text + " " + f.edGrau2.Text);
    imp(e, 26, 18, e.remetente);
    imp(e, 26, 56, f.vDiversos ? "DIVERSOS" : e.consignatario);
    imp(e, 27, 17, "LUMBRAC - SIF " + e.campo("SIF"));
    imp(e, 28, 23, "LUMBRAC");
    imp(e, 28, 56, f.Q_Empresa.isEmpty() ? std::string() : f.Q_Empresa.fieldByName("NOME_EMPRESA").asString());
    imp(e, 29, 18, e.campo("PLACA_VEICULO"));
    imp(e, 29, 53, f.vDiversos ? "DIVERSOS" : e.campo("DESTINO"));
    if (f.AdrockDateTimeEdit3.Time != 0.0)
        imp(e, 30, 24, HoraLonga(f.AdrockDateTimeEdit3.Time));
    imp(e, 31, 13, e.campo("NUMERO_LACRE"));
    if (f.edVias.Value() > 0)
        imp(e, 32, 55, f.edVias.Text);
    f.RDprint1.ImpF(34, 47, Copia(e.campo("PONTO_EMBARQUE"), 21), textprint::Estilo::Comprimir17, textprint::CorPadrao);
    // No issue date: the date places stay blank.
    if (e.dataEmissao > 0) {
        const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{e.dataEmissao});
        char dia[8], ano[8];
        std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
        std::snprintf(ano, sizeof ano, "%02u", unsigned(d.Ano % 100));
        imp(e, 34, 66, dia);
        imp(e, 34, 71, NomeMes(static_cast<std::uint8_t>(d.Mes)));
        imp(e, 34, 89, ano);
    }
}

ModeloIntermediario modelo()
{
    ModeloIntermediario m;
    m.linhaInicial = 12;
    m.prepara = [](EstadoIntermediario& e) {
        TF_CertificadoInspecao& f = e.f;
        f.RDprint1.TamanhoQteLinhas = 44;
        f.RDprint1.TamanhoQteColunas = 94;
        f.RDprint1.FonteTamanhoPadrao = static_cast<textprint::Fonte>(1);
        if (f.edit_data_emissao.Date > 0)
            e.dataEmissao = f.edit_data_emissao.Date;
        else
            e.dataEmissao =
                DataFaturamento(f.Q_Relatorio.isEmpty() ? 0 : f.Q_Relatorio.fieldByName("CODIGO_EMPRESA").asInteger());
        e.remetente = !Apara(f.edit_remetente.Text).empty() ? f.edit_remetente.Text : e.campo("REMETENTE");
        e.consignatario =
            !Apara(f.edit_consignatario.Text).empty() ? f.edit_consignatario.Text : e.campo("CONSIGNATARIO");
        e.observacao = ObservacaoIntermediaria(f);
    };
    m.item = [](EstadoIntermediario& e) {
        const int l = e.linhaAtual;
        // The weight ends on column 64 whatever its size: one wider than its ten columns takes the
        // room before them, and the description then ends one blank before it.
        const std::string peso = AlinhaDireita(FormataNumero(e.f.Q_Relatorio.fieldByName("PESO").asFloat(), 3), 10);
        const int colPeso = 65 - static_cast<int>(Comprimento(peso));
        e.f.RDprint1.ImpF(l, 4, Copia(NoCampo(e.campo("DESCRICAO"), 4, colPeso), 50), textprint::Estilo::Comprimir17,
                          textprint::CorPadrao);
        imp(e, l, colPeso, peso);
        imp(e, l, 66, AlinhaDireita(FormataNumero(e.f.Q_Relatorio.fieldByName("QUANTIDADE").asFloat(), 2), 7));
        imp(e, l, 78, e.campo("NATUREZA_VOLUME"));
    };
    m.temSeparador = [](EstadoIntermediario& e) { return !e.observacao.empty() || e.linhaAtual - e.linhaInicial < 10; };
    m.separador = [](EstadoIntermediario& e) { imp(e, e.linhaAtual, 3, RepeteCaractere('*', 90)); };
    // Up to three pieces of 86 characters, every character of them printed.
    m.observacao = [](EstadoIntermediario& e, const std::function<void()>& quebraSeCheia) {
        const std::size_t n = Comprimento(e.observacao);
        for (std::size_t inicio = 0; inicio < 3 * kPeca && inicio < n; inicio += kPeca) {
            quebraSeCheia();
            imp(e, e.linhaAtual, 4, e.f.RetiraQuebraLinha(Apara(Copia(Remove(e.observacao, inicio), kPeca))));
            ++e.linhaAtual;
        }
    };
    m.rodape = ImprimeRodape;
    m.continua = [](EstadoIntermediario& e) { imp(e, e.ultimaLinha + 1, 4, "CONTINUA..."); };
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Lumbrac(TF_CertificadoInspecao* f)
{
    static const ModeloIntermediario m = modelo();
    ImprimeModeloIntermediario(f, m);
}

} // namespace kovra::printing
