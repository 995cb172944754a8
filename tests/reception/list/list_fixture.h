#pragma once
// The reception list on a copy of the demo plant: receptions of company 1 written as another
// station would (committed on a connection of its own), a detail window that only records how it
// was opened, and an authenticator that answers from a script.
#include "demo_database.h"
#include "forms/fixture.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/widgets.h"
#include "reception/list/U_Recepcao_Produto.h"

#include <QApplication>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kovra::test {

// Plays the operator's part of the modal showings while it lives.
using ModalScript = Runner;

// Errors that reach the error window, kept instead of shown.
struct CapturedErrors {
    CapturedErrors()
    {
        previous = ui::setErrorHandler([this](const std::exception& e) { texts.emplace_back(e.what()); });
    }
    ~CapturedErrors() { ui::setErrorHandler(std::move(previous)); }
    std::vector<std::string> texts;
    ui::ErrorHandler previous;
};

class ScriptedAuthenticator : public reception::Authenticator {
public:
    std::deque<bool> answers;
    std::vector<std::pair<std::string, std::string>> asked; // (user, password)
    bool confirma(const std::string& usuario, const std::string& senha) override
    {
        asked.emplace_back(usuario, senha);
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// How the list opened a detail window.
struct Opening {
    std::string tipo;
    db::DataSetState state = db::DataSetState::Inactive; // Insert: new, Edit: change, Browse: look
    bool canSave = false;
    bool loginConfirmado = false;
    bool encerrou = false;
    double codigoEmpresa = 0;
    double idRecepcao = 0;
    reception::SettingsRow parametrosVen;
    reception::SettingsRow funcionario;
    std::string prefixo;
};

class FakeDetail : public forms::TF_DetailGrid5 {
public:
    FakeDetail(std::string tipo, reception::ReceptionContext& c, std::vector<Opening>& log,
               std::function<void(FakeDetail&)> act, QWidget* owner)
        : forms::TF_DetailGrid5(owner), contexto(c), tipo_(std::move(tipo)), log_(log), act_(std::move(act))
    {}
    reception::ReceptionContext& contexto;

protected:
    int ExibeModal() override
    {
        Opening o;
        o.tipo = tipo_;
        o.state = MainTable->state();
        o.canSave = B_Grava->isEnabled();
        o.loginConfirmado = contexto.loginConfirmado;
        o.encerrou = contexto.encerrou;
        o.codigoEmpresa = contexto.codigoEmpresa;
        o.idRecepcao = contexto.idRecepcao();
        o.parametrosVen = contexto.parametrosVen;
        o.funcionario = contexto.funcionario;
        o.prefixo = contexto.prefixoEmpresaEtiqueta;
        log_.push_back(o);
        if (act_)
            act_(*this);
        return 0;
    }

private:
    std::string tipo_;
    std::vector<Opening>& log_;
    std::function<void(FakeDetail&)> act_;
};

class ReceptionList : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        base = session(db::kDataBase);
        base->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        other = connection->openSibling();
    }

    void TearDown() override
    {
        other.reset();
        DemoDatabase::TearDown();
    }

    // A reception written and committed by another station (shipping list 800, warehouse 10: the
    // save rules accept it as it stands).
    void addReception(int id, const std::string& tipo, const std::string& forma, bool closed = false, int company = 1)
    {
        other->execute(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO, "
            "TIPO_RECEPCAO, FORMA_ENTRADA, ID_ENTIDADE, DATA_ENCERRAMENTO, TIPO_DOCUMENTO, NUMERO_ROMANEIO, "
            "CODIGO_ALMOXARIFADO, ORIGEM, IMPRESSO) "
            "VALUES (:ID, :EMPRESA, TO_DATE('15/12/2026', 'DD/MM/YYYY'), :TIPO, :FORMA, 1, "
            "CASE WHEN :FECHADA = 1 THEN TO_DATE('16/12/2026', 'DD/MM/YYYY') END, 'R', 800, 10, 'M', 0)",
            {{"ID", id}, {"EMPRESA", company}, {"TIPO", tipo}, {"FORMA", forma}, {"FECHADA", closed ? 1 : 0}});
    }

    // The factory of the list under test: every type gets a FakeDetail.
    reception::DetailWindowFactory factory(const std::function<void(FakeDetail&)>& act = {})
    {
        return [this, act](const std::string& tipo, reception::ReceptionContext& c, reception::ReceptionServices&,
                           QWidget* owner) -> std::unique_ptr<forms::TF_DetailGrid5> {
            return std::make_unique<FakeDetail>(tipo, c, openings, act, owner);
        };
    }

    // A list window shown on company 1, type tipo.
    std::unique_ptr<reception::TF_Recepcao_Produto> showList(const std::string& tipo = "E",
                                                             const std::function<void(FakeDetail&)>& act = {})
    {
        reception::ReceptionServices s;
        s.authenticator = auth;
        auto w = std::make_unique<reception::TF_Recepcao_Produto>(s, factory(act));
        w->show();
        QApplication::processEvents();
        if (tipo != "E")
            w->SelecionaTipo(tipo);
        return w;
    }

    std::shared_ptr<db::Session> base;
    std::shared_ptr<db::Connection> other;
    std::shared_ptr<ScriptedAuthenticator> auth = std::make_shared<ScriptedAuthenticator>();
    std::vector<Opening> openings;
};

} // namespace kovra::test
