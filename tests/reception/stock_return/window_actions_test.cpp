// The stock-return window's keys, its weighing group's searches and its header checks, offscreen on
// the demo's reception 901 (cancelled NFe 1503: boxes 00000106-00000109). The searches run their
// real statements on the plant; the operator's choice is scripted.
#include "reception/stock_return/stock_return_lookups.h"
#include "stock_return_window_fixture.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

using namespace kovra;
using namespace kovra::reception;

namespace {

// One search as the window asked for it and the rows the plant gave.
struct Busca {
    std::string sql;
    // Column of the answer, counted from 1 as the window passes it; the scripted search takes one
    // off to index the row.
    int resultado = 0;
    db::Params parametros;
    std::vector<std::vector<db::Value>> linhas;
};

// Fixture for tests that press keys and buttons and then look at which searches opened. Each
// search is appended to buscas and nothing clears it within a test, so the sizes checked are
// running totals. The answer is steered by escolha, which a test may change between two searches
// without installing the script again.
class StockReturnWindowActions : public test::StockReturnWindowFixture {
protected:
    // The searches run on the plant; the answer is column `resultado` of the first row whose first
    // two columns mention `escolha` (Null: the operator cancels).
    void pesquisaReal(TF_RecepcaoProdutoDetalheRetornoEstoque& j)
    {
        // The lambda captures this, so escolha is read when the search opens and not when the
        // script is installed. It stays valid as long as the fixture, which also owns buscas.
        j.pesquisa = [this](const std::string& sql, int resultado, int, int, const db::Params& p) {
            // The statement runs and is recorded before any choice is made, so a cancelled search
            // still counts in buscas and its rows can be checked.
            Busca b{sql, resultado, p, sessao->execute(sql, p).rows};
            buscas.push_back(b);
            // The first matching row in the plant's order wins. The column that matches need not
            // be the one returned: a row can be found by its first column and answered with its
            // second when resultado is 2.
            for (const auto& l : b.linhas)
                for (std::size_t c = 0; c < 2 && c < l.size(); ++c)
                    if (!escolha.empty() && test::show(l[c]) == escolha)
                        return l[static_cast<std::size_t>(resultado - 1)];
            // Reached when escolha is empty or no row mentions it; both look like a cancel to the
            // window.
            return db::Value();
        };
    }
    static std::vector<std::string> coluna(const Busca& b, std::size_t c)
    {
        // The values are sorted so that a test compares what was offered without depending on the
        // order of the statement's rows.
        std::vector<std::string> v;
        for (const auto& l : b.linhas)
            v.push_back(test::show(l[c]));
        std::sort(v.begin(), v.end());
        return v;
    }
    // The window in the scale entry form, its box 00000106 already read.
    TF_RecepcaoProdutoDetalheRetornoEstoque& mostraBalancaComUmaCaixaLida()
    {
        // The box is read through the controller before the entry form changes, so the reception
        // already holds 106 when the weighing group appears. The script is installed last, which
        // leaves buscas empty when the test takes over.
        auto& j = mostra();
        EXPECT_TRUE(j.controle().LeCodigo(etiqueta("00000106"), false).recebido);
        j.findChild<QAbstractButton*>("rgFormaEntrada1")->click();
        EXPECT_TRUE(j.GroupBoxPesagem->isVisibleTo(&j));
        pesquisaReal(j);
        return j;
    }

    std::vector<Busca> buscas;
    std::string escolha;
};

TEST_F(StockReturnWindowActions, F2AndF6FocusProductAndWeightOnlyWhileTheWeighingGroupShows)
{
    // The scale form is stored before abre(901) opens the reception, so the weighing group shows
    // from the start and no click on the entry form is needed.
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    abre(901);
    auto& j = mostra();
    j.edtNumeroCaixa->setFocus();
    QTest::keyClick(j.edtNumeroCaixa, Qt::Key_F2);
    EXPECT_EQ(j.focusWidget(), j.edtProduto);
    QTest::keyClick(j.edtProduto, Qt::Key_F6);
    EXPECT_EQ(j.focusWidget(), j.edtPesoBruto) << "the read-only weight field takes the focus (frames are read there)";
    // The focus is on the weight field here, so a Ctrl+F2 taken for a plain F2 would move it to
    // the product and be noticed.
    QTest::keyClick(j.edtPesoBruto, Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(j.focusWidget(), j.edtPesoBruto) << "not with a modifier";

    j.findChild<QAbstractButton*>("rgFormaEntrada0")->click(); // reader: no weighing group
    ASSERT_FALSE(j.GroupBoxPesagem->isVisibleTo(&j));
    // One check after both keys is enough: the focus starts on the entity field, and neither F2
    // nor F6 would bring it back there once it had left.
    j.edtEntidade->setFocus();
    QTest::keyClick(j.edtEntidade, Qt::Key_F2);
    QTest::keyClick(j.edtEntidade, Qt::Key_F6);
    EXPECT_EQ(j.focusWidget(), j.edtEntidade);
}

TEST_F(StockReturnWindowActions, PalletKeysPressTheFramesButtonsWhileItsPanelShowsAndF3OtherwiseSearches)
{
    auto& j = mostra();
    pesquisaReal(j);
    std::vector<std::string> clicados;
    // Turns the three pallet buttons into recorders. Their real handlers are disconnected so that
    // no pallet work runs, and they are enabled because a disabled button ignores a click.
    const auto prepara = [&] {
        for (auto [botao, nome] : {std::pair{j.F_FramePaletizar1->btnEncerrarPallet, "encerrar"},
                                   std::pair{j.F_FramePaletizar1->btnEtiquetaPallet, "etiqueta"},
                                   std::pair{j.F_FramePaletizar1->btnEnderecarPallet, "enderecar"}}) {
            // Null receiver and slot drop every connection of clicked, including the recorder of
            // an earlier call; otherwise the second prepara would make each press count twice.
            QObject::disconnect(botao, &QToolButton::clicked, nullptr, nullptr);
            botao->setEnabled(true);
            // The name is copied into the lambda because the loop's variables are gone by the time
            // a key is pressed.
            QObject::connect(botao, &QToolButton::clicked,
                             [&clicados, n = std::string(nome)] { clicados.push_back(n); });
        }
    };
    prepara();
    // The buttons are enabled at this point, so only the hidden panel can keep the keys from
    // pressing them.
    QTest::keyClick(j.edtEntidade, Qt::Key_F8);
    QTest::keyClick(j.edtEntidade, Qt::Key_F7);
    QTest::keyClick(j.edtEntidade, Qt::Key_F3);
    EXPECT_TRUE(clicados.empty()) << "the pallet panel is hidden";
    ASSERT_EQ(buscas.size(), 1u) << "F3 in the entity field opens its search";
    EXPECT_EQ(buscas[0].sql, SqlPesquisaEntidade());
    EXPECT_EQ(buscas[0].resultado, 2);

    j.cbPaletizar->click();
    ASSERT_TRUE(j.pnlPaletizar->isVisibleTo(&j));
    // Run again after the panel opens, so that all three buttons are enabled whatever state the
    // opening left them in.
    prepara();
    QTest::keyClick(j.edtEntidade, Qt::Key_F8);
    QTest::keyClick(j.edtEntidade, Qt::Key_F7);
    QTest::keyClick(j.edtEntidade, Qt::Key_F3);
    // The order follows the keys pressed: F8 is the label, F7 the addressing and F3 the closing.
    EXPECT_EQ(clicados, (std::vector<std::string>{"etiqueta", "enderecar", "encerrar"}));
    EXPECT_EQ(buscas.size(), 1u) << "F3 closed the pallet and did nothing else";
    // The pallet grid was read again after F3: the reception has no pallet, nothing to close.
    EXPECT_FALSE(j.F_FramePaletizar1->btnEncerrarPallet->isEnabled());

    // The panel still shows but its close button is now disabled, so F3 falls through to the
    // entity search: buscas goes from 1 to 2 while clicados stays at 3.
    QTest::keyClick(j.edtEntidade, Qt::Key_F3);
    EXPECT_EQ(clicados.size(), 3u);
    EXPECT_EQ(buscas.size(), 2u) << "without a pallet to close F3 is the field's search again";
}

TEST_F(StockReturnWindowActions, TheBoxSearchOffersTheDocumentsBoxesNotYetReceivedAndTheChoiceFillsTheWeighing)
{
    exec("UPDATE KOVRA_VEN.PRODUTO SET TARA_PRODUCAO = 0.5 WHERE CODIGO_PRODUTO = '1051'"); // a tare to fill
    auto& j = mostraBalancaComUmaCaixaLida();
    escolha = "00000108";
    QTest::keyClick(j.edtNumeroCaixa, Qt::Key_F3);
    ASSERT_EQ(buscas.size(), 1u);
    EXPECT_EQ(coluna(buscas[0], 0), (std::vector<std::string>{"00000107", "00000108", "00000109"}))
        << "106 came back already; the coupon's boxes and another invoice's are not offered";
    // The search answers with a single value, so the product, pieces, tare and group below come
    // from the window looking the chosen box up.
    EXPECT_EQ(j.edtNumeroCaixa->text().toStdString(), "00000108");
    EXPECT_EQ(j.edtProduto->text().toStdString(), "1051");
    EXPECT_EQ(j.edtPecas->text().toStdString(), "3");
    EXPECT_EQ(j.txtProduto->text().toStdString(), "TRASEIRO BOVINO RESFRIADO");
    EXPECT_EQ(j.edtTara->text().toStdString(), "0,500");
    EXPECT_EQ(j.lblDescricaoGrupo->text().toStdString(), "CORTES RESFRIADOS");
    EXPECT_EQ(j.lblDescricaoFamilia->text().toStdString(), "CORTES BOVINOS");
    EXPECT_TRUE(j.controle().maquina->NovaPesagem()) << "a new product arms the weighing";

    // Once a product is being weighed, only its boxes are offered.
    escolha.clear();
    // The button opens the same search as F3. With 1051 now in the weighing, the offer shrinks
    // from 107, 108 and 109 to 108 alone; 109, for one, belongs to product 1052.
    j.btnNumeroCaixa->click();
    ASSERT_EQ(buscas.size(), 2u);
    EXPECT_EQ(coluna(buscas[1], 0), std::vector<std::string>{"00000108"});
    EXPECT_EQ(j.edtNumeroCaixa->text().toStdString(), "00000108") << "a cancelled search changes nothing";
}

TEST_F(StockReturnWindowActions, TheProductSearchListsTheDocumentsProductsAndSetsTheHookOfTheChosenOne)
{
    auto& j = mostraBalancaComUmaCaixaLida();
    // Label and hook are both ticked before the choice, because the hook count expected below
    // applies to a hook product weighed with its label.
    j.ckbImprimeEtiqueta->setChecked(true);
    j.ckbGancheira->setChecked(true);
    escolha = "1051";
    QTest::keyClick(j.edtProduto, Qt::Key_F3);
    ASSERT_EQ(buscas.size(), 1u);
    // Index 1 here is the same column as resultado 2 below, one counted from 0 and the other from
    // 1.
    EXPECT_EQ(coluna(buscas[0], 1), (std::vector<std::string>{"1001", "1051", "1052"}));
    EXPECT_EQ(buscas[0].resultado, 2) << "the answer is the product code";
    EXPECT_EQ(j.edtProduto->text().toStdString(), "1051");
    EXPECT_EQ(j.txtProduto->text().toStdString(), "TRASEIRO BOVINO RESFRIADO");
    EXPECT_EQ(j.SpinGancheira->value(), 3) << "a hook product weighed with its label: its boxes per hook";

    escolha = "1052";
    j.btnProduto->click();
    EXPECT_EQ(j.txtProduto->text().toStdString(), "HAMBURGUER BOVINO CONGELADO");
    EXPECT_EQ(j.edtTara->text().toStdString(), "0,400");
    // The count has to be set back from the 3 left by product 1051, not merely left untouched.
    EXPECT_EQ(j.SpinGancheira->value(), 1) << "not a hook product";
}

TEST_F(StockReturnWindowActions, HeaderSearchesWriteTheChoiceAndRunTheFieldsCheckAndALockedHeaderSearchesNothing)
{
    // Destination 05 has no cold room (ID_CAMARA is null). Its absence from the list below is what
    // shows the filter at work; without this row the list would prove nothing.
    exec("INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, "
         "DESCRICAO_DESTINO_RECEPCAO, DESCRICAO, ID_CAMARA, ATIVO) VALUES (5, '05', 'DOCA', 'DOCA', NULL, 1)");
    auto& j = mostra();
    pesquisaReal(j);
    // The choice is written into the reception's record, so the record is put in edit before the
    // first search.
    registro->edit();

    escolha = "02";
    QTest::keyClick(j.edtDestino, Qt::Key_F3);
    ASSERT_EQ(buscas.size(), 1u);
    EXPECT_EQ(coluna(buscas[0], 1), (std::vector<std::string>{"01", "02"})) << "the station addresses cold rooms";
    // The id and the description are both filled from one answer, which shows that the field's own
    // check ran after the choice was written.
    EXPECT_EQ(test::show(contexto.campo("ID_DESTINO_RECEPCAO_PRODUTO")), "2");
    EXPECT_EQ(j.txtDestino->text().toStdString(), "ESTOQUE CONGELADOS");

    escolha = "11";
    QTest::keyClick(j.edtAlmoxarifado, Qt::Key_F3);
    ASSERT_EQ(buscas.size(), 2u);
    EXPECT_EQ(coluna(buscas[1], 1), (std::vector<std::string>{"10", "11"}));
    EXPECT_EQ(test::show(contexto.campo("Código Almoxarifado")), "11");
    EXPECT_EQ(j.txtAlmoxarifado->text().toStdString(), "ALMOXARIFADO EMBALAGENS");

    // A reception with items keeps its entity and document: their searches do not open.
    registro->cancel();
    // The first item is what locks the header, so a box is read here; the next line makes sure of
    // the lock before the keys are tried.
    ASSERT_TRUE(j.controle().LeCodigo(etiqueta("00000106"), false).recebido);
    ASSERT_TRUE(j.estadoAtual().cabecalhoSomenteLeitura);
    QTest::keyClick(j.edtEntidade, Qt::Key_F3);
    QTest::keyClick(j.edtNumeroDocumento, Qt::Key_F3);
    // Still the two searches from above: an opened search would have been recorded even if nothing
    // was chosen.
    EXPECT_EQ(buscas.size(), 2u);
}

// ---- the header's and the product's exit checks ---------------------------------------------------

struct CasoSaida {
    // Names the generated test, so it must be unique and made of letters, digits and underscores.
    // The test body also compares it to pick the extra setup of one case.
    const char* nome;
    const char* campo;    // the edit left
    const char* texto;    // what the operator typed
    bool editando;        // the reception is being edited
    std::string dialogo;  // the dialog shown (empty: none)
    std::string mensagem; // the large message shown (empty: none)
    const char* foco;     // the control that has the focus afterwards (null: not checked)
    // Checks the fields left behind, after the dialogs, messages and focus have been compared.
    std::function<void(test::StockReturnFixture&, TF_RecepcaoProdutoDetalheRetornoEstoque&)> confere;
};
// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const CasoSaida& c, std::ostream* os) { *os << c.nome; }

// Reads a field of the reception's record as text; a null field comes back as "<null>", which the
// refused cases compare with.
std::string campo(test::StockReturnFixture& f, const char* nome) { return test::show(f.contexto.campo(nome)); }

const CasoSaida kCasosSaida[] = {
    {"AWarehouseNotOfTheCompanyIsRefused", "edtAlmoxarifado", "99", true, kMsgAlmoxarifadoInvalido, "",
     "edtAlmoxarifado",
     [](auto& f, auto& j) {
         // A refusal empties the record's field as well as the edit, so the wrong code cannot be
         // saved later.
         EXPECT_EQ(campo(f, "Código Almoxarifado"), "<null>");
         EXPECT_TRUE(j.edtAlmoxarifado->text().isEmpty());
     }},
    {"AWarehouseOfTheCompanyIsTaken", "edtAlmoxarifado", "11", true, "", "", nullptr,
     [](auto& f, auto& j) {
         EXPECT_EQ(campo(f, "Código Almoxarifado"), "11");
         EXPECT_EQ(j.txtAlmoxarifado->text().toStdString(), "ALMOXARIFADO EMBALAGENS");
     }},
    {"TheWarehouseIsNotCheckedWhileOnlyLookingAtTheReception", "edtAlmoxarifado", "99", false, "", "", nullptr,
     [](auto& f, auto&) { EXPECT_EQ(campo(f, "Código Almoxarifado"), "10"); }},
    {"AnUnknownDestinationIsRefused", "edtDestino", "07", true, kMsgDestinoNaoLocalizado, "", "edtDestino",
     [](auto& f, auto&) {
         // Code and id are cleared together; an id left over would keep pointing at a destination
         // that is no longer shown.
         EXPECT_EQ(campo(f, "CODIGO_DESTINO"), "<null>");
         EXPECT_EQ(campo(f, "ID_DESTINO_RECEPCAO_PRODUTO"), "<null>");
     }},
    {"ADestinationWithoutAColdRoomIsRefusedWhereTheStationAddressesColdRooms", "edtDestino", "05", true,
     kMsgDestinoNaoLocalizado, "", "edtDestino",
     [](auto& f, auto&) { EXPECT_EQ(campo(f, "CODIGO_DESTINO"), "<null>"); }},
    {"ADestinationIsTaken", "edtDestino", "02", true, "", "", nullptr,
     [](auto& f, auto& j) {
         EXPECT_EQ(campo(f, "CODIGO_DESTINO"), "02");
         EXPECT_EQ(campo(f, "ID_DESTINO_RECEPCAO_PRODUTO"), "2");
         EXPECT_EQ(j.txtDestino->text().toStdString(), "ESTOQUE CONGELADOS");
     }},
    {"AnUnknownLanguageShowsItsMessage", "edtIdioma", "7", true, "", "Idioma informado não encontrado!", nullptr,
     [](auto&, auto& j) { EXPECT_TRUE(j.txtIdioma->text().isEmpty()); }},
    {"ALanguageIsNamed", "edtIdioma", "2", true, "", "", nullptr,
     [](auto&, auto& j) { EXPECT_EQ(j.txtIdioma->text().toStdString(), "INGLES"); }},
    {"NoLanguageIsNone", "edtIdioma", "", true, "", "", nullptr,
     [](auto&, auto& j) { EXPECT_EQ(j.txtIdioma->text().toStdString(), "< Nenhum >"); }},
    {"AnUnknownEntityLeavesNoNameAndNoMessage", "edtEntidade", "999999", true, "", "", nullptr,
     [](auto& f, auto& j) {
         EXPECT_EQ(campo(f, "Nome Entidade"), "<null>");
         EXPECT_TRUE(j.txtEntidade->text().isEmpty());
     }},
    {"AnEntityIsNamed", "edtEntidade", "3001", true, "", "", nullptr,
     [](auto& f, auto&) { EXPECT_EQ(campo(f, "Nome Entidade"), "SUPERMERCADOS BOA COMPRA LTDA"); }},
    {"AProductNotShippedOnTheDocumentIsRefused", "edtProduto", "102", true,
     "O Produto informado não foi expedido no documento 1503. Por Favor verifique.", "", "edtProduto",
     [](auto&, auto& j) {
         // The refused product leaves no tare and no armed weighing, so a later weight cannot be
         // booked to it.
         EXPECT_EQ(j.edtTara->text().toStdString(), "0");
         EXPECT_TRUE(j.txtProduto->text().isEmpty());
         EXPECT_FALSE(j.controle().maquina->NovaPesagem());
     }},
    {"AProductNeedsTheDocument", "edtProduto", "1052", true, kMsgDocumentoObrigatorio, "", "edtNumeroDocumento",
     [](auto&, auto& j) { EXPECT_TRUE(j.txtProduto->text().isEmpty()); }},
};

// WithParamInterface adds the parameter to a fixture that is already a test; TestWithParam would
// bring in a second test base.
class StockReturnExitChecks : public test::StockReturnWindowFixture, public ::testing::WithParamInterface<CasoSaida> {};

TEST_P(StockReturnExitChecks, RefuseWithTheirMessageAndTheFocusBackOrTakeTheValue)
{
    const CasoSaida& c = GetParam();
    exec("INSERT INTO KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO (ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_DESTINO, "
         "DESCRICAO_DESTINO_RECEPCAO, DESCRICAO, ID_CAMARA, ATIVO) VALUES (5, '05', 'DOCA', 'DOCA', NULL, 1)");
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    abre(901);
    auto& j = mostra();
    j.ckbImprimeEtiqueta->setChecked(true);
    if (c.editando)
        registro->edit();
    // Done after edit(), as the record must be in edit to take the null. It removes the document
    // number that the product check needs.
    if (std::string(c.nome) == "AProductNeedsTheDocument")
        registro->fieldByName("NOTA_SAIDA").setValue(db::Value());
    auto* e = w<QLineEdit>(c.campo);
    // A misspelt control name in the table stops here instead of crashing on a null pointer.
    ASSERT_NE(e, nullptr);
    // The focus is moved away first, as when the operator leaves the field, so a refusal has to
    // bring it back to pass.
    j.edtDataRecepcao->setFocus();
    e->setText(QString::fromUtf8(c.texto));
    // Dialogs shown while the window opened are left out by counting from here.
    const std::size_t antes = dialogos->shown.size();
    // setText does not emit editingFinished, so the signal that starts the exit check is sent by
    // hand.
    emit e->editingFinished();
    std::vector<std::string> novos;
    for (std::size_t i = antes; i < dialogos->shown.size(); ++i)
        novos.push_back(dialogos->shown[i].text);
    // Whole lists are compared, so an unexpected or repeated dialog fails the case as surely as a
    // missing one.
    EXPECT_EQ(novos, c.dialogo.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.dialogo});
    EXPECT_EQ(mensagens, c.mensagem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.mensagem});
    if (!c.mensagem.empty()) {
        EXPECT_EQ(fontes, std::vector<int>{25});
    }
    // A null foco stands for edtDataRecepcao, where the focus was put before the check, so the
    // focus is compared in every case.
    QWidget* foco = c.foco ? w(c.foco) : j.edtDataRecepcao; // a check that takes the value lets the focus go on
    EXPECT_EQ(j.focusWidget(), foco);
    c.confere(*this, j);
}

INSTANTIATE_TEST_SUITE_P(StockReturn, StockReturnExitChecks, ::testing::ValuesIn(kCasosSaida),
                         [](const ::testing::TestParamInfo<CasoSaida>& i) { return std::string(i.param.nome); });

} // namespace
