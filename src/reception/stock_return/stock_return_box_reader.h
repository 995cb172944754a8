#pragma once
// StockReturnBoxReader: the way of one returned box in the stock-return window, from the text
// the serial reader, the barcode bar or a confirmed weighing gives, to the item writer. The box
// must be one that left on the reception's outgoing document (an order lot of the invoice's order,
// or an item of the coupon the invoice carries), not yet read into this reception, not cancelled
// and not already back in stock. Text in, one outcome out: the window shows the refusal or
// refreshes after the items written.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/reading/barcode_layout.h"
#include "reception/reading/box_reader.h"
#include "reception/writing/item_writer.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace kovra::reception {

// What a confirmed weighing hands to the box path (entry form B).
struct PesagemRetornoCaixa {
    double liquido = 0;  // the net weighed, rounded to 4 decimals (the weight of a single box)
    double porCaixa = 0; // the weight of each box of a hook (rounded as the company asks)
    int caixas = 1;      // boxes on the hook
};

// The stock-return window's fields the path reads at each box.
struct JanelaRetorno {
    int formaEntrada = 0;             // rgFormaEntrada: 0 L, 1 B
    bool dataValidadeVisivel = false; // edtDataValidade
    db::Value dataValidade;           // its date (Null: empty)
    bool numeroLoteVisivel = false;   // edtNumeroLote
    std::string numeroLote;
    bool gancheira = false;       // ckbGancheira
    int spinGancheira = 1;        // SpinGancheira
    bool imprimeEtiqueta = false; // ckbImprimeEtiqueta
    bool pecasVisivel = false;    // edtPecas
    std::string pecas;
    db::Value dataAbate; // edtDataAbate
    std::string idioma;  // edtIdioma
    bool idiomaFocavel = false;
    double sif = 0;                             // edtSif
    std::string portaImpressora;                // cmbPortaImpressora
    bool permiteEnderecarCamara = false;        // vPermiteEnderecarCamara
    bool utilizaGancheira = false;              // vUtilizaGancheira: the product typed uses hooks
    std::optional<PesagemRetornoCaixa> pesagem; // entry form B: the weighing being written
};

// A box of the document (validaCaixa): its product and what it left with.
struct CaixaDocumento {
    std::string numeroCaixa;
    std::string codigoProduto;
    double peso = 0;
    double quantidade = 0;
};

// What the path asks of the window.
struct StockReturnHooks {
    // Saves the header (TF_DetailGrid5.Grava) and puts the record back into edit.
    std::function<void()> gravaCabecalho;
    // The product's warehouse became the header's; its exit check runs (default: the record field).
    std::function<void(double codigoAlmoxarifado)> almoxarifadoDoProduto;
    // Shows a refusal (default: the scanned-box message window with this code's data).
    std::function<void(const Recusa&)> mostraRecusa;
};

class StockReturnBoxReader {
public:
    StockReturnBoxReader(ReceptionContext& contexto, ReceptionServices& servicos, ItemWriterFn gravaItem,
                         StockReturnHooks hooks = {});

    JanelaRetorno janela;
    // What the path asks of the window (set by the window; tests record refusals through it).
    StockReturnHooks& hooks() { return hooks_; }

    // A serial reader packet (ComDataPacketLeitorPacket): trimmed, the header saved first.
    LeituraCaixa LeituraPorta(const std::string& pacote);
    // A code given as text (the barcode bar, a weighing).
    LeituraCaixa ProcessaCodigoBarras(const std::string& codigo);

    // The box against the reception's document (validaCaixa): the box, or the refusal shown.
    std::variant<CaixaDocumento, Recusa> validaCaixa(const std::string& numeroCaixa);

    // The header's closed state as stored.
    bool RecepcaoEncerrada() const;

private:
    LeituraCaixa le(const std::string& dados, bool salvaCabecalho);
    // AdicionaCaixaRetorno: the header's checks, then one step after another on what the earlier
    // ones learnt (Passo), the first refusal ending the read, and the item written.
    LeituraCaixa AdicionaCaixaRetorno(const std::string& dados);
    struct Passo;
    std::optional<Recusa> confereCabecalho();
    std::optional<Recusa> cortaNumeroCaixa(Passo& p);
    std::optional<Recusa> confereDocumento(Passo& p);
    std::optional<Recusa> confereProduto(Passo& p);
    std::optional<Recusa> confereAlmoxarifado(Passo& p);
    std::optional<Recusa> lePeso(Passo& p);
    std::optional<Recusa> lePecas(Passo& p);
    std::optional<Recusa> leTaras(Passo& p);
    std::optional<Recusa> leDatas(Passo& p);
    std::optional<Recusa> leDestino(Passo& p);
    std::optional<Recusa> decideEtiqueta(Passo& p);
    LeituraCaixa entrega(Passo& p, LeituraCaixa r);
    LeituraCaixa recusa(LeituraCaixa r, Recusa rec);

    ReceptionContext& ctx_;
    ReceptionServices& servicos_;
    ItemWriterFn gravaItem_;
    StockReturnHooks hooks_;
    BoxReader taras_; // the main road's product tares
};

// The message of a code whose length has no layout.
std::string MensagemSemLayout(int comprimento);

} // namespace kovra::reception
