#pragma once
// The hand entry of the reception detail window: the typed product, the weight ranges of a
// category, the confirm button with the scale's request protocol, the export reception button and
// the storage-return file. Each piece takes the window's fields as values and says what to show,
// so that the window only applies it.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

// ---- product exit -------------------------------------------------------------------------

struct EntradaProduto {
    double codigo = 0;              // edProduto
    int formaEntrada = 1;           // 0 L, 1 B, 2 M, 3 P, 4 A
    bool gancheira = false;         // cbGancheira
    bool terminalRfid = false;      // the station reads RFID tags
    std::string taraRecepcao;       // v_tara_recepcao: "P" the product's tare
    double codigoPesagemAntigo = 0; // the code the tare was last taken for
};

struct ProdutoDigitado {
    bool encontrado = false;
    // A refusal: the exit ends with this message (focus back to the product).
    std::string mensagem;
    int fonte = 0;
    enum class Forma { Janela, Aviso, Erro } forma = Forma::Janela;
    bool aborta = false; // blocked material: box number, product, tare, weight, pieces cleared
    double sequencialProduto = 0;
    std::string descricao;      // L_Produto (empty: cleared)
    double pesoMinimo = 0;      // 15 % of the gross weight
    double apuracaoEstoque = 0; // v_apuracao_estoque
    bool utilizaRfid = false;
    std::optional<double> tara; // new edtTara
    std::optional<double> peso; // new edPeso
    bool zeraTaraMaterial = false;
    std::string grupo, familia;
    bool utilizaGancheira = false;
    int quantidadePecaGancheira = 0;
    int decimaisPeso = 3;
    double codigoPesagemAntigo = 0;
};

// edProdutoExit. `calculaTara` gives the product's tare (CalculaTaraProduto).
ProdutoDigitado LeProdutoDigitado(const ReceptionContext& contexto, const EntradaProduto& entrada,
                                  const std::function<double(const std::string& codigoProduto)>& calculaTara);

// The standard-weight message of a purchase of a product weighed by its standard weight.
extern const char* const kMensagemPesoPadraoAutomatico;

// ---- weight ranges of a category ----------------------------------------------------------

// The reception's category classifies by weight range.
bool ClassificaPorFaixaPeso(db::Session& sessao, const db::Value& idCategoria);

struct FaixaPeso {
    std::optional<std::string> codigoProduto; // the product of the first range that holds the weight
    std::string mensagem;                     // none: the message (font 22)
};
FaixaPeso LocalizaProdutoPeso(db::Session& sessao, const db::Value& idCategoria, double peso);

// ---- the confirm button and the request protocol -----------------------------------------

// After a requested weighing is recorded, the scale is asked again only after this wait: the confirm
// button off meanwhile, then "Aguardando Pesagem..." and the button back. A new wait replaces the
// running one; `espera` holds it (0 when none runs) and must outlive it.
inline constexpr std::chrono::milliseconds kEsperaPedido{4000};
void AguardaProximoPedido(Scheduler& scheduler, Scheduler::Id& espera,
                          const std::function<void(const std::string&)>& lblPeso,
                          const std::function<void(bool)>& habilitaBotao);

// B_PesagemClick. With the request protocol (the scale answers a one-character read command), a
// click asks the scale for a weight and only that answer completes the weighing; after it, the
// button waits 4000 ms off before it can ask again (a timer: nothing blocks meanwhile).
class BotaoPesagem {
public:
    struct Acoes {
        // The weight-range product of a category: true when the click may go on.
        std::function<bool()> faixaPeso;
        std::function<void()> ValidaAlmoxarifadoNotaEntrada;
        std::function<bool()> quantidadeEtiquetas; // entry form P with labels: the quantity dialog
        std::function<bool()> ValidaNumeroNotaTransferencia;
        std::function<bool()> ExecutaPesagemProduto;
        std::function<bool()> portaConectada;
        std::function<void(char)> enviaComando;          // writes the read command to the scale
        std::function<void(const std::string&)> lblPeso; // the large caption
        std::function<void(bool)> habilitaBotao;         // B_Pesagem enabled
    };
    struct Estado {
        bool protocolo = false; // protocoloBalancaPrix = 1
        char comando = 0;       // ComandoLeituraPrix
        double produto = 0;     // edProduto
        int formaEntrada = 1;
        bool imprimeEtiqueta = false; // cbImprimeEtq
        bool automatico = false;      // cbPesoAutomatico
    };

    BotaoPesagem(Scheduler& scheduler, Acoes acoes) : scheduler_(scheduler), acoes_(std::move(acoes)) {}
    ~BotaoPesagem();

    // A click of the button (doPacote false) or the scale's answer (true).
    void B_PesagemClick(const Estado& estado, bool doPacote);

    bool pedidoPendente() const { return pedido_; } // a weight was asked and not yet answered
    bool NovaPesagem() const { return novaPesagem_; }
    void setNovaPesagem(bool v) { novaPesagem_ = v; }
    int contadorPesagens() const { return contador_; }
    void contaPesagem() { ++contador_; }
    bool aguardando() const { return espera_ != 0; } // the 4000 ms wait runs

    static constexpr std::chrono::milliseconds kEspera = kEsperaPedido;

private:
    Scheduler& scheduler_;
    Acoes acoes_;
    bool pedido_ = false;
    bool novaPesagem_ = false;
    int contador_ = 0;
    Scheduler::Id espera_ = 0;
};

// ---- export reception ---------------------------------------------------------------------

// The export button's state: it receives while boxes of the order are outstanding, and undoes a
// reception that received them.
enum class AcaoExportacao { Recepcionar, Desfazer };

// By the reception's items: none received yet, receive; received and none outstanding, undo;
// received with boxes still outstanding, nothing (the button is off).
struct EstadoExportacao {
    AcaoExportacao acao = AcaoExportacao::Recepcionar;
    bool habilitado = true;
    std::string legenda; // "Recepcionar Produtos" / "Desfazer Recepção"
};
EstadoExportacao AtualizaBotaoRecepcaoExportacao(db::Session& sessao, double idRecepcao);

struct ResultadoExportacao {
    bool executou = false;
    std::string mensagem; // refusal or database error
    std::string foco;
};
// btnRecepcionaExpClick: warehouse and destination of the header, the header saved (a failed save
// stops), then the package, committed.
ResultadoExportacao RecepcionaExportacao(ReceptionContext& contexto, AcaoExportacao acao, int permiteEnderecarCamara,
                                         const std::function<void()>& gravaCabecalho);

// ---- storage-return file ------------------------------------------------------------------

struct CampoArquivo {
    int posicao = 0; // 1-based
    int tamanho = 0;
};
struct ArquivoRetorno {
    std::vector<std::string> codigos; // the barcode of every line that has one, in order
    std::vector<int> linhasCodigos;   // the line (from 1) of each of them
    int linhas = 0;
    std::string erro; // the structure is wrong: nothing is received
};
// Reads the fixed-width file (Windows-1252, lines ending CR LF or LF): every line must be
// `tamanhoLinha` characters long; the barcode field of each, trimmed. Only a regular file within the
// import size limit (import_file.h) is read, a line at a time; a device, a FIFO, a larger file or a
// line past the layout's length is refused at once with its message, and nothing is returned.
ArquivoRetorno LeArquivoRetornoArmazenagem(const std::string& caminho, int tamanhoLinha, CampoArquivo codigoBarra,
                                           const std::function<void(int linha, int total)>& progresso = {});

// The layout of the storage warehouse's return file: the line length and the barcode field; an
// error text when the layout has no CODIGO_BARRA.
struct LayoutRetorno {
    int tamanhoLinha = 0;
    std::optional<CampoArquivo> codigoBarra;
};
LayoutRetorno LayoutRetornoArmazenagem(db::Session& sessao, const db::Value& idArmazemExportacao);

// The header a storage return is imported into: its entity and its entry invoice. Empty: complete.
std::string ValidaCabecalhoRetornoArmazenagem(const ReceptionContext& contexto);
// The layout's barcode field. Empty: present.
std::string ValidaLayoutRetornoArmazenagem(const LayoutRetorno& layout);

// btnRecepcaoProdutoArmazenagemClick once the file is chosen: the header's entity and invoice, the
// layout's barcode field and the file's structure are checked before anything is received; then
// each line's barcode passes the document-number rule and the read-code path, whose own messages
// report the lines that fail, and the import goes on to the end.
struct ImportacaoRetorno {
    std::string erro;         // a check before the import (nothing received)
    bool erroArquivo = false; // ... of the file itself (missing, a line of the wrong length)
    int lidas = 0;            // codes handed to the read-code path
    int recebidas = 0;        // ... that it received
};
// The two passes the gauge follows: the file's structure, then the import.
enum class FaseImportacao { Verificando, Importando };
ImportacaoRetorno
ImportaRetornoArmazenagem(const ReceptionContext& contexto, const LayoutRetorno& layout, const std::string& caminho,
                          const std::function<bool()>& validaNota,
                          const std::function<bool(const std::string& codigo)>& processa,
                          const std::function<void(FaseImportacao, int linha, int total)>& progresso = {});

} // namespace kovra::reception
