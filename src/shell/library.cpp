#include "shell/library.h"

#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"

#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/list/reception_opening.h"
#include "shell/DataModule_Library.h"
#include "shell/U_Erro.h"

#include <QApplication>
#include <QPointer>

#include <cctype>
#include <cmath>
#include <memory>

namespace kovra::shell {

namespace {

// One load-time object: how it is made and how its module-level reference is cleared.
struct ObjetoCarga {
    const char* nome;
    std::function<QObject*(const QString& hostFolder)> cria;
    std::function<void()> limpaReferencia;
    QPointer<QObject> objeto;
};

// An entry of the table: the object is made by make(hostFolder) and held in referencia.
template <class T, class Make>
ObjetoCarga objeto(const char* nome, T*& referencia, Make make)
{
    return {nome,
            [&referencia, make](const QString& hostFolder) -> QObject* { return referencia = make(hostFolder); },
            [&referencia] { referencia = nullptr; },
            {}};
}

template <class T>
ObjetoCarga objeto(const char* nome, T*& referencia)
{
    return objeto(nome, referencia, [](const QString&) { return new T(); });
}

std::vector<ObjetoCarga>& objetos()
{
    static std::vector<ObjetoCarga> list{
        objeto("F_PesquisaGlobal", forms::F_PesquisaGlobal()),
        objeto("F_PesquisaGlobal2", forms::F_PesquisaGlobal2()),
        objeto("F_PesquisaGlobal5", forms::F_PesquisaGlobal5()),
        objeto("F_PesquisaGlobalXE", forms::F_PesquisaGlobalXE()),
        objeto("F_Erro", F_Erro),
        objeto("DataModule_Library", DataModule_Library,
               [](const QString& hostFolder) { return new TDataModule_Library(nullptr, hostFolder); }),
    };
    return list;
}

bool& criados()
{
    static bool b = false;
    return b;
}

std::string& erroCarga()
{
    static std::string e;
    return e;
}

} // namespace

void CriaObjetosCarga(const QString& hostFolder)
{
    if (criados())
        return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw OperatorError("A biblioteca precisa do objeto de aplicação do programa hospedeiro (QApplication).");
    try {
        for (auto& o : objetos())
            o.objeto = o.cria(hostFolder);
    } catch (...) {
        // A failed load leaves nothing half made.
        for (auto& o : objetos()) {
            o.limpaReferencia();
            delete o.objeto.data();
            o.objeto = nullptr;
        }
        throw;
    }
    criados() = true;
}

bool ObjetosCriados() { return criados(); }

int IdiomaDoParametro(const std::string& valor)
{
    // Read as an integer the way the original did: optional blanks and sign, then digits only.
    size_t i = 0;
    while (i < valor.size() && (valor[i] == ' ' || valor[i] == '\t'))
        ++i;
    if (i < valor.size() && (valor[i] == '+' || valor[i] == '-'))
        ++i;
    const size_t digits = i;
    while (i < valor.size() && valor[i] == '0')
        ++i;
    const size_t significant = i;
    while (i < valor.size() && std::isdigit(static_cast<unsigned char>(valor[i])))
        ++i;
    if (i == digits || i != valor.size() || i - significant > 3) // leading zeros count for nothing
        return 1;
    const int n = std::stoi(valor);
    return n >= 1 && n <= 3 ? n : 1;
}

namespace {
std::unique_ptr<devices::LabelRunner>& runnerEtiquetas()
{
    static std::unique_ptr<devices::LabelRunner> runner;
    return runner;
}
} // namespace

void DBSync(db::Session* hostSession)
{
    if (!erroCarga().empty())
        throw OperatorError(erroCarga());
    if (!hostSession)
        throw DatabaseError("DBSync: invalid database handle");
    hostSession->connection(); // DatabaseError when the host's session is closed

    CriaObjetosCarga();

    // 2. The error window handles every unhandled error of the windows. When the window cannot
    // word the error (its own lookup fails, typically because the connection is gone) the operator
    // still gets the raw text in a plain error box; the window's own failure goes to the guard.
    QPointer<TF_Erro> janelaErro = F_Erro;
    ui::setErrorHandler([janelaErro](const std::exception& e) {
        if (!janelaErro) {
            ui::showError(e.what());
            return;
        }
        try {
            janelaErro->Translate(e);
        } catch (const SilentAbort&) {
            throw;
        } catch (const std::exception&) {
            ui::showError(e.what());
            throw;
        }
    });

    // 3, 4. Database1 leaves whatever it had and shares the host's connection.
    auto& database = DataModule_Library->Database1;
    database->close();
    database->adopt(*hostSession);

    // 5. The parameters that the host left in the session table (read and deleted there).
    std::vector<std::string> linhas = U_KOVRA::LeParametrosSessao();

    // 6. They become Database1's whole parameter list, on the host's connection.
    database->close();
    database->params() = std::move(linhas);
    database->adopt(*hostSession);

    // 7. The language of the window texts.
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(IdiomaDoParametro(database->param("LANGUAGE")));

    // Label jobs run from now on, until LibExit.
    if (!runnerEtiquetas()) {
        devices::LabelRunner::Services servicos;
        servicos.output = std::make_shared<devices::StationLabelOutput>();
        runnerEtiquetas() = std::make_unique<devices::LabelRunner>(std::move(servicos));
        devices::LabelRunner::defineAtual(runnerEtiquetas().get());
    }
}

void LibExit()
{
    // Label jobs first: new ones are refused, running ones stop before their next label and
    // those waiting for the screen are released, so nothing outlives the library.
    if (auto& runner = runnerEtiquetas()) {
        devices::LabelRunner::defineAtual(nullptr);
        runner->encerra();
        runner.reset();
    }
    // The reception windows the host left open go once no label job can reach them any more.
    reception::LiberaJanelasRecepcao();
    ui::setErrorHandler(nullptr);
    for (auto& o : objetos()) {
        o.limpaReferencia();
        QObject* obj = o.objeto.data();
        o.objeto = nullptr;
        delete obj;
    }
    criados() = false;
}

bool DataHoraLocalConfere(db::DateTime servidor, db::DateTime local)
{
    const double ms = std::llround((local.days - servidor.days) * 86400000.0);
    return std::fabs(ms) <= 0.125 * 86400000.0;
}

bool RelogioLocalConfereComServidor()
{
    const db::DateTime servidor = U_KOVRA::RetornaDataHoraServidor();
    return DataHoraLocalConfere(servidor, DataHoraLocal());
}

db::DateTime DataHoraLocal() { return db::DateTime{db::clockNow()}; }

void RegistraErroCarga(const std::string& message) { erroCarga() = message; }
const std::string& ErroCarga() { return erroCarga(); }

} // namespace kovra::shell
