#pragma once
// The traceability dialog of a traced piece: slaughter sequence, side (1 = A, 2 = B) and slaughter
// date. Created once by the detail window and reused: the slaughter date stays between uses and
// starts at the earliest slaughter date of the reception's traced pieces, else today.
#include "reception/core/reception_context.h"
#include "reception/reading/box_reader.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>

#include <optional>

namespace kovra::reception {

class TF_Recepcao_Produto_Sequencia : public QDialog {
    Q_OBJECT
public:
    explicit TF_Recepcao_Produto_Sequencia(ReceptionContext& contexto, QWidget* parent = nullptr);

    QLineEdit* Edit_Sequencia;
    QLineEdit* Edit_Banda;
    QDateEdit* cxDataAbate;
    double v_dataAbate = 0; // the slaughter date kept between uses (0: none yet)

    // Shows the dialog modally; the fields when the operator confirmed, nothing when cancelled.
    std::optional<SequenciaRastreada> Pede();

    void FormShow();
    void FormClose();
    // Leaving the side: only 1 or 2 (false after the message, the focus back in the field).
    bool Edit_BandaExit();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReceptionContext& ctx_;
};

} // namespace kovra::reception
