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
    if (parseOptions(args, std::vector<OptionSpec>{}).positional.size() != 1)
        throw UsageError("give one FILE");
    CommandRun execucao;
    QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela)
        throw std::runtime_error("no display");
    if (!tela->grabWindow(0).save(QString::fromStdString(args[0]), "PNG"))
        throw std::runtime_error("cannot write " + args[0]);
    return 0;
}

const Command command{"screenshot", "FILE", "the picture of the whole display, as PNG", {}, &run};

} // namespace
} // namespace kovra::host
