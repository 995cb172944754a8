#pragma once
// What the reception detail window shows, as a pure function of the reception and its settings:
// (reception type, entry form, document type, stock-control version, settings, record state) in,
// the states of the window's controls out (visible, enabled, read-only, checked, colour, place),
// with the record fields the layout writes and the device and focus moves it asks for. The window
// applies a state with one applier (AplicaEstadoTela in U_Recepcao_Produto_Detalhe); nothing here
// touches a widget or the database, so the tables of the tests drive it directly.
//
// Controls are named as the window's design names them ("pnlNota", "DBEdit3", ...); the items of
// the two radio groups are "rgFormaEntrada0".."rgFormaEntrada4" and "rgTipoDocumento0".."2".
#include "platform/db/value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kovra::reception {

// Entry forms, as the items of rgFormaEntrada ("Forma Entrada" L, B, M, P, A).
enum FormaEntrada : int { feLeitor = 0, feBalanca = 1, feManual = 2, fePesoPadrao = 3, feArquivo = 4 };
// The letter of an entry-form item ("L" for an index out of range) and back (0 for other letters).
std::string LetraFormaEntrada(int indice);
int IndiceFormaEntrada(const std::string& letra);
// The document-type items: Romaneio "R" 0, Nota "N" 1, Pedido "P" 2 (-1 for any other letter).
int IndiceTipoDocumento(const std::string& letra);
std::string LetraTipoDocumento(int indice);

enum class EstadoRegistro { Browse, Edit, Insert };

// Background colours the layout gives edits.
enum class Cor { Janela, FaceBotao, Menu, Info };

struct ControlState {
    std::optional<bool> visivel;
    std::optional<bool> habilitado;
    std::optional<bool> somenteLeitura;
    std::optional<bool> marcado; // check boxes, radio items, lamps
    std::optional<Cor> cor;
    std::optional<int> esquerda, topo; // design positions
    std::optional<int> indice;         // selected item of a list
    std::optional<std::string> texto;  // caption or text
    bool limpa = false;                // the edit is emptied (or set to 0)

    // Applies what `depois` sets over this state.
    void merge(const ControlState& depois);
};

// The inputs of the layout.
struct ViewInputs {
    std::string tipo;                // first character of "Tipo Recepção"
    int formaEntrada = feLeitor;     // selected item of rgFormaEntrada
    std::string tipoDocumento = "N"; // TIPO_DOCUMENTO shown by rgTipoDocumento
    int versaoControleEstoque = 0;   // VERSAO_CONTROLE_ESTOQUE (2: the document kind is not asked)
    double codigoPaisEmpresa = 0;    // CODIGO_PAIS_EMPRESA
    EstadoRegistro estado = EstadoRegistro::Browse;
    bool encerrada = false;   // "Usuário Encerramento" or "Data Encerramento" filled
    bool temItens = false;    // the visible item grid has rows
    bool pedidoVenda = false; // SEQUENCIAL_PEDIDO_VENDA filled

    // Window state.
    bool inicializando = false;
    bool imprimeEtiqueta = false;        // cbImprimeEtq
    bool paletizar = false;              // cbPaletizar
    bool gancheira = false;              // cbGancheira
    bool loginManual = false;            // vLoginManual: manual weighing authorized
    bool produtoEscolhido = false;       // edProduto > 0
    bool materialEscolhido = false;      // edMaterial > 0
    bool classificaPorFaixaPeso = false; // the record's category classifies by weight range

    // Station (TParametrizacaoPeriferico) and user.
    std::string tipoLeitor; // "L" keyboard reader, "S" serial reader
    int protocoloBalancaPrix = 0;
    bool permitirPesagemAutomatica = false; // PERMITIR_PESAGEM_RECEPCAO_AUT of the user

    // KOVRA_VEN.PARAMETROS of the reception's company.
    std::string taraRecepcao;           // TARA_RECEPCAO ("B": no tare)
    int utilizaAlmoxPadrao = 0;         // UTILIZA_ALMOX_PADRAO_RECEPCAO
    db::Value almoxarifadoPadrao;       // ALMOXARIFADO_PADRAO_RECEPCAO
    int solicitaSifCompra = 0;          // SOLICITA_SIF_COMPRA_PRODUTOS
    int utilizaDataAbate = 0;           // UTILIZA_DATA_ABATE_RECEPCAO
    int utilizaDataValidade = 0;        // UTILIZA_DATA_VALIDADE_RECEPCAO
    int utilizaNumeroLote = 0;          // UTILIZA_NUMERO_LOTE_RECEPCAO
    int confirmarPesoTransferencia = 0; // CONFIRMAR_PESO_TRANSFERENCIA
    int solicitaPlaca = 0;              // SOLICITA_PLACA_RECEPCAO
    int solicitaPecuarista = 0;         // SOLICITA_PECUARISTA_RECEPCAO
    int utilizaTransfRastreado = 0;     // UTILIZA_TRANSF_PROD_RASTREADO

    bool editando() const { return estado != EstadoRegistro::Browse; }
    bool versao2() const { return versaoControleEstoque == 2; }
};

// The weighing-panel rows, in their standard order.
inline const std::vector<std::string>& LinhasPesagem()
{
    static const std::vector<std::string> linhas{"NumeroCaixa", "Produto",      "Peso",      "Tara",
                                                 "Pecas",       "DataValidade", "DataAbate", "Lote"};
    return linhas;
}

class ReceptionViewState {
public:
    std::map<std::string, ControlState> controles;
    // Record fields the layout writes (Null clears); only ever set while the record is edited.
    std::map<std::string, db::Value> campos;
    std::optional<int> formaEntrada;    // entry-form item to select
    std::optional<int> tipoDocumento;   // document-type item to select
    std::optional<bool> leitorAtivo;    // false: the reader port closes; true: the reader resumes
    std::optional<bool> loginManual;    // the new vLoginManual
    bool ativaPesagem = false;          // arm a weighing (AtivaPesagem)
    bool verificaAlmoxarifado = false;  // run the warehouse exit check on the default warehouse
    std::optional<int> alturaPesagem;   // GroupBoxPesagem: the category panel's height plus this
    std::optional<bool> itensPreenchem; // the item group fills the item area (true) or shares it
    std::string foco;                   // control to focus when it can take the focus

    ControlState& operator[](const std::string& nome) { return controles[nome]; }
    const ControlState* find(const std::string& nome) const;
    // Applies what `depois` sets over this state (later operations win).
    void merge(const ReceptionViewState& depois);
    // The visible weighing rows in their order, as the panel shows them.
    std::vector<std::string> ordemPesagem() const;
};

// The steps of the layout; each gives what it sets. The show runs PreparaTela; the handlers run
// the step of their event.

// The header set-up by reception type (with the entry form, the document panels, the weighing
// panel, the dates and the entry-invoice fields it runs).
ReceptionViewState ConfiguraTelaTipoRecepcao(const ViewInputs& in);
// The entry form's set-up. Manual (2) for a type other than "M" on an open reception expects the
// login to be settled (loginManual) before it is asked for.
ReceptionViewState AplicaFormaEntrada(const ViewInputs& in);
// Whether choosing Manual needs the supervisor's confirmation first.
bool PrecisaLoginManual(const ViewInputs& in);
ReceptionViewState AjustaPaineisDocumento(const ViewInputs& in);
ReceptionViewState OrganizaPainelPesagem(const ViewInputs& in);
ReceptionViewState HabilitaDocumentoEntrada(const ViewInputs& in);
ReceptionViewState HabilitaAlmoxarifadoDestino(const ViewInputs& in);
// The palletize and print-label switches (one handler for both).
ReceptionViewState ChavesEtiqueta(const ViewInputs& in);
// The entry-form click: the box counter and the bracket-protocol caption.
ReceptionViewState CliqueFormaEntrada(const ViewInputs& in);
// The whole layout of a showing, in the show's order.
ReceptionViewState PreparaTela(const ViewInputs& in);

} // namespace kovra::reception
