// kovra-host demo-browse [DB] [--screenshot FILE] [--listing F.pdf --preview-png F.png]: the base
// windows on one table of the plant database (a new in-memory demo plant when no database is
// given); with --listing, the window's print path: the listing in the preview, its picture saved,
// and the listing saved as PDF from the preview.
#include "command_run.h"
#include "commands.h"
#include "demo_browse.h"
#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "platform/db/session.h"

#include "forms/C_Preview.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QPixmap>

#include <iostream>

namespace {

// The print button of the window, with the preview played: its picture taken and the listing
// saved as PDF through its own action.
int printPath(kovra::host::TF_CategoriaRecepcao& window, const std::string& listing, const std::string& previewPng)
{
    window.show();
    QApplication::processEvents();
    int rc = 0;
    bool shown = false;
    auto previous = kovra::ui::setModalRunner([&](QDialog& d) {
        auto* preview = qobject_cast<kovra::forms::TF_Preview*>(&d);
        if (!preview)
            return d.exec();
        shown = true;
        preview->showNormal();
        preview->resize(1000, 760);
        QApplication::processEvents();
        if (!previewPng.empty() && !preview->grab().save(QString::fromStdString(previewPng), "PNG")) {
            std::cerr << "kovra-host demo-browse: cannot write " << previewPng << "\n";
            rc = 1;
        }
        if (!listing.empty()) {
            preview->EscolheArquivoPdf = [&](QWidget*) { return QString::fromStdString(listing); };
            preview->B_SalvaPdf->click();
        }
        return 0;
    });
    window.B_Print->click();
    kovra::ui::setModalRunner(std::move(previous));
    if (!shown) {
        std::cerr << "kovra-host demo-browse: the listing was not shown\n";
        rc = 1;
    }
    return rc;
}

const std::vector<kovra::host::OptionSpec> kOptions{
    {"--screenshot", "FILE", "save the window's picture to FILE and close it (else the window stays open)"},
    {"--listing", "F.pdf", "press \"Imprime\" and save the listing as PDF from its preview"},
    {"--preview-png", "F.png", "save the picture of the listing's preview"},
};

int run(const std::vector<std::string>& args)
{
    const auto o = kovra::host::parseOptions(args, kOptions);
    if (o.positional.size() > 1)
        throw kovra::host::UsageError("one database only");
    const std::string path = o.positional.empty() ? std::string() : o.positional[0];
    const std::string screenshot = o.value("--screenshot");
    const std::string listing = o.value("--listing");
    const std::string previewPng = o.value("--preview-png");
    kovra::host::CommandRun execucao;
    std::shared_ptr<kovra::db::Connection> connection;
    if (path.empty())
        connection = kovra::plantdb::createDatabase(":memory:", true);
    else
        connection = kovra::host::openPlant(path);
    auto session = execucao.hold(kovra::db::Session::create(kovra::db::kDataBase, connection));
    int rc = 0;
    {
        kovra::host::TF_CategoriaRecepcao window;
        if (!listing.empty() || !previewPng.empty()) {
            rc = printPath(window, listing, previewPng);
        } else if (screenshot.empty()) {
            window.exec();
        } else {
            window.show();
            QApplication::processEvents();
            if (!window.grab().save(QString::fromStdString(screenshot), "PNG")) {
                std::cerr << "kovra-host demo-browse: cannot write " << screenshot << "\n";
                rc = 1;
            }
        }
    }
    return rc;
}

kovra::host::Command command{
    "demo-browse", "[DB]",
    "browse and edit reception categories with the base windows (a new in-memory demo plant without DB)", kOptions,
    &run};

} // namespace
