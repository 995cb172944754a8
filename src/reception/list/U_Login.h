#pragma once
// TF_Login: the password confirmation of the current database user before a protected change of
// a reception. The database decides through the Authenticator (a logon on a connection of its
// own, closed at once); the dialog only reports the result to whoever showed it. The password is
// sent exactly as typed.
#include "forms/C_Single_Form5.h"
#include "reception/core/reception_services.h"

#include <QLabel>
#include <QLineEdit>

#include <string>

namespace kovra::reception {

inline constexpr const char* kMsgSenhaNaoCombina = "Senha e usuário não combinam !";

class TF_Login : public forms::TFilter5 {
    Q_OBJECT
public:
    TF_Login(Authenticator& autenticador, QWidget* parent = nullptr);

    QLabel* Label1;   // "Digite o nome e a Senha do Usuário"
    QLabel* Label2;   // "Usuário"
    QLabel* Label3;   // "Senha"
    QLineEdit* Edit1; // user name (the caller may lock it)
    QLineEdit* Edit2; // password, shown as "*", kept as typed
    QMenu* PopupMenu1;
    ui::TMenuItem* Ok1;     // Enter
    ui::TMenuItem* Cancel1; // Esc

    // The last confirmation: conectou, the confirmed user and its database id; MrResult 0 while
    // shown, 6 confirmed, 7 refused, 2 cancelled.
    bool conectou = false;
    std::string current_user;
    int codigo_user = 0;
    int MrResult = 0;

    void FormShow();
    void FormActivate();
    void B_OkClick();
    void B_CancelClick();

    // Shows the dialog modally with the user field locked on the session's user and returns
    // whether the password was confirmed.
    bool Confirma();

    void SpeedButton2Click() override { B_OkClick(); }
    void SpeedButton1Click() override { B_CancelClick(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Authenticator& autenticador_;
};

} // namespace kovra::reception
