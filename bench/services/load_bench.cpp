// Loading the extension library as the host does: dlopen of the built libkovraext.so, in a fresh
// child process each iteration, so that every run pays the relocations, the constructors, all the
// SOAP registrations and the bank-slip field map. The bench links what the host links, so that
// only the library itself is loaded.
//
// Time: the dlopen call, as measured in the child. Counters: the child's resident-memory growth
// over the call (rss_growth_mb, the largest of the runs), the registrations and modules it found
// afterwards, and whether both stayed within the budget of 20 ms and 20 MB (within_budget).
#include "platform/soap/registry.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr double budgetSeconds = 0.020;
constexpr double budgetMegabytes = 20.0;

struct LoadResult {
    int loaded;
    double seconds;
    long rssGrowthKb;
    std::size_t registrations;
    std::size_t modules;
    char error[256];
};

long residentKb()
{
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs in the child: loads the library and reports what it cost.
[[noreturn]] void loadAndReport(const char* path, int out)
{
    LoadResult r{};
    long before = residentKb();
    auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    auto stop = std::chrono::steady_clock::now();
    r.loaded = handle != nullptr;
    r.seconds = std::chrono::duration<double>(stop - start).count();
    r.rssGrowthKb = residentKb() - before;
    if (handle) {
        r.registrations = kovra::soap::registries().journal().size();
        r.modules = kovra::soap::registries().modules().size();
    } else {
        std::snprintf(r.error, sizeof r.error, "%s", dlerror());
    }
    ssize_t written = write(out, &r, sizeof r);
    _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
}

bool loadInChild(const char* path, LoadResult& result)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        loadAndReport(path, fds[1]);
    }
    close(fds[1]);
    bool ok = pid > 0 && read(fds[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    close(fds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

static void BM_LoadExtensionLibrary(benchmark::State& state)
{
    double worstSeconds = 0, worstMegabytes = 0;
    LoadResult r{};
    for (auto _ : state) {
        if (!loadInChild(KOVRA_LIBRARY_PATH, r) || !r.loaded) {
            state.SkipWithError(r.error[0] ? r.error : "the child process did not report");
            return;
        }
        state.SetIterationTime(r.seconds);
        worstSeconds = std::max(worstSeconds, r.seconds);
        worstMegabytes = std::max(worstMegabytes, static_cast<double>(r.rssGrowthKb) / 1024.0);
    }
    state.counters["rss_growth_mb"] = worstMegabytes;
    state.counters["worst_ms"] = worstSeconds * 1000.0;
    state.counters["registrations"] = static_cast<double>(r.registrations);
    state.counters["modules"] = static_cast<double>(r.modules);
    state.counters["within_budget"] = worstSeconds < budgetSeconds && worstMegabytes < budgetMegabytes ? 1 : 0;
}
BENCHMARK(BM_LoadExtensionLibrary)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
