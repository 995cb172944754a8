/*
 * Lets the user choose a company, a period and optionally one reception, then previews, prints or
 * writes to PDF a landscape report of the differences between invoiced and received counts and
 * weights. The constructor builds the form, the two queries and the whole layout once. Each output
 * goes through abreRelatorio, which checks the period and opens Q_Relatorio; the caller renders
 * and then closes it. One column table feeds headings, detail lines, totals and display formats,
 * so they stay aligned. Header texts are taken from the form only at print time.
 */
#include "reception/reports/U_RDivergenciaRecepcaoFisica.h"

#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/report/printer_choice.h"
#include "platform/report/render.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>

namespace kovra::reception {

namespace {

using report::Element;
using report::ElementKind;

// The columns of the detail line: field, title, left, width, kind of value.
struct Coluna {
    // Serves as the query column to read and sum, and also as the name of the heading element.
    const char* campo;
    const char* titulo;
    // The columns adjoin: each left edge is the previous left plus its width, as 244 + 40 = 284.
    // Widening one means shifting all those to its right, and the captions in kFaixas with them.
    double esquerda, largura;
    bool peso; // "#,0.0000" and summed
};
// Counts 40 wide, weights 68 (a weight of four decimals in the thousands); each text keeps 3 units
// clear of the next column.
const Coluna kColunas[] = {
    {"QTDE_NOTA", "Pç", 244, 40, false},
    {"PESO_NOTA", "Kg", 284, 68, true},
    {"QTDE_RECEPCAO", "Pç", 352, 40, false},
    {"PESO_RECEPCAO", "Kg", 392, 68, true},
    {"AJUSTE_ENTRADA", "Ajus. Entr.", 460, 68, true},
    {"AJUSTE_SAIDA", "Ajus. Sai.", 528, 68, true},
    {"QTDE_NF_COMPLEMENTO", "Pç", 596, 40, false},
    {"PESO_NF_COMPLEMENTO", "Kg", 636, 68, true},
    {"QTDE_NF_DEVOLUCAO", "Pç", 704, 40, false},
    {"PESO_NF_DEVOLUCAO", "Kg", 744, 68, true},
    {"DIFERENCA_QTDE", "Pç", 812, 40, false},
    {"DIFERENCA_PESO", "Kg", 852, 68, true},
};
// Taken off the width, not added to the left edge: the weight at 284 is 68 wide, is drawn 65 wide
// and ends at 349, and the next column starts at 352.
constexpr double kFolga = 3;

// Captions over the columns: text, left, width.
struct Faixa {
    const char* titulo;
    // Spans the columns beneath it: "Nota Fiscal" starts at 244 and is 108 wide, a count of 40
    // plus a weight of 68.
    double esquerda, largura;
};
const Faixa kFaixas[] = {{"Nota Fiscal", 244, 108}, {"Recepção", 352, 108}, {"( - )", 460, 68},     {"( + )", 528, 68},
                         {"NF Compl.", 596, 108},   {"NF Dev.", 704, 108},  {"Diferença", 812, 108}};

} // namespace

TF_RDivergenciaRecepcaoFisica::TF_RDivergenciaRecepcaoFisica(QWidget* parent) : forms::TF_Print_Form5(parent)
{
    setObjectName("F_RDivergenciaRecepcaoFisica");
    setWindowTitle("EST11 - Divergências da Recepção Física");
    auto* form = new QFormLayout;
    cbEmpresa = new QComboBox(ClientArea);
    edtDataInicial = new QLineEdit(ClientArea);
    edtDataFinal = new QLineEdit(ClientArea);
    for (auto* e : {edtDataInicial, edtDataFinal})
        e->setInputMask("99/99/9999;_");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(new QLabel("à", ClientArea));
    periodo->addWidget(edtDataFinal);
    edtRecepcao = new ::TNumEdit(ClientArea);
    edtRecepcao->setDecimals(0);
    edtRecepcao->setShowSeparator(false);
    btnRecepcao = new ui::TSpeedButton("btnRecepcao", "...", ClientArea);
    lblRecepcao = new QLabel("<Todas>", ClientArea);
    auto* recepcao = new QHBoxLayout;
    recepcao->addWidget(edtRecepcao);
    recepcao->addWidget(btnRecepcao);
    recepcao->addWidget(lblRecepcao, 1);
    form->addRow("Empresa", cbEmpresa);
    form->addRow("Período", periodo);
    form->addRow("Recepção Física", recepcao);
    ClientLayout->addLayout(form);
    connect(btnRecepcao, &QToolButton::clicked, this, [this] { btnRecepcaoClick(); });
    // editingFinished also fires when the field loses focus, so the lookup and its warning are
    // held back while the window is not visible.
    connect(edtRecepcao, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            edtRecepcaoExit();
    });
    EventoVisualizaFilho = [this](QObject*) { B_VisualizaClick(); };
    EventoImprimeFilho = [this](QObject*) { B_ImprimeClick(); };
    FormCreate();

    Q_Empresa = std::make_unique<db::Query>(db::kDataBase);
    // The column order matters, because the columns are read by position: 0 is the code kept with
    // each combo entry, 1 the name printed in the report header and 2 the text shown in the combo.
    Q_Empresa->setSqlText("SELECT E.CODIGO_EMPRESA, E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
                          "       '(' || E.CODIGO_EMPRESA || ') ' || E.RAZAO_SOCIAL EMPRESA\n"
                          "  FROM KOVRA_FIS.EMPRESA E\n"
                          " WHERE KOVRA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
                          " ORDER BY EMPRESA");
    Q_Relatorio = std::make_unique<db::Query>(db::kDataBase);
    // The rows come from a database table function that receives the filters. The order has to
    // agree with the report's groups, note first and then reception; rows of one reception that
    // were not adjacent would break into several groups. Each date parameter appears twice but is
    // set once, by name.
    Q_Relatorio->setSqlText(
        "SELECT T.*, TO_CHAR(:P_DATA_INICIAL, 'DD/MM/YYYY') || ' à ' || TO_CHAR(:P_DATA_FINAL, 'DD/MM/YYYY') P_PERIODO\n"
        "  FROM TABLE(KOVRA_VEN.PKG_RECEPCAO_PRODUTO.PPL_DIVERGENCIA_RECEPCAO(:P_CODIGO_EMPRESA, :P_ID_RECEPCAO_PRODUTO,\n"
        "                                                                    :P_DATA_INICIAL, :P_DATA_FINAL)) T\n"
        " ORDER BY T.NOTA_ENTRADA, T.SERIE, T.ID_RECEPCAO_PRODUTO, T.CODIGO_MATERIAL");
    // Applied at each open, when the result's fields are there to be found. Weights show four
    // decimals and counts none, both with grouped thousands; a column missing from the result is
    // skipped.
    Q_Relatorio->afterOpen = [](db::Query& q) {
        for (const auto& c : kColunas)
            if (db::Field* f = q.findField(c.campo))
                f->displayFormat = c.peso ? "#,0.0000;-#,0.0000" : "#,0";
    };
    MainTable = Q_Relatorio.get();
    ppRelatorio = &ppReport1;
    // Comes after Q_Relatorio is created, because the layout keeps a pointer to that query.
    montaRelatorio();
}

TF_RDivergenciaRecepcaoFisica::~TF_RDivergenciaRecepcaoFisica() = default;

void TF_RDivergenciaRecepcaoFisica::showEvent(QShowEvent* e)
{
    forms::TF_Print_Form5::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Running FormShow on those would reload the companies and drop the user's
    // selection.
    if (!e->spontaneous())
        FormShow();
}

void TF_RDivergenciaRecepcaoFisica::FormShow()
{
    // Closed and opened again so that each show fetches the companies the user may see at that
    // moment. The query then stays open, because the report header reads the company name from it.
    Q_Empresa->close();
    Q_Empresa->open();
    cbEmpresa->clear();
    for (int i = 0; i < Q_Empresa->recordCount(); ++i)
        cbEmpresa->addItem(QString::fromStdString(db::valueToString(Q_Empresa->valueAt(i, 2))),
                           Q_Empresa->valueAt(i, 0).number().value_or(0));
    // The combo already stands on its first entry after filling; that one remains when the current
    // company is not in the list.
    selecionaEmpresa(U_KOVRA::RetornaEmpresa().number().value_or(0));
    const QString hoje = QString::fromStdString(db::formatDate(db::DateTime{db::clockNow()}));
    // Today is only put into a blank field, so a period typed earlier survives hiding and showing
    // the window.
    if (edtDataInicial->text().remove('/').trimmed().isEmpty())
        edtDataInicial->setText(hoje);
    if (edtDataFinal->text().remove('/').trimmed().isEmpty())
        edtDataFinal->setText(hoje);
}

double TF_RDivergenciaRecepcaoFisica::empresa() const
{
    // With no company selected the code is 0, and that is what the queries receive.
    return cbEmpresa->currentIndex() < 0 ? 0 : cbEmpresa->currentData().toDouble();
}

void TF_RDivergenciaRecepcaoFisica::selecionaEmpresa(double codigo)
{
    const int i = cbEmpresa->findData(codigo);
    if (i >= 0)
        cbEmpresa->setCurrentIndex(i);
}

std::optional<db::DateTime> TF_RDivergenciaRecepcaoFisica::data(const QLineEdit* e) const
{
    // The input mask leaves its slashes in the text even when nothing was typed, so a blank field
    // reads as "//" and must be stripped before the test. Blank and unparseable dates both come
    // back as nothing, so callers cannot tell them apart.
    if (e->text().remove('/').trimmed().isEmpty())
        return std::nullopt;
    auto d = db::parseDateTime(e->text().toStdString());
    if (!d)
        return std::nullopt;
    return db::dateOnly(*d);
}

// Checks the filters in order, and at the first failure warns, focuses the field concerned and
// returns false with the query not reopened. On true Q_Relatorio is left open, and the caller has
// to close it after rendering.
bool TF_RDivergenciaRecepcaoFisica::abreRelatorio()
{
    const auto inicial = data(edtDataInicial);
    const auto final = data(edtDataFinal);
    if (!inicial) {
        ui::showWarning("ATENÇÃO! É necessário informar a Data inicial. Por favor verifique.");
        edtDataInicial->setFocus();
        return false;
    }
    if (!final) {
        ui::showWarning("ATENÇÃO! É necessário informar a Data final. Por favor verifique.");
        edtDataFinal->setFocus();
        return false;
    }
    // Only whole days are compared, and a period of one day is valid: 10/03 to 10/03 passes, 11/03
    // to 10/03 is refused.
    if (final->days < inicial->days) {
        ui::showWarning("ATENÇÃO! A Data Inicial deverá ser menor ou igual a Data Final. Por favor verifique.");
        edtDataInicial->setFocus();
        return false;
    }
    auto& q = *Q_Relatorio;
    q.close();
    q.paramByName("P_CODIGO_EMPRESA").setAsFloat(empresa());
    // An untouched field sends 0, the value the window shows as "<Todas>".
    q.paramByName("P_ID_RECEPCAO_PRODUTO").setAsFloat(edtRecepcao->Value());
    q.paramByName("P_DATA_INICIAL").value = *inicial;
    q.paramByName("P_DATA_FINAL").value = *final;
    q.open();
    return true;
}

void TF_RDivergenciaRecepcaoFisica::B_VisualizaClick()
{
    if (!abreRelatorio())
        return;
    Preview(this, ppReport1);
    // Closed only after Preview returns, since the report draws its rows from this query.
    Q_Relatorio->close();
}

void TF_RDivergenciaRecepcaoFisica::B_ImprimeClick()
{
    if (!abreRelatorio())
        return;
    report::printReport(ppReport1, this);
    Q_Relatorio->close();
}

// False has two meanings. When the filters are refused, the user has already seen a warning and
// erro is left untouched; when writing the PDF fails, erro receives the reason, if the caller
// passed one. On success erro is not written either.
bool TF_RDivergenciaRecepcaoFisica::gravaPdf(const std::string& destino, std::string* erro)
{
    if (!abreRelatorio())
        return false;
    QString falha;
    const bool ok = report::writePdf(ppReport1.layout(), QString::fromStdString(destino), ppReport1.title, &falha);
    Q_Relatorio->close();
    if (!ok && erro)
        *erro = falha.toStdString();
    return ok;
}

void TF_RDivergenciaRecepcaoFisica::btnRecepcaoClick()
{
    edtRecepcao->setFocus();
    const auto inicial = data(edtDataInicial);
    const auto final = data(edtDataFinal);
    // The period limits the search only when both dates are valid. With just one of them PERIODO
    // goes as 0, which switches the date condition off in the SQL, and both dates go as Null.
    const bool periodo = inicial && final;
    db::Value d1, d2;
    if (periodo) {
        d1 = *inicial;
        d2 = *final;
    }
    const db::Params params{
        {"CODIGO_EMPRESA", empresa()}, {"PERIODO", periodo ? 1 : 0}, {"DATA_INICIAL", d1}, {"DATA_FINAL", d2}};
    // Uses the application's search window if there is one; otherwise a temporary one is created,
    // which the unique_ptr destroys at the end of this method, before the parent would.
    auto* pesquisa = forms::F_PesquisaGlobal5();
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(this);
        pesquisa = local.get();
    }
    // Offers two kinds of document in one list: return lots whose bulletin generates a physical
    // reception, and the receptions themselves. TRUNC drops the time of day, so a document of
    // 17:40 on the final day is still inside the period. A Null result means nothing was chosen,
    // and the field keeps its number.
    const db::Value escolhido =
        pesquisa->Open("SELECT L.ID_LOTE_DEVOLUCAO \"Código\", B.DATA \"Data\", E.FANTASIA \"Entidade\"\n"
                       "  FROM KOVRA_VEN.BOLETIM_OCORRENCIA_DEV B, KOVRA_VEN.LOTE_DEVOLUCAO L, KOVRA_VEN.ENTIDADE E\n"
                       " WHERE L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
                       "   AND E.CODIGO_ENTIDADE (+) = B.CODIGO_CLIENTE\n"
                       "   AND B.GERA_RECEPCAO_FISICA = 1\n"
                       "   AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                       "   AND (:PERIODO = 0 OR TRUNC(B.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL)\n"
                       "UNION ALL\n"
                       "SELECT R.ID_RECEPCAO_PRODUTO \"Código\", R.DATA_RECEPCAO \"Data\", E.NOME \"Entidade\"\n"
                       "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_VEN.ENTIDADE E\n"
                       " WHERE E.ID_ENTIDADE (+) = R.ID_ENTIDADE\n"
                       "   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                       "   AND (:PERIODO = 0 OR TRUNC(R.DATA_RECEPCAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL)",
                       0, 1, 3, forms::pgWordSearch, "\"Data\" DESC, \"Código\"", params);
    if (escolhido.isNull())
        return;
    edtRecepcao->setValue(escolhido.number().value_or(0));
    // Setting the value from code does not raise editingFinished, so the check is called here to
    // bring the label up to date.
    edtRecepcaoExit();
}

// Resolves the number to the entity name shown beside it. Zero is accepted without a query; a
// number not found warns, resets the label and takes the focus back.
bool TF_RDivergenciaRecepcaoFisica::edtRecepcaoExit()
{
    const double id = edtRecepcao->Value();
    if (id == 0) {
        lblRecepcao->setText("<Todas>");
        return true;
    }
    const auto inicial = data(edtDataInicial);
    const auto final = data(edtDataFinal);
    const bool periodo = inicial && final;
    db::Value d1, d2;
    if (periodo) {
        d1 = *inicial;
        d2 = *final;
    }
    auto sessao = db::Session::byAlias(db::kDataBase);
    // Looks in the same two sources as the search, receptions and return lots. The outer joins
    // keep a document whose entity is missing, so an empty result means that the number itself
    // does not exist for this company and period.
    const auto rs = sessao->execute(
        "SELECT E.NOME FROM KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_VEN.ENTIDADE E\n"
        " WHERE E.ID_ENTIDADE (+) = R.ID_ENTIDADE AND R.ID_RECEPCAO_PRODUTO = :ID AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND (:PERIODO = 0 OR TRUNC(R.DATA_RECEPCAO) BETWEEN :DATA_INICIAL AND :DATA_FINAL)\n"
        "UNION ALL\n"
        "SELECT E.FANTASIA FROM KOVRA_VEN.BOLETIM_OCORRENCIA_DEV B, KOVRA_VEN.LOTE_DEVOLUCAO L, KOVRA_VEN.ENTIDADE E\n"
        " WHERE L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV AND E.CODIGO_ENTIDADE (+) = B.CODIGO_CLIENTE\n"
        "   AND L.ID_LOTE_DEVOLUCAO = :ID AND B.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND (:PERIODO = 0 OR TRUNC(B.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL)",
        {{"ID", id},
         {"CODIGO_EMPRESA", empresa()},
         {"PERIODO", periodo ? 1 : 0},
         {"DATA_INICIAL", d1},
         {"DATA_FINAL", d2}});
    if (rs.rows.empty()) {
        ui::showWarning("Recepção inválida ou não cadastrada no Sistema!");
        lblRecepcao->setText("<Todas>");
        edtRecepcao->setFocus();
        return false;
    }
    lblRecepcao->setText(QString::fromStdString(db::valueToString(rs.rows[0][0])));
    return true;
}

// Describes the layout once, with no data read. Elements that are filled later get a name here,
// and the beforePrint handlers find them by it; those handlers use most results of find without a
// test, so a name must be changed in both places.
void TF_RDivergenciaRecepcaoFisica::montaRelatorio()
{
    auto& r = ppReport1;
    r.title = "Relatório de Divergências da Recepção Física";
    r.page.orientation = report::Orientation::Landscape;
    r.dataSet = Q_Relatorio.get();

    r.pageHeader.height = 106;
    r.pageHeader.add(report::labelElement("Titulo", "Relatório de Divergências da Recepção Física", 120, 0, 600, true))
        .fontSize = 12;
    r.pageHeader.add(report::labelElement("Codigo", "EST11", 940, 0, 80, true)).alignment = Qt::AlignRight;
    r.pageHeader.add(report::labelElement("lblPeriodo", "Período:", 120, 22, 400, false)).name = "lblPeriodo";
    r.pageHeader.add(report::labelElement("pplblEmpresa", "", 120, 38, 500, false)).name = "pplblEmpresa";
    r.pageHeader.add(report::labelElement("pplblRecepcao", "", 120, 54, 500, false)).name = "pplblRecepcao";
    {
        // Only reserves the place; the image is loaded when the report is printed.
        Element logo;
        logo.kind = ElementKind::Image;
        logo.name = "Logo";
        logo.width = 100;
        logo.height = 60;
        r.pageHeader.add(logo);
    }
    r.pageHeader.add(report::labelElement("T_Produto", "Produto", 0, 88, 170, true));
    r.pageHeader.add(report::labelElement("T_Tolerancia", "Tolerância", 172, 88, 72 - kFolga, true)).alignment =
        Qt::AlignRight;
    for (const auto& f : kFaixas)
        r.pageHeader.add(report::labelElement(f.titulo, f.titulo, f.esquerda, 72, f.largura, true)).alignment =
            Qt::AlignCenter;
    for (const auto& c : kColunas)
        r.pageHeader.add(report::labelElement(c.campo, c.titulo, c.esquerda, 88, c.largura - kFolga, true)).alignment =
            Qt::AlignRight;
    r.pageHeader.add(report::labelElement("T_Resolucao", "Resolução", 924, 88, 123, true));

    report::Group nota;
    nota.field = "NOTA_ENTRADA";
    // Both bands have no height, so the note group prints nothing itself; the note number appears
    // in the header of the reception group.
    nota.header.height = 0;
    nota.footer.height = 0;
    report::Group recepcao;
    recepcao.field = "ID_RECEPCAO_PRODUTO";
    recepcao.header.height = 36;
    // Each caption wide enough for its bold text, its value a space after it.
    recepcao.header.add(report::labelElement("L_Nota", "Nota Fiscal:", 0, 2, 78, true));
    recepcao.header.add(report::fieldElement("NOTA_ENTRADA", 82, 0, 80, Qt::AlignLeft)).top = 2;
    recepcao.header.add(report::labelElement("L_Serie", "Série:", 170, 2, 40, true));
    recepcao.header.add(report::fieldElement("SERIE", 214, 0, 40, Qt::AlignLeft)).top = 2;
    recepcao.header.add(report::labelElement("L_Recepcao", "Recepção:", 262, 2, 68, true));
    recepcao.header.add(report::fieldElement("ID_RECEPCAO_PRODUTO", 334, 0, 80, Qt::AlignLeft)).top = 2;
    recepcao.header.add(report::labelElement("L_Divergencias", "Divergencias:", 0, 18, 90, true));
    {
        // Left 94 plus width 953 ends at 1047, the same right edge as the resolution column and
        // the page number.
        Element memo = report::fieldElement("DIVERGENCIA", 94, 0, 953, Qt::AlignLeft);
        memo.kind = ElementKind::Memo;
        memo.top = 18;
        recepcao.header.add(memo);
    }
    recepcao.footer.height = 20;
    // Subtotals cover counts as well as weights, with no decimals for counts and four for weights,
    // in the same positions as the detail values.
    for (const auto& c : kColunas)
        recepcao.footer.add(report::sumElement(c.campo, c.esquerda, 2, c.largura - kFolga, c.peso ? 4 : 0));
    r.groups = {nota, recepcao};

    r.detail.height = 17;
    r.detail.add(report::fieldElement("CODIGO_PRODUTO", 0, 0, 50, Qt::AlignLeft));
    r.detail.add(report::fieldElement("DESCRICAO_MATERIAL", 52, 0, 138, Qt::AlignLeft));
    // A label and not a field element, because its text is computed for each row below.
    r.detail.add(report::labelElement("Tolerancia", "", 192, 0, 52 - kFolga, false)).alignment = Qt::AlignRight;
    for (const auto& c : kColunas)
        r.detail.add(report::fieldElement(c.campo, c.esquerda, 0, c.largura - kFolga, Qt::AlignRight));
    {
        Element memo = report::fieldElement("COMO_RESOLVER", 924, 0, 123, Qt::AlignLeft);
        memo.kind = ElementKind::Memo;
        r.detail.add(memo);
    }
    // A negative row stands for no record, so there is nothing to read. The tolerance is stored as
    // a fraction: 0.025 is multiplied by 100 and printed as 2.5 with two decimals and a percent
    // sign. A null value, or a result without the column, prints as zero.
    r.detail.beforePrint = [this](report::Band& b, int row) {
        if (row < 0)
            return;
        const int col = Q_Relatorio->findField("TOLERANCIA") ? Q_Relatorio->findField("TOLERANCIA")->index() : -1;
        const double t = col >= 0 ? Q_Relatorio->valueAt(row, col).number().value_or(0) : 0;
        b.find("Tolerancia")->text = QString::fromStdString(db::formatFloatMask(t * 100, "#,0.00")) + "%";
    };

    r.summary.height = 22;
    r.summary.add(report::labelElement("L_Total", "Total Geral:", 0, 2, 200, true));
    for (const auto& c : kColunas)
        r.summary.add(report::sumElement(c.campo, c.esquerda, 2, c.largura - kFolga, c.peso ? 4 : 0));

    r.pageFooter.height = 18;
    r.pageFooter.add(report::labelElement("Sistema", "KOVRA - Gestão Industrial", 0, 0, 300, false));
    r.pageFooter.add(report::labelElement("ppNomeUsuario1", "", 320, 0, 250, false)).name = "ppNomeUsuario1";
    r.pageFooter.add(report::printedAtElement("Emissão ", 600, 220));
    r.pageFooter.add(report::pageNumberElement("Página ", 900, 147, Qt::AlignRight));

    // Runs at print time, so the heading shows the company, period and reception the form holds at
    // that moment.
    r.beforePrint = [this](report::Report& rel) {
        if (auto* logo = rel.pageHeader.find("Logo")) {
            try {
                if (auto imagem = U_KOVRA::RetornaLogotipoEmpresa())
                    logo->image = *imagem;
            } catch (const std::exception&) { // a report without its logo still prints
            }
        }
        // The combo index doubles as the row number in Q_Empresa. This holds because FormShow adds
        // the entries in row order; sorting or filtering the combo would print another company's
        // name.
        const int i = cbEmpresa->currentIndex();
        const std::string razao = i >= 0 ? db::valueToString(Q_Empresa->valueAt(i, 1)) : std::string{};
        rel.pageHeader.find("pplblEmpresa")->text = QString::fromStdString("Empresa: " + razao);
        rel.pageHeader.find("pplblRecepcao")->text =
            "Recepção Física: " + edtRecepcao->text() + " - " + lblRecepcao->text();
        rel.pageHeader.find("lblPeriodo")->text = "Período: " + edtDataInicial->text() + " à " + edtDataFinal->text();
        rel.pageFooter.find("ppNomeUsuario1")->text = QString::fromStdString("Usuário: " + U_KOVRA::RetornaUsuario());
    };
}

} // namespace kovra::reception
