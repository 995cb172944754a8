#pragma once
// The page plan of the forms that write their own data block on every page (Mirvaldo, Lumbrac):
// ten items a page, a page break of data block, "CONTINUA..." and new page, the "*" separator,
// the observation pieces and the last data block. These forms mark no lot.
#include "printing/certificate_window.h"

#include <functional>
#include <string>

namespace kovra::printing {

struct EstadoIntermediario {
    explicit EstadoIntermediario(TF_CertificadoInspecao& janela) : f(janela) {}
    TF_CertificadoInspecao& f;
    int linhaInicial = 0, linhaAtual = 0, ultimaLinha = 0;
    double somaQuantidade = 0.0, somaPeso = 0.0;
    double dataEmissao = 0.0;
    std::string remetente, consignatario, embarcador, observacao;

    std::string campo(const char* nome);
    bool cheia() const { return linhaAtual - linhaInicial == 10; }
};

struct ModeloIntermediario {
    int linhaInicial = 0;
    // The working values from the first row and the edits.
    std::function<void(EstadoIntermediario&)> prepara;
    std::function<void(EstadoIntermediario&)> item;
    // Whether the separator is due, and the separator itself.
    std::function<bool(EstadoIntermediario&)> temSeparador;
    std::function<void(EstadoIntermediario&)> separador;
    // The observation pieces; each calls quebraSeCheia before it prints.
    std::function<void(EstadoIntermediario&, const std::function<void()>& quebraSeCheia)> observacao;
    std::function<void(EstadoIntermediario&)> antesDoBloco; // may be empty
    std::function<void(EstadoIntermediario&)> rodape;
    std::function<void(EstadoIntermediario&)> continua; // "CONTINUA..." of a page break
};

void ImprimeModeloIntermediario(TF_CertificadoInspecao* f, const ModeloIntermediario& m);

// The observation of both forms: Memo1, one blank and the current order's certificate
// observation, trimmed.
std::string ObservacaoIntermediaria(TF_CertificadoInspecao& f);

} // namespace kovra::printing
