#pragma once
// The stand-alone forms (TF_CertificadoInspecaoAvulsa): items and every value of the form typed
// by the operator, the form's data block repeated on every page, no lot marked.
#include "printing/certificate_window.h"

#include <string>

namespace kovra::printing {

struct EstadoAvulso {
    explicit EstadoAvulso(TF_CertificadoInspecaoAvulsa& janela) : f(janela) {}
    TF_CertificadoInspecaoAvulsa& f;
    int linhaInicial = 0, linhaAtual = 0, ultimaLinha = 0;
    double somaPeso = 0.0, somaVolume = 0.0;

    void imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo = 64);
    // Prints the current item row (description, weight, volume, nature), adds it to the page
    // sums and moves to the next row.
    void item(int colDescricao, int colPeso, int colVolume, int larguraVolume, int colNatureza);
    // The next observation line of 126 characters (completed with "X"), taken off the text.
    void linhaObservacao(std::string& texto, int coluna);
    // Today's day, month name and year in style 16.
    void data(int linha, int colDia, int colMes, int colAno, bool anoQuatroDigitos);
};

void Impressao_Guia_Transito_Avulso_Velmora(TF_CertificadoInspecaoAvulsa* f);
void Impressao_Certificado_Sanitario_Avulso_Velmora(TF_CertificadoInspecaoAvulsa* f);

} // namespace kovra::printing
