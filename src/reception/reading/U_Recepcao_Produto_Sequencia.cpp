/*
 * Asks the operator for the sequence, side and slaughter date of a traced piece. Pede runs the
 * dialog and returns the three values, or nothing if it was cancelled. On showing, the date is
 * preset from the last one used, else from the reception's traced items, else from the server's
 * clock. On closing, v_dataAbate keeps the date, so a second Pede on the same object starts from
 * it. An event filter on the fields handles Enter and checks the side.
 */
#include "reception/reading/U_Recepcao_Produto_Sequencia.h"

#include "common/U_KOVRA.h"
#include "platform/db/datetime.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

#include <cmath>

namespace kovra::reception {

namespace {

// Dates are day counts whose fraction is the time; the floor drops it, so 45000.75 and 45000 give
// the same day.
QDate toQDate(double dias)
{
    const auto p = db::decodeDateTime(db::DateTime{std::floor(dias)});
    return QDate(p.year, p.month, p.day);
}

double fromQDate(const QDate& d) { return db::encodeDate(d.year(), d.month(), d.day()); }

} // namespace

TF_Recepcao_Produto_Sequencia::TF_Recepcao_Produto_Sequencia(ReceptionContext& contexto, QWidget* parent)
    : QDialog(parent), ctx_(contexto)
{
    setObjectName("F_Recepcao_Produto_Sequencia");
    setWindowTitle("Rastreabilidade");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    setStyleSheet("QLineEdit, QDateEdit { background-color: #FFFFE1; }");
    QFont grande = font();
    grande.setPointSize(20);
    Edit_Sequencia = new QLineEdit(this);
    Edit_Sequencia->setObjectName("Edit_Sequencia");
    Edit_Banda = new QLineEdit("1", this);
    Edit_Banda->setObjectName("Edit_Banda");
    cxDataAbate = new QDateEdit(this);
    cxDataAbate->setObjectName("cxDataAbate");
    cxDataAbate->setDisplayFormat("dd/MM/yyyy");
    cxDataAbate->setCalendarPopup(true);
    auto* layout = new QFormLayout(this);
    // The casts give the three different widget types one common type, which the braced list
    // needs.
    for (QWidget* w : {static_cast<QWidget*>(Edit_Sequencia), static_cast<QWidget*>(Edit_Banda),
                       static_cast<QWidget*>(cxDataAbate)}) {
        w->setFont(grande);
        // The filter sees Enter and the loss of focus before the fields do.
        w->installEventFilter(this);
    }
    layout->addRow("Sequência", Edit_Sequencia);
    layout->addRow("Banda", Edit_Banda);
    layout->addRow("Data de Abate", cxDataAbate);
}

std::optional<SequenciaRastreada> TF_Recepcao_Produto_Sequencia::Pede()
{
    if (ui::execModal(*this) != QDialog::Accepted)
        return std::nullopt;
    SequenciaRastreada s;
    s.sequencia = Edit_Sequencia->text().trimmed().toStdString();
    s.banda = Edit_Banda->text().trimmed().toStdString();
    // The date is returned twice: as a whole day number and as the text displayed, in dd/MM/yyyy.
    s.dataAbate = db::DateTime{fromQDate(cxDataAbate->date())};
    s.dataTexto = cxDataAbate->text().toStdString();
    return s;
}

void TF_Recepcao_Produto_Sequencia::FormShow()
{
    // Zero means no date is known yet, so the query runs only until one has been found or kept
    // from an earlier closing.
    if (v_dataAbate == 0) {
        auto rs = ctx_.session->execute("SELECT /*PRG #315*/ MIN(DATA_ABATE) FROM KOVRA_PCP.RECEPCAO_ITEM_RASTREADO "
                                        "WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO",
                                        {{"ID_RECEPCAO_PRODUTO", ctx_.idRecepcao()}});
        // MIN without grouping returns one row even when no item matches, and its Null then
        // becomes 0.
        if (!rs.rows.empty())
            v_dataAbate = rs.rows[0][0].number().value_or(0);
    }
    // With nothing kept and nothing traced, today's date comes from the server and not from this
    // computer.
    const double dia = v_dataAbate != 0 ? v_dataAbate : U_KOVRA::RetornaDataHoraServidor().days;
    cxDataAbate->setDate(toQDate(dia));
    Edit_Sequencia->setFocus();
}

// Runs on cancel as well as on confirmation, so a date changed before cancelling is still the next
// one offered.
void TF_Recepcao_Produto_Sequencia::FormClose() { v_dataAbate = fromQDate(cxDataAbate->date()); }

// Blanks around the digit are ignored; anything but 1 or 2, empty included, is refused and sends
// the focus back.
bool TF_Recepcao_Produto_Sequencia::Edit_BandaExit()
{
    const QString banda = Edit_Banda->text().trimmed();
    if (banda == "1" || banda == "2")
        return true;
    ui::showError("Valor inválido! Informar 1 = 'A' ou 2 = 'B'.");
    Edit_Banda->setFocus();
    return false;
}

void TF_Recepcao_Produto_Sequencia::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the program's own show presets the fields; a restore from minimised would otherwise
    // reset the date being edited.
    if (!e->spontaneous())
        ui::guarded([this] { FormShow(); });
}

// Both accept() and reject() end here, which makes it the one place to keep the date.
void TF_Recepcao_Produto_Sequencia::done(int r)
{
    FormClose();
    QDialog::done(r);
}

bool TF_Recepcao_Produto_Sequencia::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the sequence moves on to the side. In the side field it accepts only if the
            // check passes, and in the date field it accepts directly.
            if (watched == Edit_Sequencia) {
                Edit_Banda->setFocus();
            } else if (watched != Edit_Banda || Edit_BandaExit()) {
                accept(); // the side is checked before the dialog closes on it
            }
            // Consumes the key, so QDialog does not handle the same Enter again.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == Edit_Banda && isVisible()) {
        // Only a move by Tab or mouse triggers the check. Focus lost because another window became
        // active, or moved by setFocus, has a different reason and raises no message.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason)
            Edit_BandaExit();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kovra::reception
