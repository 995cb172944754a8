#pragma once
// Text and number routines of the text-mode forms (padding, alignment, justification, month
// names, rounding), the work folder of the station files, and (RotinasPeriferico.h) the
// station's peripheral settings and serial-port routines.
//
// Texts are UTF-8; widths and positions count characters, not bytes. "Blank" means the space
// character only.
#include "platform/db/value.h"

#include <cstdint>
#include <string>

namespace kovra {

struct TDataHoraDecomposta {
    std::uint16_t Ano = 0;
    std::uint16_t Mes = 0;
    std::uint16_t Dia = 0;
    std::uint16_t Hora = 0;
    std::uint16_t Minuto = 0;
    std::uint16_t Segundo = 0;
    std::uint16_t Milissegundo = 0;
    friend bool operator==(const TDataHoraDecomposta&, const TDataHoraDecomposta&) = default;
};

// (largura - length of texto) blanks followed by texto without the blanks and control characters
// at its ends (a city with a trailing line break or tab still lines up); never cuts. The count of
// blanks is taken from the untrimmed text, so a text with outer blanks comes out shorter.
std::string AlinhaDireita(const std::string& texto, int largura);
std::string RemoveEspacos(const std::string& texto);
std::string RemoveEspacosEsquerda(const std::string& texto);
std::string RemoveEspacosDireita(const std::string& texto);
std::string RepeteCaractere(char32_t caractere, int quantidade);
std::string RepeteTexto(const std::string& texto, int quantidade);
// "Janeiro" .. "Dezembro"; an empty text for a month outside 1 to 12.
std::string NomeMes(std::uint8_t mes);
TDataHoraDecomposta DecompoeDataHora(db::DateTime dataHora);
std::string SubstituiCaractere(const std::string& texto, char32_t de, char32_t para);
// Cuts a text of largura characters or more to its first largura characters; spreads a shorter
// text that holds a blank to largura characters by widening its blanks from the left (the
// surplus widens the last gap); a shorter text without a blank comes back unchanged.
std::string JustificaTexto(const std::string& texto, int largura);
// Only the characters "0" to "9" of texto, in order.
std::string SomenteNumeros(const std::string& texto);
// value rounded to `decimais` decimals, an exact half going to the even neighbour.
double Arredonda(std::uint8_t decimais, double valor);

// The station's work folder, private to the user (mode 0700), below the temporary folder
// (TMPDIR, else /tmp): "<tmp>/DOLVANTI-<uid>/", created on first use; ends with "/".
// Throws OperatorError when the folder exists but is not a private folder of this user.
std::string RetornaPastaTrabalho();
// A folder of the same kind, "<tmp>/<prefixo>-<uid>/" (label work files use "KOVRA").
std::string RetornaPastaPrivada(const std::string& prefixo);

// The station's own folder for its choices ("PORT.INI" of the label printer port,
// "PORTIMPRESSORA.INI"): KOVRA_PASTA_ESTACAO when set, else "estacao/" in the work folder,
// private to the user (mode 0700) and created on first use; ends with "/". It is never the work
// folder itself, whose "PORT.INI" holds the serial-port settings. Throws OperatorError when the
// folder cannot be made private.
std::string RetornaPastaEstacao();

// Character count of a UTF-8 text.
std::size_t ComprimentoTexto(const std::string& texto);

} // namespace kovra
