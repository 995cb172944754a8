#pragma once
// Label requests as they come, and whether the session had a transaction open at each: a label
// must be asked for only after the commit.
#include "devices/U_GeraEtiquetaTesteira.h"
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
        pedidos.push_back(etq);
        emTransacao.push_back(sessao->inTransaction());
    }
    std::shared_ptr<db::Session> sessao;
    std::vector<devices::TEtiqueta> pedidos;
    std::vector<bool> emTransacao;
};

} // namespace kovra::test
