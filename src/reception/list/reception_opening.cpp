/*
 * Builds the reception's list window with its services and its detail-window factory, shows it
 * modally or not, and frees it. The factory, the services hook and the window references live in
 * function-local statics. The two Define functions therefore affect only windows made after them,
 * since Ex_F_Recepcao_Produto reads both settings when it constructs a window. A modal window is
 * deleted before that call returns; a non-modal one is listed until LiberaJanelasRecepcao deletes
 * it.
 */
#include "reception/list/reception_opening.h"

#include "common/U_KOVRA.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/widgets.h"
#include "reception/core/database_authenticator.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/list/U_Login.h"

#include <QPointer>

#include <cstdio>
#include <vector>

namespace kovra::reception {

namespace {

// A static inside a function is built at the first call, so code running during another file's
// static initialisation still finds it ready.
QPointer<TF_Recepcao_Produto>& referencia()
{
    static QPointer<TF_Recepcao_Produto> p;
    return p;
}

// The windows of non-modal calls, kept until LiberaJanelasRecepcao.
std::vector<QPointer<TF_Recepcao_Produto>>& abertas()
{
    static std::vector<QPointer<TF_Recepcao_Produto>> v;
    return v;
}

// The assembly's windows; the product detail window asks the supervisor's login (TF_Login, its
// user field locked on the session's user) when Manual is chosen.
std::unique_ptr<forms::TF_DetailGrid5> AbreJanelaComLogin(const std::string& tipo, ReceptionContext& contexto,
                                                          ReceptionServices& servicos, QWidget* dono)
{
    std::unique_ptr<forms::TF_DetailGrid5> janela = AbreJanelaRecepcao(tipo, contexto, servicos, dono);
    if (auto* detalhe = dynamic_cast<TF_Recepcao_Produto_Detalhe*>(janela.get())) {
        std::shared_ptr<Authenticator> autenticador = servicos.authenticator;
        // The lambda is stored in the window it points to, so the raw pointer lives as long as the
        // lambda does; the shared_ptr copy keeps the authenticator alive for it.
        detalhe->PedeLoginSupervisor = [detalhe, autenticador] {
            if (!autenticador)
                return int(ui::mrCancel);
            TF_Login login(*autenticador, detalhe);
            return login.Confirma() ? int(ui::mrOk) : int(ui::mrCancel);
        };
    }
    return janela;
}

DetailWindowFactory& fabrica()
{
    static DetailWindowFactory f = AbreJanelaComLogin;
    return f;
}

std::function<void(ReceptionServices&)>& ajuste()
{
    static std::function<void(ReceptionServices&)> a;
    return a;
}

} // namespace

TF_Recepcao_Produto* F_Recepcao_Produto() { return referencia().data(); }

void DefineFabricaJanelaDetalhe(DetailWindowFactory f) { fabrica() = std::move(f); }
const DetailWindowFactory& FabricaJanelaDetalhe() { return fabrica(); }

void DefineAjusteServicos(std::function<void(ReceptionServices&)> a) { ajuste() = std::move(a); }

ReceptionServices ServicosPadrao()
{
    ReceptionServices s;
    s.scheduler = std::make_shared<QtScheduler>();
    s.authenticator = std::make_shared<DatabaseAuthenticator>();
    s.labels = std::make_shared<EngineLabelRequester>(); // the library's label runner
    // The hook runs last, so it can replace the three defaults as well as fill other services. An
    // empty std::function would throw when called, hence the test.
    if (ajuste())
        ajuste()(s);
    return s;
}

void Ex_F_Recepcao_Produto(bool modal, const std::function<bool()>& relogioConfere)
{
    auto* janela = new TF_Recepcao_Produto(ServicosPadrao(), FabricaJanelaDetalhe());
    QPointer<TF_Recepcao_Produto> guarda(janela);
    referencia() = janela; // a QPointer: it clears itself whenever the window goes
    if (modal) {
        // Deletes the window on every way out of the modal branch, an exception from the clock
        // check or from the window included. If the window has already gone, the QPointer gives
        // null and the delete does nothing.
        struct Libera {
            QPointer<TF_Recepcao_Produto>& janela;
            ~Libera() { delete janela.data(); }
        } libera{guarda};
        // The only call of relogioConfere, so a non-modal opening may pass an empty function.
        if (!relogioConfere()) {
            ui::showWarning(kMsgRelogioDivergente);
            return;
        }
        ui::execModal(*janela);
        return;
    }
    abertas().push_back(guarda);
    janela->show();
}

void LiberaJanelasRecepcao()
{
    // The list is moved out first, so a destructor that reached abertas() would not change the
    // vector being walked. The clear puts the moved-from vector into a known empty state.
    auto janelas = std::move(abertas());
    abertas().clear();
    for (auto& j : janelas)
        delete j.data();
}

} // namespace kovra::reception
