/*
 * Builds the detail window of one reception and keeps alive what that window points to while a
 * test drives it. abre runs the record's query, fills the context and services from it and from
 * the settings tables, and returns the factory's window shown; exec, conta and itens then change
 * and count rows on the fixture's connection. The settings rows are queried inside abre, so a test
 * that needs other parameters runs exec before it. Window and record are members, so the reference
 * abre returns holds until TearDown.
 */
#pragma once
// The detail window as the list's factory makes it, at the demo station (StationWindow), offscreen,
// labels recorded.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/list/reception_opening.h"

#include "reception/recording_labels.h"
#include "reception/station_window.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kovra::test {

// The list's record of one reception: the header fields the detail window and its engines read, by
// the names the list gives them.
inline std::string SqlRegistroRecepcao(int id)
{
    // The left joins keep the reception when its destination or entity is null. The aliases are
    // lookup keys: abre itself reads "Tipo Recepção", so renaming one breaks its readers.
    return "SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", R.FORMA_ENTRADA \"Forma Entrada\",\n"
           "       R.TIPO_DOCUMENTO, R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.SERIE \"Série\",\n"
           "       R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", R.DATA_RECEPCAO \"Data Recepção\",\n"
           "       R.DATA_ENCERRAMENTO \"Data Encerramento\", R.NUMERO_ROMANEIO, R.SEQUENCIAL_PEDIDO_EXPORTACAO,\n"
           "       R.SEQUENCIAL_PEDIDO_EXPORT_LOCAL, R.ID_ORDEM_VENDA, R.OBSERVACAO, R.PLACA_VEICULO,\n"
           "       R.SEQUENCIAL_PEDIDO_VENDA, R.ID_DESTINO_RECEPCAO_PRODUTO, D.CODIGO_DESTINO,\n"
           "       R.ID_CATEGORIA_RECEPCAO_PRODUTO, R.ID_ENTIDADE, E.CODIGO_ENTIDADE \"Código Entidade\",\n"
           "       E.NOME \"Nome Entidade\", R.CODIGO_EMPRESA \"Código Empresa\"\n"
           "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R\n"
           "  LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO\n"
           "  LEFT JOIN KOVRA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
           " WHERE R.ID_RECEPCAO_PRODUTO = " +
           std::to_string(id);
}

class FactoryWindow : public StationWindow {
protected:
    // The window goes first because its MainTable points at registro; the base's TearDown comes
    // last, once neither is left.
    void TearDown() override
    {
        janela.reset();
        registro.reset();
        StationWindow::TearDown();
    }

    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }
    double conta(const std::string& sql, const db::Params& p = {})
    {
        // Takes the first column of the first row, so the query must return a row; a value that is
        // not a number counts as 0.
        return connection->execute(sql, p).rows.at(0).at(0).number().value_or(0);
    }
    double itens(int id)
    {
        return conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R",
                     {{"R", id}});
    }

    // The reception's record, its context at the demo station, and its window from the list's
    // factory, shown.
    reception::TF_Recepcao_Produto_Detalhe& abre(int id)
    {
        auto sessao = session(db::kDataBase);
        // One window per test: assigning here frees an earlier record, to which a window still
        // open would point.
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(SqlRegistroRecepcao(id));
        registro->cachedUpdates = true;
        registro->open();
        contexto.session = sessao;
        contexto.record = registro.get();
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "KOVRA-DEMO";
        contexto.versaoControleEstoque = 1;
        auto linha = [](const std::string& sql) {
            db::Query q(db::kDataBase);
            q.setSqlText(sql);
            q.open();
            return reception::SettingsRow::from(q);
        };
        // The station and company in these filters must match nomeTerminal and codigoEmpresa
        // above.
        contexto.estacao =
            linha("SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'KOVRA-DEMO' AND CODIGO_EMPRESA = 1");
        contexto.parametrosVen = linha("SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        contexto.parametrosPcp = linha("SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        servicos.scheduler = relogio;
        // Kept in a member as well as in servicos, so that a test can inspect the recorded labels.
        etiquetas = std::make_shared<RecordingLabels>(sessao);
        servicos.labels = etiquetas;
        // The reception's type picks the window, so the record must already be open.
        auto j = reception::FabricaJanelaDetalhe()(registro->fieldByName("Tipo Recepção").asString(), contexto,
                                                   servicos, nullptr);
        janela.reset(dynamic_cast<reception::TF_Recepcao_Produto_Detalhe*>(j.release()));
        EXPECT_TRUE(janela) << "the factory makes the detail window for this type";
        janela->MainTable = registro.get();
        janela->show();
        // Qt gives keyboard focus only inside the active window, and tests check hasFocus.
        QApplication::setActiveWindow(janela.get());
        return *janela;
    }

    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::shared_ptr<RecordingLabels> etiquetas;
    std::unique_ptr<reception::TF_Recepcao_Produto_Detalhe> janela;
};

} // namespace kovra::test
