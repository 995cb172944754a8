// kovra-host reception on a stock return, run as its own process on a copy of the demo plant: the
// station's serial scale simulated on a pseudo-terminal, its label printer captured.
#include "demo_database.h"

#include "reception/stock_return/stock_return_lookups.h"
#include "support/host_process.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kovra;

namespace {

// Each test drives the real kovra-host as a child process and then looks at three things it leaves
// behind: its output, the rows in the database at path, and the label file. The files named from
// path by SetUp are handed over by run each time it is called, so a test that needs label frames
// or changed station settings must put them in place before calling run.
class HostStockReturn : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // The child gets this directory as TMPDIR, so it has to exist before run starts the
        // program.
        std::filesystem::create_directories(path + "-tmp");
        picture = QString::fromStdString(path + "-retorno.png");
        labels = QString::fromStdString(path + "-etiquetas.out");
        // Starts empty because run passes --reader-frames in every call; a test that reads labels
        // writes the same file again with its frames.
        frames = escreve("-leitor.txt", "");
    }

    // Opening with WriteOnly truncates, so a second call with the same suffix replaces the
    // content. The file is closed when f goes out of scope, before the child can be started.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    QString escreve(const std::string& sufixo, const QByteArray& conteudo)
    {
        QString nome = QString::fromStdString(path + sufixo);
        QFile f(nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return nome;
    }

    struct Saida {
        // Stays -1 when the child gave no exit code, which is also what run returns when the wait
        // fails.
        int rc = -1;
        std::string out;
    };
    // kovra-host reception DB --user KOVRA --open ID at the demo station, with args after.
    Saida run(int recepcao, const QStringList& args)
    {
        QProcess p;
        p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
        // The inherited environment is kept and only the entries below are replaced. The offscreen
        // platform lets the windows open with no display.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KOVRA_DB_PASSWORD", test::kDemoPassword);
        env.insert("TMPDIR", QString::fromStdString(path + "-tmp"));
        p.setProcessEnvironment(env);
        // Standard error is folded into standard output, so readAll returns both and a refusal is
        // found whichever stream carried it.
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList todos{"reception",    QString::fromStdString(path),
                          "--user",       "KOVRA",
                          "--open",       QString::number(recepcao),
                          "--station",    "KOVRA-DEMO",
                          "--unattended", "--screenshot",
                          picture,        "--labels",
                          labels,         "--reader-frames",
                          frames};
        p.setArguments(todos + args);
        p.start();
        // The wait is two minutes. It also returns false when the program could not be started, so
        // "timeout" covers that case too; a child still running is killed when p is destroyed.
        if (!p.waitForFinished(120000))
            return {-1, "timeout"};
        return {p.exitCode(), p.readAll().toStdString()};
    }

    // Values are compared as text: a weight reads "3.333" and a null "<null>". The tests call this
    // after run has returned, so the child has already ended and the rows are those it left
    // committed.
    std::vector<std::vector<std::string>> linhas(const std::string& sql)
    {
        std::vector<std::vector<std::string>> r;
        for (const auto& l : connection->execute(sql).rows) {
            r.emplace_back();
            for (const auto& v : l)
                r.back().push_back(test::show(v));
        }
        return r;
    }

    std::string etiquetas()
    {
        QFile f(labels);
        // A label file that was never created reads as an empty string, so the expectations on the
        // text fail with a message instead of stopping the test here.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    QString picture, labels, frames;
};

// Box 00000108 (product 1051, no tare, three to a pallet) comes back on the scale as a hook of 3:
// the scale settles on 10,000 kg, the operator confirms. Three rows on one hook add up to the
// weight; the hook's label, printed once the rows are committed, counts all three; the pallet
// the hook filled is closed and labelled; no box label.
TEST_F(HostStockReturn, AHookOfThreeIsWeighedIntoThreeBoxesAddingUpWithOneHookLabelAfterTheCommit)
{
    // The weight is written with a decimal comma, so 10,000 is ten kilos. The same weight is
    // expected as "10,000 kg" in the output and as "10.000 KG" on the hook label.
    const auto s = run(901, {"--palletize", "--print-labels", "1", "--entry-form", "B", "--box", "00000108", "--hook",
                             "3", "--scale-sim", "0x3,10,000x5"});
    ASSERT_EQ(s.rc, 0) << s.out;
    EXPECT_NE(s.out.find("Paletizar: marcado"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("caixa 00000108: produto 1051 TRASEIRO BOVINO RESFRIADO, peças 3"), std::string::npos)
        << s.out;
    EXPECT_NE(s.out.find("> OK: 10,000 kg"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("itens da recepção 901: 3"), std::string::npos) << s.out;

    // Ordering by the item id fixes which row is the last one, and the weight check below depends
    // on it.
    const auto itens = linhas("SELECT NUMERO_CAIXA, PESO, ID_GANCHEIRA, QUANTIDADE_GANCHEIRA, FORMA_ENTRADA, ID_PALLET "
                              "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901 "
                              "ORDER BY ID_ITEM_RECEPCAO_PRODUTO");
    // Has to be an ASSERT: the lines below index rows 0 to 2.
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0][0], "00000108");
    const std::vector<std::string> pesos{itens[0][1], itens[1][1], itens[2][1]};
    // 10.000 / 3 gives 3.333 at three decimals. Two boxes take 6.666, and the third gets 10.000 -
    // 6.666 = 3.334, so the sum is exactly the weighed value.
    EXPECT_EQ(pesos, (std::vector<std::string>{"3.333", "3.333", "3.334"})) << "the last box takes the remainder";
    // Comparing with the first row alone would pass if all three hooks or pallets were null, hence
    // the separate checks against "<null>". Only the length of the box numbers is checked in the
    // loop, as just the first number is known beforehand.
    for (const auto& i : itens) {
        EXPECT_EQ(i[0].size(), 8u) << i[0];
        EXPECT_NE(i[2], "<null>");
        EXPECT_EQ(i[2], itens[0][2]) << "one hook";
        EXPECT_EQ(i[3], "3");
        EXPECT_EQ(i[4], "B");
        EXPECT_EQ(i[5], itens[0][5]) << "one pallet";
        EXPECT_NE(i[5], "<null>");
    }
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = " + itens[0][5]),
              (std::vector<std::vector<std::string>>{{"C"}}))
        << "three boxes fill product 1051's pallet";

    const std::string zpl = etiquetas();
    // ^XZ ends one ZPL label. Two of them are the hook's and the pallet's, so a stray box label
    // would make three.
    EXPECT_EQ(test::occurrences(zpl, "^XZ"), 2u) << zpl;
    EXPECT_EQ(test::occurrences(zpl, "^FDGANCHEIRA " + itens[0][2] + "^FS"), 1u) << "one hook label" << zpl;
    EXPECT_NE(zpl.find("^FDCAIXAS: 3  PESO: 10.000 KG^FS"), std::string::npos)
        << "the hook label reads its three rows" << zpl;
    EXPECT_NE(zpl.find("^FDPALLET " + itens[0][5] + "^FS"), std::string::npos) << zpl;
    EXPECT_EQ(zpl.find("^FD00000108^FS"), std::string::npos) << "no box label for a hook's box" << zpl;
}

// Without the station's first printer port "Paletizar" is refused with its message; the boxes are
// still read, on no pallet.
TEST_F(HostStockReturn, PalletizingIsRefusedWithoutTheStationsPrinterAndTheBoxesStillComeBack)
{
    connection->execute(
        "UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET PORTA_IMPRESSORA_1 = NULL WHERE ESTACAO = 'KOVRA-DEMO'");
    // The frame splits into box 00000106, EAN 7891000001011, weight 0020600 with 3 decimals
    // (20.600 kg), date 261214 and 10 pieces.
    frames = escreve("-leitor.txt", "0000010678910000010110020600326121410\n");
    const auto s = run(901, {"--palletize"});
    // A refused "Paletizar" is a message and not a failure: the process still ends with 0.
    ASSERT_EQ(s.rc, 0) << s.out;
    EXPECT_NE(s.out.find(reception::kMsgPaletizarSemImpressora), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("Paletizar: recusado"), std::string::npos) << s.out;
    EXPECT_EQ(
        linhas("SELECT NUMERO_CAIXA, ID_PALLET FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"),
        (std::vector<std::vector<std::string>>{{"00000106", "<null>"}}));
}

// What the stock-return options cannot do is refused before any window opens.
TEST_F(HostStockReturn, RefusesWhatTheStockReturnOptionsCannotDo)
{
    // Reception 800 is there for its type; the other cases use the valid return 901, so that only
    // their options can be the reason. diz is the fragment of the refusal expected in the output.
    struct Caso {
        int recepcao;
        QStringList args;
        const char* diz;
    } casos[] = {
        {800, {"--palletize"}, "work on a stock return (type N), not on type E"},
        {901, {"--box", "00000108"}, "--box is weighed: it needs --entry-form B and --scale-sim WEIGHTS"},
        {901, {"--entry-form", "L", "--box", "00000108", "--scale-sim", "10,000x5"}, "--box is weighed"},
        {901, {"--palletize", "--hook", "3"}, "weigh the box given by --box"},
        {901, {"--palletize", "--entry-form", "M"}, "takes --entry-form L or B"},
        {901, {"--entry-form", "B", "--box", "00000108", "--scale-sim", "dez quilos"}, "weights 'dez quilos'"},
    };
    for (const auto& c : casos) {
        const auto s = run(c.recepcao, c.args);
        // A failed wait would also give a non-zero code, so the message check that follows is what
        // proves the refusal.
        EXPECT_NE(s.rc, 0) << s.out;
        EXPECT_NE(s.out.find(c.diz), std::string::npos) << s.out;
    }
    // Checked once for all cases, since they share the fixture's picture path and database: one
    // case that opened a window or wrote an item would show here.
    EXPECT_FALSE(QFile::exists(picture)) << "no window opened";
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO IN (800, 901)"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

} // namespace
