#pragma once
// GravaItemRecepcao: writes the received item rows of one accepted box or weighing, one row per
// label, in one transaction; labels and pallet labels are asked for inside it (the label engine
// sends them once it commits), the confirmation sound is queued for after the commit, and a
// rollback drops them all.
#include "platform/db/value.h"
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kovra::reception {

// One call's inputs (the order of a staged transfer item).
struct ItemRecepcao {
    int quantidadeEtiquetas = 1; // label count; 0 writes nothing
    int larguraNumeroCaixa = 0;  // box-number width, digits (0: that of the first box number)
    bool paletizaAutomatico = false;
    bool imprimeEtiqueta = true;
    db::Value idIdioma;     // label language (Null: none)
    db::Value idDestino;    // ID_DESTINO_RECEPCAO_PRODUTO
    db::Value dataProducao; // date only
    double taraCaixa = 0;
    double taraEmbalagem = 0;
    double taraTotal = 0;
    double pecas = 0;
    double sequencialProduto = 0;
    double peso = 0;
    std::string numeroCaixa; // box number of the first label

    // What the window fields give the row.
    std::string formaEntrada = "L"; // "L", "B", "M", "P", "A"
    db::Value dataAbate;
    db::Value dataValidade;
    std::string numeroLote;
    double sif = 0;
    double sequencialProdutoOrigem = 0;                     // composite product's part: the composite
    double rastrSequencia = 0, rastrBanda = 0, rastrId = 0; // traced product (type "R")
    int quantidadePecaGancheira = 0; // pieces on the hook when the weighing makes one (0: no hook)
    double pesoGancheira = 0;        // the hook's whole weight (the rows of a hook add up to it)
    std::string portaImpressora;     // the station's label printer port
    double idLayoutEtiqueta = 0;     // the product's label layout (0: the reception layout)
    bool vinculaTagRfid = false;     // station and product both work with RFID tags
    std::string etiquetaFornecedor;  // the supplier label read (empty: none)
};

// What differs between the windows that write received items.
struct ItemWriterProfile {
    // When a pallet that has reached its box count is closed after a box: while it is still "I"
    // (reception window), or whenever it is not yet closed, "C" (supplier labels, stock return).
    enum class FechaPallet { SituacaoI, NaoFechado };
    FechaPallet fechaPallet = FechaPallet::SituacaoI;
    // The reception window's columns: NUMERO_NOTA_ENTRADA (entry form L) and NOME_TERMINAL.
    // The stock-return window writes neither.
    bool gravaNotaEntradaETerminal = true;
    // Implied decimals of barcode weights when the layout has no NUMERO_DECIMAIS item.
    int decimaisPadrao = 3;
    // The validity date is written whatever UTILIZA_DATA_VALIDADE_RECEPCAO says (a supplier's
    // label carries its own).
    bool gravaValidadeSempre = false;
    // Box and hook labels go through the spooler when the station says so
    // (USA_SPOOL_IMPRESSAO_ETIQUETA); the reception window's always go to the port.
    bool spoolDaEstacao = false;

    static ItemWriterProfile recepcao() { return {}; }
    static ItemWriterProfile etiquetaFornecedor() { return {FechaPallet::NaoFechado, true, 3, true}; }
    static ItemWriterProfile devolucao() { return {FechaPallet::NaoFechado, false, 2, false, true}; }
};

struct ItemWriteOutcome {
    bool gravou = false;                   // rows written and committed
    std::vector<double> idsItens;          // ID_ITEM_RECEPCAO_PRODUTO of the rows written
    std::vector<std::string> numerosCaixa; // their box numbers
    double idGancheira = 0;
    std::string mensagem;            // the refusal or error shown (empty on success)
    bool duplicada = false;          // refused: the box is already in the reception
    bool encerrada = false;          // refused: the reception is closed in the database
    std::vector<std::string> avisos; // label and pallet messages shown (the item stays written)
};

// The writer on the reception's session. Engines that write items (the box reader, the weighing
// confirmation, the supplier-label path, the stock return) take it as an ItemWriterFn so that their
// tests can watch the calls.
class ItemWriter {
public:
    ItemWriter(ReceptionContext& contexto, ReceptionServices& servicos,
               ItemWriterProfile perfil = ItemWriterProfile::recepcao());
    ItemWriteOutcome GravaItemRecepcao(const ItemRecepcao& item);

    // What the window does around a write. Sound and panel run only after the outermost commit.
    std::function<void(const std::string&, int)> mensagem; // large message (default: ui::showLargeMessage)
    std::function<void()> tocaSomOk;                       // default: the system beep
    std::function<void()> exibePesagemRealizada;           // the weighing-done panel (default: none)
    // Runs after the duplicate check of each row, before its insert (tests: a writer racing past).
    std::function<void(const std::string& numeroCaixa)> depoisDaVerificacao;

    const ItemWriterProfile& perfil() const { return perfil_; }

private:
    struct Escrita; // one call's state: its rows so far, the hook, the messages held for the commit

    // The steps of one write, in their order.
    int larguraNovasCaixas(const ItemRecepcao& item) const;
    std::string abreEscrita(db::Session& sessao, double idRecepcao);
    std::string numeroDaLinha(int etiqueta, const ItemRecepcao& item, Escrita& escrita);
    void recusaRepetida(db::Session& sessao, const ItemRecepcao& item, const std::string& numeroCaixa,
                        double idRecepcao);
    double pesoDaLinha(int etiqueta, const ItemRecepcao& item, const Escrita& escrita) const;
    double insereLinha(db::Session& sessao, const ItemRecepcao& item, const std::string& numeroCaixa, double peso,
                       double idPallet, const Escrita& escrita);
    void fechaPalletCompleto(const ItemRecepcao& item, double idPallet);
    void depoisDaLinha(db::Session& sessao, const ItemRecepcao& item, double idItem, double peso, double idPallet,
                       Escrita& escrita);
    // What the operator is told of a write that failed (the rollback done), as its outcome.
    ItemWriteOutcome falha(const std::exception_ptr& erro);

    // Fills the label request of a written box or hook and hands it to the label requester inside
    // the box's transaction (the requester sends it after the commit).
    void pedeEtiqueta(double idItem, double idGancheira, const ItemRecepcao& item,
                      const std::function<void(const std::string&, int)>& aviso);

    ReceptionContext& contexto_;
    ReceptionServices& servicos_;
    ItemWriterProfile perfil_;
};

using ItemWriterFn = std::function<ItemWriteOutcome(const ItemRecepcao&)>;
// The writer as the readers take it (kept alive by the function).
ItemWriterFn GravacaoPor(std::shared_ptr<ItemWriter> escritor);

} // namespace kovra::reception
