// A 2 KB ZPL label sent the whole way (budget: under 2 ms each): the station's mapping read, the
// port opened, put into raw mode, written and closed, with a reader draining the other side of a
// pseudo-terminal; and the same label as a RAW job on a spool-folder printer ("GENERIC": the
// printer list walked, a .tmp job written and numbered). The spool folder is emptied
// outside the timed part every 200 labels, as a spool consumer would.
#include "common/Rotinas.h"
#include "common/RotinasPeriferico.h"
#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/pty_pair.h" // tests/devices
#include "platform/devices/current_printer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <poll.h>
#include <thread>

using namespace kovra;

namespace {

std::string label2k()
{
    std::string zpl = "^XA^CI28^PW812^LL609\n";
    for (int line = 0; zpl.size() < 2030; ++line)
        zpl += "^FO20," + std::to_string(20 + line * 30) + "^A0N,28,28^FDCAIXA 00012345 PICANHA RESFRIADA^FS\n";
    zpl.resize(2043);
    return zpl + "^XZ\n";
}

struct Station {
    QTemporaryDir tmp;
    std::string spool;
    kovra::testing::PtyPair lpt1;
    std::atomic<bool> stop{false};
    std::thread drain;

    Station()
    {
        ::setenv("TMPDIR", tmp.path().toLocal8Bit().constData(), 1);
        spool = tmp.filePath("spool").toStdString();
        QDir().mkpath(QString::fromStdString(spool + "/Generic ZPL"));
        QDir().mkpath(QString::fromStdString(spool + "/Escritorio"));
        devices::StationPorts mapa;
        mapa.map("LPT1", lpt1.slavePath());
        devices::IniFile ini = mapa.mapping();
        ini.setValue("SPOOL", "PASTA", spool);
        ini.setValue("SPOOL", "PADRAO", "Escritorio");
        ini.save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        drain = std::thread([this] {
            char buf[8192];
            while (!stop) {
                pollfd p{lpt1.masterFd(), POLLIN, 0};
                if (::poll(&p, 1, 20) > 0 && ::read(lpt1.masterFd(), buf, sizeof buf) <= 0)
                    break;
            }
        });
    }
    ~Station()
    {
        stop = true;
        drain.join();
    }
    void emptySpool() const
    {
        QDir dir(QString::fromStdString(spool + "/Generic ZPL"));
        for (const QString& f : dir.entryList(QDir::Files))
            dir.remove(f);
    }
};

void LabelToPtyPort(benchmark::State& state)
{
    Station station;
    const std::string zpl = label2k();
    for (auto _ : state)
        devices::EnviaTextoImpressora(zpl, "LPT1");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(zpl.size() + 2));
}
BENCHMARK(LabelToPtyPort)->Unit(benchmark::kMicrosecond);

void LabelToSpoolFolderPrinter(benchmark::State& state)
{
    Station station;
    devices::CurrentPrinter::reset();
    const std::string zpl = label2k();
    int sent = 0;
    for (auto _ : state) {
        devices::EnviaTextoImpressora(zpl, "GENERIC");
        if (++sent % 200 == 0) {
            state.PauseTiming();
            station.emptySpool();
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(zpl.size()));
}
BENCHMARK(LabelToSpoolFolderPrinter)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
