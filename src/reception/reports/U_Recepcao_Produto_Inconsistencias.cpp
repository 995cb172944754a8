/*
 * Shows the box divergences of one reception in a banded grid, filters them by a typed search, and
 * calls the database package that justifies the marked rows or undoes the reception's
 * justifications. Opening the form, searching, justifying and undoing all close the query and then
 * go through abre(), which binds the reception id, opens the query, refreshes the grid and
 * re-evaluates the undo button. Each search starts again from the unfiltered SQL template, and the
 * typed content enters the SQL as a bound parameter. After a justification or an undo, the last
 * search stays in force and an optional callback informs the caller.
 */
#include "reception/reports/U_Recepcao_Produto_Inconsistencias.h"

#include "common/U_KOVRA.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>

namespace kovra::reception {

namespace {

// The divergences of one reception; the search condition goes between the two markers, on the
// outer select.
const std::vector<std::string> kSql = {
    "SELECT /*PRG# 7789*/ * FROM (",
    "SELECT 0 SELECIONADO, H.ID_HISTORICO_RECEPCAO_PRODUTO, H.JUSTIFICADO, H.JUSTIFICATIVA, H.DATA_JUSTIFICATIVA,",
    "       NVL(P.CODIGO_PRODUTO, PE.CODIGO_PRODUTO) || ' - ' || NVL(P.DESCRICAO, PE.DESCRICAO) PRODUTO_DESC,",
    "       NVL(P.CODIGO_PRODUTO, PE.CODIGO_PRODUTO) CODIGO_PRODUTO,",
    // Band 1: the box the sender transferred (a stock return: the box received); band 2: the box
    // read (a stock return: the box shipped).
    "       DECODE(R.TIPO_RECEPCAO, 'N', I.DATA_PRODUCAO, C.DATA_PRODUCAO) DATA_PRODUCAO_TRANSFERIDO,",
    "       DECODE(R.TIPO_RECEPCAO, 'N', I.NUMERO_CAIXA, C.NUMERO_CAIXA) NUMERO_CAIXA_TRANSFERIDO,",
    "       DECODE(R.TIPO_RECEPCAO, 'N', I.PESO, C.PESO) PESO_TRANSFERIDO,",
    "       DECODE(R.TIPO_RECEPCAO, 'N', LE.DATA_PRODUCAO, I.DATA_PRODUCAO) DATA_PRODUCAO_LIDO,",
    "       DECODE(R.TIPO_RECEPCAO, 'N', LE.NUMERO_CAIXA, I.NUMERO_CAIXA) NUMERO_CAIXA_LIDO,",
    "       DECODE(R.TIPO_RECEPCAO, 'N', IPL.PESO, I.PESO) PESO_LIDO,",
    "       H.SITUACAO,",
    // Every row of the reception is in this inner select (the search filters the outer one): the
    // count over all of them is the reception's count, taken once rather than once per row.
    "       COUNT(H.DATA_JUSTIFICATIVA) OVER () QUANTIDADE_JUSTIFICADO",
    "  FROM KOVRA_VEN.HISTORICO_RECEPCAO_PRODUTO H, KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I,",
    "       KOVRA_VEN.PRODUTO P, KOVRA_VEN.PRODUTO PE, KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C,",
    "       KOVRA_VEN.ITEM_PEDIDO_LOTE IPL, KOVRA_PCP.LOTE_ENTRADA LE",
    " WHERE R.ID_RECEPCAO_PRODUTO = H.ID_RECEPCAO_PRODUTO",
    "   AND I.ID_ITEM_RECEPCAO_PRODUTO(+) = H.ID_ITEM_RECEPCAO_PRODUTO",
    "   AND P.SEQUENCIAL_PRODUTO(+) = I.SEQUENCIAL_PRODUTO",
    "   AND PE.SEQUENCIAL_PRODUTO(+) = H.SEQUENCIAL_PRODUTO",
    "   AND C.ID_CONSISTENCIA_ITEM_RECEPCAO(+) = H.ID_CONSISTENCIA_ITEM_RECEPCAO",
    "   AND IPL.ID_ITEM_PEDIDO_LOTE(+) = H.ID_ITEM_PEDIDO_LOTE",
    "   AND LE.ID_ITEM_PEDIDO_LOTE(+) = IPL.ID_ITEM_PEDIDO_LOTE",
    "   AND H.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
    ")",
    "/*XXX*/",
    "/*YYY*/",
    "ORDER BY PRODUTO_DESC",
};

// Each string is both the caption in cmbOperador and the operator that MontaCondicao receives, so
// a changed spelling must be changed there and in comparacao() too. FormShow preselects index 0,
// which has to remain "Contendo".
const char* const kOperadores[] = {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

// True for the six operators that go into the SQL as they are. They need a value of the column's
// own type, while the other three become LIKE patterns over text.
bool comparacao(const std::string& operador)
{
    return operador == "=" || operador == "<" || operador == "<=" || operador == ">" || operador == ">=" ||
           operador == "<>";
}

// A decimal number with comma or point as the operator types it.
std::optional<double> numero(const std::string& texto)
{
    // "12,5" becomes "12.5" and gives 12.5. "1.234,5" becomes "1.234.5", where stod stops after
    // "1.234", so it is refused: a thousands separator is not accepted together with a decimal
    // one.
    std::string t = text::trim(texto);
    if (t.empty())
        return std::nullopt;
    for (char& c : t)
        if (c == ',')
            c = '.';
    try {
        std::size_t fim = 0;
        const double v = std::stod(t, &fim);
        // stod accepts a numeric prefix, so "12KG" would give 12. Requiring the whole text to be
        // consumed turns such content into "not a number".
        if (fim != t.size())
            return std::nullopt;
        return v;
    } catch (const std::exception&) { // not a number: the caller says so
        return std::nullopt;
    }
}

} // namespace

// The parameter is pasted into the SQL as given, so callers pass a placeholder such as
// ":pParametro" and bind the operator's text separately. With that placeholder "Iniciado" gives
// "LIKE ( :pParametro ||'%')" and ">=" gives ">= :pParametro". An operator outside the three names
// is not checked; it has to be valid SQL already.
std::string MontaCondicao(const std::string& operador, const std::string& parametro)
{
    if (operador == "Contendo")
        return "LIKE ('%'|| " + parametro + " ||'%')";
    if (operador == "Iniciado")
        return "LIKE ( " + parametro + " ||'%')";
    if (operador == "Finalizado")
        return "LIKE ('%'|| " + parametro + " )";
    return operador + " " + parametro;
}

// The dialog is created once by the divergences form and reused for each justification, which is
// why its text is cleared on showing rather than in the constructor.
TF_Recepcao_Produto_Justificar::TF_Recepcao_Produto_Justificar(QWidget* parent) : forms::TFilter5(parent)
{
    setObjectName("F_Recepcao_Produto_Justificar");
    setWindowTitle("Justificar");
    Memo1 = new QPlainTextEdit(ClientArea);
    Memo1->setObjectName("Memo1");
    ClientLayout->addWidget(Memo1);
    // At most 200 characters, however they arrive (typed or pasted).
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo1->toPlainText();
        if (t.size() <= kMaximo)
            return;
        // setPlainText emits textChanged again; blocking the signal keeps this handler from
        // re-entering itself.
        const QSignalBlocker bloqueio(Memo1);
        Memo1->setPlainText(t.left(kMaximo));
        // Replacing the text puts the cursor at the start. Without moving it to the end, the next
        // key typed would land before the existing text.
        auto cursor = Memo1->textCursor();
        cursor.movePosition(QTextCursor::End);
        Memo1->setTextCursor(cursor);
    });
}

// Still readable after exec() returns, because hiding the dialog does not clear the memo; only the
// next showing does. The result is UTF-8.
std::string TF_Recepcao_Produto_Justificar::texto() const { return Memo1->toPlainText().toStdString(); }

void TF_Recepcao_Produto_Justificar::showEvent(QShowEvent* e)
{
    forms::TFilter5::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them keeps a half-typed justification; a showing started by the program
    // begins with an empty memo.
    if (!e->spontaneous())
        Memo1->clear();
}

TF_Recepcao_Produto_Inconsistencias::TF_Recepcao_Produto_Inconsistencias(std::shared_ptr<db::Session> sessao,
                                                                         double idRecepcao,
                                                                         const std::string& tipoRecepcao,
                                                                         std::function<void()> depoisJustificar,
                                                                         QWidget* parent)
    : forms::TF_Single_Form5(parent), sessao_(std::move(sessao)), idRecepcao_(idRecepcao), tipo_(tipoRecepcao),
      depoisJustificar_(std::move(depoisJustificar))
{
    setObjectName("F_Recepcao_Produto_Inconsistencias");
    setWindowTitle("Inconsistências Recepção Produto");
    resize(1100, 620); // the designed size: every column in view, within a station's screen
    SpeedButton4 = AddButton("SpeedButton4", "&Justificar");
    B_Desfazer = AddButton("B_Desfazer", "&Desfazer");

    auto* filtro = new QHBoxLayout;
    cmbCampo = new QComboBox(ClientArea);
    cmbOperador = new QComboBox(ClientArea);
    for (const char* o : kOperadores)
        cmbOperador->addItem(QString::fromUtf8(o));
    edtPesquisa = new QLineEdit(ClientArea);
    B_Pesquisa = new ui::TSpeedButton("B_Pesquisa", "&Pesquisar", ClientArea);
    // Each caption's marked letter takes the focus to its control (Alt+C, Alt+O, Alt+N).
    const auto rotulo = [this](const char* texto, QWidget* controle) {
        auto* l = new QLabel(QString::fromUtf8(texto), ClientArea);
        l->setBuddy(controle);
        return l;
    };
    filtro->addWidget(rotulo("&Campo", cmbCampo));
    filtro->addWidget(cmbCampo);
    filtro->addWidget(rotulo("&Operador", cmbOperador));
    filtro->addWidget(cmbOperador);
    filtro->addWidget(rotulo("Co&nteúdo", edtPesquisa));
    filtro->addWidget(edtPesquisa);
    filtro->addWidget(B_Pesquisa);
    ClientLayout->addLayout(filtro);

    cxGrid1 = new ui::TDBBandedGrid(ClientArea);
    ClientLayout->addWidget(cxGrid1, 1);
    auto* rodape = new QHBoxLayout;
    b_SelecionarTodos = new ui::TSpeedButton("b_SelecionarTodos", "Selecionar Todos", ClientArea);
    b_DesmarcarTodos = new ui::TSpeedButton("b_DesmarcarTodos", "Desmarcar Todos", ClientArea);
    b_InverterSelecao = new ui::TSpeedButton("b_InverterSelecao", "Inverter Seleção", ClientArea);
    rodape->addWidget(b_SelecionarTodos);
    rodape->addWidget(b_DesmarcarTodos);
    rodape->addWidget(b_InverterSelecao);
    rodape->addStretch();
    ClientLayout->addLayout(rodape);

    // Owned by this form through Qt's parent relation, so it needs no delete.
    F_Recepcao_Produto_Justificar = new TF_Recepcao_Produto_Justificar(this);

    Q_HistoricoRecepcaoProduto = std::make_unique<db::Query>(sessao_);
    Q_HistoricoRecepcaoProduto->cachedUpdates = true;
    // An update object without statements: the check boxes never reach the database.
    Q_HistoricoRecepcaoProduto->setUpdateObject(std::make_shared<db::UpdateSql>());
    // The expected box's date comes through a DECODE, which tells no type: both dates are dates, both
    // weights show three decimals.
    for (const char* c : {"DATA_PRODUCAO_TRANSFERIDO", "DATA_PRODUCAO_LIDO"})
        Q_HistoricoRecepcaoProduto->defineField(c, db::FieldType::Date);
    for (const char* c : {"PESO_TRANSFERIDO", "PESO_LIDO"}) {
        Q_HistoricoRecepcaoProduto->defineField(c, db::FieldType::Float);
        Q_HistoricoRecepcaoProduto->fieldByName(c).displayFormat = "0.000";
    }
    sqlInconsistencias = kSql;

    // Band 1 holds the box transferred, before the box read; a stock return shows the box received
    // before the box shipped.
    const bool retorno = tipo_ == "N";
    const std::string banda1 = retorno ? "Caixas Recepcionadas" : "Caixas Transferidas";
    const std::string banda2 = retorno ? "Caixas Expedidas" : "Caixas Lidas";
    // Four bands, numbered from 0; the third value of each column below is the band it belongs to.
    // The first and last bands have no caption.
    cxGrid1->setBands({"", banda1, banda2, ""});
    cxGrid1->setCheckField("SELECIONADO");
    cxGrid1->setGroupField("PRODUTO_DESC");
    cxGrid1->setColumns({{"DATA_PRODUCAO_TRANSFERIDO", "Data Produção", 1, 2},
                         {"NUMERO_CAIXA_TRANSFERIDO", "Caixa", 1, 2},
                         {"PESO_TRANSFERIDO", "Peso", 1, 2},
                         {"DATA_PRODUCAO_LIDO", "Data Produção", 2, 2},
                         {"NUMERO_CAIXA_LIDO", "Caixa", 2, 2},
                         {"PESO_LIDO", "Peso", 2, 2},
                         {"SITUACAO", "Situação", 3, 1},
                         {"JUSTIFICATIVA", "Justificativa", 3, 0}});
    // Rows already justified are drawn gray. The value is read by row and column position, so the
    // column is first looked up by its field name; a row without a justification date returns no
    // color of its own.
    cxGrid1->rowTextColor = [](const db::Query& q, int row) -> std::optional<QColor> {
        const auto& fields = q.fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->fieldName() == "DATA_JUSTIFICATIVA" && !q.valueAt(row, static_cast<int>(i)).isNull())
                return QColor(Qt::gray);
        return std::nullopt;
    };
    cxGrid1->setQuery(Q_HistoricoRecepcaoProduto.get());

    // The order is significant: cmbCampo is filled from this list, B_PesquisaClick uses the
    // combo's index as the position here, and FormShow preselects 2 and 5, the box numbers of the
    // two bands. The type of each entry decides how its content is parsed and compared.
    entradas_ = {{"Código Produto", "CODIGO_PRODUTO", Entrada::Numero},
                 {"Data Produção - " + banda1, "DATA_PRODUCAO_TRANSFERIDO", Entrada::Data},
                 {"Caixa - " + banda1, "NUMERO_CAIXA_TRANSFERIDO", Entrada::Texto},
                 {"Peso - " + banda1, "PESO_TRANSFERIDO", Entrada::Numero},
                 {"Data Produção - " + banda2, "DATA_PRODUCAO_LIDO", Entrada::Data},
                 {"Caixa - " + banda2, "NUMERO_CAIXA_LIDO", Entrada::Texto},
                 {"Peso - " + banda2, "PESO_LIDO", Entrada::Numero},
                 {"Situação", "SITUACAO", Entrada::Texto}};
    for (const auto& e : entradas_)
        cmbCampo->addItem(QString::fromStdString(e.texto));

    connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    // editingFinished comes with Enter and also when the field loses focus. The visibility test
    // keeps a focus change on a hidden form from running a search.
    connect(edtPesquisa, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            B_PesquisaClick();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(B_Desfazer, &QToolButton::clicked, this, [this] { B_DesfazerClick(); });
    connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { cxGrid1->checkAll(true); });
    connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { cxGrid1->checkAll(false); });
    connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { cxGrid1->invertChecks(); });
}

// The grid holds a raw pointer to the query. Members are destroyed before the base class deletes
// its child widgets, so without this detachment the grid would outlive the query it points to.
TF_Recepcao_Produto_Inconsistencias::~TF_Recepcao_Produto_Inconsistencias() { cxGrid1->setQuery(nullptr); }

// Expects the query closed and its SQL set, with the search parameter already bound if the SQL has
// one. The reception id is bound here on each opening, so callers need not repeat it.
void TF_Recepcao_Produto_Inconsistencias::abre()
{
    auto& q = *Q_HistoricoRecepcaoProduto;
    q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(idRecepcao_);
    q.open();
    cxGrid1->refresh();
    cxGrid1->expandAll();
    atualizaDesfazer();
}

void TF_Recepcao_Produto_Inconsistencias::atualizaDesfazer()
{
    auto& q = *Q_HistoricoRecepcaoProduto;
    // The count covers the whole reception and is repeated on each row, so reading one row is
    // enough even when a search hides the justified ones. A search that finds nothing leaves no
    // row to read, and the button is disabled.
    B_Desfazer->setEnabled(q.active() && !q.isEmpty() && q.fieldByName("QUANTIDADE_JUSTIFICADO").asFloat() > 0);
}

void TF_Recepcao_Produto_Inconsistencias::FormShow()
{
    forms::TF_Single_Form5::FormShow();
    Q_HistoricoRecepcaoProduto->close();
    // Puts back the SQL without a condition, so a new showing lists the whole reception whatever
    // was searched before.
    Q_HistoricoRecepcaoProduto->setSql(sqlInconsistencias);
    abre();
    // The expected box's number (transferred; a stock return's shipped box), searched by "Contendo".
    cmbCampo->setCurrentIndex(tipo_ == "N" ? 5 : 2);
    cmbOperador->setCurrentIndex(0);
}

// The condition is built and its content parsed before the query is touched, so a refused text
// leaves the open list as it is. Empty content is not an error: it adds no condition and lists the
// whole reception again.
bool TF_Recepcao_Produto_Inconsistencias::B_PesquisaClick()
{
    const int indice = cmbCampo->currentIndex();
    if (indice < 0 || indice >= static_cast<int>(entradas_.size()))
        return false;
    const auto& entrada = entradas_[static_cast<std::size_t>(indice)];
    const std::string operador = cmbOperador->currentText().toStdString();
    const std::string texto = text::upper(text::trim(edtPesquisa->text().toStdString()));

    // Works on a copy: the template keeps its markers with nothing between them, and conditions of
    // successive searches do not pile up.
    std::vector<std::string> linhas = sqlInconsistencias;
    db::Value valor;
    if (!texto.empty()) {
        std::string condicao;
        if (comparacao(operador) && entrada.tipo == Entrada::Numero) {
            const auto n = numero(texto);
            if (!n) {
                ui::showWarning("O conteúdo \"" + texto + "\" não é um número: a coluna " + entrada.texto +
                                " só se compara com números.");
                return false;
            }
            // For "7,5" with ">=" on the weight read, the condition is "WHERE PESO_LIDO >=
            // :pParametro" with 7.5 bound as a number. The column name is an alias of the inner
            // select, which is why the condition belongs to the outer one.
            condicao = "WHERE " + entrada.coluna + " " + MontaCondicao(operador, ":pParametro");
            valor = *n;
        } else if (comparacao(operador) && entrada.tipo == Entrada::Data) {
            const auto d = db::parseDateTime(texto);
            if (!d) {
                ui::showWarning("O conteúdo \"" + texto + "\" não é uma data (dd/mm/aaaa).");
                return false;
            }
            // The time of day is dropped on both sides, so "=" matches every box produced on that
            // day and "<=" includes the whole last day.
            condicao = "WHERE TRUNC(" + entrada.coluna + ") " + MontaCondicao(operador, ":pParametro");
            valor = db::dateOnly(*d);
        } else if (entrada.tipo == Entrada::Data) {
            // With a LIKE operator a date is matched as dd/mm/yyyy text, so part of one is enough:
            // "Finalizado" with "/03/2024" finds all of March 2024. The content is therefore not
            // parsed as a date.
            condicao =
                "WHERE NVL(TO_CHAR(" + entrada.coluna + ", 'DD/MM/YYYY'),'')" + MontaCondicao(operador, ":pParametro");
            valor = texto;
        } else {
            // Text columns come here with any operator, and number columns with the LIKE
            // operators; both are matched as text.
            condicao = "WHERE NVL(" + entrada.coluna + ",'')" + MontaCondicao(operador, ":pParametro");
            valor = texto;
        }
        auto inicio = std::find(linhas.begin(), linhas.end(), "/*XXX*/");
        auto fim = std::find(linhas.begin(), linhas.end(), "/*YYY*/");
        if (inicio != linhas.end() && fim != linhas.end() && inicio < fim) {
            // Anything between the markers is removed first. erase returns the position of the
            // closing marker, and the condition is inserted just before it, ahead of the ORDER BY.
            inicio = linhas.erase(inicio + 1, fim);
            linhas.insert(inicio, condicao);
        }
    }
    auto& q = *Q_HistoricoRecepcaoProduto;
    q.close();
    q.setSql(linhas);
    // The placeholder exists only in SQL that has a condition. The value stays null when no text
    // was typed, and binding is then skipped; it must also come after setSql, which brings the
    // placeholder in.
    if (!valor.isNull())
        q.paramByName("pParametro").value = valor;
    abre();
    return true;
}

void TF_Recepcao_Produto_Inconsistencias::SpeedButton4Click()
{
    // Cancelling the dialog ends here, before any mark is read or the database is touched.
    if (F_Recepcao_Produto_Justificar->exec() != QDialog::Accepted)
        return;
    cxGrid1->expandAll();
    std::vector<double> ids;
    auto& q = *Q_HistoricoRecepcaoProduto;
    int coluna = -1;
    for (std::size_t i = 0; i < q.fields().size(); ++i)
        if (q.fields()[i]->fieldName() == "ID_HISTORICO_RECEPCAO_PRODUTO")
            coluna = static_cast<int>(i);
    // The ids are collected while the query is still open, since the rows and their marks are gone
    // once it is closed.
    for (int row : cxGrid1->rowsInGridOrder())
        if (cxGrid1->isChecked(row))
            ids.push_back(q.valueAt(row, coluna).number().value_or(0));
    if (ids.empty()) {
        ui::showError("ATENÇÃO: É necessário selecionar a(s) caixa(s) que deseja justificar.");
        cxGrid1->view()->setFocus();
        return;
    }
    try {
        // The list and the justification in one transaction: key 1 holds only these rows.
        db::Transaction t = sessao_->startTransaction();
        // The procedure takes only the justification text as a parameter; the chosen rows reach it
        // through list 1. The list is emptied first so that ids left from an earlier use are not
        // included, and filled before the call.
        U_KOVRA::LimpaClausulaIn(1);
        for (double id : ids)
            U_KOVRA::InsereClausulaIn(1, db::Value(id));
        sessao_->execute(
            " BEGIN   \n   kovra_ven.pkg_historico_recepcao_produto.justificar(:p_justificativa); \n END; ",
            {{"p_justificativa", F_Recepcao_Produto_Justificar->texto()}});
        t.commit();
    } catch (const DatabaseError& e) {
        // The commit was not reached. The query has not been closed yet, so the list and its marks
        // remain for another try.
        ui::showError(e.what());
        return;
    }
    // The SQL of the last search is kept, so the same filter applies to the reloaded list.
    // SELECIONADO is selected as 0, so the rows come back unmarked.
    q.close();
    abre();
    // The callback is optional, and calling an empty std::function would throw. It runs after the
    // commit, so the caller can read the new state.
    if (depoisJustificar_)
        depoisJustificar_();
    ui::showInformation("Processamento concluído !");
}

// The procedure receives only the reception id, so neither the marks nor the current search narrow
// what is undone.
void TF_Recepcao_Produto_Inconsistencias::B_DesfazerClick()
{
    try {
        db::Transaction t = sessao_->startTransaction();
        sessao_->execute(
            "BEGIN \n  kovra_ven.pkg_historico_recepcao_produto.desfazer_justificar(:p_id_recepcao_produto); \nEND; ",
            {{"p_id_recepcao_produto", idRecepcao_}});
        t.commit();
    } catch (const DatabaseError& e) {
        ui::showError(e.what());
        return;
    }
    // Reloading also recounts the justified rows, from which abre() decides whether the undo
    // button stays enabled.
    Q_HistoricoRecepcaoProduto->close();
    abre();
    if (depoisJustificar_)
        depoisJustificar_();
}

} // namespace kovra::reception
