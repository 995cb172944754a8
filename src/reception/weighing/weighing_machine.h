#pragma once
// The weighing panel's reading of scale frames, without the window: a frame and the panel's state
// at that moment go in; what to show, which lamps and buttons to switch, whether a weighing is
// armed and whether to confirm come out. Two readers as the station's settings say: the named
// models (TOLEDO, LIDER, DIGITRON) cut by their frame layout, every other scale through the
// generic frame parser TBalanca. The stock-return window reads generic scales only, with its own
// rules (Perfil::RetornoEstoque).
#include "common/RotinasPeriferico.h"
#include "devices/scale/U_RotinaBalanca.h"
#include <optional>
#include <string>
#include <string_view>

namespace kovra::reception {

// A named model's frame cut into its stability text and its weight.
struct LeituraFixa {
    std::string estabilidade; // one character, or empty
    double peso = 0;
};

// Cuts a frame of the named model of the settings (`Balanca`); nothing when the frame is not one
// of that model (no start character where the model wants one). A model the reader does not know
// reads weight 0. Numbers use the decimal comma or point as the model sends them, whatever the
// machine's locale.
std::optional<LeituraFixa> CortaLeituraFixa(const TParametrizacaoPeriferico& p, std::string_view s);

// The text between the last complete pair of the start and end marks, empty when there is none.
std::string RetornaValor(char cIni, char cFim, std::string_view s);

enum class CampoPeso { Nenhum, Produto, Material };

// The weighing panel as the frame finds it.
struct PainelPesagem {
    double produto = 0;                 // product code entered (edProduto)
    double material = 0;                // material code entered (edMaterial)
    double tara = 0;                    // edtTara
    double taraMaterial = 0;            // edtTaraMaterial
    CampoPeso foco = CampoPeso::Nenhum; // the weight field that has the focus
    bool painelProduto = true;          // pnlProduto shown (else the material panel)
    bool sequenciaAberta = false;       // the traced-piece sequence dialog is showing
    bool temCategoria = false;          // the reception has a category (codigo_categoria > 0)
    bool tipoMaterial = false;          // reception type "M"
    int formaEntrada = 1;               // 0 L, 1 B, 2 M, 3 P, 4 A
    bool automatico = false;            // "Pesagem Automática"
    bool transferenciaPendente = false; // a staged transfer weight waits for confirmation
    bool confirmando = false;           // a confirmation (or one of its dialogs) is running
    bool pedidoPendente = false;        // request protocol: a weighing was asked of the scale
    bool painelVisivel = true;          // stock return: the weighing panel is shown
    double pesoMinimo = 0;
};

enum class CorPeso { Inalterada, Verde, Vermelha };

struct ResultadoLeitura {
    bool ignorado = false;              // the frame was not for this panel
    std::optional<double> pesoProduto;  // value for edPeso (stock return: the weight field)
    std::optional<double> pesoMaterial; // value for edPesoMaterial
    std::optional<double> lblPeso;      // the large weight caption
    CorPeso cor = CorPeso::Inalterada;
    bool alteraBotoes = false; // lamps and buttons below apply
    bool ledProduto = false, ledMaterial = false;
    bool botaoProduto = false, botaoMaterial = false;
    bool focaPeso = false;  // focus and select the weight field
    bool confirmar = false; // click the confirm button of the visible panel
    std::string motivo;     // why a generic frame was refused (empty when read)
};

class WeighingMachine {
public:
    enum class Perfil { Recepcao, RetornoEstoque };

    explicit WeighingMachine(const TParametrizacaoPeriferico& p, Perfil perfil = Perfil::Recepcao);

    // One frame (after the station's waiting time).
    ResultadoLeitura leitura(std::string_view frame, const PainelPesagem& painel);

    // A new weighing may be confirmed.
    bool NovaPesagem() const { return novaPesagem_; }
    // Armed by a new product, by AtivaPesagem and by the window's own rules.
    void arma() { novaPesagem_ = true; }
    // A weighing was confirmed (or its confirmation started): the scale must drop first.
    void confirmada() { novaPesagem_ = false; }
    // The connection was made, lost or failed: no half frame survives it.
    void Reinicia();

    TBalanca& balanca() { return balanca_; }
    const TParametrizacaoPeriferico& parametros() const { return p_; }

private:
    ResultadoLeitura leituraFixa(std::string_view s, const PainelPesagem& painel);
    ResultadoLeitura leituraGenerica(std::string_view s, const PainelPesagem& painel);
    ResultadoLeitura leituraRetorno(std::string_view s, const PainelPesagem& painel);

    TParametrizacaoPeriferico p_;
    Perfil perfil_;
    TBalanca balanca_;
    bool novaPesagem_ = false;
    int contadorPesagens_ = 0;
    double pesoAnterior_ = 0;
};

} // namespace kovra::reception
