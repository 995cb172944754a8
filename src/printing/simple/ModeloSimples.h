#pragma once
// The simple-layout page plan that nine plants' certificates and transit guides share: the
// optional product check, the lot marking of every printed row, the item loop that stores the page sums on
// the window, the page break (data block, then "CONTINUA..." on the line the block leaves), the
// observation in fixed-width pieces padded with "*", the "*" fill and the last data block.
// Each member describes its form with a ModeloSimples and writes its own data block.
#include "printing/certificate_window.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kovra::printing {

// Item area of one layout.
struct AreaSimples {
    int linhaInicial = 0;   // first item line of every page
    int itensPorPagina = 0; // item lines a page holds
    int colDescricao = 0, colPeso = 0, colQuantidade = 0, colNatureza = 0;
    int larguraQuantidade = 9; // the quantity is right-aligned to this width
};

// What one print keeps from its start to its end; the data blocks read it and some of them move
// the current line (the "CONTINUA..." of a page break goes to the line the block leaves).
struct EstadoSimples {
    explicit EstadoSimples(TF_CertificadoInspecao& janela) : f(janela) {}
    TF_CertificadoInspecao& f;
    AreaSimples area;
    int linhaAtual = 0;                          // line of the next row to print
    int ultimaLinha = 0;                         // line last written by the item loop (item or expiry line)
    int deslocamento = 0;                        // added to the weight, quantity and packing columns
    double somaQuantidade = 0.0, somaPeso = 0.0; // of the current page
    std::string primeiroConsignatario, primeiroDestino, remetente, embarcador;
    double dataEmissao = 0.0;
    int comestivel = 0; // COMESTIVEL of the product check's first row

    // ImpF on RDprint1 with the default colour; style 64 unless given.
    void imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo = 64);
    // A column of the row Q_Relatorio stands on ("" / 0 on an empty report).
    std::string campo(const char* nome);
    double numero(const char* nome);
};

// The values a member takes once, after the first row: CONSIGNATARIO and DESTINO only, or also
// the sender, shipper and issue date with the window's overrides (consignee, sender and shipper
// edits when their trimmed text is not empty; the issue date edit when set, otherwise today).
enum class ValoresIniciais { DoRelatorio, ComEdicoes };

// How the parts of the observation (edObsGeral, Memo1, DBMemo1) are joined.
enum class JuncaoObservacao { SemSeparador, ComEspaco, SoMemo };

struct ModeloSimples {
    std::string tagProdutos; // program tag of the product check; empty: no check
    // The product check's class picks the form (edible or inedible): a document of both classes
    // is refused (RecusaClassesMisturadas).
    bool formaPorClasse = false;
    std::string tagMarcacao; // program tag of the marking block
    AreaSimples area;
    ValoresIniciais valores = ValoresIniciais::DoRelatorio;
    std::size_t corteConsignatario = 0; // the first consignee cut to this many characters; 0 whole
    int colContinua = 125;
    JuncaoObservacao juncao = JuncaoObservacao::SemSeparador;
    int larguraObservacao = 0; // N: characters of an observation piece and of a fill line
    int colObservacao = 0;
    // Expiry line under an item (CheckBox1 and producao_validade_produto), 150 characters at
    // column 7; the item loop then breaks when current line - first line reaches or passes
    // itensNoLaco (0: the page's item lines).
    bool linhaValidade = false;
    int itensNoLaco = 0;
    // "CONTINUA..." of an item-loop page break on the line last written instead of the line the
    // data block leaves.
    bool continuaNaUltimaLinha = false;
    // The page ends with Memo1's lines under "OBS : " after a "*" separator, without
    // "CONTINUA...", observation pieces or fill.
    bool fimComLinhasDoMemo = false;
    int colSeparador = 0, larguraSeparador = 0;
    // After the product check, before the first row: picks the layout (COMESTIVEL, vLayoutAlternativo).
    std::function<void(EstadoSimples&)> configura;
    // The member's data block.
    std::function<void(EstadoSimples&)> rodape;
};

// Prints one document on the window's RDprint1 as the model describes it; std::invalid_argument
// for a null window.
void ImprimeModeloSimples(TF_CertificadoInspecao* f, const ModeloSimples& m);

// Data-block values by the family's source rules.
namespace fonte {
std::string notas(EstadoSimples& e);
std::string serie(EstadoSimples& e);
std::string graus(EstadoSimples& e);
std::string pontoEmbarque(EstadoSimples& e);
std::string marca(EstadoSimples& e);
std::string origem(EstadoSimples& e);
// The ticked transfer edit, otherwise the given text.
std::string remetente(EstadoSimples& e, const std::string& senaoMarcado);
std::string embarcador(EstadoSimples& e, const std::string& senaoMarcado);
// edit_consignatario (cut to corte characters when corte > 0) when not empty, otherwise the first consignee.
std::string consignatario(EstadoSimples& e, std::size_t corte = 0);
std::string destino(EstadoSimples& e);
std::string veiculo(EstadoSimples& e);
// Weight and quantity page totals right-aligned.
std::string peso(double valor, int largura = 15);
std::string quantidade(double valor, int decimais, int largura);
} // namespace fonte

// Seal time (only when set), copies ("00"; always, or only when greater than 0), the close and
// reopen of Q_SIF, and the date row (day, month name, two- or four-digit year) in style 16.
void ImprimeHoraLacre(EstadoSimples& e, int linha, int coluna);
void ImprimeVias(EstadoSimples& e, int linha, int coluna, bool sempre);
void ReabreSIF(TF_CertificadoInspecao& f);
void ImprimeData(EstadoSimples& e, double data, int linha, int colDia, int colMes, int colAno, bool anoQuatroDigitos);

} // namespace kovra::printing
