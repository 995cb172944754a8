// kovra-host reception --close: a reception ready to close (two boxes received on an open pallet)
// closed, reopened and closed again by the host as its own process, unattended, the outside
// service a loopback responder of the test.
#include "reception/list/list_fixture.h"

#include "webhook/webhook_responder.h"

#include "support/host_process.h"

using namespace kovra;
using namespace kovra::test;

namespace {

class HostClosing : public ReceptionList {
protected:
    // Runs kovra-host reception, answering the responder's requests meanwhile.
    std::pair<int, std::string> run(const QStringList& args) { return RodaHost("reception", path, args); }
};

TEST_F(HostClosing, ClosesReopensAndClosesAReceptionUnattended)
{
    addReception(9810, "E", "L");
    other->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'P' WHERE ID_RECEPCAO_PRODUTO = 9810");
    other->execute(
        "INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, ORIGEM, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, "
        " ID_RECEPCAO_PRODUTO) VALUES (9810, 'I', 'R', 101, 10, 9810)");
    // Box 1 becomes item 98101 with number 00009810001 and box 2 item 98102 with 00009810002; both
    // point at pallet 9810, inserted just before with SITUACAO 'I', so the closing finds boxes on
    // a pallet still open.
    for (int i : {1, 2})
        other->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                       " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, ID_PALLET, CODIGO_ALMOXARIFADO) "
                       " VALUES (:I, 9810, 101, :C, 20.5, 10, 9810, 10)",
                       {{"I", 98100 + i}, {"C", "0000981000" + std::to_string(i)}});
    host::WebhookResponder responder;
    ASSERT_TRUE(responder.listen());
    // The port is known once the responder listens, so the address is written after listen() and
    // before the host starts. The password is a distinctive text that the last check can search
    // for in the host's output.
    other->execute(
        "UPDATE KOVRA_MAT.INTEGRACAO_API SET URL = :U, SENHA = 'Senha-Do-Teste-8' WHERE NOME = 'DolvantiWebhooks'",
        {{"U", "http://127.0.0.1:" + std::to_string(responder.port())}});
    const auto [rc, out] =
        run({"--user", "KOVRA", "--open", "9810", "--close", "--station", "KOVRA-DEMO", "--unattended"});
    EXPECT_EQ(rc, 0) << out;
    // Each search starts at the previous hit, so the three lines must come in this order. A
    // missing line makes its position npos, and a search starting at npos finds nothing, so the
    // later positions fail with it.
    const auto a = out.find("recepção 9810: encerrada");
    const auto b = out.find("recepção 9810: aberta", a);
    const auto c = out.find("recepção 9810: encerrada", b);
    EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos) << out;
    ASSERT_EQ(responder.requests().size(), 3u) << out;
    std::vector<std::string> operacoes;
    // A body with neither marker becomes "?", so the comparison below fails and prints where in
    // the sequence it came.
    for (const auto& r : responder.requests())
        operacoes.push_back(r.body.contains("\"operacao\":\"insert\"")   ? "insert"
                            : r.body.contains("\"operacao\":\"delete\"") ? "delete"
                                                                         : "?");
    EXPECT_EQ(operacoes, (std::vector<std::string>{"insert", "delete", "insert"}));
    auto rs = connection->execute("SELECT SITUACAO FROM KOVRA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    ASSERT_EQ(rs.rows.size(), 3u);
    for (const auto& row : rs.rows)
        EXPECT_EQ(show(row[0]), "Integração Concluida");
    EXPECT_NE(show(scalar("SELECT DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9810")),
              "<null>");
    // Unattended, the question about the open pallets still appears in the output; the pallet
    // going from 'I' to 'C' shows that it was answered with a yes.
    EXPECT_NE(out.find("Deseja encerrá-los agora ?"), std::string::npos) << out;
    EXPECT_EQ(show(scalar("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 9810")), "C");
    EXPECT_EQ(out.find("Senha-Do-Teste-8"), std::string::npos);
}

TEST_F(HostClosing, UsageNamesTheClosingForm)
{
    // --open without --close is refused with a non-zero code, and the output must show the form
    // that is accepted.
    const auto [rc, out] = run({"--user", "KOVRA", "--open", "9810"});
    EXPECT_NE(rc, 0);
    EXPECT_NE(out.find("--open ID --close"), std::string::npos) << out;
}

} // namespace
