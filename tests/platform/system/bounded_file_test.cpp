// Reading an outside file with bounds: what is refused before a byte is read (missing, not a
// regular file, too large), what is refused while reading (a line too long, a file that grows past
// the limit), and the lines of a good file as they are.
#include "platform/system/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

namespace fs = std::filesystem;
using sys::BoundedTextFile;
using sys::FileLimits;
using sys::FileRefusal;

class BoundedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kovra-bounded-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string arquivo(const std::string& nome, const std::string& conteudo)
    {
        std::string p = (dir / nome).string();
        std::ofstream(p, std::ios::binary) << conteudo;
        return p;
    }
    static std::vector<std::string> linhas(BoundedTextFile& f)
    {
        std::vector<std::string> out;
        for (std::string l; f.nextLine(l);)
            out.push_back(l);
        return out;
    }

    fs::path dir;
};

TEST_F(BoundedFile, GivesEveryLineOfAGoodFileAndReadsItAgain)
{
    BoundedTextFile f(arquivo("a.txt", "um\r\ndois\n\ntres"), {1000, 10});
    ASSERT_EQ(f.refusal(), FileRefusal::None);
    EXPECT_EQ(f.size(), 14u);
    EXPECT_EQ(linhas(f), (std::vector<std::string>{"um\r", "dois", "", "tres"}));
    EXPECT_EQ(f.refusal(), FileRefusal::None);
    EXPECT_EQ(f.lineNumber(), 4);
    f.rewind();
    EXPECT_EQ(linhas(f).size(), 4u);

    BoundedTextFile vazio(arquivo("b.txt", ""), {1000, 10});
    EXPECT_TRUE(linhas(vazio).empty());
    BoundedTextFile ultima(arquivo("c.txt", "x\n"), {1000, 10});
    EXPECT_EQ(linhas(ultima), std::vector<std::string>{"x"}) << "nothing after the last LF is a line";
}

// Lines longer than the buffer it reads with, still within the limit, come whole.
TEST_F(BoundedFile, LongLinesWithinTheLimitComeWhole)
{
    const std::string longa(std::size_t{200} * 1024, 'a');
    BoundedTextFile f(arquivo("a.txt", longa + "\n" + longa), {1 << 20, longa.size()});
    EXPECT_EQ(linhas(f), (std::vector<std::string>{longa, longa}));
    EXPECT_EQ(f.refusal(), FileRefusal::None);
}

struct Recusa {
    const char* nome;
    FileRefusal esperada;
    int linha; // lineNumber() after the refusal
};
void PrintTo(const Recusa& r, std::ostream* os) { *os << r.nome; }

class Refused : public BoundedFile, public ::testing::WithParamInterface<Recusa> {
protected:
    // The path of each case, made in the test's folder.
    std::string caminho(const std::string& nome)
    {
        if (nome == "DevZero")
            return "/dev/zero";
        if (nome == "Fifo") {
            std::string p = (dir / "fifo").string();
            EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
            return p;
        }
        if (nome == "Folder")
            return dir.string();
        if (nome == "Missing")
            return (dir / "nada.txt").string();
        if (nome == "Oversized") {
            // Sparse: its size is what counts, not its blocks.
            std::string p = arquivo("grande.txt", "");
            fs::resize_file(p, 64ull * 1024 * 1024);
            return p;
        }
        if (nome == "LineTooLong")
            return arquivo("linha.txt", "curta\n" + std::string(5000, 'x') + "\ncurta\n");
        if (nome == "NoLineEndAtAll") {
            std::string p = arquivo("sem-fim.txt", "");
            fs::resize_file(p, std::uintmax_t{900} * 1024); // zeros, no LF
            return p;
        }
        return {};
    }
};

// Each refusal comes at once (a FIFO without a writer would otherwise hold the caller for ever,
// /dev/zero never ends) and says why.
TEST_P(Refused, AtOnceWithItsReason)
{
    const Recusa& c = GetParam();
    const auto inicio = std::chrono::steady_clock::now();
    BoundedTextFile f(caminho(c.nome), {std::uint64_t{1024} * 1024, 100});
    std::vector<std::string> lidas;
    for (std::string l; f.nextLine(l);)
        lidas.push_back(l);
    EXPECT_EQ(f.refusal(), c.esperada);
    EXPECT_EQ(f.lineNumber(), c.linha);
    EXPECT_EQ(lidas.size(), static_cast<std::size_t>(std::max(c.linha - 1, 0)));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    std::string l;
    EXPECT_FALSE(f.nextLine(l)) << "a refusal stays";
}

const Recusa kRecusas[] = {
    {"DevZero", FileRefusal::NotRegular, 0},         {"Fifo", FileRefusal::NotRegular, 0},
    {"Folder", FileRefusal::NotRegular, 0},          {"Missing", FileRefusal::Missing, 0},
    {"Oversized", FileRefusal::TooLarge, 0},         {"LineTooLong", FileRefusal::LineTooLong, 2},
    {"NoLineEndAtAll", FileRefusal::LineTooLong, 1},
};
INSTANTIATE_TEST_SUITE_P(Files, Refused, ::testing::ValuesIn(kRecusas),
                         [](const ::testing::TestParamInfo<Recusa>& i) { return std::string(i.param.nome); });

// A file that grows past the limit after it was opened is refused where it passes it.
TEST_F(BoundedFile, AFileThatGrowsPastTheLimitIsRefused)
{
    const std::string p = arquivo("a.txt", "linha\n");
    BoundedTextFile f(p, {100, 10});
    ASSERT_EQ(f.refusal(), FileRefusal::None);
    {
        std::ofstream mais(p, std::ios::app);
        for (int i = 0; i < 50; ++i)
            mais << "linha\n";
    }
    std::string l;
    int n = 0;
    while (f.nextLine(l))
        ++n;
    EXPECT_EQ(f.refusal(), FileRefusal::TooLarge);
    EXPECT_LE(n, 17);
}

TEST_F(BoundedFile, AFileItMayNotReadIsUnreadableWithTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file";
    const std::string p = arquivo("a.txt", "x\n");
    fs::permissions(p, fs::perms::none);
    BoundedTextFile f(p, {100, 10});
    EXPECT_EQ(f.refusal(), FileRefusal::Unreadable);
    EXPECT_FALSE(f.errorText().empty());
}

} // namespace
} // namespace kovra::test
