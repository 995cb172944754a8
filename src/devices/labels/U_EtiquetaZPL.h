#pragma once
// The ZPL label engine: a layout marked NOVO_LAYOUT = 1 holds a ZPL template per printer
// resolution and a data statement; each row of the statement fills the template's "<<COLUMN>>"
// and "<<UNICODE COLUMN>>" placeholders and goes to the printer as one label text.
//
// Label texts leave through a port of the station, the current printer, or a RAW spool job.
// Port texts: "GENERIC" in any case sends a RAW job to the first printer whose name holds
// "Generic"; "TSPRN" (exactly) prints a text document on the current printer; any other text
// ("LPT1", "COM2", "PRN") is a port of the station (PORTAS.INI), written in UTF-8.
#include "platform/db/errors.h"
#include "platform/db/value.h"

#include <memory>
#include <string>
#include <vector>

namespace kovra::db {
class Session;
}

namespace kovra::devices {

class LabelOutput;

struct TParametrosEtiqueta {
    std::string nome;
    db::Value valor;
    db::FieldType tipoDados = db::FieldType::String; // String, Integer, Float or DateTime
};
using PParametrosEtiqueta = TParametrosEtiqueta*;

// The parameters a label statement may use; owns its entries.
class TParametrosEtiquetaList {
public:
    int Add(TParametrosEtiqueta value);
    PParametrosEtiqueta Get(int index);
    // The first entry whose name equals paramName without regard to case; null when none.
    PParametrosEtiqueta GetParam(const std::string& paramName);
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

// Number of a bind type as messages show it (text 1, integer 3, float 6, date-time 11).
int NumeroTipoDados(db::FieldType tipo);

// Prints every row of the layout's data statement (sqlFixa when not empty) through the output
// to porta. resolucao "1", "2" or "3" picks the 203, 300 or 600 dpi template; empty means the
// station's setting (station name compared without regard to case; "1" when the station has no
// row). The statements run read-only on the session, which also records the layout's use once
// per row sent. Returns true when every row was sent; throws OperatorError with the operator's
// message otherwise (rows already sent stay sent), ZplSemDados when the statement gives no row.
// Marks are filled in one pass over the template; values inside field data are written with the
// field's hex escape (^FH) when they hold ^ or ~, so they print as text and never as commands.
// The layout's data statement gave no row: there is nothing to print for the label.
class ZplSemDados : public OperatorError {
public:
    using OperatorError::OperatorError;
};

bool ImprimeEtiquetaZPL(db::Session& sessao, TParametrosEtiquetaList& lista, const std::string& porta,
                        const std::string& sqlFixa, const std::string& resolucao, double idLayout, LabelOutput& saida);

inline constexpr const char* kNomeDocumentoSpool = "Spooler Document Name";

// Sends texto followed by CR LF to the port (UTF-8); a blank text sends nothing. Every failure
// raises OperatorError("Problemas ao abrir conexão com a porta " + porta + " da impressora !").
void EnviaTextoImpressora(const std::string& texto, const std::string& porta);

// The first printer whose name, in upper case, contains nomeImpressora in upper case becomes the
// current printer (when none does, the current printer stays), and texto goes to it as one RAW
// document in UTF-8, with nothing added. A missing printer or a refused job raises
// OperatorError("Problemas ao abrir conexão com a porta " + nomeImpressora + " da impressora !").
void EnviaTextoSpoolRaw(const std::string& nomeImpressora, const std::string& texto);

} // namespace kovra::devices
