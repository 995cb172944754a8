/*
 * Drives the window that lists a reception's divergences, from its captions and search to
 * justifying boxes and undoing it. The fixture writes five divergences, and a test then opens the
 * window on the shared session s. The grid orders and checks the rows of
 * Q_HistoricoRecepcaoProduto, the search rewrites a line of that query, and the justification
 * works on the checked rows. Results are read back from the tables, and messages from dialogos.
 * The window must be shown before its rows, preselected field and buttons are tested; the captions
 * are there from construction.
 */
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"

#include "demo_database.h"
#include "platform/ui/dialogs.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Reception 9301 (a transfer by shipping list 9931) with five divergences of product 101: three
// announced boxes never read (FALTOU), two boxes read that were not announced (SOBROU).
class DivergencesWindow : public test::DemoDatabase {
protected:
    // The numbers are chosen for the searches: announced boxes 00093111 to 00093113 weigh 11.5,
    // 12.5 and 13.5, while read boxes 00093224 and 00093225 weigh 20. Their history rows are 931
    // to 933 and 934 to 935.
    void SetUp() override
    {
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO,"
            " NUMERO_ROMANEIO) VALUES (9301, 1, 'E', 'R', 9931)");
        // A missing box has its history tied to the announced item, which must exist first; for i
        // = 1 these are history 931 and item 9311.
        for (int i = 1; i <= 3; ++i) {
            exec("INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA,"
                 " SEQUENCIAL_PRODUTO, PESO, SEQUENCIAL_ROMANEIO) VALUES (" +
                 std::to_string(9310 + i) + ", '0009311" + std::to_string(i) + "', 101, " + std::to_string(10 + i) +
                 ".5, 9931)");
            exec("INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PRODUTO, SITUACAO, JUSTIFICADO) VALUES (" +
                 std::to_string(930 + i) + ", 9301, " + std::to_string(9310 + i) + ", 101, 'FALTOU', 0)");
        }
        // A surplus box has its history tied to a received item instead, such as history 934 and
        // item 93004, and has no announced item.
        for (int i = 4; i <= 5; ++i) {
            exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " SEQUENCIAL_PRODUTO, NUMERO_CAIXA, PESO, QUANTIDADE) VALUES (" +
                 std::to_string(93000 + i) + ", 9301, 101, '0009322" + std::to_string(i) + "', 20, 1)");
            exec("INSERT INTO KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO (ID_HISTORICO_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,"
                 " ID_ITEM_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, SITUACAO, JUSTIFICADO) VALUES (" +
                 std::to_string(930 + i) + ", 9301, " + std::to_string(93000 + i) + ", 101, 'SOBROU', 0)");
        }
    }
    void exec(const std::string& sql) { connection->execute(sql); }
    // Gives the justified ids in ascending order joined by commas, such as "931,934", or an empty
    // text when there are none.
    std::string justificados()
    {
        const auto rs =
            connection->execute("SELECT ID_HISTORICO_RECEPCAO_PRODUTO FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO"
                                " WHERE ID_RECEPCAO_PRODUTO = 9301 AND DATA_JUSTIFICATIVA IS NOT NULL ORDER BY 1");
        std::string r;
        for (const auto& l : rs.rows)
            r += (r.empty() ? "" : ",") + show(l[0]);
        return r;
    }
    // Runs the justification with the dialog filled and confirmed.
    void justifica(TF_Recepcao_Produto_Inconsistencias& f, const QString& texto)
    {
        // Queued before the click because SpeedButton4Click stays inside the modal dialog until it
        // closes; the timer fires in the dialog's event loop. The text cannot be set earlier,
        // since the dialog empties its memo on show. With f as context, a timer that has not fired
        // is dropped when the window goes.
        QTimer::singleShot(0, &f, [&f, texto] {
            f.F_Recepcao_Produto_Justificar->Memo1->setPlainText(texto);
            f.F_Recepcao_Produto_Justificar->SpeedButton2Click();
        });
        f.SpeedButton4Click();
    }

    std::shared_ptr<db::Session> s;
    ui::ScopedScriptedDialogs dialogos;
};

// The entries in combo order; the positions are those that CasoBusca's entrada refers to.
std::vector<std::string> entradas(const TF_Recepcao_Produto_Inconsistencias& f)
{
    std::vector<std::string> r;
    r.reserve(static_cast<std::size_t>(f.cmbCampo->count()));
    for (int i = 0; i < f.cmbCampo->count(); ++i)
        r.push_back(f.cmbCampo->itemText(i).toStdString());
    return r;
}

TEST_F(DivergencesWindow, CaptionsAndSearchEntriesFollowTheColumnsByType)
{
    // Reception 9301 is stored as type E, yet it is opened with "E" and then with "N": the
    // captions follow the type passed to the window.
    TF_Recepcao_Produto_Inconsistencias outro(s, 9301, "E");
    EXPECT_EQ(outro.cxGrid1->bands()[1], "Caixas Transferidas");
    EXPECT_EQ(outro.cxGrid1->bands()[2], "Caixas Lidas");
    EXPECT_EQ(entradas(outro), (std::vector<std::string>{"Código Produto", "Data Produção - Caixas Transferidas",
                                                         "Caixa - Caixas Transferidas", "Peso - Caixas Transferidas",
                                                         "Data Produção - Caixas Lidas", "Caixa - Caixas Lidas",
                                                         "Peso - Caixas Lidas", "Situação"}));
    outro.show();
    EXPECT_EQ(outro.cmbCampo->currentText().toStdString(), "Caixa - Caixas Transferidas")
        << "the expected box preselected";
    // With "N" the expected boxes are in the second band, so the preselected field moves from the
    // first band's box to the second's.
    TF_Recepcao_Produto_Inconsistencias retorno(s, 9301, "N");
    EXPECT_EQ(retorno.cxGrid1->bands()[1], "Caixas Recepcionadas");
    EXPECT_EQ(retorno.cxGrid1->bands()[2], "Caixas Expedidas");
    retorno.show();
    EXPECT_EQ(retorno.cmbCampo->currentText().toStdString(), "Caixa - Caixas Expedidas")
        << "the expected box preselected";
    EXPECT_EQ(retorno.cmbOperador->currentText().toStdString(), "Contendo");
    // The type changes captions and preselection but leaves the five rows in place.
    EXPECT_EQ(retorno.Q_HistoricoRecepcaoProduto->recordCount(), 5);
}

// One search as the operator enters it and what must come of it. An empty linha marks a refusal,
// and linhas is then the full 5 because the query stays as it was.
struct CasoBusca {
    const char* nome;
    int entrada;
    const char* operador;
    const char* texto;
    std::string linha; // condition line, "" when refused
    std::string valor; // bound value as the test shows it
    int linhas;        // rows found
};

void PrintTo(const CasoBusca& c, std::ostream* os) { *os << c.nome; }

// Some results worked out: "9311" is in the three announced boxes; "tou" is bound as "TOU" and
// ends FALTOU but not SOBROU; 11,5 is bound as 11.5 and the two read boxes of 20 exceed it. The
// rows have no production date, so the date searches find 0: in Oracle a comparison with null is
// not true, and NVL(x,'') is still null. 01/01/2020 is day 43831 counted from 30/12/1899.
const CasoBusca kBuscas[] = {
    {"ContainingOnTheExpectedBox", 2, "Contendo", "9311",
     "WHERE NVL(NUMERO_CAIXA_TRANSFERIDO,'')LIKE ('%'|| :pParametro ||'%')", "9311", 3},
    {"StartingOnTheReceivedBox", 5, "Iniciado", "000932", "WHERE NVL(NUMERO_CAIXA_LIDO,'')LIKE ( :pParametro ||'%')",
     "000932", 2},
    {"EndingOnTheSituationUpperCased", 7, "Finalizado", "tou", "WHERE NVL(SITUACAO,'')LIKE ('%'|| :pParametro )", "TOU",
     3},
    {"WeightAboveADecimalComma", 6, ">", "11,5", "WHERE PESO_LIDO > :pParametro", "11.5", 2},
    {"WeightEqualToAText", 3, "=", "abc", "", "", 5},
    {"DateCompared", 4, "<>", "01/01/2020", "WHERE TRUNC(DATA_PRODUCAO_LIDO) <> :pParametro", "date:43831", 0},
    {"DateNotADate", 1, "<", "32/13/2020", "", "", 5},
    {"DateContainingAsText", 1, "Contendo", "2026",
     "WHERE NVL(TO_CHAR(DATA_PRODUCAO_TRANSFERIDO, 'DD/MM/YYYY'),'')LIKE "
     "('%'|| :pParametro ||'%')",
     "2026", 0},
};

class DivergenceSearch : public DivergencesWindow, public ::testing::WithParamInterface<CasoBusca> {};

TEST_P(DivergenceSearch, ConditionLineAndBoundValue)
{
    const auto& c = GetParam();
    TF_Recepcao_Produto_Inconsistencias f(s, 9301, "E");
    f.show();
    f.cmbCampo->setCurrentIndex(c.entrada);
    f.cmbOperador->setCurrentText(QString::fromUtf8(c.operador));
    f.edtPesquisa->setText(QString::fromUtf8(c.texto));
    const bool aceita = f.B_PesquisaClick();
    const auto sql = f.Q_HistoricoRecepcaoProduto->sql();
    const auto marcador = std::find(sql.begin(), sql.end(), "/*XXX*/");
    ASSERT_NE(marcador, sql.end());
    if (c.linha.empty()) {
        EXPECT_FALSE(aceita);
        // A refused value must leave both the text and the rows alone, and it must tell the
        // operator why.
        EXPECT_EQ(*(marcador + 1), "/*YYY*/") << "the query as it was";
        EXPECT_FALSE(dialogos->texts().empty());
    } else {
        EXPECT_TRUE(aceita);
        EXPECT_EQ(*(marcador + 1), c.linha);
        // The value is bound rather than written into the line, so its conversion to number, date
        // or upper case is checked here apart from the condition.
        EXPECT_EQ(show(f.Q_HistoricoRecepcaoProduto->paramByName("pParametro").value), c.valor);
    }
    EXPECT_EQ(f.Q_HistoricoRecepcaoProduto->recordCount(), c.linhas);
}

INSTANTIATE_TEST_SUITE_P(Searches, DivergenceSearch, ::testing::ValuesIn(kBuscas),
                         [](const ::testing::TestParamInfo<CasoBusca>& caso) { return std::string(caso.param.nome); });

// The wildcards are joined on in SQL around the parameter, so the bound value is the bare search
// text. A comparison such as <= is simply put before the parameter.
TEST(MontaCondicao, OperatorsWrittenOut)
{
    EXPECT_EQ(MontaCondicao("Contendo", ":p"), "LIKE ('%'|| :p ||'%')");
    EXPECT_EQ(MontaCondicao("Iniciado", ":p"), "LIKE ( :p ||'%')");
    EXPECT_EQ(MontaCondicao("Finalizado", ":p"), "LIKE ('%'|| :p )");
    EXPECT_EQ(MontaCondicao("<=", ":p"), "<= :p");
}

TEST_F(DivergencesWindow, JustifyingTwoOfFiveCommitsThoseAndEnablesUndo)
{
    TF_Recepcao_Produto_Inconsistencias f(s, 9301, "E");
    f.show();
    EXPECT_FALSE(f.B_Desfazer->isEnabled());
    // The grid sorts and groups, so a displayed position is not a query row. The list maps one to
    // the other, and setChecked takes the query row.
    const auto ordem = f.cxGrid1->rowsInGridOrder();
    ASSERT_EQ(ordem.size(), 5u);
    f.cxGrid1->setChecked(ordem[1], true);
    f.cxGrid1->setChecked(ordem[3], true);
    justifica(f, "Caixas avariadas no transporte");
    EXPECT_EQ(dialogos->texts().back(), "Processamento concluído !");
    // The chosen ids are passed to the database through this table under key 1, and they are still
    // there after the commit. That lets the check on the text below pick one without knowing how
    // the grid was sorted.
    const auto ids = connection->execute("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO");
    EXPECT_EQ(ids.rows.size(), 2u);
    EXPECT_EQ(justificados().size(), 7u) << justificados(); // two ids of three digits
    EXPECT_FALSE(s->inTransaction()) << "committed";
    EXPECT_TRUE(f.B_Desfazer->isEnabled());
    EXPECT_EQ(show(scalar(
                  "SELECT JUSTIFICATIVA FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_HISTORICO_RECEPCAO_PRODUTO ="
                  " (SELECT MIN(NUMERO) FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1)")),
              "Caixas avariadas no transporte");

    // The undo covers the whole last justification, both boxes here, and with nothing left to take
    // back the button goes off again.
    f.B_DesfazerClick();
    EXPECT_EQ(justificados(), "");
    EXPECT_FALSE(f.B_Desfazer->isEnabled());
}

TEST_F(DivergencesWindow, NothingSelectedIsRefusedAndTheChecksNeverReachTheDatabase)
{
    TF_Recepcao_Produto_Inconsistencias f(s, 9301, "E");
    f.show();
    // Checking everything and then inverting leaves no row checked, so the refusal must look at
    // the present marks and not at rows once touched.
    f.cxGrid1->checkAll(true);
    f.cxGrid1->invertChecks();
    justifica(f, "x");
    EXPECT_EQ(dialogos->texts().back(), "ATENÇÃO: É necessário selecionar a(s) caixa(s) que deseja justificar.");
    EXPECT_EQ(justificados(), "");
    // The marks are kept in the query's cache. Closing it with five rows marked must not try to
    // write them as changes of the table.
    f.cxGrid1->checkAll(true);
    EXPECT_NO_THROW(f.Q_HistoricoRecepcaoProduto->close()); // nothing to write on closing
    EXPECT_EQ(
        show(scalar("SELECT COUNT(1) FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9301")),
        "5");
}

TEST_F(DivergencesWindow, AnEmptyJustificationShowsThePackagesMessage)
{
    TF_Recepcao_Produto_Inconsistencias f(s, 9301, "E");
    f.show();
    // With all rows checked, the empty text is the one thing left to refuse.
    f.cxGrid1->checkAll(true);
    justifica(f, "");
    // Searched for inside the message, as the package's words may arrive with other text around
    // them.
    EXPECT_NE(dialogos->texts().back().find("Informe a justificativa."), std::string::npos);
    EXPECT_EQ(justificados(), "");
    // A failed justification must also end its transaction, or later work on s would join it.
    EXPECT_FALSE(s->inTransaction());
}

TEST_F(DivergencesWindow, TheGridShowsTheQueryGroupedAndAClickMarksTheRow)
{
    // One of the five rows is justified beforehand, so the colour check below meets both a gray
    // line and ordinary ones.
    exec("UPDATE KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO SET DATA_JUSTIFICATIVA = SYSDATE, JUSTIFICATIVA = 'AVARIA'"
         " WHERE ID_HISTORICO_RECEPCAO_PRODUTO = 934");
    TF_Recepcao_Produto_Inconsistencias f(s, 9301, "E");
    f.show();
    QAbstractItemModel* m = f.cxGrid1->view()->model();
    ASSERT_EQ(m->rowCount(), 1) << "one product, one group line";
    // Divergences are children of their product's line, so the cells below are addressed with
    // grupo as parent.
    const QModelIndex grupo = m->index(0, 0);
    EXPECT_EQ(m->data(grupo).toString().toStdString(), "1001 - PICANHA BOVINA RESFRIADA");
    ASSERT_EQ(m->rowCount(grupo), 5);
    EXPECT_TRUE(f.cxGrid1->view()->isExpanded(grupo));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString().toStdString(), "Caixa");
    // Lines in grid order; the cells read from the query.
    const auto ordem = f.cxGrid1->rowsInGridOrder();
    // Query rows are read by index with valueAt, which leaves the current record where it is.
    auto& q = *f.Q_HistoricoRecepcaoProduto;
    for (int i = 0; i < 5; ++i) {
        const int linha = ordem[static_cast<std::size_t>(i)];
        const std::string situacao =
            q.fieldByName("SITUACAO").displayTextFor(q.valueAt(linha, q.fieldByName("SITUACAO").index()));
        EXPECT_EQ(m->data(m->index(i, 7, grupo)).toString().toStdString(), situacao);
        const bool justificada = !q.valueAt(linha, q.fieldByName("DATA_JUSTIFICATIVA").index()).isNull();
        // Two truth values are compared, so an ordinary line shown in gray fails just as a
        // justified one that is not.
        EXPECT_EQ(m->data(m->index(i, 1, grupo), Qt::ForegroundRole).value<QColor>() == QColor(Qt::gray), justificada);
    }
    // The operator's click on a check box marks that row in the query's cache.
    const QModelIndex check = m->index(2, 0, grupo);
    EXPECT_TRUE(m->flags(check) & Qt::ItemIsUserCheckable);
    // Only box lines can be ticked; the product's line has no check box of its own.
    EXPECT_FALSE(m->flags(grupo) & Qt::ItemIsUserCheckable);
    ASSERT_TRUE(m->setData(check, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(f.cxGrid1->isChecked(ordem[2]));
    EXPECT_EQ(m->data(check, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The inversion is made on the grid and read back through the model: the ticked third line
    // goes off and the first, until then unticked, goes on.
    f.cxGrid1->invertChecks();
    EXPECT_EQ(m->data(check, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(m->data(m->index(0, 0, grupo), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

TEST(JustificationDialog, APasteLongerThanTwoHundredCharactersIsCut)
{
    TF_Recepcao_Produto_Justificar d;
    // The limit counts characters and not bytes: 201 times "ç" would be 402 bytes in UTF-8, and
    // exactly 200 characters remain.
    d.Memo1->insertPlainText(QString(201, QChar(u'ç')));
    EXPECT_EQ(d.Memo1->toPlainText().size(), 200);
    d.show();
    EXPECT_TRUE(d.Memo1->toPlainText().isEmpty()) << "emptied on show";
}

} // namespace
