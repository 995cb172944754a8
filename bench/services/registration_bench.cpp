// Time and memory of the SOAP registration that the library runs at load: every client's port
// types and types, into fresh registries each iteration.
//
// Counters: registrations made; heap bytes that the registries keep afterwards (retained_bytes);
// heap bytes and allocations made while registering (allocated_bytes, allocations).
#include "services/registration.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocatedBytes{0};
std::atomic<std::size_t> allocations{0};

std::size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace

// Counts every allocation of the process, the shared libraries' included. Kept out of line: once
// inlined into a caller, the compiler pairs the malloc in here with the free in the delete and
// warns of a mismatch that is not one.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    allocatedBytes.fetch_add(n, std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

static void BM_RegisterAllClients(benchmark::State& state)
{
    std::size_t registrations = 0, retained = 0, bytes = 0, calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* reg = new kovra::soap::Registries(); // the runtime's own types, as at process start
        std::size_t journalBefore = reg->journal().size();
        std::size_t heapBefore = heapInUse();
        std::size_t bytesBefore = allocatedBytes.load(), callsBefore = allocations.load();
        state.ResumeTiming();

        kovra::services::registerClientsInto(*reg);

        state.PauseTiming();
        registrations = reg->journal().size() - journalBefore;
        retained = heapInUse() - heapBefore;
        bytes = allocatedBytes.load() - bytesBefore;
        calls = allocations.load() - callsBefore;
        benchmark::DoNotOptimize(reg);
        delete reg;
        state.ResumeTiming();
    }
    state.counters["registrations"] = static_cast<double>(registrations);
    state.counters["retained_bytes"] = static_cast<double>(retained);
    state.counters["allocated_bytes"] = static_cast<double>(bytes);
    state.counters["allocations"] = static_cast<double>(calls);
}
BENCHMARK(BM_RegisterAllClients)->Unit(benchmark::kMicrosecond);

// The load-time function itself, into the process's registries: it runs once per process, so
// this measures that single run.
static void BM_RegisterClientsAtLoad(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t heapBefore = heapInUse();
        kovra::services::registerClients();
        state.counters["retained_bytes"] = static_cast<double>(heapInUse() - heapBefore);
    }
    state.counters["registrations"] = static_cast<double>(kovra::soap::registries().journal().size());
}
BENCHMARK(BM_RegisterClientsAtLoad)->Iterations(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
