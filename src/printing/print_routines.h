#pragma once
// Routines the print procedures share: text forms of numbers and dates as the forms print them,
// the settings row, the operator's error message and the clock. RepeteCaractere, NomeMes and
// DecompoeDataHora are the library's own (common/Rotinas.h).
#include "common/Rotinas.h"
#include "platform/db/query.h"
#include "platform/db/value.h"
#include "platform/textprint/textreport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kovra::printing {

// The procedures align right with the shared routine (blanks and control characters trimmed).
using kovra::AlinhaDireita;

// A number with thousands separator "." and decimal comma, rounded half away from zero
// (the ",0.000" and ",0.00" patterns).
std::string FormataNumero(double valor, int decimais);
// The "00" pattern: rounded to an integer, at least two digits.
std::string FormataDoisDigitos(double valor);
// Time of day in the long time format "hh:mm:ss".
std::string HoraLonga(double dataHora);

// A text cut to its field's room on the form: the columns from its own up to one blank before the
// column where the next field of the line starts (all of it when none follows, proximaColuna not
// greater), so that it never runs into that field nor reads as one word with it.
std::string NoCampo(const std::string& texto, int coluna, int proximaColuna);

// Prints a mark beside a line of the current page ("CONTINUA...", "FINALIZADO") where it prints
// over no text: at its place when the mark's columns are blank there, else one blank after the
// last text of its own line when the form's columns hold it, else at the same column of the next
// line, else two lines down; at its place when none is free.
void ImprimeMarcador(textprint::TextReport& r, int linha, int coluna, const std::string& marcador,
                     std::uint16_t estilo);

// Text length in characters (not bytes).
std::size_t Comprimento(const std::string& texto);
// The first n characters, and the text without its first n characters.
std::string Copia(const std::string& texto, std::size_t n);
std::string Remove(const std::string& texto, std::size_t n);
// Without leading and trailing blanks and control characters.
std::string Apara(const std::string& texto);

// Value of a column of the settings row KOVRA.CONFIG_KOVRA; NULL when the table has no row.
// The column must be one of the table's own columns (without regard to case), otherwise the
// database's "invalid identifier" error is raised; the name never reaches the SQL unchecked.
db::Value RetornaConfiguracao(const std::string& coluna);

// A document without an item to print is refused: "Não há produtos para imprimir!" and a silent
// abort, so that no empty certificate or guide is handed over (and nothing is marked).
void RecusaSemProdutos(const db::Query& itens);

// Each product class has its own form: a document of class `comestivel` (1 edible, any other
// value inedible) whose selected orders' valid invoices (key 0 of KOVRA.CLAUSULA_IN) carry
// products of the other class is refused with a message naming them, and a silent abort before
// anything is printed or marked.
void RecusaClassesMisturadas(int comestivel);

// Error message with an OK button, through the operator dialog service (or the handler installed
// with DefineMostraErro); without a screen the text goes to standard error.
void MostraErro(const std::string& mensagem);
void DefineMostraErro(std::function<void(const std::string&)> handler);

// Today's date and time of the computer (days since 1899-12-30): the process's clock (db::clockNow).
double Agora();

} // namespace kovra::printing
