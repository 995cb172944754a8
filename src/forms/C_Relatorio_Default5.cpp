/*
 * Builds the header and footer bands of a report once, in the constructor, and leaves the content
 * between them to the user of the class. The bands start with a drawn picture in the logo's place.
 * The report's beforePrint hook then calls CarregaLogotipo, which asks the Logotipo function for
 * the real logo, so the database is not touched until a report is really produced.
 */
#include "forms/C_Relatorio_Default5.h"

#include "common/U_KOVRA.h"

#include <QPainter>

namespace kovra::forms {

using report::Element;
using report::ElementKind;

TF_Relatorio_Default5::TF_Relatorio_Default5()
{
    Report.title = QStringLiteral("Visualização");
    Report.page.orientation = report::Orientation::Portrait;
    const double largura = 718;

    // Elements are placed from the left edge across a width of 718. The title box starts at 718 -
    // 400 = 318 and, aligned right, ends flush with the rule below it. The names matter:
    // QRLabel1() and QRImage1() dereference the result of find, so a renamed element would make
    // them dereference null.
    report::Band& cab = Report.pageHeader;
    cab.name = "QRBand2";
    cab.height = 56;
    cab.add(Element{.kind = ElementKind::Label,
                    .name = "QRLabel1",
                    .left = largura - 400,
                    .top = 0,
                    .width = 400,
                    .height = 22,
                    .alignment = Qt::AlignRight,
                    .text = QStringLiteral("Título do Relatório"),
                    .fontSize = 12,
                    .bold = true});
    cab.add(Element{.kind = ElementKind::Image,
                    .name = "QRImage1",
                    .left = 0,
                    .top = 0,
                    .width = 145,
                    .height = 47,
                    .image = FiguraPadrao()});
    cab.add(
        Element{.kind = ElementKind::Line, .name = "QRShape2", .left = 0, .top = 54, .width = largura, .height = 1});

    report::Band& rod = Report.pageFooter;
    rod.name = "QRBand4";
    rod.height = 22;
    rod.add(Element{.kind = ElementKind::Label,
                    .name = "QRLabel4",
                    .left = 0,
                    .top = 6,
                    .width = 250,
                    .height = 15,
                    .text = QStringLiteral(" KOVRA - Sistemas Corporativos")});
    rod.add(Element{.kind = ElementKind::Label,
                    .name = "QRLabel5",
                    .left = 380,
                    .top = 6,
                    .width = 55,
                    .height = 15,
                    .text = QStringLiteral("Emissão:")});
    rod.add(Element{
        .kind = ElementKind::DateTime, .name = "QRSysData1", .left = 438, .top = 6, .width = 130, .height = 15});
    rod.add(Element{.kind = ElementKind::Label,
                    .name = "QRLabel6",
                    .left = 626,
                    .top = 6,
                    .width = 50,
                    .height = 15,
                    .text = QStringLiteral("Página:")});
    // Starts at 718 - 40 = 678, just after the "Página:" label, which ends at 626 + 50 = 676.
    rod.add(Element{.kind = ElementKind::PageNumber,
                    .name = "QRSysData2",
                    .left = largura - 40,
                    .top = 6,
                    .width = 40,
                    .height = 15,
                    .alignment = Qt::AlignRight});
    rod.add(
        Element{.kind = ElementKind::Line, .name = "ShapeRodape", .left = 0, .top = 2, .width = largura, .height = 1});

    Logotipo = [] { return U_KOVRA::RetornaLogotipoEmpresa(); };
    // The hook captures this object, so a copy of it would carry a hook that still loads the logo
    // into the original. Code that assigns its own beforePrint has to call CarregaLogotipo itself
    // to keep the logo.
    Report.beforePrint = [this](report::Report&) { CarregaLogotipo(); };
}

TF_Relatorio_Default5::~TF_Relatorio_Default5() = default;

void TF_Relatorio_Default5::CarregaLogotipo()
{
    // A hidden picture returns before the tag is set, so the logo can still be loaded in a later
    // run once the picture is visible.
    Element* imagem = Report.pageHeader.find("QRImage1");
    if (!imagem || !imagem->visible || QRImage1Tag != 0)
        return;
    // Set before the attempt, so a failed load is not repeated each time the report is produced.
    // Setting the tag back to 0 allows another try.
    QRImage1Tag = 1;
    try {
        // An empty Logotipo function, a null pointer and a null image all leave the current
        // picture in place.
        if (auto logo = Logotipo ? Logotipo() : nullptr; logo && !logo->isNull())
            imagem->image = *logo;
    } catch (...) {
        // No company row, no logo: the design picture stays.
    }
}

QImage TF_Relatorio_Default5::FiguraPadrao()
{
    // Twice the 145 by 47 box of QRImage1 in each direction, so the proportions match. The frame
    // keeps 4 pixels on each side: 4 + 282 = 286 of 290 across, and 4 + 86 = 90 of 94 down.
    QImage img(290, 94, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(0, 51, 102), 4));
    p.drawRect(4, 4, 282, 86);
    QFont f = report::reportFont(28, true, &img);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("KOVRA"));
    return img;
}

} // namespace kovra::forms
