/*
 * Collects a format and a path from the user and passes them to a print window held by the dialog,
 * which does the writing. The caller sets Q_Registro and ppRelatorio before showing the dialog;
 * both stay the caller's. The browse button only fills in the path box, and B_LocalizaClick then
 * reads the box and the format list and picks the export.
 */
#include "forms/C_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QFormLayout>

namespace kovra::forms {

std::string CaminhoPdf(const std::string& caminho)
{
    // Always appended: the name a user typed with the extension gets it twice, as the files saved
    // so far were named.
    return caminho + ".pdf";
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Consult_Form5(parent), exportador_(std::make_unique<TF_Print_Form5>())
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    b_detalhe->hide();
    b_imprime->hide();
    auto* form = new QFormLayout;
    cxComboFormaExportar = new QComboBox(ClientArea);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // B_LocalizaClick recognises the PDF choice by this exact text, so a renamed entry has to be
    // changed there too, or it would export a spreadsheet.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    form->addRow(QStringLiteral("Formato"), cxComboFormaExportar);
    auto* linha = new QHBoxLayout;
    caminho = new QLineEdit(ClientArea);
    caminho->setObjectName(QStringLiteral("caminho"));
    b_arquivo = new ui::TSpeedButton(QStringLiteral("b_arquivo"), QStringLiteral("..."), ClientArea);
    linha->addWidget(caminho);
    linha->addWidget(b_arquivo);
    form->addRow(QStringLiteral("Caminho"), linha);
    ClientLayout->addLayout(form);
    ui::connectGuarded(b_arquivo, &QToolButton::clicked, this, [this](bool) { b_arquivoClick(); });
}

// Defined here because the header only forward-declares TF_Print_Form5, and the unique_ptr needs
// the complete type to delete it.
TF_RelatorioExportar::~TF_RelatorioExportar() = default;

// Each showing starts again with the first format, Excel, while a path already in the box is kept.
// The call names TF_Single_Form5 directly, so a FormShow of the class in between would not run.
void TF_RelatorioExportar::FormShow()
{
    TF_Single_Form5::FormShow();
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick()
{
    const QString escolhido = SaveDialog1 ? SaveDialog1(this)
                                          : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                         QStringLiteral("Excel (*.xlsx);;PDF (*.pdf)"));
    // A cancelled dialog returns an empty path, and the path typed earlier then stays.
    if (!escolhido.isEmpty())
        caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick()
{
    TF_Consult_Form5::B_LocalizaClick();
    const std::string destino = caminho->text().toStdString();
    if (destino.empty()) {
        ui::showInformation("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
        caminho->setFocus();
        return;
    }
    // The list alone decides the format, whatever extension the path has. With "lista" typed, PDF
    // passes on "lista.pdf" and Excel passes on "lista" unchanged. If the pointer for the chosen
    // format is null, nothing is written and no message appears.
    if (cxComboFormaExportar->currentText() == QStringLiteral("PDF")) {
        if (ppRelatorio)
            exportador_->exportar_pdf(*ppRelatorio, CaminhoPdf(destino));
    } else if (Q_Registro) {
        exportador_->exportar_excel2(*Q_Registro, destino);
    }
}

} // namespace kovra::forms
