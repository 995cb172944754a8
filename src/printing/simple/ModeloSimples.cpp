/*
 * Prints a document of the simple layout from a ModeloSimples, which supplies the positions, the
 * options and the data block. Impressao::executa checks the products, lets the model adjust the
 * state, prints the report's rows page by page, ends the page with observations or memo lines and
 * calls the model's block last. EstadoSimples carries the current line, the page sums and the
 * first-row values between these steps, and the blocks read it through the fonte functions. Sums
 * and some first-row values are also copied to the window, where VerificaDiversos and some blocks
 * use them.
 */
#include "printing/simple/ModeloSimples.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "printing/lot_marking.h"
#include "printing/print_routines.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kovra::printing {

void EstadoSimples::imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo)
{
    f.RDprint1.ImpF(linha, coluna, texto, estilo, textprint::CorPadrao);
}

// Reads the report's current row, so the result depends on where the item loop has left the
// cursor.
std::string EstadoSimples::campo(const char* nome)
{
    db::Field& c = f.Q_Relatorio.fieldByName(nome); // the column must exist even on an empty report
    return f.Q_Relatorio.isEmpty() ? std::string() : c.asString();
}

double EstadoSimples::numero(const char* nome)
{
    db::Field& c = f.Q_Relatorio.fieldByName(nome);
    return f.Q_Relatorio.isEmpty() ? 0.0 : c.asFloat();
}

namespace fonte {

namespace {
// Text that Apara reduces to nothing counts as not filled. The functions below only test with it
// and return the text untrimmed.
bool preenchido(const std::string& s) { return !Apara(s).empty(); }
} // namespace

std::string notas(EstadoSimples& e) { return preenchido(e.f.edit_notas.Text) ? e.f.edit_notas.Text : e.campo("NOTAS"); }
std::string serie(EstadoSimples& e) { return e.f.edSerie.Text; }
std::string graus(EstadoSimples& e) { return e.f.edGrau1.Text + " " + e.f.edGrau2.Text; }
std::string pontoEmbarque(EstadoSimples& e)
{
    return e.f.CheckBox2.Checked ? e.f.edtPontoEmbarque.Text : e.campo("PONTO_EMBARQUE");
}
std::string marca(EstadoSimples& e) { return e.f.CheckBox2.Checked ? e.f.edtMarca.Text : e.campo("MARCA"); }
// With CheckBox2 checked the edit is used even when blank. Otherwise a blank column is replaced by
// brand and SIF, so MARCA "ABC" and SIF "12" give "ABC - S.I.F 12".
std::string origem(EstadoSimples& e)
{
    if (e.f.CheckBox2.Checked)
        return e.f.edtEstabelecimentoOrigem.Text;
    const std::string o = e.campo("ESTABELECIMENTO_ORIGEM");
    return preenchido(o) ? o : e.campo("MARCA") + " - S.I.F " + e.campo("SIF");
}
// The caller picks the fallback: e.remetente may hold text typed on the window, while a direct
// campo call gives the report's value.
std::string remetente(EstadoSimples& e, const std::string& senaoMarcado)
{
    return e.f.CheckBox2.Checked ? e.f.edtRemetente.Text : senaoMarcado;
}
std::string embarcador(EstadoSimples& e, const std::string& senaoMarcado)
{
    return e.f.CheckBox2.Checked ? e.f.edtEmbarcador.Text : senaoMarcado;
}
// corte shortens only the typed text. The fallback has been cut beforehand only if the model sets
// corteConsignatario.
std::string consignatario(EstadoSimples& e, std::size_t corte)
{
    if (!preenchido(e.f.edit_consignatario.Text))
        return e.primeiroConsignatario;
    return corte > 0 ? Copia(e.f.edit_consignatario.Text, corte) : e.f.edit_consignatario.Text;
}
std::string destino(EstadoSimples& e)
{
    return preenchido(e.f.edit_destino.Text) ? e.f.edit_destino.Text : e.campo("DESTINO");
}
std::string veiculo(EstadoSimples& e) { return "RODOVIARIO - " + e.campo("PLACA_VEICULO"); }
std::string peso(double valor, int largura) { return AlinhaDireita(FormataNumero(valor, 3), largura); }
std::string quantidade(double valor, int decimais, int largura)
{
    return AlinhaDireita(FormataNumero(valor, decimais), largura);
}

} // namespace fonte

void ImprimeHoraLacre(EstadoSimples& e, int linha, int coluna)
{
    // A time of 0.0 stands for none given and leaves the place blank.
    if (e.f.AdrockDateTimeEdit3.Time != 0.0)
        e.imprime(linha, coluna, HoraLonga(e.f.AdrockDateTimeEdit3.Time));
}

void ImprimeVias(EstadoSimples& e, int linha, int coluna, bool sempre)
{
    const double vias = e.f.edVias.Value();
    // sempre prints the number of copies even when it is zero.
    if (sempre || vias > 0)
        e.imprime(linha, coluna, FormataDoisDigitos(vias));
}

void ReabreSIF(TF_CertificadoInspecao& f)
{
    f.Q_SIF.close();
    f.Q_SIF.open();
}

void ImprimeData(EstadoSimples& e, double data, int linha, int colDia, int colMes, int colAno, bool anoQuatroDigitos)
{
    const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{data});
    char dia[8], ano[8];
    std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
    // The short form keeps the last two digits with a leading zero: 2007 gives "07".
    std::snprintf(ano, sizeof ano, anoQuatroDigitos ? "%04u" : "%02u",
                  unsigned(anoQuatroDigitos ? d.Ano : d.Ano % 100));
    e.imprime(linha, colDia, dia, textprint::Estilo::Normal10);
    e.imprime(linha, colMes, NomeMes(static_cast<std::uint8_t>(d.Mes)), textprint::Estilo::Normal10);
    e.imprime(linha, colAno, ano, textprint::Estilo::Normal10);
}

namespace {

// The product check of the shipment's valid invoices (a cancelled one prints nothing): COMESTIVEL
// of its first row (edible first); the operator's message and a silent abort when the orders
// have no product.
int verificaProdutos(const std::string& tag)
{
    db::Query q("Data_Base");
    // The orders come from the CLAUSULA_IN rows with CHAVE 0, which must be in place before
    // printing starts. NVL makes a product without COMESTIVEL count as 0.
    q.setSql({"SELECT " + tag + " DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL ",
              "  FROM KOVRA_MAT.NOTA_SAIDA         NOTA,", "       KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM,",
              "       KOVRA_VEN.PRODUTO            PROD",
              " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
              "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
              "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE=0)",
              "   AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')",
              // The first row decides the form: the edible one when the shipment has an edible
              // product, on every engine (an unordered DISTINCT comes in the engine's own order).
              " ORDER BY 1 DESC"});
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

std::string textoObservacao(TF_CertificadoInspecao& f, JuncaoObservacao juncao)
{
    std::string t;
    switch (juncao) {
    case JuncaoObservacao::SoMemo:
        t = Apara(f.Memo1.Text);
        break;
    case JuncaoObservacao::SemSeparador:
        t = Apara(f.edObsGeral.Text) + Apara(f.Memo1.Text) + Apara(f.DBMemo1.Text);
        break;
    case JuncaoObservacao::ComEspaco:
        t = Apara(f.edObsGeral.Text) + " " + Apara(f.Memo1.Text) + " " + Apara(f.DBMemo1.Text);
        break;
    }
    t = U_KOVRA::JuntaLinhas(t);
    // The blank test comes after joining, so the two spaces that ComEspaco leaves between three
    // empty texts still give an empty result and no "OBS: " line. The five characters of the
    // prefix count towards the first piece's width.
    return Apara(t).empty() ? std::string() : "OBS: " + t;
}

// One object serves one print. It keeps a reference to the model, which must outlive it, and its
// own copy of the area.
class Impressao {
public:
    Impressao(TF_CertificadoInspecao& f, const ModeloSimples& m) : e_(f), m_(m) {}

    void executa()
    {
        TF_CertificadoInspecao& f = e_.f;
        // Runs before anything is printed, and before configura, which may choose the form by
        // comestivel.
        if (!m_.tagProdutos.empty())
            e_.comestivel = verificaProdutos(m_.tagProdutos);
        if (m_.formaPorClasse)
            RecusaClassesMisturadas(e_.comestivel);
        e_.area = m_.area;
        if (m_.configura)
            m_.configura(e_);
        // Set after configura, which may have moved linhaInicial.
        e_.linhaAtual = e_.area.linhaInicial;

        db::Query& r = f.Q_Relatorio;
        r.first();
        RecusaSemProdutos(r);
        valoresIniciais();

        // Each printed row's boxes get the document's mark, all in one block once the rows are
        // printed: the document marks the boxes it lists, not those of a product it does not print.
        MarcacaoPorLinha marcacao(m_.tagMarcacao);
        // The item loop may stop earlier than the area. With 21 here and 22 in the area, items
        // break at 15 + 21 = 36, yet an observation can still use that row.
        const int noLaco = m_.itensNoLaco > 0 ? m_.itensNoLaco : e_.area.itensPorPagina;
        const db::Value metodo = RetornaConfiguracao("calculo_faturamento");
        while (!r.eof()) {
            marcacao.marca(f);
            // Counts lines, not items, so expiry lines use up room. Testing before the item means
            // a page closes here only when another item follows; the last page is closed by the
            // final rodape call.
            if (e_.linhaAtual - e_.area.linhaInicial >= noLaco)
                quebra(true);
            item();
            r.next();
            e_.ultimaLinha = e_.linhaAtual;
            ++e_.linhaAtual;
            // Stored before VerificaDiversos, which is not passed these values. r.next() has
            // already run, so the two fields it gets belong to the row after the printed one.
            f.vPrimeiroConsignatario = e_.primeiroConsignatario;
            f.vPrimeiroDestino = e_.primeiroDestino;
            f.vSomaQuantidade = e_.somaQuantidade;
            f.vSomaPeso = e_.somaPeso;
            f.VerificaDiversos(metodo, r.fieldByName("CONSIGNATARIO"), r.fieldByName("DESTINO"));
        }
        marcacao.conclui(f);

        if (m_.fimComLinhasDoMemo)
            linhasDoMemo();
        else
            observacaoEPreenchimento();
        m_.rodape(e_);
    }

private:
    // Measures against the area's own size, not the item loop's limit: 22 lines from 15 are full
    // once the line reaches 37.
    bool cheia() const { return e_.linhaAtual - e_.area.linhaInicial >= e_.area.itensPorPagina; }

    void valoresIniciais()
    {
        TF_CertificadoInspecao& f = e_.f;
        auto comEdicao = [&](const Edit& edicao, const char* coluna) {
            return !Apara(edicao.Text).empty() ? edicao.Text : e_.campo(coluna);
        };
        if (m_.valores == ValoresIniciais::ComEdicoes) {
            e_.primeiroConsignatario = comEdicao(f.edit_consignatario, "CONSIGNATARIO");
            e_.remetente = comEdicao(f.edit_remetente, "REMETENTE");
            e_.embarcador = comEdicao(f.edit_embarcador, "EMBARCADOR");
            // floor drops the time of day, leaving today's date when none was entered.
            e_.dataEmissao = f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date : std::floor(Agora());
        } else {
            e_.primeiroConsignatario = e_.campo("CONSIGNATARIO");
            e_.remetente = e_.campo("REMETENTE");
            e_.embarcador = e_.campo("EMBARCADOR");
            e_.dataEmissao = std::floor(Agora());
        }
        // Cut before the loop copies it to the window, so the window holds the short form as well.
        if (m_.corteConsignatario > 0)
            e_.primeiroConsignatario = Copia(e_.primeiroConsignatario, m_.corteConsignatario);
        e_.primeiroDestino = e_.campo("DESTINO");
    }

    void item()
    {
        const AreaSimples& a = e_.area;
        const double peso = e_.numero("PESO");
        const double quantidade = e_.numero("QUANTIDADE");
        const int l = e_.linhaAtual;
        // deslocamento moves the amounts but not the description. At -4 a weight column of 76
        // becomes 72, and the description's right limit passed to NoCampo moves with it.
        e_.imprime(l, a.colDescricao, NoCampo(e_.campo("DESCRICAO"), a.colDescricao, a.colPeso + e_.deslocamento));
        e_.imprime(l, a.colPeso + e_.deslocamento, fonte::peso(peso));
        e_.imprime(l, a.colQuantidade + e_.deslocamento, fonte::quantidade(quantidade, 2, a.larguraQuantidade));
        e_.imprime(l, a.colNatureza + e_.deslocamento, e_.campo("NATUREZA_VOLUME"));
        if (m_.linhaValidade && e_.f.CheckBox1.Checked) {
            const std::string validade = Apara(e_.campo("PRODUCAO_VALIDADE_PRODUTO"));
            if (!validade.empty()) {
                // The expiry text takes a line of its own and is filled with asterisks to 150
                // characters: 30 characters get 120. Longer text is printed as it is.
                ++e_.linhaAtual;
                const int falta = 150 - static_cast<int>(Comprimento(validade));
                e_.imprime(e_.linhaAtual, 7, validade + (falta > 0 ? RepeteCaractere('*', falta) : std::string()));
            }
        }
        e_.somaQuantidade += quantidade;
        e_.somaPeso += peso;
    }

    void quebra(bool noLacoDeItens)
    {
        TF_CertificadoInspecao& f = e_.f;
        // The block comes first because it reads the page's sums and may advance linhaAtual, which
        // places the marker below. In a break between items the report already stands on the next
        // page's first item, so campo reads that row.
        m_.rodape(e_);
        if (!m_.fimComLinhasDoMemo) {
            const int linha = noLacoDeItens && m_.continuaNaUltimaLinha ? e_.ultimaLinha : e_.linhaAtual;
            ImprimeMarcador(f.RDprint1, linha, m_.colContinua, "CONTINUA...", textprint::Estilo::Comprimir17);
        }
        e_.linhaAtual = e_.area.linhaInicial;
        f.RDprint1.NovaPagina();
        // Totals are per page, so they restart once the block has shown them.
        e_.somaQuantidade = e_.somaPeso = 0.0;
        // The sums stored on the window belong to the page just closed: a block of a page that
        // holds no item must not show them again.
        f.vSomaQuantidade = f.vSomaPeso = 0.0;
    }

    void observacaoEPreenchimento()
    {
        const int n = m_.larguraObservacao;
        std::string texto = textoObservacao(e_.f, m_.juncao);
        // Cuts the text into pieces of n characters, the last one filled with asterisks: 200
        // characters at n = 150 give a full row, then 50 characters and 100 asterisks. n must be
        // positive, or the text would never get shorter.
        while (!texto.empty()) {
            if (cheia())
                quebra(false);
            std::string peca = Copia(texto, static_cast<std::size_t>(n));
            const int falta = n - static_cast<int>(Comprimento(peca));
            if (falta > 0)
                peca += RepeteCaractere('*', falta);
            texto = Remove(texto, static_cast<std::size_t>(n));
            e_.imprime(e_.linhaAtual, m_.colObservacao, peca);
            ++e_.linhaAtual;
        }
        const std::string preenchimento = RepeteCaractere('*', n);
        // Fills the rest of the page and leaves linhaAtual at least at linhaInicial +
        // itensPorPagina, from which several blocks work out their rows. A page that is already
        // full gets no fill.
        while (e_.linhaAtual - e_.area.linhaInicial < e_.area.itensPorPagina) {
            e_.imprime(e_.linhaAtual, m_.colObservacao, preenchimento);
            ++e_.linhaAtual;
        }
    }

    void linhasDoMemo()
    {
        const auto linhas = e_.f.Memo1.Lines();
        // Without memo lines a full page is left alone; otherwise a separator row follows the
        // items, except at the top of a new page.
        if (!linhas.empty() || !cheia()) {
            if (cheia())
                quebra(false);
            if (e_.linhaAtual != e_.area.linhaInicial) {
                e_.imprime(e_.linhaAtual, m_.colSeparador, RepeteCaractere('*', m_.larguraSeparador),
                           textprint::Estilo::Normal10);
                ++e_.linhaAtual;
            }
        }
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            // The separator may have taken the last row: with twelve lines from 11 and eleven
            // items it stands on 22, and the first memo line opens a new page.
            if (cheia())
                quebra(false);
            // The label is repeated at the top of each further page. Label and text both start in
            // column 6, and the six blanks before the text leave room for the label.
            if (i == 0 || e_.linhaAtual == e_.area.linhaInicial)
                e_.imprime(e_.linhaAtual, 6, "OBS : ", textprint::Estilo::Normal10);
            e_.imprime(e_.linhaAtual, 6, "      " + linhas[i], textprint::Estilo::Normal10);
            ++e_.linhaAtual;
        }
    }

    EstadoSimples e_;
    const ModeloSimples& m_;
};

} // namespace

void ImprimeModeloSimples(TF_CertificadoInspecao* f, const ModeloSimples& m)
{
    // Tested before the pointer is dereferenced. Each call builds a new Impressao, so no line or
    // sum is carried over in its state from an earlier print.
    if (!f)
        throw std::invalid_argument("no certificate window");
    Impressao(*f, m).executa();
}

} // namespace kovra::printing
