#pragma once
// The plain window (TF_Single_Form5) and the OK/Cancel dialog (TFilter5), on the design-only
// ancestor TF_Global_Form5 (white tool-bar strip across the top), and the keyboard rules shared by
// every base window: Enter moves to the next field, Esc leaves.
#include "platform/ui/widgets.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <string>

namespace kovra::forms {

// Name of the last framework window shown (set by the plain and browse windows).
std::string& NomeFormularioAtivo();

// Kinds of window for the Enter rule.
enum class TipoJanela { Simples, Browse, Filtro };

// The Enter rule: what a window does with Enter for its active control. Returns true when the
// key is consumed (the control does not see it).
bool RegraEnter(QWidget* janela, TipoJanela tipo);
// A control that handles Enter itself (a barcode edit, a field whose Enter runs an action): the
// control receives Enter before the window's rule. With EnterDepois::Nada the rule then does
// nothing (the control's own handling decides where the focus goes); with EnterDepois::Regra the
// rule runs afterwards as for any control (a key-down handler that only notes the key).
enum class EnterDepois { Nada, Regra };
void TrataEnter(QWidget* controle, EnterDepois depois = EnterDepois::Nada);
// Moves the focus to the next control in tab order inside the window (the Tab move).
void FocaProximoControle(QWidget* janela);

// Leaves the active control of the window so that its text reaches its field and its exit handler
// runs once; an error of the handler propagates (a failed validation stops what called it, and the
// control gets the focus back). With devolveFoco the control gets the focus back afterwards when
// it can take it; without, the window is left with no active control.
void ExecutaOnExit(QWidget* janela, bool devolveFoco = true);

// White tool-bar strip with its buttons; descendants put their controls into ClientArea.
class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr, int alturaBotao = 26, int larguraBotao = 70);
    ~TF_Global_Form5() override;

    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Bevel_Panel;
    QWidget* ClientArea;
    QVBoxLayout* ClientLayout;

    ui::TSpeedButton* AddButton(const QString& name, const QString& caption, const QString& hint = {});
    void AddSeparator(const QString& name);
    // The window's own pop-up menu (shown on a right click anywhere in the window).
    QMenu* AddPopupMenu(const QString& name);
    // A menu item of the window (its shortcut works anywhere in the window) that clicks a button.
    ui::TMenuItem* AddMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key);

    // Keyboard preview: Enter by the rule of the window's kind.
    TipoJanela tipoJanela = TipoJanela::Simples;

    // Picture, style and width of a tool-bar button from its caption (AddButton does it, and the
    // first showing again for captions set afterwards).
    void AjustaBotao(ui::TSpeedButton* b);
    void AjustaBotoes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // Esc goes to the window's menu item for Esc (exit), if it has one, never to the dialog's reject.
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    QMenu* popupMenu_ = nullptr;

private:
    QHBoxLayout* toolLayout_;
    int alturaBotao_;
    int larguraBotao_;
    bool entregandoEnter_ = false; // Enter is being handed to a control that sees it first
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    ui::TSpeedButton* B_Sair;
    QMenu* PopupMenu3;
    ui::TMenuItem* Sair1;

    // Handlers; a descendant's own handler calls these first.
    virtual void FormShow();
    virtual void B_SairClick();
    void Sair1Click();

protected:
    void showEvent(QShowEvent* e) override;
};

class TFilter5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    ui::TSpeedButton* SpeedButton2; // &OK
    ui::TSpeedButton* SpeedButton1; // &Cancela

    virtual void SpeedButton2Click();
    virtual void SpeedButton1Click();
};

} // namespace kovra::forms
