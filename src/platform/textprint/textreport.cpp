/*
 * Keeps a report as pages of character cells and turns them into plain text or PDF. Abrir has to
 * come first, as ImpF and NovaPagina refuse without an open report. ImpF checks the position,
 * decodes the UTF-8 text and hands it to Page::put, which grows the grid and overprints. The
 * writers read nothing but the stored pages and the form settings, so they work after Fechar as
 * well. Both file writers fill a ".part" file beside the target and rename it at the end.
 */
#include "platform/textprint/textreport.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace kovra::textprint {

namespace {
constexpr char kErroNaoAbertoImp[] = "Erro #06 - (IMP/IMPF) Relatório não foi aberto...";
constexpr char kErroNaoAbertoPagina[] = "Erro #04 - (NOVA PÁGINA) Relatório não foi aberto...";
} // namespace

double pitchCpi(Fonte f)
{
    switch (f) {
    case Fonte::S05cpp:
        return 5.0;
    case Fonte::S10cpp:
        return 10.0;
    case Fonte::S12cpp:
        return 12.0;
    case Fonte::S17cpp:
        return 17.0;
    case Fonte::S20cpp:
        return 20.0;
    }
    // Reached by a value outside the enumeration, such as one cast from an integer; 10 cpi keeps
    // the callers' divisions away from zero.
    return 10.0;
}

double pitchCpi(std::uint16_t estilo, Fonte padrao)
{
    // Tested from the widest pitch to the narrowest, so the widest wins when several size bits are
    // set: 16 | 64 gives 10 cpi, not 17.
    if (estilo & Estilo::Normal10)
        return 10.0;
    if (estilo & Estilo::Comprimir12)
        return 12.0;
    if (estilo & Estilo::Comprimir17)
        return 17.0;
    if (estilo & Estilo::Comprimir20)
        return 20.0;
    return pitchCpi(padrao);
}

// Decodes to one code point per element, because Page::put gives each element one cell. A byte
// that can't start or complete a sequence becomes U+FFFD and decoding goes on, so bad input
// neither throws nor stalls the loop.
std::u32string toU32(const std::string& s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The length test comes first, so a sequence cut off by the end of the string is not
            // read past it.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: "ç" is C3 A7, so 0x03 shifted left by six,
            // joined with 0x27, gives 0xE7.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips the lead byte alone. The bytes after it are tried again as starts, so C3 41
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

std::string toUtf8(const std::u32string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        // The ranges pick the shortest form: 0xE7 lies below 0x800 and becomes the two bytes C3
        // A7.
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Gives one byte for each code point, so columns still line up in the encoded text. A character
// the code page lacks becomes '?'.
std::string toWindows1252(const std::u32string& s)
{
    static const char32_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) {
        // ASCII and 0xA0 to 0xFF have the same numbers in both sets, which leaves 0x80 to 0x9F for
        // the table.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        char mapped = '?';
        // The index is the byte's distance from 0x80: U+2013 stands at index 22 and becomes 0x96.
        // Zeros hold the places without a character.
        for (int k = 0; k < 32; ++k)
            if (high[k] == cp && cp != 0) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        out.push_back(mapped);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Page

void Page::put(int line, int col, const std::u32string& text, std::uint16_t estilo)
{
    if (static_cast<int>(lines_.size()) < line)
        lines_.resize(line);
    auto& row = lines_[line - 1];
    // The row must reach the text's last cell: "ABC" at column 5 needs 4 + 3 = 7 cells.
    const std::size_t end = static_cast<std::size_t>(col - 1) + text.size();
    if (row.size() < end)
        row.resize(end);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (ch < 0x20)
            ch = U' '; // control characters never reach the form
        Cell& cell = row[col - 1 + i];
        // The head prints over the paper: a blank leaves the character already under it.
        if (ch == U' ' && cell.escrita && cell.ch != U' ')
            continue;
        // A blank on an empty cell is stored as written, with its style, so it can join the words
        // around it into one run in writePdf.
        cell = Cell{ch, estilo, true};
    }
}

std::string Page::line(int n) const
{
    if (n < 1 || n > lineCount())
        return {};
    const auto& row = lines_[n - 1];
    std::u32string s;
    s.reserve(row.size());
    for (const auto& c : row)
        s.push_back(c.ch);
    while (!s.empty() && s.back() == U' ')
        s.pop_back();
    return toUtf8(s);
}

// Starts from blanks, so columns beyond the row's end, or a line outside the page, still give
// width characters. A negative width counts as zero.
std::string Page::text(int line, int col, int width) const
{
    std::u32string s(static_cast<std::size_t>(std::max(width, 0)), U' ');
    if (line >= 1 && line <= lineCount()) {
        const auto& row = lines_[line - 1];
        for (int i = 0; i < width; ++i) {
            int idx = col - 1 + i;
            if (idx >= 0 && idx < static_cast<int>(row.size()))
                s[i] = row[idx].ch;
        }
    }
    return toUtf8(s);
}

std::uint16_t Page::estilo(int line, int col) const
{
    if (line < 1 || line > lineCount())
        return 0;
    const auto& row = lines_[line - 1];
    // Rows end at the last column a text reached, so a valid column of the form can lie beyond
    // this one's cells.
    if (col < 1 || col > static_cast<int>(row.size()))
        return 0;
    return row[col - 1].estilo;
}

std::string Page::toText() const
{
    std::string out;
    for (int n = 1; n <= lineCount(); ++n) {
        out += line(n);
        out += '\n';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TextReport

void TextReport::report(const std::string& mensagem, bool boxWhenNoEvent)
{
    // An assigned event takes the message and replaces the box. Without one, boxWhenNoEvent
    // decides: the two "not open" refusals ask for a box, while an invalid position shows nothing
    // and is known by ImpF's false alone.
    if (OnErrorEvent) {
        OnErrorEvent(mensagem);
        return;
    }
    if (!boxWhenNoEvent)
        return;
    if (MessageBox)
        MessageBox(mensagem);
    else
        std::fprintf(stderr, "%s\n", mensagem.c_str());
}

void TextReport::Abrir()
{
    pages_.clear();
    pages_.emplace_back();
    // Set before the event, because a handler that prints the page head through Imp would
    // otherwise be refused.
    aberto_ = true;
    if (OnNewPage)
        OnNewPage(*this, 1);
}

void TextReport::Fechar() { aberto_ = false; }

int TextReport::NovaPagina()
{
    if (!aberto_) {
        report(kErroNaoAbertoPagina, true);
        return -1;
    }
    pages_.emplace_back();
    // Kept in a local, so the caller gets this page's number even if the handler starts further
    // pages itself.
    const int n = PaginaAtual();
    if (OnNewPage)
        OnNewPage(*this, n);
    return n;
}

// A cell has no place for a colour, so the last parameter is ignored and the text prints the same
// whatever is passed.
bool TextReport::ImpF(int linha, int coluna, const std::string& texto, std::uint16_t estilo, std::uint32_t)
{
    if (!aberto_) {
        report(kErroNaoAbertoImp, true);
        return false;
    }
    // The column is held to the form's width but the line is not held to TamanhoQteLinhas, so text
    // may go below the designed last line. The test covers the first character's position: a long
    // text starting in column 80 of 80 is taken whole, and writePdf widens the paper for it.
    if (linha < 1 || linha > 999 || coluna < 1 || coluna > 999 || coluna > TamanhoQteColunas) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Erro #09 - (POSIÇÃO INVÁLIDA) Linha %d, Coluna %d", linha, coluna);
        report(buf, false);
        return false;
    }
    pages_.back().put(linha, coluna, toU32(texto), estilo);
    // Called once the cells are filled, so the handler can read them through Pagina. It gets the
    // caller's text, in which control characters are not yet blanks.
    if (OnTexto)
        OnTexto(PaginaAtual(), linha, coluna, texto, estilo);
    return true;
}

bool TextReport::Imp(int linha, int coluna, const std::string& texto, std::uint32_t cor)
{
    return ImpF(linha, coluna, texto, 0, cor);
}

// The reference points into pages_, so Abrir or NovaPagina can invalidate it. A number outside 1
// to PaginaAtual() throws.
const Page& TextReport::Pagina(int n) const
{
    if (n < 1 || n > PaginaAtual())
        throw std::out_of_range("no page " + std::to_string(n) + " in the report");
    return pages_[n - 1];
}

std::string TextReport::toText(Encoding enc) const
{
    std::string out;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        // Goes in front of the second and later pages, so a one-page report has no form feed and
        // the last page is not followed by one.
        if (p > 0)
            out += '\f';
        const auto text = pages_[p].toText();
        out += enc == Encoding::Utf8 ? text : toWindows1252(toU32(text));
    }
    return out;
}

void TextReport::writeText(const std::string& path, Encoding enc) const
{
    // The target is touched by the final rename alone. The block closes the stream before that,
    // which flushes what it still buffers.
    const std::string tmp = path + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            throw std::runtime_error("cannot write " + path);
        const auto text = toText(enc);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!f)
            throw std::runtime_error("cannot write " + path);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + path);
    }
}

// Measures the whole report first, because one paper size is set before painting and serves all
// pages, then draws page by page. The report's pitch places the start of a run, and the run's own
// pitch spaces its characters. Failures throw std::runtime_error.
void TextReport::writePdf(const std::string& path, const std::string& title) const
{
    if (!QGuiApplication::instance())
        throw std::runtime_error("PDF output needs a QGuiApplication");

    // The enumerators' values are the lines per inch themselves, 6 or 8.
    const double lpi = static_cast<double>(static_cast<int>(TamanhoQteLPP));
    const double cpi = pitchCpi(FonteTamanhoPadrao);
    int maxLines = TamanhoQteLinhas;
    // The widest line as printed: a run of a wider pitch than the report's (10 cpi on a 17-cpi
    // form) reaches further right than its columns, so each run counts at its own pitch.
    double larguraIn = TamanhoQteColunas / cpi;
    for (const auto& p : pages_) {
        maxLines = std::max(maxLines, p.lineCount());
        for (const auto& row : p.cells()) {
            larguraIn = std::max(larguraIn, static_cast<double>(row.size()) / cpi);
            std::size_t c = 0;
            // Splits the row into runs as the drawing loop below does. The two must stay alike, or
            // a run could be drawn wider than it was measured and leave the paper.
            while (c < row.size()) {
                if (!row[c].escrita || row[c].ch == U' ') {
                    ++c;
                    continue;
                }
                const std::uint16_t st = row[c].estilo;
                std::size_t fim = c, e = c;
                while (e < row.size() && row[e].escrita && row[e].estilo == st) {
                    // Ends after the last visible character, since trailing blanks are not drawn
                    // and need no paper.
                    if (row[e].ch != U' ')
                        fim = e + 1;
                    ++e;
                }
                // On a 17 cpi form, 20 characters at 10 cpi from index 100 reach 100 / 17 + 20 /
                // 10 = 7.88 in, where 120 cells at 17 cpi would give 7.06.
                larguraIn = std::max(larguraIn, c / cpi + (fim - c) / pitchCpi(st, FonteTamanhoPadrao));
                c = e;
            }
        }
    }
    // The paper: A4 portrait, or larger when the form needs more room.
    const double widthIn = std::max(8.27, larguraIn);
    const double heightIn = std::max(11.69, maxLines / lpi);

    const QString qpath = QString::fromStdString(path);
    const QString tmp = qpath + ".part";
    {
        // Lives in this block so that the PDF is finished and its file closed before the rename.
        QPdfWriter writer(tmp);
        constexpr int dpi = 1200;
        writer.setResolution(dpi);
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("kovra"));
        // Size and margins are set before begin() so that they hold from the first page; 25.4
        // turns inches into millimetres.
        writer.setPageSize(QPageSize(QSizeF(widthIn * 25.4, heightIn * 25.4), QPageSize::Millimeter));
        // Without margins, dot 0 is the paper's edge, and the column and line offsets below count
        // from there.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));

        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("cannot write " + path);
        // At 1200 dots per inch, 6 lines per inch make a line of 200 dots, and 10 cpi a cell of
        // 120.
        const double lineH = dpi / lpi;
        const double baseCell = dpi / cpi;

        auto fontFor = [&](std::uint16_t estilo, double cellW) {
            QFont f(QString::fromStdString(FonteNome));
            f.setStyleHint(QFont::Monospace);
            f.setFixedPitch(true);
            f.setKerning(false);
            // Size the glyphs so that one advance is one cell of the pitch.
            f.setPixelSize(100);
            // Measured against the writer, so the advance is in its dots. If "M" is 60 wide at
            // size 100, a 120-dot cell asks for size 200.
            const double adv = QFontMetricsF(f, &writer).horizontalAdvance(QLatin1Char('M'));
            const int px = std::max(1, static_cast<int>(100.0 * cellW / adv));
            // The cap of 95% keeps neighbouring lines apart: with 200-dot lines it is 190, so the
            // size 200 asked for above comes down to 190.
            f.setPixelSize(std::min(px, static_cast<int>(lineH * 0.95)));
            f.setBold(estilo & Estilo::Negrito);
            f.setItalic(estilo & Estilo::Italico);
            f.setUnderline(estilo & Estilo::Sublinhado);
            return f;
        };

        for (std::size_t p = 0; p < pages_.size(); ++p) {
            // The writer already has its first page when painting begins.
            if (p > 0)
                writer.newPage();
            const auto& lines = pages_[p].cells();
            for (std::size_t ln = 0; ln < lines.size(); ++ln) {
                const auto& row = lines[ln];
                std::size_t c = 0;
                while (c < row.size()) {
                    if (!row[c].escrita || row[c].ch == U' ') {
                        ++c;
                        continue;
                    }
                    // One run: consecutive written cells of one style, drawn at the run's pitch.
                    const std::uint16_t st = row[c].estilo;
                    std::size_t e = c;
                    std::u32string run;
                    while (e < row.size() && row[e].escrita && row[e].estilo == st) {
                        run.push_back(row[e].ch);
                        ++e;
                    }
                    while (!run.empty() && run.back() == U' ')
                        run.pop_back();
                    const double cellW = dpi / pitchCpi(st, FonteTamanhoPadrao);
                    QFont font = fontFor(st, cellW);
                    painter.setFont(font);
                    const QFontMetricsF fm(font, &writer);
                    // Centres ascent plus descent in the line. With a height of 200, an ascent of
                    // 176 and a descent of 44, the baseline is (200 + 176 - 44) / 2 = 166 dots
                    // below the line's top.
                    const double baseline = ln * lineH + (lineH + fm.ascent() - fm.descent()) / 2.0;
                    // Each glyph at its own cell so that columns hold whatever the font's advance.
                    const double x0 = c * baseCell;
                    // k counts the blanks it skips, so the words after them keep their cells.
                    for (std::size_t k = 0; k < run.size(); ++k) {
                        if (run[k] == U' ')
                            continue;
                        const char32_t cp = run[k];
                        painter.drawText(QPointF(x0 + k * cellW, baseline), QString::fromUcs4(&cp, 1));
                    }
                    c = e;
                }
            }
        }
        painter.end();
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(qpath);
    if (!QFile::rename(tmp, qpath)) {
        QFile::remove(tmp);
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace kovra::textprint
