#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/U_KOVRA.h"
#include "platform/ui/guard.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace kovra::shell {

namespace {

QString dataCurta(db::DateTime d)
{
    // Day numbers since 1899-12-30.
    const QDate base(1899, 12, 30);
    return base.addDays(static_cast<qint64>(std::floor(d.days))).toString(QStringLiteral("dd/MM/yyyy"));
}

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
    B_Imprime = AddButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    // The inconsistency report prints through the report engine; until it is in place the list on
    // screen is the report.
    B_Imprime->setEnabled(false);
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
    ouvinte_ = Q_Inconsistencia->addListener([this](db::Query::Change, int) { AtualizaGrade(); });
    FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    Q_Inconsistencia->removeListener(ouvinte_); // the grid goes with the window
    Q_Inconsistencia.reset();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    const db::Value empresa = U_KOVRA::RetornaEmpresa();
    double codigo = 0;
    if (auto* i = std::get_if<std::int64_t>(&empresa.storage()))
        codigo = static_cast<double>(*i);
    sEmpresaContabil = U_KOVRA::RetornaNomeEmpresa(codigo);
    const QString hoje = dataCurta(U_KOVRA::RetornaDataHoraServidor());
    sPeriodoContabil = (hoje + QStringLiteral(" a ") + hoje).toStdString();
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    forms::TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    // TODO(reports): print the "Relação Inconsistências Contabilização" report (A4 portrait,
    // header with sEmpresaContabil and sPeriodoContabil) once the report engine is in place.
}

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade()
{
    auto& q = *Q_Inconsistencia;
    cxGrid1->setRowCount(0);
    if (!q.active()) {
        lblTotal->clear();
        return;
    }
    const int rows = q.recordCount();
    cxGrid1->setRowCount(rows);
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
            QString text;
            if (auto* d = std::get_if<db::DateTime>(&v.storage()))
                text = dataCurta(*d);
            else if (auto* i = std::get_if<std::int64_t>(&v.storage()))
                text = QString::number(*i);
            else if (auto* x = std::get_if<double>(&v.storage()))
                text = QString::number(*x, 'g', 15).replace(u'.', u',');
            else if (auto* s = std::get_if<std::string>(&v.storage()))
                text = QString::fromStdString(*s);
            cxGrid1->setItem(r, static_cast<int>(c), new QTableWidgetItem(text));
        }
    }
    lblTotal->setText(QStringLiteral("Total: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rows));
}

} // namespace kovra::shell
