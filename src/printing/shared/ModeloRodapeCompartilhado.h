#pragma once
// The page plan of the forms whose data block is one of the certificate window's own routines
// (ImprimeRodapeGuiaQuillam, ...): item rows and observation lines written here, the window's
// fields stored after every row, and each printed row's lots marked as the row prints.
#include "printing/certificate_window.h"

#include <functional>
#include <string>

namespace kovra::printing {

// What one print keeps from its start to its end.
struct EstadoRodapeCompartilhado {
    explicit EstadoRodapeCompartilhado(TF_CertificadoInspecao& janela) : f(janela) {}
    TF_CertificadoInspecao& f;
    int linhaInicial = 0, linhaAtual = 0, ultimaLinha = 0, itens = 0;
    int deslocamento = 0;
    double somaQuantidade = 0.0, somaPeso = 0.0;
    std::string primeiroConsignatario, primeiroDestino;

    void imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo = 64);
    std::string campo(const char* nome);
    // The first row's values and the item loop, each row's lots marked as it prints; a report
    // without rows is refused. A page break runs quebra before the row that finds the page full
    // (itensPorPagina rows).
    void itensDoRelatorio(int itensPorPagina, const std::string& consignatario, const std::string& tagMarcacao,
                          int colDescricao, int colPeso, int colQuantidade, int larguraQuantidade, int colNatureza,
                          const std::function<void()>& quebra);
    // Page sums and the window's stored sums back to 0 after a new page.
    void zeraSomas();
};

// The first consignee of the guides: the edit's text (trimmed or as typed) when its trimmed text
// is not empty, otherwise CONSIGNATARIO.
enum class ConsignatarioInicial { DoRelatorio, Edicao, EdicaoAparada };

struct GuiaRodapeCompartilhado {
    int linhaInicial = 0;
    int itensPorPagina = 0;
    int colDescricao = 0, colPeso = 0, colQuantidade = 0, colNatureza = 0;
    int colSeparador = 8;
    ConsignatarioInicial consignatario = ConsignatarioInicial::DoRelatorio;
    // The separator when Memo1 has no line: with fewer than itensPorPagina rows on the page
    // (false), or with fewer than this many item lines used and the current line not the first.
    int separadorAbaixoDe = 0;
    std::function<void(TF_CertificadoInspecao&)> rodape;
};

// The three guides' steps: items, "*" separator, Memo1's lines under "OBS : ", data block.
void ImprimeGuiaRodapeCompartilhado(TF_CertificadoInspecao& f, const GuiaRodapeCompartilhado& g);

// The guide block of the Quillam and Grenvik guides: the plant's own, or the GRENVIK brand block
// when the company prints its data on certificates (1) and adds no freight to the invoice (0).
void ImprimeRodapeGuiaEscolhido(TF_CertificadoInspecao& f, void (TF_CertificadoInspecao::*proprio)());
// Whether ImprimeRodapeGuiaEscolhido prints the GRENVIK brand block (its first line is 22).
bool UsaRodapeGuiaMarcaGrenvik(TF_CertificadoInspecao& f);

} // namespace kovra::printing
