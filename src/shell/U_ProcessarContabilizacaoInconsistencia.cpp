/*
 * Lists the recorded accounting inconsistencies in a read-only grid and prints the same rows as a
 * report. One query feeds both: a listener refills the grid on each change the query reports, and
 * the report reads the query as its data set. The constructor builds the grid, the query, the
 * listener and the report layout in that order, but does not open the query; the caller does that.
 * Company name and period are fetched once at construction and copied into the page header just
 * before printing.
 */
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/U_KOVRA.h"
#include "platform/report/printer_choice.h"
#include "platform/ui/guard.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kovra::shell {

namespace {

// The floor drops the time of day: 45292.75 becomes day 45292, shown as 01/01/2024.
QString dataCurta(db::DateTime d)
{
    // Day numbers since 1899-12-30.
    const QDate base(1899, 12, 30);
    return base.addDays(static_cast<qint64>(std::floor(d.days))).toString(QStringLiteral("dd/MM/yyyy"));
}

// Pairs a grid heading with the query field below it; the order of the array is the order of the
// grid's columns.
struct Coluna {
    const char* titulo;
    const char* campo;
};
constexpr Coluna kColunas[] = {{"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
                               {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"}};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : forms::TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    B_Imprime =
        AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });

    cxGrid1 = new QTableWidget(ClientArea);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumnCount(static_cast<int>(std::size(kColunas)));
    QStringList titulos;
    for (const auto& c : kColunas)
        titulos << QString::fromUtf8(c.titulo);
    cxGrid1->setHorizontalHeaderLabels(titulos);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    ClientLayout->addWidget(cxGrid1);
    lblTotal = new QLabel(ClientArea);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    ClientLayout->addWidget(lblTotal);
    resize(900, 500);

    Q_Inconsistencia = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    // The columns the accounting check writes, and DESCRICAO as the first 250 characters of the
    // error text (the grid's column; the report prints the whole text).
    Q_Inconsistencia->setSql({"select I.codigo_empresa, I.data, I.chave, I.especie, I.documento, I.descricao_erro,",
                              "       substr(I.descricao_erro, 1, 250) descricao",
                              "  from kovra_fis.inconsistencia_contabilizacao I", " order by I.data, I.especie"});
    // Registered once the grid and the total label exist, because AtualizaGrade writes to both.
    // The kind of change is ignored: any notification rebuilds the whole grid.
    ouvinte_ = Q_Inconsistencia->addListener([this](db::Query::Change, int) { AtualizaGrade(); });
    MontaRelatorio();
    FormCreate();
}

// The listener is removed before the query is destroyed, so that nothing the query reports while
// it goes can call AtualizaGrade on a window being torn down.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    Q_Inconsistencia->removeListener(ouvinte_); // the grid goes with the window
    Q_Inconsistencia.reset();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    const db::Value empresa = U_KOVRA::RetornaEmpresa();
    // Stays 0 unless the company value holds an integer, for instance when it is null; the name is
    // then looked up for code 0.
    double codigo = 0;
    if (auto* i = std::get_if<std::int64_t>(&empresa.storage()))
        codigo = static_cast<double>(*i);
    sEmpresaContabil = U_KOVRA::RetornaNomeEmpresa(codigo);
    // The date comes from the server rather than the local clock. Both ends of the period are that
    // same day, as in "01/01/2024 a 01/01/2024".
    const QString hoje = dataCurta(U_KOVRA::RetornaDataHoraServidor());
    sPeriodoContabil = (hoje + QStringLiteral(" a ") + hoje).toStdString();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() { forms::TF_Single_Form5::FormShow(); }

// Lays out the report once, for the life of the window. It needs Q_Inconsistencia to exist
// already, but not to be open.
void TF_ProcessarContabilizacaoInconsistencia::MontaRelatorio()
{
    using report::Element;
    using report::ElementKind;
    Relatorio.title = QStringLiteral("Relação Inconsistências Contabilização");
    // A plain pointer without ownership. Closing and reopening the query keeps it valid; replacing
    // the query object would require setting it again.
    Relatorio.dataSet = Q_Inconsistencia.get();
    Relatorio.page.orientation = report::Orientation::Portrait;
    // Usable width that the right-hand elements are measured from: the period label gets 718 - 460
    // = 258 and the description column 718 - 382 = 336.
    constexpr double largura = 718;
    report::Band& cab = Relatorio.pageHeader;
    cab.height = 78;
    cab.add(Element{.kind = ElementKind::Label,
                    .name = "ppLabelTitulo",
                    .left = 0,
                    .top = 0,
                    .width = largura,
                    .height = 22,
                    .alignment = Qt::AlignHCenter,
                    .text = Relatorio.title,
                    .fontSize = 12,
                    .bold = true});
    cab.add(Element{.kind = ElementKind::Label,
                    .name = "pplbEmpresa",
                    .left = 0,
                    .top = 26,
                    .width = 450,
                    .height = 16,
                    .text = QStringLiteral("Empresa:"),
                    .fontSize = 9});
    // Created without text; RelatorioBeforePrint finds it by name and fills it in.
    cab.add(Element{.kind = ElementKind::Label,
                    .name = "pplbPeriodo",
                    .left = 460,
                    .top = 26,
                    .width = largura - 460,
                    .height = 16,
                    .alignment = Qt::AlignRight,
                    .fontSize = 9});
    // Hides the grid's struct of the same name inside this method and adds position, alignment and
    // the memo flag.
    struct Coluna {
        const char* titulo;
        const char* campo;
        double left, width;
        Qt::Alignment alinhamento;
        bool memo;
    };
    // The report has its own column order and takes DESCRICAO_ERRO, the full text, where the grid
    // takes the shortened DESCRICAO. Each column must start after the previous one ends: Espécie
    // covers 58 to 118 and Data starts at 124.
    const Coluna colunas[] = {{"Empresa", "CODIGO_EMPRESA", 0, 50, Qt::AlignRight, false},
                              {"Espécie", "ESPECIE", 58, 60, Qt::AlignLeft, false},
                              {"Data", "DATA", 124, 100, Qt::AlignLeft, false},
                              {"Chave", "CHAVE", 230, 60, Qt::AlignRight, false},
                              {"Documento", "DOCUMENTO", 296, 80, Qt::AlignLeft, false},
                              {"Descrição", "DESCRICAO_ERRO", 382, largura - 382, Qt::AlignLeft, true}};
    // Heading and data element of a column share left, width and alignment, so they stay lined up
    // when a row of the table above is changed.
    for (const Coluna& c : colunas) {
        cab.add(Element{.kind = ElementKind::Label,
                        .name = std::string("ppLabel_") + c.campo,
                        .left = c.left,
                        .top = 56,
                        .width = c.width,
                        .height = 16,
                        .alignment = c.alinhamento,
                        .text = QString::fromUtf8(c.titulo),
                        .bold = true});
        Relatorio.detail.add(Element{.kind = c.memo ? ElementKind::Memo : ElementKind::DataText,
                                     .name = std::string("ppDB_") + c.campo,
                                     .left = c.left,
                                     .top = 1,
                                     .width = c.width,
                                     .height = 15,
                                     .alignment = c.alinhamento,
                                     .field = c.campo});
    }
    // Lies below the headings, which end at 56 + 16 = 72, and inside the band's height of 78.
    cab.add(Element{
        .kind = ElementKind::Line, .name = "ppLineCabecalho", .left = 0, .top = 75, .width = largura, .height = 1});
    Relatorio.detail.height = 17;
    report::Band& rod = Relatorio.pageFooter;
    rod.height = 22;
    rod.add(
        Element{.kind = ElementKind::Line, .name = "ppLineRodape", .left = 0, .top = 2, .width = largura, .height = 1});
    rod.add(Element{.kind = ElementKind::DateTime,
                    .name = "ppSystemVariable1",
                    .left = 0,
                    .top = 5,
                    .width = 250,
                    .height = 15,
                    .text = QStringLiteral("Emissão: ")});
    rod.add(Element{.kind = ElementKind::PageNumber,
                    .name = "ppSystemVariable2",
                    .left = largura - 100,
                    .top = 5,
                    .width = 100,
                    .height = 15,
                    .alignment = Qt::AlignRight,
                    .text = QStringLiteral("Pag.: ")});
    // Capturing this is sound because the report is a member and cannot outlive the window.
    Relatorio.beforePrint = [this](report::Report&) { RelatorioBeforePrint(); };
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint()
{
    // The names must match those given in MontaRelatorio, since the results of find are
    // dereferenced directly.
    Relatorio.pageHeader.find("pplbEmpresa")->text =
        QStringLiteral("Empresa: ") + QString::fromStdString(sEmpresaContabil);
    Relatorio.pageHeader.find("pplbPeriodo")->text = QString::fromStdString(sPeriodoContabil);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() { report::printReport(Relatorio, this); }

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade()
{
    auto& q = *Q_Inconsistencia;
    // Dropping all rows first deletes the old items, so no cell survives from an earlier result.
    cxGrid1->setRowCount(0);
    // A closed query leaves an empty grid and a blank total, which differs from an open query
    // without rows: that one shows "Total: 0".
    if (!q.active()) {
        lblTotal->clear();
        return;
    }
    const int rows = q.recordCount();
    cxGrid1->setRowCount(rows);
    // Field positions are looked up once per refresh instead of once per cell. A field missing
    // from the result is marked -1 and its column stays blank.
    std::vector<int> colunas;
    for (const auto& c : kColunas) {
        const db::Field* f = q.findField(c.campo);
        colunas.push_back(f ? f->index() : -1);
    }
    for (int r = 0; r < rows; ++r) {
        for (size_t c = 0; c < colunas.size(); ++c) {
            if (colunas[c] < 0)
                continue;
            const db::Value v = q.valueAt(r, colunas[c]);
            // The text follows the type of the stored value. A null, or a type not tested below,
            // leaves it empty. Doubles get up to 15 significant digits and a decimal comma, so
            // 1234.5 is shown as "1234,5" without a thousands separator.
            QString text;
            if (auto* d = std::get_if<db::DateTime>(&v.storage()))
                text = dataCurta(*d);
            else if (auto* i = std::get_if<std::int64_t>(&v.storage()))
                text = QString::number(*i);
            else if (auto* x = std::get_if<double>(&v.storage()))
                text = QString::number(*x, 'g', 15).replace(u'.', u',');
            else if (auto* s = std::get_if<std::string>(&v.storage()))
                text = QString::fromStdString(*s);
            // The grid takes ownership of the item and deletes it when the rows are dropped.
            cxGrid1->setItem(r, static_cast<int>(c), new QTableWidgetItem(text));
        }
    }
    // Brazilian format whatever the system locale: 1234 rows give "Total: 1.234".
    lblTotal->setText(QStringLiteral("Total: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows));
}

} // namespace kovra::shell
