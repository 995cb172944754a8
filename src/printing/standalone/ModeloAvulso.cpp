/*
 * Puts item rows, observation lines and the date row of the stand-alone forms on paper, adding
 * weight and volume to the page sums as items go out. Nothing here advances linhaAtual or checks
 * for a full page: the page procedures do both, and zero the sums after each page's data block.
 */
#include "printing/standalone/ModeloAvulso.h"

#include "printing/print_routines.h"

#include <cmath>
#include <cstdio>

namespace kovra::printing {

void EstadoAvulso::imprime(int linha, int coluna, const std::string& texto, std::uint16_t estilo)
{
    f.RDprint1.ImpF(linha, coluna, texto, estilo, textprint::CorPadrao);
}

void EstadoAvulso::item(int colDescricao, int colPeso, int colVolume, int larguraVolume, int colNatureza)
{
    db::Query& q = f.Q_Certificado_Avulsa;
    const double peso = q.fieldByName("PESO").asFloat();
    const double volume = q.fieldByName("VOLUME").asFloat();
    imprime(linhaAtual, colDescricao, NoCampo(q.fieldByName("DESCRICAO").asString(), colDescricao, colPeso));
    imprime(linhaAtual, colPeso, AlinhaDireita(FormataNumero(peso, 3), 15));
    imprime(linhaAtual, colVolume, AlinhaDireita(FormataNumero(volume, 2), larguraVolume));
    imprime(linhaAtual, colNatureza, q.fieldByName("NATUREZA").asString());
    somaVolume += volume;
    somaPeso += peso;
    // The callers loop until eof without moving the query themselves, so this step is what ends
    // their loops.
    q.next();
}

void EstadoAvulso::linhaObservacao(std::string& texto, int coluna)
{
    // A text of 120 characters gets six "X"; an empty one becomes a whole line of them, which is
    // how the callers fill the page.
    const int falta = 126 - static_cast<int>(Comprimento(texto));
    if (falta > 0)
        texto += RepeteTexto("X", falta);
    imprime(linhaAtual, coluna, f.RetiraQuebraLinha(Apara(Copia(texto, 126))));
    texto = Remove(texto, 126);
}

void EstadoAvulso::data(int linha, int colDia, int colMes, int colAno, bool anoQuatroDigitos)
{
    const TDataHoraDecomposta d = DecompoeDataHora(db::DateTime{std::floor(Agora())});
    char dia[8], ano[8];
    std::snprintf(dia, sizeof dia, "%02u", unsigned(d.Dia));
    // The year 2005 prints as "2005" or "05".
    std::snprintf(ano, sizeof ano, anoQuatroDigitos ? "%04u" : "%02u",
                  unsigned(anoQuatroDigitos ? d.Ano : d.Ano % 100));
    imprime(linha, colDia, dia, textprint::Estilo::Normal10);
    imprime(linha, colMes, NomeMes(static_cast<std::uint8_t>(d.Mes)), textprint::Estilo::Normal10);
    imprime(linha, colAno, ano, textprint::Estilo::Normal10);
}

} // namespace kovra::printing
