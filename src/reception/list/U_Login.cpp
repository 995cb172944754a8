/*
 * Asks for a user's password in a modal dialog and leaves the outcome in public fields for the
 * caller to read. Confirma locks the user field and runs the dialog; showing it resets MrResult
 * and fills in the session's user. Enter, Esc, the pop-up items and the base form's button hooks
 * all end in B_OkClick or B_CancelClick. A match closes the dialog, while a refusal leaves it open
 * for another try.
 */
#include "reception/list/U_Login.h"

#include "common/U_KOVRA.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QShowEvent>

namespace kovra::reception {

TF_Login::TF_Login(Authenticator& autenticador, QWidget* parent) : forms::TFilter5(parent), autenticador_(autenticador)
{
    setObjectName("F_Login");
    setWindowTitle("Login");
    auto* grade = new QGridLayout;
    Label1 = new QLabel(QString::fromUtf8("Digite o nome e a Senha do Usuário"), ClientArea);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(QString::fromUtf8("Usuário"), ClientArea);
    Label2->setObjectName("Label2");
    Label3 = new QLabel("Senha", ClientArea);
    Label3->setObjectName("Label3");
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(ClientArea);
    Edit2->setObjectName("Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    grade->addWidget(Label1, 0, 0, 1, 2);
    grade->addWidget(Label2, 1, 0);
    grade->addWidget(Edit1, 1, 1);
    grade->addWidget(Label3, 2, 0);
    grade->addWidget(Edit2, 2, 1);
    ClientLayout->addLayout(grade);

    PopupMenu1 = AddPopupMenu("PopupMenu1");
    Ok1 = AddMenuItem(PopupMenu1, "Ok1", "&Ok", QKeySequence(Qt::Key_Return));
    Cancel1 = AddMenuItem(PopupMenu1, "Cancel1", "&Cancel", QKeySequence(Qt::Key_Escape));
    ui::connectGuarded(Ok1, &QAction::triggered, this, [this](bool) { B_OkClick(); });
    ui::connectGuarded(Cancel1, &QAction::triggered, this, [this](bool) { B_CancelClick(); });
}

bool TF_Login::eventFilter(QObject* watched, QEvent* event)
{
    // Enter anywhere in the dialog confirms (FormKeyDown), instead of moving to the next field.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ui::guarded([this] { B_OkClick(); });
            return true;
        }
    }
    return forms::TFilter5::eventFilter(watched, event);
}

void TF_Login::showEvent(QShowEvent* e)
{
    forms::TFilter5::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window. Running FormShow then would reset a dialog already in use.
    if (e->spontaneous())
        return;
    ui::guarded([this] {
        FormShow();
        FormActivate();
    });
}

void TF_Login::FormShow() { MrResult = 0; }

void TF_Login::FormActivate()
{
    Edit1->setText(QString::fromStdString(U_KOVRA::RetornaUsuario()));
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_Login::B_OkClick()
{
    // Only the name is trimmed: " ana " is checked as "ana", while blanks in the password count.
    const std::string usuario = Edit1->text().trimmed().toStdString();
    if (autenticador_.confirma(usuario, Edit2->text().toStdString())) {
        MrResult = ui::mrYes;
        conectou = true;
        current_user = usuario;
        db::Query q;
        q.setSql({"SELECT user_id id FROM all_users", "WHERE  username = :usuario"});
        q.paramByName("usuario").setAsString(current_user);
        q.open();
        // A name without a row in all_users is still confirmed, with id 0.
        codigo_user = q.isEmpty() ? 0 : static_cast<int>(q.fields()[0]->asInteger());
        done(QDialog::Accepted);
        return;
    }
    // The dialog stays open with no user recorded as confirmed, and the focus returns to the
    // password.
    MrResult = ui::mrNo;
    conectou = false;
    current_user.clear();
    ui::showError(kMsgSenhaNaoCombina);
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TF_Login::B_CancelClick()
{
    MrResult = ui::mrCancel;
    conectou = false;
    done(QDialog::Rejected);
}

bool TF_Login::Confirma()
{
    Edit1->setEnabled(false);
    ui::execModal(*this);
    return conectou;
}

} // namespace kovra::reception
