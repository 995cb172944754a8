#pragma once
// The hook row of a hook weighing (kovra_pcp.gancheira), and the checks that the weighed product or
// material is stocked, active, in the reception's warehouse.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include <optional>
#include <string>

namespace kovra::reception {

// Writes hook rows on the reception's session, inside the caller's transaction: the product
// located for the weighing, the storage address of the reception's destination, the company's
// first line of process "T", today, the connected user. A destination with no storage address
// raises OperatorError "Endereço Almoxarifado não localizado para o Destino Informado!".
class DbHookWriter : public HookWriter {
public:
    explicit DbHookWriter(const ReceptionContext& contexto) : contexto_(contexto) {}
    double InsereGancheira(double sequencialProduto, double peso, int quantidadePecas) override;

private:
    const ReceptionContext& contexto_;
};

// The message when the product's (or material's) stock row in the reception's warehouse is
// inactive or missing; nothing when it is active. A material with warehouse 0 is looked up in its
// own warehouse.
std::optional<std::string> AlmoxarifadoInativoProduto(db::Session& sessao, double codigoAlmoxarifado,
                                                      const std::string& almoxarifado, double codigoProduto,
                                                      const std::string& produto);
std::optional<std::string> AlmoxarifadoInativoMaterial(db::Session& sessao, double codigoAlmoxarifado,
                                                       const std::string& almoxarifado, double codigoMaterial,
                                                       const std::string& material);

} // namespace kovra::reception
