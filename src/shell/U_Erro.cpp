/*
 * Turns an error text into what the operator sees, in one of two ways chosen by whether the text
 * contains "CTB_ONLINE". An ordinary error is reworded by the database and shown in this window,
 * while the raw text is kept for the copy command. An accounting error instead runs a database
 * block that records the inconsistencies, lists them in a second window if there are any, and then
 * clears them. Both windows go through ShowModal, so one replaceable runner decides how they are
 * displayed.
 */
#include "shell/U_Erro.h"

#include "common/U_KOVRA.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

namespace kovra::shell {

TF_Erro* F_Erro = nullptr;

namespace {

// The runner sits in a function-local static, so it exists from the first call, whatever the order
// of static initialisation. An empty runner means plain exec().
TF_Erro::ModalRunner& modalRunner()
{
    static TF_Erro::ModalRunner runner;
    return runner;
}

void executaBloco(const std::vector<std::string>& linhas)
{
    // The block's lines are joined with nothing between them, as the package expects its text.
    std::string bloco;
    // With no separator added, the leading blanks of each line keep the words apart: "BEGIN" and "
    // KOVRA_FIS..." give "BEGIN  KOVRA_FIS...".
    for (const auto& l : linhas)
        bloco += l;
    db::Query q(U_KOVRA::kDataBase);
    q.setSql({bloco});
    q.execSql();
}

} // namespace

// Returns the runner that was in force so that a caller can put it back; passing an empty one
// restores exec().
TF_Erro::ModalRunner TF_Erro::setModalRunner(ModalRunner runner)
{
    auto previous = std::move(modalRunner());
    modalRunner() = std::move(runner);
    return previous;
}

int TF_Erro::ShowModal(QDialog& dialog)
{
    if (auto& r = modalRunner())
        return r(dialog);
    return dialog.exec();
}

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(520, 260);

    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memoPal = Memo1->palette();
    memoPal.setColor(QPalette::Text, QColor(0, 0, 128)); // navy
    memoPal.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPal);
    layout->addWidget(Memo1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    // The custom policy replaces the editor's built-in context menu. The requested point is
    // relative to the viewport, hence the mapping through it.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(Memo1->viewport()->mapToGlobal(p)); });
}

TF_Erro::~TF_Erro()
{
    // Destroying another instance must not clear the reference to the one that is registered.
    if (F_Erro == this)
        F_Erro = nullptr;
}

void TF_Erro::Translate(const std::exception& e) { Translate(std::string(e.what())); }

void TF_Erro::Translate(const std::string& message)
{
    if (message.find("CTB_ONLINE") == std::string::npos) {
        // An error raised while the window is open (a timer or device event runs inside its loop)
        // gets a plain error box: the error on screen and its technical copy stay as they are.
        if (aberta_) {
            ui::showError(message);
            return;
        }
        // Stored before the query runs, so the raw text is kept even when fetching the wording
        // fails.
        sMensagemTecnica = message;
        db::Query q(U_KOVRA::kDataBase);
        q.setSql({"select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"});
        q.paramByName("1").setAsString(message);
        q.open();
        Memo1->setPlainText(q.isEmpty() ? QString() : QString::fromStdString(q.fieldByName("mensagem").asString()));
        q.close();
        // Centres the window: its own half size is taken from the screen's centre. On a free area
        // of 1920x1040 at the origin, a 520x260 window gives (959,519) - (259,129) = (700,390).
        if (auto* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        aberta_ = true;
        // Resets the flag even if an exception leaves ShowModal; otherwise every later ordinary
        // error would get only the plain box.
        struct Fecha {
            bool& aberta;
            ~Fecha() { aberta = false; }
        } fecha{aberta_};
        ShowModal(*this);
        return;
    }

    // An error of the accounting check: the inconsistencies are recorded, listed when there are
    // any, and the table is emptied afterwards whatever happened in between.
    executaBloco({"BEGIN", "  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;", "END;"});
    struct Limpeza {
        // Destructors are noexcept by default, so without noexcept(false) a failed clean-up would
        // end the program instead of reaching the caller.
        ~Limpeza() noexcept(false)
        {
            // A clean-up failure is passed on only when no other exception is in flight. Throwing
            // a second one during unwinding would terminate the process, so the first error wins.
            const bool unwinding = std::uncaught_exceptions() > 0;
            try {
                executaBloco({"BEGIN", "  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;",
                              "  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;", "END;"});
            } catch (...) {
                if (!unwinding)
                    throw;
            }
        }
    } limpeza;
    // Declared after limpeza, so that when an exception unwinds the function the window and its
    // query are also destroyed before the table is emptied.
    std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela;
    janela = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    janela->Q_Inconsistencia->close();
    janela->Q_Inconsistencia->open();
    if (!janela->Q_Inconsistencia->isEmpty())
        ShowModal(*janela);
    janela.reset(); // released before the table is emptied
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QString TF_Erro::InformacoesTecnicas() const
{
    QStringList linhas;
    linhas << QStringLiteral("****** Mensagem Exibida ******") << Memo1->toPlainText() << QString()
           << QStringLiteral("****** Mensagem Técnica ******") << QString::fromStdString(sMensagemTecnica);
    return linhas.join(u'\n');
}

void TF_Erro::Copiarinformaestcnicas1Click() { QGuiApplication::clipboard()->setText(InformacoesTecnicas()); }

} // namespace kovra::shell
