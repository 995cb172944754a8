#pragma once
// Text-mode report on pre-printed forms: every text is placed at a line and a column of the
// current page (both counted from 1), pages are kept as character grids with a style per cell,
// and a finished report is written as plain text (form feed between pages) and as PDF in a
// monospaced font at the form's pitch and lines per inch, so that a page lines up with the form.
//
// The operations keep the names and messages of the text-mode printing component that the
// certificate windows own: NovaPagina, ImpF, Imp, TamanhoQteLinhas, TamanhoQteColunas,
// TamanhoQteLPP and FonteTamanhoPadrao.
//
// No global state: the host and the extension library each link this code and share report
// objects, so everything lives in the object.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kovra::textprint {

// Lines per inch.
enum class Lpp { Seis = 6, Oito = 8 };

// Character pitch (characters per inch).
enum class Fonte { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp };

// Members of the style set (a 16-bit set value), in the order of the component's printer-control
// settings. 16, 32, 64 and 128 are the character-pitch members; a style without one prints at the
// report's default pitch, and so does a write with no flag at all (Imp).
namespace Estilo {
constexpr std::uint16_t Negrito = 1;
constexpr std::uint16_t Italico = 2;
constexpr std::uint16_t Sublinhado = 4;
constexpr std::uint16_t Expandido = 8;
constexpr std::uint16_t Normal10 = 16;     // 10 cpi
constexpr std::uint16_t Comprimir12 = 32;  // 12 cpi
constexpr std::uint16_t Comprimir17 = 64;  // 17 cpi
constexpr std::uint16_t Comprimir20 = 128; // 20 cpi
constexpr std::uint16_t Tamanhos = Normal10 | Comprimir12 | Comprimir17 | Comprimir20;
} // namespace Estilo

// The colour value that means "the report's font colour".
constexpr std::uint32_t CorPadrao = 0x1FFFFFFF;

double pitchCpi(Fonte f);
// Pitch of a style value: its size member, or the default pitch when it has none.
double pitchCpi(std::uint16_t estilo, Fonte padrao);

struct Cell {
    char32_t ch = U' ';
    std::uint16_t estilo = 0;
    bool escrita = false; // false: blank cell never written
};

// One page as written: lines of cells, line 1 first. Lines and cells grow as texts are placed.
class Page {
public:
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Text of a line (1-based) as UTF-8 with trailing blanks removed; "" for a line never written.
    std::string line(int n) const;
    // Text of the cells [col, col + width) of a line, blanks included (UTF-8).
    std::string text(int line, int col, int width) const;
    // Style of a cell (0 when never written, or written with no flag).
    std::uint16_t estilo(int line, int col) const;
    // The whole page, one line per text line, trailing blanks removed, up to the last written line.
    std::string toText() const;
    const std::vector<std::vector<Cell>>& cells() const { return lines_; }

private:
    friend class TextReport;
    void put(int line, int col, const std::u32string& text, std::uint16_t estilo);
    std::vector<std::vector<Cell>> lines_;
};

class TextReport {
public:
    // Form design.
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    Lpp TamanhoQteLPP = Lpp::Seis;
    Fonte FonteTamanhoPadrao = Fonte::S10cpp;
    std::string FonteNome = "DejaVu Sans Mono";

    // The component's error event: when assigned, every refusal goes here (message as shown).
    std::function<void(const std::string& mensagem)> OnErrorEvent;
    // The error message box (OK button) for the refusals that show one when no error event is
    // assigned. The host wires it to its dialog service; unassigned, the text goes to stderr.
    std::function<void(const std::string& mensagem)> MessageBox;
    // Page-start event, receiving the new page number.
    std::function<void(TextReport& report, int pagina)> OnNewPage;
    // Every text a page takes, as placed (page number, line, column, text, style), for whoever
    // checks how a form's texts stand against one another; refused writes are not passed.
    std::function<void(int pagina, int linha, int coluna, const std::string& texto, std::uint16_t estilo)> OnTexto;

    // Opens a new report on its first page (pages of an earlier report are dropped).
    void Abrir();
    // Ends the report; the pages stay readable and writable to files.
    void Fechar();
    bool Aberto() const { return aberto_; }

    // Ends the current page and starts the next; the new page number, -1 when no report is open.
    int NovaPagina();
    // Places text on the current page with its first character at line/column. False when refused.
    bool ImpF(int linha, int coluna, const std::string& texto, std::uint16_t estilo, std::uint32_t cor = CorPadrao);
    // ImpF with no style flag: the report's default pitch, plain.
    bool Imp(int linha, int coluna, const std::string& texto, std::uint32_t cor = CorPadrao);

    int PaginaAtual() const { return static_cast<int>(pages_.size()); }
    const std::vector<Page>& Paginas() const { return pages_; }
    const Page& Pagina(int n) const; // 1-based

    // Plain text: the pages one after the other, a form feed between two pages.
    enum class Encoding { Utf8, Windows1252 };
    std::string toText(Encoding enc = Encoding::Utf8) const;
    void writeText(const std::string& path, Encoding enc = Encoding::Utf8) const;
    // PDF at the report's pitch and lines per inch (needs a QGuiApplication for fonts).
    void writePdf(const std::string& path, const std::string& title = std::string()) const;

private:
    void report(const std::string& mensagem, bool boxWhenNoEvent);
    bool aberto_ = false;
    std::vector<Page> pages_;
};

// Text helpers shared with the writers.
std::u32string toU32(const std::string& utf8);
std::string toUtf8(const std::u32string& s);
std::string toWindows1252(const std::u32string& s);

} // namespace kovra::textprint
