/*
 * Lists the receptions of one company and one reception type and starts what is done to them:
 * create, edit, view, delete, close, reopen and report. The filter controls become MainTable's
 * parameters just before it opens, and the table's events then set captions and buttons for the
 * current row. Opening a reception first prepares contexto_, which the detail window and the save
 * rules share, and then hands MainTable to that window. Before a post, the fields shown under
 * display names are copied into the columns the SQL binds. Edits and deletes look up the stored
 * closing date, since the list may be out of date.
 */
#include "reception/list/U_Recepcao_Produto.h"

#include "common/U_KOVRA.h"
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_outbox.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/habilita.h"
#include "platform/ui/translation.h"
#include "platform/ui/widgets.h"
#include "reception/closing/reception_closing.h"
#include "reception/closing/reception_post_rules.h"
#include "reception/list/U_Login.h"
#include "reception/reports/U_RDivergenciaRecepcaoFisica.h"
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"
#include "reception/reports/reception_report.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include <cmath>

namespace kovra::reception {

namespace {

// The key of this window's texts: the constructor registers them under it and B_ExcluiClick looks
// them up by it, so both must use the same one.
const char* const kJanela = "TF_Recepcao_Produto";

// The list's record. Header fields carry the names the reception windows know them by ("Código
// Empresa", "Tipo Recepção", ...); the update statements cannot bind such names, so the columns
// they write come a second time under their own names and the save copies the one into the other
// (CopiaCamposGravados).
const std::vector<std::string> kSqlMainTable{
    "SELECT * FROM ( /*PRG #314*/",
    "SELECT rp.ID_RECEPCAO_PRODUTO, rp.ID_ORDEM_VENDA, rp.ID_PESAGEM, rp.ID_DESTINO_RECEPCAO_PRODUTO,",
    "       dr.CODIGO_DESTINO, dr.DESCRICAO_DESTINO_RECEPCAO,",
    "       rp.codigo_empresa \"Código Empresa\", rp.ID_ENTIDADE, rp.serie \"Série\",",
    "       rp.data_recepcao \"Data Recepção\", rp.tipo_recepcao \"Tipo Recepção\",",
    "       rp.codigo_motivo_devolucao_venda \"Código Motivo Devolução\", rp.forma_entrada \"Forma Entrada\",",
    "       rp.SEQUENCIAL_PEDIDO, rp.SEQUENCIAL_PEDIDO_EXPORT_LOCAL, rp.SEQUENCIAL_PEDIDO_EXPORTACAO,",
    "       rp.SEQUENCIAL_PEDIDO_VENDA, rp.ano_ordem_compra \"Ano Ordem Compra\",",
    "       rp.numero_ordem_compra \"Número Ordem Compra\", rp.numero_nota_entrada \"Número Nota Entrada\",",
    "       rp.SEQUENCIAL_NOTA_ENTRADA, rp.ano_ordem_compra || '-' || rp.numero_ordem_compra \"Ordem Compra\",",
    "       rp.data_encerramento \"Data Encerramento\", rp.usuario_encerramento \"Usuário Encerramento\",",
    "       rp.data_desfaz_encerramento \"Data Desfaz Encerramento\",",
    "       rp.usuario_desfaz_encerramento \"Usuario Desfaz Encerramento\",",
    "       DECODE(rp.origem, 'A', 'Automático', 'M', 'Manual') DESC_ORIGEM,",
    "       e.codigo_entidade \"Código Entidade\", e.nome \"Nome Entidade\",",
    "       md.descricao \"Descrição Motivo Devolução\",",
    "       DECODE(rp.tipo_recepcao, 'E', 'Transferência Produto', 'N', 'Retorno Estoque (NFe Cancelada)',",
    "              'X', 'Transferência Triangular', 'C', 'Compra de Produtos', 'R', 'Produto Rastreado',",
    "              'A', 'Retorno de Armazenagem', 'D', 'Devolução', 'M', 'Entrada Material') \"Descrição Tipo Recepção\",",
    "       DECODE(rp.forma_entrada, 'L', 'Leitor', 'B', 'Balança', 'M', 'Manual', 'P', 'Peso Padrão',",
    "              'A', 'Arquivo') \"Descrição Forma Entrada\",",
    "       pe.numero_pedido \"Número Pedido\",",
    "       rp.codigo_almoxarifado \"Código Almoxarifado\", al.NOME \"Descrição Almoxarifado\",",
    "       rp.sequencial_transportadora, rp.placa_veiculo,",
    "       TO_CHAR(rp.data_encerramento, 'DD/MM/YYYY HH24:MI') data_hora_encerramento,",
    "       TO_CHAR(rp.hora_inicio, 'DD/MM/YYYY HH24:MI') data_hora_inicio, rp.usuario_inicio,",
    "       t.razao_social razao_social_transportadora, rp.impresso, rp.tipo_documento, rp.numero_romaneio,",
    "       rp.observacao, rp.sequencial_nota_saida, ns.serie serie_nota_saida, ns.nota_saida,",
    "       rp.id_pecuarista, pece.codigo_entidade codigo_pecuarista, pece.nome \"Nome Pecuarista\",",
    "       rp.id_destino_abate, procedencia.descricao procedencia, rp.certificado_sanitario,",
    "       rp.id_categoria_recepcao_produto, ct.codigo_categoria, ct.descricao_categoria,",
    "       cli.razao_social descricao_pedido_venda, rp.data_fim_processo, rp.origem,",
    "       NVL(rp.numero_nota_entrada, rp.numero_romaneio) documento,",
    "       rp.CODIGO_EMPRESA, rp.SERIE, rp.DATA_RECEPCAO, rp.TIPO_RECEPCAO, rp.CODIGO_MOTIVO_DEVOLUCAO_VENDA,",
    "       rp.FORMA_ENTRADA, rp.ANO_ORDEM_COMPRA, rp.NUMERO_ORDEM_COMPRA, rp.NUMERO_NOTA_ENTRADA,",
    "       rp.DATA_ENCERRAMENTO, rp.USUARIO_ENCERRAMENTO, rp.DATA_DESFAZ_ENCERRAMENTO,",
    "       rp.USUARIO_DESFAZ_ENCERRAMENTO, e.CODIGO_ENTIDADE, pe.NUMERO_PEDIDO, rp.CODIGO_ALMOXARIFADO",
    "  FROM kovra_ven.recepcao_produto rp",
    "  JOIN kovra_ven.entidade e ON e.id_entidade = rp.id_entidade",
    "  LEFT JOIN kovra_pec.pecuarista pec ON pec.id_pecuarista = rp.id_pecuarista",
    "  LEFT JOIN kovra_ven.entidade pece ON pece.id_entidade = pec.id_entidade",
    "  LEFT JOIN kovra_ven.motivo_devolucao_venda md ON md.codigo_motivo_devolucao_venda = rp.codigo_motivo_devolucao_venda",
    "  LEFT JOIN kovra_ven.pedido pe ON pe.sequencial_pedido = rp.sequencial_pedido",
    "  LEFT JOIN kovra_ven.destino_recepcao_produto dr ON dr.id_destino_recepcao_produto = rp.id_destino_recepcao_produto",
    "  LEFT JOIN kovra_mat.almoxarifado al ON al.codigo_almoxarifado = rp.codigo_almoxarifado",
    "  LEFT JOIN kovra_mat.nota_saida ns ON ns.sequencial_nota_saida = rp.sequencial_nota_saida",
    "  LEFT JOIN kovra_ven.transportadora t ON t.sequencial_transportadora = rp.sequencial_transportadora",
    "  LEFT JOIN kovra_pec.destino_abate procedencia ON procedencia.id_destino_abate = rp.id_destino_abate",
    "  LEFT JOIN kovra_ven.categoria_recepcao_produto ct ON ct.id_categoria_recepcao_produto = rp.id_categoria_recepcao_produto",
    "  LEFT JOIN kovra_ven.pedido pv ON pv.sequencial_pedido = rp.sequencial_pedido_venda",
    "  LEFT JOIN kovra_fin.cliente cli ON cli.codigo_cliente = pv.codigo_cliente",
    " WHERE rp.codigo_empresa = :codigo_empresa",
    "   AND ((:abertos = 1 AND rp.data_encerramento IS NULL)",
    "     OR (:encerrados = 1 AND rp.data_encerramento IS NOT NULL AND rp.data_fim_processo IS NULL)",
    "     OR (:finalizados = 1 AND rp.data_fim_processo IS NOT NULL AND rp.data_encerramento IS NOT NULL))",
    "   AND ((:periodo = 1 AND rp.data_recepcao BETWEEN :data_inicial AND :data_final) OR :periodo = 0)",
    "   AND rp.ID_RECEPCAO_PRODUTO = DECODE(:CHAVE, 0, rp.ID_RECEPCAO_PRODUTO, :CHAVE)",
    "   AND rp.tipo_recepcao = :TIPO_RECEPCAO",
    ") X",
    "/* Clausula WHERE */",
    "/* Clausula ORDER BY */",
    "ORDER BY ID_RECEPCAO_PRODUTO DESC",
};

// The fields a save writes that the record shows under another name: (shown, written).
const std::pair<const char*, const char*> kCamposGravados[] = {
    {"Código Empresa", "CODIGO_EMPRESA"},
    {"Série", "SERIE"},
    {"Data Recepção", "DATA_RECEPCAO"},
    {"Tipo Recepção", "TIPO_RECEPCAO"},
    {"Código Motivo Devolução", "CODIGO_MOTIVO_DEVOLUCAO_VENDA"},
    {"Forma Entrada", "FORMA_ENTRADA"},
    {"Ano Ordem Compra", "ANO_ORDEM_COMPRA"},
    {"Número Ordem Compra", "NUMERO_ORDEM_COMPRA"},
    {"Número Nota Entrada", "NUMERO_NOTA_ENTRADA"},
    {"Data Encerramento", "DATA_ENCERRAMENTO"},
    {"Usuário Encerramento", "USUARIO_ENCERRAMENTO"},
    {"Data Desfaz Encerramento", "DATA_DESFAZ_ENCERRAMENTO"},
    {"Usuario Desfaz Encerramento", "USUARIO_DESFAZ_ENCERRAMENTO"},
    {"Código Entidade", "CODIGO_ENTIDADE"},
    {"Número Pedido", "NUMERO_PEDIDO"},
    {"Código Almoxarifado", "CODIGO_ALMOXARIFADO"},
};

// The entity and the order are saved by the codes the user sees and turned into ids by subqueries.
// A code without a match stores NULL, and one that matches several rows makes the statement fail.
// HORA_INICIO takes the database's clock, not the station's.
const std::vector<std::string> kSqlInsere{
    "INSERT /*PRG #314*/ INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, ID_ORDEM_VENDA, ID_PESAGEM,",
    "       ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_EMPRESA, SERIE, DATA_RECEPCAO, TIPO_RECEPCAO,",
    "       CODIGO_MOTIVO_DEVOLUCAO_VENDA, FORMA_ENTRADA, SEQUENCIAL_PEDIDO_EXPORT_LOCAL, SEQUENCIAL_PEDIDO_EXPORTACAO,",
    "       SEQUENCIAL_PEDIDO_VENDA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,",
    "       DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO, DATA_DESFAZ_ENCERRAMENTO, USUARIO_DESFAZ_ENCERRAMENTO,",
    "       ID_ENTIDADE, SEQUENCIAL_PEDIDO, CODIGO_ALMOXARIFADO, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO,",
    "       USUARIO_INICIO, TIPO_DOCUMENTO, NUMERO_ROMANEIO, OBSERVACAO, SEQUENCIAL_NOTA_SAIDA, ID_PECUARISTA,",
    "       ID_DESTINO_ABATE, CERTIFICADO_SANITARIO, ID_CATEGORIA_RECEPCAO_PRODUTO, ORIGEM, HORA_INICIO)",
    "VALUES (:ID_RECEPCAO_PRODUTO, :ID_ORDEM_VENDA, :ID_PESAGEM, :ID_DESTINO_RECEPCAO_PRODUTO, :CODIGO_EMPRESA,",
    "       :SERIE, :DATA_RECEPCAO, :TIPO_RECEPCAO, :CODIGO_MOTIVO_DEVOLUCAO_VENDA, :FORMA_ENTRADA,",
    "       :SEQUENCIAL_PEDIDO_EXPORT_LOCAL, :SEQUENCIAL_PEDIDO_EXPORTACAO, :SEQUENCIAL_PEDIDO_VENDA,",
    "       :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :NUMERO_NOTA_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA,",
    "       :DATA_ENCERRAMENTO, :USUARIO_ENCERRAMENTO, :DATA_DESFAZ_ENCERRAMENTO, :USUARIO_DESFAZ_ENCERRAMENTO,",
    "       (SELECT ID_ENTIDADE FROM KOVRA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE),",
    "       (SELECT SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO WHERE NUMERO_PEDIDO = :NUMERO_PEDIDO),",
    "       :CODIGO_ALMOXARIFADO, :SEQUENCIAL_TRANSPORTADORA, :PLACA_VEICULO, :USUARIO_INICIO, :TIPO_DOCUMENTO,",
    "       :NUMERO_ROMANEIO, :OBSERVACAO, :SEQUENCIAL_NOTA_SAIDA, :ID_PECUARISTA, :ID_DESTINO_ABATE,",
    "       :CERTIFICADO_SANITARIO, :ID_CATEGORIA_RECEPCAO_PRODUTO, :ORIGEM, SYSDATE)",
};

// The row is found by OLD_ID_RECEPCAO_PRODUTO, the key before the edit. USUARIO_INICIO,
// HORA_INICIO and ORIGEM are left out, so an edit keeps how and when the reception began. IMPRESSO
// is written from the record in memory, so a stale copy would undo a printed mark; B_ImprimeClick
// rereads the row for that reason.
const std::vector<std::string> kSqlModifica{
    "UPDATE /*PRG #314*/ KOVRA_VEN.RECEPCAO_PRODUTO",
    "   SET ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO, ID_ORDEM_VENDA = :ID_ORDEM_VENDA, ID_PESAGEM = :ID_PESAGEM,",
    "       ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_EMPRESA = :CODIGO_EMPRESA,",
    "       SERIE = :SERIE, DATA_RECEPCAO = :DATA_RECEPCAO, TIPO_RECEPCAO = :TIPO_RECEPCAO,",
    "       CODIGO_MOTIVO_DEVOLUCAO_VENDA = :CODIGO_MOTIVO_DEVOLUCAO_VENDA, FORMA_ENTRADA = :FORMA_ENTRADA,",
    "       SEQUENCIAL_PEDIDO_EXPORT_LOCAL = :SEQUENCIAL_PEDIDO_EXPORT_LOCAL,",
    "       SEQUENCIAL_PEDIDO_EXPORTACAO = :SEQUENCIAL_PEDIDO_EXPORTACAO, SEQUENCIAL_PEDIDO_VENDA = :SEQUENCIAL_PEDIDO_VENDA,",
    "       ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA,",
    "       NUMERO_NOTA_ENTRADA = :NUMERO_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,",
    "       DATA_ENCERRAMENTO = :DATA_ENCERRAMENTO, USUARIO_ENCERRAMENTO = :USUARIO_ENCERRAMENTO,",
    "       DATA_DESFAZ_ENCERRAMENTO = :DATA_DESFAZ_ENCERRAMENTO, USUARIO_DESFAZ_ENCERRAMENTO = :USUARIO_DESFAZ_ENCERRAMENTO,",
    "       ID_ENTIDADE = (SELECT ID_ENTIDADE FROM KOVRA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE),",
    "       SEQUENCIAL_PEDIDO = (SELECT SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO WHERE NUMERO_PEDIDO = :NUMERO_PEDIDO),",
    "       CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,",
    "       PLACA_VEICULO = :PLACA_VEICULO, IMPRESSO = :IMPRESSO, TIPO_DOCUMENTO = :TIPO_DOCUMENTO,",
    "       NUMERO_ROMANEIO = :NUMERO_ROMANEIO, OBSERVACAO = :OBSERVACAO, SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA,",
    "       ID_PECUARISTA = :ID_PECUARISTA, ID_DESTINO_ABATE = :ID_DESTINO_ABATE,",
    "       CERTIFICADO_SANITARIO = :CERTIFICADO_SANITARIO,",
    "       ID_CATEGORIA_RECEPCAO_PRODUTO = :ID_CATEGORIA_RECEPCAO_PRODUTO",
    " WHERE ID_RECEPCAO_PRODUTO = :OLD_ID_RECEPCAO_PRODUTO",
};

const std::vector<std::string> kSqlExclui{
    "DELETE /*PRG #314*/ FROM KOVRA_VEN.RECEPCAO_PRODUTO",
    " WHERE ID_RECEPCAO_PRODUTO = :OLD_ID_RECEPCAO_PRODUTO",
};

// The copy goes one way, from the shown field to the written one. A value set directly in a
// written column such as TIPO_RECEPCAO is lost at the next post if "Tipo Recepção" holds something
// else, so code that changes a reception must set the shown field.
void CopiaCamposGravados(db::Query& q)
{
    for (auto [mostrado, gravado] : kCamposGravados) {
        db::Field* de = q.findField(mostrado);
        db::Field* para = q.findField(gravado);
        // A pair with a field missing from the query is skipped, and a field that already agrees
        // is not set again.
        if (de && para && !(de->value() == para->value()))
            para->setValue(de->value());
    }
}

// The date of a masked date edit, Null when it holds no valid date.
db::Value DataDoEdit(const QLineEdit& edit)
{
    const QString t = edit.text().trimmed();
    // The mask 99/99/9999 leaves its two separators in the text of an empty edit, so "//" means
    // empty as well.
    if (t.isEmpty() || t == "//")
        return {};
    const auto d = db::parseDateTime(t.toStdString());
    return d ? db::Value(*d) : db::Value{};
}

// Draws the list's rows in the colour of their state.
class DelegateCorLinha : public QStyledItemDelegate {
public:
    // The query is held by reference and must outlive the delegate, which belongs to the grid.
    DelegateCorLinha(db::Query& tabela, QObject* parent) : QStyledItemDelegate(parent), tabela_(tabela) {}

protected:
    // Values are read by the row being painted and not from the current record, so drawing the
    // grid does not move the table's cursor. This relies on a grid row having the same number as
    // its row in the query.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            return; // the selection's own colours
        // A field absent from the query reads as Null. Without "Data Encerramento", for instance,
        // each row would be drawn as open.
        auto valor = [&](const char* nome) {
            db::Field* f = tabela_.findField(nome);
            return f ? tabela_.valueAt(index.row(), f->index()) : db::Value{};
        };
        // A Null IMPRESSO counts as 0, not printed.
        const db::Value impresso = valor("IMPRESSO");
        const CorLinha cor = CorDaLinha(!valor("Data Encerramento").isNull(), !valor("DATA_FIM_PROCESSO").isNull(),
                                        impresso.number().value_or(0) == 1);
        const QColor c = cor == CorLinha::Azul    ? QColor(Qt::blue)
                         : cor == CorLinha::Verde ? QColor(Qt::darkGreen)
                                                  : QColor(Qt::black);
        option->palette.setColor(QPalette::Text, c);
    }

private:
    db::Query& tabela_;
};

} // namespace

// The closing date is tested first, so an open reception is blue even if it was printed. A closed
// one is green once it is printed or its process has finished, and black while neither holds. For
// example, (true, false, true) gives Verde and (true, false, false) gives Preto.
CorLinha CorDaLinha(bool encerrada, bool processoFinalizado, bool impresso)
{
    if (!encerrada)
        return CorLinha::Azul;
    if (processoFinalizado || impresso)
        return CorLinha::Verde;
    return CorLinha::Preto;
}

// Builds the controls and wires the queries and events, but opens no query; FormShow loads the
// companies and settings. The factory may be empty, in which case AplicaPortoes keeps the new and
// edit commands off.
TF_Recepcao_Produto::TF_Recepcao_Produto(ReceptionServices servicos, DetailWindowFactory fabrica, QWidget* parent)
    : forms::TF_EntryGrid5(parent), servicos_(std::move(servicos)), fabrica_(std::move(fabrica))
{
    ui::registerTexts(kJanela,
                      {{"IDS_0", "Deseja excluir registro?", "¿Desea eliminar el registro?", "Delete the record?"}});
    setObjectName("F_Recepcao_Produto");
    setWindowTitle(QString::fromUtf8("Recepção de Produtos"));
    // The designed size, the same at every opening, within a station's screen.
    resize(1200, 760);
    // The listing of the base is replaced by the reception report.
    B_Print->hide();
    B_Print->setEnabled(false);
    Imprime1->setVisible(false);
    Imprime1->setEnabled(false);

    B_Imprime = AddButton("B_Imprime", "&Imprime", QString::fromUtf8("Imprime Recepção"));
    B_Encerra = AddButton("B_Encerra", "En&cerrar", QString::fromUtf8("Encerra a Recepção de Produto"));
    B_RelDivergencias = AddButton("B_RelDivergencias", QString::fromUtf8("&Relatório Divergência"),
                                  QString::fromUtf8("Imprime Relatório de Divergências"));
    // The closing comes with its own flow; the reports follow the current row.
    B_Imprime->setEnabled(false);
    B_Encerra->setEnabled(false);
    B_RelDivergencias->setEnabled(false);

    Panel1 = new QWidget(ClientArea);
    Panel1->setObjectName("Panel1");
    auto* filtros = new QGridLayout(Panel1);
    filtros->addWidget(new QLabel("Empresa", Panel1), 0, 0);
    DBLookupComboBox1 = new QComboBox(Panel1);
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    filtros->addWidget(DBLookupComboBox1, 0, 1, 1, 3);
    cbAbertos = new QCheckBox("Abertos", Panel1);
    cbAbertos->setObjectName("cbAbertos");
    cbAbertos->setChecked(true);
    cbEncerrados = new QCheckBox(QString::fromUtf8("Recepção Encerrada"), Panel1);
    cbEncerrados->setObjectName("cbEncerrados");
    CheckBox2 = new QCheckBox("Processo Finalizado", Panel1);
    CheckBox2->setObjectName("CheckBox2");
    cbPeriodo = new QCheckBox(QString::fromUtf8("Período"), Panel1);
    cbPeriodo->setObjectName("cbPeriodo");
    cxDateEdit1 = new QLineEdit(Panel1);
    cxDateEdit1->setObjectName("cxDateEdit1");
    cxDateEdit2 = new QLineEdit(Panel1);
    cxDateEdit2->setObjectName("cxDateEdit2");
    for (QLineEdit* e : {cxDateEdit1, cxDateEdit2}) {
        // The date edits start disabled because the period filter starts off; cbPeriodoClick
        // enables them. DataDoEdit depends on this mask to recognize an empty edit.
        e->setInputMask("99/99/9999");
        e->setEnabled(false);
    }
    filtros->addWidget(cbAbertos, 1, 0);
    filtros->addWidget(cbEncerrados, 1, 1);
    filtros->addWidget(CheckBox2, 1, 2);
    filtros->addWidget(cbPeriodo, 2, 0);
    filtros->addWidget(cxDateEdit1, 2, 1);
    filtros->addWidget(cxDateEdit2, 2, 2);
    rgTipoRecepcao = new QGroupBox(QString::fromUtf8("Tipo Recepção"), Panel1);
    rgTipoRecepcao->setObjectName("rgTipoRecepcao");
    rgTipoRecepcaoItens = new QButtonGroup(rgTipoRecepcao);
    auto* tipos = new QGridLayout(rgTipoRecepcao);
    // The id of each radio button is its index in kTiposRecepcao, and TipoSelecionado uses it to
    // index that table, so the ids must follow the table's order. The buttons stand three to a
    // row: index 4 goes to row 1, column 1.
    int i = 0;
    for (const auto& t : kTiposRecepcao) {
        auto* r = new QRadioButton(QString::fromUtf8(t.descricao), rgTipoRecepcao);
        r->setObjectName(QString("rgTipoRecepcao_%1").arg(t.valor));
        rgTipoRecepcaoItens->addButton(r, i);
        tipos->addWidget(r, i / 3, i % 3);
        ++i;
    }
    // Checked before idToggled is connected, so it starts no reading, and the list has a type to
    // filter by from its first opening.
    rgTipoRecepcaoItens->button(0)->setChecked(true);
    filtros->addWidget(rgTipoRecepcao, 0, 4, 3, 1);
    ClientLayout->addWidget(Panel1);

    DBGrid1 = new ui::TDBGrid(ClientArea);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setDataSource(DS_MainTable.get());
    DBGrid1->setItemDelegate(new DelegateCorLinha(*MainTable, DBGrid1));
    // What a person reads of a reception, its number first; the keys stay in the query.
    DBGrid1->setColumns({{"ID_RECEPCAO_PRODUTO", "Recepção", ""},
                         {"Data Recepção", "Data Recepção", ""},
                         {"Código Entidade", "Código Entidade", ""},
                         {"Nome Entidade", "Nome Entidade", ""},
                         {"DOCUMENTO", "Documento", ""},
                         {"Série", "Série", ""},
                         {"Descrição Forma Entrada", "Forma Entrada", ""},
                         {"Código Almoxarifado", "Almoxarifado", ""},
                         {"Data Encerramento", "Data Encerramento", ""}});
    DBGrid1->TitleClick = [this](ui::TDBGrid& g, int c) { CliqueTitulo(g, c); };
    // A double click goes through the edit button, so whatever disables that button blocks this
    // way in too.
    DBGrid1->OnDblClick = [this](ui::TDBGrid&) {
        if (B_Altera->isEnabled())
            B_Altera->click();
    };
    ClientLayout->addWidget(DBGrid1);
    Grid = DBGrid1;

    PopupMenu1->addSeparator();
    Localiza1 = AddMenuItem(PopupMenu1, "Localiza1", "Localiza", {});
    Imprime2 = AddMenuItem(PopupMenu1, "Imprime2", "Imprime", {});
    Imprime2->setEnabled(false);
    Encerrar1 = AddMenuItem(PopupMenu1, "Encerrar1", "Encerrar", {});
    Encerrar1->setEnabled(false);
    RelatrioDivergncia1 =
        AddMenuItem(PopupMenu1, "RelatrioDivergncia1", QString::fromUtf8("Relatório Divergência"), {});
    RelatrioDivergncia1->setEnabled(false);

    MainTable->setSql(kSqlMainTable);
    UPD_MainTable->insertSql = kSqlInsere;
    UPD_MainTable->modifySql = kSqlModifica;
    UPD_MainTable->deleteSql = kSqlExclui;
    // The parameters are filled at the moment of opening, so code that changes a filter just has
    // to close and open the table.
    MainTable->beforeOpen = [this](db::Query&) { MainTableBeforeOpen(); };
    // The closing button follows the current row, also when a refresh leaves none.
    MainTable->afterOpen = [this](db::Query&) {
        Ativa_Desativa_Botoes();
        MainTableAfterOpen();
        MainTableAfterScroll();
    };
    // Ativa_Desativa_Botoes comes first because AplicaPortoes can only turn buttons off; in the
    // other order its work could be undone. MainTableAfterScroll then sets the closing and report
    // buttons for the row that is now current.
    auto aposMudanca = [this](db::Query&) {
        Ativa_Desativa_Botoes();
        AplicaPortoes();
        MainTableAfterScroll();
    };
    MainTable->afterPost = aposMudanca;
    MainTable->afterDelete = aposMudanca;
    // Rows that come back without an event of their own (a refused delete) keep the gates too.
    connect(DS_MainTable.get(), &ui::DataSource::changed, this, [this](int change, int) {
        if (change == int(db::Query::Change::Reset))
            AplicaPortoes();
    });
    MainTable->afterScroll = [this](db::Query&) { MainTableAfterScroll(); };
    MainTable->afterInsert = [this](db::Query&) { MainTableAfterInsert(); };
    MainTable->beforePost = [this](db::Query&) { MainTableBeforePost(); };
    MainTable->beforeDelete = [this](db::Query&) { MainTableBeforeDelete(); };

    // Lists the companies for which permissao_empresa returns 1. TO_CHAR with '09' pads the code
    // to two digits after a blank for the sign, so company 7 reads "( 07) name". Sorting by that
    // label therefore puts codes up to 99 in numeric order.
    Q_Empresa = std::make_unique<db::Query>();
    Q_Empresa->setSql({"SELECT /*PRG #314*/ codigo_empresa,",
                       "       '(' || TO_CHAR(codigo_empresa, '09') || ') ' || razao_social RAZAO_SOCIAL",
                       "  FROM kovra_fis.empresa", " WHERE kovra.permissao_empresa(codigo_empresa) = 1",
                       " ORDER BY 2"});
    Q_Parametros = std::make_unique<db::Query>();
    Q_Parametros->setSql(
        {"SELECT /*PRG #314*/ SOLICITA_PLACA_RECEPCAO, PALLETIZA_AUTOMATICO_RECEPCAO, ID_PALLET_RECEPCAO_PRODUTO,",
         "       ID_LAYOUT_TESTEIRA_RECEPCAO, ID_LAYOUT_TENDAL_RECEPCAO, UTILIZA_DATA_ABATE_RECEPCAO,",
         "       UTILIZA_DATA_VALIDADE_RECEPCAO, UTILIZA_NUMERO_LOTE_RECEPCAO, OBRIGA_DATA_VALIDADE_RECEPCAO,",
         "       OBRIGA_NUMERO_LOTE_RECEPCAO, OBRIGA_SIF_COMPRA_PRODUTOS, SOLICITA_SIF_COMPRA_PRODUTOS,",
         "       UTILIZA_LEITURA_ETQ_FORNECEDOR, TARA_RECEPCAO, ARREDONDA_PESO_GANCHEIRA, CONFIRMAR_PESO_TRANSFERENCIA,",
         "       OBRIG_INF_TRANSP_RECEPCAO, UTILIZA_ALMOX_PADRAO_RECEPCAO, ALMOXARIFADO_PADRAO_RECEPCAO,",
         "       VALIDA_DOC_REC_TRANSF_PRODUTO, UTILIZA_TRANSF_PROD_RASTREADO, ATIVA_CONTROLE_LOG_ETIQUETA,",
         "       EXIGE_RECEPCAO_CANCELAMENTO", "  FROM KOVRA_VEN.PARAMETROS",
         " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    // MainTableAfterOpen takes the document number's format from this query, so it has to be open
    // for the company before MainTable opens.
    Q_NotaEntradaParametro = std::make_unique<db::Query>();
    Q_NotaEntradaParametro->setSql({"SELECT mascara_numero_documento FROM kovra_mat.nota_entrada_parametros",
                                    " WHERE codigo_empresa = :codigo_empresa"});

    // The parameter pack accepts whatever the signal carries, the int of activated or the bool of
    // clicked, so one lambda serves both kinds of control.
    auto atualiza = [this](auto&&...) { AtualizaGrid(); };
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { AtualizaGrid(); });
    ui::connectGuarded(Localiza1, &QAction::triggered, this, [this](bool) { AtualizaGrid(); });
    // activated fires for a choice made by the user, not for setCurrentIndex, so SelecionaEmpresa
    // does not read the list again by itself.
    ui::connectGuarded(DBLookupComboBox1, &QComboBox::activated, this, atualiza);
    for (QCheckBox* c : {cbAbertos, cbEncerrados, CheckBox2})
        ui::connectGuarded(c, &QCheckBox::clicked, this, atualiza);
    ui::connectGuarded(cbPeriodo, &QCheckBox::clicked, this, [this](bool) { cbPeriodoClick(); });
    ui::connectGuarded(B_Encerra, &QToolButton::clicked, this, [this](bool) { B_EncerraClick(); });
    ui::connectGuarded(Encerrar1, &QAction::triggered, this, [this](bool) { B_EncerraClick(); });
    // One change of type toggles two buttons, the old one off and the new one on; testing marcado
    // reads the list once. Unlike clicked, this signal also fires when SelecionaTipo checks a
    // button. Before the list is first opened, a change just sets the filter for later.
    ui::connectGuarded(rgTipoRecepcaoItens, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado && MainTable->active())
            AtualizaGrid();
    });
    LigaRelatorios();
}

TF_Recepcao_Produto::~TF_Recepcao_Produto()
{
    // The record goes with the window: nobody may read it through the context any more.
    contexto_.record = nullptr;
}

// Gives 0 when no company is selected, and that 0 is what the queries then receive as the company.
double TF_Recepcao_Produto::EmpresaSelecionada() const
{
    const QVariant v = DBLookupComboBox1->currentData();
    return v.isValid() ? v.toDouble() : 0;
}

void TF_Recepcao_Produto::SelecionaEmpresa(double codigoEmpresa)
{
    // A company that is not in the list, such as one the user has no permission for, gives index
    // -1. That clears the selection, and EmpresaSelecionada then returns 0.
    const int i = DBLookupComboBox1->findData(codigoEmpresa);
    DBLookupComboBox1->setCurrentIndex(i);
}

std::string TF_Recepcao_Produto::TipoSelecionado() const
{
    // checkedId is -1 when no button is checked, and the type is then an empty string.
    const int id = rgTipoRecepcaoItens->checkedId();
    return id >= 0 ? kTiposRecepcao[id].valor : std::string{};
}

// An unknown type leaves the selection as it is. Choosing another type while the list is open
// reads it again through idToggled.
void TF_Recepcao_Produto::SelecionaTipo(const std::string& tipo)
{
    int i = 0;
    for (const auto& t : kTiposRecepcao) {
        if (tipo == t.valor)
            rgTipoRecepcaoItens->button(i)->setChecked(true);
        ++i;
    }
}

bool TF_Recepcao_Produto::TipoTemJanela() const
{
    // Every type has its window (type N: the stock-return window).
    return static_cast<bool>(fabrica_);
}

// This can only disable: with a factory present it leaves the buttons as the base set them. It
// must therefore run again after each step that may enable them. Deleting is not blocked, because
// it works on the table without a detail window.
void TF_Recepcao_Produto::AplicaPortoes()
{
    if (!TipoTemJanela()) {
        B_Novo->setEnabled(false);
        B_Altera->setEnabled(false);
        Novo1->setEnabled(false);
        Altera1->setEnabled(false);
    }
}

void TF_Recepcao_Produto::FormShow()
{
    // The companies are read again at each showing, so a changed permission takes effect without
    // building the window anew.
    Q_Empresa->close();
    Q_Empresa->open();
    DBLookupComboBox1->clear();
    for (Q_Empresa->first(); !Q_Empresa->eof(); Q_Empresa->next())
        DBLookupComboBox1->addItem(QString::fromStdString(Q_Empresa->fieldByName("RAZAO_SOCIAL").asString()),
                                   Q_Empresa->fieldByName("CODIGO_EMPRESA").asFloat());
    // Selected before the base's FormShow, so that a list opened from there is filtered by the
    // session's company. When the session has none, the combo stays on its first item, which Qt
    // selects as an empty box is filled.
    if (auto empresa = U_KOVRA::RetornaEmpresa().number())
        SelecionaEmpresa(*empresa);
    forms::TF_EntryGrid5::FormShow();
    AplicaPortoes();
    codigoPaisEmpresa = U_KOVRA::RetornaConfiguracao("CODIGO_PAIS_EMPRESA");
    Q_NotaEntradaParametro->close();
    Q_NotaEntradaParametro->paramByName("codigo_empresa").setAsFloat(EmpresaSelecionada());
    Q_NotaEntradaParametro->open();
    MainTableAfterScroll();
    controle = 0;
    // A setting that is missing or not a number counts as 0.
    VERSAO_CONTROLE_ESTOQUE =
        static_cast<int>(U_KOVRA::RetornaConfiguracao("VERSAO_CONTROLE_ESTOQUE").number().value_or(0));
    {
        db::Query q;
        q.setSql({"SELECT /*PRG #314*/ IMPRIME_RECEPCAO_PRODUTO FROM KOVRA_RH.FUNCIONARIO F WHERE F.USERNAME = USER"});
        q.open();
        // A database user without an employee row gets 0, which keeps the print button off.
        V_IMPRIME_RECEPCAO_PRODUTO = q.isEmpty() ? 0 : q.fields()[0]->asFloat();
    }
    // Run again here because MainTableAfterScroll, a few steps above, set the report buttons
    // before the print permission had been read.
    HabilitaRelatorios();
    Q_Parametros->close();
    Q_Parametros->paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
    Q_Parametros->open();
    vDevolucaoSaidaBoletim = U_KOVRA::RetornaConfiguracao("DEVOLUCAO_SAIDA_BOLETIM").number().value_or(0) == 1;
    // The focus starts on the list: an arrow key moves between receptions, never to another company.
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_Recepcao_Produto::FormClose()
{
    // A password confirmed during this showing does not carry over to the next one.
    contexto_.loginConfirmado = false;
    forms::TF_EntryGrid5::FormClose();
}

// Reads the list again for the filters as they stand. The mask query comes before MainTable
// because MainTableAfterOpen uses it, and AplicaPortoes comes after it because opening sets the
// buttons anew. The parameters are reread too, since the company may have changed. Callers that
// need the same row afterwards must locate it themselves, as B_EncerraClick does.
void TF_Recepcao_Produto::AtualizaGrid()
{
    Q_NotaEntradaParametro->close();
    Q_NotaEntradaParametro->paramByName("codigo_empresa").setAsFloat(EmpresaSelecionada());
    Q_NotaEntradaParametro->open();
    MainTable->close();
    MainTable->open();
    AplicaPortoes();
    Q_Parametros->close();
    Q_Parametros->paramByName("CODIGO_EMPRESA").setAsFloat(EmpresaSelecionada());
    Q_Parametros->open();
}

// Switching the period on or off empties both dates and does not read the list. If the user then
// searches without typing any, MainTableBeforeOpen uses today for both ends.
void TF_Recepcao_Produto::cbPeriodoClick()
{
    for (QLineEdit* e : {cxDateEdit1, cxDateEdit2}) {
        e->setEnabled(cbPeriodo->isChecked());
        e->clear();
    }
}

void TF_Recepcao_Produto::MainTableBeforeOpen()
{
    auto& q = *MainTable;
    // A DateTime counts days, with the time as the fraction, so floor leaves midnight: 45000.73
    // becomes 45000.
    const db::Value hoje(db::DateTime{std::floor(db::clockNow())});
    // The SQL names both dates even when the period is off, so Null ones get today's date; with
    // periodo at 0 the condition ignores them.
    for (const char* p : {"data_inicial", "data_final"})
        if (q.paramByName(p).isNull())
            q.paramByName(p).value = hoje;
    q.paramByName("codigo_empresa").setAsFloat(EmpresaSelecionada());
    // The three states are joined with OR, so with none ticked the list is empty. A closed
    // reception with a process end date falls under finalizados and not encerrados, and an open
    // one falls under abertos whatever its process end date.
    q.paramByName("abertos").setAsInteger(cbAbertos->isChecked() ? 1 : 0);
    q.paramByName("encerrados").setAsInteger(cbEncerrados->isChecked() ? 1 : 0);
    q.paramByName("finalizados").setAsInteger(CheckBox2->isChecked() ? 1 : 0);
    q.paramByName("periodo").setAsInteger(cbPeriodo->isChecked() ? 1 : 0);
    q.paramByName("TIPO_RECEPCAO").setAsString(TipoSelecionado());
    if (cbPeriodo->isChecked()) {
        // An empty (or incomplete) date edit gives today's date.
        const db::Value inicial = DataDoEdit(*cxDateEdit1), final_ = DataDoEdit(*cxDateEdit2);
        // Both ends are included. With just the first date typed, the range runs from that day to
        // today; a first date after the last one finds nothing.
        q.paramByName("data_inicial").value = inicial.isNull() ? hoje : inicial;
        q.paramByName("data_final").value = final_.isNull() ? hoje : final_;
    }
    // The DECODE in the query turns 0 into "any id"; another value would limit the list to that
    // one reception.
    q.paramByName("CHAVE").setAsInteger(0);
}

void TF_Recepcao_Produto::MainTableAfterOpen()
{
    auto& q = *MainTable;
    // The written columns repeat values the record already has under display names, so they are
    // hidden. They must stay in the query, because the save binds them.
    for (auto [mostrado, gravado] : kCamposGravados) {
        (void)mostrado;
        if (db::Field* f = q.findField(gravado))
            f->visible = false;
    }
    // The company's own number mask is applied for this country code alone, and only if the
    // company has a parameter row. Otherwise the fields keep the format they had.
    if (codigoPaisEmpresa.number().value_or(0) == 5860 && Q_NotaEntradaParametro->active() &&
        !Q_NotaEntradaParametro->isEmpty()) {
        const std::string mascara = Q_NotaEntradaParametro->fields()[0]->asString();
        for (const char* nome : {"Número Nota Entrada", "DOCUMENTO"})
            if (db::Field* f = q.findField(nome))
                f->displayFormat = mascara;
    }
}

// Also called after events that move no row, to match the closing button to the record. With no
// row the caption goes back to "Encerrar" and the command is off. An open row can be closed, a
// closed one can be reopened until its process finishes, and after that the reopen caption stays
// but is disabled.
void TF_Recepcao_Produto::MainTableAfterScroll()
{
    const bool temLinha = MainTable->active() && !MainTable->isEmpty();
    const bool aberta = !temLinha || MainTable->fieldByName("Data Encerramento").isNull();
    B_Encerra->setText(aberta ? "En&cerrar" : "Desfaz En&cerrar");
    Encerrar1->setText(aberta ? "Encerrar" : "Desfaz Encerrar");
    // A closed reception whose process finished can no longer be reopened here.
    const bool podeEncerrar = temLinha && (aberta || MainTable->fieldByName("DATA_FIM_PROCESSO").isNull());
    B_Encerra->setEnabled(podeEncerrar);
    Encerrar1->setEnabled(podeEncerrar);
    HabilitaRelatorios();
}

// Gives a new reception its starting values under the shown names; CopiaCamposGravados carries
// them to the written columns at the post. The type comes from the selected radio button, so the
// new record matches the list it is created in.
void TF_Recepcao_Produto::MainTableAfterInsert()
{
    auto& q = *MainTable;
    const std::string tipo = TipoSelecionado();
    // The number is drawn when the insert starts, so an insert that is cancelled leaves a gap in
    // the sequence.
    q.fieldByName("ID_RECEPCAO_PRODUTO").setAsFloat(U_KOVRA::ProximoSequencial("kovra_ven.SQ_RECEPCAO_PRODUTO"));
    // The day comes from the server, so a wrong station clock does not date the reception. The
    // time is cut off, which lets the period filter's midnight upper limit include receptions of
    // the last day.
    q.fieldByName("Data Recepção").setAsDateTime(db::DateTime{std::floor(U_KOVRA::RetornaDataHoraServidor().days)});
    q.fieldByName("Tipo Recepção").setAsString(tipo);
    // The query computes this description with a DECODE, which a row not yet stored has not been
    // through, so it is filled in here.
    for (const auto& t : kTiposRecepcao)
        if (tipo == t.valor)
            q.fieldByName("Descrição Tipo Recepção").setAsString(t.descricao);
    q.fieldByName("Forma Entrada").setAsString("L");
    q.fieldByName("IMPRESSO").setAsInteger(0);
    q.fieldByName("ORIGEM").setAsString("M");
    q.fieldByName("Código Empresa").setAsFloat(EmpresaSelecionada());
    q.fieldByName("USUARIO_INICIO").setAsString(U_KOVRA::RetornaUsuario());
    q.fieldByName("TIPO_DOCUMENTO")
        .setAsString(db::valueToString(U_KOVRA::RetornaConfiguracao("TIPO_DOCUMENTO_RECEPCAO")));
    // The window and the context each hold this flag, so both are cleared; a new reception must
    // not inherit the state of one opened earlier.
    Encerrou = false;
    contexto_.encerrou = false;
}

void TF_Recepcao_Produto::MainTableBeforePost()
{
    // The rules run before the copy so that the values they set are saved too. They read
    // contexto_, so PreparaAbertura must have run for this reception's company before a post.
    AplicaRegrasGravacao(*MainTable, contexto_);
    CopiaCamposGravados(*MainTable);
}

void TF_Recepcao_Produto::MainTableBeforeDelete()
{
    // The stored state decides, not the list's copy: a reception closed meanwhile at another
    // station is not deleted.
    if (!DataEncerramentoGravada(MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asFloat()).isNull()) {
        ui::showError(kMsgExcluirEncerrada);
        // Thrown after the message has been shown, to stop the delete before the row is removed.
        throw SilentAbort();
    }
}

// Encerrou must be set before this call, because its value is copied into the context here. The
// copy follows PreparaContexto so that it has the last word on encerrou.
void TF_Recepcao_Produto::PreparaAbertura(double codigoEmpresa)
{
    PreparaContexto(contexto_, MainTable.get(), codigoEmpresa);
    contexto_.encerrou = Encerrou;
}

bool TF_Recepcao_Produto::ConfirmaSenha()
{
    // Without an authenticator the answer is no, so B_AlteraClick refuses the edits that need a
    // password.
    if (!servicos_.authenticator)
        return false;
    TF_Login login(*servicos_.authenticator, this);
    return login.Confirma();
}

void TF_Recepcao_Produto::AbreDetalhe(const std::function<void(forms::TF_DetailGrid5&)>& entrada)
{
    // Each opening has its own services: what one window registers in them goes with it.
    ReceptionServices servicos = servicos_;
    // The factory may return no window for the type; then nothing opens and entrada is not called.
    std::unique_ptr<forms::TF_DetailGrid5> janela = fabrica_(TipoSelecionado(), contexto_, servicos, this);
    if (!janela)
        return;
    devices::ListaEtiquetasPendentes(); // labels of this station that never printed: reprint or discard
    // The window is destroyed as soon as entrada returns, so the entry must keep running until the
    // user has finished with it.
    entrada(*janela);
}

void TF_Recepcao_Produto::B_NovoClick()
{
    if (!TipoTemJanela())
        return;
    // Cleared first, because PreparaAbertura copies it. The company is the one selected in the
    // filter, as there is no record yet to take it from.
    Encerrou = false;
    PreparaAbertura(EmpresaSelecionada());
    AbreDetalhe([this](forms::TF_DetailGrid5& w) { w.NovoRegistro(*MainTable); });
}

// Opens the current reception for viewing or for editing, depending on its stored state. The
// company comes from the row, since it decides which settings the context carries. A closed
// reception is shown without a password, because that path does not edit.
void TF_Recepcao_Produto::B_AlteraClick()
{
    if (!TipoTemJanela() || !MainTable->active() || MainTable->isEmpty())
        return;
    // Whether the reception is closed, as stored now (another station may have closed it).
    Encerrou = !DataEncerramentoGravada(MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asFloat()).isNull();
    PreparaAbertura(MainTable->fieldByName("Código Empresa").asFloat());
    if (Encerrou) {
        ui::showInformation(kMsgRecepcaoEncerrada, kTituloInformacao);
        AbreDetalhe([this](forms::TF_DetailGrid5& w) { w.ConsultaRegistro(*MainTable); });
        return;
    }
    // An open stock return, and an open reception not read nor weighed, change only with the
    // password.
    const std::string forma = contexto_.formaEntrada();
    // A type "C" reception entered by reader ("L") or scale ("B") opens directly, while the same
    // type with "M", "P", "A" or no form asks for the password. Type "N" asks for it whatever its
    // entry form.
    if (TipoSelecionado() == "N" || (forma != "L" && forma != "B")) {
        // The list holds the last confirmation's result: a refused or cancelled one takes back
        // what an earlier one granted.
        contexto_.loginConfirmado = ConfirmaSenha();
        if (!contexto_.loginConfirmado) {
            ui::showError(kMsgSemPermissao);
            return;
        }
    }
    AbreDetalhe([this](forms::TF_DetailGrid5& w) { w.AlteraRegistro(*MainTable); });
}

void TF_Recepcao_Produto::B_ExcluiClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    if (ui::ask(ui::windowText(kJanela, "IDS_0"), {ui::mrYes, ui::mrNo}) != ui::mrYes)
        return;
    // The stored closing date is checked in MainTableBeforeDelete, so a closed reception is
    // refused after the user has answered yes. The empty callback ignores what the helper reports.
    forms::ExcluiRegistroTabela(*MainTable, [](std::uint8_t) {});
}

// ---- Reports of the list ---------------------------------------------------------------------

void TF_Recepcao_Produto::LigaRelatorios()
{
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    ui::connectGuarded(B_RelDivergencias, &QToolButton::clicked, this, [this](bool) { B_RelDivergenciasClick(); });
    // Goes through click(), which does nothing while the button is disabled, so the menu item
    // follows the button's state.
    ui::connectGuarded(RelatrioDivergncia1, &QAction::triggered, this, [this](bool) { B_RelDivergencias->click(); });
    // A list that opens empty or is read again moves no row: the buttons follow all the same.
    connect(DS_MainTable.get(), &ui::DataSource::changed, this, [this](int change, int) {
        // Closed counts as well as Reset: once the table is inactive there is no row, and the
        // report buttons must go off.
        if (change == int(db::Query::Change::Reset) || change == int(db::Query::Change::Closed))
            HabilitaRelatorios();
    });
}

void TF_Recepcao_Produto::HabilitaRelatorios()
{
    // The divergence report needs just a row; printing also needs a closing date and the user's
    // print permission. Testing for a row first keeps the date from being read on an empty table.
    const bool temLinha = MainTable->active() && !MainTable->isEmpty();
    const bool encerrada = temLinha && !MainTable->fieldByName("Data Encerramento").isNull();
    // The pop-up's "Imprime" stays off, as the list was designed.
    B_Imprime->setEnabled(encerrada && V_IMPRIME_RECEPCAO_PRODUTO != 0);
    B_RelDivergencias->setEnabled(temLinha);
    RelatrioDivergncia1->setEnabled(temLinha);
}

void TF_Recepcao_Produto::B_ImprimeClick()
{
    // An enabled button implies a current, closed row, so the fields below are read without
    // another test.
    if (!B_Imprime->isEnabled())
        return;
    const double id = MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asFloat();
    RelatorioRecepcao relatorio(MainTable->session(), id, MainTable->fieldByName("Descrição Tipo Recepção").asString());
    if (!relatorio.visualiza(this))
        return; // looked at only: not printed
    relatorio.marcaImpresso();
    // The row read again: a later save of the reception writes back what is stored, not the old 0.
    MainTable->refresh();
    // Takes the list back to the printed reception, whose number was saved before the rereading.
    MainTable->locate("ID_RECEPCAO_PRODUTO", db::Value(id));
}

void TF_Recepcao_Produto::B_RelDivergenciasClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    auto& q = *MainTable;
    // The report of the reception's own day, company and reception; the window itself stays hidden.
    TF_RDivergenciaRecepcaoFisica relatorio(this);
    // The window is never shown, so its FormShow is called by hand, and before the filters so that
    // its own set-up does not overwrite them.
    relatorio.FormShow();
    relatorio.selecionaEmpresa(q.fieldByName("Código Empresa").asFloat());
    const db::Field& recebida = q.fieldByName("Data Recepção");
    // The same day goes into both ends of the range. A reception without a date leaves both empty.
    const QString dia =
        recebida.isNull() ? QString() : QString::fromStdString(db::formatDate(db::dateOnly(recebida.asDateTime())));
    relatorio.edtDataInicial->setText(dia);
    relatorio.edtDataFinal->setText(dia);
    relatorio.edtRecepcao->setValue(q.fieldByName("ID_RECEPCAO_PRODUTO").asFloat());
    // The exit handler of the reception field runs as if the user had typed the number and left
    // it; if it refuses the number, no report is produced.
    if (!relatorio.edtRecepcaoExit())
        return;
    relatorio.B_VisualizaClick();
}

void TF_Recepcao_Produto::B_EncerraClick()
{
    if (!MainTable->active() || MainTable->isEmpty())
        return;
    // The same test chooses the button's caption, so the action is the one the user reads there.
    // It is taken now, before the closing can change the record.
    const bool encerrar = MainTable->fieldByName("Data Encerramento").isNull();
    // The rules of the save read the reception's own company, whether or not a window was opened.
    PreparaAbertura(MainTable->fieldByName("Código Empresa").asFloat());
    // PreparaAbertura has just copied Encerrou, which may still describe the last reception opened
    // in a window, so the flag is cleared for this operation.
    contexto_.encerrou = false;
    ReceptionClosing encerramento(*MainTable, servicos_);
    // The closing shows its windows through these hooks: this one opens the inconsistencies
    // modally over the list.
    encerramento.seams.mostraInconsistencias = [this](double id, const std::string& tipo) {
        TF_Recepcao_Produto_Inconsistencias janela(db::Session::byAlias(db::kDataBase), id, tipo, {}, this);
        ui::execModal(janela);
    };
    encerramento.seams.aguardando = ui::DesabilitaDuranteEspera(this);
    // The optional adjustment can replace the hooks set above, but not depois, which is assigned
    // after it.
    if (ajusteEncerramento)
        ajusteEncerramento(encerramento.seams);
    // Kept as a copy because the callback closes and reopens the table before it looks for the
    // row.
    const db::Value id = MainTable->fieldByName("ID_RECEPCAO_PRODUTO").value();
    // A reception just closed may no longer pass the filters, for example when just "Abertos" is
    // ticked. locate then finds nothing, and MainTableAfterScroll sets the buttons for whichever
    // row is current.
    encerramento.seams.depois = [this, id] {
        AtualizaGrid();
        MainTable->locate("ID_RECEPCAO_PRODUTO", id);
        MainTableAfterScroll();
    };
    if (encerrar)
        encerramento.Encerra();
    else
        encerramento.DesfazEncerramento();
}

} // namespace kovra::reception
