#pragma once
// The demo plant with its open transfer reception 800 (shipping list 800, four announced boxes),
// the label runner of the label tests recording what reaches the printer, scripted dialogs, a
// recording sound, and the reception context the windows would hand to the item writer.
#include "devices/labels/label_fixture.h"

#include "pallets/U_FramePaletizar.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/detail/detail_actions_wiring.h"
#include "reception/weighing/hook_writer.h"
#include "reception/writing/item_writer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception::test {

// A requester that hands each request on to the label engine when asked to (the engine sends it
// once the box's transaction commits) and records it as sent then, with whether a transaction was
// still open; it notes too whether each request was asked inside the box's transaction.
class RecordingRequester : public LabelRequester {
public:
    RecordingRequester(std::shared_ptr<db::Session> sessao, devices::LabelRunner* runner)
        : sessao_(std::move(sessao)), engine_(runner)
    {}
    void CriarEtq(const devices::TEtiqueta& etq, bool etqInterna) override
    {
        pedidoNaTransacao.push_back(sessao_->inTransaction());
        if (encaminha)
            engine_.CriarEtq(etq, etqInterna);
        sessao_->afterCommit([this, etq] {
            pedidos.push_back(etq);
            emTransacao.push_back(sessao_->inTransaction());
        });
    }
    std::vector<devices::TEtiqueta> pedidos;
    std::vector<bool> emTransacao;
    std::vector<bool> pedidoNaTransacao;
    bool encaminha = true;

private:
    std::shared_ptr<db::Session> sessao_;
    EngineLabelRequester engine_;
};

// The pallet frame behind the writer's seam, its panel always showing.
inline std::shared_ptr<Palletizer> FramePalletizer(pallets::TF_FramePaletizar& frame)
{
    return std::make_shared<reception::PalletizadorFrame>(frame, [] { return true; });
}

class WriterTest : public devices::test::LabelTest {
public:
    void SetUp() override
    {
        LabelTest::SetUp();
        // The demo's reception 802 (taking boxes back) has received items and a hook of its own; these
        // tests count every item and hook as theirs.
        session->execute("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 802");
        session->execute("DELETE FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57");
        dialogs.emplace();
        anterior = ui::setSoundService(std::make_unique<ui::RecordingSound>());
        som = static_cast<ui::RecordingSound*>(&ui::sound());
        record = std::make_unique<db::Query>(session);
        record->setSql(
            {"SELECT R.ID_RECEPCAO_PRODUTO, R.ID_DESTINO_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", R.FORMA_ENTRADA \"Forma Entrada\",",
             "       R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.SERIE \"Série\",",
             "       R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", E.CODIGO_ENTIDADE \"Código Entidade\",",
             "       R.TIPO_DOCUMENTO, R.NUMERO_ROMANEIO, R.SEQUENCIAL_PEDIDO_EXPORTACAO,",
             "       R.DATA_ENCERRAMENTO \"Data Encerramento\", R.CODIGO_EMPRESA \"Código Empresa\"",
             "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KOVRA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE",
             " WHERE R.ID_RECEPCAO_PRODUTO = :ID"});
        abreRecepcao(800);
        contexto.session = session;
        contexto.record = record.get();
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "KOVRA-DEMO";
        contexto.codigoPaisEmpresa = db::Value(1058);
        leParametros();
        requester = std::make_shared<RecordingRequester>(session, runner.get());
        servicos.labels = requester;
    }
    void TearDown() override
    {
        record.reset();
        ui::setSoundService(std::move(anterior));
        dialogs.reset();
        LabelTest::TearDown();
    }

    void abreRecepcao(double id)
    {
        record->close();
        record->paramByName("ID").value = db::Value(id);
        record->open();
    }
    void leParametros()
    {
        db::Query ven(session), pcp(session);
        ven.setSql({"SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1"});
        ven.open();
        contexto.parametrosVen = SettingsRow::from(ven);
        pcp.setSql({"SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1"});
        pcp.open();
        contexto.parametrosPcp = SettingsRow::from(pcp);
    }

    // A box of the transfer as the reader hands it over.
    static ItemRecepcao caixa(const std::string& numero, double sequencial = 101, double peso = 21.45)
    {
        ItemRecepcao i;
        i.numeroCaixa = numero;
        i.larguraNumeroCaixa = 8;
        i.sequencialProduto = sequencial;
        i.peso = peso;
        i.pecas = 12;
        i.taraTotal = 0.87;
        i.idIdioma = db::Value(1);
        i.idDestino = db::Value(1);
        i.dataProducao = db::Value(db::DateTime{46366}); // 10/12/2026
        i.formaEntrada = "L";
        i.portaImpressora = "LPT1";
        return i;
    }

    // A hook of 3 pieces weighing 10 kg: three labels of 3.333 kg.
    static ItemRecepcao pesagemGancheira()
    {
        auto item = caixa("00000201001");
        item.quantidadeEtiquetas = 3;
        item.quantidadePecaGancheira = 3;
        item.pesoGancheira = 10.0;
        item.peso = 3.333;
        item.pecas = 1;
        return item;
    }

    ItemWriter writer(ItemWriterProfile perfil = ItemWriterProfile::recepcao())
    {
        ItemWriter w(contexto, servicos, perfil);
        w.mensagem = [this](const std::string& t, int fonte) { grandes.push_back({t, fonte}); };
        return w;
    }

    double conta(const std::string& sql, const db::Params& p = {}) { return scalar(sql, p).number().value_or(-1); }

    std::optional<ui::ScopedScriptedDialogs> dialogs;
    std::unique_ptr<ui::SoundService> anterior;
    ui::RecordingSound* som = nullptr;
    std::unique_ptr<db::Query> record;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::shared_ptr<RecordingRequester> requester;
    std::vector<devices::test::Mensagem> grandes; // large messages of the writer
};

} // namespace kovra::reception::test
