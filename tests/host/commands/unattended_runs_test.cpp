// The scripted commands end by themselves: a refusal is answered and fails the run, a reception
// waits in the event loop, the printer's bytes are in the capture file while the run goes on, a
// hook's count is the one asked for.
#include "support/host_process.h"

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::test;

namespace {

class UnattendedRuns : public DemoDatabase {
protected:
    std::string value(const std::string& sql) { return show(scalar(sql)); }
    QString file(const std::string& suffix) { return QString::fromStdString(path + suffix); }
    QString write(const std::string& suffix, const QByteArray& bytes)
    {
        QString name = file(suffix);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return name;
    }
    static std::string contents(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

// A deletion the list refuses shows the scanned-box message, which waits for a key at a station:
// the run prints it, deletes nothing and exits 1.
TEST_F(UnattendedRuns, ARefusedDeletionIsToldAndFailsTheRun)
{
    connection->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO,"
                        " TIPO_DOCUMENTO, NUMERO_ROMANEIO) VALUES (9003, 1, 'X', 'R', 9903)");
    connection->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                        " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_DESTINO_RECEPCAO_PRODUTO)"
                        " VALUES (7201, 9003, 101, '00090301', 10, 1, 1)");
    struct Case {
        const char* name;
        const char* reception;
        const char* row; // the list's newest item first
        const char* says;
    } cases[] = {
        {"a box of hook 57", "802", "2", "Esta Etiqueta pertence a Gancheira 57"},
        {"a loose item of an export reception", "9003", "1", "Não é possível excluir itens avulsos de Exportação!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string count = "SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = " +
                                  std::string(c.reception);
        const std::string before = value(count);
        const auto r =
            runHost("boxes", path,
                    {"--user", "KOVRA", "--reception", c.reception, "--product", "101", "--select", c.row, "--delete"});
        ASSERT_FALSE(r.held) << "the run waited for a key";
        EXPECT_EQ(r.rc, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("exclusão recusada"), std::string::npos) << r.out;
        EXPECT_EQ(value(count), before) << "nothing deleted";
    }
}

// Reception 800 read at the station: four boxes, their labels. While the run goes on, the labels
// already printed are in the capture file; the waits between frames sleep (a loop of
// processEvents kept a core busy for the whole run).
TEST_F(UnattendedRuns, AReceptionSleepsBetweenFramesAndItsLabelsAreWrittenAsTheyArrive)
{
    const QString frames = write("-leitor.txt", "00000201001789100000101100214503261210012087\n"
                                                "00000201002789100000101100208003261210011087\n"
                                                "00000201003789100000102800249503261211006087\n"
                                                "00000201004789100000103500251003261211004110\n");
    const QString labels = file("-etiquetas.out");
    bool labelWhileRunning = false;
    const auto r =
        runHost("reception", path,
                {"--user", "KOVRA", "--open", "800", "--reader-frames", frames, "--station", "KOVRA-DEMO",
                 "--unattended", "--print-labels", "1", "--screenshot", file("-800.png"), "--labels", labels},
                [&] { labelWhileRunning = labelWhileRunning || contents(labels).find("^XZ") != std::string::npos; });
    ASSERT_FALSE(r.held);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("itens da recepção 800: 4"), std::string::npos) << r.out;
    const std::string zpl = contents(labels);
    EXPECT_EQ(occurrences(zpl, "^XZ"), 4u) << zpl;
    EXPECT_TRUE(labelWhileRunning) << "the capture file was written only at the end";
    EXPECT_EQ(r.out.find("This plugin does not support"), std::string::npos) << "the platform's noise: " << r.out;
    ASSERT_GT(r.cpuSeconds, 0) << "no processor time read";
    EXPECT_LT(r.cpuSeconds, 0.75 * r.wallSeconds)
        << "processor " << r.cpuSeconds << " s in " << r.wallSeconds << " s: the run spins between frames";
}

// The reception's header refuses every change (a trigger of the plant): the box read is refused
// and, on closing, the window's save of its header too. The run does not wait for an operator: the
// messages are printed, the window closed unsaved, and the run fails.
TEST_F(UnattendedRuns, ADetailWindowThatRefusesItsSaveIsClosedAndTheRunFails)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER recusa_cabecalho BEFORE UPDATE ON KOVRA_VEN__RECEPCAO_PRODUTO"
                           " BEGIN SELECT RAISE(ABORT, 'cabeçalho recusado'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const auto r = runHost("reception", path,
                           {"--user", "KOVRA", "--open", "800", "--station", "KOVRA-DEMO", "--unattended",
                            "--print-labels", "1", "--screenshot", file("-800.png"), "--reader-frames",
                            write("-leitor.txt", "00000201001789100000101100214503261210012087\n")});
    ASSERT_FALSE(r.held) << "the run waited for the window to close";
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find("Deseja gravar o registro?"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("cabeçalho recusado"), std::string::npos) << "the refusal is printed: " << r.out;
    EXPECT_NE(r.out.find("the detail window refused to close"), std::string::npos) << r.out;
    EXPECT_EQ(value("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), "0");
}

// Box 00000108 of product 1051 (three boxes to its hook) weighed as a hook of 2: the count asked
// for holds when the focus moves on to the weight (the product field's exit sets the product's own).
TEST_F(UnattendedRuns, AStockReturnHookHasTheCountAskedFor)
{
    const auto r = runHost("reception", path,
                           {"--user",
                            "KOVRA",
                            "--open",
                            "901",
                            "--station",
                            "KOVRA-DEMO",
                            "--unattended",
                            "--screenshot",
                            file("-901.png"),
                            "--labels",
                            file("-901.out"),
                            "--reader-frames",
                            write("-vazio.txt", ""),
                            "--palletize",
                            "--print-labels",
                            "1",
                            "--entry-form",
                            "B",
                            "--box",
                            "00000108",
                            "--hook",
                            "2",
                            "--scale-sim",
                            "0x3,10,000x5"});
    ASSERT_FALSE(r.held);
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("Gancheira ao pesar: 2 caixas"), std::string::npos) << r.out;
    EXPECT_EQ(value("SELECT COUNT(*) || '/' || MIN(QUANTIDADE_GANCHEIRA) || '/' || COUNT(DISTINCT ID_GANCHEIRA)"
                    " FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901"),
              "2/2/1")
        << "two boxes on one hook of 2";
}

} // namespace
