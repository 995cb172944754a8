#pragma once
// The full-layout page plan shared by the full-layout certificates and transit guides: the
// product-class query that picks the edible or inedible layout, the item loop with its page
// breaks, the reserved observation lines, the filler lines, the closing loop and the data block
// at the foot of every page. Each plant procedure describes its form with a ModeloCompleto.
#include "printing/certificate_window.h"

#include <string>

namespace kovra::printing {

// A place on the form; a line or column of 0 means the form has no place for the item.
struct Posicao {
    int linha = 0;
    int coluna = 0;
};

struct LayoutCompleto {
    int linhaInicial = 0;   // first item line of every page
    int capacidade = 0;     // lines of the item area (items, observation and filler lines)
    // Columns of the item row and of the observation and filler lines.
    int colDescricao = 0, colPeso = 0, colQuantidade = 0, colNatureza = 0, colObservacao = 0;
    // Data block, in printing order.
    Posicao notas, serie, totalPeso, totalQuantidade, graus, pontoEmbarque, remetente, marca, consignatario,
        estabelecimentoOrigem, embarcador, placas, destino, horaLacre, numeroLacre, vias, cidade, dia, mes, ano;
    int larguraCidade = 30;
};

struct ModeloCompleto {
    LayoutCompleto comestivel;
    LayoutCompleto naoComestivel;
    // Certificates mark the lots of every row before the row prints; guides mark once, before
    // the first item, the lots of the first row's order and product.
    bool marcaPorLinha = true;
    // Issue date when edit_data_emissao is empty: DATA_EMISSAO of the first row, or the day of printing.
    bool dataEmissaoDoRelatorio = true;
    std::string tagSelect; // program tags of the marking block
    std::string tagUpdate;
};

// Observation lines reserved for a text of the given length: one per 120 characters, up to 8.
int LinhasObservacao(std::size_t comprimento);
// Longest observation the form holds (eight lines of 120 characters).
constexpr std::size_t kMaxObservacao = 960;
constexpr std::size_t kLarguraObservacao = 120;

// Prints one document on the window's RDprint1 as the model describes it.
void ImprimeModeloCompleto(TF_CertificadoInspecao& f, const ModeloCompleto& modelo);

} // namespace kovra::printing
