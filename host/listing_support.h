#pragma once
// What the report commands share: a SELECT of the command line run read-only, shown in a grid
// with the given column widths, and its listing built as a browse window's print builds it.
#include "forms/C_Listagem5.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace kovra::host {

// The application object of a command that writes files and shows no window to an operator
// (offscreen when there is no display).
std::unique_ptr<QApplication> aplicacaoSemTela();

struct GradeConsulta {
    std::unique_ptr<db::Query> query;
    std::unique_ptr<ui::DataSource> source;
    std::unique_ptr<ui::TDBGrid> grid;
};

// Opens the statement with the engine refusing every write; std::runtime_error for anything but
// a SELECT, or a statement that fails.
GradeConsulta abreConsulta(const std::shared_ptr<db::Session>& session, const std::string& sql,
                           const std::vector<int>& larguras);
// "100,80,250" as widths; std::invalid_argument for anything else.
std::vector<int> larguras(const std::string& texto);

} // namespace kovra::host
