#pragma once
// The item grids of the reception windows as an operator reads them: the columns of a grouped item
// query titled and in order (the keys hidden), the display formats of weights and counts, and a
// footer under the grid with the sums of some columns, each under its column.
#include "platform/ui/dbcontrols.h"

#include <QWidget>

#include <string>
#include <vector>

namespace kovra::reception {

struct ColunaItens {
    const char* campo;  // the query's field
    const char* titulo; // the column title
};

struct SomaItens {
    const char* campo;   // a column of the grid
    const char* formato; // the footer's mask (",#0.000", ",#0")
};

// The sums of a grid's columns, drawn under each column as the grid's header places it.
class RodapeItens : public QWidget {
    Q_OBJECT
public:
    RodapeItens(ui::TDBGrid& grade, std::vector<SomaItens> somas, QWidget* parent = nullptr);
    // The footer's text under a field's column ("" when the grid has no rows).
    QString texto(const std::string& campo) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ui::TDBGrid& grade_;
    std::vector<SomaItens> somas_;
};

// Shows only `colunas`, in that order and with those titles, every time the query opens; weights
// (PESO, PESO_ITEM, PESO_MATERIAL and the totals) show "0.000", counts "0". The grid is read-only;
// the description column takes the width the others leave.
void ConfiguraGradeItens(ui::TDBGrid& grade, db::Query& q, const std::vector<ColunaItens>& colunas,
                         const char* campoDescricao);

} // namespace kovra::reception
