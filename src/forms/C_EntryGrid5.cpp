/*
 * Runs a browse window over one query with cached updates: each showing reads the rights, opens
 * the query and sets the buttons, and the window then sorts, filters and prints its rows. For a
 * filter, the window hands a copy of its criteria to a modal dialog, which edits them as rows of
 * controls, reads the controls back and passes the list to a function that builds the new SQL.
 * That function tries the SQL on a scratch query before it touches the real one. The window keeps
 * the edited criteria only if this succeeded, so a cancelled or refused filter leaves the previous
 * ones in force.
 */
#include "forms/C_EntryGrid5.h"

#include "forms/C_Listagem5.h"
#include "forms/C_Preview.h"

#include "forms/C_DetailGrid5.h"
#include "platform/db/errors.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/translation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovra::forms {

namespace {

// Key of this window's translated texts: the constructor registers them under it and B_PrintClick
// looks them up with it, so both must use the same one.
const char* const kJanela = "TF_EntryGrid5";

// Blanks only, as the window's texts are trimmed.
std::string trim(const std::string& s) { return text::trim(s, " "); }

// Copy of one query parameter, taken before the SQL text is replaced so that its value and type
// can be put back afterwards.
struct ValorParametro {
    std::string nome;
    db::Value valor;
    db::FieldType tipo;
};

// Binds the values to a query whose text was just set. A parameter of the old text may be gone
// from the new one, for instance with the previous filter block, so those are looked up with
// findParam and skipped when absent. The filter's own parameters are written last and win if a
// name occurs in both lists.
void defineParametros(db::Query& q, const std::vector<ValorParametro>& proprios, const FiltroSql& f)
{
    for (const auto& p : proprios)
        if (auto* param = q.findParam(p.nome)) {
            param->value = p.valor;
            param->dataType = p.tipo;
        }
    // parametros and tipos run in parallel: entry i of one belongs to entry i of the other.
    for (size_t i = 0; i < f.parametros.size(); ++i) {
        auto& param = q.paramByName(f.parametros[i].first);
        param.value = f.parametros[i].second;
        param.dataType = f.tipos[i];
    }
}

} // namespace

// Works in the order snapshot, build, trial, replace, so that each refusal returns before MTable
// has been changed. Exceptions from MontaFiltro other than the two caught here, and errors of the
// final reopening, propagate to the caller.
bool AplicaFiltro(db::Query& MTable, const std::vector<Criterio>& criterios)
{
    std::vector<ValorParametro> proprios;
    std::vector<std::string> nomes;
    for (auto& p : MTable.params()) {
        proprios.push_back({p.name(), p.value, p.dataType});
        nomes.push_back(p.name());
    }
    // Field types can be looked up only while the query is open; for a closed query or a field it
    // does not have, MontaFiltro is told Unknown.
    auto tipo = [&](const std::string& campo) {
        auto* f = MTable.active() ? MTable.findField(campo) : nullptr;
        return f ? f->dataType() : db::FieldType::Unknown;
    };
    FiltroSql f;
    try {
        f = MontaFiltro(MTable.sql(), criterios, tipo, nomes);
    } catch (const DataInvalida&) {
        ui::showError(kMensagemDataInvalida);
        return false;
    } catch (const CriterioInvalido&) {
        ui::showError(kMensagemCriterioInvalido);
        return false;
    }

    // The new text is tried first with an always-false condition.
    bool passou = false;
    try {
        // The trial runs in the query's own session, so it meets the same database and
        // transaction; without a session the default alias is used.
        db::Query teste(MTable.session() ? MTable.session() : db::Session::byAlias(db::kDataBase));
        teste.setSql(f.teste());
        // The trial gets the same values and types as the real query will, so a value that cannot
        // be bound also shows up here.
        defineParametros(teste, proprios, f);
        teste.open();
        passou = true;
        teste.close();
    } catch (const std::exception&) {
        // Also reached when close() throws after passou was set, so such a trial counts as failed.
        passou = false;
    }
    if (!passou) {
        ui::showError(kMensagemCriterioInvalido);
        return false;
    }
    // The parameters are bound between setSql and open: the new text determines which parameters
    // exist, and open needs their values.
    MTable.close();
    MTable.setSql(f.completo());
    defineParametros(MTable, proprios, f);
    MTable.open();
    return true;
}

// ---- TF_FiltroGlobal2

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent) : QDialog(parent)
{
    setObjectName("F_FiltroGlobal2");
    setWindowTitle("Filtro");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(720, 330);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* barra = new QFrame(this);
    barra->setAutoFillBackground(true);
    QPalette pal = barra->palette();
    pal.setColor(QPalette::Window, Qt::white);
    barra->setPalette(pal);
    auto* bl = new QHBoxLayout(barra);
    bl->setContentsMargins(2, 5, 2, 3);
    B_OK = new ui::TSpeedButton("B_OK", "&OK", barra);
    B_Cancela = new ui::TSpeedButton("B_Cancela", "&Cancela", barra);
    for (auto* b : {B_OK, B_Cancela}) {
        b->setFixedSize(70, 26);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        bl->addWidget(b);
    }
    bl->addStretch(1);
    outer->addWidget(barra);

    auto* cabecalho = new QWidget(this);
    auto* hl = new QHBoxLayout(cabecalho);
    hl->addWidget(new QLabel(QString::fromUtf8("Critério de Seleção"), cabecalho));
    hl->addStretch(1);
    Navigator_Insert = new ui::TSpeedButton("DBNavigator1_Insert", "+", cabecalho);
    Navigator_Delete = new ui::TSpeedButton("DBNavigator1_Delete", "-", cabecalho);
    Navigator_Insert->setToolTip("Inserir");
    Navigator_Delete->setToolTip("Excluir");
    hl->addWidget(Navigator_Insert);
    hl->addWidget(Navigator_Delete);
    outer->addWidget(cabecalho);

    // The column positions are fixed by criaLinha and relied on by LeLinhas and DBComboBox2Change:
    // 0 connector, 1 field, 2 operator, 3 and 4 the two values.
    DBCtrlGrid1 = new QTableWidget(0, 5, this);
    DBCtrlGrid1->setObjectName("DBCtrlGrid1");
    DBCtrlGrid1->setHorizontalHeaderLabels({"", "Campo", "Operador", "Valor", ""});
    DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Must follow the call without an index, which sets every column and would otherwise undo the
    // fixed width of column 0.
    DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    DBCtrlGrid1->setColumnWidth(0, 60);
    DBCtrlGrid1->verticalHeader()->hide();
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    outer->addWidget(DBCtrlGrid1, 1);

    // The buttons only end the modal loop; the criteria are read and applied by Filtro once it
    // sees the result code.
    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this](bool) { done(QDialog::Accepted); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this](bool) { done(QDialog::Rejected); });
    ui::connectGuarded(Navigator_Insert, &QToolButton::clicked, this, [this](bool) { AdicionaCriterio(); });
    ui::connectGuarded(Navigator_Delete, &QToolButton::clicked, this, [this](bool) { ExcluiCriterio(); });
}

// Connector and operator are overwritten, while a field that is already filled in is kept; a blank
// one counts as empty.
void TF_FiltroGlobal2::Q_CriterioAfterInsert(Criterio& c)
{
    c.conector = "E";
    c.operador = "IGUAL";
    if (trim(c.campo).empty())
        c.campo = CampoDefault;
}

void TF_FiltroGlobal2::AdicionaCriterio()
{
    // Must come first: MostraLinhas rebuilds the controls from Q_Criterio, so anything typed since
    // the last reading would be lost.
    LeLinhas();
    Criterio c;
    c.campo.clear();
    Q_CriterioAfterInsert(c);
    Q_Criterio.push_back(c);
    MostraLinhas();
    // The new criterion is the last row, so with three criteria the current cell becomes row 2,
    // column 1, its field.
    DBCtrlGrid1->setCurrentCell(int(Q_Criterio.size()) - 1, 1);
}

void TF_FiltroGlobal2::ExcluiCriterio()
{
    // Reads the remaining rows' edits before the list shrinks, while row r of the grid still
    // matches entry r of the list.
    LeLinhas();
    const int row = DBCtrlGrid1->currentRow();
    // currentRow() is -1 when no cell is current, as in an empty grid; nothing is deleted then.
    if (row < 0 || row >= int(Q_Criterio.size()))
        return;
    Q_Criterio.erase(Q_Criterio.begin() + row);
    MostraLinhas();
}

// Builds the five controls of one row. setCellWidget gives them to the table, which destroys them
// when the row is removed, so no pointer to them may be kept beyond that.
void TF_FiltroGlobal2::criaLinha(int row, const Criterio& c)
{
    auto* conector = new QComboBox;
    conector->setObjectName("DBComboBox3");
    conector->addItems({"E", "OU"});
    // These combo boxes are not editable, so setCurrentText selects a matching item and otherwise
    // leaves the first one selected: an unknown connector shows as E, and LeLinhas then stores E.
    conector->setCurrentText(QString::fromStdString(trim(c.conector)));
    auto* campo = new QComboBox;
    campo->setObjectName("DBComboBox1");
    for (const auto& n : campos_)
        campo->addItem(QString::fromStdString(n));
    campo->setCurrentText(QString::fromStdString(trim(c.campo)));
    auto* operador = new QComboBox;
    operador->setObjectName("DBComboBox2");
    for (const auto& o : OperadoresFiltro())
        operador->addItem(QString::fromStdString(o));
    operador->setCurrentText(QString::fromStdString(trim(c.operador)));
    auto* valor1 = new QLineEdit(QString::fromStdString(c.valor1));
    valor1->setObjectName("DBEdit1");
    valor1->setMaxLength(40);
    auto* valor2 = new QLineEdit(QString::fromStdString(c.valor2));
    valor2->setObjectName("DBEdit2");
    valor2->setMaxLength(40);
    DBCtrlGrid1->setCellWidget(row, 0, conector);
    DBCtrlGrid1->setCellWidget(row, 1, campo);
    DBCtrlGrid1->setCellWidget(row, 2, operador);
    DBCtrlGrid1->setCellWidget(row, 3, valor1);
    DBCtrlGrid1->setCellWidget(row, 4, valor2);
    // Locks the values the operator does not take: NULO locks both, ENTRE leaves both open, and
    // others such as IGUAL leave only the first open. The control pointers are captured by value
    // because the lambda outlives this function.
    auto aplicaLeitura = [operador, valor1, valor2] {
        const QString op = operador->currentText();
        valor1->setReadOnly(op == "NULO");
        valor1->setCursor(op == "NULO" ? Qt::ForbiddenCursor : Qt::IBeamCursor);
        valor2->setReadOnly(op != "ENTRE");
        valor2->setCursor(op != "ENTRE" ? Qt::ForbiddenCursor : Qt::IBeamCursor);
    };
    // The operator was selected before the signal is connected, so the initial state has to be
    // applied by hand.
    aplicaLeitura();
    // The row is searched for by its operator control at the moment of the change instead of being
    // remembered, so it is the row the control is in then.
    connect(operador, &QComboBox::currentTextChanged, this, [this, operador, aplicaLeitura] {
        for (int r = 0; r < DBCtrlGrid1->rowCount(); ++r)
            if (DBCtrlGrid1->cellWidget(r, 2) == operador)
                DBComboBox2Change(r);
        aplicaLeitura();
    });
}

// Empties the values the new operator does not take, so that a leftover in a locked control cannot
// get into the criterion. With 10 and 20 typed for ENTRE, changing to IGUAL keeps 10 and clears
// 20, while NULO clears both.
void TF_FiltroGlobal2::DBComboBox2Change(int row)
{
    auto* operador = qobject_cast<QComboBox*>(DBCtrlGrid1->cellWidget(row, 2));
    auto* valor1 = qobject_cast<QLineEdit*>(DBCtrlGrid1->cellWidget(row, 3));
    auto* valor2 = qobject_cast<QLineEdit*>(DBCtrlGrid1->cellWidget(row, 4));
    if (!operador || !valor1 || !valor2)
        return;
    if (operador->currentText() == "NULO") {
        valor1->clear();
        valor2->clear();
    } else if (operador->currentText() != "ENTRE") {
        valor2->clear();
    }
}

// Copies the controls into the list, up to the shorter of the two. Each row must have been filled
// by criaLinha, as the casts are used without a null test.
void TF_FiltroGlobal2::LeLinhas()
{
    for (int r = 0; r < DBCtrlGrid1->rowCount() && r < int(Q_Criterio.size()); ++r) {
        auto& c = Q_Criterio[size_t(r)];
        c.conector = qobject_cast<QComboBox*>(DBCtrlGrid1->cellWidget(r, 0))->currentText().toStdString();
        c.campo = qobject_cast<QComboBox*>(DBCtrlGrid1->cellWidget(r, 1))->currentText().toStdString();
        c.operador = qobject_cast<QComboBox*>(DBCtrlGrid1->cellWidget(r, 2))->currentText().toStdString();
        c.valor1 = qobject_cast<QLineEdit*>(DBCtrlGrid1->cellWidget(r, 3))->text().toStdString();
        c.valor2 = qobject_cast<QLineEdit*>(DBCtrlGrid1->cellWidget(r, 4))->text().toStdString();
    }
}

void TF_FiltroGlobal2::MostraLinhas()
{
    // Going through zero rows destroys the old controls, so each row starts with new ones that
    // show the list and not earlier typing.
    DBCtrlGrid1->setRowCount(0);
    DBCtrlGrid1->setRowCount(int(Q_Criterio.size()));
    for (size_t r = 0; r < Q_Criterio.size(); ++r)
        criaLinha(int(r), Q_Criterio[r]);
}

void TF_FiltroGlobal2::Filtro(db::Query& MTable)
{
    // The field names are taken afresh for each query; a closed query gives none, which leaves the
    // field boxes and the default field empty.
    campos_.clear();
    if (MTable.active())
        for (const auto& f : MTable.fields())
            campos_.push_back(f->fieldName());
    CampoDefault = campos_.empty() ? std::string() : campos_.front();
    // Stays false on cancel and on refused criteria. Q_Criterio may have changed even then,
    // because adding or deleting a row reads the controls, so the caller must test OK before using
    // it.
    OK = false;
    MostraLinhas();
    if (!Q_Criterio.empty())
        DBCtrlGrid1->setCurrentCell(0, 1);
    if (ui::execModal(*this) != QDialog::Accepted)
        return;
    // Edits made since the last added or deleted row exist only in the controls, which outlive the
    // modal loop.
    LeLinhas();
    OK = AplicaFiltro(MTable, Q_Criterio);
}

// ---- TF_EntryGrid5

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent) : TF_Global_Form5(parent)
{
    // The trailing space separates the word from the window title that B_PrintClick appends: the
    // title Clientes gives "Listagem Clientes".
    ui::registerTexts(kJanela, {{"IDS_0", "Listagem ", "Listado ", "Listing "}});
    setObjectName("F_EntryGrid5");
    setWindowTitle("EntryGrid5");
    tipoJanela = TipoJanela::Browse;
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    AddSeparator("Template_Separator1");
    B_Novo = AddButton("B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = AddButton("B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = AddButton("B_Exclui", "&Exclui", "Exclui o registro corrente");
    AddSeparator("Template_Separator2");
    B_Localiza = AddButton("B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = AddButton("B_Pesquisa_Principal", "&Pesquisa");
    B_Pesquisa_Principal->hide();
    B_Filtro = AddButton("B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = AddButton("B_Print", "&Imprime", QString::fromUtf8("Imprime relatório de conferência"));
    AddSeparator("Template_Separator3");
    B_Sair = AddButton("B_Sair", "&Sair", "Fechar a janela");

    PopupMenu1 = AddPopupMenu("PopupMenu1");
    Novo1 = AddMenuItem(PopupMenu1, "Novo1", "&Novo", QKeySequence(Qt::Key_Insert));
    Altera1 = AddMenuItem(PopupMenu1, "Altera1", "&Altera", QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = AddMenuItem(PopupMenu1, "Exclui1", "&Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete));
    PopupMenu1->addSeparator()->setObjectName("N1");
    Filtro1 = AddMenuItem(PopupMenu1, "Filtro1", "&Filtro", QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = AddMenuItem(PopupMenu1, "Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName("N2");
    Sair1 = AddMenuItem(PopupMenu1, "Sair1", "&Sair", QKeySequence(Qt::ALT | Qt::Key_F4));

    MainTable = std::make_unique<db::Query>(db::kDataBase);
    MainTable->cachedUpdates = true;
    UPD_MainTable = std::make_shared<db::UpdateSql>();
    MainTable->setUpdateObject(UPD_MainTable);
    // One handler serves opening, posting and deleting, since each of them can change whether
    // there is a row to act on.
    auto ativa = [this](db::Query&) { Ativa_Desativa_Botoes(); };
    MainTable->afterOpen = ativa;
    MainTable->afterPost = ativa;
    MainTable->afterDelete = ativa;
    DS_MainTable = std::make_unique<ui::DataSource>(nullptr, MainTable.get());
    // Rows that come back without an event of their own (the cached updates of a failed delete
    // discarded) get their buttons as well.
    connect(DS_MainTable.get(), &ui::DataSource::changed, this, [this](int change, int) {
        if (change == int(db::Query::Change::Reset) && MainTable)
            Ativa_Desativa_Botoes();
    });

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](bool) { B_NovoClick(); });
    ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this](bool) { B_AlteraClick(); });
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this](bool) { B_ExcluiClick(); });
    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this](bool) { B_LocalizaClick(); });
    ui::connectGuarded(B_Filtro, &QToolButton::clicked, this, [this](bool) { B_FiltroClick(); });
    ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this](bool) { B_PrintClick(); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
    // Each menu item clicks its button, so both share one handler, and click() does nothing while
    // the button is disabled.
    const std::pair<ui::TMenuItem*, ui::TSpeedButton*> itens[] = {{Novo1, B_Novo},     {Altera1, B_Altera},
                                                                  {Exclui1, B_Exclui}, {Filtro1, B_Filtro},
                                                                  {Imprime1, B_Print}, {Sair1, B_Sair}};
    for (const auto& par : itens) {
        // The pointer is copied out so that the lambda does not refer to itens, which ends with
        // the constructor.
        ui::TSpeedButton* botao = par.second;
        ui::connectGuarded(par.first, &QAction::triggered, this, [botao](bool) { botao->click(); });
    }
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // Comes before close(), so that a change notice raised by closing does not run the button
    // handler on a window being destroyed.
    DS_MainTable->disconnect(this);
    try {
        MainTable->close(); // FormDestroy
    } catch (...) {
        // A destructor must not throw; the window and its query are going away regardless.
    }
}

void TF_EntryGrid5::showEvent(QShowEvent* e)
{
    TF_Global_Form5::showEvent(e);
    if (e->spontaneous())
        return; // a window restored from minimized is no new showing
    ui::guarded([this] { FormShow(); });
}

void TF_EntryGrid5::FormShow()
{
    NomeFormularioAtivo() = objectName().toStdString();
    // Each showing starts without criteria, so the filter dialog opens with no rows.
    Q_Criterio_Filtro2.clear();
    ui::processMessages();
    // The rights must be known before open(), because afterOpen already sets the buttons from
    // them.
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->open();
    // Repeated here so that the buttons follow the rights just read even if open() raises no
    // event.
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose() { Q_Criterio_Filtro2.clear(); }

void TF_EntryGrid5::done(int r)
{
    // Runs before the base class ends the dialog, so an overriding FormClose still works on a
    // window that has not closed.
    ui::guarded([this] { FormClose(); });
    TF_Global_Form5::done(r);
}

// Sets each button first and then its menu item. With rows present and deletion denied, change and
// print are enabled and delete is not. NO_Update plays no part: an editor such as TF_DetailGrid5
// turns read-only when updates are denied.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool temLinha = MainTable->active() && !MainTable->isEmpty();
    // isHidden() is true only for a button hidden explicitly, whereas isVisible() would also be
    // false for every button before the window appears.
    if (!B_Altera->isHidden())
        B_Altera->setEnabled(temLinha);
    if (!B_Exclui->isHidden())
        B_Exclui->setEnabled(temLinha && !NO_Delete);
    if (!B_Print->isHidden())
        B_Print->setEnabled(temLinha);
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::B_LocalizaClick()
{
    // Takes the focus away only from a control of this window, so one that acts on losing focus
    // does so before a descendant's handler goes on.
    if (auto* w = QApplication::focusWidget(); w && w->window() == this)
        w->clearFocus();
}

void TF_EntryGrid5::B_FiltroClick()
{
    TF_FiltroGlobal2 dialogo(this);
    F_FiltroGlobal2 = &dialogo;
    // Clears the pointer on every way out, exceptions included. Declared after the dialog, it is
    // destroyed first, so F_FiltroGlobal2 does not point to a destroyed dialog.
    struct Limpa {
        TF_FiltroGlobal2*& p;
        ~Limpa() { p = nullptr; }
    } limpa{F_FiltroGlobal2};
    dialogo.Q_Criterio = Q_Criterio_Filtro2;
    dialogo.Filtro(*MainTable);
    if (dialogo.OK)
        Q_Criterio_Filtro2 = dialogo.Q_Criterio;
}

void TF_EntryGrid5::B_PrintClick()
{
    if (!Grid)
        return;
    // Declared before the preview and alive until Execute returns, because the preview works on
    // its Report.
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(*Grid);
    const QString titulo = QString::fromStdString(ui::windowText(kJanela, "IDS_0")) + windowTitle();
    listagem.QRLabel1().text = titulo;
    listagem.Report.title = titulo;
    TF_Preview preview;
    preview.ZoomInicial = 1; // the whole page
    preview.SalvaPdf = true;
    preview.Execute(listagem.Report);
}

void TF_EntryGrid5::B_SairClick() { close(); }

void TF_EntryGrid5::CliqueTitulo(ui::TDBGrid& grid, int column)
{
    // No direction is passed, unlike in CliqueTituloCxGrid, so the order is left to OrdenaBrowse.
    OrdenaGrid(grid, column,
               [](Linhas linhas, const std::string& campo) { return OrdenaBrowse(std::move(linhas), campo); });
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::TDBGrid& pGrid, int /*Column*/)
{
    // An unnamed grid is ruled out first, as findChild with a null name returns the first grid it
    // meets.
    auto* grade = pGrid.objectName().isEmpty() ? nullptr : findChild<ui::TDBGrid*>(pGrid.objectName());
    if (!grade)
        return;
    const int coluna = grade->selectedIndex();
    if (grade->columnFieldName(coluna).empty())
        return;
    // If column 2 is shown ascending, a click on it sorts DESC; a click on column 3 sorts ASC,
    // whatever the order of column 2 was.
    const bool ascendente = grade->sortColumn() == coluna && grade->sortOrder() == Qt::AscendingOrder;
    const std::string direcao = ascendente ? "DESC" : "ASC";
    // direcao is captured by reference, so OrdenaGrid must use the lambda before this function
    // returns.
    OrdenaGrid(*grade, coluna, [&direcao](Linhas linhas, const std::string& campo) {
        return OrdenaBrowse(std::move(linhas), campo, direcao);
    });
    // The sort shown is also the state that the next click reads to choose its direction.
    grade->setSortShown(coluna, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    grade->setSelectedIndex(coluna); // the focus stays on the sorted column
}

} // namespace kovra::forms
