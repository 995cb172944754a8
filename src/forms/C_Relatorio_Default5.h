#pragma once
// TF_Relatorio_Default5: the reusable page design of the listings: A4 portrait, 10 mm margins, a
// page header with the company logo at the left and the title at the right, a page footer with the
// system's name, the issue date and the page number. The logo is loaded once; when the company has
// none, or it cannot be read, the built-in picture stays.
#include "platform/report/report.h"

#include <functional>
#include <memory>

namespace kovra::forms {

class TF_Relatorio_Default5 {
public:
    TF_Relatorio_Default5();
    virtual ~TF_Relatorio_Default5();

    report::Report Report;
    // Names of the design's elements.
    report::Band& QRBand2() { return Report.pageHeader; }
    report::Band& QRBand4() { return Report.pageFooter; }
    report::Element& QRLabel1() { return *Report.pageHeader.find("QRLabel1"); }
    report::Element& QRImage1() { return *Report.pageHeader.find("QRImage1"); }

    // Where the logo comes from (the company's, through the database, unless set).
    std::function<std::unique_ptr<QImage>()> Logotipo;
    // Loads the logo into QRImage1 once per report (its tag); any error keeps the design picture.
    void CarregaLogotipo();
    int QRImage1Tag = 0;

    // The built-in picture of the design.
    static QImage FiguraPadrao();
};

} // namespace kovra::forms
