#pragma once
// TF_Preview: the preview window of the reports. It lays the report out when it is shown and pages
// through it in its own page view: the page box (a TNumEdit) pages with Page Up and Down across
// page edges, Ctrl+Home and Ctrl+End, Enter on a typed page; the zoom list; printing through the
// printer choice; for listings, saving the pages as a PDF file.
#include "forms/C_Single_Form5.h"
#include "forms/NumEdit.h"
#include "forms/page_viewer.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QLabel>

#include <functional>

namespace kovra::forms {

class TF_Preview : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    PageViewer* ppViewer1;
    QLabel* L_Status;
    ui::TSpeedButton* B_Sair;
    ui::TSpeedButton* B_Imprime;
    ui::TSpeedButton* B_SalvaPdf; // listings only
    ui::TSpeedButton* SpeedButton3;
    ui::TSpeedButton* SpeedButton4;
    ui::TSpeedButton* SpeedButton5;
    ui::TSpeedButton* SpeedButton6;
    TNumEdit* NumEdit1;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    ui::TMenuItem* Imprime1;
    ui::TMenuItem* Irparapgina1;
    ui::TMenuItem* Zoom1;
    ui::TMenuItem* Sair1;

    // The zoom entry chosen when the window shows (the first entry unless set), and whether the
    // save-as-PDF action is offered.
    int ZoomInicial = 0;
    bool SalvaPdf = false;
    // Asks for the PDF file's path (a save dialog unless set); empty: cancelled.
    std::function<QString(QWidget*)> EscolheArquivoPdf;

    // Shows the report modally; the report stays the caller's.
    void Execute(report::Report& Report);
    // The pages of the report, laid out when the window shows.
    void FormShow();
    bool Executed() const { return Executed_; }
    // The operator printed the report or saved it as PDF from the window (a look alone is not).
    bool Impresso() const { return Impresso_; }

    void NumEdit1Exit();
    void ppViewer1PageChange(int page);
    void B_ImprimeClick();
    void B_SalvaPdfClick();
    void AdrockComboBox1Change(int index);
    // Keys of the page box; true when handled.
    bool NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    report::Report* report_ = nullptr;
    bool Executed_ = false;
    bool Impresso_ = false;
};

} // namespace kovra::forms
