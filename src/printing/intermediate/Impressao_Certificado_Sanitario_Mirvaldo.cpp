// Sanitary certificate of the Mirvaldo plant: ten items from line 15 on RDprint1, the
// observation in pieces of 126 characters, the temperature line and the plant's data block on
// every page, each with its own page's totals.
#include "printing/intermediate/ModeloIntermediario.h"
#include "printing/intermediate/procedures.h"
#include "printing/print_routines.h"

#include <cstdio>

namespace kovra::printing {

namespace {

constexpr std::uint16_t kTexto = textprint::Estilo::Comprimir17;
constexpr std::uint16_t kData = textprint::Estilo::Normal10;
constexpr std::size_t kPeca = 126;

void impF(EstadoIntermediario& e, int linha, int coluna, const std::string& texto, std::uint16_t estilo = kTexto)
{
    e.f.RDprint1.ImpF(linha, coluna, texto, estilo, textprint::CorPadrao);
}

// A page break calls this after the report has moved on, so e.campo reads the row about to be
// printed, whereas remetente, consignatario, embarcador and dataEmissao keep what prepara fixed on
// the first row.
void ImprimeRodape(EstadoIntermediario& e)
{
    TF_CertificadoInspecao& f = e.f;
    // When ticked, sender, brand, origin, shipper and boarding point come straight from the edits,
    // without the SIF prefix that prepara adds; the other places ignore it.
    const bool t = f.CheckBox2.Checked;
    impF(e, 25, 22, e.campo("NOTAS"));
    impF(e, 25, 52, f.edSerie.Text);
    // The page's sums use the same columns and widths as the item lines, 68 with 15 and 92 with
    // 10, so the totals line up with their figures.
    impF(e, 25, 68, AlinhaDireita(FormataNumero(e.somaPeso, 3), 15));
    impF(e, 25, 92, AlinhaDireita(FormataNumero(e.somaQuantidade, 2), 10));
    impF(e, 27, 90, t ? f.edtRemetente.Text : e.remetente);
    impF(e, 28, 90, e.consignatario);
    impF(e, 28, 28, t ? f.edtMarca.Text : e.campo("NOME_FANTASIA") + " - S.I.F.: " + e.campo("SIF_EMPRESA"));
    impF(e, 29, 35, t ? f.edtEstabelecimentoOrigem.Text : e.campo("ESTABELECIMENTO_ORIGEM"));
    impF(e, 29, 90, t ? f.edtEmbarcador.Text : e.embarcador);
    impF(e, 30, 52, e.campo("PLACA_VEICULO"));
    impF(e, 30, 90, e.campo("DESTINO"));
    if (f.AdrockDateTimeEdit3.Time != 0.0)
        impF(e, 31, 35, HoraLonga(f.AdrockDateTimeEdit3.Time));
    impF(e, 31, 90, e.campo("NUMERO_LACRE"));
    if (f.edVias.Value() > 0)
        f.RDprint1.Imp(33, 71, FormataDoisDigitos(f.edVias.Value()));
    impF(e, 35, 54, Copia(t ? f.edtPontoEmbarque.Text : e.campo("PONTO_EMBARQUE"), 21), kData);
    // No issue date: the date places stay blank.
    if (e.dataEmissao > 0) {
        const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{e.dataEmissao});
        char dia[8], ano[8];
        std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
        // Two digits of the year: 2005 prints as 05.
        std::snprintf(ano, sizeof ano, "%02u", unsigned(d.Ano % 100));
        impF(e, 35, 92, dia, kData);
        impF(e, 35, 102, NomeMes(static_cast<std::uint8_t>(d.Mes)), kData);
        impF(e, 35, 132, ano, kData);
    }
}

ModeloIntermediario modelo()
{
    ModeloIntermediario m;
    m.linhaInicial = 15;
    m.prepara = [](EstadoIntermediario& e) {
        TF_CertificadoInspecao& f = e.f;
        // The 136-column pitch on the second report; this form is written on RDprint1.
        f.RDprint2.FonteTamanhoPadrao = textprint::Fonte::S17cpp;
        // The edit wins over the report's column; with neither, dataEmissao stays 0 and the data
        // block leaves the date out.
        if (f.edit_data_emissao.Date > 0)
            e.dataEmissao = f.edit_data_emissao.Date;
        else if (!f.Q_Relatorio.isEmpty() && !f.Q_Relatorio.fieldByName("DATA_EMISSAO").isNull())
            e.dataEmissao = f.Q_Relatorio.fieldByName("DATA_EMISSAO").asDateTime().days;
        const std::string sif = e.campo("SIF_EMPRESA");
        e.remetente =
            sif + " - " + (!Apara(f.edit_remetente.Text).empty() ? f.edit_remetente.Text : e.campo("REMETENTE"));
        // An edited consignee is printed trimmed, unlike the sender and shipper, which are trimmed
        // only for the test.
        const std::string consignatario = Apara(f.edit_consignatario.Text);
        e.consignatario = !consignatario.empty() ? consignatario : e.campo("CONSIGNATARIO");
        // The shipper falls back to the sender column, as the form has always printed it.
        e.embarcador =
            sif + " - " + (!Apara(f.edit_embarcador.Text).empty() ? f.edit_embarcador.Text : e.campo("REMETENTE"));
        e.observacao = ObservacaoIntermediaria(f);
    };
    m.item = [](EstadoIntermediario& e) {
        const int l = e.linhaAtual;
        // The 68 is the weight's column, given as the limit of the description; move both
        // together.
        impF(e, l, 6, NoCampo(e.campo("DESCRICAO"), 6, 68));
        impF(e, l, 68, AlinhaDireita(FormataNumero(e.f.Q_Relatorio.fieldByName("PESO").asFloat(), 3), 15));
        impF(e, l, 92, AlinhaDireita(FormataNumero(e.f.Q_Relatorio.fieldByName("QUANTIDADE").asFloat(), 2), 10));
        impF(e, l, 110, e.campo("NATUREZA_VOLUME"));
    };
    m.temSeparador = [](EstadoIntermediario& e) {
        // Ten used lines, 25 - 15, with an empty memo give no separator; nine or fewer give one
        // whatever the memo holds.
        return !e.f.Memo1.Lines().empty() || e.linhaAtual - e.linhaInicial < 10;
    };
    m.separador = [](EstadoIntermediario& e) { impF(e, e.linhaAtual, 6, RepeteCaractere('*', 73), kData); };
    // Pieces of 126 characters until nothing is left, a last single character included.
    m.observacao = [](EstadoIntermediario& e, const std::function<void()>& quebraSeCheia) {
        std::string resto = e.observacao;
        // The test trims, so a remainder of blanks prints no line. 300 characters without outer
        // blanks give pieces of 126, 126 and 48.
        while (!Apara(resto).empty()) {
            quebraSeCheia();
            impF(e, e.linhaAtual, 6, e.f.RetiraQuebraLinha(Apara(Copia(resto, kPeca))));
            // Drops the same 126 characters that were copied, counted before trimming, so that
            // none is printed twice.
            resto = Remove(resto, kPeca);
            ++e.linhaAtual;
        }
    };
    // Runs once, after the observation and before the last data block; page breaks do not print
    // it.
    m.antesDoBloco = [](EstadoIntermediario& e) {
        impF(e, e.linhaAtual, 6, "Temp.: " + e.f.edGrau1.Text + " " + e.f.edGrau2.Text);
    };
    m.rodape = ImprimeRodape;
    m.continua = [](EstadoIntermediario& e) {
        // The break has already reset linhaAtual to 15, so the place comes from ultimaLinha, 24
        // after ten items.
        ImprimeMarcador(e.f.RDprint1, e.ultimaLinha, 124, "CONTINUA...", kTexto);
    };
    return m;
}

} // namespace

void Impressao_Certificado_Sanitario_Mirvaldo(TF_CertificadoInspecao* f)
{
    // Built on the first call and shared by later ones: the lambdas capture nothing, and each
    // print's values live in its own EstadoIntermediario.
    static const ModeloIntermediario m = modelo();
    ImprimeModeloIntermediario(f, m);
}

} // namespace kovra::printing
