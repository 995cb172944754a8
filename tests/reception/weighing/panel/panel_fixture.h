#pragma once
// The demo plant's purchase 810 (supplier 3001, invoice 5501 series 1, picanha 1001 of 21 kg gross)
// as the list window's record holds it, with one box of that invoice announced in the consistency
// list (box 1234, 19,5 kg, 1 piece) and a context of company 1 at the demo station over it.
#include "reception/detail/reception_record.h"
#include "support/demo_database.h"

#include "platform/db/query.h"
#include "reception/core/reception_context.h"

#include <memory>
#include <string>

namespace kovra::test {

inline std::string SqlRegistroRecepcao810()
{
    std::string sql = kSqlRegistroRecepcao900;
    sql.replace(sql.find("\n  FROM"), 0,
                ", R.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO, R.ID_CATEGORIA_RECEPCAO_PRODUTO,\n"
                "       (SELECT E.CODIGO_ENTIDADE FROM KOVRA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = R.ID_ENTIDADE) "
                "\"Código Entidade\"");
    sql.replace(sql.rfind(" WHERE"), 0,
                " LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D "
                "ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO");
    sql.replace(sql.find("= 900"), 5, "= 810");
    return sql;
}

class PanelFixture : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        connection->execute(
            "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, CODIGO_EMPRESA, "
            "CODIGO_EMPRESA_DESTINO, NUMERO_NOTA_SAIDA, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) "
            "VALUES (8101, 1, 1, 5501, '1', '1234', 101, 19.5, 1)",
            {});
    }

    // Opens the record of 810 (after the test has changed the row as it needs) and the context.
    void abreRegistro()
    {
        sessao = session(db::kDataBase);
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(SqlRegistroRecepcao810());
        registro->cachedUpdates = true;
        registro->open();
        preparaContextoDemo(contexto, sessao, *registro);
    }

    void TearDown() override
    {
        registro.reset();
        DemoDatabase::TearDown();
    }

    int itens810()
    {
        return static_cast<int>(*connection
                                     ->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                               "WHERE ID_RECEPCAO_PRODUTO = 810")
                                     .rows[0][0]
                                     .number());
    }
    int registrosLog()
    {
        return static_cast<int>(
            *connection->execute("SELECT COUNT(*) FROM KOVRA.LOG_LEITURA_ETIQUETA").rows[0][0].number());
    }

    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
};

} // namespace kovra::test
