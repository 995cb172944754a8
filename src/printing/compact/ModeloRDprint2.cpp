/*
 * Prints guides from tables: a Formulario gives the item fields and the block at the foot, and
 * Impressao turns each Elemento into text and sends it to RDprint2. A guide sets the parties and
 * the date on Impressao, then runs the items, their closing row, the observation and the final
 * block, in that order. These steps share the current line and the page totals, which novaPagina
 * resets, so a block must print before the page is turned. The observation routines turn full
 * pages themselves and name the kind of Bloco, which decides the conditional fields.
 */
#include "printing/compact/ModeloRDprint2.h"

#include "common/U_KOVRA.h"
#include "printing/print_routines.h"

#include <cstdio>

namespace kovra::printing::rdprint2 {

namespace {

constexpr int kPeca = 126;   // characters of an observation piece
constexpr int kPecasMax = 3; // pieces the form holds

std::string campo(db::Query& q, const char* nome)
{
    db::Field& c = q.fieldByName(nome); // DatabaseError naming a missing column
    return q.isEmpty() ? std::string() : c.asString();
}

std::string doisDigitos(unsigned v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u", v % 100);
    return buf;
}

} // namespace

// An edit holding only blanks counts as empty; otherwise its text is returned as typed, outer
// blanks included.
std::string ouEdit(const Edit& e, const std::string& valor) { return !Apara(e.Text).empty() ? e.Text : valor; }

double hoje() { return Agora(); }

// valoresBloco_ holds the saved texts of both tables end to end, bloco first and blocoNota after
// it; inicioValores and imprimeItem rely on this layout.
Impressao::Impressao(TF_CertificadoInspecao& f, const Formulario& forma, double dataDocumento)
    : f_(f), forma_(forma), data_(dataDocumento), linha_(forma.primeiraLinha), ultimaLinha_(forma.primeiraLinha),
      valoresBloco_(forma.bloco.size() + forma.blocoNota.size())
{}

// Makes the text of one element and prints nothing. A largura of 0 takes the default, 15 for
// weights and 10 for quantities; CidadeEmpresa has no such default and passes largura on as it is.
std::string Impressao::valor(const Elemento& e) const
{
    const int largura = e.largura;
    switch (e.origem) {
    case Origem::Campo:
        return texto(e.campo);
    case Origem::PesoLinha:
        return AlinhaDireita(FormataNumero(numero("PESO"), 3), largura ? largura : 15);
    case Origem::QuantidadeLinha:
        return AlinhaDireita(FormataNumero(numero(forma_.campoQuantidade), 2), largura ? largura : 10);
    case Origem::PesoPagina:
        return AlinhaDireita(FormataNumero(pesoPagina_, 3), largura ? largura : 15);
    case Origem::QuantidadePagina:
        return AlinhaDireita(FormataNumero(quantidadePagina_, 2), largura ? largura : 10);
    case Origem::Serie:
        return f_.edSerie.Text;
    case Origem::Graus:
        return f_.edGrau1.Text + " " + f_.edGrau2.Text;
    case Origem::NomeEmpresa:
        return campo(f_.Q_Empresa, "NOME_EMPRESA");
    case Origem::HoraLacre:
        return HoraLonga(f_.AdrockDateTimeEdit3.Time);
    case Origem::Vias:
        return FormataDoisDigitos(f_.edVias.Value());
    case Origem::ViasSeMaiorQueZero:
        return f_.edVias.Value() > 0 ? FormataDoisDigitos(f_.edVias.Value()) : std::string();
    case Origem::Consignatario:
        return consignatario;
    case Origem::Remetente:
        return remetente;
    case Origem::Embarcador:
        return embarcador;
    case Origem::LacreSif:
        return texto("NUMERO_LACRE") + " / S.I.F " + texto("SIF");
    // Here campo is the literal to print, not a column name, so it must not be null.
    case Origem::Texto:
        return e.campo;
    // With the tick on, the edit prints even when empty; EditOuCampo below falls back to the row
    // instead.
    case Origem::OrigemTransf:
        return f_.CheckBox2.Checked ? f_.edtEstabelecimentoOrigem.Text : texto("ESTABELECIMENTO_ORIGEM");
    case Origem::HoraLacreSeDada:
        return f_.AdrockDateTimeEdit3.Time != 0.0 ? HoraLonga(f_.AdrockDateTimeEdit3.Time) : std::string();
    case Origem::EmbarcadorSifEmpresa:
        return f_.CheckBox2.Checked ? f_.edtEmbarcador.Text
                                    : texto("SIF_EMPRESA") + " - " + campo(f_.Q_Empresa, "NOME_EMPRESA");
    case Origem::EditOuCampo:
    case Origem::EditOuFixo: {
        if (e.edit && f_.CheckBox2.Checked && !(f_.*(e.edit)).Text.empty())
            return (f_.*(e.edit)).Text;
        return e.origem == Origem::EditOuCampo ? texto(e.campo) : textoFixo;
    }
    case Origem::ViasTexto:
        return f_.edVias.Text;
    case Origem::CidadeEmpresa:
        return AlinhaDireita(campo(f_.Q_Empresa, "CIDADE"), largura);
    case Origem::ConsignatarioOuDiversos:
        return f_.vDiversos ? "DIVERSOS" : consignatario;
    case Origem::DestinoOuDiversos:
        return f_.vDiversos ? "DIVERSOS" : texto("DESTINO");
    case Origem::LacreSifSeDado:
        return texto("NUMERO_LACRE").empty() ? std::string() : texto("NUMERO_LACRE") + " / S.I.F " + texto("SIF");
    case Origem::PontoEmbarque:
        return f_.CheckBox2.Checked ? f_.edtPontoEmbarque.Text : texto("PONTO_EMBARQUE");
    case Origem::OrigemOuSif:
    case Origem::EstabelecimentoOuSif: {
        if (e.origem == Origem::OrigemOuSif && f_.CheckBox2.Checked)
            return f_.edtEstabelecimentoOrigem.Text;
        const std::string origem = texto("ESTABELECIMENTO_ORIGEM");
        return !origem.empty() ? origem : "S.I.F " + texto("SIF");
    }
    case Origem::Dia:
    case Origem::Mes:
    case Origem::AnoDoisDigitos:
    case Origem::AnoQuatroDigitos:
        return data_ > 0 ? parteDaData(e.origem) : std::string();
    }
    return std::string();
}

// A part of the document's date; the caller prints none when the document has no date.
std::string Impressao::parteDaData(Origem o) const
{
    switch (o) {
    case Origem::Dia:
        return doisDigitos(DecompoeDataHora(db::DateTime{data_}).Dia);
    case Origem::Mes:
        return NomeMes(static_cast<std::uint8_t>(DecompoeDataHora(db::DateTime{data_}).Mes));
    case Origem::AnoDoisDigitos:
        return doisDigitos(DecompoeDataHora(db::DateTime{data_}).Ano);
    case Origem::AnoQuatroDigitos: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04u", unsigned(DecompoeDataHora(db::DateTime{data_}).Ano));
        return buf;
    }
    default:
        return std::string();
    }
}

namespace {

// Elements that read the report row.
bool daLinha(Origem o)
{
    // With blocoDaUltimaLinha these values are saved at each item. A new origin that reads the row
    // for a block belongs in this list, or a block printed after the cursor has moved shows the
    // next invoice's value. The parties are absent because they live on Impressao.
    return o == Origem::Campo || o == Origem::LacreSif || o == Origem::PontoEmbarque || o == Origem::OrigemOuSif ||
           o == Origem::EstabelecimentoOuSif || o == Origem::OrigemTransf || o == Origem::EmbarcadorSifEmpresa ||
           o == Origem::EditOuCampo || o == Origem::DestinoOuDiversos || o == Origem::LacreSifSeDado;
}

} // namespace

std::span<const Elemento> Impressao::tabela(Bloco tipo) const
{
    return tipo == Bloco::Nota && !forma_.blocoNota.empty() ? forma_.blocoNota : forma_.bloco;
}

// Must choose by the same test as tabela, or a block reads another element's saved text. With 20
// elements in bloco, the third of blocoNota is kept at index 22.
std::size_t Impressao::inicioValores(Bloco tipo) const
{
    return tipo == Bloco::Nota && !forma_.blocoNota.empty() ? forma_.bloco.size() : 0;
}

// Keeps the address of each column after its first lookup, for the life of the object, so the
// report must not get another statement while an Impressao uses it.
db::Field& Impressao::coluna(const char* nome) const
{
    for (const auto& [n, c] : colunas_)
        if (n == nome)
            return *c;
    db::Field& c = f_.Q_Relatorio.fieldByName(nome); // DatabaseError naming a missing column
    colunas_.emplace_back(nome, &c);
    return c;
}

std::string Impressao::texto(const char* nome) const
{
    db::Field& c = coluna(nome);
    return f_.Q_Relatorio.isEmpty() ? std::string() : c.asString();
}

double Impressao::numero(const char* nome) const
{
    db::Field& c = coluna(nome);
    return f_.Q_Relatorio.isEmpty() || c.isNull() ? 0.0 : c.asFloat();
}

// Prints at the given place and leaves the current line alone; callers that fill lines go on with
// avanca.
void Impressao::imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo)
{
    f_.RDprint2.ImpF(linha, coluna, texto, estilo, textprint::CorPadrao);
}

void Impressao::imprimeItem()
{
    for (const Elemento& e : forma_.item) {
        std::string texto = valor(e);
        // A column's text ends one blank before the next field of the item line.
        if (e.origem == Origem::Campo) {
            // Finds the nearest column to the right, whatever the table's order: for DESCRICAO at
            // 9 with fields at 76, 97 and 110 it is 76. The rightmost field leaves it at 0.
            int proxima = 0;
            for (const Elemento& outro : forma_.item)
                if (outro.coluna > e.coluna && (proxima == 0 || outro.coluna < proxima))
                    proxima = outro.coluna;
            texto = NoCampo(texto, e.coluna, proxima);
        }
        f_.RDprint2.ImpF(linha_, e.coluna, texto, e.estilo, textprint::CorPadrao);
    }
    quantidadePagina_ += numero(forma_.campoQuantidade);
    pesoPagina_ += numero("PESO");
    if (!forma_.blocoDaUltimaLinha)
        return;
    // When a page fills or an invoice changes, the cursor is already on the next row, so the
    // block's row values are saved now. Both tables are saved because either may print next.
    const auto guarda = [this](std::span<const Elemento> t, std::size_t inicio) {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (daLinha(t[i].origem))
                valoresBloco_[inicio + i] = valor(t[i]);
    };
    guarda(forma_.bloco, 0);
    guarda(forma_.blocoNota, forma_.bloco.size());
}

void Impressao::verificaDiversos()
{
    if (!calculoFaturamento_)
        calculoFaturamento_ = RetornaConfiguracao("calculo_faturamento");
    f_.VerificaDiversos(*calculoFaturamento_, coluna("CONSIGNATARIO"), coluna("DESTINO"));
}

void Impressao::proximaLinha()
{
    f_.Q_Relatorio.next();
    avanca();
    verificaDiversos();
}

// ultimaLinha_ is the line paginaCheia gives to "CONTINUA..."; fechaItens and imprimeObservacao
// move linha_ without it, so the marker stays on the last line counted here.
void Impressao::avanca()
{
    ultimaLinha_ = linha_;
    ++linha_;
}

void Impressao::proximoRegistro()
{
    f_.Q_Relatorio.next();
    verificaDiversos();
}

void Impressao::imprimeBloco(Bloco tipo)
{
    const std::span<const Elemento> t = tabela(tipo);
    const std::size_t inicio = inicioValores(tipo);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Elemento& e = t[i];
        // An element is dropped when its condition disagrees with the kind of block. In the
        // Mirvaldo form NOTAS thus prints at column 27 on a page filled by the observation and at
        // 23 otherwise.
        if ((e.condicao == Condicao::SoNoFechamento && tipo != Bloco::Fechamento) ||
            (e.condicao == Condicao::SoNoLaco && tipo != Bloco::Laco) ||
            (e.condicao == Condicao::ForaDoLaco && tipo == Bloco::Laco) ||
            (e.condicao == Condicao::SoAntesDaTerceiraPeca && tipo != Bloco::TerceiraPeca) ||
            (e.condicao == Condicao::ForaDaTerceiraPeca && tipo == Bloco::TerceiraPeca) ||
            (e.condicao == Condicao::SoNaObservacao && tipo != Bloco::Observacao) ||
            (e.condicao == Condicao::ForaDaObservacao && tipo == Bloco::Observacao))
            continue;
        std::string texto = forma_.blocoDaUltimaLinha && daLinha(e.origem) ? valoresBloco_[inicio + i] : valor(e);
        if (e.corte > 0 && Comprimento(texto) > e.corte)
            texto = Copia(texto, e.corte);
        if (!texto.empty())
            f_.RDprint2.ImpF(e.linha, e.coluna, texto, e.estilo, textprint::CorPadrao);
    }
}

void Impressao::novaPagina()
{
    linha_ = forma_.primeiraLinha;
    f_.RDprint2.NovaPagina();
    pesoPagina_ = quantidadePagina_ = 0.0;
}

// The block goes first because novaPagina clears the totals it prints. A colunaContinua of 0 means
// a form without the marker.
void Impressao::paginaCheia(Bloco tipo)
{
    imprimeBloco(tipo);
    if (forma_.colunaContinua > 0)
        ImprimeMarcador(f_.RDprint2, ultimaLinha_, forma_.colunaContinua, "CONTINUA...", kTexto);
    novaPagina();
}

void Impressao::novoDocumento()
{
    imprimeBloco(Bloco::Nota);
    novaPagina();
}

void Impressao::fechaItens()
{
    if (linha_ == forma_.primeiraLinha)
        return;
    f_.RDprint2.ImpF(linha_, forma_.colunaAsteriscos, RepeteCaractere(U'*', forma_.asteriscos), kData,
                     textprint::CorPadrao);
    ++linha_;
}

void Impressao::imprimeObservacao(const std::string& texto, std::uint16_t estilo, int deslocamento)
{
    f_.RDprint2.ImpF(linha_, forma_.colunaObservacao + deslocamento, texto, estilo, textprint::CorPadrao);
    ++linha_;
}

// The list is emptied first, so that orders of an earlier selection do not stay in it; the Traskel
// statement reads it under the same key 0. Q_Pedidos is left on the last row visited.
void listaPedidosSelecionados(TF_CertificadoInspecao& f)
{
    U_KOVRA::LimpaClausulaIn(0);
    for (const db::Bookmark& b : f.DBGrid2.SelectedRows) {
        f.Q_Pedidos.gotoBookmark(b);
        U_KOVRA::InsereClausulaIn(0, db::Value(f.Q_Pedidos.fieldByName("SEQUENCIAL_PEDIDO").asInteger()));
    }
}

void abreRelatorio(TF_CertificadoInspecao& f, const std::vector<std::string>& sql)
{
    f.Q_Relatorio.close();
    f.Q_Relatorio.setSql(sql);
    f.Q_Relatorio.open();
}

// With porNota set, rows of the same NOTAS must stand together, as a new guide starts at each
// change. inicioNota, when given, runs on the first row and after each change, to set the parties.
void lacoItens(Impressao& p, bool porNota, void (*inicioNota)(Impressao&))
{
    db::Query& q = p.relatorio();
    q.first();
    RecusaSemProdutos(q);
    std::string nota = p.texto("NOTAS");
    if (inicioNota && !q.eof())
        inicioNota(p);
    while (!q.eof()) {
        // The change of invoice is tested before the full page: novoDocumento resets the line, so
        // a page that is also full is turned once. inicioNota runs after the old invoice's block,
        // which still needs its own parties.
        if (porNota && p.texto("NOTAS") != nota) {
            p.novoDocumento();
            nota = p.texto("NOTAS");
            if (inicioNota)
                inicioNota(p);
        }
        if (p.cheia())
            p.paginaCheia(Bloco::Laco);
        p.imprimeItem();
        p.proximaLinha();
    }
}

// A full page without a memo is left for the caller's final block. With a memo it is printed and
// turned, and fechaItens then finds an untouched page and prints nothing; otherwise the asterisks
// follow the last item.
void fechamento(Impressao& p, bool memoComLinhas)
{
    if (!memoComLinhas && p.cheia())
        return;
    if (p.cheia())
        p.paginaCheia(Bloco::Fechamento);
    p.fechaItens();
}

// Returns the number of pieces printed. A text of 200 characters gives two, since 200 exceeds 0
// and 126 but not 252; a blank one gives none, and text past 378 does not print.
int pecasObservacao(Impressao& p, const std::string& texto)
{
    const std::size_t l = Comprimento(Apara(texto));
    std::string resto = texto;
    int k = 0;
    for (; k < kPecasMax && l > static_cast<std::size_t>(k) * static_cast<std::size_t>(kPeca); ++k) {
        const std::string peca = Copia(resto, kPeca);
        resto = Remove(resto, kPeca);
        if (p.cheia())
            p.paginaCheia(k == 2 ? Bloco::TerceiraPeca : Bloco::Observacao);
        p.imprimeObservacao(p.janela().RetiraQuebraLinha(Apara(peca)));
    }
    return k;
}

// The X padding goes through Memo1 so that Lines() wraps it together with the text; the guard puts
// the window's own text back on leaving.
void linhasMemoObs(Impressao& p, int maxLinhas, int largura)
{
    TF_CertificadoInspecao& f = p.janela();
    GuardaMemo1 guarda(f);
    f.Memo1.Text = Apara(guarda.texto()) + RepeteTexto(" X", 584);
    std::vector<std::string> linhas = f.Memo1.Lines();
    if (linhas.size() > static_cast<std::size_t>(maxLinhas))
        linhas.resize(static_cast<std::size_t>(maxLinhas));
    bool primeira = true;
    for (const std::string& l : linhas) {
        if (p.cheia())
            p.paginaCheia(Bloco::Observacao);
        const std::string linha = " " + JustificaTexto(l, largura);
        if (primeira || p.linha() == p.primeiraLinha()) {
            // "OBS:" and the line both start at the observation column: the line follows the
            // label on its line, so that neither prints over the other.
            const std::string rotulo = "OBS:";
            p.imprime(p.linha(), p.colunaObservacao(), rotulo, kData);
            p.imprimeObservacao(linha, kData, static_cast<int>(rotulo.size()));
        } else {
            p.imprimeObservacao(linha, kData);
        }
        primeira = false;
    }
}

// A text of 200 characters gives 126 + 4 + 200 = 330, rounded up to 3 lines, the first being the
// asterisks. linhas is set only for a text that is not blank, which Traskel tests with linhas > 0.
ObservacaoX::ObservacaoX(const std::string& texto)
{
    const std::string t = Apara(texto);
    composto = RepeteTexto("*", kPeca) + "Obs:" + t;
    resto = composto;
    if (!t.empty())
        linhas = static_cast<int>((Comprimento(composto) + kPeca - 1) / kPeca);
}

// Pads the rest with X to a full piece; once the text is used up each call returns a line of X,
// with which Traskel fills its page.
std::string ObservacaoX::proximaLinha(const TF_CertificadoInspecao& f)
{
    const std::size_t n = Comprimento(resto);
    if (n < static_cast<std::size_t>(kPeca))
        resto += RepeteTexto("X", kPeca - static_cast<int>(n));
    std::string linha = f.RetiraQuebraLinha(Apara(Copia(resto, kPeca)));
    resto = Remove(resto, kPeca);
    return linha;
}

// Characters past largura are dropped, not carried to the next line. The label shares the line of
// the text, as imprime does not advance, and repeats at the top of a new page.
void linhasMemoCortadas(Impressao& p, int colunaTexto, std::size_t largura)
{
    bool primeira = true;
    for (const std::string& l : p.janela().Memo1.Lines()) {
        if (p.cheia())
            p.paginaCheia(Bloco::Observacao);
        if (primeira || p.linha() == p.primeiraLinha())
            p.imprime(p.linha(), p.colunaObservacao(), "OBS:");
        primeira = false;
        p.imprime(p.linha(), colunaTexto, " " + Copia(l, largura));
        p.avanca();
    }
}

// Cuts the memo after its first n wrapped lines but keeps its own breaks. For "AB CD" wrapped as
// "AB" and "CD" with n = 1, pos goes to 2, skips the blank to 3, and "AB " is returned.
std::string textoDasLinhas(const Memo& m, std::size_t n)
{
    const std::vector<std::string> linhas = m.Lines();
    if (linhas.size() <= n)
        return m.Text;
    const std::string& t = m.Text;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n; ++i) {
        pos += linhas[i].size();
        while (pos < t.size() && t[pos] == ' ') // the blanks of a wrap
            ++pos;
        if (pos < t.size() && (t[pos] == '\r' || t[pos] == '\n')) // the paragraph's line break
            pos += t.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return t.substr(0, pos);
}

// Runs on leaving the scope, by an exception too, so the window does not keep the text changed for
// printing.
GuardaMemo1::~GuardaMemo1() { memo_.Text = aparado_ ? Apara(texto_) : texto_; }

void linhasMemoJustificadas(Impressao& p, int colunaObs, int colunaTexto, int largura, std::uint16_t estilo)
{
    bool primeira = true;
    for (const std::string& l : p.janela().Memo1.Lines()) {
        if (p.cheia())
            p.paginaCheia(Bloco::Observacao);
        if (primeira || p.linha() == p.primeiraLinha())
            p.imprime(p.linha(), colunaObs, "OBS:", estilo);
        primeira = false;
        p.imprime(p.linha(), colunaTexto, " " + JustificaTexto(l, largura), estilo);
        p.avanca();
    }
}

// Returns 0.0 for no date, be it no row, a null or a DatabaseError from the query, so callers test
// for more than 0 and choose their own date. CODIGO_EMPRESA is read outside the try, so an error
// there goes up.
double dataFaturamento(Impressao& p)
{
    db::Query q("Data_Base");
    q.setSql({"SELECT Kovra_ven.pkg_nota_saida.data_faturamento(:CODIGO_EMPRESA) Data_Faturamento   FROM dual "});
    db::Query& r = p.relatorio();
    q.paramByName("CODIGO_EMPRESA").value =
        r.isEmpty() ? db::Value() : db::Value(r.fieldByName("CODIGO_EMPRESA").asFloat());
    try {
        q.open();
        if (q.isEmpty() || q.fieldByName("Data_Faturamento").isNull())
            return 0.0;
        return q.fieldByName("Data_Faturamento").asDateTime().days;
    } catch (const DatabaseError&) {
        return 0.0;
    }
}

// Sets both parties and returns true for one exact REMETENTE; true makes partesDaLinha leave them
// alone, window edits included. With no company row the sender is empty and the answer is still
// true.
bool remetenteMosterval(Impressao& p)
{
    if (p.texto("REMETENTE") != "MOSTERVAL")
        return false;
    db::Query q("Data_Base");
    q.setSql({"Select Razao_Social", "  from kovra_fis.empresa", " where codigo_empresa = 3"});
    q.open();
    p.remetente = q.isEmpty() ? std::string() : q.fieldByName("Razao_Social").asString();
    p.embarcador = "FRIGORIFICO TRASKEL LTDA";
    return true;
}

void partesDaLinha(Impressao& p, bool comEdits)
{
    TF_CertificadoInspecao& f = p.janela();
    p.consignatario = p.texto("CONSIGNATARIO");
    if (comEdits)
        p.consignatario = ouEdit(f.edit_consignatario, p.consignatario);
    if (remetenteMosterval(p))
        return;
    p.remetente = p.texto("REMETENTE");
    p.embarcador = p.texto("EMBARCADOR");
    if (comEdits) {
        p.remetente = ouEdit(f.edit_remetente, p.remetente);
        p.embarcador = ouEdit(f.edit_embarcador, p.embarcador);
    }
}

void imprimeGuiaMirvaldo(TF_CertificadoInspecao& f, const GuiaMirvaldo& guia)
{
    f.RDprint2.FonteTamanhoPadrao = textprint::Fonte::S17cpp;
    db::Query& r = f.Q_Relatorio;
    r.first();
    // The window's date comes first, then DATA_EMISSAO of the first row; with neither, 0.0 leaves
    // the date fields blank.
    const double emissao = f.edit_data_emissao.Date > 0 ? f.edit_data_emissao.Date
                           : r.isEmpty() || r.fieldByName("DATA_EMISSAO").isNull()
                               ? 0.0
                               : r.fieldByName("DATA_EMISSAO").asDateTime().days;
    Impressao p(f, guia.forma, emissao);
    const std::string sif = p.texto("SIF_EMPRESA");
    p.consignatario = ouEdit(f.edit_consignatario, p.texto("CONSIGNATARIO"));
    // The ticked edits print as they are, even empty and without the SIF prefix, which goes only
    // before the names taken from the other edits or the row.
    p.remetente =
        f.CheckBox2.Checked ? f.edtRemetente.Text : sif + " - " + ouEdit(f.edit_remetente, p.texto("REMETENTE"));
    p.embarcador =
        f.CheckBox2.Checked ? f.edtEmbarcador.Text : sif + " - " + ouEdit(f.edit_embarcador, p.texto("EMBARCADOR"));
    p.textoFixo = f.CheckBox2.Checked ? f.edtMarca.Text : p.texto("NOME_FANTASIA") + " - S.I.F.: " + sif;

    GuardaMemo1 memo(f, guia.memoAparado);
    const std::string obsPedido = Apara(p.texto("OBSERVACAO_CERTIFICADO"));
    if (!obsPedido.empty())
        f.Memo1.Text = Apara(Apara(f.Memo1.Text) + " " + obsPedido);
    lacoItens(p, false);
    fechamento(p, !f.Memo1.Lines().empty());
    linhasMemoJustificadas(p, guia.colunaObs, guia.colunaTexto, 72, guia.estilo);
    p.imprimeBloco();
}

} // namespace kovra::printing::rdprint2
