#pragma once
// Label requests as the label engine sends them: a request asked for inside a transaction leaves
// when it commits and never after a rollback. Each sent request notes whether a transaction was
// still open then (a label must leave only after the commit), and each request asked for notes
// whether it was asked inside the transaction that writes its box.
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "platform/db/session.h"
#include "reception/core/reception_services.h"

#include <memory>
#include <vector>

namespace kovra::test {

class RecordingLabels : public reception::LabelRequester {
public:
    explicit RecordingLabels(std::shared_ptr<db::Session> s) : sessao(std::move(s)) {}
    void CriarEtq(const devices::TEtiqueta& etq, bool) override
    {
        pedidoNaTransacao.push_back(sessao->inTransaction());
        sessao->afterCommit([this, etq] {
            pedidos.push_back(etq);
            emTransacao.push_back(sessao->inTransaction());
        });
    }
    std::shared_ptr<db::Session> sessao;
    std::vector<devices::TEtiqueta> pedidos;
    std::vector<bool> emTransacao;
    std::vector<bool> pedidoNaTransacao;
};

} // namespace kovra::test
