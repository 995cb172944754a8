#pragma once
// Fixed-width label work files to the printer: ImprimeArquivoPorta through a port of the station
// (or the current printer, or a RAW job for "GENERIC"), ImprimeArquivoSpool as a ready print job
// of a spool-mode request. Work files are Windows-1252 text; their lines are joined into one.
//
// Both report to the operator through a message sink (text, font size); the label thread turns
// it into its synchronized message dialog with the error sound.
#include <functional>
#include <string>

namespace kovra::devices {

// The same type as LabelOutput::Sink of the label engine.
using TMensagemEtiqueta = std::function<void(const std::string& texto, int tamanhoFonte)>;

// Returns true when something went wrong (a missing work file gives no message), false when the
// file was sent. A work file that cannot be read whole sends nothing.
bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const TMensagemEtiqueta& mensagem);

// Queues the work file as a RAW job on `impressora` (the current printer when empty). Returns 0
// when the job was queued, otherwise the technical code of the failure (never 0).
int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const TMensagemEtiqueta& mensagem);

// Windows-1252 bytes as UTF-8 text, and back ("?" for what the code page lacks).
std::string Cp1252ParaUtf8(const std::string& bytes);
std::string Utf8ParaCp1252(const std::string& texto);

} // namespace kovra::devices
