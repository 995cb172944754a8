#pragma once
// The process's peak resident memory, reset before a step and read after it, to show that a step
// holds no more than it should (Linux: /proc/self/clear_refs and VmHWM).
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace kovra::test {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
inline long statusKiB(const std::string& campo)
{
    std::ifstream f("/proc/self/status");
    for (std::string linha; std::getline(f, linha);)
        if (linha.rfind(campo + ":", 0) == 0) {
            std::istringstream s(linha.substr(campo.size() + 1));
            long kib = -1;
            s >> kib;
            return kib;
        }
    return -1;
}

// Resets the peak to the present size; nothing when the system does not allow it.
class PicoMemoria {
public:
    PicoMemoria()
    {
        std::ofstream f("/proc/self/clear_refs");
        f << "5";
        f.flush();
        if (f.good())
            antes_ = statusKiB("VmRSS");
    }
    // How far the peak rose above the size at the start, in MiB; nothing when it cannot be known.
    std::optional<long> subidaMiB() const
    {
        if (antes_ < 0)
            return std::nullopt;
        return (statusKiB("VmHWM") - antes_) / 1024;
    }

private:
    long antes_ = -1;
};

} // namespace kovra::test
