// The data blocks of single plants' guide and certificate forms: routines of the certificate
// window that the compact-layout procedures call at the foot of a page, after storing their
// running sums and first-row values in the window. Each block writes on RDprint1 at its own
// positions, in print order, every column counted from the window's vColuna.
#include "printing/certificate_window.h"

#include "printing/print_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kovra::printing {

namespace {

constexpr std::uint16_t kTexto = textprint::Estilo::Comprimir17;  // 64: the blocks' texts
constexpr std::uint16_t kData = textprint::Estilo::Normal10;      // 16: the city and date line
constexpr std::uint16_t kObsGeral = textprint::Estilo::Expandido; // 8: the general observation

struct Posicao {
    int linha = 0;
    int coluna = 0;
};

// The means of transport within its field's room (NoCampo), the plate kept whole: the vehicle's
// description before " PLACA: " gives way first.
std::string TransporteNoCampo(const std::string& meio, int coluna, int proximaColuna)
{
    const std::size_t cabe = static_cast<std::size_t>(std::max(proximaColuna - coluna - 1, 0));
    const std::size_t placa = meio.rfind(" PLACA: ");
    if (Comprimento(meio) <= cabe || placa == std::string::npos || Comprimento(meio.substr(placa)) >= cabe)
        return NoCampo(meio, coluna, proximaColuna);
    const std::string fim = meio.substr(placa);
    return Copia(meio.substr(0, placa), cabe - Comprimento(fim)) + fim;
}

// Puts vColuna back when the SIF list ends, whichever way it ends.
class ColunaGuardada {
public:
    explicit ColunaGuardada(std::int32_t& coluna) : coluna_(coluna), salva_(coluna) {}
    ~ColunaGuardada() { coluna_ = salva_; }
    ColunaGuardada(const ColunaGuardada&) = delete;
    ColunaGuardada& operator=(const ColunaGuardada&) = delete;

private:
    std::int32_t& coluna_;
    std::int32_t salva_;
};

// What one block reads from the window, and its writes.
class Rodape {
public:
    explicit Rodape(TF_CertificadoInspecao& janela) : f(janela) {}

    TF_CertificadoInspecao& f;

    void imp(Posicao p, const std::string& texto, std::uint16_t estilo = kTexto)
    {
        f.RDprint1.ImpF(p.linha, f.vColuna + p.coluna, texto, estilo, textprint::CorPadrao);
    }

    // A column of the report's current row, as text; the column must exist.
    std::string relatorio(const char* campo)
    {
        const db::Field& c = f.Q_Relatorio.fieldByName(campo);
        return f.Q_Relatorio.isEmpty() ? std::string() : c.asString();
    }

    // The billing method, read anew wherever it decides.
    static bool metodoC()
    {
        const db::Value v = RetornaConfiguracao("calculo_faturamento");
        return v.isText() && std::get<std::string>(v.storage()) == "METODO_C";
    }

    void copiaSomas()
    {
        f.vTotalQuantidade = f.vSomaQuantidade;
        f.vTotalPeso = f.vSomaPeso;
    }

    std::string peso() const { return AlinhaDireita(FormataNumero(f.vTotalPeso, 3), 15); }
    std::string quantidade(int largura) const { return AlinhaDireita(FormataNumero(f.vTotalQuantidade, 2), largura); }
    std::string graus() const { return f.edGrau1.Text + " " + f.edGrau2.Text; }
    std::string vias() const { return FormataDoisDigitos(f.edVias.Value()); }
    std::string notas() { return !f.edit_notas.Text.empty() ? f.edit_notas.Text : relatorio("NOTAS"); }
    // The transfer split: the window's edit with CheckBox2, else the report's column.
    std::string transferencia(const Edit& edit, const char* campo)
    {
        return f.CheckBox2.Checked ? edit.Text : relatorio(campo);
    }
    std::string consignatario() const
    {
        return !f.edit_consignatario.Text.empty() ? f.edit_consignatario.Text
               : f.vDiversos                      ? std::string("DIVERSOS")
                                                  : f.vConsignatarioReferencia;
    }
    std::string destino()
    {
        return !f.edit_destino.Text.empty() ? f.edit_destino.Text
               : f.vDiversos                ? std::string("DIVERSOS")
                                            : relatorio("DESTINO");
    }
    // The seal time, only when the time edit holds one.
    void horaLacre(Posicao p)
    {
        if (f.AdrockDateTimeEdit3.Time != 0.0)
            imp(p, HoraLonga(f.AdrockDateTimeEdit3.Time));
    }

    // The SIF numbers of the orders, 5 columns apart from the first place, each after its
    // separator. Q_SIF is reopened first; vColuna is back to its value afterwards, also on error.
    // The SIF already printed before the list (jaImpresso) is left out of it.
    void listaSif(Posicao primeiro, const std::string& separador, const std::string& jaImpresso = std::string())
    {
        f.Q_SIF.close();
        f.Q_SIF.open();
        if (f.Q_SIF.isEmpty())
            return;
        ColunaGuardada guarda(f.vColuna);
        const db::Field& sif = f.Q_SIF.fieldByName("SIF");
        for (f.Q_SIF.first(); !f.Q_SIF.eof(); f.Q_SIF.next()) {
            if (!jaImpresso.empty() && sif.asString() == jaImpresso)
                continue;
            imp(primeiro, separador + sif.asString());
            f.vColuna += 5;
        }
    }

    // The order's certificate observation on two lines of 82 characters; the rest is left out.
    void observacao(Posicao primeira, Posicao segunda)
    {
        std::string obs = relatorio("OBSERVACAO_CERTIFICADO");
        if (Apara(obs).empty())
            return;
        imp(primeira, f.RetiraQuebraLinha(Apara(Copia(obs, 82))));
        obs = Remove(obs, 82);
        if (!Apara(obs).empty())
            imp(segunda, f.RetiraQuebraLinha(Apara(Copia(obs, 82))));
    }

    // Day "DD", month name and year ("YYYY", or two digits) of a date, in style 16.
    void data(double dia, Posicao pDia, Posicao pMes, Posicao pAno, bool anoDoisDigitos)
    {
        const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{dia});
        char sDia[8], sAno[8];
        std::snprintf(sDia, sizeof sDia, "%02u", unsigned(d.Dia));
        if (anoDoisDigitos)
            std::snprintf(sAno, sizeof sAno, "%02u", unsigned(d.Ano % 100));
        else
            std::snprintf(sAno, sizeof sAno, "%04u", unsigned(d.Ano));
        imp(pDia, sDia, kData);
        imp(pMes, NomeMes(static_cast<std::uint8_t>(d.Mes)), kData);
        imp(pAno, sAno, kData);
    }
};

// Places of the Quillam and Grenvik guide blocks, which print the same items by the same rules.
struct PosicoesGuia {
    Posicao notas, serie, peso, quantidade, graus, pontoEmbarque, remetente, marca, consignatario, origem, listaSifM,
        rotuloSif, listaSif, embarcador, meioTransporte, destino, numeroLacre, horaLacre, viasM, vias, observacao1,
        observacao2, cidadeM, diaM, mesM, anoM, cidade, dia, mes, ano;
};

constexpr PosicoesGuia kQuillam{{23, 25}, {23, 55},  {23, 71}, {23, 92}, {23, 107}, {24, 31}, {24, 95}, {25, 28},
                                {25, 98}, {26, 39},  {26, 52}, {26, 45}, {26, 50},  {26, 97}, {27, 30}, {27, 92},
                                {28, 96}, {28, 40},  {29, 80}, {29, 75}, {30, 15},  {31, 15}, {32, 25}, {32, 77},
                                {32, 95}, {32, 126}, {33, 45}, {33, 86}, {33, 96},  {34, 125}};

constexpr PosicoesGuia kGrenvik{{23, 25},  {23, 49},  {23, 71}, {23, 92}, {23, 107}, {26, 31}, {26, 95}, {27, 28},
                                {27, 98},  {28, 39},  {28, 52}, {28, 52}, {28, 58},  {28, 97}, {29, 30}, {29, 92},
                                {30, 96},  {31, 40},  {31, 80}, {32, 75}, {32, 15},  {33, 15}, {34, 45}, {34, 90},
                                {34, 100}, {34, 130}, {33, 45}, {33, 86}, {33, 96},  {34, 125}};

void imprimeRodapeGuia(TF_CertificadoInspecao& f, const PosicoesGuia& p)
{
    Rodape r(f);
    if (Rodape::metodoC())
        r.copiaSomas();
    r.imp(p.notas, r.notas());
    r.imp(p.serie, f.edSerie.Text);
    r.imp(p.peso, r.peso());
    r.imp(p.quantidade, r.quantidade(9));
    r.imp(p.graus, r.graus());
    r.imp(p.pontoEmbarque, r.transferencia(f.edtPontoEmbarque, "PONTO_EMBARQUE"));
    r.imp(p.remetente, r.transferencia(f.edtRemetente, "REMETENTE"));
    r.imp(p.marca, r.transferencia(f.edtMarca, "MARCA"));
    r.imp(p.consignatario, r.consignatario());
    if (f.CheckBox2.Checked) {
        r.imp(p.origem, f.edtEstabelecimentoOrigem.Text);
    } else if (Rodape::metodoC()) {
        const std::string origem = r.relatorio("ESTABELECIMENTO_ORIGEM");
        r.imp(p.origem, !origem.empty() ? origem : r.relatorio("MARCA") + " - S.I.F " + r.relatorio("SIF"));
    }
    if (Rodape::metodoC()) {
        r.listaSif(p.listaSifM, ",");
    } else {
        r.imp(p.rotuloSif, "S.I.F.");
        r.listaSif(p.listaSif, " ");
    }
    r.imp(p.embarcador, r.transferencia(f.edtEmbarcador, "EMBARCADOR"));
    r.imp(p.meioTransporte, r.relatorio("MEIO_TRANSPORTE"));
    r.imp(p.destino, r.destino());
    r.imp(p.numeroLacre, r.relatorio("NUMERO_LACRE"));
    r.horaLacre(p.horaLacre);
    r.imp(Rodape::metodoC() ? p.viasM : p.vias, r.vias());
    if (Rodape::metodoC())
        r.observacao(p.observacao1, p.observacao2);
    const bool m = Rodape::metodoC();
    r.imp(m ? p.cidadeM : p.cidade, AlinhaDireita(r.relatorio("CIDADE"), 24), kData);
    r.data(std::floor(Agora()), m ? p.diaM : p.dia, m ? p.mesM : p.mes, m ? p.anoM : p.ano, false);
}

} // namespace

void TF_CertificadoInspecao::ImprimeRodapeGuiaQuillam() { imprimeRodapeGuia(*this, kQuillam); }

void TF_CertificadoInspecao::ImprimeRodapeGuiaGrenvik() { imprimeRodapeGuia(*this, kGrenvik); }

void TF_CertificadoInspecao::ImprimeRodapeGuiaMarcaGrenvik()
{
    Rodape r(*this);
    r.imp({22, 25}, r.notas());
    r.imp({22, 49}, edSerie.Text);
    r.imp({22, 71}, r.peso());
    r.imp({22, 92}, r.quantidade(9));
    r.imp({22, 107}, r.graus());
    r.imp({25, 31}, r.relatorio("PONTO_EMBARQUE"));
    r.imp({25, 95}, r.relatorio("REMETENTE"));
    r.imp({26, 31}, "GRENVIK");
    r.imp({26, 95}, r.consignatario());
    const std::string origem = r.relatorio("ESTABELECIMENTO_ORIGEM");
    r.imp({28, 31}, !origem.empty() ? origem : "GRENVIK - S.I.F " + r.relatorio("SIF"));
    r.imp({28, 95}, r.relatorio("EMBARCADOR"));
    r.imp({29, 30}, r.relatorio("MEIO_TRANSPORTE"));
    r.imp({29, 95}, r.destino());
    r.imp({30, 40}, r.relatorio("HORA_LACRE"));
    r.horaLacre({31, 40});
    r.imp({31, 96}, r.relatorio("NUMERO_LACRE") + " / S.I.F " + r.relatorio("SIF"));
    r.imp({33, 71}, r.vias());
    r.imp({36, 48}, AlinhaDireita(r.relatorio("CIDADE"), 24), kData);
    r.data(std::floor(Agora()), {36, 92}, {36, 104}, {36, 134}, true);
}

void TF_CertificadoInspecao::ImprimeRodapeGuiaSolmaro()
{
    Rodape r(*this);
    r.imp({27, 26}, r.notas());
    r.imp({27, 53}, edSerie.Text);
    r.imp({27, 80}, r.peso());
    r.imp({27, 101}, r.quantidade(9));
    r.imp({27, 116}, r.graus());
    r.imp({29, 40}, r.relatorio("PONTO_EMBARQUE"));
    r.imp({29, 104}, r.relatorio("REMETENTE"));
    r.imp({30, 40}, r.transferencia(edtMarca, "MARCA"));
    r.imp({30, 104}, r.consignatario());
    const std::string origem = r.relatorio("ESTABELECIMENTO_ORIGEM");
    r.imp({31, 40}, !origem.empty() ? origem : " - S.I.F " + r.relatorio("SIF"));
    r.imp({31, 104}, r.relatorio("EMBARCADOR"));
    r.imp({32, 39}, r.relatorio("MEIO_TRANSPORTE"));
    r.imp({32, 104}, r.destino());
    // The seal time, when given, prints over the departure time.
    r.imp({33, 49}, r.relatorio("HORA_LACRE"));
    r.horaLacre({33, 49});
    r.imp({33, 105}, r.relatorio("NUMERO_LACRE") + " / S.I.F " + r.relatorio("SIF"));
    r.imp({34, 89}, r.vias());
    r.imp({40, 49}, AlinhaDireita(r.relatorio("CIDADE"), 24), kData);
    r.data(std::floor(Agora()), {40, 99}, {40, 113}, {40, 143}, true);
}

void TF_CertificadoInspecao::ImprimeRodapeCertificadoGrenvik()
{
    Rodape r(*this);
    const db::Field& imprimeDados = Q_Verifica_Imprime_Dados.fieldByName("IMPRIME_DADOS_CERTIFICADO");
    const bool i = !Q_Verifica_Imprime_Dados.isEmpty() && imprimeDados.asFloat() == 1.0;
    auto cidadeEmpresa = [&] {
        const db::Field& c = Q_Empresa.fieldByName("CIDADE");
        return Q_Empresa.isEmpty() ? std::string() : c.asString();
    };
    auto nomeEmpresa = [&] {
        const db::Field& c = Q_Empresa.fieldByName("NOME_EMPRESA");
        return Q_Empresa.isEmpty() ? std::string() : c.asString();
    };

    if (Rodape::metodoC()) {
        r.copiaSomas();
        r.imp({22, 80}, "Totais");
        r.imp({22, 88}, r.peso());
        r.imp({22, 107}, r.quantidade(12));
        r.imp({23, 25}, r.notas());
        r.imp({23, 75}, edSerie.Text);
        r.imp({23, 129}, r.graus());
        r.imp({24, 5}, edObsGeral.Text, kObsGeral);
        r.imp({25, 28}, r.transferencia(edtPontoEmbarque, "PONTO_EMBARQUE"));
        r.imp({25, 92}, CheckBox2.Checked              ? edtRemetente.Text
                        : !edit_remetente.Text.empty() ? edit_remetente.Text
                                                       : r.relatorio("REMETENTE"));
        if (i)
            r.imp({26, 37}, cidadeEmpresa());
        r.imp({26, 27}, CheckBox2.Checked ? edtMarca.Text : std::string("GRENVIK"));
        r.imp({26, 96}, r.consignatario());
        r.imp({27, 36}, r.transferencia(edtEstabelecimentoOrigem, "ESTABELECIMENTO_ORIGEM"));
        r.imp({27, 93}, r.transferencia(edtEmbarcador, "EMBARCADOR"));
        if (i)
            r.imp({28, 47}, "S.I.F. " + r.relatorio("SIF"));
        r.imp({27, 52}, "S.I.F.");
        r.listaSif({27, 58}, " ");
        r.imp({28, 27}, r.relatorio("MEIO_TRANSPORTE"));
        r.imp({28, 88}, r.destino());
        r.observacao({29, 74}, {30, 74});
        r.horaLacre({29, 39});
        r.imp({30, 20}, r.relatorio("NUMERO_LACRE"));
        if (edVias.Value() > 0)
            r.imp({31, 93}, r.vias());
        if (!i)
            r.imp({33, 71}, cidadeEmpresa(), kData);
    } else {
        r.imp({23, 77}, r.peso());
        r.imp({23, 97}, r.quantidade(10));
        r.imp({23, 30}, r.notas());
        r.imp({23, 60}, edSerie.Text);
        r.imp({23, 113}, r.graus());
        r.imp({25, 15}, edObsGeral.Text, kObsGeral);
        if (i) {
            r.imp({26, 37}, cidadeEmpresa());
            r.imp({26, 103}, nomeEmpresa());
        }
        r.imp({27, 33}, r.transferencia(edtMarca, "MARCA"));
        r.imp({27, 103}, r.consignatario());
        const std::string sifRelatorio = "S.I.F. " + r.relatorio("SIF");
        if (i) {
            r.imp({28, 47}, sifRelatorio);
            r.imp({28, 103}, nomeEmpresa());
        }
        // The report's SIF takes the list's first columns: the list then follows it, one blank
        // apart, without repeating it.
        if (i)
            r.listaSif({28, 47 + static_cast<int>(Comprimento(sifRelatorio))}, " ", r.relatorio("SIF"));
        else
            r.listaSif({28, 52}, " ");
        // The means of transport ends where the destination starts.
        const std::string meio = r.relatorio("MEIO_TRANSPORTE");
        if (i)
            r.imp({29, 39}, TransporteNoCampo("Rodoviário - " + meio, 39, 96));
        else
            r.imp({29, 35}, TransporteNoCampo(meio, 35, 96));
        r.imp({29, 96}, r.destino());
        r.horaLacre({30, 47});
        r.imp({30, 100}, r.relatorio("NUMERO_LACRE"));
        if (edVias.Value() > 0)
            r.imp({31, 87}, r.vias());
        if (!i)
            r.imp({34, 55}, cidadeEmpresa(), kData);
    }

    // The issue date: the edit's, else the report row's; with neither, the date stays blank.
    std::optional<double> emissao;
    if (edit_data_emissao.Date > 0) {
        emissao = edit_data_emissao.Date;
    } else {
        const db::Field& c = Q_Relatorio.fieldByName("DATA_EMISSAO");
        if (!Q_Relatorio.isEmpty() && !c.isNull())
            emissao = c.asDateTime().days;
    }
    if (!emissao)
        return;
    if (!Rodape::metodoC())
        r.data(*emissao, {34, 94}, {34, 106}, {34, 135}, false);
    else if (i)
        r.data(*emissao, {34, 84}, {34, 96}, {34, 125}, false);
    else
        r.data(*emissao, {33, 109}, {33, 121}, {33, 150}, false);
}

} // namespace kovra::printing
