// The document's orders in the session's order list (key 0 of KOVRA.CLAUSULA_IN), on both engines:
// every order given once, however many there are, and nothing of the list before them.
#include "printing_test_support.h"

#include "certificate_host.h"
#include "platform/db/format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kovra;
using kovra::printing::test::DemoPrint;

namespace {

class ListaDePedidos : public DemoPrint, public ::testing::WithParamInterface<kovra::test::Engine> {
protected:
    kovra::test::Engine engine() const override { return GetParam(); }

    std::multiset<std::int64_t> chaveZero()
    {
        std::multiset<std::int64_t> r;
        for (const auto& l : base->execute("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0").rows)
            r.insert(static_cast<std::int64_t>(std::stod(db::valueToString(l[0]))));
        return r;
    }
};

// The list is written a batch of orders per statement: counts below, at and past a batch's size,
// with repeats and an order the plant does not have, leave each order once; the shipment's two
// orders then print as before.
TEST_P(ListaDePedidos, HoldsEachOrderOfTheDocumentOnceWhateverTheirNumber)
{
    for (const int quantos : {1, 63, 64, 65, 130}) {
        SCOPED_TRACE(quantos);
        std::vector<std::int64_t> pedidos;
        std::set<std::int64_t> esperados;
        for (int k = 0; k < quantos; ++k) {
            const std::int64_t p = k == 0 ? 7001 : 900000 + k;
            pedidos.push_back(p);
            esperados.insert(p);
        }
        pedidos.push_back(7001); // given twice
        base->begin();
        base->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 123)"); // a former list's
        TF_CertificadoInspecao f;
        host::DocumentoCertificado doc;
        doc.pedidos = pedidos;
        doc.numeroDocumento = 555;
        std::string recusa;
        try {
            host::preparaJanela(f, doc, session);
        } catch (const std::exception& e) {
            recusa = e.what();
        }
        const auto lista = chaveZero();
        base->rollback();
        EXPECT_EQ(lista, std::multiset<std::int64_t>(esperados.begin(), esperados.end()));
        EXPECT_EQ(recusa, quantos == 1 ? "" : "Pedido não encontrado.");
    }
    auto f = janela("ex_impressao_certificado_sanitario_marunde", {7002, 7001, 7002});
    EXPECT_EQ(chaveZero(), (std::multiset<std::int64_t>{7001, 7002}));
    EXPECT_GT(f->Q_Relatorio.recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Motores, ListaDePedidos, ::testing::ValuesIn(kovra::test::kEngines),
                         [](const auto& caso) { return std::string(kovra::test::engineName(caso.param)); });

} // namespace
