// The detail windows exactly as the library assembles them (the list's factory, the list's opening):
// a keyboard reader's code, a traced piece's dialog, a header edited before its box, and stock
// returns opened one after the other from the list.
#include "buttons/buttons_fixture.h"
#include "reception/stock_return/stock_return_fixture.h"

#include "forms/fixture.h"
#include "platform/ui/widgets.h"
#include "reception/list/U_Login.h"
#include "reception/list/U_Recepcao_Produto.h"
#include "reception/reading/U_Recepcao_Produto_Sequencia.h"
#include "reception/stock_return/U_RecepcaoProdutoDetalheRetornoEstoque.h"

#include <QDateEdit>
#include <QLabel>
#include <QPointer>

#include <typeinfo>

namespace kovra::test {
namespace {

// Box 00000201001 of the demo transfer 800, as its label reads (44 characters), and the same label
// for the transfer's second box.
constexpr const char* kCaixa = "00000201001789100000101100214503261210012087";
std::string caixa(const std::string& numero) { return numero + std::string(kCaixa).substr(11); }

class LibraryOpenings : public FactoryWindow {
protected:
    // A modal window the test does not expect is recorded and closed, never left waiting.
    void SetUp() override
    {
        FactoryWindow::SetUp();
        inesperadas = std::make_unique<Runner>([this](QDialog& d) {
            janelasInesperadas.push_back(d.objectName().toStdString());
            return 0;
        });
    }
    void TearDown() override
    {
        inesperadas.reset();
        FactoryWindow::TearDown();
    }
    std::unique_ptr<Runner> inesperadas;
    std::vector<std::string> janelasInesperadas;
    double estoque(int id)
    {
        return conta(
            "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO IN "
            "(SELECT ID_ITEM_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = "
            ":R)",
            {{"R", id}});
    }
    std::string ultimaMensagem() { return dialogos->shown.empty() ? "" : dialogos->shown.back().text; }
    // The header as the list stores it.
    void gravavel()
    {
        auto gravacao = std::make_shared<db::UpdateSql>();
        gravacao->insertSql = {
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
            "FORMA_ENTRADA, ",
            "TIPO_DOCUMENTO, NUMERO_ROMANEIO, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, ID_ENTIDADE, ",
            "DATA_RECEPCAO, OBSERVACAO) VALUES (:ID_RECEPCAO_PRODUTO, 1, 'E', 'L', 'R', :NUMERO_ROMANEIO, 10, ",
            ":ID_DESTINO_RECEPCAO_PRODUTO, :ID_ENTIDADE, DATE '2026-12-16', :OBSERVACAO)"};
        gravacao->modifySql = {"UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET OBSERVACAO = :OBSERVACAO",
                               " WHERE ID_RECEPCAO_PRODUTO = :OLD_ID_RECEPCAO_PRODUTO"};
        registro->setUpdateObject(gravacao);
    }
    std::string observacao(int id)
    {
        auto rs = connection->execute(
            "SELECT OBSERVACAO FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R", {{"R", id}});
        return rs.rows.empty() ? "<none>" : show(rs.rows[0][0]);
    }
};

// A keyboard reader (TipoLeitor "L") types into edtCodBar: Enter, or leaving the edit, reads the
// code as a serial frame is read.
TEST_F(LibraryOpenings, AKeyboardReadersCodeBecomesOneItemOneStockBoxAndOneLabel)
{
    exec("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L' WHERE ESTACAO = 'KOVRA-DEMO'");
    auto& j = abre(800);
    ASSERT_TRUE(j.edtCodBar->isVisibleTo(&j)) << "a keyboard reader types into the barcode edit";
    j.cbImprimeEtq->setChecked(true);
    j.findChild<QLineEdit*>("edtIdioma")->setText("1"); // the label's language
    const double antes = itens(800);

    j.edtCodBar->setFocus();
    QTest::keyClicks(j.edtCodBar, kCaixa);
    QTest::keyClick(j.edtCodBar, Qt::Key_Return);
    ASSERT_EQ(itens(800), antes + 1) << ultimaMensagem();
    EXPECT_EQ(estoque(800), 1);
    EXPECT_EQ(etiquetas->pedidos.size(), 1u);
    EXPECT_TRUE(j.edtCodBar->text().isEmpty());
    EXPECT_EQ(j.controle().contador_caixas, 1);

    // Leaving the edit reads as well, once.
    QTest::keyClicks(j.edtCodBar, QString::fromStdString(caixa("00000201002")));
    j.cbImprimeEtq->setFocus();
    EXPECT_EQ(itens(800), antes + 2) << ultimaMensagem();
    EXPECT_EQ(estoque(800), 2);
    EXPECT_EQ(etiquetas->pedidos.size(), 2u);
    EXPECT_EQ(j.controle().contador_caixas, 2);
    EXPECT_TRUE(janelasInesperadas.empty()) << janelasInesperadas.front();
}

// A traced reception asks for the piece in its dialog; the answer decides the read.
TEST_F(LibraryOpenings, ATracedReadShowsTheSequenceDialogAndItsAnswerDecides)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'R' WHERE ID_RECEPCAO_PRODUTO = 800");
    exec("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
         "SEQUENCIA_ABATE, BANDA, SEQUENCIAL_PRODUTO, DATA_ABATE) VALUES (1, 800, 7, 1, 101, DATE '2026-12-15')");
    auto& j = abre(800);
    j.findChild<QLineEdit*>("edtIdioma")->setText("1"); // the label's language
    const double antes = itens(800);

    // The operator's part: cancel first, then piece 7, side 1, slaughtered on 15/12/2026.
    int vezes = 0;
    bool modal = false;
    bool confirma = false;
    Runner operador([&](QDialog& d) {
        ++vezes;
        auto* dlg = qobject_cast<reception::TF_Recepcao_Produto_Sequencia*>(&d);
        d.show();
        std::string textos;
        for (auto* rotulo : d.findChildren<QLabel*>())
            textos += rotulo->text().toStdString() + " ";
        EXPECT_NE(dlg, nullptr) << "the traced-piece dialog, not " << d.objectName().toStdString() << ": " << textos;
        if (!dlg)
            return int(QDialog::Rejected);
        modal = d.parentWidget() == &j;
        d.show();
        if (!confirma) {
            d.reject();
            return d.result();
        }
        dlg->Edit_Sequencia->setText("7");
        dlg->Edit_Banda->setText("1");
        dlg->cxDataAbate->setDate(QDate(2026, 12, 15));
        d.accept();
        return d.result();
    });

    leitorPty.write(std::string(kCaixa) + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vezes == 1; }, 5000)) << ultimaMensagem();
    EXPECT_TRUE(modal) << "shown over the detail window";
    EXPECT_EQ(itens(800), antes) << "cancelled: nothing read";

    confirma = true;
    leitorPty.write(std::string(kCaixa) + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return itens(800) == antes + 1; }, 5000)) << ultimaMensagem();
    EXPECT_EQ(vezes, 2);
    const auto item = connection->execute(
        "SELECT SEQUENCIA_RASTREABILIDADE, BANDA, ID_RECEPCAO_ITEM_RASTREADO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
        "WHERE ID_RECEPCAO_PRODUTO = 800");
    ASSERT_EQ(item.rows.size(), 1u);
    EXPECT_EQ(show(item.rows[0][0]), "7");
    EXPECT_EQ(show(item.rows[0][1]), "1");
    EXPECT_EQ(show(item.rows[0][2]), "1");
}

// A header changed in the window is stored before its box; one that cannot be stored stops the box.
TEST_F(LibraryOpenings, AnEditedHeaderIsStoredBeforeTheItem)
{
    auto& j = abre(800);
    const double antes = itens(800);
    registro->edit();
    registro->fieldByName("OBSERVACAO").setValue(db::Value(std::string("CARGA REFRIGERADA")));

    // No way to store it: the box waits.
    j.controle().ProcessaLeitura(kCaixa);
    EXPECT_EQ(itens(800), antes);
    EXPECT_NE(ultimaMensagem().find("Cannot apply cached updates"), std::string::npos) << ultimaMensagem();
    EXPECT_NE(observacao(800), "CARGA REFRIGERADA");

    gravavel();
    j.controle().ProcessaLeitura(kCaixa);
    EXPECT_EQ(observacao(800), "CARGA REFRIGERADA");
    EXPECT_EQ(itens(800), antes + 1) << ultimaMensagem();
    EXPECT_EQ(registro->state(), db::DataSetState::Edit) << "the record stays in edit";
}

TEST_F(LibraryOpenings, ANewReceptionIsStoredBeforeItsFirstItem)
{
    auto& j = abre(870); // no such reception yet: the window of a new one
    gravavel();
    registro->append();
    registro->fieldByName("ID_RECEPCAO_PRODUTO").setValue(db::Value(870));
    registro->fieldByName("Tipo Recepção").setValue(db::Value(std::string("E")));
    registro->fieldByName("Forma Entrada").setValue(db::Value(std::string("L")));
    registro->fieldByName("TIPO_DOCUMENTO").setValue(db::Value(std::string("R")));
    registro->fieldByName("NUMERO_ROMANEIO").setValue(db::Value(800));
    registro->fieldByName("Código Almoxarifado").setValue(db::Value(10));
    registro->fieldByName("ID_DESTINO_RECEPCAO_PRODUTO").setValue(db::Value(1));
    registro->fieldByName("CODIGO_DESTINO").setValue(db::Value(std::string("01")));
    registro->fieldByName("ID_ENTIDADE").setValue(db::Value(1));
    registro->fieldByName("Código Empresa").setValue(db::Value(1));
    registro->fieldByName("OBSERVACAO").setValue(db::Value(std::string("NOVA")));

    j.controle().ProcessaLeitura(kCaixa);
    EXPECT_EQ(observacao(870), "NOVA");
    EXPECT_EQ(itens(870), 1) << ultimaMensagem();
    EXPECT_EQ(registro->state(), db::DataSetState::Edit);
}

// ---- the list's openings ---------------------------------------------------------------------

// The reception list as the library's export makes it, its windows shown by a script.
class ListOpenings : public StationWindow {
protected:
    void SetUp() override
    {
        StationWindow::SetUp();
        estacao = std::make_unique<kovra::testing::EnvVar>("ClientName", "KOVRA-DEMO"); // the demo station
        relogioBanco = std::make_unique<db::ScopedClock>([] { return db::encodeDate(2026, 12, 17) + 0.5; });
        auto sessao = session(db::kDataBase);
        sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        etiquetas = std::make_shared<RecordingLabels>(sessao);
        reception::DefineAjusteServicos([this](reception::ReceptionServices& s) {
            s.scheduler = relogio;
            s.labels = etiquetas;
        });
        reception::Ex_F_Recepcao_Produto(false, {});
        lista = reception::F_Recepcao_Produto();
        ASSERT_NE(lista, nullptr);
    }
    void TearDown() override
    {
        reception::LiberaJanelasRecepcao();
        reception::DefineAjusteServicos({});
        relogioBanco.reset();
        estacao.reset();
        StationWindow::TearDown();
    }
    double conta(const std::string& sql, const db::Params& p = {})
    {
        return connection->execute(sql, p).rows.at(0).at(0).number().value_or(0);
    }
    std::string ultimaMensagem() { return dialogos->shown.empty() ? "" : dialogos->shown.back().text; }

    // Opens reception `id` of type `tipo` from the list ("Alterar") and gives its window to `age`;
    // a password asked is answered with `senha` (empty: cancelled).
    void altera(const std::string& tipo, int id, const std::function<void(forms::TF_DetailGrid5&)>& age,
                const std::string& senha = kDemoPassword, int esperadas = 1)
    {
        lista->SelecionaTipo(tipo);
        ASSERT_TRUE(lista->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id)))
            << id << " among " << lista->MainTable->recordCount() << " of type " << lista->TipoSelecionado() << " ("
            << ultimaMensagem() << ")";
        int abertas = 0;
        Runner operador([&](QDialog& d) {
            if (auto* login = dynamic_cast<reception::TF_Login*>(&d)) {
                ++senhasPedidas;
                d.show();
                if (senha.empty()) {
                    login->B_CancelClick();
                } else {
                    login->Edit2->setText(QString::fromStdString(senha));
                    login->B_OkClick();
                }
                return d.result();
            }
            auto* janela = dynamic_cast<forms::TF_DetailGrid5*>(&d);
            if (!janela)
                return 0;
            ++abertas;
            d.show();
            QApplication::setActiveWindow(&d);
            age(*janela);
            d.hide();
            return 0;
        });
        lista->B_AlteraClick();
        EXPECT_EQ(abertas, esperadas) << ultimaMensagem();
    }

    // A stock return's window: "Paletizar" ticked, one returned box read through its barcode edit;
    // the box's pallet.
    double devolve(int id, const std::string& numeroCaixa)
    {
        double pallet = -1;
        altera("N", id, [&](forms::TF_DetailGrid5& w) {
            auto* j = dynamic_cast<reception::TF_RecepcaoProdutoDetalheRetornoEstoque*>(&w);
            ASSERT_NE(j, nullptr) << "the stock-return window, not " << typeid(w).name() << " "
                                  << w.objectName().toStdString();
            j->cbPaletizar->click();
            ASSERT_TRUE(j->cbPaletizar->isChecked())
                << ultimaMensagem() << " enabled " << j->cbPaletizar->isEnabled() << " visible "
                << j->cbPaletizar->isVisibleTo(j) << " shown " << j->isVisible();
            j->edtCodBar->setText(QString::fromStdString(StockReturnFixture::etiqueta(numeroCaixa)));
            QTest::keyClick(j->edtCodBar, Qt::Key_Return);
            pallet = conta("SELECT NVL(MAX(ID_PALLET), 0) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = :C",
                           {{"C", numeroCaixa}});
        });
        return pallet;
    }

    std::unique_ptr<kovra::testing::EnvVar> estacao;
    std::unique_ptr<db::ScopedClock> relogioBanco;
    std::shared_ptr<RecordingLabels> etiquetas;
    QPointer<reception::TF_Recepcao_Produto> lista;
    int senhasPedidas = 0;
};

TEST_F(ListOpenings, TwoStockReturnsInARowEachPalletizeTheirBox)
{
    EXPECT_GT(devolve(901, "00000106"), 0) << ultimaMensagem();
    EXPECT_GT(devolve(902, "00000110"), 0) << "the second opening has a pallet frame of its own; " << ultimaMensagem();
}

TEST_F(ListOpenings, AStockReturnAfterAProductWindowPalletizesItsBox)
{
    altera("E", 800, [](forms::TF_DetailGrid5& w) {
        EXPECT_NE(dynamic_cast<reception::TF_Recepcao_Produto_Detalhe*>(&w), nullptr);
    });
    EXPECT_GT(devolve(901, "00000106"), 0) << ultimaMensagem();
}

} // namespace
} // namespace kovra::test

namespace kovra::test {
namespace {

// An open stock return changes only with the password: cancelled, nothing opens and nothing is
// written; answered, the window opens on the reception.
TEST_F(ListOpenings, AnOpenStockReturnAsksThePasswordBeforeItOpens)
{
    altera(
        "N", 901, [](forms::TF_DetailGrid5&) { ADD_FAILURE() << "opened without the password"; }, "", 0);
    EXPECT_EQ(senhasPedidas, 1);
    EXPECT_EQ(ultimaMensagem(), "Usuário sem permissão para esta Operação! ");
    bool aberta = false;
    altera("N", 901, [&](forms::TF_DetailGrid5& w) {
        aberta = dynamic_cast<reception::TF_RecepcaoProdutoDetalheRetornoEstoque*>(&w) != nullptr;
        EXPECT_EQ(w.MainTable->state(), db::DataSetState::Edit);
    });
    EXPECT_EQ(senhasPedidas, 2);
    EXPECT_TRUE(aberta);
}

// "Manual" asks the supervisor's login once: the list holds it, so that going back to "Leitor" and
// to "Manual" again, in the same opening or a later one, asks nothing more.
TEST_F(ListOpenings, TheSupervisorsLoginForManualIsHeldByTheListForItsLaterOpenings)
{
    connection->execute("UPDATE KOVRA_RH.FUNCIONARIO SET PESO_MANUAL = 1 WHERE USERNAME = 'KOVRA'");
    const auto escolhe = [](forms::TF_DetailGrid5& w, int forma) {
        auto* j = dynamic_cast<reception::TF_Recepcao_Produto_Detalhe*>(&w);
        ASSERT_NE(j, nullptr);
        j->grupoFormaEntrada->button(forma)->click();
        EXPECT_EQ(j->grupoFormaEntrada->checkedId(), forma);
    };
    altera("E", 800, [&](forms::TF_DetailGrid5& w) {
        escolhe(w, 2);
        EXPECT_EQ(senhasPedidas, 1) << "the first switch to Manual asks the login";
        escolhe(w, 0);
        escolhe(w, 2);
        EXPECT_EQ(senhasPedidas, 1) << "the second switch in the same opening";
    });
    altera("E", 800, [&](forms::TF_DetailGrid5& w) {
        escolhe(w, 2);
        EXPECT_EQ(senhasPedidas, 1) << "a later opening from the same list";
    });
    EXPECT_EQ(ultimaMensagem(), "");
}

// The stock-return window from the list, active, keys pressed: the barcode bar's Enter reads the
// box and keeps the bar for the next one; the S.I.F typed is stored on the item; the header shows
// the reception and its type and takes the observation; a printer port chosen after "Paletizar"
// is the pallet frame's.
TEST_F(ListOpenings, TheStockReturnWindowsFieldsAndKeysReachTheirHandlers)
{
    connection->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'L' WHERE ESTACAO = 'KOVRA-DEMO'");
    altera("N", 901, [&](forms::TF_DetailGrid5& w) {
        auto* j = dynamic_cast<reception::TF_RecepcaoProdutoDetalheRetornoEstoque*>(&w);
        ASSERT_NE(j, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(j));
        EXPECT_EQ(j->txtCodigoRecepcao->text(), "901");
        EXPECT_EQ(j->txtTipoRecepcao->text(), "Retorno Estoque (NFe Cancelada)");

        j->edtObservacao->setFocus();
        j->edtObservacao->selectAll();
        QTest::keyClicks(j->edtObservacao, "VOLTOU AMASSADA");
        QTest::keyClick(j->edtObservacao, Qt::Key_Tab);
        EXPECT_EQ(w.MainTable->fieldByName("OBSERVACAO").asString(), "VOLTOU AMASSADA");

        j->edtSif->setFocus();
        QTest::keyClicks(j->edtSif, "4321");
        j->edtCodBar->setFocus();
        ASSERT_TRUE(j->edtCodBar->hasFocus());
        QTest::keyClicks(j->edtCodBar, QString::fromStdString(StockReturnFixture::etiqueta("00000106")));
        QTest::keyClick(j->edtCodBar, Qt::Key_Return);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901 "
                        "AND NUMERO_CAIXA = '00000106' AND SIF = 4321"),
                  1)
            << ultimaMensagem();
        EXPECT_TRUE(j->edtCodBar->text().isEmpty());
        EXPECT_TRUE(j->edtCodBar->hasFocus()) << "the bar waits for the next box";

        j->cbPaletizar->click();
        ASSERT_TRUE(j->cbPaletizar->isChecked()) << ultimaMensagem();
        const int outra = j->cmbPortaImpressora->findText("COM3");
        ASSERT_GE(outra, 0);
        j->cmbPortaImpressora->setCurrentIndex(outra);
        EXPECT_EQ(j->F_FramePaletizar1->porta_impressora, "COM3");
    });
}

} // namespace
} // namespace kovra::test
