#pragma once
// The process's peak memory, reset before a step and read after it, to show that a step holds no
// more than it should. Linux: /proc/self/clear_refs and VmHWM, the peak resident size. Under the
// address sanitizer, whose quarantine keeps freed blocks resident for a while (so that the resident
// peak grows with everything a step ever allocated), the peak of the live heap instead, counted by
// the sanitizer's allocation hooks.
#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer runtime's allocator interface (GCC ships no header of it).
extern "C" {
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                              void (*free_hook)(const volatile void*));
}
#define KOVRA_PEAK_BY_HEAP 1
#endif

namespace kovra::test {

#ifdef KOVRA_PEAK_BY_HEAP
// The live heap's size and its peak since the last reset, in bytes.
struct HeapPeak {
    static std::atomic<long long>& vivo()
    {
        static std::atomic<long long> v{0};
        return v;
    }
    static std::atomic<long long>& pico()
    {
        static std::atomic<long long> p{0};
        return p;
    }
    static void aloca(const volatile void*, std::size_t tamanho)
    {
        const long long agora = vivo().fetch_add(static_cast<long long>(tamanho)) + static_cast<long long>(tamanho);
        long long visto = pico().load();
        while (agora > visto && !pico().compare_exchange_weak(visto, agora)) {
        }
    }
    static void libera(const volatile void* p)
    {
        vivo().fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
    }
    // The live size now, with the peak reset to it.
    static long long reinicia()
    {
        const long long agora = vivo().load();
        pico().store(agora);
        return agora;
    }
};
// The hooks go in at the program's start, on its main thread, before any other thread runs.
inline const int kHeapPeakHooks = __sanitizer_install_malloc_and_free_hooks(HeapPeak::aloca, HeapPeak::libera);
#endif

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
#ifdef KOVRA_PEAK_BY_HEAP
        heapAntes_ = HeapPeak::reinicia();
#endif
        std::ofstream f("/proc/self/clear_refs");
        f << "5";
        f.flush();
        if (f.good())
            antes_ = statusKiB("VmRSS");
    }
    // How far the peak rose above the size at the start, in MiB; nothing when it cannot be known.
    std::optional<long> subidaMiB() const
    {
#ifdef KOVRA_PEAK_BY_HEAP
        return static_cast<long>((HeapPeak::pico().load() - heapAntes_) / (1024 * 1024));
#else
        if (antes_ < 0)
            return std::nullopt;
        return (statusKiB("VmHWM") - antes_) / 1024;
#endif
    }

private:
    long antes_ = -1;
#ifdef KOVRA_PEAK_BY_HEAP
    long long heapAntes_ = 0;
#endif
};

} // namespace kovra::test
