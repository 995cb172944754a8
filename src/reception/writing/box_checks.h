#pragma once
// The checks a box passes before the reception detail window accepts it: the box against the
// reception document's announced boxes, the entry-invoice number of a reader reception, the
// warehouse of the entry invoice, and the storage-return consistency. Each reads the reception
// context and the database and returns what the window shows (message, font, focus); the window
// applies it. The RFID link of a written item is here too.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"

#include <functional>
#include <string>

namespace kovra::reception {

// What a closed reception answers to every item written into it.
inline constexpr const char* kMsgEncerradaSemItens = "Recepção encerrada!\rImpossível adicionar algum item.";
inline constexpr int kFonteRecepcaoEncerrada = 20;

// The reception is closed in the database (whatever a window still shows). A write asks it inside
// its own transaction, which holds the write lock, so that no closing lands between the answer and
// the write.
bool RecepcaoEncerradaNoBanco(db::Session& sessao, double idRecepcao);
// The closing and reopening stamps of the reception as stored now differ from those the record
// read (a closing or reopening made elsewhere since): no stamp the record did not see is undone.
bool EncerramentoAlteradoNoBanco(db::Query& registro);

// A number of a database value: numbers as they are, numeric texts read, anything else `seNulo`.
double numeroValor(const db::Value& v, double seNulo = 0);

// Where the window puts the focus after a check.
enum class FocoCheck { Nenhum, Produto, CodigoBarras, Almoxarifado };

struct CheckOutcome {
    bool ok = true;
    std::string mensagem; // empty: nothing to show
    int fonte = 0;        // the large message (ui::showLargeMessage) at this font
    bool erro = false;    // an error box instead of the large message window
    FocoCheck foco = FocoCheck::Nenhum;
    bool limpaNumeroCaixa = false;  // empty the typed box number (manual entry)
    bool limpaCodigoBarras = false; // empty the barcode field
    bool limpaAlmoxarifado = false; // empty the warehouse field
    // A typed box that passed (manual entry): what fills the product, weight and pieces, which
    // are then locked; `travaCampos` false unlocks them.
    bool preencheCampos = false;
    bool travaCampos = false;
    std::string codigoProduto;
    double peso = 0;
    double quantidade = 0;
};

// The entry-form index of the window's choice: 0 L (reader), 1 B (scale), 2 M (manual),
// 3 P (standard weight), 4 A (file).
int indiceFormaEntrada(const std::string& formaEntrada);

// The box against the reception document (shipping list R, export order P, invoice N).
// `numeroCaixaDigitado` is the manual entry's box field (index 2 checks only a typed box).
CheckOutcome ValidaCaixaConsistencia(const ReceptionContext& contexto, int formaEntrada, const std::string& numeroCaixa,
                                     const std::string& numeroCaixaDigitado = {});

// The document number of a text: for companies of country 5860 its last seven characters; 0 when
// it is not a number.
double RetornaNumeroDocumento(const ReceptionContext& contexto, const std::string& documento);

// A reader reception (entry form L) whose items were received with another entry-invoice number
// is refused.
CheckOutcome ValidaNumeroNotaTransferencia(const ReceptionContext& contexto);

// Builds the consistency rows of a storage-return box (kovra_ven.pkg_recepcao_produto); a
// failure is shown, not ignored.
CheckOutcome GeraConsistenciaArmazenagem(const ReceptionContext& contexto, const std::string& numeroCaixa,
                                         double idRecepcaoProduto);

// The warehouse of the entry invoice's item of the product's material against the reception's.
// `codigoProduto` is the product field; `nomeAlmoxarifado` the warehouse name the window shows.
CheckOutcome ValidaAlmoxarifadoNotaEntrada(const ReceptionContext& contexto, const std::string& codigoProduto,
                                           const std::string& nomeAlmoxarifado = {});

// Reads the code of the barcode field: on a transfer ("E") or purchase ("C") reception a code "P"
// followed by a pallet id reads, one by one, every box announced on that pallet for the
// reception's company and not yet received, stopping at the first the add-item routine refuses;
// any other code is read once. The result is the last read's (false when nothing was read).
bool LeCaixasPallet(const ReceptionContext& contexto, const std::string& dadosEntrada,
                    const std::function<bool(const std::string& dadosEntrada)>& adicionaItemCodigoBarras);

// Links the antenna's last tag to the stock box of a new item; raises OperatorError when there
// is no usable tag (or the tag is linked elsewhere). True when a tag was linked.
bool VinculaTagItemRecepcao(const ReceptionContext& contexto, RfidLink* rfid, double idItemRecepcao);

} // namespace kovra::reception
