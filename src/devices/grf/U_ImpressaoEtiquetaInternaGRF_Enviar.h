#pragma once
// "Selecionar Arquivos": the GRF files of the chosen packages (the package window's list); the
// marked ones go to the printer port one by one, each upload logged in
// kovra_pcp.arquivos_grf_impressao. A file sent is unmarked, so a second "&Enviar" sends only
// the files that failed.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/ui/datasource.h"
#include "platform/ui/dbcontrols.h"

#include <QPlainTextEdit>

#include <string>

namespace kovra::devices {

// Turns the SELECIONADO mark of the query's current row (0 to 1, anything else to 0), in memory (both
// GRF windows' lists).
void InverteMarca(db::Query& lista);

class TF_ImpressaoEtiquetaInternaGRF_Enviar : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    // Over the package window (parent) and its file list, whose marks and states it sets.
    TF_ImpressaoEtiquetaInternaGRF_Enviar(QWidget* parent, db::Query& arquivos);
    ~TF_ImpressaoEtiquetaInternaGRF_Enviar() override;

    db::Query& Q_GrfItem; // the package window's file list
    db::Query Q_ArqGRF;
    ui::DataSource DS_GrfItem;
    ui::TDBGrid* gridArquivos;
    ui::TSpeedButton* btnConfirmar; // &Enviar
    QPlainTextEdit* Memo1;
    std::string sPorta;

    void FormShow() override;
    void btnConfirmarClick();
    void InverteMarcaAtual();

private:
    // Sends one file; true when it was sent and logged.
    bool enviaArquivo();
    void marcaStatus(int marca, const std::string& status);
};

} // namespace kovra::devices
