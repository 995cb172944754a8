// kovra-host screenshot FILE
// The picture of the whole display (DISPLAY), as PNG: the demo's record of each step at a station.
#include "command_run.h"
#include "commands.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

int run(const std::vector<std::string>& args)
{
    if (args.size() != 1 || args[0].rfind("--", 0) == 0)
        throw std::invalid_argument("usage: kovra-host screenshot FILE");
    CommandRun execucao;
    QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela)
        throw std::runtime_error("no display");
    if (!tela->grabWindow(0).save(QString::fromStdString(args[0]), "PNG"))
        throw std::runtime_error("cannot write " + args[0]);
    return 0;
}

const Command command{"screenshot", "screenshot FILE  the picture of the whole display, as PNG", &run};

} // namespace
} // namespace kovra::host
