/*
 * Feeds label texts to the addressing window and checks what becomes of the pallet rows, the edits
 * and the messages. Each read goes through ProcessaLeitura and builds on the ones before: a
 * chamber, then an address in it, then pallets, which are allocated as they are read. Refusals are
 * found in the recorded large messages or the scripted dialogs, database errors in erros, and many
 * tests compare estado() before and after to show that nothing moved. The label parsing functions
 * are tested on their own, without window or database. The last tests cover the pallet query
 * window and the message window's sound and answers.
 */
#include "pallet_fixture.h"

#include "devices/pty_pair.h"
#include "pallets/U_ConsultaPallet.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "support/window_fit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gmock/gmock.h>

namespace kovra::pallets::test {
namespace {

// Demo storage: chamber 1 (code 1) with 101 single and 102 single blocked ("AVARIA NO PISO");
// chamber 2 (code 2) with 201 collective of 6 and 202 free without mixing, holding pallet 50 of
// product 102 (code 1002).
class Enderecamento : public PalletTest {
public:
    // The window comes after the base SetUp, which provides the database it reads. Parameters are
    // loaded before the operation is set because they decide whether the chamber panel is shown.
    // 'E' puts pallets into addresses, 'S' takes them out.
    void SetUp() override
    {
        PalletTest::SetUp();
        janela = std::make_unique<TF_EnderecamentoPallet>();
        janela->CarregaParametros();
        janela->SetaOperacao('E');
    }
    void TearDown() override
    {
        // The window, with its open query, goes before the base class takes the session away.
        janela.reset();
        PalletTest::TearDown();
    }
    // One read, as the reader delivers it; false when it ended in a refusal or an error.
    bool le(const std::string& texto)
    {
        // True does not prove that the pallet was addressed: a pallet read with no address set
        // shows its message and still returns true. Tests therefore look at the database or the
        // messages as well.
        return ui::guarded([&] { janela->ProcessaLeitura(texto); });
    }
    db::Value endereco(int p)
    {
        return scalar("SELECT ID_ENDERECO_ALMOXARIFADO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = :P", {{"P", p}});
    }
    std::vector<double> lista()
    {
        // Walks the window's own dataset, so its current row moves too. The local q hides the
        // fixture's q() inside this function.
        std::vector<double> ids;
        auto& q = *janela->Q_EnderecamentoPallet;
        for (q.first(); !q.eof(); q.next())
            ids.push_back(q.fieldByName("ID_PALLET").asFloat());
        return ids;
    }
    std::unique_ptr<TF_EnderecamentoPallet> janela;
};

TEST(ClassificaLeitura, DispatchByFirstCharacterAndOperation)
{
    struct Caso {
        const char* texto;
        char operacao;
        bool painel;
        TipoLeitura esperado;
    };
    // A chamber label counts only in 'E' with the chamber panel shown, an address label in 'E'
    // with or without it, and neither in 'S'. An unknown first letter such as X is classed as a
    // pallet, so that the pallet step can name the wrong letter to the operator; blank text is
    // dropped.
    const Caso casos[] = {
        {"C1", 'E', true, TipoLeitura::Camara},     {"C1", 'E', false, TipoLeitura::Ignorada},
        {"E101", 'E', true, TipoLeitura::Endereco}, {"E101", 'E', false, TipoLeitura::Endereco},
        {"C1", 'S', true, TipoLeitura::Ignorada},   {"E101", 'S', true, TipoLeitura::Ignorada},
        {"P100", 'E', true, TipoLeitura::Pallet},   {"P100", 'S', false, TipoLeitura::Pallet},
        {"X123", 'E', true, TipoLeitura::Pallet},   {"  ", 'E', true, TipoLeitura::Ignorada},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ClassificaLeitura(c.texto, c.operacao, c.painel), c.esperado)
            << c.texto << " " << c.operacao << " " << c.painel;
}

TEST(NumeroEtiqueta, OneToEighteenAsciiDigits)
{
    // Leading zeros are allowed and drop out of the value. Eighteen digits always fit in a signed
    // 64-bit integer, so no overflow check is needed; the nineteen-digit text below is refused for
    // its length, although that value would still fit.
    EXPECT_EQ(NumeroEtiqueta("100"), 100);
    EXPECT_EQ(NumeroEtiqueta("000000000000000007"), 7);
    EXPECT_EQ(NumeroEtiqueta("999999999999999999"), 999999999999999999LL);
    // Signs, exponents, separators and hexadecimal are refused, although common number parsers
    // accept some of them. The last text is made of digits outside ASCII.
    for (const char* t : {"", "1,5", "1E3", "-4", "1 2", "+4", "1.0", "12A", "0x1F", "1234567890123456789", "١٢"})
        EXPECT_FALSE(NumeroEtiqueta(t).has_value()) << t;
}

TEST(ClausulaInPallets, ScannedNumbersBecomeBoundParametersNeverText)
{
    db::Params p;
    const std::string sql = "SELECT * FROM KOVRA_PCP.PALLET PA WHERE 1 = 1\n/*CLAUSULA IN*/\n";
    // An empty list still gives a condition. Dropping the marker without one would list the whole
    // table, and an empty IN () is not valid SQL; IN (0) keeps the statement valid and needs no
    // parameter.
    EXPECT_EQ(ClausulaInPallets(sql, {}, p),
              "SELECT * FROM KOVRA_PCP.PALLET PA WHERE 1 = 1\n AND PA.ID_PALLET IN (0)\n");
    EXPECT_TRUE(p.empty());
    // Placeholders are numbered from 1 in reading order, unsorted: 12 becomes PALLET_1 and 7
    // becomes PALLET_2. The values travel only in p, as integers.
    EXPECT_EQ(ClausulaInPallets(sql, {12, 7}, p),
              "SELECT * FROM KOVRA_PCP.PALLET PA WHERE 1 = 1\n AND PA.ID_PALLET IN (:PALLET_1, :PALLET_2)\n");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].first, "PALLET_1");
    EXPECT_EQ(p[0].second, db::Value(std::int64_t{12}));
    EXPECT_EQ(p[1].second, db::Value(std::int64_t{7}));
}

// nome becomes the suffix of the test's name, so it must be unique in the list and made of ASCII
// letters and digits.
struct Leitura {
    const char* nome;
    const char* texto;
    const char* mensagem; // "" when nothing is shown
};

class LeituraPallet : public Enderecamento, public ::testing::WithParamInterface<Leitura> {};

TEST_P(LeituraPallet, RefusedPalletLabelsShowTheirTextAndChangeNothing)
{
    // One pallet in each situation that may not be addressed, for the cases Aberto and Encerrado.
    // The other cases do not use them.
    pallet(300, "A", 101);
    pallet(301, "E", 101);
    // A valid chamber and address come first, so that a refusal can only come from the label under
    // test and not from a missing address.
    ASSERT_TRUE(le("C1"));
    ASSERT_TRUE(le("E101"));
    const std::string antes = estado();
    grandes.clear();
    // The result of le is left out of the checks; the single message and the unchanged state
    // decide.
    le(GetParam().texto);
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], GetParam().mensagem);
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(lista().empty());
    EXPECT_TRUE(erros.empty());
}

// The texts 1E3, 1,5 and -4 would be numbers to a lenient parser, and each must be refused as it
// was read. The two E labels go through the same checks: a rest that is no number and an id that
// does not exist share one message.
INSTANTIATE_TEST_SUITE_P(
    Refusals, LeituraPallet,
    ::testing::Values(
        Leitura{"PrimeiraPosicao", "X123",
                "Etiqueta fora do Padrão de Pallet!\nA 1° posição deve ser \"P\" e foi lido \"X\""},
        Leitura{"LetraNoNumero", "P12A",
                "Etiqueta fora do Padrão de Pallet!\nO N° do Pallet lido \"12A\" deve ser numérico!"},
        Leitura{"Expoente", "P1E3",
                "Etiqueta fora do Padrão de Pallet!\nO N° do Pallet lido \"1E3\" deve ser numérico!"},
        Leitura{"Virgula", "P1,5",
                "Etiqueta fora do Padrão de Pallet!\nO N° do Pallet lido \"1,5\" deve ser numérico!"},
        Leitura{"Negativo", "P-4", "Etiqueta fora do Padrão de Pallet!\nO N° do Pallet lido \"-4\" deve ser numérico!"},
        Leitura{"Espaco", "P1 2", "Etiqueta fora do Padrão de Pallet!\nO N° do Pallet lido \"1 2\" deve ser numérico!"},
        Leitura{"Inexistente", "P999", "Pallet \"999\" não encontrado!"},
        Leitura{"Aberto", "P300", "Operação não permitida! O Pallet \"300\" está \"ABERTO\" !"},
        Leitura{"Encerrado", "P301", "Operação não permitida! O Pallet \"301\" está \"ENCERRADO\" !"},
        Leitura{"EnderecoSemNumero", "EX", "Endereço não encontrado ou não disponível!"},
        Leitura{"EnderecoInexistente", "E999", "Endereço não encontrado ou não disponível!"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Enderecamento, ChamberAndAddressLabelsFillTheEdits)
{
    ASSERT_TRUE(le("C2"));
    // The edit holds the chamber's code and V_ID_CAMARA its id. In the demo data both are 2, so
    // this pair of checks cannot tell them apart.
    EXPECT_EQ(janela->nEdtCamara->Value(), 2.0);
    EXPECT_EQ(janela->V_ID_CAMARA, 2.0);
    EXPECT_EQ(janela->lblCamara->text().toStdString(), "CAMARA 02 - CONGELADOS");
    EXPECT_EQ(janela->nEdtEndereco->Value(), 2.0); // the first available address is proposed
    ASSERT_TRUE(le("E201"));
    EXPECT_EQ(janela->nEdtEndereco->Value(), 201.0);
    EXPECT_EQ(janela->V_ID_ENDERECO, 201.0);
    EXPECT_EQ(janela->lblEndereco->text().toStdString(), "CAMARA 02 RUA B COLETIVO");
    // A chamber label whose rest is no whole number, or no chamber: not found, nothing changes.
    for (const char* t : {"C2X", "C9"}) {
        // These refusals go through the standard dialogs and not the large message window, which
        // is why grandes is still empty at the end of the test.
        EXPECT_FALSE(le(t));
        EXPECT_EQ(dialogos->texts().back(),
                  "Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por favor, verifique!");
        EXPECT_EQ(janela->nEdtCamara->Value(), 2.0);
        EXPECT_EQ(janela->V_ID_ENDERECO, 201.0);
    }
    // A chamber code typed that is no chamber of the company.
    janela->nEdtCamara->setValue(7);
    // setValue does not leave the edit, so the exit handler, where the code is looked up, is
    // called by hand.
    EXPECT_FALSE(ui::guarded([&] { janela->nEdtCamaraExit(); }));
    // Two refused labels and one refused typed code make three dialogs.
    EXPECT_EQ(dialogos->texts().size(), 3u);
    // In Saída chamber and address labels are ignored.
    janela->SetaOperacao('S');
    EXPECT_TRUE(janela->pnlEndereco->isHidden());
    // Cleared first, so that an E101 that was wrongly accepted would show as a change.
    janela->nEdtEndereco->setValue(0);
    EXPECT_TRUE(le("E101"));
    EXPECT_TRUE(le("C1"));
    EXPECT_EQ(janela->nEdtEndereco->Value(), 0.0);
    EXPECT_TRUE(grandes.empty());
}

TEST_F(Enderecamento, WithoutTheChamberPanelTheAddressGivesTheChamber)
{
    // The window keeps the parameters it has loaded, so both calls from SetUp are repeated for the
    // change to take effect.
    q("UPDATE KOVRA_PCP.PARAMETROS SET INFORMA_CAMARA_ENDERECAMENTO = 0");
    janela->CarregaParametros();
    janela->SetaOperacao('E');
    EXPECT_TRUE(janela->pnlCamara->isHidden());
    EXPECT_TRUE(le("C2")); // ignored
    EXPECT_EQ(janela->nEdtCamara->Value(), 0.0);
    // Address 201 belongs to chamber 2. With no chamber read, the address fills the chamber edit,
    // and the pallet row below gets both ids.
    ASSERT_TRUE(le("E201"));
    EXPECT_EQ(janela->nEdtCamara->Value(), 2.0);
    pallet(330, "C", 101);
    ASSERT_TRUE(le("P330"));
    EXPECT_EQ(endereco(330).number(), 201.0);
    EXPECT_EQ(num("SELECT ID_CAMARA FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 330"), 2.0);
}

TEST_F(Enderecamento, APalletNeedsAnAddressFirst)
{
    pallet(330, "C", 101);
    // This refusal is only a message and not an error, hence true; the empty address is what shows
    // that nothing was allocated.
    EXPECT_TRUE(le("P330"));
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], "Atenção!\nÉ necessário informar o Endereço antes de realizar a leitura do Pallet.");
    EXPECT_TRUE(endereco(330).isNull());
}

// One unusable address: preparo is the SQL that makes it so, leitura the label that is read,
// mensagem the single text expected.
struct Saida {
    const char* nome;
    const char* preparo;
    const char* leitura;
    const char* mensagem;
};

class SaidaEndereco : public Enderecamento, public ::testing::WithParamInterface<Saida> {};

TEST_P(SaidaEndereco, UnusableAddressesAreRefusedOnLeavingTheEdit)
{
    // 320 starts without an address and is moved to 101 by the case UnicoOcupado. 321 already sits
    // in 201 and is the pallet that fills it in ColetivoCheio.
    pallet(320, "C", 101);
    pallet(321, "C", 103, 201, 2);
    // An empty string means that no preparation is needed. The first character is read directly,
    // so preparo must never be null.
    if (*GetParam().preparo)
        q(GetParam().preparo);
    // Taken after the preparation, so the comparison covers only what the read itself did.
    const std::string antes = estado();
    EXPECT_FALSE(le(GetParam().leitura));
    // Some refusals use the large window and others a standard dialog. Joining both lists checks
    // that exactly one message appeared, whichever way it came.
    std::vector<std::string> vistos = grandes;
    for (const auto& t : dialogos->texts())
        vistos.push_back(t);
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0], GetParam().mensagem);
    // Both the edit and the id go back to zero. If the id stayed, the next pallet read would still
    // go to the refused address.
    EXPECT_EQ(janela->nEdtEndereco->Value(), 0.0);
    EXPECT_EQ(janela->V_ID_ENDERECO, 0.0);
    EXPECT_EQ(estado(), antes);
}

// UnicoOcupado has a pallet at 101 while UnicoAlocado only sets the flag, so the two rules are
// tested apart. ColetivoCheio lowers the capacity of 201 from 6 to 1; with pallet 321 there, it is
// full at 1 of 1.
INSTANTIATE_TEST_SUITE_P(
    Refusals, SaidaEndereco,
    ::testing::Values(
        Saida{"UnicoOcupado", "UPDATE KOVRA_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = 101 WHERE ID_PALLET = 320",
              "E101",
              "OPERAÇÃO NÃO PERMITIDA!\nEndereço Almoxarifado é do tipo Único e já existe um pallet endereçado."},
        Saida{"UnicoAlocado",
              "UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET ALOCADO = 1 WHERE ID_ENDERECO_ALMOXARIFADO = 101", "E101",
              "OPERAÇÃO NÃO PERMITIDA!\nEndereço Almoxarifado já alocado."},
        Saida{"ColetivoCheio",
              "UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET NUMERO_POSICOES = 1 WHERE ID_ENDERECO_ALMOXARIFADO = 201",
              "E201",
              "OPERAÇÃO NÃO PERMITIDA!\nEndereço Almoxarifado é do tipo Coletivo com Capacidade para 1 Pallets\ne já "
              "existe(m) 1 Pallets endereçados."},
        Saida{"Bloqueado", "", "E102",
              "Endereço não pode ser utilizado porque ele está bloqueado pelo Motivo: \"AVARIA NO PISO\" !"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(Enderecamento, MixingIsRefusedNamingTheAddressProductAndCount)
{
    // Address 202 already holds pallet 50 of product 102. So 340, of product 101, must be refused
    // there and 342, of product 102, accepted; 341 is mixed and has no product of its own.
    pallet(340, "C", 101);
    pallet(341, "C", db::Value(), {}, {}, "M"); // a mixed pallet
    pallet(342, "C", 102);
    ASSERT_TRUE(le("C2"));
    ASSERT_TRUE(le("E202"));
    const std::string antes = estado();
    le("P340");
    ASSERT_EQ(grandes.size(), 1u);
    // The message shows the product code, 1002, and not the key 102 that the pallet row stores.
    EXPECT_EQ(grandes[0],
              "Já existem 1 Pallets do Produto 1002 - CONTRAFILE BOVINO RESFRIADO endereçadas neste endereço, "
              "e não é permitido misturar Produtos! Por favor, verifique!");
    // Another pallet of the same product as the one there is welcome.
    EXPECT_TRUE(le("P342"));
    EXPECT_EQ(endereco(342).number(), 202.0);
    EXPECT_EQ(grandes.size(), 1u);
    // Undoes the accepted pallet by hand so that the state can be compared with antes. As estado()
    // also lists the addresses, this shows that the address row is as it was too.
    q("UPDATE KOVRA_PCP.PALLET SET ID_ENDERECO_ALMOXARIFADO = NULL, ID_CAMARA = NULL WHERE ID_PALLET = 342");
    EXPECT_EQ(estado(), antes);
    // A mixed pallet never goes to an address that does not mix, even an empty one.
    ASSERT_TRUE(le("C1"));
    // 101 is empty, so the second refusal comes from the pallet's type alone and not from a
    // product already there.
    ASSERT_TRUE(le("E101"));
    le("P341");
    ASSERT_EQ(grandes.size(), 2u);
    EXPECT_EQ(grandes[1], "Em endereços que não permitem misturar produtos, não é permitido endereçar pallets mistos! "
                          "Por favor, verifique");
    EXPECT_TRUE(endereco(341).isNull());
}

TEST_F(Enderecamento, DestinationMarketRefusesOnlyAPalletOfAnotherMarket)
{
    pallet(350, "C", 101);
    pallet(351, "C", 101);
    pallet(352, "C", 101);
    q("UPDATE KOVRA_PCP.PALLET SET ID_DESTINO_ABATE = 5 WHERE ID_PALLET = 350");
    q("UPDATE KOVRA_PCP.PALLET SET ID_DESTINO_ABATE = 7 WHERE ID_PALLET = 351");
    // A refusal needs a market on both sides, and the two must differ. At 201, now market 5,
    // pallet 350 (5) and pallet 352 (none) pass and 351 (7) is refused; 101 has no market and
    // takes 351.
    q("UPDATE KOVRA_MAT.ENDERECO_ALMOXARIFADO SET ID_DESTINO_ABATE = 5 WHERE ID_ENDERECO_ALMOXARIFADO = 201");
    ASSERT_TRUE(le("C2"));
    ASSERT_TRUE(le("E201"));
    EXPECT_TRUE(le("P350")); // same market
    EXPECT_TRUE(le("P352")); // no market
    le("P351");
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], "Mercado de Destino do Pallet difere do Mercado de Destino do Endereço.");
    EXPECT_EQ(endereco(350).number(), 201.0);
    EXPECT_EQ(endereco(352).number(), 201.0);
    EXPECT_TRUE(endereco(351).isNull());
    // An address without a market takes a pallet with one.
    ASSERT_TRUE(le("C1"));
    ASSERT_TRUE(le("E101"));
    EXPECT_TRUE(le("P351"));
    EXPECT_EQ(endereco(351).number(), 101.0);
}

TEST_F(Enderecamento, EachPalletReadIsAllocatedOnceAndTheListStays)
{
    pallet(330, "C", 101);
    pallet(331, "I", 101);
    ASSERT_TRUE(le("C2"));
    ASSERT_TRUE(le("E201"));
    ASSERT_TRUE(le("P330"));
    ASSERT_TRUE(le("P331")); // the second read does not allocate 330 again (the package refuses that)
    EXPECT_TRUE(erros.empty()) << (erros.empty() ? "" : erros[0]);
    EXPECT_EQ(endereco(330).number(), 201.0);
    EXPECT_EQ(endereco(331).number(), 201.0);
    // The list keeps what was read earlier although it is already allocated, so confirming must
    // pick out the new pallets only.
    EXPECT_EQ(lista(), (std::vector<double>{330, 331}));
    // The same ids as text, in reading order.
    EXPECT_EQ(janela->clausula_in, "330, 331");
    EXPECT_EQ(janela->Q_EnderecamentoPallet->fieldByName("ENDERECO").asString(), "201 - CAMARA 02 RUA B COLETIVO");
    EXPECT_FALSE(session->inTransaction());

    // Saída takes them out, each once.
    janela->SetaOperacao('S');
    // No address is read in this operation; the pallet label alone is enough. A second removal of
    // 330 while 331 is read would leave an error in erros.
    ASSERT_TRUE(le("P330"));
    ASSERT_TRUE(le("P331"));
    EXPECT_TRUE(erros.empty()) << (erros.empty() ? "" : erros[0]);
    EXPECT_TRUE(endereco(330).isNull());
    EXPECT_TRUE(endereco(331).isNull());
    // The address is free again only after the last pallet has left it.
    EXPECT_EQ(num("SELECT ALOCADO FROM KOVRA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = 201"), 0.0);
}

// What the operator sees: the list under its own titles, in its own order, the ids and codes the
// window reads kept out of it; the tool bar's captions whole, with the theme's pictures.
TEST_F(Enderecamento, ListShowsTheOperatorsColumnsAndTheToolBarWholeCaptions)
{
    pallet(330, "C", 101);
    // Shown first (showing starts a new list); a serial reader: the tool bar shows "<F8> Configurar"
    // and "CodBar Manual" beside "<F1> Sair".
    janela->show();
    kovra::testing::PtyPair pty;
    // The reader's settings are filled in by hand in place of the station's stored ones;
    // PreparaLeitor then opens the port and arranges the tool bar for a serial reader.
    janela->parametroPeriferico.Parametrizado = true;
    janela->parametroPeriferico.TipoLeitor = "S";
    janela->parametroPeriferico.PortaComunicacaoLeitor = pty.slavePath();
    janela->parametroPeriferico.BitsSegundosLeitor = 9600;
    janela->parametroPeriferico.BitsDadosLeitor = 8;
    janela->PreparaLeitor();
    ASSERT_TRUE(le("C2"));
    ASSERT_TRUE(le("E201"));
    ASSERT_TRUE(le("P330"));
    // Lets pending layout and paint events run, because the checks below measure the window as it
    // is drawn.
    QCoreApplication::processEvents();
    const QStringList titulos{"Pallet", "Tipo",           "Produto",  "Cliente", "Contrato", "Endereço Almoxarifado",
                              "Câmara", "Qtde Etiquetas", "Situação", "Origem"};
    EXPECT_EQ(kovra::test::visibleGridTitles(*janela->grdEndPallet), titulos);
    auto* m = janela->grdEndPallet->model();
    // Columns 0, 5 and 8 match Pallet, Endereço Almoxarifado and Situação in titulos, which holds
    // only if no hidden key column comes before them in the model.
    EXPECT_EQ(m->index(0, 0).data().toString(), "330");
    EXPECT_EQ(m->index(0, 5).data().toString(), "201 - CAMARA 02 RUA B COLETIVO");
    EXPECT_EQ(m->index(0, 8).data().toString(), "COMPLETO");
    // The key columns are still there for the code.
    EXPECT_EQ(janela->Q_EnderecamentoPallet->fieldByName("ID_ENDERECO_ALMOXARIFADO").asFloat(), 201.0);
    EXPECT_THAT(kovra::test::checkWindowFit(*janela), ::testing::IsEmpty());
    EXPECT_THAT(kovra::test::checkCaptionsShown(*janela, titulos), ::testing::IsEmpty());
    EXPECT_THAT(kovra::test::checkCaptionsShown(*janela, {"<F1> Sair", "<F8> Configurar", "CodBar Manual"}),
                ::testing::IsEmpty());
    for (auto* b : {janela->B_Sair, janela->SpeedButton3, janela->B_CodBarManual})
        EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
}

TEST_F(Enderecamento, ASecondPalletAtASingleAddressRollsBackWithTheDatabaseText)
{
    pallet(330, "C", 101);
    pallet(331, "C", 101);
    ASSERT_TRUE(le("C1"));
    ASSERT_TRUE(le("E101"));
    ASSERT_TRUE(le("P330"));
    // E101 was accepted while the address was still empty and the window keeps it after P330. The
    // second pallet is therefore stopped by the database during the confirmation, and not by the
    // checks made on reading an address.
    EXPECT_FALSE(le("P331"));
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0], "ORA-20084: Endereço 101 já está ocupado.\r\rOperação cancelada!");
    EXPECT_EQ(endereco(330).number(), 101.0); // confirmed before
    EXPECT_TRUE(endereco(331).isNull());
    // The failure empties the list and the edit, so the next read starts afresh and does not try
    // 331 again. Pallet 330 was confirmed by its own read and keeps its address.
    EXPECT_TRUE(lista().empty());
    EXPECT_TRUE(janela->EdtCodBar->text().isEmpty());
    EXPECT_FALSE(session->inTransaction());
}

TEST_F(Enderecamento, TheOpenersTransactionSurvivesARefusedConfirmation)
{
    pallet(330, "C", 101);
    pallet(331, "C", 101);
    pallet(332, "C", 101, 101, 1); // already in 101
    // The window's confirmations now run inside a transaction that someone else owns, so a refusal
    // may undo only its own work.
    db::Transaction dono = session->startTransaction();
    // A witness row: if a refused confirmation rolled back the whole transaction, this row would
    // vanish with it.
    q("INSERT INTO KOVRA_PCP.CONTRATO (ID_CONTRATO, DESCRICAO) VALUES (1, 'DO DONO')");
    ASSERT_TRUE(le("C2"));
    ASSERT_TRUE(le("E201"));
    ASSERT_TRUE(le("P330"));
    // 332 sits in 101 already: the package refuses, this confirmation rolls back.
    EXPECT_FALSE(le("P332"));
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0], "ORA-20049: Pallet 332 já está endereçado.\r\rOperação cancelada!");
    // The outer transaction must still be open here, with both the witness row and the earlier
    // allocation of 330 in it.
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(endereco(330).number(), 201.0); // the earlier confirmation stands
    EXPECT_EQ(endereco(332).number(), 101.0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM KOVRA_PCP.CONTRATO"), 1.0);
    dono.commit();
    // Counted again after the commit, to show that the owner could still complete its transaction.
    EXPECT_EQ(num("SELECT COUNT(*) FROM KOVRA_PCP.CONTRATO"), 1.0);
    EXPECT_EQ(endereco(330).number(), 201.0);
}

TEST_F(Enderecamento, ConfirmingAnEmptyListSaysSo)
{
    // No pallet has been read, so the handler has to stop at its message before it starts any
    // allocation.
    janela->b_confirmaClick();
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], "Pallet não informado!");
}

TEST_F(Enderecamento, ASerialReaderWithNulBytesAddressesThePallet)
{
    pallet(100, "C", 101);
    kovra::testing::PtyPair pty;
    janela->parametroPeriferico.Parametrizado = true;
    janela->parametroPeriferico.TipoLeitor = "S";
    janela->parametroPeriferico.PortaComunicacaoLeitor = pty.slavePath();
    janela->parametroPeriferico.BitsSegundosLeitor = 9600;
    janela->parametroPeriferico.BitsDadosLeitor = 8;
    janela->PreparaLeitor();
    ASSERT_TRUE(janela->ComPort3->connected());
    // While the serial reader is connected, the panel for typing codes is disabled.
    EXPECT_FALSE(janela->pnlCodBar->isEnabled());
    // The underscores only hold the place of the NUL bytes: a real NUL in the literal would end
    // the string there. After the replacement the label is P1, two NULs, 00, and it must be read
    // as P100.
    std::string lido = "C1\r\nE101\r\nP1__00\r\n";
    std::replace(lido.begin(), lido.end(), '_', '\0'); // the reader's NUL padding inside the label
    pty.write(lido);
    QElapsedTimer t;
    t.start();
    // The bytes reach the window only while events are processed. The loop ends when the pallet
    // has an address or after five seconds, and the check below then fails if nothing arrived.
    while (endereco(100).isNull() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(endereco(100).number(), 101.0);
    EXPECT_TRUE(grandes.empty()) << grandes[0];
    EXPECT_TRUE(erros.empty());
}

class Consulta : public PalletTest {};

TEST_F(Consulta, ByPalletAndByProduct)
{
    TF_ConsultaPallet c;
    c.NumEdit1->setValue(50);
    // Setting the value does not run the query; the exit handler does, so it is called after each
    // change.
    c.NumEdit1Exit();
    ASSERT_EQ(c.Q_Pallet->recordCount(), 1);
    EXPECT_EQ(c.Q_Pallet->fieldByName("ENDERECO").asString(), "CAMARA 02 RUA C LIVRE");
    EXPECT_EQ(c.Q_Pallet->fieldByName("ENDERECO").displayName(), "ENDEREÇO");
    // Zero switches the pallet filter off, leaving the product as the only condition.
    c.NumEdit1->setValue(0);
    // This edit takes the product code, 1002, while the pallet row stores the key 102. Pallet 50
    // is the demo pallet found by it.
    c.NumEdit2->setValue(1002);
    c.NumEdit2Exit();
    EXPECT_EQ(c.Label3->text().toStdString(), "CONTRAFILE BOVINO RESFRIADO");
    EXPECT_EQ(c.Q_Pallet->recordCount(), 1);
    c.NumEdit2->setValue(1001);
    c.NumEdit2Exit();
    EXPECT_EQ(c.Q_Pallet->recordCount(), 0);
    // With both edits at zero there is no filter; the single row is again pallet 50, the only one
    // in the demo data.
    c.NumEdit2->setValue(0);
    c.NumEdit2Exit();
    EXPECT_EQ(c.Label3->text().toStdString(), "<Todos>");
    EXPECT_EQ(c.Q_Pallet->recordCount(), 1);
    c.NumEdit1->setValue(51);
    c.NumEdit1Exit();
    EXPECT_EQ(c.Q_Pallet->recordCount(), 0);
}

} // namespace
} // namespace kovra::pallets::test

namespace kovra::pallets::test {
namespace {

TEST(ImpressaoEtiquetasMensagem, ErrorSoundPlaysItsFileOrBeepsAndAnswersAreNumbered)
{
    // The service takes ownership, and the plain pointer is kept to read what was recorded. It is
    // valid only until the previous service is put back at the end.
    auto* gravado = new ui::RecordingSound;
    auto anterior = ui::setSoundService(std::unique_ptr<ui::SoundService>(gravado));
    // ArquivoSomErro() gives access to one setting shared by all message windows, so its value is
    // copied here and restored at the end.
    const std::string arquivo = TF_ImpressaoEtiquetasMensagem::ArquivoSomErro();
    QTemporaryDir dir;
    const std::string wav = dir.filePath("erro.wav").toStdString();
    TF_ImpressaoEtiquetasMensagem m;
    TF_ImpressaoEtiquetasMensagem::ArquivoSomErro() = wav; // not there yet: the system beep
    m.FormShow();
    EXPECT_EQ(gravado->beeps, 1);
    QFile f(QString::fromStdString(wav));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content does not matter, since the recording service plays nothing; what counts is that
    // the file now exists.
    f.write("RIFF");
    f.close();
    m.FormShow();
    ASSERT_EQ(gravado->played.size(), 1u);
    EXPECT_EQ(gravado->played[0], wav);
    gravado->playResult = false; // a file that cannot be played: the beep instead
    m.FormShow();
    // One beep for the missing file and one for the failed playback. The successful call in
    // between added none.
    EXPECT_EQ(gravado->beeps, 2);
    m.SpeedButton2->click();
    // Each button leaves its own number in resultado, and this is the value that tells the answers
    // apart.
    EXPECT_EQ(m.resultado, 6);
    m.SpeedButton3->click();
    EXPECT_EQ(m.resultado, 7);
    m.SpeedButton1->click();
    EXPECT_EQ(m.resultado, 1);
    TF_ImpressaoEtiquetasMensagem::ArquivoSomErro() = arquivo;
    ui::setSoundService(std::move(anterior));
}

} // namespace
} // namespace kovra::pallets::test
