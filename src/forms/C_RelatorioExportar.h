#pragma once
// TF_RelatorioExportar: the export dialog: a format ("Excel" or "PDF") and a path; "Salvar" writes
// the query as a spreadsheet or the report as a PDF file through a print window.
#include "forms/C_Consult_Form5.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace kovra::forms {

class TF_Print_Form5;

// The path for a PDF export: the typed path with ".pdf" appended, also to one that ends with it.
std::string CaminhoPdf(const std::string& caminho);

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox* cxComboFormaExportar;
    QLineEdit* caminho;
    ui::TSpeedButton* b_arquivo;
    // The save dialog (a file dialog unless set); empty: cancelled.
    std::function<QString(QWidget*)> SaveDialog1;

    db::Query* Q_Registro = nullptr;
    report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormShow() override;
    void b_arquivoClick();
    void B_LocalizaClick() override;
    TF_Print_Form5& Exportador() { return *exportador_; }

private:
    std::unique_ptr<TF_Print_Form5> exportador_;
};

} // namespace kovra::forms
