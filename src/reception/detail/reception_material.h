#pragma once
// The material weighing of the reception detail window (receptions of materials, type "M"): the
// typed material fills its panel, the weight edit switches the confirm button, and the confirm
// button (or the scale's answer under the request protocol) records one weighing of the material
// through the plant's package. The engine takes the window's fields as values and says what to
// show; MaterialPanelWiring (material_panel_wiring.h) connects it to the window's material panel.
#include "reception/core/reception_context.h"
#include "reception/core/reception_services.h"
#include "reception/weighing/reception_manual_entry.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kovra::reception {

// ---- material exit --------------------------------------------------------------------------

struct EntradaMaterial {
    double codigo = 0;              // edMaterial
    std::string taraRecepcao;       // v_tara_recepcao: "P" takes the trolley tare
    double taraCarretilha = 0;      // the company's trolley tare
    double codigoPesagemAntigo = 0; // the code the tare was last taken for
    bool gancheira = false;         // cbGancheira: the weight takes one decimal
};

struct MaterialDigitado {
    bool encontrado = false;
    std::string nome, grupo, familia;   // lblMaterial, lblGrupoMaterial, lblFamiliaMaterial (empty: cleared)
    double pesoMinimo = 0;              // 15 % of the material's gross weight
    std::optional<double> taraMaterial; // new edtTaraMaterial
    bool zeraTaraProduto = false;       // edtTara := 0
    double codigoPesagemAntigo = 0;
    // A blocked material: the message, the focus back to the material, material, its tare and its
    // weight cleared, the exit aborted.
    bool bloqueado = false;
    std::string mensagem;
    int decimaisPeso = 3; // edPesoMaterial
};

// edMaterialExit. A code that names no material leaves nothing of an earlier one on the panel.
MaterialDigitado LeMaterialDigitado(db::Session& sessao, const EntradaMaterial& entrada);

// The latest blocking history row of the material says "B".
bool MaterialBloqueado(db::Session& sessao, const db::Value& codigoMaterial);

// edPesoMaterialChange: with entry form Manual the confirm button and its lamp follow the weight
// (on exactly when it is not 0); other forms leave them to the scale (nothing).
std::optional<bool> BotaoMaterialPeloPeso(int formaEntrada, double peso);

// ---- recording a weighing -------------------------------------------------------------------

struct PesagemMaterial {
    double idRecepcao = 0;
    double material = 0;           // edMaterial
    double peso = 0;               // edPesoMaterial
    std::string formaEntrada;      // the record's "Forma Entrada"
    double codigoAlmoxarifado = 0; // the record's warehouse (0: the material's own)
    std::string almoxarifado;      // as the message names them
    std::string materialTexto;
    bool encerrou = false; // the list says the reception was closed
    std::string tipoRecepcao;
};

struct GravacaoMaterial {
    bool gravou = false;
    std::string mensagem;   // a refusal (message window, font 14); empty: silent
    bool encerrada = false; // refused: the reception is closed in the database
};

// Steps of the confirmation: the material active in the record's warehouse, a closed material
// reception ends quietly, the header saved (`gravaCabecalho`; its failure raises and stops), then
// the weighing is recorded by KOVRA_VEN.PKG_ITEM_RECEPCAO_MATERIAL.INCLUIR (quantity 0) in one
// transaction of its own, committed once here; a database error rolls it back and is raised.
GravacaoMaterial GravaPesagemMaterial(db::Session& sessao, const PesagemMaterial& pesagem,
                                      const std::function<void()>& gravaCabecalho);

// Only the package call, inside whatever transaction the caller holds (a savepoint of it).
void IncluiMaterialRecepcao(db::Session& sessao, double idRecepcao, double material, double peso,
                            const std::string& formaEntrada);

// ---- the confirm button and the request protocol --------------------------------------------

// b_PesagemMaterialClick. With the request protocol a click asks the scale for a weight (one
// command character) and only that answer records the weighing; after it the button waits
// 4000 ms off (a timer: nothing blocks meanwhile), then shows "Aguardando Pesagem..." and is on.
class BotaoPesagemMaterial {
public:
    struct Acoes {
        std::function<GravacaoMaterial()> grava;        // the checks, the header, the package call
        std::function<void(const std::string&)> recusa; // shows a refusal
        std::function<bool()> portaConectada;
        std::function<void(char)> enviaComando;
        std::function<void(const std::string&)> lblPeso;
        std::function<void(bool)> habilitaBotao; // b_PesagemMaterial
        std::function<void(bool)> lampada;       // LedMaterial
        std::function<void()> desarma;           // the scale must drop before the next weighing
        std::function<void()> depois;            // items, weight 0, next weighing, header layout
    };
    struct Estado {
        bool protocolo = false; // protocoloBalancaPrix = 1
        char comando = 0;       // ComandoLeituraPrix
        double material = 0;    // edMaterial
    };

    BotaoPesagemMaterial(Scheduler& scheduler, Acoes acoes) : scheduler_(scheduler), acoes_(std::move(acoes)) {}
    ~BotaoPesagemMaterial();

    // A click (doPacote false) or the scale's answer (true). True when a weighing was recorded.
    bool b_PesagemMaterialClick(const Estado& estado, bool doPacote);

    bool pedidoPendente() const { return pedido_; }
    bool NovaPesagem() const { return novaPesagem_; }
    bool aguardando() const { return espera_ != 0; }

    static constexpr std::chrono::milliseconds kEspera = kEsperaPedido;

private:
    Scheduler& scheduler_;
    Acoes acoes_;
    bool pedido_ = false;
    bool novaPesagem_ = false;
    Scheduler::Id espera_ = 0;
};

} // namespace kovra::reception
