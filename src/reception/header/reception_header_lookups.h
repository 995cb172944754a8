#pragma once
// The header fields of the reception detail window that the operator types or picks: entity, order,
// purchase order, entry invoice, warehouse, carrier, destination, category, romaneio, export sales
// order, local export order, sales order and label language.
//
// Each field has a search (its button, or F3 in the field) that opens the shared search window on a
// fixed statement and writes the chosen key into the record, and most have an exit check that fills
// the description and refuses what does not exist or is inactive. ReceptionHeaderLookups holds both
// over the reception's record (ReceptionContext::record) and knows no widget: the search window is
// a seam (Pesquisador; by default the one the windows install at start, the shared search window),
// messages and the large message go through ui::dialogs() unless given a seam of their own, so the
// tests drive every search and check against the plant database.
//
// Every value taken from the record enters a statement as a bind parameter. The order and
// purchase-order searches bind the entity code: KOVRA.CLAUSULA_IN key 0 holds the orders the host
// selected for printing and is left alone.
#include "reception/closing/reception_post_rules.h" // the messages shared with the save rules
#include "reception/core/reception_context.h"
#include "reception/layout/reception_view_state.h"

#include "platform/db/value.h"

#include <functional>
#include <optional>
#include <string>

namespace kovra::reception {

// One search as the search window opens it (columns counted from 1; operators 1 "Iniciado",
// 3 "Contendo"; always the word-search style, no order column).
struct PesquisaCabecalho {
    std::string nome; // the button that opens it ("B_Entidade", ...)
    std::string sql;
    int campoResultado = 1;
    int campoPadrao = 1;
    int operadorPadrao = 1;
    db::Params parametros;
};

// Opens the search and returns the chosen row's result column, Null when nothing was chosen.
using Pesquisador = std::function<db::Value(const PesquisaCabecalho&)>;
// The search of lookups given none: the one installed at start (the windows install the library's
// shared search window, TF_PesquisaGlobal5), else one that chooses nothing.
Pesquisador PesquisaPadrao();
// Installs the default search (null: none); the windows' start does.
void setPesquisaPadrao(Pesquisador pesquisa);

// The large message (default: the dialog service's, ui::showLargeMessage): text and font size.
using MensagemPadrao = std::function<void(const std::string& texto, int tamanhoFonte)>;

inline constexpr const char* kCaptionAdvertenciaCabecalho = ".:: Advertência ::.";
inline constexpr const char* kMsgAlmoxarifadoInvalido = "Atenção! Almoxarifado não cadastrado ou inativo no sistema! ";
inline constexpr const char* kMsgDestinoInvalido = "Destino Inválido !";
inline constexpr const char* kMsgDestinoObrigatorio = "Obrigatório informar um destino para recepcionar Matéria-Prima!";
inline constexpr const char* kMsgCategoriaNaoLocalizada = "Categoria não localizada!";
inline constexpr const char* kMsgOrdemVendaNaoEncontrada = "Ordem Venda de Exportação não encontrada!";
inline constexpr const char* kMsgPedidoLocalNaoEncontrado = "Pedido Exportação Local não encontrado!";
inline constexpr const char* kMsgIdiomaNaoEncontrado = "Idioma informado não encontrado!";
inline constexpr const char* kSemIdioma = "< Nenhum >";

class ReceptionHeaderLookups {
public:
    // pesquisa: the search (null: PesquisaPadrao()); mensagem: the large message (null: the dialog
    // service's).
    ReceptionHeaderLookups(ReceptionContext& contexto, Pesquisador pesquisa = {}, MensagemPadrao mensagem = {});

    ReceptionContext& contexto;
    Pesquisador pesquisa;
    MensagemPadrao mensagem;
    // The station allows addressing to cold rooms (PERMITE_ENDERECAR_CAMARA of its row; 0 without).
    int permiteEnderecarCamara = 0;
    // Looks up the entity's export warehouse after the entity check (its message included).
    std::function<void()> localizaArmazenagem;

    // Searches: true when a value was chosen and written (the field's exit check has run then,
    // where the field has one). A search closed without choice changes nothing.
    bool B_EntidadeClick();
    bool B_PedidoClick();
    bool B_OrdemCompraClick();
    bool btnNotaClick(); // only with an entity in the header
    bool B_AlmoxarifadoClick();
    bool SpeedButton1Click(); // carrier
    bool b_DestinoClick();
    bool SpeedButton4Click(); // category
    bool btnRoaneioClick();   // romaneio
    bool btnOvExportacaoClick();
    bool btnPedLocalClick();
    // The sales order of a storage return; `saida` is its exit (kept with the storage-return fields).
    bool btnPedidoVendaClick(const std::function<void()>& saida = {});
    // The label language: the chosen code, Null when nothing was chosen.
    db::Value b_PsqidiomaClick();

    // Exit checks: false when the value is refused and the focus must stay in the field.
    bool DBEdit1Exit();        // "Código Entidade"
    bool DBEdit3Exit();        // "Número Nota Entrada"
    bool dbAlmoxarifadoExit(); // "Código Almoxarifado"
    bool DBEdit5Exit();        // SEQUENCIAL_TRANSPORTADORA
    bool dbDestinoExit();      // CODIGO_DESTINO
    // CODIGO_CATEGORIA: never refuses; gives what the product entry becomes (enabled or not, its
    // colour, emptied) and the focus on the tare.
    ReceptionViewState DBEditCategoriaExit();
    void dbRomaneioExit(); // warnings only
    void dbOvExportacaoExit();
    void dbPedLocalExit();
    // The language edit's text: the description to show ("< Nenhum >" for a blank one, empty when
    // the language does not exist).
    std::string edtIdiomaExit(const std::string& texto);

private:
    db::Value campo(const std::string& nome) const { return contexto.campo(nome); }
    bool editando() const;
    // Writes a record field, putting a browsed record into edit state first.
    void grava(const std::string& nome, const db::Value& valor);
    void mostraMensagem(const std::string& texto, int tamanho);
};

// A number given as a number or as the text of one (Null, blank or other text: nothing).
std::optional<double> NumeroDe(const db::Value& v);
// The first row of a statement run on the reception's session (no row: empty).
SettingsRow LeLinha(const ReceptionContext& contexto, const std::string& sql, const db::Params& parametros);
// The reception's record is being edited or inserted.
bool RegistroEditando(const ReceptionContext& contexto);
// Writes a field of the reception's record (a browsed record goes into edit state first); a field
// the record does not have is skipped.
void GravaCampo(ReceptionContext& contexto, const std::string& nome, const db::Value& valor);

// Whether the category classifies by weight range (CLASSIFICAR_POR_FAIXA_PESO = 1).
bool ClassificaPorFaixaPeso(const ReceptionContext& contexto, const db::Value& codigoCategoria);

} // namespace kovra::reception
