#pragma once
// The routines of the reception detail window that decide, per product, whether and how a
// received box is labelled and palletized, and that request the label of a written box or hook
// and put a written box onto the reception pallet. They read the reception context and the
// database and return what the window shows; they touch no widget.
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "reception/core/reception_context.h"

#include <functional>
#include <optional>
#include <string>

namespace kovra::reception {

// The large message window of the shop floor (text, font size), without the error sound.
using MensagemFn = std::function<void(const std::string& texto, int fonte)>;
// The dialog service's large message (ui::showLargeMessage) without the error sound.
MensagemFn mensagemPadrao();

// The product's production line (Q_LinhaProduto).
struct LinhaProduto {
    double sequencialProduto = 0;
    bool encontrada = false;
    double sequencialLinha = 0;
    std::string origem; // "T", "E", "I", ...
    int validaPalletizacaoExpedicao = 0;
    std::string formaMovimentacao; // the product's FORMA_MOVIMENTACAO ("L", ...)
};
LinhaProduto CarregaLinhaProduto(db::Session& sessao, double sequencialProduto);

// What the label controls of the window say.
struct EstadoEtiqueta {
    bool imprimeMarcado = false; // "Imprimir Etiqueta"
    std::string portaImpressora; // the printer port chosen
    std::string layoutDigitado;  // the layout typed for industrialized products
    bool terminalUtilizaRfid = false;
    bool produtoUtilizaRfid = false;
};
// The label decision for a product: print or not, the layout, and what the layout edit and the
// industrialized-products panel then show.
struct DecisaoEtiqueta {
    bool imprime = false;
    double idLayout = 0;
    std::string layoutTexto; // the layout edit's new text
    bool painelIndustrializadoVisivel = false;
    std::string erro; // a typed layout that is no number
};
DecisaoEtiqueta DefineImpressaoEtiqueta(const ReceptionContext& contexto, const LinhaProduto& linha,
                                        const EstadoEtiqueta& estado);

// True when boxes of the product go onto the reception pallet automatically.
bool VerificaPaletizacaoAutomatica(const ReceptionContext& contexto, const LinhaProduto& linha);

// The label request of a received box (idGancheira 0) or of a hook: nothing, after its message,
// when the hook layout or the box layout is missing or the box has no stock box.
struct PedidoEtiqueta {
    double idItemRecepcao = 0;
    double idGancheira = 0;
    double idLayoutEtiqueta = 0; // the product's layout (DefineImpressaoEtiqueta)
    bool imprimeMarcado = true;
    std::string portaImpressora;
    bool usaSpool = false; // the label goes through the station's spooler
};
std::optional<devices::TEtiqueta> ImprimeEtiquetaRecepcao(const ReceptionContext& contexto,
                                                          const PedidoEtiqueta& pedido, const MensagemFn& mensagem);

// Puts the stock box of a received item onto the reception pallet (kovra_pcp.pkg_pallet inside
// the caller's transaction). A refusal is a message and no change; true when the box went on.
bool PaletizaCaixaRecepcionada(const ReceptionContext& contexto, double idItemRecepcao, const MensagemFn& mensagem);

} // namespace kovra::reception
