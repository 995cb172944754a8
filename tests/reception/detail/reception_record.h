#pragma once
// The demo plant's reception 900 as the list window's record holds it (the fields the detail window
// binds, by the names the list query gives them), and a context over it for the demo station.
#include "platform/db/query.h"
#include "reception/core/reception_context.h"

#include <memory>

namespace kovra::test {

inline constexpr const char* kSqlRegistroRecepcao900 =
    "SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", R.FORMA_ENTRADA \"Forma Entrada\",\n"
    "       R.TIPO_DOCUMENTO, R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.SERIE \"Série\",\n"
    "       R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", R.DATA_RECEPCAO \"Data Recepção\",\n"
    "       R.DATA_ENCERRAMENTO \"Data Encerramento\", R.USUARIO_ENCERRAMENTO \"Usuário Encerramento\",\n"
    "       R.NUMERO_ROMANEIO, R.SEQUENCIAL_PEDIDO_EXPORTACAO, R.ID_ORDEM_VENDA, R.OBSERVACAO,\n"
    "       R.PLACA_VEICULO, R.SEQUENCIAL_PEDIDO_VENDA\n"
    "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R WHERE R.ID_RECEPCAO_PRODUTO = 900";

// Opens the record (cached updates, as the list's) on the "Data_Base" alias.
inline std::unique_ptr<db::Query> abreRegistroRecepcao900()
{
    auto registro = std::make_unique<db::Query>(db::kDataBase);
    registro->setSqlText(kSqlRegistroRecepcao900);
    registro->cachedUpdates = true;
    registro->open();
    return registro;
}

// The context of company 1 at the demo station KOVRA-DEMO over the record.
inline void preparaContextoDemo(reception::ReceptionContext& contexto, std::shared_ptr<db::Session> sessao,
                                db::Query& registro)
{
    contexto.session = std::move(sessao);
    contexto.record = &registro;
    contexto.codigoEmpresa = 1;
    contexto.nomeTerminal = "KOVRA-DEMO";
    contexto.versaoControleEstoque = 1;
    db::Query estacao(db::kDataBase);
    estacao.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'KOVRA-DEMO' AND CODIGO_EMPRESA = 1");
    estacao.open();
    contexto.estacao = reception::SettingsRow::from(estacao);
}

} // namespace kovra::test
