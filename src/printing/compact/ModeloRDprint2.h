#pragma once
// The second-report family: certificates and guides written on the window's RDprint2, item lines
// from a fixed first line, a data block closing every page, "CONTINUA..." beside the last item
// line of a page that more items of the same document follow, and observation pieces after the
// items. Each plant procedure describes its form with constexpr tables of the item row and the
// data block and composes the shared flow pieces below.
#include "printing/certificate_window.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kovra::printing::rdprint2 {

constexpr std::uint16_t kTexto = textprint::Estilo::Comprimir17; // 64
constexpr std::uint16_t kData = textprint::Estilo::Normal10;     // 16

// What an element of a table prints.
enum class Origem : std::uint8_t {
    Campo,                   // the column `campo` of the row the block belongs to
    PesoLinha,               // PESO of the row, ",0.000" right-aligned to 15
    QuantidadeLinha,         // the form's quantity column of the row, ",0.00" right-aligned to 10
    PesoPagina,              // page weight, ",0.000" right-aligned to 15
    QuantidadePagina,        // page quantity, ",0.00" right-aligned to 10
    Serie,                   // edSerie
    Graus,                   // edGrau1, one blank, edGrau2
    NomeEmpresa,             // NOME_EMPRESA of Q_Empresa's current row
    HoraLacre,               // AdrockDateTimeEdit3 in the long time format, also when zero
    Vias,                    // edVias, "00", also when 0
    ViasSeMaiorQueZero,      // edVias, "00", only when greater than 0
    Consignatario,           // the consignee fixed before the first item
    Remetente,               // the sender fixed before the first item
    Embarcador,              // the shipper fixed before the first item
    LacreSif,                // NUMERO_LACRE, " / S.I.F ", SIF
    Texto,                   // the element's own text (campo)
    PontoEmbarque,           // CheckBox2 ticked: edtPontoEmbarque; else PONTO_EMBARQUE
    OrigemOuSif,             // ticked: edtEstabelecimentoOrigem; else ESTABELECIMENTO_ORIGEM, or "S.I.F " and SIF
    EstabelecimentoOuSif,    // ESTABELECIMENTO_ORIGEM, or "S.I.F " and SIF when it is empty
    OrigemTransf,            // ticked: edtEstabelecimentoOrigem; else ESTABELECIMENTO_ORIGEM
    HoraLacreSeDada,         // AdrockDateTimeEdit3 in the long time format, only when not zero
    EmbarcadorSifEmpresa,    // ticked: edtEmbarcador; else SIF_EMPRESA, " - ", NOME_EMPRESA of Q_Empresa
    EditOuCampo,             // the transfer edit `edit` when CheckBox2 is ticked and it holds a text, else `campo`
    EditOuFixo,              // the same, else the print's fixed text (no edit: always the fixed text)
    ViasTexto,               // the text edVias shows
    CidadeEmpresa,           // CIDADE of Q_Empresa, right-aligned to `largura`
    ConsignatarioOuDiversos, // "DIVERSOS" when the window's vDiversos, else the consignee
    DestinoOuDiversos,       // "DIVERSOS" when the window's vDiversos, else DESTINO
    LacreSifSeDado,          // NUMERO_LACRE, " / S.I.F ", SIF, only when NUMERO_LACRE is not empty
    Dia,                     // the document's date, "DD"
    Mes,                     // month name of the document's date
    AnoDoisDigitos,          // the document's date, "YY"
    AnoQuatroDigitos,        // the document's date, "YYYY"
};

// When an element of a data block prints.
enum class Condicao : std::uint8_t {
    Sempre,
    SoNoFechamento,        // only in the block a full page prints while the item area is being closed
    SoNoLaco,              // only in the block a full page prints inside the item loop
    ForaDoLaco,            // in every block but those of the item loop
    SoAntesDaTerceiraPeca, // only in the block a full page prints before the third observation piece
    ForaDaTerceiraPeca,    // in every block but that one
    SoNaObservacao,        // only in the block a full page prints while the observation prints
    ForaDaObservacao,      // in every block but those
};

struct Elemento {
    int linha = 0; // 0: the current item line
    int coluna = 0;
    std::uint16_t estilo = kTexto;
    Origem origem = Origem::Campo;
    const char* campo = nullptr;
    Condicao condicao = Condicao::Sempre;
    int largura = 0; // right-aligned numbers: 0 takes 15 for weights, 10 for quantities
    Edit TF_CertificadoInspecao::*edit = nullptr;
    std::size_t corte = 0; // characters printed at most; 0: all
};

// The item row of the certificates whose items start at column 9 on line 11.
inline constexpr Elemento kItemCertificado[] = {
    {0, 9, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 76, kTexto, Origem::PesoLinha},
    {0, 97, kTexto, Origem::QuantidadeLinha},
    {0, 110, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

// The item row of the guides whose items start at column 5 on line 12.
inline constexpr Elemento kItemGuia[] = {
    {0, 5, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 76, kTexto, Origem::PesoLinha},
    {0, 96, kTexto, Origem::QuantidadeLinha, nullptr, Condicao::Sempre, 9},
    {0, 115, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

// The item row of the 17-cpi guides whose items start at column 6.
inline constexpr Elemento kItemGuiaColuna6[] = {
    {0, 6, kTexto, Origem::Campo, "DESCRICAO"},
    {0, 70, kTexto, Origem::PesoLinha},
    {0, 90, kTexto, Origem::QuantidadeLinha, nullptr, Condicao::Sempre, 9},
    {0, 110, kTexto, Origem::Campo, "NATUREZA_VOLUME"},
};

// The data block of the certificates on lines 24 to 34 with fixed parties; also the block that
// closes an invoice on the per-invoice guide.
inline constexpr Elemento kBlocoCertificado[] = {
    {24, 22, kTexto, Origem::Campo, "NOTAS"},
    {24, 52, kTexto, Origem::Serie},
    {24, 76, kTexto, Origem::PesoPagina},
    {24, 97, kTexto, Origem::QuantidadePagina},
    {24, 116, kTexto, Origem::Graus},
    {26, 86, kTexto, Origem::Remetente},
    {27, 86, kTexto, Origem::Consignatario},
    {28, 86, kTexto, Origem::Embarcador},
    {29, 29, kTexto, Origem::Campo, "MEIO_TRANSPORTE"},
    {29, 86, kTexto, Origem::Campo, "DESTINO"},
    {30, 30, kTexto, Origem::HoraLacre},
    {30, 86, kTexto, Origem::Campo, "NUMERO_LACRE"},
    {31, 61, kTexto, Origem::Vias},
    {34, 76, kData, Origem::Dia},
    {34, 86, kData, Origem::Mes},
    {34, 126, kData, Origem::AnoDoisDigitos},
};

// Kind of the data block being printed: at a full page of the item loop, of the closing of the
// item area, of the observation, the one closing an invoice's document, and the last one.
// (Forms with an invoice block of their own print it for the Nota kind.)
enum class Bloco : std::uint8_t { Laco, Fechamento, Observacao, TerceiraPeca, Nota, Final };

struct Formulario {
    int primeiraLinha = 11;
    int linhaCheia = 23;      // the page is full when the current line reaches it
    int colunaContinua = 124; // "CONTINUA..." beside the last item line; 0: none
    int colunaAsteriscos = 9; // closing row of "*"
    int asteriscos = 73;
    int colunaObservacao = 9;
    std::span<const Elemento> item;
    std::span<const Elemento> bloco;
    // The block prints the values of the last item row printed (the row whose invoice or page it
    // closes); false: of the row current when it prints.
    bool blocoDaUltimaLinha = false;
    const char* campoQuantidade = "QUANTIDADE"; // the column the page quantity sums
    // The block that closes an invoice's document when the form has one of its own; empty: `bloco`.
    std::span<const Elemento> blocoNota = {};
};

// One print on the window's RDprint2: the page sums, the current line, the values of the row the
// current block belongs to, and the date the block prints.
class Impressao {
public:
    Impressao(TF_CertificadoInspecao& f, const Formulario& forma, double dataDocumento);

    TF_CertificadoInspecao& janela() { return f_; }
    db::Query& relatorio() { return f_.Q_Relatorio; }
    int linha() const { return linha_; }
    int primeiraLinha() const { return forma_.primeiraLinha; }
    // The date the block prints.
    void defineData(double data) { data_ = data; }
    int colunaObservacao() const { return forma_.colunaObservacao; }

    // A column of the current row as text (empty) or number (0, also for a null) when the report
    // has no row.
    std::string texto(const char* nome) const;
    double numero(const char* nome) const;
    // A text at a place of the current page.
    void imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo = kTexto);

    // Values fixed before the first item.
    std::string consignatario, remetente, embarcador;
    std::string textoFixo;

    // The item line of the current row on the current line; adds it to the page sums and keeps
    // the row's block values (the block that closes it prints that row's invoice data).
    void imprimeItem();
    // To the next row; the last item line is the current one; one line down; VerificaDiversos.
    void proximaLinha();
    // The same in two steps: one line down (the last item line is the current one), and the next
    // row with VerificaDiversos.
    void avanca();
    void proximoRegistro();
    // The data block with the kept row values.
    void imprimeBloco(Bloco tipo = Bloco::Final);
    // Data block, "CONTINUA..." on the last item line, new page.
    void paginaCheia(Bloco tipo);
    // Data block (of the Nota kind) and a new page without "CONTINUA..." (a new document starts).
    void novoDocumento();
    // "CONTINUA..." of the next full page goes on the current line (the line after the items and
    // observation lines of forms that mark it there).
    void continuaNaLinhaAtual() { ultimaLinha_ = linha_; }
    // Page full when the current line reached the form's limit.
    bool cheia() const { return linha_ >= forma_.linhaCheia; }
    // The row of "*" that closes the item area (style 16), when the page holds an item line.
    void fechaItens();
    // A text at the observation column (moved right by deslocamento) of the current line; one
    // line down.
    void imprimeObservacao(const std::string& texto, std::uint16_t estilo = kTexto, int deslocamento = 0);

private:
    void novaPagina();
    std::string valor(const Elemento& e) const;
    std::string parteDaData(Origem o) const;
    // The elements of the block of that kind, and where their kept row values start.
    std::span<const Elemento> tabela(Bloco tipo) const;
    std::size_t inicioValores(Bloco tipo) const;

    TF_CertificadoInspecao& f_;
    const Formulario& forma_;
    double data_;
    int linha_;
    int ultimaLinha_;
    double pesoPagina_ = 0.0, quantidadePagina_ = 0.0;
    std::vector<std::string> valoresBloco_; // by element of the block table, then of the invoice block
    // The report's columns as looked up by name: the rows of a print read the same few columns.
    db::Field& coluna(const char* nome) const;
    mutable std::vector<std::pair<std::string, db::Field*>> colunas_;
    // The window's VerificaDiversos on the current row, with the billing method read at the
    // print's first row change and kept for the rest of the print (the next print reads it anew).
    void verificaDiversos();
    std::optional<db::Value> calculoFaturamento_;
};

// The item loop: items until the row set ends, a page full at the form's limit, and, when
// porNota, a new document page when NOTAS changes; inicioNota, when given, runs on the first row
// of every invoice (the first row included) before its first item.
void lacoItens(Impressao& p, bool porNota, void (*inicioNota)(Impressao&) = nullptr);

// Key 0 of the IN-list: the orders selected in DBGrid2, in the grid's order (none: empty).
void listaPedidosSelecionados(TF_CertificadoInspecao& f);

// Q_Relatorio closed, given the statement's lines and opened.
void abreRelatorio(TF_CertificadoInspecao& f, const std::vector<std::string>& sql);

// Closing of the item area: when the memo holds a line or the page is not full, a full page
// turns first (block of the closing kind), then the "*" row when the page holds an item.
void fechamento(Impressao& p, bool memoComLinhas);

// Up to three observation pieces of 126 characters cut from the text as given; piece k prints
// when the trimmed text holds more than 126 * (k - 1) characters, so every character of the
// first 378 prints. A full page turns before each piece (a block of the TerceiraPeca kind before
// the third). The number of pieces printed.
int pecasObservacao(Impressao& p, const std::string& texto);

// The memo lines under "OBS:": Memo1's text trimmed and followed by 584 times " X", wrapped at
// the memo's width, its first lines (up to maxLinhas) each a blank and the line justified to
// largura at the observation column in style 16, "OBS:" on the first line and at the top of a
// new page. A full page turns before each line. Memo1 keeps its text.
void linhasMemoObs(Impressao& p, int maxLinhas, int largura);

// The observation of the X-filled blocks: 126 "*", "Obs:" and the text, and the lines it takes
// (pieces of 126, a shorter last one counting); 0 lines for an empty text.
struct ObservacaoX {
    explicit ObservacaoX(const std::string& texto);
    void recompoe() { resto = composto; }
    // The next line: the rest filled with "X" to 126 characters, its first 126 trimmed, breaks
    // as blanks; the rest loses those 126.
    std::string proximaLinha(const TF_CertificadoInspecao& f);
    std::string composto, resto;
    int linhas = 0;
};

// The text a memo keeps when its lines after the n-th are deleted (the lines as it shows them).
std::string textoDasLinhas(const Memo& m, std::size_t n);

// The memo lines under "OBS:" as typed, each a blank and its first `largura` characters, at
// column colunaTexto; "OBS:" at the observation column on the first line and at the top of a page.
void linhasMemoCortadas(Impressao& p, int colunaTexto, std::size_t largura);

// The company's billing date: the billing-date function for CODIGO_EMPRESA of the current row
// (bound); 0 when it returns no row, a null, or the database refuses the query.
double dataFaturamento(Impressao& p);

// Memo lines under "OBS:" as typed, without limit: "OBS:" at colunaObs on the first line and at
// the top of a page, a blank and the line justified to `largura` at colunaTexto, both in `estilo`.
void linhasMemoJustificadas(Impressao& p, int colunaObs, int colunaTexto, int largura, std::uint16_t estilo = kTexto);

// Sender and shipper of the company the forms name "MOSTERVAL": the legal name of company 3 and
// "FRIGORIFICO TRASKEL LTDA". False (nothing set) when REMETENTE of the current row is another.
bool remetenteMosterval(Impressao& p);

// Consignee, sender and shipper from the current row: CONSIGNATARIO, the MOSTERVAL rule or
// REMETENTE and EMBARCADOR; with comEdits, edit_consignatario, edit_remetente and edit_embarcador
// replace them when their trimmed text is not empty (not the MOSTERVAL pair).
void partesDaLinha(Impressao& p, bool comEdits);

// The guides of the Mirvaldo firm: the shipment as the host's report query gives it at 17 cpi,
// parties from the window's edits under the plant's SIF (or the transfer edits when ticked), the
// order observation joined to the memo for the print, the memo lines justified to 72 under
// "OBS:" (at colunaObs, the line at colunaTexto, both in `estilo`), dated by the invoice.
struct GuiaMirvaldo {
    const Formulario& forma;
    int colunaObs, colunaTexto;
    std::uint16_t estilo;
    bool memoAparado; // the memo comes back trimmed
};
void imprimeGuiaMirvaldo(TF_CertificadoInspecao& f, const GuiaMirvaldo& guia);

// Puts Memo1's text back when it leaves scope, errors included.
class GuardaMemo1 {
public:
    // aparado: the text comes back trimmed.
    explicit GuardaMemo1(TF_CertificadoInspecao& f, bool aparado = false)
        : memo_(f.Memo1), texto_(f.Memo1.Text), aparado_(aparado)
    {}
    ~GuardaMemo1();
    GuardaMemo1(const GuardaMemo1&) = delete;
    GuardaMemo1& operator=(const GuardaMemo1&) = delete;
    const std::string& texto() const { return texto_; }

private:
    Memo& memo_;
    std::string texto_;
    bool aparado_;
};

// An override edit's text when its trimmed text is not empty, else the value.
std::string ouEdit(const Edit& e, const std::string& valor);

// Today's date of the workstation (the clock of the print routines).
double hoje();

} // namespace kovra::printing::rdprint2
