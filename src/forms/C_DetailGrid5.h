#pragma once
// TF_DetailGrid5: the modal editor of the current record of a browse window's query. It edits the
// row in place through data-aware controls and saves it with cached updates in one transaction of
// its own; a denied update right turns it read-only for that showing.
#include "forms/C_Single_Form5.h"
#include "platform/db/query.h"
#include "platform/ui/dbcontrols.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kovra::forms {

// The user's rights, read in one statement from the package functions (true = denied).
struct Direitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
inline constexpr const char* kSqlDireitos =
    "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL";
Direitos LeDireitos(const std::string& alias = db::kDataBase);

// Saves the query's current record: post, apply the cached updates, OnCommit(0) and commit, in a
// transaction that commits only what it started (a savepoint inside a transaction that is already
// open). On an error everything it did is rolled back, the record goes back to edit state and the
// error propagates; the cached updates are forgotten only after the commit.
void GravaRegistro(db::Query& tabela, const std::function<void(std::uint8_t)>& onCommit);
// Deletes the current record the same way (OnCommit(1)); on an error the deleted row comes back.
void ExcluiRegistroTabela(db::Query& tabela, const std::function<void(std::uint8_t)>& onCommit);

struct TSavedObject {
    QPointer<QObject> SavedObject;
    std::string SavedClass;
    bool Enabled = true;
    bool ReadOnly = false;
    std::function<void(QObject*)> OnShow;
};

class TF_DetailGrid5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TSpeedButton* B_Sair;
    QMenu* PopupMenu1;
    ui::TMenuItem* Novo1;
    ui::TMenuItem* Grava1;
    ui::TMenuItem* Sair1;
    QMenu* PopupMenu2;
    ui::TMenuItem* Adiciona1;
    ui::TMenuItem* Modifica1;
    ui::TMenuItem* Exclui1;

    db::Query* MainTable = nullptr;  // the browse window's query (not owned)
    QPointer<QWidget> FirstTabField; // focused when the window is shown
    std::function<void(std::uint8_t)> OnCommit = [](std::uint8_t) {};
    std::function<void()> OnCancel = [] {};
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The window's show handler (FormShow unless a read-only showing detached it).
    std::function<void(QObject*)> OnShow;

    // Entry operations.
    void NovoRegistro(db::Query& MTable);
    void AlteraRegistro(db::Query& MTable);
    void ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::Query& MTable);

    // Operations for descendants.
    void Novo();
    void Altera();
    void Grava(); // writes what the controls still hold to the record first
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(ui::TDBGrid& grid, int column);

    // Handlers; a descendant's own handler calls these first.
    virtual void FormShow();
    void FormActivate();
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();

    // Saved control states of the read-only mode (entry 0: the detached show handler).
    const std::vector<TSavedObject>& SavedObjects() const { return savedObjects_; }
    bool ReadOnlyPending() const { return SaveObjectsNow; }

protected:
    // Shows the window modally (tests install a modal runner).
    virtual int ExibeModal();
    // True when what is stored now forbids writing the record the window holds (changed elsewhere
    // since it was read): closing the window then offers only to discard the changes.
    virtual bool SomenteDescartar() { return false; }
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    // Texts typed into the controls bound to MainTable and not yet written reach the record.
    void AtualizaRegistro();
    void LeDireitosDoUsuario();
    void RestauraObjetos();
    void CancelaSeEditando();
    bool FormCloseQuery();

    std::vector<TSavedObject> savedObjects_;
    bool SaveObjectsNow = false;
};

} // namespace kovra::forms
