#pragma once
// The error window: every unhandled error of a window event ends here. It shows the operator's
// wording of the raw error text (kovra.pkg_erro.mensagem_erro) and keeps the raw text as technical
// information that the operator can copy. An error of the accounting check ("CTB_ONLINE") lists
// the accounting inconsistencies instead.
#include <QDialog>

#include <exception>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kovra::shell {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    // The handler of unhandled errors (installed by DBSync as the guard's error handler).
    void Translate(const std::exception& e);
    void Translate(const std::string& message);

    // Closes the window with the OK result (SpeedButton1 and Fechar1).
    void SpeedButton1Click();
    // Copies the technical information to the clipboard.
    void Copiarinformaestcnicas1Click();
    // The five lines that the copy puts on the clipboard.
    QString InformacoesTecnicas() const;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    std::string sMensagemTecnica; // raw message of the last error shown

    // How a window is shown modally (exec by default); tests put their own here.
    using ModalRunner = std::function<int(QDialog&)>;
    static ModalRunner setModalRunner(ModalRunner runner);
    static int ShowModal(QDialog& dialog);

private:
    bool aberta_ = false; // shown modally right now
};

// The module-level reference (set while the window lives).
extern TF_Erro* F_Erro;

} // namespace kovra::shell
