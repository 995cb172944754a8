#include "printing/full/modelo_completo.h"

#include "printing/full/marcacao_lotes.h"
#include "printing/full/rotinas_impressao.h"

namespace kovra::printing {

namespace {

constexpr std::uint16_t kEstilo = textprint::Estilo::Comp17; // 64: every text of the full layouts

// Field values of the current row; the column must exist even when the dataset is empty.
std::string texto(db::Query& q, const char* nome)
{
    auto& campo = q.fieldByName(nome);
    return q.isEmpty() ? std::string() : campo.asString();
}

double numero(db::Query& q, const char* nome)
{
    auto& campo = q.fieldByName(nome);
    return q.isEmpty() ? 0.0 : campo.asFloat();
}

double data(db::Query& q, const char* nome)
{
    auto& campo = q.fieldByName(nome);
    return q.isEmpty() || campo.isNull() ? 0.0 : campo.asDateTime().days;
}

void imprime(TF_CertificadoInspecao& f, const Posicao& p, const std::string& s)
{
    f.RDprint1.ImpF(p.linha, p.coluna, s, kEstilo, textprint::CorPadrao);
}

// Values fixed once, right after the report moved to its first row.
struct ValoresIniciais {
    std::string consignatario, embarcador, remetente;
    double dataEmissao = 0.0;
};

// The observation: the body memo trimmed, one blank, the order's certificate observation, trimmed.
std::string textoObservacao(TF_CertificadoInspecao& f)
{
    std::string t = Apara(Apara(f.Memo1.Text) + " " + texto(f.Q_Relatorio, "OBSERVACAO_CERTIFICADO"));
    // The form reserves at most eight lines; what does not fit them is left out.
    if (Comprimento(t) > kMaxObservacao)
        t = Copia(t, kMaxObservacao);
    return t;
}

// The next observation line: 120 characters, trimmed, breaks turned into blanks.
std::string proximaLinhaObservacao(TF_CertificadoInspecao& f, std::string& obs)
{
    const std::string linha = f.RetiraQuebraLinha(Apara(Copia(obs, kLarguraObservacao)));
    obs = Remove(obs, kLarguraObservacao);
    return linha;
}

void imprimeBlocoDados(TF_CertificadoInspecao& f, const LayoutCompleto& l, const ValoresIniciais& v,
                       double totalPeso, double totalQuantidade)
{
    db::Query& r = f.Q_Relatorio;
    // Read every time, though no item depends on it: a dataset without it is an error.
    f.Q_Verifica_Imprime_Dados.fieldByName("IMPRIME_DADOS_CERTIFICADO");
    const bool transf = f.CheckBox2.Checked;

    imprime(f, l.notas, !f.edit_notas.Text.empty() ? f.edit_notas.Text : texto(r, "NOTAS"));
    imprime(f, l.serie, f.edSerie.Text);
    imprime(f, l.totalPeso, AlinhaDireita(FormataNumero(totalPeso, 3), 15));
    imprime(f, l.totalQuantidade, AlinhaDireita(FormataNumero(totalQuantidade, 2), 10));
    if (f.edGrau1.Text != "0")
        imprime(f, l.graus, f.edGrau1.Text + " " + f.edGrau2.Text);
    imprime(f, l.pontoEmbarque, transf ? f.edtPontoEmbarque.Text : texto(r, "PONTO_EMBARQUE"));
    imprime(f, l.remetente, transf ? f.edtRemetente.Text : v.remetente);
    imprime(f, l.marca, transf ? f.edtMarca.Text : texto(r, "MARCA"));
    imprime(f, l.consignatario, !f.edit_consignatario.Text.empty() ? f.edit_consignatario.Text
                                : f.vDiversos                      ? std::string("DIVERSOS")
                                                                   : v.consignatario);
    std::string origem;
    if (transf) {
        origem = f.edtEstabelecimentoOrigem.Text;
    } else {
        origem = texto(r, "ESTABELECIMENTO_ORIGEM");
        if (origem.empty())
            origem = "SIF - " + (!Apara(f.EdtSIF.Text).empty() ? f.EdtSIF.Text : texto(r, "SIF"));
    }
    imprime(f, l.estabelecimentoOrigem, origem);
    imprime(f, l.embarcador, transf ? f.edtEmbarcador.Text : v.embarcador);
    imprime(f, l.placas, "ROD: " + texto(r, "PLACAS"));
    imprime(f, l.destino, !f.edit_destino.Text.empty() ? f.edit_destino.Text
                          : f.vDiversos                ? std::string("DIVERSOS")
                                                       : texto(r, "DESTINO"));
    if (f.AdrockDateTimeEdit3.Time != 0.0)
        imprime(f, l.horaLacre, HoraLonga(f.AdrockDateTimeEdit3.Time));
    imprime(f, l.numeroLacre, texto(r, "NUMERO_LACRE"));
    const double vias = f.edVias.Value();
    if (vias > 0)
        imprime(f, l.vias, FormataDoisDigitos(vias));
    imprime(f, l.cidade, AlinhaDireita(texto(f.Q_Empresa, "CIDADE"), l.larguraCidade));
    const DataHora d = DecompoeDataHora(v.dataEmissao);
    char dia[8], ano[8];
    std::snprintf(dia, sizeof dia, "%02u", unsigned(d.dia));
    std::snprintf(ano, sizeof ano, "%04u", unsigned(d.ano));
    imprime(f, l.dia, dia);
    imprime(f, l.mes, NomeMes(d.mes));
    imprime(f, l.ano, ano);
}

int classeProduto(TF_CertificadoInspecao& f)
{
    const std::int64_t pedido = f.Q_Relatorio.isEmpty() ? 0 : f.Q_Relatorio.fieldByName("SEQUENCIAL_PEDIDO").asInteger();
    db::Query q("Data_Base");
    q.setSql({"SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL ",
              "  FROM KOVRA_MAT.NOTA_SAIDA NOTA ",
              "     , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM ",
              "     , KOVRA_VEN.PRODUTO PROD",
              " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
              "   AND ITEM.SEQUENCIAL_PRODUTO    = PROD.SEQUENCIAL_PRODUTO ",
              "   AND NOTA.SEQUENCIAL_PEDIDO     = :SEQUENCIAL_PEDIDO"});
    q.paramByName("SEQUENCIAL_PEDIDO").setAsInteger(pedido);
    q.open();
    if (q.isEmpty()) {
        q.close();
        MostraErro("Não há produtos para imprimir!");
        throw SilentAbort();
    }
    const int comestivel = static_cast<int>(q.fieldByName("COMESTIVEL").asInteger());
    q.close();
    return comestivel;
}

} // namespace

int LinhasObservacao(std::size_t comprimento)
{
    if (comprimento == 0)
        return 0;
    if (comprimento > kMaxObservacao)
        return 0;
    return static_cast<int>((comprimento + kLarguraObservacao - 1) / kLarguraObservacao);
}

void ImprimeModeloCompleto(TF_CertificadoInspecao& f, const ModeloCompleto& m)
{
    // 1. Product class: edible or inedible layout.
    const LayoutCompleto& l = classeProduto(f) == 1 ? m.comestivel : m.naoComestivel;
    db::Query& r = f.Q_Relatorio;

    // 2. Start.
    const int inicio = l.linhaInicial;
    const int capacidade = l.capacidade;
    const int fimArea = inicio + capacidade; // first line after the item area
    int linha = inicio;
    int itens = 0;
    double pesoPagina = 0.0, quantidadePagina = 0.0;
    r.first();

    ValoresIniciais v;
    v.consignatario = !Apara(f.edit_consignatario.Text).empty() ? f.edit_consignatario.Text : texto(r, "CONSIGNATARIO");
    v.embarcador = !Apara(f.edit_embarcador.Text).empty() ? f.edit_embarcador.Text : texto(r, "EMBARCADOR");
    v.remetente = !Apara(f.edit_remetente.Text).empty() ? f.edit_remetente.Text : texto(r, "REMETENTE");
    if (f.edit_data_emissao.Date > 0)
        v.dataEmissao = f.edit_data_emissao.Date;
    else
        v.dataEmissao = m.dataEmissaoDoRelatorio ? data(r, "DATA_EMISSAO") : Agora();

    std::string obs = textoObservacao(f);
    int n = LinhasObservacao(Comprimento(obs));
    int limite = fimArea - 1 - n;

    // Guides mark once, with the first row's order and product.
    if (!m.marcaPorLinha)
        MarcaLotesLinha(f, m.tagSelect, m.tagUpdate);

    // 3. Items.
    while (!r.eof()) {
        ++itens;
        if (m.marcaPorLinha)
            MarcaLotesLinha(f, m.tagSelect, m.tagUpdate);
        if (itens + n > capacidade && linha == fimArea) {
            imprimeBlocoDados(f, l, v, pesoPagina, quantidadePagina);
            linha = inicio;
            f.RDprint1.NovaPagina();
            pesoPagina = quantidadePagina = 0.0;
        }
        const double peso = numero(r, "PESO");
        const double quantidade = numero(r, "QUANTIDADE");
        imprime(f, {linha, l.colDescricao}, texto(r, "DESCRICAO"));
        imprime(f, {linha, l.colPeso}, AlinhaDireita(FormataNumero(peso, 3), 15));
        imprime(f, {linha, l.colQuantidade}, AlinhaDireita(FormataNumero(quantidade, 2), 10));
        imprime(f, {linha, l.colNatureza}, texto(r, "NATUREZA_VOLUME"));
        quantidadePagina += quantidade;
        pesoPagina += peso;

        r.next();
        ++linha;
        f.VerificaDiversos();

        if (itens == capacidade - n && !obs.empty()) {
            while (!obs.empty()) {
                imprime(f, {linha, l.colObservacao}, proximaLinhaObservacao(f, obs));
                ++linha;
            }
        }
    }

    // 4. The observation again, from the last row, unless it closed the first page.
    if (itens != capacidade - n) {
        obs = textoObservacao(f);
        if (n == 0 && !obs.empty()) {
            // Nothing was reserved on the first row; reserve the lines this text needs now, so
            // that it prints at the foot of the item area (and the closing loop ends).
            n = LinhasObservacao(Comprimento(obs));
            limite = fimArea - 1 - n;
        }
    }

    // 5. Closing loop: filler lines down to the fill limit, the observation below it.
    const std::string enchimento = RepeteCaractere('x', 120);
    while (!obs.empty() || linha < fimArea) {
        if (linha == fimArea) {
            imprimeBlocoDados(f, l, v, pesoPagina, quantidadePagina);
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
                imprime(f, {linha, l.colObservacao}, proximaLinhaObservacao(f, obs));
            ++linha;
        }
    }

    // 6. The last page's data block.
    imprimeBlocoDados(f, l, v, pesoPagina, quantidadePagina);
}

} // namespace kovra::printing
