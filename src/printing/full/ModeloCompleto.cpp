#include "printing/full/ModeloCompleto.h"

#include "printing/lot_marking.h"
#include "printing/print_routines.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kovra::printing {

namespace {

constexpr std::uint16_t kEstilo = textprint::Estilo::Comprimir17; // 64: every text of the full layouts

// The fields of one dataset, each looked up by name on its first use and then kept for the
// rest of the print (the datasets stay open while it runs, and so do their fields): a lookup
// compares the name with every column, and the item loop reads several fields per item.
class Campos {
public:
    explicit Campos(db::Query& q) : q_(q) {}
    db::Query& query() { return q_; }
    db::Field& operator()(const char* nome)
    {
        for (const auto& [n, campo] : campos_)
            if (std::strcmp(n, nome) == 0)
                return *campo;
        db::Field& campo = q_.fieldByName(nome); // DatabaseError naming a missing column
        campos_.emplace_back(nome, &campo);
        return campo;
    }

private:
    db::Query& q_;
    std::vector<std::pair<const char*, db::Field*>> campos_;
};

// Field values of the current row; the column must exist even when the dataset is empty.
std::string texto(Campos& q, const char* nome)
{
    auto& campo = q(nome);
    return q.query().isEmpty() ? std::string() : campo.asString();
}

double numero(Campos& q, const char* nome)
{
    auto& campo = q(nome);
    return q.query().isEmpty() ? 0.0 : campo.asFloat();
}

double data(Campos& q, const char* nome)
{
    auto& campo = q(nome);
    return q.query().isEmpty() || campo.isNull() ? 0.0 : campo.asDateTime().days;
}

void imprime(TF_CertificadoInspecao& f, const Posicao& p, const std::string& s)
{
    f.RDprint1.ImpF(p.linha, p.coluna, s, kEstilo, textprint::CorPadrao);
}

// What one print keeps from its start to its end.
struct Impressao {
    Impressao(TF_CertificadoInspecao& janela, const ModeloCompleto& m)
        : f(janela), relatorio(janela.Q_Relatorio), empresa(janela.Q_Empresa), marcacao(m.tagSelect, m.tagUpdate)
    {}
    TF_CertificadoInspecao& f;
    Campos relatorio;
    Campos empresa;
    MarcacaoPorLinha marcacao;
    // The billing-method setting for the consignee check, read on the first item that needs it:
    // the print runs inside one transaction that holds the database's write lock and writes no
    // setting, so the value cannot change before the print ends.
    std::optional<db::Value> metodoFaturamento;
};

// Values fixed once, right after the report moved to its first row.
struct ValoresIniciais {
    std::string consignatario, embarcador, remetente;
    std::optional<double> dataEmissao; // none when neither the edit nor the report gives one
};

// The observation: the body memo (trimmed unless the model joins it as typed), one blank, the
// order's certificate observation, the whole trimmed.
std::string textoObservacao(Impressao& p, const ModeloCompleto& m)
{
    const std::string memo = m.memoAparado ? Apara(p.f.Memo1.Text) : p.f.Memo1.Text;
    std::string t = Apara(memo + " " + texto(p.relatorio, "OBSERVACAO_CERTIFICADO"));
    // The form reserves at most eight lines; what does not fit them is left out.
    const std::size_t maximo = kLinhasObservacaoMax * m.larguraObservacao;
    if (Comprimento(t) > maximo)
        t = Copia(t, maximo);
    return t;
}

// The next observation line: one line's width of characters, trimmed, breaks turned into blanks.
std::string proximaLinhaObservacao(TF_CertificadoInspecao& f, std::string& obs, std::size_t largura)
{
    std::string linha = f.RetiraQuebraLinha(Apara(Copia(obs, largura)));
    obs = Remove(obs, largura);
    return linha;
}

Posicao naColuna(Posicao p, int coluna)
{
    if (coluna > 0)
        p.coluna = coluna;
    return p;
}

std::string corta(const std::string& s, std::size_t largura)
{
    return largura > 0 && Comprimento(s) > largura ? Copia(s, largura) : s;
}

void imprimeBlocoDados(Impressao& p, const ModeloCompleto& m, const LayoutCompleto& l, const ValoresIniciais& v,
                       double totalPeso, double totalQuantidade, TipoBloco tipo)
{
    TF_CertificadoInspecao& f = p.f;
    Campos& r = p.relatorio;
    // Read every time: a dataset without it is an error, even where no item depends on it.
    Campos dados(f.Q_Verifica_Imprime_Dados);
    const bool imprimeDados = numero(dados, "IMPRIME_DADOS_CERTIFICADO") == 1.0;
    const bool transf = f.CheckBox2.Checked;
    static const ColunasDoBloco semDesvio;
    const ColunasDoBloco& desvio = tipo == TipoBloco::Final         ? l.colunasFinal
                                   : tipo == TipoBloco::QuebraItens ? l.colunasQuebraItens
                                                                    : semDesvio;

    imprime(f, l.notas, !f.edit_notas.Text.empty() ? f.edit_notas.Text : texto(r, "NOTAS"));
    imprime(f, l.serie, f.edSerie.Text);
    imprime(f, l.totalPeso, AlinhaDireita(FormataNumero(totalPeso, 3), 15));
    imprime(f, l.totalQuantidade, AlinhaDireita(FormataNumero(totalQuantidade, 2), 10));
    if (f.edGrau1.Text != "0")
        imprime(f, l.graus, f.edGrau1.Text + " " + f.edGrau2.Text);
    imprime(f, l.pontoEmbarque, transf ? f.edtPontoEmbarque.Text : texto(r, "PONTO_EMBARQUE"));
    imprime(f, l.remetente, transf ? f.edtRemetente.Text : v.remetente);
    imprime(f, l.marca, transf ? f.edtMarca.Text : texto(r, "MARCA"));
    if (!f.edit_consignatario.Text.empty())
        imprime(f, l.consignatario, corta(f.edit_consignatario.Text, m.larguraConsignatario));
    else
        imprime(f, naColuna(l.consignatario, desvio.consignatario),
                f.vDiversos ? std::string("DIVERSOS") : corta(v.consignatario, m.larguraConsignatario));
    std::string origem;
    if (transf) {
        origem = f.edtEstabelecimentoOrigem.Text;
    } else {
        origem = texto(r, "ESTABELECIMENTO_ORIGEM");
        if (origem.empty())
            origem = "SIF - " + (m.origemComEdtSIF && !Apara(f.EdtSIF.Text).empty() ? f.EdtSIF.Text : texto(r, "SIF"));
    }
    imprime(f, l.estabelecimentoOrigem, origem);
    imprime(f, l.embarcador, transf ? f.edtEmbarcador.Text : v.embarcador);
    imprime(f, l.placas, "ROD: " + texto(r, m.campoPlacas.c_str()));
    if (!f.edit_destino.Text.empty())
        imprime(f, l.destino, f.edit_destino.Text);
    else
        imprime(f, naColuna(l.destino, desvio.destino), f.vDiversos ? std::string("DIVERSOS") : texto(r, "DESTINO"));
    if (f.AdrockDateTimeEdit3.Time != 0.0)
        imprime(f, l.horaLacre, HoraLonga(f.AdrockDateTimeEdit3.Time));
    else if (!m.horaLacreZero.empty())
        imprime(f, l.horaLacre, m.horaLacreZero);
    imprime(f, naColuna(l.numeroLacre, desvio.numeroLacre), texto(r, "NUMERO_LACRE"));
    const double vias = f.edVias.Value();
    if (vias > 0)
        imprime(f, l.vias, FormataDoisDigitos(vias));
    imprime(f, l.cidade, AlinhaDireita(texto(p.empresa, "CIDADE"), l.larguraCidade));

    std::optional<double> data = v.dataEmissao;
    if (!imprimeDados && (l.dataSemDadosEmpresa == DataSemDadosEmpresa::Hoje ||
                          (l.dataSemDadosEmpresa == DataSemDadosEmpresa::HojeNasQuebras && tipo != TipoBloco::Final)))
        data = std::floor(Agora());
    if (!data)
        return; // no issue date at all: the day, month and year stay blank
    const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{*data});
    char dia[8], ano[8];
    std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
    if (m.anoDoisDigitos)
        std::snprintf(ano, sizeof ano, "%02u", unsigned(d.Ano % 100));
    else
        std::snprintf(ano, sizeof ano, "%04u", unsigned(d.Ano));
    imprime(f, l.dia, dia);
    imprime(f, l.mes, NomeMes(static_cast<std::uint8_t>(d.Mes)));
    imprime(f, l.ano, ano);
}

void defineFormato(TF_CertificadoInspecao& f, const FormatoPagina& formato)
{
    f.RDprint1.TamanhoQteLinhas = formato.linhas;
    f.RDprint1.TamanhoQteColunas = formato.colunas;
    f.RDprint1.TamanhoQteLPP = formato.lpp;
    f.RDprint1.FonteTamanhoPadrao = formato.fonte;
}

int classeProduto(TF_CertificadoInspecao& f, const std::string& tag)
{
    const std::int64_t pedido =
        f.Q_Relatorio.isEmpty() ? 0 : f.Q_Relatorio.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
    db::Query q(db::kDataBase);
    q.setSql({"SELECT " + (tag.empty() ? std::string() : tag + " ") + "DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ",
              "  FROM KOVRA_MAT.NOTA_SAIDA NOTA ", "     , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM ",
              "     , KOVRA_VEN.PRODUTO PROD", " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
              "   AND ITEM.SEQUENCIAL_PRODUTO    = PROD.SEQUENCIAL_PRODUTO ",
              "   AND NOTA.SEQUENCIAL_PEDIDO     = :SEQUENCIAL_PEDIDO",
              // A cancelled invoice prints nothing, so its products choose no form.
              "   AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')"});
    q.paramByName("SEQUENCIAL_PEDIDO").setAsInteger(pedido);
    q.open();
    if (q.isEmpty()) {
        q.close();
        MostraErro("Não há produtos para imprimir!");
        throw SilentAbort();
    }
    const int comestivel = static_cast<int>(q.fieldByName("COMESTIVEL").asInteger());
    q.next();
    // The first order holding both classes is a document of both: it is measured against the
    // edible form, so the message names the inedible products (in whatever order the engine gave).
    const bool ambas = !q.eof();
    q.close();
    RecusaClassesMisturadas(ambas ? 1 : comestivel);
    return comestivel;
}

} // namespace

void LayoutCompleto::bloco(const std::vector<Posicao>& p)
{
    Posicao* const lugares[] = {&notas,         &serie,
                                &totalPeso,     &totalQuantidade,
                                &graus,         &pontoEmbarque,
                                &remetente,     &marca,
                                &consignatario, &estabelecimentoOrigem,
                                &embarcador,    &placas,
                                &destino,       &horaLacre,
                                &numeroLacre,   &vias,
                                &cidade,        &dia,
                                &mes,           &ano};
    if (p.size() != std::size(lugares))
        throw std::logic_error("a data block has " + std::to_string(std::size(lugares)) + " places");
    for (std::size_t i = 0; i < p.size(); ++i)
        *lugares[i] = p[i];
}

int LinhasObservacao(std::size_t comprimento, std::size_t largura)
{
    if (comprimento == 0 || largura == 0)
        return 0;
    if (comprimento > kLinhasObservacaoMax * largura)
        return 0;
    return static_cast<int>((comprimento + largura - 1) / largura);
}

void ImprimeModeloCompleto(TF_CertificadoInspecao* janela, const ModeloCompleto& m)
{
    if (!janela)
        throw std::invalid_argument("no certificate window");
    TF_CertificadoInspecao& f = *janela;
    const bool temFormato = m.formato.linhas > 0;
    if (temFormato && m.formato.antesDaClasse)
        defineFormato(f, m.formato);
    // 1. Product class: edible or inedible layout.
    const int classe = classeProduto(f, m.tagClasse);
    if (temFormato && !m.formato.antesDaClasse)
        defineFormato(f, m.formato);
    const LayoutCompleto& l = classe == 1 ? m.comestivel : m.naoComestivel;
    db::Query& r = f.Q_Relatorio;
    Impressao p(f, m);
    Campos& c = p.relatorio;

    // 2. Start.
    const int inicio = l.linhaInicial;
    const int capacidade = l.capacidade;
    const int fimArea = inicio + capacidade; // first line after the item area
    int linha = inicio;
    int itens = 0;
    double pesoPagina = 0.0, quantidadePagina = 0.0;
    r.first();

    ValoresIniciais v;
    v.consignatario = !Apara(f.edit_consignatario.Text).empty() ? f.edit_consignatario.Text : texto(c, "CONSIGNATARIO");
    v.embarcador = !Apara(f.edit_embarcador.Text).empty() ? f.edit_embarcador.Text : texto(c, "EMBARCADOR");
    if (!l.embarcadorPorEmpresa.empty()) {
        const auto empresa = static_cast<std::int64_t>(numero(c, "CODIGO_EMPRESA"));
        for (const auto& [codigo, firma] : l.embarcadorPorEmpresa)
            if (codigo == empresa)
                v.embarcador = firma;
    }
    if (!m.remetenteFixo.empty())
        v.remetente = m.remetenteFixo;
    else
        v.remetente = !Apara(f.edit_remetente.Text).empty() ? f.edit_remetente.Text : texto(c, "REMETENTE");
    if (f.edit_data_emissao.Date > 0)
        v.dataEmissao = f.edit_data_emissao.Date;
    else if (!m.dataEmissaoDoRelatorio)
        v.dataEmissao = std::floor(Agora());
    else if (const double d = data(c, "DATA_EMISSAO"); d != 0.0)
        v.dataEmissao = d;

    const std::size_t largura = m.larguraObservacao;
    std::string obs = textoObservacao(p, m);
    // The certificate's observation as composed on the first row: the last row may belong to
    // another order, whose observation is not this one (an order without one would leave the
    // reserved lines blank).
    const std::string observacaoDocumento = obs;
    int n = LinhasObservacao(Comprimento(obs), largura);
    int limite = fimArea - 1 - n;

    // Guides mark once, before the first item: the boxes of every row they print.
    if (!m.marcaPorLinha) {
        for (r.first(); !r.eof(); r.next())
            p.marcacao.marca(f);
        p.marcacao.conclui(f);
        r.first();
    }

    // 3. Items.
    while (!r.eof()) {
        ++itens;
        if (m.marcaPorLinha)
            p.marcacao.marca(f);
        if (itens + n > capacidade && linha == fimArea) {
            imprimeBlocoDados(p, m, l, v, pesoPagina, quantidadePagina, TipoBloco::QuebraItens);
            linha = inicio;
            f.RDprint1.NovaPagina();
            pesoPagina = quantidadePagina = 0.0;
        }
        const double peso = numero(c, "PESO");
        const double quantidade = numero(c, "QUANTIDADE");
        imprime(f, {linha, l.colDescricao}, NoCampo(texto(c, "DESCRICAO"), l.colDescricao, l.colPeso));
        imprime(f, {linha, l.colPeso}, AlinhaDireita(FormataNumero(peso, 3), 15));
        imprime(f, {linha, l.colQuantidade}, AlinhaDireita(FormataNumero(quantidade, 2), 10));
        imprime(f, {linha, l.colNatureza}, texto(c, "NATUREZA_VOLUME"));
        quantidadePagina += quantidade;
        pesoPagina += peso;

        r.next();
        ++linha;
        if (!p.metodoFaturamento)
            p.metodoFaturamento = RetornaConfiguracao("calculo_faturamento");
        const db::Field& consignatario = c("CONSIGNATARIO");
        const db::Field& destino = c("DESTINO");
        f.VerificaDiversos(*p.metodoFaturamento, consignatario, destino);

        if (itens == capacidade - n && !obs.empty()) {
            while (!obs.empty()) {
                imprime(f, {linha, l.colObservacao}, proximaLinhaObservacao(f, obs, largura));
                ++linha;
            }
        }
    }
    // Certificates mark the rows they printed, in one block after the last.
    if (m.marcaPorLinha)
        p.marcacao.conclui(f);

    // 4. The observation again, unless it closed the first page: the text composed at the start,
    // not the last row's, which may be another order's; the last row's only when the first gave
    // none.
    if (itens != capacidade - n) {
        obs = !observacaoDocumento.empty() ? observacaoDocumento : textoObservacao(p, m);
        if (n == 0 && !obs.empty()) {
            // Nothing was reserved on the first row; reserve the lines this text needs now, so
            // that it prints at the foot of the item area (and the closing loop ends).
            n = LinhasObservacao(Comprimento(obs), largura);
            limite = fimArea - 1 - n;
        }
    }

    // 5. Closing loop: filler lines down to the fill limit, the observation below it.
    const std::string enchimento = RepeteCaractere('x', static_cast<int>(largura));
    while (!obs.empty() || linha < fimArea) {
        if (linha == fimArea) {
            imprimeBlocoDados(p, m, l, v, pesoPagina, quantidadePagina, TipoBloco::QuebraFechamento);
            linha = inicio;
            f.RDprint1.NovaPagina();
            pesoPagina = quantidadePagina = 0.0;
            if (n > 0)
                limite = fimArea - 1 - n;
        }
        if (linha < fimArea && linha <= limite) {
            imprime(f, {linha, l.colObservacao}, enchimento);
            ++linha;
        }
        if (linha > limite && linha < fimArea) {
            if (!obs.empty())
                imprime(f, {linha, l.colObservacao}, proximaLinhaObservacao(f, obs, largura));
            ++linha;
        }
    }

    // 6. The last page's data block.
    imprimeBlocoDados(p, m, l, v, pesoPagina, quantidadePagina, TipoBloco::Final);
}

} // namespace kovra::printing
