/*
 * Sets up the reading of a returned box inside the test process, from label text to stored item. A
 * label given to leitor becomes an item that writer stores through contexto and servicos; label
 * requests gather in labels, refusals in mostradas and the writer's messages in mensagensWriter.
 * SetUp opens reception 901, and a test calls abre again for another reception or after changing
 * settings. The context points at the record without owning it, so reader and writer are dropped
 * before the record is replaced.
 */
#pragma once
// The demo plant's stock returns: reception 901 of cancelled NFe 1503 (boxes 00000106-00000109)
// and 902 of NFe 1504 carrying coupon 1 (boxes 00000110, 00000111), as the list window's record
// holds them, a context over the demo station, the real item writer with the stock-return profile,
// recorded label requests and messages.
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "reception/recording_labels.h"
#include "reception/stock_return/stock_return_box_reader.h"
#include "reception/weighing/hook_writer.h"
#include "reception/writing/item_writer.h"
#include "support/demo_database.h"

#include <memory>
#include <string>
#include <vector>

namespace kovra::test {

// The left joins keep the reception's row when it has no outgoing invoice, destination or entity.
// The quoted aliases are exact, accents and spaces included, so a reader of the record must use
// the same spelling.
inline constexpr const char* kSqlRegistroRetorno =
    "SELECT R.ID_RECEPCAO_PRODUTO, R.TIPO_RECEPCAO \"Tipo Recepção\", R.FORMA_ENTRADA \"Forma Entrada\",\n"
    "       R.CODIGO_ALMOXARIFADO \"Código Almoxarifado\", R.DATA_RECEPCAO \"Data Recepção\",\n"
    "       R.DATA_ENCERRAMENTO \"Data Encerramento\", R.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.SERIE SERIE_NOTA_SAIDA,\n"
    "       D.CODIGO_DESTINO, R.ID_DESTINO_RECEPCAO_PRODUTO, E.CODIGO_ENTIDADE \"Código Entidade\", E.NOME \"Nome Entidade\",\n"
    "       R.NUMERO_NOTA_ENTRADA \"Número Nota Entrada\", R.SERIE \"Série\", R.CODIGO_EMPRESA \"Código Empresa\"\n"
    "  FROM KOVRA_VEN.RECEPCAO_PRODUTO R\n"
    "  LEFT JOIN KOVRA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
    "  LEFT JOIN KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO D ON D.ID_DESTINO_RECEPCAO_PRODUTO = R.ID_DESTINO_RECEPCAO_PRODUTO\n"
    "  LEFT JOIN KOVRA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
    " WHERE R.ID_RECEPCAO_PRODUTO = :ID";

class StockReturnFixture : public DemoDatabase {
public:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        sessao = session(db::kDataBase);
        // The previous service is kept so that TearDown can put it back; the setting outlives the
        // fixture otherwise.
        anterior = ui::setSoundService(std::make_unique<ui::RecordingSound>());
        // Time stands at noon on 17 December 2026 (the 0.5 is half a day), so results do not
        // depend on the day of the run. The default label date, 261214, is three days earlier.
        relogio = std::make_unique<db::ScopedClock>([] { return db::encodeDate(2026, 12, 17) + 0.5; });
        abre(901);
    }
    void TearDown() override
    {
        // Torn down from user to used: the reader calls the writer, and the context given to both
        // points at the record. The database goes last.
        leitor.reset();
        writer.reset();
        registro.reset();
        relogio.reset();
        ui::setSoundService(std::move(anterior));
        DemoDatabase::TearDown();
    }

    // The record of reception `id`, the context, the writer and the reader over it.
    void abre(double id)
    {
        leitor.reset();
        writer.reset();
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(kSqlRegistroRetorno);
        registro->cachedUpdates = true;
        registro->paramByName("ID").value = db::Value(id);
        registro->open();
        // A fresh context, so nothing set for the previous reception carries over.
        contexto = reception::ReceptionContext{};
        contexto.session = sessao;
        // A bare pointer: registro must stay alive as long as the writer and the reader do.
        contexto.record = registro.get();
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "KOVRA-DEMO";
        // Settings are read here, once per call. A test that updates a parameter table has to do
        // so before abre, or call abre again.
        db::Query ven(db::kDataBase), pcp(db::kDataBase), estacao(db::kDataBase);
        ven.setSqlText("SELECT * FROM KOVRA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        ven.open();
        contexto.parametrosVen = reception::SettingsRow::from(ven);
        pcp.setSqlText("SELECT * FROM KOVRA_PCP.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        pcp.open();
        contexto.parametrosPcp = reception::SettingsRow::from(pcp);
        estacao.setSqlText(
            "SELECT * FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = 'KOVRA-DEMO' AND CODIGO_EMPRESA = 1");
        estacao.open();
        contexto.estacao = reception::SettingsRow::from(estacao);
        // A new recorder each time, so requests are counted from zero after abre. mostradas and
        // mensagensWriter are not cleared and keep growing across calls.
        labels = std::make_shared<RecordingLabels>(sessao);
        servicos.labels = labels;
        servicos.hooks = std::make_shared<reception::DbHookWriter>(contexto);
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos, reception::ItemWriterProfile::devolucao());
        writer->mensagem = [this](const std::string& t, int) { mensagensWriter.push_back(t); };
        writer->tocaSomOk = [] {};
        reception::StockReturnHooks h;
        h.mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
        // The lambda goes through the writer member at the moment of the call, so a test may
        // replace writer after abre, for example with another profile, and the reader will use the
        // new one.
        leitor = std::make_unique<reception::StockReturnBoxReader>(
            contexto, servicos, [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); }, h);
        leitor->janela.permiteEnderecarCamara = true; // the demo station addresses cold rooms
        leitor->janela.portaImpressora = "LPT1";
        leitor->janela.idioma = "1";
    }

    void exec(const std::string& sql, const db::Params& p = {}) { connection->execute(sql, p); }
    // A null result gives -1, which keeps it apart from a real zero.
    double numero(const std::string& sql, const db::Params& p = {}) { return scalar(sql, p).number().value_or(-1); }
    double itens(double id = 901)
    {
        return numero("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                      {{"ID", id}});
    }

    // The 37-character label of a box: box, EAN, grams (3 decimals), YYMMDD, pieces.
    static std::string etiqueta(const std::string& caixa, const std::string& ean = "7891000001011",
                                const std::string& peso = "0020600", const std::string& data = "261214",
                                const std::string& pecas = "10")
    {
        // The lengths are 8 + 13 + 7 + 1 + 6 + 2 = 37, and the fixed "3" is the number of
        // decimals: 0020600 reads as 20.600 kg. Arguments are joined unchecked, so one of another
        // length shifts the fields after it.
        return caixa + ean + peso + "3" + data + pecas;
    }

    std::shared_ptr<db::Session> sessao;
    std::unique_ptr<ui::SoundService> anterior;
    std::unique_ptr<db::ScopedClock> relogio;
    std::unique_ptr<db::Query> registro;
    reception::ReceptionContext contexto;
    reception::ReceptionServices servicos;
    std::shared_ptr<RecordingLabels> labels;
    std::unique_ptr<reception::ItemWriter> writer;
    std::unique_ptr<reception::StockReturnBoxReader> leitor;
    std::vector<reception::Recusa> mostradas;
    std::vector<std::string> mensagensWriter;
    // Stays in place for the whole life of the fixture, so dialogs are answered by script during
    // SetUp and TearDown as well.
    ui::ScopedScriptedDialogs dialogos;
};

} // namespace kovra::test
