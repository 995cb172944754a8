#pragma once
// TF_RDivergenciaRecepcaoFisica: "EST11 - Divergências da Recepção Física", the differences between
// entry invoices and what their receptions received, per invoice, reception and material.
#include "forms/C_Print_Form5.h"
#include "forms/NumEdit.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <optional>
#include <string>

namespace kovra::reception {

class TF_RDivergenciaRecepcaoFisica : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RDivergenciaRecepcaoFisica(QWidget* parent = nullptr);
    ~TF_RDivergenciaRecepcaoFisica() override;

    QComboBox* cbEmpresa;
    QLineEdit* edtDataInicial; // "dd/mm/yyyy"
    QLineEdit* edtDataFinal;
    ::TNumEdit* edtRecepcao;
    ui::TSpeedButton* btnRecepcao;
    QLabel* lblRecepcao;
    std::unique_ptr<db::Query> Q_Empresa;
    std::unique_ptr<db::Query> Q_Relatorio;
    report::Report ppReport1;

    void FormShow() override;
    void B_VisualizaClick() override;
    void B_ImprimeClick() override;
    void btnRecepcaoClick();
    // The reception's entity, or "<Todas>" for 0; false (a warning shown) for an unknown one.
    bool edtRecepcaoExit();

    // The selected company (0: none).
    double empresa() const;
    void selecionaEmpresa(double codigo);
    // Checks the dates and opens the report's query; false (a warning shown, nothing opened) when a
    // date is missing or the period reversed.
    bool abreRelatorio();
    // Writes the report into a PDF file (the host's command and the tests).
    bool gravaPdf(const std::string& destino, std::string* erro = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::optional<db::DateTime> data(const QLineEdit* e) const;
    void montaRelatorio();
};

} // namespace kovra::reception
