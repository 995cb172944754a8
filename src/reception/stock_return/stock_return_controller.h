#pragma once
// What the stock-return window does that no widget decides: the station's reader and scale (the
// main road's device controller), the returned-box path over the item writer, the scale frames
// through the weighing machine's stock-return rules, the confirmation of a weighing, and the
// station's printer-port file.
#include "reception/station/detail_station.h"
#include "reception/stock_return/stock_return_box_reader.h"
#include "reception/stock_return/stock_return_weighing.h"
#include "reception/weighing/scale_pipeline.h"
#include "reception/weighing/weighing_machine.h"
#include "reception/writing/item_writer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kovra::reception {

inline constexpr const char* kNomeJanelaRetornoEstoque = "F_RecepcaoProdutoDetalheRetornoEstoque";

// What the weighing group holds when its weighing is confirmed.
struct CamposPesagemRetorno {
    std::string codigoProduto; // edtProduto
    double pesoCampo = 0;      // edtPesoBruto (the net weighed)
    std::string numeroCaixa;   // edtNumeroCaixa
    bool dataValidadeVisivel = false;
    db::Value dataValidade; // edtDataValidade (Null: empty)
    db::Value dataAbate;    // edtDataAbate (Null: empty)
};

class StockReturnController {
public:
    StockReturnController(ReceptionContext& contexto, ReceptionServices& servicos);
    ~StockReturnController();

    ReceptionContext& contexto;
    ReceptionServices& servicos;
    ReceptionDetailController dispositivos; // station settings, serial reader, scale port
    ItemWriter writer;
    StockReturnBoxReader leitor;

    // The weighing: the machine with the stock-return rules (made on each opening from the
    // station's settings) and its delay line.
    std::unique_ptr<WeighingMachine> maquina;
    std::unique_ptr<ScaleFramePipeline> pipeline;
    std::function<PainelPesagem()> painel;                      // the weighing group as it stands
    std::function<void(const ResultadoLeitura&)> aplicaPesagem; // shows a frame's result
    // Before each box read, at the reader or typed (the window's values, its printer port among
    // them, copied into the reader's), and after each box read or weighed (the window refreshes
    // its items).
    std::function<void()> antesDaLeitura;
    std::function<void(const LeituraCaixa&)> depoisDaLeitura;

    // The station's scales, the default first (DESCRICAO_BALANCA, ID_BALANCA,
    // ID_PARAMETRO_BALANCA_ITEM, PERMITE_ENDERECAR_CAMARA, PORTA_IMPRESSORA_1), reopened on each
    // opening; the scale item in use; whether the station may address cold rooms (its first row).
    db::Query qryBalanca;
    int quantidadeBalancas = 0;
    int itemBalanca = 0;
    std::string portaImpressora1; // the default scale row's PORTA_IMPRESSORA_1

    // Each (re)opening: station, reader, scale and weighing start afresh.
    void Abre();
    // The scale list's choice (TrocaBalanca): the old scale port closed, the station's settings of
    // that scale item loaded, a weighing machine for them (still armed when the last one was, no
    // frame of the old scale left), the new scale opened. False when the window is not open or the
    // item is not one of the station's.
    bool TrocaBalanca(int idParametroBalancaItem);
    // "Balança Ativada." or "Balança Desativada." (the scale lamp's hint).
    std::string IndicadorBalanca() const { return dispositivos.balanca.Indicador(); }

    // Closing: ports closed, the printer port stored in the station folder.
    void Fecha(const std::string& portaImpressora);
    std::string arquivoPortaImpressora() const;

    // A code from the barcode bar or the serial reader.
    LeituraCaixa LeCodigo(const std::string& codigo, bool daPorta);
    // One scale frame (serial packet).
    void quadroBalanca(const std::string& frame);

    // The confirmation of a weighing (ExecutaPesagemRetorno): nothing when a check refused after
    // its message, else what the box path did.
    std::optional<LeituraCaixa> ExecutaPesagemRetorno(const CamposPesagemRetorno& campos);

    // Messages of the weighing checks (tests record them).
    std::function<void(const std::string&, int)> mensagem;

private:
    void montaPesagem(bool armada);
    void abreBalanca();
    bool aberto_ = false;
};

} // namespace kovra::reception
