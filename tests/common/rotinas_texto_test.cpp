/*
 * Exercises the helpers that align, trim, repeat, justify and filter text, round numbers, split
 * dates and provide the work folder. Most tests walk a table of inputs with their expected results
 * and print the failing input, so a new edge case is one more row. Widths are counted in
 * characters, which is why accented words appear among the cases. The work-folder tests run in a
 * fixture that points TMPDIR at a temporary directory and puts the old value back afterwards.
 */
#include "common/Rotinas.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace kovra;

namespace {

TEST(RotinasTexto, AlinhaDireita)
{
    struct Case {
        const char* texto;
        int largura;
        const char* esperado;
    };
    // The padding is worked out from the untrimmed text. " 7 " has three characters, so width 5
    // adds two blanks, and trimming then leaves "  7", which is shorter than the width asked for.
    // A negative width adds nothing but still trims.
    const Case cases[] = {
        {"12345", 8, "   12345"},
        {"12345", 3, "12345"}, // never cuts
        {"12345", 5, "12345"},
        {" 7 ", 5, "  7"}, // blanks counted before trimming
        {"", 4, "    "},
        {"", 0, ""},
        {"", -2, ""},
        {" ab ", -1, "ab"},
        {"Março", 7, "  Março"},                // width counts characters, not bytes
        {"\tRio Claro\r\n", 14, "  Rio Claro"}, // control characters at the ends go too
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlinhaDireita(c.texto, c.largura), c.esperado) << '"' << c.texto << "\" " << c.largura;
}

TEST(RotinasTexto, RemoveEspacosOnlyBlanks)
{
    // Trimming one side keeps the blanks of the other side and those between words.
    EXPECT_EQ(RemoveEspacosEsquerda("    abc"), "abc");
    EXPECT_EQ(RemoveEspacosEsquerda("  a b "), "a b ");
    EXPECT_EQ(RemoveEspacosDireita("  a b  "), "  a b");
    EXPECT_EQ(RemoveEspacos("   "), "");
    EXPECT_EQ(RemoveEspacos(""), "");
    EXPECT_EQ(RemoveEspacos("\t x \t"), "\t x \t"); // tabs are not blanks here
}

TEST(RotinasTexto, RepeteCaractereETexto)
{
    EXPECT_EQ(RepeteCaractere('-', 4), "----");
    EXPECT_EQ(RepeteCaractere('-', 0), "");
    EXPECT_EQ(RepeteCaractere('-', -3), "");
    // The character is a code point, not a byte: ç takes two bytes in UTF-8, so two repetitions
    // are four bytes long.
    EXPECT_EQ(RepeteCaractere(U'ç', 2), "çç");
    EXPECT_EQ(RepeteTexto("ab", 3), "ababab");
    EXPECT_EQ(RepeteTexto("ab", -1), "");
}

TEST(RotinasTexto, JustificaTexto)
{
    struct Case {
        const char* texto;
        int largura;
        const char* esperado;
    };
    // For "a b c" in width 9 four blanks are missing: the first gap gets one and the last gets
    // three, not two each. "São Paulo" has nine characters, so width 11 adds two blanks to its
    // single gap. A cut may end on a blank, as "Conceição " does.
    const Case cases[] = {
        {"a b c", 7, "a  b  c"},
        {"a b c", 9, "a  b    c"}, // the surplus widens the last gap
        {"ab cd", 8, "ab    cd"},
        {"palavra", 12, "palavra"}, // one word: unchanged, shorter than the width
        {"a b c", 5, "a b c"},      // exact width
        {"abc def", 5, "abc d"},    // longer than the width: cut
        {"abc def", 0, ""},
        {"abc def", -1, ""},
        {"", 10, ""},
        {"ab ", 5, "ab   "}, // ending with a blank: the rest goes at the end
        {"São Paulo", 11, "São   Paulo"},
        {"Conceição do Araguaia", 10, "Conceição "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JustificaTexto(c.texto, c.largura), c.esperado) << '"' << c.texto << "\" " << c.largura;
    // With a positive width and at least one blank in the text, the result is exactly as wide as
    // asked. A single word is left out because it has no gap to widen: "palavra" stays at 7
    // characters in width 12.
    for (const Case& c : cases)
        if (c.largura > 0 && std::string(c.texto).find(' ') != std::string::npos) {
            EXPECT_EQ(ComprimentoTexto(JustificaTexto(c.texto, c.largura)), std::size_t(c.largura)) << c.texto;
        }
}

TEST(RotinasTexto, NomeMes)
{
    const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                           "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(NomeMes(static_cast<std::uint8_t>(m)), nomes[m - 1]);
    // The values on both sides of the range 1 to 12 give an empty text, not an error.
    EXPECT_EQ(NomeMes(0), "");
    EXPECT_EQ(NomeMes(13), "");
}

TEST(RotinasTexto, Arredonda)
{
    struct Case {
        int decimais;
        double valor;
        double esperado;
    };
    // Exact halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 0.125 gives 0.12
    // while 0.375 gives 0.38. The 0.05 case needs care: a plain double product 0.05 * 10 is
    // exactly 0.5, which this rule would take to 0, so the scaling has to keep more precision to
    // reach 0.1.
    const Case cases[] = {
        {0, 2.5, 2.0},        {0, 3.5, 4.0},    {0, -2.5, -2.0}, {0, 2.4999, 2.0},
        {2, 0.125, 0.12},     {2, 0.375, 0.38}, {2, 1.005, 1.0}, // 1.005 is stored just below the half
        {3, 12.3456, 12.346}, {1, 0.05, 0.1},                    // 0.05 is stored just above the half
        {2, 0.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Arredonda(static_cast<std::uint8_t>(c.decimais), c.valor), c.esperado)
            << c.valor << " with " << c.decimais;
    EXPECT_EQ(Arredonda(60, 1.25), 1.25); // a factor beyond single precision leaves the value
}

TEST(RotinasTexto, ArredondaANegativeValueToZeroGivesAPlainZero)
{
    // A small negative weight difference rounded away is printed as 0,000 on the forms, never -0,000.
    struct Case {
        int decimais;
        double valor;
    };
    const Case cases[] = {{0, -0.4}, {0, -0.5}, {2, -0.001}, {3, -0.0004}, {2, -0.0}};
    for (const Case& c : cases) {
        const double r = Arredonda(static_cast<std::uint8_t>(c.decimais), c.valor);
        EXPECT_EQ(r, 0.0) << c.valor;
        // The comparison above cannot tell the two zeros apart, because -0.0 == 0.0 is true; the
        // sign bit has to be looked at separately.
        EXPECT_FALSE(std::signbit(r)) << c.valor << " with " << c.decimais;
    }
    EXPECT_DOUBLE_EQ(Arredonda(2, -0.125), -0.12);
}

TEST(RotinasTexto, DecompoeDataHora)
{
    // 2024-03-15 13:45:30.250 is day 45366 after 1899-12-30.
    const double dia = 45366.0 + (13 * 3600 + 45 * 60 + 30.25) / 86400.0;
    EXPECT_EQ(DecompoeDataHora({dia}), (TDataHoraDecomposta{2024, 3, 15, 13, 45, 30, 250}));
    EXPECT_EQ(DecompoeDataHora({0.0}), (TDataHoraDecomposta{1899, 12, 30, 0, 0, 0, 0}));
    // The whole part counts days backwards but the fraction still runs forwards from midnight:
    // -1.25 is one day before 1899-12-30, at a quarter of the day, 06:00.
    EXPECT_EQ(DecompoeDataHora({-1.25}), (TDataHoraDecomposta{1899, 12, 29, 6, 0, 0, 0}));
    // This is less than a microsecond before midnight. Rounding to milliseconds must carry into
    // the date and give the 16th at 00:00, not an hour of 24 or a second of 60.
    EXPECT_EQ(DecompoeDataHora({45366.0 + 0.99999999999}), (TDataHoraDecomposta{2024, 3, 16, 0, 0, 0, 0}));
    EXPECT_EQ(NomeMes(static_cast<std::uint8_t>(DecompoeDataHora({dia}).Mes)), "Março");
}

TEST(RotinasTexto, SubstituiCaractereESomenteNumeros)
{
    EXPECT_EQ(SubstituiCaractere("1.234,5", '.', ','), "1,234,5");
    EXPECT_EQ(SubstituiCaractere("", '.', ','), "");
    // The two-byte ç is replaced as one character, and the ã beside it stays whole.
    EXPECT_EQ(SubstituiCaractere("ação", U'ç', 'c'), "acão");
    EXPECT_EQ(SomenteNumeros("12.345-6"), "123456");
    EXPECT_EQ(SomenteNumeros(""), "");
}

// Redirects TMPDIR for one test at a time. The variable belongs to the whole process, so TearDown
// must restore it or later tests would use a directory that has been removed.
class PastaTrabalhoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        // The value is copied before setenv runs, since the pointer from getenv may no longer be
        // valid afterwards. An empty optional records that the variable was not set, which is
        // different from being set to an empty text.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", tmp_.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        if (saved_)
            ::setenv("TMPDIR", saved_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    QTemporaryDir tmp_;
    std::optional<std::string> saved_;
};

TEST_F(PastaTrabalhoTest, CreatedPrivateOnFirstUseAndStable)
{
    const std::string pasta = RetornaPastaTrabalho();
    // The folder name ends in the effective user id, so users who share a temporary directory get
    // separate folders. The trailing slash is part of the result.
    const std::string esperado =
        QDir::cleanPath(tmp_.path()).toStdString() + "/DOLVANTI-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(pasta, esperado);
    struct stat st {};
    ASSERT_EQ(::lstat(pasta.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call must accept the folder it finds and return the same path.
    EXPECT_EQ(RetornaPastaTrabalho(), pasta);
}

TEST_F(PastaTrabalhoTest, LooseModeIsTightenedAndASymlinkIsRefused)
{
    const std::string pasta = RetornaPastaTrabalho();
    ASSERT_EQ(::chmod(pasta.c_str(), 0777), 0);
    RetornaPastaTrabalho();
    struct stat st {};
    ASSERT_EQ(::lstat(pasta.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // rmdir works on empty directories alone, so this step also relies on the routine leaving
    // nothing inside the folder.
    ASSERT_EQ(::rmdir(pasta.c_str()), 0);
    const std::string alvo = tmp_.path().toStdString() + "/outra";
    // The target is a real directory with mode 0700 and the same owner, so the link itself is the
    // one thing left to refuse.
    ASSERT_EQ(::mkdir(alvo.c_str(), 0700), 0);
    // The slash at the end is dropped because the link must take the folder's own name.
    const std::string link = pasta.substr(0, pasta.size() - 1);
    ASSERT_EQ(::symlink(alvo.c_str(), link.c_str()), 0);
    EXPECT_THROW(RetornaPastaTrabalho(), OperatorError);
}

} // namespace
