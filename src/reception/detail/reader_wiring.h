#pragma once
// The detail window's reads: the box reader over the item writer and the writer's box checks, fed
// by the window's reader frames and typed codes.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/reading/box_reader.h"
#include "reception/writing/box_checks.h"

#include <QObject>

class QLineEdit;

#include <functional>
#include <memory>
#include <optional>

namespace kovra::reception {

class TF_Recepcao_Produto_Detalhe;

// The header as the detail window stores it before a box: saved (TF_DetailGrid5.Grava) and put
// back into edit state.
std::function<void()> GravaCabecalhoDaJanela(TF_Recepcao_Produto_Detalhe& janela);
// The traced-piece dialog of the window: made once, owned by the window (it keeps the slaughter date
// between uses), shown modally at each traced read.
std::function<std::optional<SequenciaRastreada>()> DialogoSequenciaDaJanela(TF_Recepcao_Produto_Detalhe& janela,
                                                                            ReceptionContext& contexto);
// The detail window's supplier-label routine: each label read through the supplier reader over the
// item writer's supplier profile, with the window's fields and dialog; written items refresh the
// window. The result is the routine's (true: written, or nothing to read).
std::function<bool(const std::string&)>
LeitorFornecedorDaJanela(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos);

// What the operator typed in the window that a read takes: validity and slaughter dates and lot of
// the weighing panel, pieces, S.I.F, and whether the provenance is shown. Typed dates that are not
// dates count as empty.
void LeCamposDigitados(const TF_Recepcao_Produto_Detalhe& janela, JanelaLeitura& campos);
// A date typed as "dd/mm/yyyy" (its day; 0 when empty or not a date).
double DiaDigitado(const QLineEdit* edit);

// The window's box reads, connected when made: each frame is read by a box reader that writes
// through the item writer; written boxes count and refresh the window's items. A transfer box that
// waits for its weighing goes to `estagia` (the weighing panel's confirmation). A keyboard reader's
// code, typed or scanned into edtCodBar, goes the same way when Enter is pressed or the edit is
// left; a code given as text (ProcessaCodigoBarras) too.
class ReaderWiring : public QObject {
public:
    ReaderWiring(TF_Recepcao_Produto_Detalhe& janela, ReceptionContext& contexto, ReceptionServices& servicos,
                 std::function<void(const ItemRecepcao&)> estagia = {});
    ~ReaderWiring() override;

    BoxReader& leitor() { return *leitor_; }

private:
    std::shared_ptr<BoxReader> leitor_;
};

} // namespace kovra::reception
