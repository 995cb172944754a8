#pragma once
// What every benchmark program shares: its fixtures (plants, windows, sessions, clusters) are made
// on first use and destroyed by RunBenchmarks before main returns, the latest first, while the
// application object, the session registry and every other static of the libraries are still
// alive. A fixture held by a static of its own would be destroyed after main, in an order that
// depends on which static was made first, and its destructor could run on freed memory.
#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>

namespace kovra::bench {

namespace detail {

inline std::vector<std::function<void()>>& teardowns()
{
    static std::vector<std::function<void()>> v;
    return v;
}

} // namespace detail

// One fixture of the program, made by the first get() with that call's arguments. It owns nothing
// that a static's destructor would free: a Fixture may itself be a static.
template <class T>
class Fixture {
public:
    constexpr Fixture() = default;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    template <class... A>
    T& get(A&&... args)
    {
        if (!p_) {
            p_ = new T(std::forward<A>(args)...);
            detail::teardowns().emplace_back([this] { delete std::exchange(p_, nullptr); });
        }
        return *p_;
    }

private:
    T* p_ = nullptr;
};

// Destroys every fixture made so far, the latest first.
inline void DestroyFixtures()
{
    auto& v = detail::teardowns();
    while (!v.empty()) {
        auto destroy = std::move(v.back());
        v.pop_back();
        destroy();
    }
}

// The body of a benchmark program's main, after its application object: the benchmarks the
// command line selects, then the fixtures destroyed, then the library shut down.
inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    DestroyFixtures();
    benchmark::Shutdown();
    return 0;
}

} // namespace kovra::bench
