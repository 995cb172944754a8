/*
 * Lists the weighings of one material in one reception and deletes the current one. FormShow opens
 * the list through AbreLista and asks the database whether the reception is still open. A deletion
 * asks the operator, checks that state again inside its transaction, deletes, commits and reads
 * the list anew, so that the total and the mean match the rows left.
 */
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Material_Item.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/boxes/item_deletion.h"

#include <QHBoxLayout>

namespace kovra::reception {

TF_Recepcao_Produto_Detalhe_Material_Item::TF_Recepcao_Produto_Detalhe_Material_Item(
    std::shared_ptr<db::Session> sessao, double idRecepcao, double codigoMaterial, const std::string& material,
    QWidget* parent)
    : forms::TF_Single_Form5(parent), sessao_(std::move(sessao)), idRecepcao_(idRecepcao),
      codigoMaterial_(codigoMaterial)
{
    setObjectName("F_Recepcao_Produto_Detalhe_Material_Item");
    setWindowTitle("Materiais Recepcionados");
    B_Exclui = AddButton("B_Exclui", "&Exclui", "Exclui o registro corrente");
    Excluir1 = AddMenuItem(PopupMenu3, "Excluir1", "Excluir", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(new QLabel("Material :", ClientArea));
    DBText1 = new QLabel(QString::fromStdString(material), ClientArea);
    cabecalho->addWidget(DBText1, 1);
    ClientLayout->addLayout(cabecalho);

    Q_Item_Recepcao = std::make_unique<db::Query>(sessao_);
    // SUM and AVG with OVER() repeat the figures of the whole result on each row, so the current
    // row alone can fill the labels: weighings of 10 and 20 both carry PESO_TOTAL 30 and
    // PESO_MEDIO 15. ROWID is fetched as ID because the delete statement finds its row by it.
    Q_Item_Recepcao->setSqlText(
        "SELECT I.ROWID ID, ROWNUM SEQUENCIA, I.PESO, I.QUANTIDADE, I.ID_ITEM_RECEPCAO_MATERIAL,\n"
        "       AVG(I.PESO) OVER() PESO_MEDIO, SUM(I.PESO) OVER() PESO_TOTAL\n"
        "  FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I\n"
        " WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n"
        "   AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
        " ORDER BY I.ID_ITEM_RECEPCAO_MATERIAL");
    // A deletion stays in memory until applyUpdates, which lets B_ExcluiClick withdraw it when the
    // database fails.
    Q_Item_Recepcao->cachedUpdates = true;
    auto updates = std::make_shared<db::UpdateSql>();
    updates->deleteSql = {"DELETE KOVRA_VEN.ITEM_RECEPCAO_MATERIAL", "WHERE ROWID = :OLD_ID"};
    Q_Item_Recepcao->setUpdateObject(updates);
    DataSource1 = std::make_unique<ui::DataSource>(nullptr, Q_Item_Recepcao.get());
    DBGrid1 = new ui::TDBGrid(ClientArea);
    DBGrid1->setReadOnly(true);
    ClientLayout->addWidget(DBGrid1, 1);
    auto* totais = new QHBoxLayout;
    totais->addWidget(new QLabel("Peso Total :", ClientArea));
    lblPesoTotal = new QLabel(ClientArea);
    totais->addWidget(lblPesoTotal);
    totais->addWidget(new QLabel("Peso Médio :", ClientArea));
    lblPesoMedio = new QLabel(ClientArea);
    totais->addWidget(lblPesoMedio);
    ClientLayout->addLayout(totais);
    connect(B_Exclui, &QAbstractButton::clicked, this, [this] { ui::guarded([this] { B_ExcluiClick(); }); });
    // The menu item clicks the button, so Ctrl+Delete takes the same guarded path and does nothing
    // while the button is disabled.
    connect(Excluir1, &QAction::triggered, this, [this] { B_Exclui->click(); });
    resize(420, 420);
}

TF_Recepcao_Produto_Detalhe_Material_Item::~TF_Recepcao_Produto_Detalhe_Material_Item()
{
    // Members are destroyed before the base class deletes its child widgets, so the grid outlives
    // DataSource1 and must let go of it here.
    DBGrid1->setDataSource(nullptr);
}

// Serves both as first opening and as refresh: closing first makes the query run again with the
// current parameters. Formats, visibility and captions are set again after each opening.
void TF_Recepcao_Produto_Detalhe_Material_Item::AbreLista()
{
    auto& q = *Q_Item_Recepcao;
    q.close();
    q.paramByName("ID_RECEPCAO_PRODUTO").value = idRecepcao_;
    q.paramByName("CODIGO_MATERIAL").value = codigoMaterial_;
    q.open();
    for (const char* f : {"PESO", "PESO_TOTAL", "PESO_MEDIO"})
        q.fieldByName(f).displayFormat = "0.000";
    // Hidden but still needed: ID feeds the delete, and the two aggregates feed the labels below.
    for (const char* f : {"ID", "QUANTIDADE", "ID_ITEM_RECEPCAO_MATERIAL", "PESO_MEDIO", "PESO_TOTAL"})
        q.fieldByName(f).visible = false;
    q.fieldByName("SEQUENCIA").displayLabel = "Seq.";
    q.fieldByName("PESO").displayLabel = "Peso";
    // The first call attaches the grid; later ones find it attached and only have its columns
    // rebuilt.
    if (DBGrid1->dataSource() != DataSource1.get())
        DBGrid1->setDataSource(DataSource1.get());
    else if (auto* m = DBGrid1->queryModel())
        m->refreshColumns();
    // Without rows there is no current row to take the aggregates from, so both labels are
    // blanked.
    const bool vazio = q.isEmpty();
    lblPesoTotal->setText(vazio ? QString() : QString::fromStdString(q.fieldByName("PESO_TOTAL").displayText()));
    lblPesoMedio->setText(vazio ? QString() : QString::fromStdString(q.fieldByName("PESO_MEDIO").displayText()));
}

void TF_Recepcao_Produto_Detalhe_Material_Item::FormShow()
{
    TF_Single_Form5::FormShow();
    // A list that was opened before the window is shown is not read twice.
    if (!Q_Item_Recepcao->active())
        AbreLista();
    // This only sets the buttons. The reception may be closed while the window is open, so
    // B_ExcluiClick asks again.
    const bool aberta = !RecepcaoEncerradaNoBanco(*sessao_, idRecepcao_);
    B_Exclui->setEnabled(aberta);
    Excluir1->setEnabled(aberta);
}

void TF_Recepcao_Produto_Detalhe_Material_Item::B_ExcluiClick()
{
    auto& q = *Q_Item_Recepcao;
    if (!q.active() || q.isEmpty())
        return;
    if (ui::ask("Deseja excluir registro?") != ui::mrYes)
        return;
    try {
        db::Transaction t = sessao_->startTransaction();
        // The stored closing, under this transaction's write lock.
        if (RecepcaoEncerradaNoBanco(*sessao_, idRecepcao_)) {
            t.rollback();
            ui::showWarning("Recepção encerrada!");
            AbreLista();
            return;
        }
        // deleteRecord marks the row in the cache, applyUpdates sends the DELETE, and
        // commitUpdates drops the pending change only once the commit has succeeded. Dropped
        // earlier, it could no longer be withdrawn after a failed commit.
        q.deleteRecord();
        q.applyUpdates();
        t.commit();
        q.commitUpdates();
    } catch (...) {
        // The row returns to the list before the error goes on to the guard around the click.
        q.cancelUpdates();
        throw;
    }
    AbreLista();
}

} // namespace kovra::reception
