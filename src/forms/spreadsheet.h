#pragma once
// Spreadsheet files (XLSX) from the rows of a query: a header row with the fields' display names,
// then one row per record. Written to a temporary file beside the target and renamed over it, so
// that a failure leaves the previous file as it was.
#include "platform/db/query.h"

#include <string>

namespace kovra::forms {

struct Planilha {
    std::string AbaDados;          // name of the data sheet; empty: the default name
    bool AbaVazia = false;         // a further empty sheet, with its default name
    bool Tipada = false;           // cells by field type; otherwise by what the text converts to
    int Colunas = 0;               // fields written; 0: all
    bool LarguraPeloTexto = false; // widen columns to the names (+3) and the values (+5)
};

// Writes the spreadsheet; OperatorError with the cause when it cannot.
void GravaPlanilha(db::Query& dados, const Planilha& planilha, const std::string& destino);

} // namespace kovra::forms
