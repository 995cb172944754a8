#pragma once
// ExecutaPesagemProduto: the weighing panel's confirmed weight becomes received items. The typed
// product is resolved into its components (a composite product gives one box per component, with
// its share of the weight), each component gets its EAN, a box number and its weight (split per
// piece for a hook), and one internal weighing code per component travels the read-code path, as a
// read barcode would.
//
// Everything that can refuse is checked for every component before anything is written (warehouse,
// EAN, box number, the code's fields); then the components are written in one transaction, all or
// none. A transfer box staged by the reader for its weighing is written once, with a weight above 0;
// a write that fails leaves it waiting.
#include "reception/core/reception_context.h"
#include "reception/reading/box_reader.h"
#include "reception/writing/item_writer.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

// The weighing panel at the confirmation.
struct PainelConfirmacao {
    std::string produto;                   // edProduto (the product code typed)
    double peso = 0;                       // edPeso
    std::string numeroCaixa;               // edtNumeroCaixa (typed box number, may be empty)
    int formaEntrada = 1;                  // 0 L, 1 B, 2 M, 3 P, 4 A
    bool gancheira = false;                // cbGancheira
    int pecasGancheira = 1;                // SpinGancheira
    bool utilizaGancheiraRecepcao = false; // purchase, B or M, hook and label boxes, product on hooks
    bool dataValidadeVisivel = false;      // cxDataValidade
    double dataValidade = 0;               // its date (0: empty)
    double dataAbate = 0;                  // cxDataAbate (0: empty)
    bool produtoHabilitado = true;         // edProduto enabled
};

// One row of the composition of the typed product (Q_VerificaProdutoComposto).
struct ComponentePesagem {
    std::string tipo;      // "V" (component of a composite), "C"
    bool composto = false; // produto_composto 1: a share of the weight
    std::string codigoProduto;
    double percentual = 0;
    double sequencialComposto = 0; // the typed product's sequence
    int qtdeComposicao = 1;
};

// The rows of the typed product: its components, or itself.
std::vector<ComponentePesagem> ComponentesPesagem(db::Session& sessao, const std::string& codigoProduto,
                                                  const std::string& tipoRecepcao);

// What the read of one weighing code needs to know beside the code.
struct LeituraPesagem {
    Composicao composicao;      // restricts the EAN to the component
    bool informouCaixa = false; // the operator typed the box number
    bool gancheira = false;
    int pecasGancheira = 1;
    // Given to the written item.
    double sequencialProdutoOrigem = 0; // the composite of a component (0: none)
    int quantidadePecaGancheira = 0;    // pieces of the hook this weighing makes (0: no hook)
    double pesoGancheira = 0;           // the hook's whole weight
};

// The read-code path (ProcessaCodigoBarras) of one weighing code.
using LeCodigoPesagem = std::function<LeituraCaixa(const std::string& codigo, const LeituraPesagem& leitura)>;

// What the confirmation did and what the window does next.
struct ResultadoPesagem {
    bool resultado = false;           // the method's result: the last component was written
    std::vector<std::string> codigos; // the weighing codes, in order
    std::vector<double> idsItens;
    // A refusal before anything was written (empty when none, or when the read path showed it).
    std::string mensagem;
    int fonte = 0;
    enum class Forma { Janela, Erro, Advertencia } forma = Forma::Janela;
    std::string foco;                  // control that takes the focus
    bool desarma = false;              // NovaPesagem off, LedProduto off, B_Pesagem disabled
    bool zeraPeso = false;             // edPeso := 0
    bool ativaPesagem = false;         // AtivaPesagem (edProduto enabled)
    bool limpaCampos = false;          // box number, product, pieces (and the tare after a transfer)
    bool transferencia = false;        // the staged transfer path ran
    bool transferenciaGravada = false; // ... and wrote the box
};

class ConfirmacaoPesagem {
public:
    // `gravaItem` writes a staged transfer box; `le` reads the weighing codes.
    ConfirmacaoPesagem(ReceptionContext& contexto, LeCodigoPesagem le, ItemWriterFn gravaItem);

    ResultadoPesagem ExecutaPesagemProduto(const PainelConfirmacao& painel);

    // A transfer box the reader staged for its weighing (vconfirmou_peso_transferencia false).
    void estagiaTransferencia(const ItemRecepcao& item);
    bool vconfirmou_peso_transferencia() const { return !pendente_.has_value(); }
    const std::optional<ItemRecepcao>& transferenciaPendente() const { return pendente_; }

private:
    ResultadoPesagem confirmaTransferencia(const PainelConfirmacao& painel);

    ReceptionContext& ctx_;
    LeCodigoPesagem le_;
    ItemWriterFn gravaItem_;
    std::optional<ItemRecepcao> pendente_;
};

// The weight of one piece of a hook: to one decimal (Redonda) when the company rounds hook
// weights, else to the nearest gram.
double PesoPecaGancheira(double peso, int pecas, bool arredonda);

// An item writer that gives the written item what the weighing being read adds (composite, hook).
// `atual` is consulted at each write; null or empty: the item is written as the reader made it.
ItemWriterFn EscritorDaPesagem(ItemWriterFn base, std::shared_ptr<std::optional<LeituraPesagem>> atual);

// The read path of the weighing codes over a box reader: the reader's window fields are set from
// the weighing, the code read, and the fields put back.
LeCodigoPesagem LeitorDaPesagem(BoxReader& leitor, std::shared_ptr<std::optional<LeituraPesagem>> atual);

} // namespace kovra::reception
