/*
 * Lists the boxes received for one product of one reception, with their totals, and lets the user
 * change one box or delete several. FormShow opens the list and enables the buttons from the
 * reception's state and the user's right to reverse. Change and delete act on the row where
 * Q_Item_Recepcao stands, so the query's position decides which box is touched. Afterwards the
 * list is reopened through AbreLista, which also sets the columns and totals again.
 */
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"

#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item_Altera.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"
#include "reception/boxes/item_deletion.h"
#include "reception/reading/U_MensagemExpedicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <algorithm>

namespace kovra::reception {

namespace {

// The inner select sorts before the outer one applies ROWNUM, so SEQUENCIA follows the displayed
// order: boxes on a pallet with SITUACAO 'I' first, then the others, newest item id first in each
// group. The outer join keeps boxes without a pallet, which NVL sends to the second group. SUM and
// COUNT with OVER() repeat the totals of the whole list on every row. DECODE returns 0 instead of
// dividing by zero; 30 kg in 4 boxes gives an average of 7.5.
const char* const kSqlLista =
    "SELECT /*PRG #316*/ ROWNUM SEQUENCIA, X.NUMERO_CAIXA, X.PESO, X.QUANTIDADE_CAIXA, X.QUANTIDADE_PC,\n"
    "       X.CODIGO_ALMOXARIFADO, X.DATA_PRODUCAO, X.DATA_VALIDADE, X.NUMERO_LOTE, X.DESCRICAO_DESTINO, X.SIF,\n"
    "       X.ETIQUETA_FORNECEDOR, X.ID_PALLET, X.ID, X.SEQUENCIAL_PRODUTO, X.ID_RECEPCAO_PRODUTO,\n"
    "       X.ID_ITEM_RECEPCAO_PRODUTO, X.SEQUENCIAL_PEDIDO_EXPORTACAO, X.PESO_TOTAL, X.QUANTIDADE_PC_TOTAL,\n"
    "       X.QUANTIDADE_CAIXA_TOTAL, X.ID_DESTINO_RECEPCAO_PRODUTO, X.CODIGO_DESTINO, X.ID_GANCHEIRA, X.ORDEM,\n"
    "       DECODE(X.QUANTIDADE_PC_TOTAL, 0, 0, X.PESO_TOTAL / X.QUANTIDADE_PC_TOTAL) PESO_MEDIO_PECA,\n"
    "       DECODE(X.QUANTIDADE_CAIXA_TOTAL, 0, 0, X.PESO_TOTAL / X.QUANTIDADE_CAIXA_TOTAL) PESO_MEDIO_CAIXA\n"
    "  FROM (SELECT I.ROWID ID, I.PESO, I.QUANTIDADE QUANTIDADE_PC, 1 QUANTIDADE_CAIXA, I.NUMERO_CAIXA,\n"
    "               I.SEQUENCIAL_PRODUTO, I.ID_RECEPCAO_PRODUTO, I.ID_ITEM_RECEPCAO_PRODUTO, I.CODIGO_ALMOXARIFADO,\n"
    "               R.SEQUENCIAL_PEDIDO_EXPORTACAO,\n"
    "               SUM(I.PESO) OVER() PESO_TOTAL, SUM(I.QUANTIDADE) OVER() QUANTIDADE_PC_TOTAL,\n"
    "               COUNT(1) OVER() QUANTIDADE_CAIXA_TOTAL,\n"
    "               I.DATA_VALIDADE, I.NUMERO_LOTE, I.DATA_PRODUCAO, D.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO,\n"
    "               D.DESCRICAO DESCRICAO_DESTINO, I.ID_GANCHEIRA, I.SIF, I.ETIQUETA_FORNECEDOR, I.ID_PALLET,\n"
    "               DECODE(NVL(P.SITUACAO, 'X'), 'I', 0, 1) ORDEM\n"
    "          FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D,\n"
    "               KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_PCP.PALLET P\n"
    "         WHERE I.ID_DESTINO_RECEPCAO_PRODUTO = D.ID_DESTINO_RECEPCAO_PRODUTO\n"
    "           AND I.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO\n"
    "           AND I.ID_PALLET = P.ID_PALLET(+)\n"
    "           AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
    "           AND I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO\n"
    "         ORDER BY ORDEM, I.ID_ITEM_RECEPCAO_PRODUTO DESC) X";

// A field to show and its heading. The name in campo must be a column of kSqlLista, because
// configuraColunas looks each one up in the open query.
struct Coluna {
    const char* campo;
    const char* titulo;
};
// The grid's columns (the statement lists them in this order); every other field stays hidden.
const Coluna kColunas[] = {
    {"SEQUENCIA", "Seq."},
    {"NUMERO_CAIXA", "Número Caixa"},
    {"PESO", "Peso"},
    {"QUANTIDADE_CAIXA", "Qtd Cx"},
    {"QUANTIDADE_PC", "Qtd Pcs"},
    {"CODIGO_ALMOXARIFADO", "Almoxarifado"},
    {"DATA_PRODUCAO", "Data Produção"},
    {"DATA_VALIDADE", "Data Validade"},
    {"NUMERO_LOTE", "Número Lote"},
    {"DESCRICAO_DESTINO", "Destino"},
    {"SIF", "S.I.F"},
    {"ETIQUETA_FORNECEDOR", "Etiqueta Fornecedor"},
    {"ID_PALLET", "Pallet"},
};

// Null reads as 0, so a box with a null ID_GANCHEIRA passes the test in excluiLinha as belonging
// to none.
double numero(const db::Field& f) { return f.isNull() ? 0 : f.asFloat(); }

// A refusal in the scanned-box message, as text only: no box was read here, so none is shown.
void recusa(const std::string& texto)
{
    PreparaMensagemExpedicao("", "", 0, 0, 0, 0);
    ExibeMensagemExpedicao(texto, 20);
}

} // namespace

// The reception's id and type are read from the context here, once; the window then works from
// this structure and does not consult the context again.
ListaCaixasRecepcao ListaCaixasRecepcao::de(const ReceptionContext& contexto, double sequencialProduto,
                                            const std::string& produto)
{
    ListaCaixasRecepcao l;
    l.sessao = contexto.session;
    l.idRecepcao = contexto.idRecepcao();
    l.sequencialProduto = sequencialProduto;
    l.produto = produto;
    l.tipoRecepcao = contexto.tipoRecepcao();
    l.parametros = contexto.parametrosVen;
    return l;
}

// Builds the controls and connects them but reads no boxes: the query only gets its statement
// here, while its parameters and the grid's data source wait for AbreLista.
TF_Recepcao_Produto_Detalhe_Item::TF_Recepcao_Produto_Detalhe_Item(ListaCaixasRecepcao lista, QWidget* parent)
    : forms::TF_Single_Form5(parent), lista_(std::move(lista))
{
    setObjectName("F_Recepcao_Produto_Detalhe_Item");
    setWindowTitle("Produtos Recepcionados");
    B_Exclui = AddButton("B_Exclui", "&Exclui", "Exclui os registros selecionados");
    B_Altera = AddButton("B_Altera", "&Altera", "Altera o registro corrente");
    b_seleciona = AddButton("b_seleciona", "Seleciona &Todos ", "Seleciona todos os registros do grid");
    Excluir1 = AddMenuItem(PopupMenu3, "Excluir1", "Excluir", QKeySequence(Qt::CTRL | Qt::Key_Delete));

    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(new QLabel("Produto :", ClientArea));
    DBText1 = new QLabel(QString::fromStdString(lista_.produto), ClientArea);
    DBText1->setObjectName("DBText1");
    cabecalho->addWidget(DBText1, 1);
    ClientLayout->addLayout(cabecalho);

    Q_Item_Recepcao = std::make_unique<db::Query>(lista_.sessao);
    Q_Item_Recepcao->setSqlText(kSqlLista);
    Q_Item_Recepcao->cachedUpdates = true;
    DataSource1 = std::make_unique<ui::DataSource>(nullptr, Q_Item_Recepcao.get());
    DBGrid1 = new ui::TDBGrid(ClientArea);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    DBGrid1->OnDblClick = [this](ui::TDBGrid&) { DBGrid1DblClick(); };
    ClientLayout->addWidget(DBGrid1, 1);

    auto* totais = new QGridLayout;
    // Each total takes two grid columns, the label and then its value: coluna 2 puts them in
    // columns 4 and 5.
    auto total = [&](int linha, int coluna, const char* rotulo) {
        totais->addWidget(new QLabel(rotulo, ClientArea), linha, coluna * 2);
        auto* valor = new QLabel(ClientArea);
        totais->addWidget(valor, linha, coluna * 2 + 1);
        return valor;
    };
    lblQuantidadeCaixaTotal = total(0, 0, "Quantidade Caixa Total :");
    lblPesoMedioCaixa = total(1, 0, "Peso Médio Caixa :");
    lblQuantidadePcTotal = total(0, 1, "Quantidade Pc Total :");
    lblPesoMedioPeca = total(1, 1, "Peso Médio Pc :");
    lblPesoTotal = total(0, 2, "Peso Total :");
    ClientLayout->addLayout(totais);

    connect(B_Exclui, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { B_ExcluiClick(); }); });
    // The menu item clicks the button instead of calling the handler, so a disabled button also
    // stops the shortcut and errors take the same guarded path.
    connect(Excluir1, &QAction::triggered, this, [this] { B_Exclui->click(); });
    connect(B_Altera, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { B_AlteraClick(); }); });
    connect(b_seleciona, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { b_selecionaClick(); }); });
    resize(900, 520);
}

// The data source and the query are members, destroyed before the base class deletes its child
// widgets. The grid is one of those children and must let go of the source first, or it would
// outlive what it points to.
TF_Recepcao_Produto_Detalhe_Item::~TF_Recepcao_Produto_Detalhe_Item() { DBGrid1->setDataSource(nullptr); }

void TF_Recepcao_Produto_Detalhe_Item::AbreLista()
{
    auto& q = *Q_Item_Recepcao;
    // The query is closed first so that the parameters and rows are taken afresh; this method
    // serves both the first opening and every reread after a change or deletion.
    q.close();
    q.paramByName("ID_RECEPCAO_PRODUTO").value = lista_.idRecepcao;
    q.paramByName("SEQUENCIAL_PRODUTO").value = lista_.sequencialProduto;
    q.open();
    for (const char* f : {"PESO", "PESO_TOTAL", "PESO_MEDIO_PECA", "PESO_MEDIO_CAIXA"})
        q.fieldByName(f).displayFormat = "0.000";
    for (const char* f : {"QUANTIDADE_PC", "QUANTIDADE_CAIXA", "QUANTIDADE_PC_TOTAL", "QUANTIDADE_CAIXA_TOTAL"})
        q.fieldByName(f).displayFormat = "0";
    // The grid is attached on the first opening only, once the query has its fields; later rereads
    // keep the same source.
    if (DBGrid1->dataSource() != DataSource1.get())
        DBGrid1->setDataSource(DataSource1.get());
    configuraColunas();
    mostraTotais();
}

void TF_Recepcao_Produto_Detalhe_Item::configuraColunas()
{
    auto& q = *Q_Item_Recepcao;
    if (!q.active())
        return;
    const auto& p = lista_.parametros;
    // Everything is hidden first, so a field added to the statement stays out of the grid until
    // kColunas names it.
    for (const auto& f : q.fields())
        f->visible = false;
    for (const auto& c : kColunas) {
        auto& f = q.fieldByName(c.campo);
        f.displayLabel = c.titulo;
        f.visible = true;
    }
    // These four settings must follow the loop above, which makes every listed column visible and
    // would undo them. SIF needs both its parameter and a reception of type "C".
    q.fieldByName("DATA_VALIDADE").visible = p.number("UTILIZA_DATA_VALIDADE_RECEPCAO") == 1;
    q.fieldByName("NUMERO_LOTE").visible = p.number("UTILIZA_NUMERO_LOTE_RECEPCAO") == 1;
    q.fieldByName("SIF").visible = p.number("SOLICITA_SIF_COMPRA_PRODUTOS") == 1 && lista_.tipoRecepcao == "C";
    q.fieldByName("ETIQUETA_FORNECEDOR").visible = p.number("UTILIZA_LEITURA_ETQ_FORNECEDOR") == 1;
    // The columns in the list's order.
    if (auto* m = DBGrid1->queryModel())
        m->refreshColumns();
}

void TF_Recepcao_Produto_Detalhe_Item::mostraTotais()
{
    auto& q = *Q_Item_Recepcao;
    auto texto = [&](QLabel* l, const char* campo) {
        // Any row will do, since each carries the same totals; an empty list has no row to read,
        // so the labels are cleared.
        l->setText(q.isEmpty() ? QString() : QString::fromStdString(q.fieldByName(campo).displayText()));
    };
    texto(lblQuantidadeCaixaTotal, "QUANTIDADE_CAIXA_TOTAL");
    texto(lblPesoMedioCaixa, "PESO_MEDIO_CAIXA");
    texto(lblQuantidadePcTotal, "QUANTIDADE_PC_TOTAL");
    texto(lblPesoMedioPeca, "PESO_MEDIO_PECA");
    texto(lblPesoTotal, "PESO_TOTAL");
}

void TF_Recepcao_Produto_Detalhe_Item::FormShow()
{
    TF_Single_Form5::FormShow();
    // A list that is already open is kept as it is; only the button states are worked out again.
    if (!Q_Item_Recepcao->active())
        AbreLista();
    auto& s = *lista_.sessao;
    const bool aberta = !RecepcaoEncerradaNoBanco(s, lista_.idRecepcao);
    // Deleting needs an open reception and the right to reverse; changing needs only the open
    // reception. The right is not looked up when the reception is closed.
    const bool exclui = aberta && PermiteEstornarRecepcao(s);
    B_Exclui->setEnabled(exclui);
    Excluir1->setEnabled(exclui);
    B_Altera->setEnabled(aberta);
}

void TF_Recepcao_Produto_Detalhe_Item::b_selecionaClick() { DBGrid1->SelectAllRows(); }

void TF_Recepcao_Produto_Detalhe_Item::DBGrid1DblClick()
{
    // A double click does not pass through the button, so its enabled state has to be tested here
    // or a closed reception could be edited.
    if (B_Altera->isEnabled())
        B_AlteraClick();
}

void TF_Recepcao_Produto_Detalhe_Item::B_AlteraClick()
{
    auto& q = *Q_Item_Recepcao;
    if (!q.active() || q.isEmpty())
        return;
    TF_Recepcao_Produto_Detalhe_Item_Altera dialogo(lista_.sessao, lista_.produto, q, this);
    if (ui::execModal(dialogo) == QDialog::Accepted) {
        // The position is saved before the reread and limited to the new count: row 8 of a list
        // that now has 7 rows becomes row 7. It is the row number that is kept, not the box, so a
        // changed order may leave another box current.
        const int linha = q.recNo();
        AbreLista();
        if (linha > 0 && q.recordCount() > 0)
            q.moveTo(std::min(linha, q.recordCount()));
    }
}

// Reverses the box on the current row and returns true only when that was done; B_ExcluiClick
// stops its walk on false. A box that belongs to a Gancheira is refused before EstornaItemRecepcao
// is called.
bool TF_Recepcao_Produto_Detalhe_Item::excluiLinha()
{
    auto& q = *Q_Item_Recepcao;
    const double gancheira = numero(q.fieldByName("ID_GANCHEIRA"));
    if (gancheira != 0) {
        recusa("Esta Etiqueta pertence a Gancheira " + db::formatFloat(gancheira) + "\r" +
               " É Necessário Fazer o Estorno da Etiqueta Gancheira.");
        return false;
    }
    // Any answer other than Yes to a question raised during the reversal counts as a no.
    const auto r = EstornaItemRecepcao(*lista_.sessao, numero(q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO")), 0,
                                       [](const std::string& pergunta) { return ui::ask(pergunta) == ui::mrYes; });
    // Only a refusal shows its message here; another outcome short of Estornado returns false
    // without one.
    if (r.situacao == ResultadoEstorno::Recusado)
        ui::showError(r.mensagem);
    return r.situacao == ResultadoEstorno::Estornado;
}

void TF_Recepcao_Produto_Detalhe_Item::B_ExcluiClick()
{
    auto& q = *Q_Item_Recepcao;
    if (!q.active() || q.isEmpty())
        return;
    // Type "X" receptions are turned away before any question is asked, whatever is selected.
    if (lista_.tipoRecepcao == "X") {
        recusa(std::string("Não é possível excluir itens avulsos de Exportação!") + "\r" +
               "Se precisar exclua a recepção e lance novamente.");
        return;
    }
    // The right and the state as the database has them now, not as the window was opened.
    if (!PermiteEstornarRecepcao(*lista_.sessao)) {
        B_Exclui->setEnabled(false);
        Excluir1->setEnabled(false);
        return;
    }
    const auto marcadas = DBGrid1->SelectedRows();
    // With no row or just one marked, the deletion applies to the query's current row; the marks
    // matter only from two upwards.
    if (marcadas.size() < 2) {
        if (ui::ask("Deseja excluir o registro?") != ui::mrYes)
            return;
        // The destructor rereads the list on a normal return and on an exception alike. The guard
        // keeps a failed reread from throwing out of the destructor, which would end the program.
        struct Reabre {
            TF_Recepcao_Produto_Detalhe_Item* w;
            ~Reabre()
            {
                ui::guarded([this] { w->AbreLista(); });
            }
        } reabre{this};
        excluiLinha();
        return;
    }
    if (ui::ask("Deseja excluir todos os registros selecionados?") != ui::mrYes)
        return;
    // Whichever way the walk ends, the display comes back and the list is read again.
    struct Libera {
        TF_Recepcao_Produto_Detalhe_Item* w;
        ~Libera()
        {
            w->DBGrid1->setUpdatesEnabled(true);
            ui::guarded([this] { w->AbreLista(); });
        }
    } libera{this};
    // Each gotoBookmark moves the grid's current row, so painting is held back until Libera
    // restores it.
    DBGrid1->setUpdatesEnabled(false);
    // The list is not reopened inside the loop, so the bookmarks still refer to the result they
    // were taken from. The first box that is not reversed ends the walk: with five marked and the
    // third refused, two are reversed and the last two are not tried.
    for (const auto marca : marcadas) {
        q.gotoBookmark(marca);
        if (!excluiLinha())
            break;
    }
}

} // namespace kovra::reception
