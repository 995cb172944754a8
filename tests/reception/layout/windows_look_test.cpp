// The reception windows as an operator sees them, each opened the way the library opens it: the
// detail windows from the reception list (its factory and its "Altera"), the reversal window from
// the detail window's button, the dialogs as their windows build them. Each is shown offscreen at
// its default size and read from its widgets: every caption whole in its font, no two captions on
// one another, the item grids titled for the operator with the columns he needs in view, the sums
// under them, the names beside the header's codes.
#include "reception/list/U_Recepcao_Produto.h"

#include "forms/NumEdit.h"
#include "forms/fixture.h"

#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/core/item_grid.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/list/U_Login.h"
#include "reception/list/U_Recepcao_Produto_Placa.h"
#include "reception/list/reception_opening.h"
#include "reception/reading/U_MensagemExpedicao.h"
#include "reception/reading/U_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor.h"
#include "reception/reports/U_RDivergenciaRecepcaoFisica.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"
#include "reception/station/U_SelecionarBalanca.h"
#include "reception/station_window.h"
#include "reception/stock_return/U_RecepcaoProdutoDetalheRetornoEstoque.h"
#include "support/window_fit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using ::testing::IsEmpty;

namespace {

class NoPassword : public Authenticator {
public:
    bool confirma(const std::string&, const std::string&) override { return true; }
};

// What a shown window looked like, read while it was up.
struct Vista {
    std::string classe;
    std::vector<test::FitFinding> achados;
    std::vector<test::FitFinding> faltando;
    std::map<std::string, QStringList> titulos;                  // grid -> its visible titles
    std::map<std::string, bool> colunasVisiveis;                 // grid -> the needed columns in view
    std::map<std::string, std::map<std::string, QString>> somas; // grid -> field -> footer text
    std::map<std::string, QString> textos;                       // widget -> its text
};

class ReceptionWindowsLook : public test::StationWindow {
protected:
    void SetUp() override
    {
        StationWindow::SetUp();
        session(db::kDataBase)->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
    }
    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }

    // Boxes of reception `id`: `n` of product 101 and two of 102, warehouse 10, destination 01.
    void caixas(int id, int n)
    {
        for (int i = 0; i < n + 2; ++i)
            exec(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO)"
                " VALUES (:ID, :R, :P, :C, :PESO, 12, 10, 1)",
                {{"ID", 970000 + id * 10 + i},
                 {"R", id},
                 {"P", i < n ? 101 : 102},
                 {"C", "097" + std::to_string(id) + std::to_string(i)},
                 {"PESO", i < n ? 1250.5 : 24.95}});
    }

    // Reception `id` of type `tipo` opened from the list with "Altera"; `olha` runs while it is
    // shown, and every other window it opens is answered by `outra`.
    void abrePelaLista(const std::string& tipo, int id, const std::function<void(forms::TF_DetailGrid5&)>& olha,
                       const std::function<void(QDialog&)>& outra = {})
    {
        ReceptionServices s;
        s.authenticator = std::make_shared<NoPassword>();
        s.scheduler = relogio;
        auto lista = std::make_unique<TF_Recepcao_Produto>(s, FabricaJanelaDetalhe());
        lista->show();
        QApplication::processEvents();
        lista->SelecionaTipo(tipo);
        ASSERT_TRUE(lista->MainTable->active()) << "the list shows the receptions of type " << tipo;
        ASSERT_TRUE(lista->MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id))) << id;
        bool abriu = false;
        test::Runner r([&](QDialog& d) {
            if (auto* login = dynamic_cast<TF_Login*>(&d)) { // an open stock return asks the password
                d.show();
                login->Edit2->setText(QString::fromLatin1(test::kDemoPassword));
                login->B_OkClick();
                return d.result();
            }
            if (auto* janela = dynamic_cast<forms::TF_DetailGrid5*>(&d); janela && !abriu) {
                abriu = true;
                d.show();
                d.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                QApplication::processEvents();
                olha(*janela);
                d.hide();
            } else if (outra) {
                outra(d);
            }
            return 0;
        });
        lista->B_AlteraClick();
        EXPECT_TRUE(abriu) << "the list opened no window for " << tipo << " " << id;
        lista->close();
    }

    // The grid's cells whose text is wider than their column ("title: text").
    static std::vector<std::string> celulasCortadas(const ui::TDBGrid& g)
    {
        std::vector<std::string> cortadas;
        const QAbstractItemModel* m = g.model();
        const QHeaderView* h = g.horizontalHeader();
        const QFontMetrics fm(g.font());
        for (int coluna = 0; m && coluna < m->columnCount(); ++coluna) {
            if (h->isSectionHidden(coluna))
                continue;
            for (int linha = 0; linha < m->rowCount(); ++linha) {
                const QString texto = m->data(m->index(linha, coluna)).toString();
                if (fm.horizontalAdvance(texto) > h->sectionSize(coluna))
                    cortadas.push_back((m->headerData(coluna, Qt::Horizontal).toString() + ": " + texto).toStdString());
            }
        }
        return cortadas;
    }

    static Vista le(QWidget& w, const QStringList& esperados)
    {
        Vista v;
        v.classe = w.metaObject()->className();
        v.achados = test::checkWindowFit(w);
        v.faltando = test::checkCaptionsShown(w, esperados);
        for (auto* g : w.findChildren<ui::TDBGrid*>()) {
            if (!g->isVisibleTo(&w))
                continue;
            const std::string nome = g->objectName().toStdString();
            v.titulos[nome] = test::visibleGridTitles(*g);
            // The first five columns end inside the grid's viewport: nothing to scroll to.
            const QHeaderView* h = g->horizontalHeader();
            bool dentro = true;
            for (int visual = 0; visual < std::min(5, h->count()); ++visual) {
                const int logica = h->logicalIndex(visual);
                dentro =
                    dentro && h->sectionViewportPosition(logica) + h->sectionSize(logica) <= g->viewport()->width();
            }
            v.colunasVisiveis[nome] = dentro;
            if (auto* rodape = w.findChild<RodapeItens*>(g->objectName() + "Rodape")) {
                for (const char* campo : {"PESO", "QUANTIDADE_PC", "QUANTIDADE_CAIXA"})
                    v.somas[nome][campo] = rodape->texto(campo);
                // The sums are drawn whole: the footer is as high as its text.
                if (rodape->height() < QFontMetrics(rodape->font()).height())
                    v.achados.push_back({QString::fromStdString(v.classe),
                                         rodape->objectName(),
                                         {},
                                         QStringLiteral("footer %1 px high").arg(rodape->height())});
            }
        }
        for (auto* e : w.findChildren<QLineEdit*>())
            if (e->isVisibleTo(&w) && !e->objectName().isEmpty())
                v.textos[e->objectName().toStdString()] = e->text();
        for (auto* l : w.findChildren<QLabel*>())
            if (l->isVisibleTo(&w) && !l->objectName().isEmpty())
                v.textos[l->objectName().toStdString()] = l->text();
        return v;
    }
};

const QStringList kTitulosDetalhe{"Produto", "Descrição Produto", "Peso (Kg)", "Qtd Pcs",
                                  "Qtd Cx",  "Peso Médio",        "Destino",   "Almoxarifado"};

struct CasoDetalhe {
    const char* nome;
    const char* forma;    // the reception's entry form
    bool produto = false; // a product typed and found in the weighing panel
};

// The longest values the weighing panel's edits take: a product code, a weight in its mask, the
// pieces, the dates.
const std::vector<std::pair<QString, QString>> kValoresMaisLongos{
    {"edProduto", "999999"}, {"edPeso", "9999,999"}, {"edPecas", "9999"}, {"cxDataValidade", "31/12/2026"}};

class DetailWindowLook : public ReceptionWindowsLook, public ::testing::WithParamInterface<CasoDetalhe> {};

TEST_P(DetailWindowLook, TitledGridsSumsNamesBesideCodesAndNoCutCaption)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = :F WHERE ID_RECEPCAO_PRODUTO = 800",
         {{"F", std::string(GetParam().forma)}});
    caixas(800, 3);
    QStringList esperados{"&Detalhes",    "&Balança", "S&canner",       "&Estornar",     "&Carregar GRF", "Entidade",
                          "Almoxarifado", "Destino",  "Transportadora", "Forma Entrada", " Produtos "};
    if (std::string(GetParam().forma) == "B")
        esperados << " Pesagem ";
    if (std::string(GetParam().forma) == "M") {
        exec("UPDATE KOVRA_RH.FUNCIONARIO SET PESO_MANUAL = 1 WHERE USERNAME = 'KOVRA'");
        exec("UPDATE KOVRA_VEN.PARAMETROS SET UTILIZA_DATA_VALIDADE_RECEPCAO = 1 WHERE CODIGO_EMPRESA = 1");
    }
    Vista v;
    std::vector<test::FitFinding> edicoes;
    abrePelaLista("E", 800, [&](forms::TF_DetailGrid5& j) {
        if (GetParam().produto) {
            auto* produto = j.findChild<TNumEdit*>("edProduto");
            ASSERT_NE(produto, nullptr);
            ASSERT_TRUE(produto->isVisibleTo(&j));
            produto->setValue(1001);
            emit produto->exited(); // the product is found and named
            QApplication::processEvents();
            EXPECT_FALSE(j.findChild<QLabel*>("L_Produto")->text().isEmpty()) << "product 1001 found";
            EXPECT_EQ(produto->displayText(), "1001") << "a product code is shown as a code, without a thousands point";
            edicoes = test::checkEditRoom(j, std::string(GetParam().forma) == "M"
                                                 ? kValoresMaisLongos
                                                 : std::vector<std::pair<QString, QString>>(
                                                       kValoresMaisLongos.begin(), kValoresMaisLongos.begin() + 2));
        }
        v = le(j, esperados);
    });
    EXPECT_THAT(edicoes, IsEmpty());
    EXPECT_EQ(v.classe, "kovra::reception::TF_Recepcao_Produto_Detalhe");
    EXPECT_THAT(v.achados, IsEmpty());
    EXPECT_THAT(v.faltando, IsEmpty());
    EXPECT_EQ(v.titulos["cxGrid2"], kTitulosDetalhe);
    EXPECT_TRUE(v.colunasVisiveis["cxGrid2"]) << "product, description, weight, pieces and boxes in view";
    EXPECT_EQ(v.somas["cxGrid2"]["PESO"], "3.801,400");
    EXPECT_EQ(v.somas["cxGrid2"]["QUANTIDADE_PC"], "60");
    EXPECT_EQ(v.somas["cxGrid2"]["QUANTIDADE_CAIXA"], "5");
    EXPECT_EQ(v.textos["DBTextEntidade"].toStdString(), "FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA");
    EXPECT_EQ(v.textos["DBTextAlmoxarifado"].toStdString(), "CAMARA PRODUTO ACABADO");
    EXPECT_EQ(v.textos["DBTextDestino"].toStdString(), "ESTOQUE RESFRIADOS");
    EXPECT_EQ(v.textos["DBTextTransportadora"].toStdString(), "TRANSPORTES RAPIDO FRIO LTDA");
}

INSTANTIATE_TEST_SUITE_P(Reception, DetailWindowLook,
                         ::testing::Values(CasoDetalhe{"ReaderForm", "L"}, CasoDetalhe{"ScaleForm", "B"},
                                           CasoDetalhe{"ScaleFormAfterAProduct", "B", true},
                                           CasoDetalhe{"ManualAfterAProduct", "M", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// The item columns are as wide as their values when the window opens, and again after a box
// whose weight and count are longer than every group's is stored and the window reads its items
// again (what the reader's wiring does after each box).
TEST_F(ReceptionWindowsLook, TheItemColumnsWidenWithTheirValues)
{
    caixas(800, 3);
    abrePelaLista("E", 800, [&](forms::TF_DetailGrid5& j) {
        auto* janela = dynamic_cast<TF_Recepcao_Produto_Detalhe*>(&j);
        ASSERT_NE(janela, nullptr);
        const ui::TDBGrid& grade = *janela->cxGrid2;
        EXPECT_THAT(celulasCortadas(grade), IsEmpty()) << "when the window opens";
        const QHeaderView* h = grade.horizontalHeader();
        const int peso = grade.queryModel()->columnOf(janela->Q_Item_Recepcao_Produto.fieldByName("PESO").index());
        ASSERT_GE(peso, 0);
        const int antes = h->sectionSize(peso);
        exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
             " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO)"
             " VALUES (979999, 800, 102, '0979999', 8888888.888, 77777, 10, 1)");
        janela->AtualizaItensRecepcao();
        QApplication::processEvents();
        EXPECT_THAT(celulasCortadas(grade), IsEmpty()) << "after the box";
        EXPECT_GT(h->sectionSize(peso), antes) << "the weight's column widened";
    });
}

TEST_F(ReceptionWindowsLook, TheReversalWindowOpenedFromTheDetailWindow)
{
    Vista v;
    bool estornar = false;
    abrePelaLista(
        "E", 800,
        [&](forms::TF_DetailGrid5& j) {
            auto* b = j.findChild<ui::TSpeedButton*>("btnEstornar");
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->isEnabled()) << "KOVRA may take boxes back";
            b->click();
        },
        [&](QDialog& d) {
            if (!dynamic_cast<TF_Recepcao_Produto_Estornar*>(&d))
                return;
            estornar = true;
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            QApplication::processEvents();
            v = le(d,
                   {"Etiqueta", "<F9>", "<F5> &OK", "<F4> &Cancel", "&Sair <F10>", "Manual", "Detalhes", "Produto",
                    "Lote", "Data de Produção", "Quantidade", "Número de Série", "Peso Bruto", "Tara", "Peso Líquido"});
            d.hide();
        });
    ASSERT_TRUE(estornar);
    EXPECT_THAT(v.achados, IsEmpty());
    EXPECT_THAT(v.faltando, IsEmpty());
}

TEST_F(ReceptionWindowsLook, TheStockReturnWindowOnTheScale)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 901");
    caixas(901, 2);
    Vista v;
    abrePelaLista("N", 901, [&](forms::TF_DetailGrid5& j) {
        auto* r = dynamic_cast<TF_RecepcaoProdutoDetalheRetornoEstoque*>(&j);
        ASSERT_NE(r, nullptr);
        r->ckbImprimeEtiqueta->setChecked(true); // the label port list shows
        QApplication::processEvents();
        v = le(j, {"Detalhes", "&Estornar", "Data Recepção", "Entidade", "Documento", "Almoxarifado", "Destino",
                   "Forma Entrada", "Pesagem Automática", "Gancheira", "Imprimir Etiqueta", "Paletizar", " Pesagem ",
                   "Caixa", "Produto<F2>", "Peso <F6>", "Tara", "Peças"});
        // The header right under the tool bar, the items' grid taking the room left below it.
        const auto* cabecalho = j.findChild<QWidget*>("pnlDadosRecepcao");
        ASSERT_NE(cabecalho, nullptr);
        EXPECT_LT(cabecalho->mapTo(&j, QPoint(0, 0)).y(), 120) << "an empty band above the header";
        EXPECT_GE(r->gridItens->height(), j.height() / 4) << "the grid left a strip of the window";
    });
    EXPECT_THAT(v.achados, IsEmpty());
    EXPECT_THAT(v.faltando, IsEmpty());
    EXPECT_EQ(v.titulos["gridItens"], (QStringList{"Produto", "Descrição Produto", "Peso (Kg)", "Qtd Cx", "Qtd Pcs",
                                                   "Almoxarifado", "Nome", "Destino"}));
    EXPECT_TRUE(v.colunasVisiveis["gridItens"]);
    EXPECT_EQ(v.somas["gridItens"]["PESO"], "2.550,900");
    EXPECT_EQ(v.somas["gridItens"]["QUANTIDADE_PC"], "48");
    EXPECT_EQ(v.somas["gridItens"]["QUANTIDADE_CAIXA"], "4");
    EXPECT_EQ(v.textos["txtAlmoxarifado"].toStdString(), "CAMARA PRODUTO ACABADO");
    EXPECT_EQ(v.textos["txtDestino"].toStdString(), "ESTOQUE RESFRIADOS");
}

// The list as the export opens it, three times: the same designed size each time, within the
// station's screen; its grid titled for people, the reception number first, every column in view.
TEST_F(ReceptionWindowsLook, TheListOpensAtItsSizeTitledForPeople)
{
    std::vector<QSize> tamanhos;
    Vista v;
    for (int i = 0; i < 3; ++i) {
        ReceptionServices s;
        s.authenticator = std::make_shared<NoPassword>();
        auto lista = std::make_unique<TF_Recepcao_Produto>(s, FabricaJanelaDetalhe());
        lista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista.get()));
        QApplication::processEvents();
        tamanhos.push_back(lista->size());
        if (i == 0) {
            v = le(*lista,
                   {"&Imprime", "En&cerrar", "&Relatório Divergência", "Empresa", "Abertos", "Recepção Encerrada",
                    "Processo Finalizado", "Período", "Transferência Produto", "Retorno Estoque (NFe Cancelada)",
                    "Transferência Triangular", "Compra de Produtos", "Produto Rastreado", "Retorno de Armazenagem"});
            const auto* grade = lista->findChild<ui::TDBGrid*>("DBGrid1");
            ASSERT_NE(grade, nullptr);
            const QHeaderView* h = grade->horizontalHeader();
            const int ultima = h->logicalIndex(h->count() - 1);
            EXPECT_LE(h->sectionViewportPosition(ultima) + h->sectionSize(ultima), grade->viewport()->width())
                << "every column in view without scrolling";
        }
        lista->close();
    }
    EXPECT_EQ(tamanhos[0], tamanhos[1]);
    EXPECT_EQ(tamanhos[0], tamanhos[2]);
    EXPECT_THAT(v.achados, IsEmpty());
    EXPECT_THAT(v.faltando, IsEmpty());
    ASSERT_FALSE(v.titulos["DBGrid1"].isEmpty());
    EXPECT_EQ(v.titulos["DBGrid1"].front(), "Recepção");
    for (const char* t : {"Data Recepção", "Nome Entidade", "Documento", "Série"})
        EXPECT_TRUE(v.titulos["DBGrid1"].contains(QString::fromUtf8(t))) << t;
}

// The divergence window of a transfer: the expected boxes' band before the boxes read, captions
// without raw mnemonic marks, every title whole.
TEST_F(ReceptionWindowsLook, TheDivergenceWindowOfATransfer)
{
    exec("INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
         " SEQUENCIAL_PRODUTO, SITUACAO, JUSTIFICADO) VALUES (1, 800, 101, 'FALTOU', 0)");
    TF_Recepcao_Produto_Inconsistencias janela(session(db::kDataBase), 800, "E");
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    QApplication::processEvents();
    const Vista v = le(janela, {"&Justificar", "&Desfazer", "&Campo", "&Operador", "Co&nteúdo", "&Pesquisar"});
    EXPECT_THAT(v.achados, IsEmpty());
    EXPECT_THAT(v.faltando, IsEmpty());
    ASSERT_GE(janela.cxGrid1->bands().size(), 3u);
    EXPECT_EQ(janela.cxGrid1->bands()[1], "Caixas Transferidas");
    EXPECT_EQ(janela.cxGrid1->bands()[2], "Caixas Lidas");
    // Opened at its designed size, every column (the situation and the justification last) in view
    // without scrolling.
    EXPECT_THAT(test::checkWindowFit(janela), IsEmpty());
    const QHeaderView* h = janela.cxGrid1->view()->header();
    const int ultima = h->logicalIndex(h->count() - 1);
    EXPECT_LE(h->sectionViewportPosition(ultima) + h->sectionSize(ultima), janela.cxGrid1->view()->viewport()->width())
        << "the last column ends outside the grid";
}

// The reception's dialogs, each built as its window builds it, shown at its default size.
struct CasoDialogo {
    const char* nome;
    std::function<std::unique_ptr<QWidget>(std::shared_ptr<db::Session>, Authenticator&)> cria;
};

class ReceptionDialogLook : public ReceptionWindowsLook, public ::testing::WithParamInterface<CasoDialogo> {};

TEST_P(ReceptionDialogLook, EveryCaptionWhole)
{
    NoPassword senha;
    auto w = GetParam().cria(session(db::kDataBase), senha);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QApplication::processEvents();
    EXPECT_THAT(test::checkWindowFit(*w), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Reception, ReceptionDialogLook,
    ::testing::Values(
        CasoDialogo{"PasswordConfirmation", [](auto, Authenticator& a) { return std::make_unique<TF_Login>(a); }},
        CasoDialogo{"VehiclePlate", [](auto s, auto&) { return std::make_unique<TF_Recepcao_Produto_Placa>(s); }},
        CasoDialogo{"ScaleChoice", [](auto, auto&) { return std::make_unique<TF_SelecionarBalanca>(); }},
        CasoDialogo{"ScannedBoxMessage", [](auto, auto&) { return std::make_unique<TF_Mensagem_Expedicao>(); }},
        CasoDialogo{"SupplierLabel",
                    [](auto, auto&) { return std::make_unique<TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor>(); }},
        CasoDialogo{"DivergenceReport", [](auto, auto&) { return std::make_unique<TF_RDivergenciaRecepcaoFisica>(); }}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
