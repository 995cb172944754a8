/*
 * Lets the operator mark GRF packages and send their files to the label printer, beside a tab that
 * lists the layouts in question. The layouts arrive as ids under key 99 of KOVRA.CLAUSULA_IN,
 * which must be filled before the form is shown; packages they use start marked. Marks live in the
 * SELECIONADO field of the package query. Confirming copies the marked ids to key 1, opens the
 * file query that reads that key and hands it, with the configured port, to the sending form.
 */
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"

#include "common/U_KOVRA.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF_Enviar.h"
#include "devices/grf/U_PortaImpressao.h"
#include "platform/db/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovra::devices {

// Only builds the queries, widgets and handlers. No query is opened here, because the layout
// queries depend on key 99 as it stands when the form is shown.
TF_ImpressaoEtiquetaInternaGRF::TF_ImpressaoEtiquetaInternaGRF(QWidget* parent)
    : TF_Single_Form5(parent), DS_Grf(nullptr, &Q_Grf), DS_Layout(nullptr, &Q_Layout)
{
    setObjectName("F_ImpressaoEtiquetaInternaGRF");
    setWindowTitle(QStringLiteral("Selecionar Pacotes GRF"));
    btnConfirmar = AddButton("btnConfirmar", "&Arquivos", QStringLiteral("Envia .GRF para a Impressora"));
    btnPorta = AddButton("btnPorta", "&Porta", QStringLiteral("Porta Impressora"));
    // The tool bar reads "&Arquivos", "&Porta", "&Sair".
    if (auto* barra = qobject_cast<QBoxLayout*>(B_Sair->parentWidget()->layout())) {
        // The index of btnPorta is taken after B_Sair has been removed, since removal can shift
        // it. With B_Sair first and btnPorta third, btnPorta moves to index 1 and B_Sair goes in
        // at 2.
        barra->removeWidget(B_Sair);
        barra->insertWidget(barra->indexOf(btnPorta) + 1, B_Sair);
    }

    // SELECIONADO is a constant 0 in the select, not a table column. Cached updates let a posted
    // mark stay in memory instead of being written to the package table.
    Q_Grf.cachedUpdates = true;
    Q_Grf.setSql({"SELECT 0 SELECIONADO, P.*", "  FROM KOVRA_PCP.PACOTE_GRF P", " ORDER BY P.ID_PACOTE_GRF"});
    Q_Grf.defineField("SELECIONADO", db::FieldType::Integer);
    Q_GrfItem.cachedUpdates = true;
    // Files start with mark 1, unlike packages. lpad stretches one blank to 254 characters, which
    // gives the computed STATUS column its width.
    Q_GrfItem.setSql({"SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, lpad(' ', 254) status,",
                      "       P.DESCRICAO DESCRICAO_PACOTE", "  FROM KOVRA_PCP.ARQUIVOS_GRF G",
                      "  JOIN KOVRA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF",
                      " WHERE G.ID_PACOTE_GRF IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 1)",
                      " ORDER BY G.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF"});
    Q_GrfItem.defineField("SELECIONADO", db::FieldType::Integer);
    Q_GrfItem.defineField("STATUS", db::FieldType::String);
    // Key 99 holds layout ids and key 1 package ids, so both lists can exist side by side in the
    // same table.
    Q_ExpGRF.setSql({"SELECT ID_PACOTE_GRF", "  FROM KOVRA_VEN.LAYOUT_EXP_GRF",
                     " WHERE ID_LAYOUT_EXP IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 99)",
                     " ORDER BY ID_PACOTE_GRF"});
    Q_Layout.setSql({"SELECT ID_LAYOUT_EXP, DESCRICAO", "  FROM KOVRA_VEN.LAYOUT_EXP",
                     " WHERE ID_LAYOUT_EXP IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 99)",
                     " ORDER BY ID_LAYOUT_EXP"});

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setObjectName("PageControl1");
    tsPacotes = new QWidget;
    tsPacotes->setObjectName("tsPacotes");
    auto* pacotes = new QVBoxLayout(tsPacotes);
    gridPacotes = new ui::TDBGrid(tsPacotes);
    gridPacotes->setObjectName("gridPacotes");
    gridPacotes->setDataSource(&DS_Grf);
    // This is a plain callback, not a signal, so it is wrapped in ui::guarded by hand; the buttons
    // below use connectGuarded.
    gridPacotes->OnDblClick = [this](ui::TDBGrid&) { ui::guarded([this] { InverteMarcaAtual(); }); };
    pacotes->addWidget(gridPacotes);
    auto* botoes = new QHBoxLayout;
    btnSelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), tsPacotes);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), tsPacotes);
    btnInverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"), tsPacotes);
    for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao})
        botoes->addWidget(b);
    botoes->addStretch();
    pacotes->addLayout(botoes);
    PageControl1->addTab(tsPacotes, QStringLiteral("Pacotes"));
    tsLayouts = new QWidget;
    tsLayouts->setObjectName("tsLayouts");
    auto* layouts = new QVBoxLayout(tsLayouts);
    gridLayouts = new ui::TDBGrid(tsLayouts);
    gridLayouts->setObjectName("gridLayouts");
    gridLayouts->setDataSource(&DS_Layout);
    layouts->addWidget(gridLayouts);
    PageControl1->addTab(tsLayouts, QStringLiteral("Layouts Utilizados"));
    ClientLayout->addWidget(PageControl1);
    resize(640, 420);

    ui::connectGuarded(btnConfirmar, &QToolButton::clicked, this, [this](bool) { btnConfirmarClick(); });
    ui::connectGuarded(btnPorta, &QToolButton::clicked, this, [this](bool) { btnPortaClick(); });
    ui::connectGuarded(btnSelecionarTodos, &QPushButton::clicked, this, [this](bool) { btnSelecionarTodosClick(); });
    ui::connectGuarded(btnDesmarcarTodos, &QPushButton::clicked, this, [this](bool) { btnDesmarcarTodosClick(); });
    ui::connectGuarded(btnInverterSelecao, &QPushButton::clicked, this, [this](bool) { btnInverterSelecaoClick(); });
}

TF_ImpressaoEtiquetaInternaGRF::~TF_ImpressaoEtiquetaInternaGRF() = default;

// Reopening the queries makes each showing start from fresh data: all marks return to 0 before the
// layouts' packages are marked.
void TF_ImpressaoEtiquetaInternaGRF::FormShow()
{
    TF_Single_Form5::FormShow();
    Q_Grf.close();
    Q_Grf.open();
    Q_Layout.close();
    Q_Layout.open();
    // These fields are not defined in the constructor, so their labels are set once the queries
    // are open.
    Q_Grf.fieldByName("ID_PACOTE_GRF").displayLabel = "Código Pacote";
    Q_Grf.fieldByName("DESCRICAO").displayLabel = "Descrição Pacote";
    Q_Layout.fieldByName("ID_LAYOUT_EXP").displayLabel = "Código";
    Q_Layout.fieldByName("DESCRICAO").displayLabel = "Descrição";
    btnConfirmar->setEnabled(!Q_Grf.isEmpty());

    // Packages that at least one of the caller's layouts uses start selected.
    Q_ExpGRF.close();
    Q_ExpGRF.open();
    while (!Q_ExpGRF.eof()) {
        // A package missing from the list is skipped. One used by several layouts comes up several
        // times, and setting 1 again changes nothing.
        if (Q_Grf.locate("ID_PACOTE_GRF", Q_ExpGRF.fieldByName("ID_PACOTE_GRF").value())) {
            Q_Grf.edit();
            Q_Grf.fieldByName("SELECIONADO").setAsInteger(1);
            Q_Grf.post();
        }
        Q_ExpGRF.next();
    }
    Q_ExpGRF.close();
    // The searches above move the current record, so the grid is put back on its first row.
    if (!Q_Grf.isEmpty())
        Q_Grf.first();
    PageControl1->setCurrentWidget(tsPacotes);
}

// Shared by the three selection buttons: novaMarca receives a row's present mark and returns the
// new one. Does nothing while the query is closed or empty.
void TF_ImpressaoEtiquetaInternaGRF::marcaTodos(const std::function<int(int)>& novaMarca)
{
    if (!Q_Grf.active() || Q_Grf.isEmpty())
        return;
    // The walk moves the grid's current record; the bookmark brings the operator back to the same
    // row.
    const db::Bookmark atual = Q_Grf.bookmark();
    Q_Grf.first();
    while (!Q_Grf.eof()) {
        auto& marca = Q_Grf.fieldByName("SELECIONADO");
        const int nova = novaMarca(static_cast<int>(marca.asInteger()));
        // Rows that already have the wanted mark are not edited or posted.
        if (nova != marca.asInteger()) {
            Q_Grf.edit();
            marca.setAsInteger(nova);
            Q_Grf.post();
        }
        Q_Grf.next();
    }
    Q_Grf.gotoBookmark(atual);
}

void TF_ImpressaoEtiquetaInternaGRF::btnSelecionarTodosClick()
{
    marcaTodos([](int) { return 1; });
}
void TF_ImpressaoEtiquetaInternaGRF::btnDesmarcarTodosClick()
{
    marcaTodos([](int) { return 0; });
}
void TF_ImpressaoEtiquetaInternaGRF::btnInverterSelecaoClick()
{
    // Any mark other than 0 counts as selected and becomes 0.
    marcaTodos([](int m) { return m == 0 ? 1 : 0; });
}

void TF_ImpressaoEtiquetaInternaGRF::InverteMarcaAtual() { InverteMarca(Q_Grf); }

void TF_ImpressaoEtiquetaInternaGRF::btnPortaClick()
{
    // No port is taken from the dialog here; confirming reads the configured one afresh through
    // LePortaImpressao.
    TF_PortaImpressao janela(this);
    ui::execModal(janela);
}

void TF_ImpressaoEtiquetaInternaGRF::B_SairClick()
{
    // The layout list is emptied before the base class handles the exit.
    U_KOVRA::LimpaClausulaIn(99);
    TF_Single_Form5::B_SairClick();
}

void TF_ImpressaoEtiquetaInternaGRF::btnConfirmarClick()
{
    // Ids from an earlier confirmation must go first. If 3 and 5 were sent before and only 5 is
    // marked now, a leftover 3 would bring its files along again.
    U_KOVRA::LimpaClausulaIn(1);
    const auto porta = LePortaImpressao();
    if (!porta) {
        ui::showError("A porta de impressão não foi selecionada!");
        // The operator has already seen the message; the exception just ends the click before
        // anything is sent.
        throw SilentAbort();
    }
    const db::Bookmark atual = Q_Grf.bookmark();
    Q_Grf.first();
    while (!Q_Grf.eof()) {
        if (Q_Grf.fieldByName("SELECIONADO").asInteger() == 1)
            U_KOVRA::InsereClausulaIn(1, Q_Grf.fieldByName("ID_PACOTE_GRF").value());
        Q_Grf.next();
    }
    Q_Grf.gotoBookmark(atual);
    Q_GrfItem.close();
    // Must come after the inserts, because the query picks up the ids under key 1 when it opens.
    Q_GrfItem.open();
    // One check covers two cases: no package marked, or marked packages that contain no files.
    if (Q_GrfItem.isEmpty()) {
        ui::showWarning("É Necessário selecionar ao menos um pacote com arquivo!");
        throw SilentAbort();
    }
    TF_ImpressaoEtiquetaInternaGRF_Enviar envio(this, Q_GrfItem);
    // The port is set before the modal run starts. The sending form works with this form's own
    // file query, so that query must stay open until execModal returns.
    envio.sPorta = *porta;
    ui::execModal(envio);
}

} // namespace kovra::devices
