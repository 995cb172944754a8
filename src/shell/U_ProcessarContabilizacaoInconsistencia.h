#pragma once
// The accounting inconsistencies that the accounting check wrote, listed for the operator after an
// error of the check ("CTB_ONLINE").
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <memory>
#include <string>

class QLabel;
class QTableWidget;

namespace kovra::shell {

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate();
    void FormShow() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();
    // Fills the grid from Q_Inconsistencia (called after the query is (re)opened).
    void AtualizaGrade();

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    std::unique_ptr<db::Query> Q_Inconsistencia;
    QTableWidget* cxGrid1 = nullptr;
    QLabel* lblTotal = nullptr; // footer: count of rows under Empresa ("Total:,0")
    ui::TSpeedButton* B_Imprime = nullptr;
    // "Relação Inconsistências Contabilização": one line per row, the whole error text as a memo.
    report::Report Relatorio;

private:
    void MontaRelatorio();
    int ouvinte_ = 0;
};

} // namespace kovra::shell
