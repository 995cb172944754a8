// The host prints on its own session: its statements for the certificate window do not go through
// the library's alias, so they still run once the library has let go of the host (LibExit).
#include "demo_database.h"

#include "certificate_host.h"
#include "platform/sqlite/oracle_dialect.h"
#include "printing/full/procedures.h"
#include "shell/library.h"

using namespace kovra;

namespace {

class HostSessionPrint : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        host::registraBlocosMarcacaoLotes(dynamic_cast<sqlite::OracleDialect&>(connection->dialect()).routines());
        hostSession = session("KovraHost");
    }
    void TearDown() override
    {
        shell::LibExit();
        DemoDatabase::TearDown();
    }

    std::unique_ptr<printing::TF_CertificadoInspecao> janela(std::int32_t documento)
    {
        auto f = std::make_unique<printing::TF_CertificadoInspecao>();
        f->edVias.Text = "3";
        f->RDprint1.OnErrorEvent = [this](const std::string& m) { recusas.push_back(m); };
        host::DocumentoCertificado doc;
        doc.pedidos = {7001, 7002};
        doc.numeroDocumento = documento;
        host::preparaJanela(*f, doc, hostSession);
        return f;
    }

    std::shared_ptr<db::Session> hostSession;
    std::vector<std::string> recusas; // the page's refusals, as the host lists them
};

TEST_F(HostSessionPrint, HostQueriesStillOpenAfterLibExit)
{
    shell::DBSync(hostSession.get());
    ASSERT_NE(db::Session::findAlias(db::kDataBase), nullptr);
    {
        auto f = janela(555);
        db::Transaction tx = hostSession->startTransaction();
        printing::Impressao_Certificado_Sanitario_Marunde(f.get());
        tx.commit();
        EXPECT_GE(f->RDprint1.PaginaAtual(), 1);
    }

    shell::LibExit();
    ASSERT_EQ(db::Session::findAlias(db::kDataBase), nullptr) << "LibExit lets go of the library's alias";

    // The host prepares the next document on its own session: the order list is written and every
    // one of its datasets opens.
    auto f = janela(556);
    EXPECT_EQ(f->Q_Pedidos.recordCount(), 2);
    EXPECT_FALSE(f->Q_Relatorio.isEmpty());
    EXPECT_FALSE(f->Q_Empresa.isEmpty());
    f->Q_Relatorio.close();
    f->Q_Relatorio.open();
    EXPECT_EQ(f->Q_Relatorio.recordCount(), f->vQuantidadeRegistros);
}

} // namespace
