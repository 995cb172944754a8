#pragma once
// BoxReader: the way of one read box code in the reception detail window, from the text the reader
// port, the barcode edit, the manual barcode box, a storage-return file or a confirmed weighing
// gives, to the item writer: layout of the code's length, the box's history in the plant
// (KOVRA_PCP.LOTE_ENTRADA) and among the announced boxes (KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO),
// the checks of the reception type, the EAN fallback, weight, pieces, tares, dates, destination,
// traced piece, label language and SIF. Text in, one outcome out: the window shows the refusal,
// stages a transfer box for its weighing, or refreshes after the items written.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/reading/barcode_layout.h"
#include "reception/writing/box_checks.h"
#include "reception/writing/item_writer.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kovra::reception {

// A read that stops: what the operator is shown and where the window goes.
struct Recusa {
    // How it is shown: the message window, a warning or information box, or not at all (the
    // check that refused showed its own message, or none is due).
    enum class Forma { Janela, Aviso, Informacao, Erro, Nenhuma };
    std::string id; // "R1".."R29"; "LAYOUT" (no layout for the length), "PARAMETRO"
                    // (internal code against its layout); "DOCUMENTO", "SEQUENCIA",
                    // "RASTREADA", "NOTA" (the checks before the read)
    std::string texto;
    int fonte = 0; // message window font size
    Forma forma = Forma::Janela;
    bool esvazia = true; // DadosEntrada emptied (false: kept for another try)
    std::string foco;    // control that takes the focus ("" none)
};

// The product restriction of the composition query the weighing opens (Q_VerificaProdutoComposto).
struct Composicao {
    std::string tipo; // "C" composite (restrict to edProduto), "V" the product itself
    double codigoProduto = 0;
};

// What the traced-piece dialog gave (TF_Recepcao_Produto_Sequencia).
struct SequenciaRastreada {
    std::string sequencia;  // Edit_Sequencia
    std::string banda;      // Edit_Banda
    db::DateTime dataAbate; // cxDataAbate
    std::string dataTexto;  // the date edit's text
};

// The detail window's fields the reader reads at each read.
struct JanelaLeitura {
    int formaEntrada = 0;             // rgFormaEntrada: 0 L, 1 B, 2 M, 3 P, 4 A
    bool dataValidadeFocavel = false; // cxDataValidade can take the focus
    double dataValidade = 0;          // its date (0: empty)
    bool numeroLoteVisivel = false;   // EdtNumeroLote
    std::string numeroLote;
    bool informouCaixa = true;            // the box number came with the code (false: a weighing made it)
    int produtoTerceiro = 0;              // vProdutoTerceiro
    int permiteEnderecarCamara = 0;       // station's PERMITE_ENDERECAR_CAMARA
    std::optional<Composicao> composicao; // null: the query is not open (restricts nothing)
    bool produtoFocavel = false;          // edProduto can take the focus
    double produto = 0;                   // edProduto
    bool gancheira = false;               // cbGancheira
    int pecasGancheira = 1;               // SpinGancheira
    bool pecasVisivel = false;            // edPecas visible
    std::string pecas;                    // edPecas text
    double tara = 0;                      // edtTara
    double taraMaterial = 0;              // edtTaraMaterial
    db::Value dataAbate;                  // cxDataAbate
    std::string idioma;                   // edtIdioma
    bool idiomaFocavel = false;           // edtIdioma visible and enabled
    double sif = 0;                       // edtSif
    std::string portaImpressora;          // cbPortaImpressora
    bool procedenciaVisivel = false;      // pnlProcedencia (the header's provenance) shown
    bool imprimeEtiqueta = false;         // cbImprimeEtq ("Imprimir Etiqueta")
};

// The box checks of the item writer's area, injected so that tests can script them. Each gives
// nothing when the box passes, else the refusal to show (its id is set by the reader; a refusal
// whose form is Nenhuma was shown by the check itself).
struct BoxChecks {
    // The box against the reception's document.
    std::function<std::optional<Recusa>(int formaEntrada, const std::string& numeroCaixa)> ValidaCaixaConsistencia;
    // A reader reception's single entry-invoice number (a SilentAbort counts as a refusal shown).
    std::function<std::optional<Recusa>()> ValidaNumeroNotaTransferencia;
};

// What the reader asks of the window.
struct ReaderHooks {
    // Saves the header (TF_DetailGrid5.Grava) and puts the record back into edit state.
    std::function<void()> gravaCabecalho;
    // The warehouse found for the product became the header's; its exit check runs.
    std::function<void(double codigoAlmoxarifado)> almoxarifadoDoProduto;
    // Label and pallet decisions of a product (print a label? palletize automatically?). Unset, the
    // label follows the window's "Imprimir Etiqueta" (janela.imprimeEtiqueta) and the pallet
    // decision is none; GanchosDaRecepcao gives the reception's own pallet decision. Tests set them.
    std::function<bool(double sequencialProduto)> DefineImpressaoEtiqueta;
    std::function<bool(double sequencialProduto)> VerificaPaletizacaoAutomatica;
    // The traced-piece dialog; null: cancelled.
    std::function<std::optional<SequenciaRastreada>()> pedeSequencia;
    // The supplier-label routine, for a company that reads supplier labels.
    std::function<bool(const std::string& codigo)> AdicionaItemEtiquetaFornecedor;
    // Shows a refusal (default: the message window, a warning box for R29); tests record.
    std::function<void(const Recusa&)> mostraRecusa;
};

// One read's result.
struct LeituraCaixa {
    bool recebido = false;                      // the last box was written
    std::optional<Recusa> recusa;               // why the read stopped
    std::optional<ItemRecepcao> caixaEstagiada; // a transfer box waiting for its weighing
    std::vector<double> idsItens;               // items written by this read (a pallet: several)
    std::vector<std::string> numerosCaixa;
    int caixasContadas = 0;          // the box counter grows by this
    std::string dadosEntrada;        // what stays in DadosEntrada
    bool etiquetaFornecedor = false; // the supplier-label routine took the read
};

// The product tares (kg) of the current product, as the window keeps them.
struct TarasProduto {
    double pesoCarretilha = 0; // p_pesoCarretilha
    double pesoGancheira = 0;  // p_pesoGancheira
    double taraEmbalagem = 0;  // p_tara_embalagem
    double taraCaixa = 0;      // p_tara_caixa
    double taraTotalUnd = 0;   // p_tara_total_und
};

class BoxReader {
public:
    // How long a layout read stays in use at the station (seconds, by the process's clock).
    static constexpr double kValidadeLayout = 10.0;

    BoxReader(ReceptionContext& contexto, ReceptionServices& servicos, ItemWriterFn gravaItem, BoxChecks checks,
              ReaderHooks hooks = {});

    // The window's fields, read at each read.
    JanelaLeitura janela;
    // Tares of the last product read; traced-piece data and slaughter date of the last box.
    TarasProduto taras;
    double rastrSequencia = 0, rastrBanda = 0, rastrId = 0;
    db::Value dataAbate;
    double idLinhaProducao = 0;

    // A reader packet (ComDataPacket1Packet): not cut, blanks kept, not logged.
    LeituraCaixa LeituraPorta(const std::string& pacote);
    // The barcode edit (edtCodBarExit), and the manual barcode box (Ctrl+Shift+R).
    LeituraCaixa CodigoDigitado(const std::string& texto);
    LeituraCaixa CodigoManual(const std::string& texto);
    // Typed, imported and internal codes: marker, blanks, layout, then LeCaixasPallet.
    LeituraCaixa ProcessaCodigoBarras(const std::string& dados);
    // One box, or every unreceived box of a pallet ("P" + pallet id, transfers and purchases).
    LeituraCaixa LeCaixasPallet(const std::string& dadosEntrada);
    // One box (AdicionaItemCodigoBarras): the outcome's recebido is retornoFuncaoLDE.
    LeituraCaixa AdicionaItemCodigoBarras(const std::string& dadosEntrada);

    // Tares (kg) of a product: fills `taras`, returns its total tare (CalculaTaraProduto).
    double CalculaTaraProduto(const std::string& codigoProduto);
    // Only the trolley tare (the company's), the others 0 (CarregaTaraCarretilha).
    double CarregaTaraCarretilha();
    // A traced piece announced for reception read when the company or the header is not ready:
    // a refusal ("RASTREADA") after its message; nothing otherwise.
    std::optional<Recusa> ValidaCaixaRastreada(const std::string& numeroCaixa);

private:
    struct Caixa;
    struct Passo;
    // AdicionaItemCodigoBarras, in its numbered steps; each gives the refusal that stops the read.
    LeituraCaixa adiciona(const std::string& dados);
    std::optional<Recusa> confereCabecalho(Passo& p);
    std::optional<Recusa> leLayout(Passo& p);
    std::optional<Recusa> cortaNumeroCaixa(Passo& p);
    std::optional<Recusa> localizaCaixa(Passo& p);
    std::optional<Recusa> confereDocumento(Passo& p);
    std::optional<Recusa> confereProduto(Passo& p);
    std::optional<Recusa> confereAlmoxarifado(Passo& p);
    std::optional<Recusa> lePesoPecas(Passo& p);
    std::optional<Recusa> leTaras(Passo& p);
    std::optional<Recusa> leDatas(Passo& p);
    std::optional<Recusa> leDestino(Passo& p);
    std::optional<Recusa> lePecaRastreada(Passo& p);
    std::optional<Recusa> decideEtiqueta(Passo& p);
    LeituraCaixa entrega(Passo& p, LeituraCaixa r);
    std::optional<Recusa> checaCodigoDigitado(const std::string& texto);
    LeituraCaixa recusa(LeituraCaixa r, Recusa rec, const std::string& dados);
    void mostra(const Recusa& r);
    bool temLayout(int comprimento);
    // The layout of a code length. A read sees one layout per length from its outermost public
    // entry (Leitura) to its end; between reads the station keeps the layouts it read for
    // kValidadeLayout, so that a layout edited meanwhile is seen within that time, and a length
    // that had no layout is looked up again at the next read.
    const BarcodeLayout& layoutDe(int comprimento);
    void renovaLayouts();
    struct Leitura {
        explicit Leitura(BoxReader& r) : leitor(r)
        {
            if (leitor.profundidade_++ == 0)
                leitor.renovaLayouts();
        }
        ~Leitura() { --leitor.profundidade_; }
        Leitura(const Leitura&) = delete;
        Leitura& operator=(const Leitura&) = delete;
        BoxReader& leitor;
    };

    ReceptionContext& ctx_;
    ReceptionServices& servicos_;
    ItemWriterFn gravaItem_;
    BoxChecks checks_;
    ReaderHooks hooks_;
    struct LayoutLido {
        int comprimento;
        BarcodeLayout layout;
        double lido; // when, by the process's clock (days)
    };
    std::vector<LayoutLido> layouts_;
    int profundidade_ = 0;
};

// A box check's outcome as the reader takes it: nothing when the box passes, else the refusal.
std::optional<Recusa> RecusaDe(const CheckOutcome& c);
// The item writer's box checks on the reception (box_checks), called straight from the reader.
BoxChecks ChecksDaRecepcao(ReceptionContext& contexto);
// The reception's decisions for the reader: the product's automatic palletizing
// (VerificaPaletizacaoAutomatica over its product row). The window adds its own hooks.
ReaderHooks GanchosDaRecepcao(ReceptionContext& contexto);

// Whether a shipping list exists: in KOVRA_VEN.ROMANEIO or among the announced boxes.
bool ExisteRomaneio(db::Session& session, double seqRomaneio);

// The whole part of a weight plus its tenths, the half tenth rounded to even after a nudge of
// 0.0001 tenth (2.25 gives 2.3, 2.24 gives 2.2).
double Redonda(double valor);

// True for an empty text or one that reads as a number (blanks around allowed, decimal comma).
bool TestaReal(const std::string& linha);

// Shows a refusal as the window does: the message window at its font size (no error sound), or
// the warning or information box it names.
void ApresentaRecusa(const Recusa& r);

} // namespace kovra::reception
