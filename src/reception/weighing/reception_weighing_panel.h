#pragma once
// The product side of the detail window's weighing panel as the operator types into it: the box
// number (its exit and its search), the product search, the weight and pieces edits (change, exit,
// Enter) and the user's obligation to weigh by box number. Each piece takes the fields' values and
// says what to show, so that the window only applies it; the searches are given as the search
// window opens them.
#include "reception/core/reception_context.h"
#include "reception/header/reception_header_lookups.h"
#include "reception/writing/box_checks.h"

#include <optional>
#include <string>

namespace kovra::reception {

// ---- searches -----------------------------------------------------------------------------

// The product search of the product field: every product, or, on a traced-product reception, the
// products of its trace map. "Produto" and "Código"; the code is chosen.
PesquisaCabecalho PesquisaProduto(const ReceptionContext& contexto);

// The box-number search: the document's announced boxes not yet received. A shipping list or an
// export order that is not given yet stops it with its message (large window) and the focus on
// that field; a document type without announced boxes has no search.
struct PesquisaCaixa {
    std::optional<PesquisaCabecalho> pesquisa;
    std::string mensagem;
    int fonte = 0;
    std::string foco;
};
PesquisaCaixa PesquisaNumeroCaixa(const ReceptionContext& contexto);

// ---- box number ---------------------------------------------------------------------------

// A typed box number travels in the weighing code's box field: digits that fit it, 8 or 11 when
// the company's code is printed on labels (leading zeros do not count). The refusal's text, empty
// when the number fits.
std::string RecusaNumeroCaixa(const std::string& numero, bool prefixoEmpresa);

// edtNumeroCaixaExit.
struct SaidaNumeroCaixa {
    enum class Acao {
        Vazio,     // no number: product, group and family cleared; product, weight, pieces open
        Recusado,  // not a box number: `mensagem`, nothing else changes
        Conferido, // checked against the document: `conferencia` says what to show and fill
    };
    Acao acao = Acao::Vazio;
    std::string mensagem;
    CheckOutcome conferencia;
};
// A number that fits is logged first when the company logs label reads, then checked against the
// reception's document (the entry form decides how, Manual fills the panel from the document).
SaidaNumeroCaixa ConfereNumeroCaixa(const ReceptionContext& contexto, const std::string& numero, int formaEntrada);

// AjustaPesoPorNumeroCaixa: on Manual, a user who must give the box number (OBRIGA_NUMERO_CAIXA_
// RECEPCAO not 0) types no weight or pieces: true when both are closed.
bool PesoPorNumeroCaixa(const ReceptionContext& contexto, int formaEntrada);

// ---- weight and pieces --------------------------------------------------------------------

// The product's minimum weight: 15 % of its gross weight (0 for an unknown product).
double PesoMinimoProduto(const ReceptionContext& contexto, double codigoProduto);

// A product set for automatic standard weight may only be received by its standard weight: false
// on Peso Padrão, otherwise whether the product is so set.
bool PermitePesoPadraoAutomatico(const ReceptionContext& contexto, double codigoProduto, int formaEntrada);

// edPesoChange (weight or pieces changed).
struct MudancaPeso {
    // Manual and Peso Padrão: the confirm button and its lamp follow the weight (on when not 0).
    std::optional<bool> confirma;
    std::string lblPeso;       // "Aguardando Pesagem..." or the weight "###0.000"
    bool abaixoMinimo = false; // "Pesagem Realizada!" hidden and a new weighing due
};
MudancaPeso MudaPeso(double peso, int formaEntrada, bool protocolo, double pesoMinimo);

// edPesoExit (weight or pieces left).
struct SaidaPeso {
    std::string mensagem;  // the standard-weight message (font 16): nothing else happens
    bool conclui = false;  // ConcluiLeituraPeso
    bool digitado = false; // vNovoProdMaterial := 1
};
SaidaPeso SaiPeso(const ReceptionContext& contexto, double peso, double codigoProduto, int formaEntrada,
                  bool automatico);

// edPesoKeyDown: Enter with a weight on Peso Padrão confirms; any key other than Enter says the
// weight was typed (vNovoProdMaterial), which keeps the focus from coming back after a confirmation.
struct TeclaPeso {
    bool confirma = false;
    int novoProdMaterial = 0;
};
TeclaPeso TeclaNoPeso(bool enter, double peso, int formaEntrada);

} // namespace kovra::reception
