#pragma once
// GravaItemRecepcao: writes the received item rows of one accepted box or weighing, one row per
// label, in one transaction; labels, pallet labels and the confirmation sound are requested for
// after the commit and dropped on rollback.
#include "reception/reception_context.h"
#include "reception/reception_services.h"
#include "platform/db/value.h"
#include <functional>
#include <string>
#include <vector>

namespace kovra::reception {

// One call's inputs (the order of a staged transfer item).
struct ItemRecepcao {
    int quantidadeEtiquetas = 1;      // label count; 0 writes nothing
    int larguraNumeroCaixa = 0;       // box-number width, digits (0: the NUMERO_CAIXA width)
    bool paletizaAutomatico = false;
    bool imprimeEtiqueta = true;
    db::Value idIdioma;               // label language (Null: none)
    db::Value idDestino;              // ID_DESTINO_RECEPCAO_PRODUTO
    db::Value dataProducao;           // date only
    double taraCaixa = 0;
    double taraEmbalagem = 0;
    double taraTotal = 0;
    double pecas = 0;
    double sequencialProduto = 0;
    double peso = 0;
    std::string numeroCaixa;          // box number of the first label

    // What the window fields give the row.
    std::string formaEntrada = "L";   // "L", "B", "M", "P", "A"
    db::Value dataAbate;
    db::Value dataValidade;
    std::string numeroLote;
    double sif = 0;
    double sequencialProdutoOrigem = 0; // composite product's part: the composite
    double rastrSequencia = 0, rastrBanda = 0, rastrId = 0; // traced product (type "R")
    int quantidadePecaGancheira = 0;  // pieces on the hook when the weighing makes one (0: no hook)
    std::string portaImpressora;      // the station's label printer port
};

struct ItemWriteOutcome {
    bool gravou = false;                   // rows written and committed
    std::vector<double> idsItens;          // ID_ITEM_RECEPCAO_PRODUTO of the rows written
    std::vector<std::string> numerosCaixa; // their box numbers
    double idGancheira = 0;
    std::string mensagem;                  // the refusal or error shown (empty on success)
};

// The writer on the reception's session. Engines that write items (the box reader, the weighing
// confirmation, the supplier-label path, the stock return) take it as an ItemWriterFn so that their
// tests can watch the calls.
class ItemWriter {
public:
    ItemWriter(ReceptionContext& contexto, ReceptionServices& servicos);
    ItemWriteOutcome GravaItemRecepcao(const ItemRecepcao& item);
private:
    ReceptionContext& contexto_;
    ReceptionServices& servicos_;
};

using ItemWriterFn = std::function<ItemWriteOutcome(const ItemRecepcao&)>;

} // namespace kovra::reception
