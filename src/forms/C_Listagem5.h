#pragma once
// TF_Listagem5: the listing of what a browse window's grid shows, built at run time on the page
// design TF_Relatorio_Default5: one column per grid column, the titles as headings. Columns are
// placed left to right, 10 units apart; the first that passes the portrait line turns the page to
// landscape (and moves the footer's date and page number along); a column that still does not fit
// is left out, and a narrower later one may still fit.
#include "forms/C_Relatorio_Default5.h"
#include "platform/db/value.h"

#include <string>
#include <vector>

namespace kovra::ui {
class TDBGrid;
}

namespace kovra::forms {

// The three kinds of grid a listing can be built from. Only the data grid exists in this system;
// the two views of the grid pack keep their rules for the placement below.
enum class TipoGradeListagem { DataGrid, TableView, BandedView };

struct ColunaListagem {
    std::string titulo;
    std::string campo;
    int largura = 64;
    db::FieldType tipo = db::FieldType::String;
    bool visivel = true;
};

struct ColunaColocada {
    ColunaListagem coluna;
    double left = 0;
    double width = 0;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

struct ColocacaoListagem {
    std::vector<ColunaColocada> colunas;
    bool paisagem = false;
    double larguraDetalhe = 0;
    double deslocamentoRodape = 0; // how far the footer's date and page number moved
};

constexpr double kLarguraRetrato = 718;   // 190 mm
constexpr double kLarguraPaisagem = 1046; // 277 mm
constexpr double kDeslocamentoRodape = 328;

// Alignment of a column by its field's type and the kind of grid.
Qt::Alignment AlinhamentoListagem(db::FieldType tipo, TipoGradeListagem grade);
// Placement of the columns, a pure function of the columns and the kind of grid.
ColocacaoListagem ColocaColunas(const std::vector<ColunaListagem>& colunas, TipoGradeListagem grade);
// The columns of a data grid in order, hidden ones included, with their titles and screen widths.
std::vector<ColunaListagem> ColunasDaGrade(ui::TDBGrid& grid);

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band& ColumnHeaderBand1() { return Report.columnHeader; }
    report::Band& DetailBand1() { return Report.detail; }
    ColocacaoListagem Colocacao;

    // Builds the listing from the grid: its dataset and its columns. A grid without a dataset
    // gives an empty listing.
    void CriaRelatorio(ui::TDBGrid& Grid);
    // The same from columns already read, over a query (null: no dataset, no columns).
    void CriaRelatorio(db::Query* dataSet, const std::vector<ColunaListagem>& colunas, TipoGradeListagem grade);
};

} // namespace kovra::forms
