/*
 * Asks how many labels to print and runs the caller's weighing callback once per label, stopping
 * early when a run returns false. Each time the application shows the window, the company's
 * maximum is read again; it both prefills the quantity and caps it, with 0 standing for no cap.
 * The same quantity check runs when the field is left and again when printing starts, so printing
 * does not rely on the focus having moved. Printing itself does not close the window: the result
 * stays readable under the progress bar.
 */
#include "reception/boxes/U_Recepcao_Produto_Quantidade_Etiqueta.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include <QFormLayout>
#include <QShowEvent>
#include <cmath>

namespace kovra::reception {

// pesagem has to hold a callable, because the print loop calls it without testing it; detalhe may
// be empty, and its button then does nothing.
TF_Recepcao_Produto_Quantidade_Etiqueta::TF_Recepcao_Produto_Quantidade_Etiqueta(double codigoEmpresa,
                                                                                 std::function<bool()> pesagem,
                                                                                 std::function<void()> detalhe,
                                                                                 QWidget* parent)
    : forms::TFilter5(parent), codigoEmpresa_(codigoEmpresa), pesagem_(std::move(pesagem)), detalhe_(std::move(detalhe))
{
    setObjectName("F_Recepcao_Produto_Quantidade_Etiqueta");
    setWindowTitle("Informe a Quantidade de Etiquetas....");
    SpeedButton2->setText("&Imprimir");
    SpeedButton1->setText("&Cancela");
    SpeedButton3 = AddButton("SpeedButton3", "&Detalhe");
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    // Hidden pop-up items: Enter prints, Esc cancels.
    Imprimir1 = AddMenuItem(nullptr, "Imprimir1", "Imprimir", QKeySequence(Qt::Key_Return));
    Cancela1 = AddMenuItem(nullptr, "Cancela1", "Cancela", QKeySequence(Qt::Key_Escape));
    // setShortcuts replaces the key given to AddMenuItem, so Return is listed again next to Enter,
    // the keypad key.
    Imprimir1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Going through click() keeps the keys and the buttons on one path: a disabled button ignores
    // its shortcut too.
    connect(Imprimir1, &QAction::triggered, this, [this] { SpeedButton2->click(); });
    connect(Cancela1, &QAction::triggered, this, [this] { SpeedButton1->click(); });
    nedQtdEtq = new ::TNumEdit(ClientArea);
    nedQtdEtq->setObjectName("nedQtdEtq");
    nedQtdEtq->setDecimals(0);
    nedQtdEtq->setValue(1);
    auto* form = new QFormLayout;
    form->addRow("Quantidade", nedQtdEtq);
    ClientLayout->addLayout(form);
    Gauge1 = new QProgressBar(ClientArea);
    Gauge1->setValue(0);
    ClientLayout->addWidget(Gauge1);
    BarEtiquetas = new QLabel(ClientArea);
    BarEtiquetas->setObjectName("BarEtiquetas");
    ClientLayout->addWidget(BarEtiquetas);
    // The visibility test keeps a focus loss while the window is hidden or closing from raising a
    // warning.
    connect(nedQtdEtq, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            nedQtdEtqExit();
    });

    Q_Parametros = std::make_unique<db::Query>(db::Session::byAlias(db::kDataBase));
    Q_Parametros->setSqlText("SELECT /* 6447 */ P.QUANTIDADE_MAX_ETIQ_MULTIPLA\n"
                             "  FROM KOVRA_PCP.PARAMETROS P\n"
                             " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
}

TF_Recepcao_Produto_Quantidade_Etiqueta::~TF_Recepcao_Produto_Quantidade_Etiqueta() = default;

void TF_Recepcao_Produto_Quantidade_Etiqueta::showEvent(QShowEvent* e)
{
    forms::TFilter5::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would overwrite the quantity already typed.
    if (!e->spontaneous())
        FormShow();
}

// Gives 0 when the query is not open or the company has no row, which callers read as "no limit".
double TF_Recepcao_Produto_Quantidade_Etiqueta::maximo() const
{
    if (!Q_Parametros->active() || Q_Parametros->isEmpty())
        return 0;
    return Q_Parametros->fieldByName("QUANTIDADE_MAX_ETIQ_MULTIPLA").asFloat();
}

void TF_Recepcao_Produto_Quantidade_Etiqueta::FormShow()
{
    Gauge1->setValue(0);
    SpeedButton1->setEnabled(true);
    // The query is closed and reopened on each show, so a maximum changed in the meantime takes
    // effect; it then stays open because maximo() reads from it.
    Q_Parametros->close();
    Q_Parametros->paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa_);
    Q_Parametros->open();
    // With a maximum of 50 the field starts at 50. Without one it keeps its content: 1 on the
    // first show, later the last quantity entered.
    if (maximo() != 0)
        nedQtdEtq->setValue(maximo());
}

bool TF_Recepcao_Produto_Quantidade_Etiqueta::nedQtdEtqExit()
{
    // Rounding comes before the limits: 0.4 becomes 0 and is refused, while 0.5 becomes 1 and
    // passes.
    const double quantidade = std::round(nedQtdEtq->Value());
    if (quantidade < 1) {
        ui::showWarning("A quantidade de etiquetas deve ser de pelo menos 1!");
        nedQtdEtq->setFocus();
        return false;
    }
    if (maximo() != 0 && quantidade > maximo()) {
        ui::showWarning("A quantidade máxima de etiquetas múltiplas não pode exceder o valor de " +
                        db::formatFloat(maximo()) + "!\rEste parâmetro está definido na guia Etiquetas.");
        nedQtdEtq->setFocus();
        return false;
    }
    return true;
}

void TF_Recepcao_Produto_Quantidade_Etiqueta::SpeedButton2Click()
{
    if (!nedQtdEtqExit())
        return;
    // Rounded as in the check, so the number tested is the number printed.
    const int quantidade = static_cast<int>(std::round(nedQtdEtq->Value()));
    // No company maximum: a slip of the finger must not start hundreds of labels unasked.
    if (maximo() == 0 && quantidade > kConfirmaAcima &&
        ui::ask("Confirma a impressão de " + std::to_string(quantidade) + " etiquetas?") != ui::mrYes)
        return;
    Gauge1->setMaximum(quantidade);
    // The bar moves before each weighing. If the third of five fails, it stays at 3, two labels
    // have succeeded and are not undone, and the remaining two are not attempted.
    for (int i = 1; i <= quantidade; ++i) {
        Gauge1->setValue(i);
        if (!pesagem_()) {
            BarEtiquetas->setText("Falha ao gerar as etiquetas!");
            return;
        }
    }
    BarEtiquetas->setText("Etiquetas geradas com sucesso!");
}

void TF_Recepcao_Produto_Quantidade_Etiqueta::SpeedButton1Click() { forms::TFilter5::SpeedButton1Click(); }

void TF_Recepcao_Produto_Quantidade_Etiqueta::SpeedButton3Click()
{
    if (detalhe_)
        detalhe_();
}

} // namespace kovra::reception
