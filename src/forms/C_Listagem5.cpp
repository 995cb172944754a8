/*
 * Turns the columns of a grid into a printed listing with a title line and a detail line. The
 * columns are first read from the grid, then placed from left to right with a switch to landscape
 * when they overrun the portrait width, and finally added to the report as pairs of label and data
 * text. Reading and placing are separate from building, so a caller can also supply its own column
 * list.
 */
#include "forms/C_Listagem5.h"

#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QHeaderView>

namespace kovra::forms {

using report::Element;
using report::ElementKind;

// Numbers go right in both kinds of grid. Text and dates go left for DataGrid and right otherwise,
// and any other type goes left.
Qt::Alignment AlinhamentoListagem(db::FieldType tipo, TipoGradeListagem grade)
{
    switch (tipo) {
    case db::FieldType::Integer:
    case db::FieldType::Float:
        return Qt::AlignRight;
    case db::FieldType::String:
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return grade == TipoGradeListagem::DataGrid ? Qt::AlignLeft : Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The first column starts at 1 and each further one 10 after the rightmost edge so far: widths 100
// and 50 give lefts 1 and 111, ending at 161.
ColocacaoListagem ColocaColunas(const std::vector<ColunaListagem>& colunas, TipoGradeListagem grade)
{
    ColocacaoListagem r;
    r.larguraDetalhe = kLarguraRetrato;
    for (const ColunaListagem& c : colunas) {
        // Only a BandedView listing leaves hidden columns out; for DataGrid they are placed like
        // the others.
        if (grade == TipoGradeListagem::BandedView && !c.visivel)
            continue;
        double direita = 0;
        for (const ColunaColocada& k : r.colunas)
            direita = std::max(direita, k.left + k.width);
        ColunaColocada cc{c, r.colunas.empty() ? 1.0 : direita + 10, static_cast<double>(c.largura),
                          AlinhamentoListagem(c.tipo, grade)};
        // Happens at most once. Columns already placed keep their positions, and the page stays
        // landscape even if this column is then dropped.
        if (cc.left + cc.width > r.larguraDetalhe && !r.paisagem) {
            r.paisagem = true;
            r.larguraDetalhe = kLarguraPaisagem;
            r.deslocamentoRodape = kDeslocamentoRodape;
        }
        // Tested again against the width now in force. A column that does not fit is skipped
        // without taking up space, so a later, narrower one may still be placed.
        if (cc.left + cc.width > r.larguraDetalhe)
            continue;
        r.colunas.push_back(std::move(cc));
    }
    return r;
}

std::vector<ColunaListagem> ColunasDaGrade(ui::TDBGrid& grid)
{
    std::vector<ColunaListagem> out;
    QAbstractItemModel* model = grid.model();
    if (!model)
        return out;
    for (int c = 0; c < model->columnCount(); ++c) {
        ColunaListagem col;
        col.titulo = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
        col.campo = grid.columnFieldName(c);
        col.visivel = !grid.isColumnHidden(c);
        if (col.visivel) {
            col.largura = grid.columnWidth(c);
        } else {
            // A hidden column keeps its width in the header; show it a moment to read it.
            grid.setColumnHidden(c, false);
            col.largura = grid.columnWidth(c);
            grid.setColumnHidden(c, true);
        }
        // A column without a field keeps the default type of ColunaListagem.
        if (const db::Field* f = grid.fieldAt(c))
            col.tipo = f->dataType();
        out.push_back(std::move(col));
    }
    return out;
}

TF_Listagem5::TF_Listagem5()
{
    report::Band& cab = QRBand2();
    cab.height = 66;
    QRLabel1().top = 40;
    QRImage1().height = 61;
    QRImage1().width = 145;
    cab.find("QRShape2")->visible = false;
    report::Band& rod = QRBand4();
    // The results of find() are used directly, so the bands must already hold elements with these
    // names.
    for (const char* nome : {"QRLabel4", "QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
        rod.find(nome)->top = 4;
    rod.find("QRLabel5")->left = 393;
    rod.find("QRSysData1")->left = 451;
    rod.find("ShapeRodape")->visible = false;
    ColumnHeaderBand1().name = "ColumnHeaderBand1";
    ColumnHeaderBand1().height = 20;
    DetailBand1().name = "DetailBand1";
    DetailBand1().height = 17;
}

void TF_Listagem5::CriaRelatorio(ui::TDBGrid& Grid)
{
    db::Query* dados = Grid.dataSource() ? Grid.dataSource()->dataSet() : nullptr;
    // Passing DataGrid means that hidden columns are printed too, which is why ColunasDaGrade
    // reads their widths. Without a query the grid is not read.
    CriaRelatorio(dados, dados ? ColunasDaGrade(Grid) : std::vector<ColunaListagem>{}, TipoGradeListagem::DataGrid);
}

void TF_Listagem5::CriaRelatorio(db::Query* dataSet, const std::vector<ColunaListagem>& colunas,
                                 TipoGradeListagem grade)
{
    // Set before the null test, so that a null query also replaces one set earlier.
    Report.dataSet = dataSet;
    if (!dataSet)
        return;
    Colocacao = ColocaColunas(colunas, grade);
    if (Colocacao.paisagem) {
        Report.page.orientation = report::Orientation::Landscape;
        // Moves these footer items to suit the wider page. The shift and the elements added below
        // accumulate, so a listing object is meant to be filled once.
        for (const char* nome : {"QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"})
            QRBand4().find(nome)->left += Colocacao.deslocamentoRodape;
    }
    for (const ColunaColocada& c : Colocacao.colunas) {
        // Title and data text share left edge, width and alignment, so each title stands over its
        // values.
        ColumnHeaderBand1().add(Element{.kind = ElementKind::Label,
                                        .name = "Titulo_" + c.coluna.campo,
                                        .left = c.left,
                                        .top = 2,
                                        .width = c.width,
                                        .height = 16,
                                        .alignment = c.alinhamento,
                                        .text = QString::fromStdString(c.coluna.titulo),
                                        .bold = true});
        DetailBand1().add(Element{.kind = ElementKind::DataText,
                                  .name = "Dado_" + c.coluna.campo,
                                  .left = c.left,
                                  .top = 1,
                                  .width = c.width,
                                  .height = 15,
                                  .alignment = c.alinhamento,
                                  .field = c.coluna.campo});
    }
}

} // namespace kovra::forms
