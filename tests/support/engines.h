#pragma once
// The engines the data layer's and the dialect's tests run on: every case against each, with one
// expected answer (a case that differs is a defect of one engine).
#include <gtest/gtest.h>

#include <string>

namespace kovra::test {

enum class Engine { Sqlite, Postgres };
inline const Engine kEngines[] = {Engine::Sqlite, Engine::Postgres};
inline std::string engineName(Engine e) { return e == Engine::Sqlite ? "Sqlite" : "Postgres"; }
inline std::string engineParamName(const ::testing::TestParamInfo<Engine>& info) { return engineName(info.param); }

} // namespace kovra::test
