#pragma once
// The full-layout page plan shared by the full-layout certificates and transit guides: the
// product-class query that picks the edible or inedible layout, the item loop with its page
// breaks, the reserved observation lines, the filler lines, the closing loop and the data block
// at the foot of every page. Each plant procedure describes its form with a ModeloCompleto.
#include "printing/certificate_window.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kovra::printing {

// A place on the form; a line or column of 0 means the form has no place for the item.
struct Posicao {
    int linha = 0;
    int coluna = 0;
};

// The three kinds of data block: at a page break of the item loop, at a page break of the
// closing loop, and the last one of the document.
enum class TipoBloco { QuebraItens, QuebraFechamento, Final };

// Columns at which one kind of data block prints the report's consignee, destination and seal
// number instead of the layout's own; 0 keeps the layout's column. A window edit that overrides
// the consignee or destination stays at the layout's column.
struct ColunasDoBloco {
    int consignatario = 0, destino = 0, numeroLacre = 0;
};

// The day, month and year of the city and date row when the company's IMPRIME_DADOS_CERTIFICADO
// is not 1: the issue date, the day of printing in every block, or the day of printing in the
// blocks before a new page and the issue date in the last one.
enum class DataSemDadosEmpresa { Emissao, Hoje, HojeNasQuebras };

struct LayoutCompleto {
    int linhaInicial = 0; // first item line of every page
    int capacidade = 0;   // lines of the item area (items, observation and filler lines)
    // Columns of the item row and of the observation and filler lines.
    int colDescricao = 0, colPeso = 0, colQuantidade = 0, colNatureza = 0, colObservacao = 0;
    // Data block, in printing order.
    Posicao notas, serie, totalPeso, totalQuantidade, graus, pontoEmbarque, remetente, marca, consignatario,
        estabelecimentoOrigem, embarcador, placas, destino, horaLacre, numeroLacre, vias, cidade, dia, mes, ano;
    int larguraCidade = 30;

    // Places of the data block in printing order: notes, series, weight and quantity totals,
    // degrees, loading point, sender, brand, consignee, origin, shipper, plates, destination,
    // seal time, seal number, copies, city, day, month, year.
    void bloco(const std::vector<Posicao>& emOrdem);

    ColunasDoBloco colunasQuebraItens;
    ColunasDoBloco colunasFinal;
    DataSemDadosEmpresa dataSemDadosEmpresa = DataSemDadosEmpresa::Emissao;
    // Shipper start value by CODIGO_EMPRESA of the first row (fixed firm texts that win over
    // edit_embarcador); an empty list never reads CODIGO_EMPRESA.
    std::vector<std::pair<std::int64_t, std::string>> embarcadorPorEmpresa;
};

// Page format a procedure sets on RDprint1 and leaves so; 0 lines: the host's format stays.
struct FormatoPagina {
    int linhas = 0;
    int colunas = 0;
    textprint::Lpp lpp = textprint::Lpp::Seis;
    textprint::Fonte fonte = textprint::Fonte::S17cpp;
    bool antesDaClasse = false; // set before the product-class query, else once it found a row
};

struct ModeloCompleto {
    LayoutCompleto comestivel;
    LayoutCompleto naoComestivel;
    // Certificates mark the lots of the rows they printed after the last one; guides mark once,
    // before the first item, the lots of every row they print.
    bool marcaPorLinha = true;
    // Issue date when edit_data_emissao is empty: DATA_EMISSAO of the first row, or the day of printing.
    bool dataEmissaoDoRelatorio = true;
    std::string tagSelect; // program tags of the marking block
    std::string tagUpdate;
    std::string tagClasse; // program tag of the product-class query

    // The report column printed after "ROD: ": PLACAS (truck and trailers) or PLACA_VEICULO.
    std::string campoPlacas = "PLACAS";
    // Characters of an observation line and of a filler line.
    std::size_t larguraObservacao = 120;
    // The observation joins Memo1 trimmed; false joins it as typed, so blanks and line breaks
    // at its end stay between the two parts and count in the length.
    bool memoAparado = true;
    // Fixed sender printed with CheckBox2 off (neither edit_remetente nor REMETENTE is read).
    std::string remetenteFixo;
    // The origin fallback "SIF - " takes EdtSIF when it holds a number; false: always the row's SIF.
    bool origemComEdtSIF = true;
    // Text printed at the seal-time place when the time edit is zero; empty prints nothing.
    std::string horaLacreZero;
    bool anoDoisDigitos = false;
    // The consignee edit and start value are cut to this many characters ("DIVERSOS" never); 0: whole.
    std::size_t larguraConsignatario = 0;
    FormatoPagina formato;
};

// Observation lines reserved for a text of the given length: one per line of the given width,
// up to 8; 0 for a text longer than eight lines.
int LinhasObservacao(std::size_t comprimento, std::size_t largura = 120);
// Longest observation the form holds: eight lines.
constexpr std::size_t kLinhasObservacaoMax = 8;

// Prints one document on the window's RDprint1 as the model describes it; std::invalid_argument
// for a null window.
void ImprimeModeloCompleto(TF_CertificadoInspecao* f, const ModeloCompleto& modelo);

} // namespace kovra::printing
