/*
 * Runs a SELECT read-only and shows its rows in a grid, with helpers for the column widths and the
 * application object. abreConsulta links query, data source and grid by raw pointers, so the
 * returned GradeConsulta must keep all three together. Qt widgets need an application object, so
 * aplicacaoSemTela comes before abreConsulta.
 */
#include "listing_support.h"

#include <QApplication>
#include <QString>

#include <stdexcept>

namespace kovra::host {

GradeConsulta abreConsulta(const std::shared_ptr<db::Session>& session, const std::string& sql,
                           const std::vector<int>& larguras)
{
    const QString texto = QString::fromStdString(sql).trimmed();
    // Only the first word is checked, and WITH may also introduce a writing statement; runReadOnly
    // below is what covers the rest of the text.
    if (!texto.startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive) &&
        !texto.startsWith(QStringLiteral("WITH"), Qt::CaseInsensitive))
        throw std::runtime_error("only a SELECT can be listed");
    GradeConsulta g;
    g.query = std::make_unique<db::Query>(session);
    g.query->setSqlText(sql);
    session->connection()->runReadOnly([&] { g.query->open(); });
    g.source = std::make_unique<ui::DataSource>(nullptr, g.query.get());
    g.grid = std::make_unique<ui::TDBGrid>();
    g.grid->setDataSource(g.source.get());
    g.grid->resize(1600, 600);
    // Columns beyond the given widths get 100, and surplus widths are ignored.
    for (int c = 0; c < g.grid->model()->columnCount(); ++c)
        g.grid->setColumnWidth(c, c < static_cast<int>(larguras.size()) ? larguras[static_cast<size_t>(c)] : 100);
    return g;
}

std::unique_ptr<QApplication> aplicacaoSemTela()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must outlive this function.
    static int argc = 1;
    static char name[] = "kovra-host";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

std::vector<int> larguras(const std::string& texto)
{
    std::vector<int> out;
    if (texto.empty())
        return out;
    for (const QString& parte : QString::fromStdString(texto).split(u',')) {
        bool ok = false;
        const int w = parte.trimmed().toInt(&ok);
        // Empty parts survive the split, so "100,,80" is refused here rather than shifting later
        // widths.
        if (!ok || w <= 0 || w > 2000)
            throw std::invalid_argument("--widths: " + parte.toStdString() + " is no width");
        out.push_back(w);
    }
    return out;
}

} // namespace kovra::host
