#pragma once
// The accounting inconsistencies that the accounting check wrote, listed for the operator after an
// error of the check ("CTB_ONLINE").
#include "platform/db/query.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kovra::shell {

// TODO(base windows): stands on TF_Single_Form5 once the base windows are in place.
class TF_ProcessarContabilizacaoInconsistencia : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate();
    void FormShow();
    void B_ImprimeClick();
    // Fills the grid from Q_Inconsistencia (called after the query is (re)opened).
    void AtualizaGrade();

    std::string sEmpresaContabil;
    std::string sPeriodoContabil;

    std::unique_ptr<db::Query> Q_Inconsistencia;
    QTableWidget* cxGrid1 = nullptr;
    QLabel* lblTotal = nullptr;     // footer: count of rows under Empresa ("Total:,0")
    QPushButton* B_Imprime = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace kovra::shell
