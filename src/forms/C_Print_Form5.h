#pragma once
// TF_Print_Form5: the base of the report windows. "Visualiza" and "Imprime" run the descendant's
// handlers behind a guard that ignores a second click while one runs; the base previews a report,
// exports a report to PDF and a query to a spreadsheet (a temporary file renamed over the path, so
// that a failure never leaves half a file), and offers to open the spreadsheet on the desktop.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QPrintDialog>

#include <functional>
#include <string>

namespace kovra::forms {

class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    ui::TSpeedButton* B_Visualiza;
    ui::TSpeedButton* B_Imprime;
    ui::TSpeedButton* B_Exportar;
    ui::TSpeedButton* B_Envia;
    ui::TSpeedButton* B_Sair;

    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    std::string caminho;

    // The descendant's handlers of "Visualiza" and "Imprime" (its own virtual handlers unless set
    // before FormCreate).
    std::function<void(QObject* sender)> EventoVisualizaFilho;
    std::function<void(QObject* sender)> EventoImprimeFilho;
    bool BotaoClicado() const { return BotaoClicado_; }

    void FormCreate();
    virtual void FormShow() {}
    virtual void B_VisualizaClick() {}
    virtual void B_ImprimeClick() {}
    void B_SairClick() { close(); }
    void B_ConfiguraClick();
    // The guarded click of both buttons.
    void CliqueGuardado(const std::function<void(QObject*)>& evento, QObject* sender);

    void Preview(QObject* sender, report::Report& Report);
    void exportar_excel2(db::Query& Q_Registro, const std::string& caminho);
    void exportar_pdf(report::Report& ppRelatorio, const std::string& caminho);
    void exportar_excel(db::Query& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
    void exportar_relatorio(db::Query& Q_Registro, report::Report& ppRelatorio, int NumeroTotalColunas);

    // Opens a file in the desktop's program for it; false when none could (tests install their own).
    static std::function<bool(const QString& path)>& AbreArquivo();

private:
    bool BotaoClicado_ = false;
};

} // namespace kovra::forms
