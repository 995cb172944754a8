/*
 * Turns the rows of a query into an XLSX file by way of libxlsxwriter. GravaPlanilha reserves a
 * temporary file, fills the sheet cell by cell while gathering column widths, closes the workbook
 * and then renames the result to the target name. Cell errors are collected along the way and
 * thrown after the close, because the close also frees the workbook.
 */
#include "forms/spreadsheet.h"

#include "forms/ClausulasSql.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace kovra::forms {

namespace {

// A text as the operator types numbers: "1.234,5" or "1234.5".
std::optional<double> comoNumero(const std::string& texto)
{
    // Empty text counts as no number, so it does not reach the parser.
    if (texto.empty())
        return std::nullopt;
    if (auto v = db::parseFloat(texto))
        return v;
    return std::nullopt;
}

} // namespace

void GravaPlanilha(db::Query& dados, const Planilha& planilha, const std::string& destino)
{
    const QString alvo = QString::fromStdString(destino);
    const QFileInfo info(alvo);
    // It must lie in the target's own folder, because a rename cannot cross file systems. The
    // object removes its file when it goes out of scope, so a throw further down leaves no
    // remains.
    QTemporaryFile temporario(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX.tmp")));
    if (!temporario.open())
        throw OperatorError("Não foi possível gravar em " + info.absolutePath().toStdString() + ": " +
                            temporario.errorString().toStdString());
    const std::string caminhoTemp = temporario.fileName().toStdString();
    // The file others read as they read the folder's other files, not the temporary file's 0600.
    temporario.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    // Closing releases the handle but keeps the file, which the library then opens again by name.
    temporario.close();

    lxw_workbook* livro = workbook_new(caminhoTemp.c_str());
    if (!livro)
        throw OperatorError("Não foi possível criar a planilha " + destino);
    std::string falha;
    // Keeps the first failure and lets the loop run on. Positions are reported counting from 1, so
    // row 0 and column 2 read "linha 1, coluna 3".
    auto confere = [&](lxw_error e, int linha, int coluna) {
        if (e != LXW_NO_ERROR && falha.empty())
            falha = "linha " + std::to_string(linha + 1) + ", coluna " + std::to_string(coluna + 1) + ": " +
                    lxw_strerror(e);
    };
    // A null name makes the library choose its default sheet name.
    lxw_worksheet* folha =
        workbook_add_worksheet(livro, planilha.AbaDados.empty() ? nullptr : planilha.AbaDados.c_str());
    if (planilha.AbaVazia)
        workbook_add_worksheet(livro, nullptr);
    lxw_format* fData = workbook_add_format(livro);
    format_set_num_format(fData, "dd/mm/yyyy");
    lxw_format* fDataHora = workbook_add_format(livro);
    format_set_num_format(fDataHora, "dd/mm/yyyy hh:mm:ss");

    // A count above the number of fields is cut down: 5 asked of 3 fields gives 3.
    const int campos = planilha.Colunas > 0 ? std::min(planilha.Colunas, dados.fieldCount()) : dados.fieldCount();
    std::vector<double> larguras(static_cast<size_t>(std::max(campos, 0)), 0.0);
    // Keeps the widest need per column: a header "Peso" asks for 4 + 3 = 7 and a value "1234,50"
    // for 7 + 5 = 12, so 12 stays. Lengths are taken from QString because accented letters take
    // more than one byte in UTF-8. Without LarguraPeloTexto the widths stay 0.
    auto alarga = [&](int c, double w) {
        if (planilha.LarguraPeloTexto && larguras[static_cast<size_t>(c)] < w)
            larguras[static_cast<size_t>(c)] = w;
    };
    for (int c = 0; c < campos; ++c) {
        const std::string nome = dados.field(c).displayName();
        confere(worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), nome.c_str(), nullptr), 0, c);
        alarga(c, static_cast<double>(QString::fromStdString(nome).size()) + 3);
    }
    // A query that is not open still yields a file, with the header row alone.
    const int linhas = dados.active() ? dados.recordCount() : 0;
    for (int r = 0; r < linhas; ++r) {
        const auto linha = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < campos; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const db::Field& f = dados.field(c);
            const db::Value v = dados.valueAt(r, c);
            const std::string texto = f.displayTextFor(v);
            // Measured before the null check, so the display text of a null counts for the width
            // although its cell stays unwritten.
            alarga(c, static_cast<double>(QString::fromStdString(texto).size()) + 5);
            if (v.isNull())
                continue;
            if (planilha.Tipada) {
                db::FieldType tipo = f.dataType();
                // Without a declared type the value itself decides, so cells of one column may
                // differ in kind.
                if (tipo == db::FieldType::Unknown)
                    tipo = v.isInteger()    ? db::FieldType::Integer
                           : v.isFloat()    ? db::FieldType::Float
                           : v.isDateTime() ? db::FieldType::DateTime
                                            : db::FieldType::String;
                const auto n = v.number();
                // The type alone is not enough: a value that gives no number falls through to the
                // text branch.
                if ((tipo == db::FieldType::Integer || tipo == db::FieldType::Float) && n) {
                    confere(worksheet_write_number(folha, linha, col, *n, nullptr), r + 1, c);
                } else if ((tipo == db::FieldType::Date || tipo == db::FieldType::DateTime) && n) {
                    // Day numbers since 1899-12-30 are the spreadsheet's own date serials.
                    const bool hora = *n != std::floor(*n);
                    // The fraction is the time of day: 45000 shows as a date, 45000.5 as the same
                    // date at 12:00:00.
                    confere(worksheet_write_number(folha, linha, col, *n, hora ? fDataHora : fData), r + 1, c);
                } else {
                    confere(worksheet_write_string(folha, linha, col, texto.c_str(), nullptr), r + 1, c);
                }
            } else {
                db::DateTime data;
                // The order matters: a text that reads both as a number and as a date is written
                // as a number.
                if (auto n = comoNumero(texto))
                    confere(worksheet_write_number(folha, linha, col, *n, nullptr), r + 1, c);
                else if (TextoParaData(texto, data))
                    confere(worksheet_write_number(folha, linha, col, data.days, fData), r + 1, c);
                else
                    confere(worksheet_write_string(folha, linha, col, texto.c_str(), nullptr), r + 1, c);
            }
        }
    }
    // Columns with width 0 keep the library's default width.
    for (int c = 0; c < campos; ++c)
        if (larguras[static_cast<size_t>(c)] > 0)
            worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 larguras[static_cast<size_t>(c)], nullptr);
    // This writes the file and frees the workbook even on failure, so livro and folha must not be
    // used afterwards.
    const lxw_error erro = workbook_close(livro);
    // A cell error comes first because it names the place, while the close result speaks for the
    // whole file.
    if (!falha.empty())
        throw OperatorError("Não foi possível gravar a planilha " + destino + " (" + falha + ")");
    if (erro != LXW_NO_ERROR)
        throw OperatorError("Não foi possível gravar a planilha " + destino + ": " + lxw_strerror(erro));
    // On POSIX systems this replaces an existing target in one step, so readers see the old file
    // or the complete new one.
    if (std::rename(caminhoTemp.c_str(), destino.c_str()) != 0)
        throw OperatorError("Não foi possível gravar a planilha " + destino + ": " + std::strerror(errno));
}

} // namespace kovra::forms
