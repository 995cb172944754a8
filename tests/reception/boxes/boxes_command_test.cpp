// kovra-host boxes on the demo plant, as its own process.
#include "demo_database.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <string>

namespace {

// Seeds reception 9002 through the test's own connection, then hands the same database to
// kovra-host by its path. A test checks the exit code and both streams of the process, and goes
// back to the tables for what the command really wrote.
class BoxesCommand : public kovra::test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO,"
            " NUMERO_ROMANEIO) VALUES (9002, 1, 'C', 'R', 9902)");
        // The rights rows start from nothing, so OPER_A has none of its own. OPERXA is there as a
        // trap: in a LIKE pattern the underscore matches one character, so OPER_A would pick up
        // OPERXA's right.
        exec("DELETE FROM KOVRA_RH.FUNCIONARIO");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (1, 'KOVRA', 1)");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (2, 'OPERXA', 1)");
        for (int i = 1; i <= 3; ++i)
            exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_DESTINO_RECEPCAO_PRODUTO) VALUES (" +
                 std::to_string(7100 + i) + ", 9002, 1, '0000010" + std::to_string(i) + "', 10, 1, 1)");
        // Pallet 31 is closed ('C') and holds the newest box, 7103, so deleting that box has to
        // raise the reopen question.
        exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
             " VALUES (31, 'C', 1, 'R', 9002)");
        exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = 31 WHERE ID_ITEM_RECEPCAO_PRODUTO = 7103");
    }
    void exec(const std::string& sql) { connection->execute(sql); }
    std::string valor(const std::string& sql) { return kovra::test::show(scalar(sql)); }

    struct Saida {
        int rc = -1;
        std::string out, err;
    };
    // Puts the fixed arguments first and extra last. A process still running after 30 seconds
    // marks the test as failed but does not end it, as EXPECT_TRUE does not return.
    Saida run(const char* usuario, const QStringList& extra)
    {
        QProcess p;
        QStringList args{"boxes", QString::fromStdString(path), "--user", usuario, "--reception", "9002", "--product",
                         "1"};
        p.start(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"), args + extra);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    }
};

TEST_F(BoxesCommand, ListsDeletesWithTheReopenAndRefusesWithoutTheRight)
{
    // Newest comes first, so position 1 is 7103, the box on the closed pallet.
    auto lista = run("KOVRA", {});
    EXPECT_EQ(lista.rc, 0) << lista.err;
    EXPECT_NE(lista.out.find("1 item=7103"), std::string::npos) << lista.out;
    EXPECT_NE(lista.out.find("caixas=3"), std::string::npos) << lista.out;
    EXPECT_NE(lista.out.find("exclui=S"), std::string::npos) << lista.out;

    auto sem = run("OPER_A", {"--select", "1", "--delete"});
    EXPECT_EQ(sem.rc, 1);
    EXPECT_NE(sem.err.find("exclusão não permitida"), std::string::npos) << sem.err;

    // Declining is a normal end with exit code 0, unlike the missing right above, which gives 1.
    // The box must still be there.
    auto nao = run("KOVRA", {"--select", "1", "--delete", "--answer", "no"});
    EXPECT_EQ(nao.rc, 0) << nao.err;
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7103"), "1");

    // With "yes" one run reopens the pallet ('C' to 'I') and deletes the box. The printed total
    // falls from 3 to 2, so it is counted after the deletion.
    auto sim = run("KOVRA", {"--select", "1", "--delete", "--answer", "yes"});
    EXPECT_EQ(sim.rc, 0) << sim.err;
    EXPECT_NE(sim.err.find("reabrir o Pallet (31)"), std::string::npos) << sim.err;
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 7103"), "0");
    EXPECT_EQ(valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), "I");
    EXPECT_NE(sim.out.find("caixas=2"), std::string::npos) << sim.out;
}

TEST_F(BoxesCommand, DestinationActiveWrittenUnknownRefused)
{
    // Position 2 of 7103, 7102, 7101 is box 7102.
    auto ruim = run("KOVRA", {"--select", "2", "--destination", "99"});
    EXPECT_EQ(ruim.rc, 1);
    EXPECT_NE(ruim.err.find("ATENÇÃO! Destino não localizado. Por favor verifique."), std::string::npos) << ruim.err;
    auto bom = run("KOVRA", {"--select", "2", "--destination", "02"});
    EXPECT_EQ(bom.rc, 0) << bom.err;
    EXPECT_EQ(valor("SELECT ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"
                    " WHERE ID_ITEM_RECEPCAO_PRODUTO = 7102"),
              "2");
    // Three boxes were seeded with destination 1 and one has moved, which leaves two.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_DESTINO_RECEPCAO_PRODUTO = 1"
                    " AND ID_RECEPCAO_PRODUTO = 9002"),
              "2");
}

} // namespace
