// kovra-host's pallet commands end to end, as separate processes on one demo plant: palletizing
// 50 boxes, storing the closed pallet from reader labels, and looking it up.
#include "pallet_fixture.h"

#include <QFile>
#include <QProcess>

namespace kovra::pallets::test {
namespace {

// Each call starts a new process, so one step can hand its result to the next only through the
// plant file. What a later command prints was therefore really stored.
class PalletCommands : public PalletTest {
public:
    // Returns standard output only; the exit code is written through rc when the caller passes
    // one.
    std::string roda(const QStringList& args, int* rc = nullptr)
    {
        QProcess p;
        p.setProgram(QStringLiteral(KOVRA_BINARY_DIR "/host/kovra-host"));
        p.setArguments(args);
        p.start();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(p.waitForFinished(60000));
        if (rc)
            *rc = p.exitCode();
        return p.readAllStandardOutput().toStdString();
    }
};

TEST_F(PalletCommands, PalletizeStoreAndLookUp)
{
    const QString db = QString::fromStdString(path);
    const QString capturado = QString::fromStdString(path + "-lpt1.out");
    int rc = -1;
    std::string out =
        roda({"pallets", db, "--reception", "900", "--product", "101", "--boxes", "50", "--capture", capturado}, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("caixa 48: pallet 100 completo, encerrado"), std::string::npos) << out;
    // A pallet of this product holds 48 boxes. Of the 50, 48 fill pallet 100, which closes, and 2
    // go to the new pallet 101, leaving 48 - 2 = 46 places on it.
    EXPECT_NE(out.find("101  48  2  46  I"), std::string::npos) << out;
    EXPECT_NE(out.find("100  48  48  0  C"), std::string::npos) << out;
    QFile label(capturado);
    ASSERT_TRUE(label.open(QIODevice::ReadOnly));
    const std::string zpl = label.readAll().toStdString();
    EXPECT_NE(zpl.find("^FDPALLET 100^FS"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("CAIXAS: 48"), std::string::npos) << zpl;

    // The reads are passed in the order a reader would send them: chamber, address, pallet.
    out = roda({"enderecar", db, "--read", "C1", "--read", "E101", "--read", "P100"}, &rc);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("100  00001001 - PICANHA BOVINA RESFRIADA  101 - CAMARA 01 RUA B POSICAO 01  "
                       "1 - CAMARA 01 - RESFRIADOS  COMPLETO"),
              std::string::npos)
        << out;
    out = roda({"consulta-pallet", db, "--pallet", "100"}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("ENDEREÇO: CAMARA 01 RUA B POSICAO 01"), std::string::npos) << out;

    // A refusal is printed and changes nothing; the exit code tells a database error.
    out = roda({"enderecar", db, "--read", "C1", "--read", "E101", "--read", "P101"}, &rc);
    EXPECT_NE(
        out.find("mensagem: OPERAÇÃO NÃO PERMITIDA! / Endereço Almoxarifado é do tipo Único e já existe um pallet "
                 "endereçado."),
        std::string::npos)
        << out;
    // Checked in the database as well, since the printed message alone would not show that pallet
    // 101 stayed without an address.
    EXPECT_TRUE(scalar("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 101").isNull());

    // Taking pallet 100 out must clear its address, which the lookup in the next process confirms.
    out = roda({"enderecar", db, "--saida", "--read", "P100"}, &rc);
    EXPECT_EQ(rc, 0) << out;
    out = roda({"consulta-pallet", db, "--pallet", "100"}, &rc);
    EXPECT_NE(out.find("(nenhum endereço)"), std::string::npos) << out;
}

} // namespace
} // namespace kovra::pallets::test
