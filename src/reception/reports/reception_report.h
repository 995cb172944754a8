#pragma once
// The reception report ("Recepção de Produtos - <id>"): the reception's header, one group per
// product and per material received (a product and a material of the same number are two groups),
// each with its box weights across the page and its totals, and the reception's grand total. A
// reception counts as printed (impresso = 1, committed on its own) only once the operator printed
// it or saved it; a preview alone leaves it as it was.
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/report/report.h"
#include <QWidget>
#include <memory>
#include <string>

namespace kovra::reception {

class RelatorioRecepcao {
public:
    // descricaoTipo: the caption of the reception's type as the list shows it (used where the
    // report's own texts have none).
    RelatorioRecepcao(std::shared_ptr<db::Session> sessao, double idRecepcao, std::string descricaoTipo);
    ~RelatorioRecepcao();

    // Opens the queries and lays the report out.
    void abre();
    report::Report& relatorio() { return *ppReport_; }
    // The preview; true when the operator printed the report or saved it from there.
    bool visualiza(QWidget* parent);
    bool gravaPdf(const std::string& destino, std::string* erro = nullptr);
    // impresso = 1 for the reception, in a transaction of its own.
    void marcaImpresso();

    std::unique_ptr<db::Query> Q_RRecepcao, Q_RItemRecepcao, Q_TotalRecepcao;

private:
    void monta();
    std::shared_ptr<db::Session> sessao_;
    double id_;
    std::string descricaoTipo_;
    std::shared_ptr<report::Report> itens_;
    std::unique_ptr<report::Report> ppReport_;
};

} // namespace kovra::reception
