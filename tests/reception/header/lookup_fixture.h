#pragma once
// A reception record of the demo plant as the list window holds it (the header fields by the names
// the list query gives them, in edit state), a context of company 1 over it, and a search window
// played by the test: it runs the statement it is given with its parameters, keeps the rows it
// offered and chooses the row whose result column shows the value the test asks for.
#include "demo_database.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "reception/core/reception_context.h"
#include "reception/header/reception_extras.h"
#include "reception/header/reception_header_lookups.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kovra::test {

inline constexpr const char* kSqlRegistroCabecalho =
    "SELECT rp.ID_RECEPCAO_PRODUTO, rp.codigo_empresa \"Código Empresa\", rp.tipo_recepcao \"Tipo Recepção\",\n"
    "       rp.forma_entrada \"Forma Entrada\", e.codigo_entidade \"Código Entidade\", e.nome \"Nome Entidade\",\n"
    "       pe.numero_pedido \"Número Pedido\", rp.ano_ordem_compra \"Ano Ordem Compra\",\n"
    "       rp.numero_ordem_compra \"Número Ordem Compra\", rp.numero_nota_entrada \"Número Nota Entrada\",\n"
    "       rp.serie \"Série\", rp.codigo_almoxarifado \"Código Almoxarifado\", al.NOME \"Descrição Almoxarifado\",\n"
    "       rp.sequencial_transportadora, t.razao_social razao_social_transportadora, dr.CODIGO_DESTINO,\n"
    "       dr.DESCRICAO_DESTINO_RECEPCAO, rp.ID_DESTINO_RECEPCAO_PRODUTO, rp.numero_romaneio, rp.id_ordem_venda,\n"
    "       rp.sequencial_pedido_export_local, rp.sequencial_pedido_venda, cli.razao_social descricao_pedido_venda,\n"
    "       rp.id_pecuarista, pece.codigo_entidade codigo_pecuarista, pece.nome \"Nome Pecuarista\", rp.id_pesagem,\n"
    "       rp.placa_veiculo, rp.id_destino_abate, procedencia.descricao procedencia,\n"
    "       rp.id_categoria_recepcao_produto, ct.codigo_categoria, ct.descricao_categoria,\n"
    "       rp.data_encerramento \"Data Encerramento\"\n"
    "  FROM kovra_ven.recepcao_produto rp\n"
    "  JOIN kovra_ven.entidade e ON e.id_entidade = rp.id_entidade\n"
    "  LEFT JOIN kovra_pec.pecuarista pec ON pec.id_pecuarista = rp.id_pecuarista\n"
    "  LEFT JOIN kovra_ven.entidade pece ON pece.id_entidade = pec.id_entidade\n"
    "  LEFT JOIN kovra_ven.pedido pe ON pe.sequencial_pedido = rp.sequencial_pedido\n"
    "  LEFT JOIN kovra_ven.destino_recepcao_produto dr ON dr.id_destino_recepcao_produto = rp.id_destino_recepcao_produto\n"
    "  LEFT JOIN kovra_mat.almoxarifado al ON al.codigo_almoxarifado = rp.codigo_almoxarifado\n"
    "  LEFT JOIN kovra_ven.transportadora t ON t.sequencial_transportadora = rp.sequencial_transportadora\n"
    "  LEFT JOIN kovra_pec.destino_abate procedencia ON procedencia.id_destino_abate = rp.id_destino_abate\n"
    "  LEFT JOIN kovra_ven.categoria_recepcao_produto ct ON ct.id_categoria_recepcao_produto = rp.id_categoria_recepcao_produto\n"
    "  LEFT JOIN kovra_ven.pedido pv ON pv.sequencial_pedido = rp.sequencial_pedido_venda\n"
    "  LEFT JOIN kovra_fin.cliente cli ON cli.codigo_cliente = pv.codigo_cliente\n"
    " WHERE rp.ID_RECEPCAO_PRODUTO = 800";

// A value as a table writes it: "<null>", a number (no leading zero), or a text ("01" stays text).
inline db::Value valorDe(const std::string& s)
{
    if (s == "<null>")
        return {};
    char* fim = nullptr;
    const double n = std::strtod(s.c_str(), &fim);
    if (!s.empty() && fim && *fim == '\0' && s[0] != '0')
        return db::Value(n);
    return db::Value(s);
}

// What the operator saw: standard boxes and large message windows, kind, caption and text.
struct Visto {
    std::string tipo; // "erro", "aviso", "info", "janela25"
    std::string caption;
    std::string texto;
};

class LookupFixture : public DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        // The refusals' own rows: an inactive cattle owner, customer and carrier.
        for (const char* sql :
             {"INSERT INTO KOVRA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, ATIVA)"
              " VALUES (1102, 8102, 'ANTONIO SOUZA LIMA', '987.654.321-09', 0)",
              "INSERT INTO KOVRA_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE, CODIGO_PECUARISTA, CODIGO_ENTIDADE)"
              " VALUES (1102, 1102, 8102, 8102)",
              "INSERT INTO KOVRA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, ATIVA)"
              " VALUES (1103, 3101, 'MERCADO CENTRAL LTDA', '33.444.555/0001-66', 0)",
              "INSERT INTO KOVRA_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (1103, 1)",
              "INSERT INTO KOVRA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA)"
              " VALUES (1104, 6002, 'TRANSPORTADORA PARADA LTDA', 0)",
              "INSERT INTO KOVRA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL)"
              " VALUES (1101, 1104, 'TRANSPORTADORA PARADA LTDA')"})
            connection->execute(sql);
        sessao = session(db::kDataBase);
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(kSqlRegistroCabecalho);
        registro->cachedUpdates = true;
        registro->open();
        registro->edit();
        contexto.session = sessao;
        contexto.record = registro.get();
        contexto.codigoEmpresa = 1;
    }

    void TearDown() override
    {
        registro.reset();
        DemoDatabase::TearDown();
    }

    // The search window as the test plays it.
    reception::Pesquisador pesquisador()
    {
        return [this](const reception::PesquisaCabecalho& p) {
            auto rs = sessao->execute(p.sql, p.parametros);
            buscas.push_back({p, rs.rows});
            if (!escolha)
                return db::Value{};
            for (const auto& linha : rs.rows) {
                if (show(linha.at(static_cast<std::size_t>(p.campoResultado - 1))) == *escolha)
                    return linha.at(static_cast<std::size_t>(p.campoResultado - 1));
            }
            return db::Value{};
        };
    }
    reception::MensagemPadrao janelaMensagem()
    {
        return [this](const std::string& texto, int tamanho) {
            janelas.push_back({"janela" + std::to_string(tamanho), "", texto});
        };
    }
    reception::ReceptionHeaderLookups cabecalho()
    {
        reception::ReceptionHeaderLookups c(contexto, pesquisador(), janelaMensagem());
        return c;
    }

    // The values a search offered in one column (counted from 1), as text.
    std::set<std::string> oferecidos(int coluna) const
    {
        std::set<std::string> s;
        if (buscas.empty())
            return s;
        for (const auto& linha : buscas.back().linhas)
            s.insert(show(linha.at(static_cast<std::size_t>(coluna - 1))));
        return s;
    }

    void poe(const std::string& campo, const db::Value& v)
    {
        db::Field* f = registro->findField(campo);
        ASSERT_NE(f, nullptr) << campo;
        f->setValue(v);
    }
    std::string valor(const std::string& campo) const { return show(contexto.campo(campo)); }

    // Everything shown, standard boxes first in their order, then the large message windows.
    std::vector<Visto> vistos()
    {
        std::vector<Visto> v;
        for (const auto& m : dialogos->shown) {
            const char* tipo = m.type == ui::MsgType::Error     ? "erro"
                               : m.type == ui::MsgType::Warning ? "aviso"
                                                                : "info";
            v.push_back({tipo, m.caption, m.text});
        }
        v.insert(v.end(), janelas.begin(), janelas.end());
        return v;
    }

    struct Busca {
        reception::PesquisaCabecalho pesquisa;
        std::vector<std::vector<db::Value>> linhas;
    };

    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    ui::ScopedScriptedDialogs dialogos;
    std::vector<Visto> janelas;
    std::vector<Busca> buscas;
    std::optional<std::string> escolha;
};

} // namespace kovra::test
