/*
 * Connects the reception's engines to their Qt windows by registering the form services, the
 * default search and the scanned-box message.
 */
#include "reception/windows/reception_windows.h"

#include "forms/C_PesquisaGlobal5.h"
#include "forms/form_services.h"
#include "reception/reading/U_MensagemExpedicao.h"

#include <memory>

namespace kovra::reception {

void installReceptionWindows()
{
    forms::installFormServices();
    setPesquisaPadrao(PesquisaGlobal());
    setJanelaMensagemExpedicao(&MostraMensagemExpedicao);
}

Pesquisador PesquisaGlobal(QWidget* parent)
{
    return [parent](const PesquisaCabecalho& p) {
        // Looked up at each search, not when the function is made, so a shared window opened or
        // closed in between is noticed.
        forms::TF_PesquisaGlobal5* janela = forms::F_PesquisaGlobal5();
        // Declared outside the branch because a window made here must outlive the Open call below.
        std::unique_ptr<forms::TF_PesquisaGlobal5> local;
        if (!janela) {
            local = std::make_unique<forms::TF_PesquisaGlobal5>(parent);
            janela = local.get();
        }
        return janela->Open(p.sql, p.campoResultado, p.campoPadrao, p.operadorPadrao, forms::pgWordSearch, "",
                            p.parametros);
    };
}

} // namespace kovra::reception
