// kovra-host demo-browse [DB] [--screenshot FILE]: the base windows on one table of the plant
// database (a new in-memory demo plant when no database is given).
#include "commands.h"
#include "demo_browse.h"

#include "plantdb/plantdb.h"
#include "platform/db/session.h"

#include <QApplication>
#include <QPixmap>

#include <iostream>

namespace {

int run(const std::vector<std::string>& args)
{
    std::string path;
    std::string screenshot;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot" && i + 1 < args.size())
            screenshot = args[++i];
        else if (path.empty() && args[i].rfind("--", 0) != 0)
            path = args[i];
        else {
            std::cerr << "usage: kovra-host demo-browse [DB] [--screenshot FILE]\n";
            return 2;
        }
    }
    static int argc = 1;
    static char name[] = "kovra-host";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto connection = path.empty() ? kovra::plantdb::createDatabase(":memory:", true)
                                   : kovra::plantdb::openPlantConnection(path);
    auto session = kovra::db::Session::create(kovra::db::kDataBase, connection);
    int rc = 0;
    {
        kovra::host::TF_CategoriaRecepcao window;
        if (screenshot.empty()) {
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
    session->close();
    return rc;
}

kovra::host::Command command{"demo-browse", "demo-browse [DB] [--screenshot FILE]  browse and edit reception categories",
                             &run};

} // namespace
