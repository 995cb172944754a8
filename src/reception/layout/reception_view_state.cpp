/*
 * Works out how the reception window should look and returns it as data: control states, record
 * field values, focus and a few requests, collected in a ReceptionViewState. PreparaTela runs the
 * whole sequence: the layout of the reception type, the warehouse and destination locks, the label
 * switches, then the entry form. The layout steps take ViewInputs and return a partial state,
 * which Montagem merges over what earlier steps left. On a conflict the later step generally wins,
 * so the order of the calls decides the final window.
 */
#include "reception/layout/reception_view_state.h"

#include <algorithm>
#include <initializer_list>

namespace kovra::reception {

namespace {

// A letter's position is its index: LetraFormaEntrada(2) gives "M", and document index 1 gives
// "N". Reordering either string changes the meaning of the indexes used across these layouts.
const char* const kFormas = "LBMPA";
const char* const kDocumentos = "RNP";

bool umDe(const std::string& t, std::initializer_list<const char*> tipos)
{
    return std::any_of(tipos.begin(), tipos.end(), [&](const char* x) { return t == x; });
}

// A layout in the making: the state so far and the inputs as the steps left them (an entry form or
// a document type selected by one step is what the next steps see).
struct Montagem {
    // A copy of the caller's inputs, so a layout can change the form or document type for its
    // later steps while the caller's own inputs stay as they were.
    ViewInputs in;
    ReceptionViewState st;

    explicit Montagem(const ViewInputs& entradas) : in(entradas) {}

    ControlState& operator[](const std::string& nome) { return st[nome]; }

    // Merges a step's result and copies back the three choices that later steps read: entry form,
    // document type and manual login. Other inputs changed inside a step, such as imprimeEtiqueta,
    // do not come back and must be set again by the caller.
    void aplica(const ReceptionViewState& passo)
    {
        st.merge(passo);
        if (passo.formaEntrada)
            in.formaEntrada = *passo.formaEntrada;
        if (passo.tipoDocumento)
            in.tipoDocumento = LetraTipoDocumento(*passo.tipoDocumento);
        if (passo.loginManual)
            in.loginManual = *passo.loginManual;
    }
    // Writes the choice twice: st tells the window what to select, in tells the following steps
    // what to assume. Setting only one would let the two drift apart.
    void formaEntrada(int indice)
    {
        st.formaEntrada = indice;
        in.formaEntrada = indice;
    }
    // The window takes the index and the inputs take the letter, so tipoDocumento(1) leaves 1 in
    // st and "N" in in.
    void tipoDocumento(int indice)
    {
        st.tipoDocumento = indice;
        in.tipoDocumento = LetraTipoDocumento(indice);
    }

    void visivel(std::initializer_list<const char*> nomes, bool v)
    {
        for (const char* n : nomes)
            st[n].visivel = v;
    }
    void habilitado(std::initializer_list<const char*> nomes, bool v)
    {
        for (const char* n : nomes)
            st[n].habilitado = v;
    }
    // An edit the operator can type into (window colour) or a locked one (button-face colour).
    void editavel(const char* nome, bool v)
    {
        // The two directions are not symmetrical: opening an edit also enables it, while locking
        // one leaves habilitado as an earlier step set it. A caller that wants the edit disabled
        // too must say so, as the "D" layout does for dbRomaneio.
        auto& c = st[nome];
        c.somenteLeitura = !v;
        c.cor = v ? Cor::Janela : Cor::FaceBotao;
        if (v)
            c.habilitado = true;
    }
    void campo(const std::string& nome, db::Value valor)
    {
        // Record values are handed out only while editando() holds; otherwise the request is
        // dropped and the layout changes controls alone. An empty db::Value is stored like any
        // other value and clears the field.
        if (in.editando())
            st.campos[nome] = std::move(valor);
    }
};

// Order group, purchase-order group and its placement in the left-hand column.
void grupoPedido(Montagem& m, bool v) { m.visivel({"Label2", "DBEdit2", "B_Pedido"}, v); }
void grupoOrdemCompra(Montagem& m, bool v) { m.visivel({"Label10", "DBEdit6", "DBEdit8", "B_OrdemCompra"}, v); }
void colocaOrdemCompra(Montagem& m)
{
    m["Label10"].esquerda = 17;
    m["DBEdit6"].esquerda = 93;
    m["DBEdit8"].esquerda = 136;
    m["B_OrdemCompra"].esquerda = 200;
}

// The warehouse rule: editable, or the company's default warehouse locked in.
void regraAlmoxarifado(Montagem& m)
{
    // Any setting other than 1 leaves the warehouse free. With 1, the default is written and its
    // check requested only while the record is being edited, but the edit and its button are
    // locked in either case.
    if (m.in.utilizaAlmoxPadrao != 1) {
        m.editavel("dbAlmoxarifado", true);
        m["B_Almoxarifado"].habilitado = true;
        return;
    }
    if (m.in.editando()) {
        m.campo("Código Almoxarifado", m.in.almoxarifadoPadrao);
        m.st.verificaAlmoxarifado = true;
    }
    m.editavel("dbAlmoxarifado", false);
    m["B_Almoxarifado"].habilitado = false;
}

// The document kind fixed: with version 2 the note alone, at the left; otherwise the kind shown
// beside the note, locked. A new record starts with Nota.
void tipoDocumentoFixo(Montagem& m)
{
    // The Nota default applies to inserts only, so a record being changed keeps the document type
    // it was stored with.
    const bool inserindo = m.in.estado == EstadoRegistro::Insert;
    if (m.in.versao2()) {
        if (inserindo)
            m.tipoDocumento(1);
        m["pnlTipoDocumento"].visivel = false;
        m["Label3"].esquerda = 31;
        m["pnlNota"].esquerda = 89;
    } else {
        m["rgTipoDocumento"].habilitado = false;
        if (inserindo)
            m.tipoDocumento(1);
        m["Label3"].esquerda = 301;
        m["pnlNota"].esquerda = 359;
        m["pnlTipoDocumento"].visivel = true;
    }
    m["Label3"].topo = 133;
    m["pnlNota"].topo = 128;
}

// Reads the entry form from the inputs, so the form must be settled before this runs. The height
// of 110 is provisional in ConfiguraTelaTipoRecepcao, because OrganizaPainelPesagem sets its own
// value afterwards.
void gradeProdutos(Montagem& m)
{
    m["GroupBoxProdutos"].visivel = true;
    m.st.itensPreenchem = true;
    m["pnlContador"].visivel = m.in.formaEntrada == feLeitor;
    m["GroupBoxMateriais"].visivel = false;
    m.st.alturaPesagem = 110;
}

// Note number and series enabled, romaneio editable, destination editable.
void documentoAberto(Montagem& m)
{
    // Opens these fields without looking at the type, so a layout that wants one of them locked
    // has to lock it after this call.
    m["DBEdit3"].habilitado = true;
    m["btnNota"].habilitado = true;
    m.editavel("dbRomaneio", true);
    m.visivel({"DBEdit4", "Label4"}, true);
    m.editavel("dbDestino", true);
    m["b_Destino"].habilitado = true;
}

// The weighbridge weighing field: shown when the plate is asked for and can be typed.
void pesagemBalancao(Montagem& m, bool placaHabilitada)
{
    // With placaHabilitada false the read-only state of DBEdit10 is left untouched and only the
    // three weighing controls are hidden. The "R" layout relies on this when it calls again after
    // the common call with true.
    const bool obrigatoria = placaHabilitada && m.in.solicitaPlaca == 1;
    if (placaHabilitada)
        m["DBEdit10"].somenteLeitura = obrigatoria;
    m.visivel({"lblPesagem", "edtPesagem", "btnPesagem"}, obrigatoria);
}

// The header layouts of a transfer ("E") and of a storage return ("A").
void cabecalhoTransferenciaOuArmazenagem(Montagem& m)
{
    const bool transferencia = m.in.tipo == "E";
    const bool inserindo = m.in.estado == EstadoRegistro::Insert;
    grupoPedido(m, false);
    documentoAberto(m);
    gradeProdutos(m);
    regraAlmoxarifado(m);
    grupoOrdemCompra(m, transferencia);
    if (transferencia) {
        // Only here does a new record start with index 0, "R", and keep the type selectable. Under
        // version 2, or for company country code 5860, the panel is hidden, the note moves left
        // and a new record starts with "N".
        if (!m.in.versao2() && m.in.codigoPaisEmpresa != 5860) {
            m["rgTipoDocumento"].habilitado = true;
            if (inserindo)
                m.tipoDocumento(0);
            m["pnlTipoDocumento"].visivel = true;
            m["Label3"].esquerda = 301;
            m["pnlNota"].esquerda = 359;
        } else {
            if (inserindo)
                m.tipoDocumento(1);
            m["pnlTipoDocumento"].visivel = false;
            m["Label3"].esquerda = 31;
            m["pnlNota"].esquerda = 89;
        }
    } else {
        // This test sees the document type the record arrived with, since a new record is given
        // "N" only below. A new return that arrives with "R" therefore shows the locked panel and
        // ends on "N".
        if (!m.in.versao2() && m.in.tipoDocumento != "N") {
            m["rgTipoDocumento"].habilitado = false;
            m["pnlTipoDocumento"].visivel = true;
        } else {
            m["pnlTipoDocumento"].visivel = false;
        }
        if (inserindo)
            m.tipoDocumento(1);
    }
    colocaOrdemCompra(m);
}

// Dates and lot: each edit with its label shown when its setting is on and the type is not "R";
// otherwise hidden and emptied.
void datasLote(Montagem& m)
{
    struct Par {
        int ligado;
        const char* edit;
        const char* rotulo;
    };
    // Each row ties a setting to its edit and label; a further optional field needs only another
    // row here, plus its own handling in OrganizaPainelPesagem.
    const Par pares[] = {{m.in.utilizaDataAbate, "cxDataAbate", "lblDataAbate"},
                         {m.in.utilizaDataValidade, "cxDataValidade", "lblDataValidade"},
                         {m.in.utilizaNumeroLote, "EdtNumeroLote", "lblNumeroLote"}};
    for (const auto& p : pares) {
        // The setting counts as on only at exactly 1. Clearing the hidden edit keeps a value typed
        // earlier from staying behind where the operator can't see it.
        const bool v = p.ligado == 1 && m.in.tipo != "R";
        m[p.edit].visivel = v;
        m[p.rotulo].visivel = v;
        if (!v)
            m[p.edit].limpa = true;
    }
}

// The sales-order switch of a storage return.
void pedidoVenda(Montagem& m)
{
    m["ckbPedidoVenda"].marcado = m.in.pedidoVenda;
    // A closed reception locks the order number even with the switch on. The stored number is
    // emptied only when the reception is open and the switch is off, so closing never erases it.
    const bool editavel = !m.in.encerrada && m.in.pedidoVenda;
    m.editavel("edtPedidoVenda", editavel);
    m["btnPedidoVenda"].habilitado = editavel;
    if (!m.in.encerrada && !m.in.pedidoVenda)
        m.campo("SEQUENCIAL_PEDIDO_VENDA", db::Value{});
}

// The weighing-panel edits enabled, in the window colour (pieces and weight in the info colour).
void painelProdutoAberto(Montagem& m)
{
    // Enables the panel and its edits but gives edPeso only a colour: whether the weight can be
    // typed is decided by AplicaFormaEntrada through somenteLeitura.
    m["pnlProduto"].visivel = true;
    m["pnlProduto"].habilitado = true;
    for (const char* n : {"edtNumeroCaixa", "edProduto", "edtTara"}) {
        m[n].habilitado = true;
        m[n].cor = Cor::Janela;
    }
    m["edPecas"].habilitado = true;
    m["edPecas"].cor = Cor::Info;
    m["edPeso"].cor = Cor::Info;
}

void numeroCaixa(Montagem& m, bool v) { m.visivel({"Label21", "edtNumeroCaixa", "btnNumeroCaixa"}, v); }
// Hiding the tare also asks for it to be emptied; showing it again brings no earlier value back.
void tara(Montagem& m, bool v)
{
    m.visivel({"lblTara", "edtTara"}, v);
    if (!v)
        m["edtTara"].limpa = true;
}

} // namespace

// An index outside 0 to 4 falls back to "L", matching IndiceFormaEntrada, which sends an unknown
// letter to feLeitor.
std::string LetraFormaEntrada(int indice) { return indice >= 0 && indice < 5 ? std::string(1, kFormas[indice]) : "L"; }

int IndiceFormaEntrada(const std::string& letra)
{
    for (int i = 0; i < 5; ++i)
        if (letra == std::string(1, kFormas[i]))
            return i;
    return feLeitor;
}

// Unlike the entry form, an unknown letter has no default: it gives -1, which LetraTipoDocumento
// turns into an empty string. "O", which AjustaPaineisDocumento handles, has no index here and so
// also gives -1.
int IndiceTipoDocumento(const std::string& letra)
{
    for (int i = 0; i < 3; ++i)
        if (letra == std::string(1, kDocumentos[i]))
            return i;
    return -1;
}

std::string LetraTipoDocumento(int indice)
{
    return indice >= 0 && indice < 3 ? std::string(1, kDocumentos[indice]) : std::string{};
}

// A member left unset in d means "no opinion" and keeps the present value. The tests ask whether a
// value is present, not whether it is true, so a visivel explicitly set to false does override an
// earlier true.
void ControlState::merge(const ControlState& d)
{
    if (d.visivel)
        visivel = d.visivel;
    if (d.habilitado)
        habilitado = d.habilitado;
    if (d.somenteLeitura)
        somenteLeitura = d.somenteLeitura;
    if (d.marcado)
        marcado = d.marcado;
    if (d.cor)
        cor = d.cor;
    if (d.esquerda)
        esquerda = d.esquerda;
    if (d.topo)
        topo = d.topo;
    if (d.indice)
        indice = d.indice;
    if (d.texto)
        texto = d.texto;
    // A request to clear is sticky: once one step asks for it, a later step with limpa false can't
    // withdraw it.
    limpa = limpa || d.limpa;
}

// Returns nullptr for a control that no step has mentioned, which differs from a control whose
// properties are unset; callers must check before using the result.
const ControlState* ReceptionViewState::find(const std::string& nome) const
{
    auto it = controles.find(nome);
    return it == controles.end() ? nullptr : &it->second;
}

void ReceptionViewState::merge(const ReceptionViewState& d)
{
    // Controls are merged property by property, so a step that sets only a colour keeps the
    // visibility chosen before it. Record fields below are replaced whole, empty values included.
    for (const auto& [nome, c] : d.controles)
        controles[nome].merge(c);
    for (const auto& [nome, v] : d.campos)
        campos[nome] = v;
    if (d.formaEntrada)
        formaEntrada = d.formaEntrada;
    if (d.tipoDocumento)
        tipoDocumento = d.tipoDocumento;
    if (d.leitorAtivo)
        leitorAtivo = d.leitorAtivo;
    if (d.loginManual)
        loginManual = d.loginManual;
    if (d.alturaPesagem)
        alturaPesagem = d.alturaPesagem;
    if (d.itensPreenchem)
        itensPreenchem = d.itensPreenchem;
    // These two are requests for action, so they accumulate: a later step that doesn't need them
    // can't cancel them.
    ativaPesagem = ativaPesagem || d.ativaPesagem;
    verificaAlmoxarifado = verificaAlmoxarifado || d.verificaAlmoxarifado;
    // An empty foco means the step has no preference; otherwise the last step to name a control
    // gets the focus.
    if (!d.foco.empty())
        foco = d.foco;
}

std::vector<std::string> ReceptionViewState::ordemPesagem() const
{
    // Must hold a key for each name LinhasPesagem() returns, because at() below throws
    // std::out_of_range for a missing one.
    static const std::map<std::string, std::string> editDaLinha{{"NumeroCaixa", "edtNumeroCaixa"},
                                                                {"Produto", "edProduto"},
                                                                {"Peso", "edPeso"},
                                                                {"Tara", "edtTara"},
                                                                {"Pecas", "edPecas"},
                                                                {"DataValidade", "cxDataValidade"},
                                                                {"DataAbate", "cxDataAbate"},
                                                                {"Lote", "EdtNumeroLote"}};
    std::vector<std::string> out;
    for (const auto& linha : LinhasPesagem()) {
        const ControlState* c = find(editDaLinha.at(linha));
        // A row is left out only when its edit was explicitly hidden. No entry, or an entry
        // without a visibility, counts as shown; with edtTara hidden, "Tara" drops out and the
        // other rows keep their order.
        if (!c || c->visivel.value_or(true))
            out.push_back(linha);
    }
    return out;
}

// Version 2 shows the note panel whatever the type. Otherwise exactly the panel of the type is
// shown, and an empty or unknown type hides all four.
ReceptionViewState AjustaPaineisDocumento(const ViewInputs& in)
{
    Montagem m(in);
    const std::string& x = in.tipoDocumento;
    const bool v2 = in.versao2();
    m["pnlNota"].visivel = x == "N" || v2;
    m["pnlRomaneio"].visivel = x == "R" && !v2;
    m["pnlPedExportacao"].visivel = x == "P" && !v2;
    m["pnlOvExportacao"].visivel = x == "O" && !v2;
    if (x == "N" || v2)
        m["btnNota"].visivel = true;
    if (in.editando()) {
        // Empties the fields that belong to the other document types, so the record never carries
        // two documents. For "R" the note number, series, export order and sales order go and
        // NUMERO_ROMANEIO stays; an unknown type outside version 2 clears nothing.
        std::vector<const char*> limpa;
        if (x == "N" || v2)
            limpa = {"NUMERO_ROMANEIO", "SEQUENCIAL_PEDIDO_EXPORTACAO", "ID_ORDEM_VENDA"};
        else if (x == "R")
            limpa = {"Número Nota Entrada", "Série", "SEQUENCIAL_PEDIDO_EXPORTACAO", "ID_ORDEM_VENDA"};
        else if (x == "P")
            limpa = {"Número Nota Entrada", "Série", "NUMERO_ROMANEIO", "ID_ORDEM_VENDA"};
        else if (x == "O")
            limpa = {"Número Nota Entrada", "Série", "NUMERO_ROMANEIO", "SEQUENCIAL_PEDIDO_EXPORTACAO"};
        for (const char* f : limpa)
            m.campo(f, db::Value{});
    }
    return m.st;
}

// Starts from a layout with everything shown, lets the entry form take parts away, then applies
// the rules of type "R" and the weight-range colour. The later blocks must stay last, since they
// override what the form chose.
ReceptionViewState OrganizaPainelPesagem(const ViewInputs& in)
{
    Montagem m(in);
    const std::string& t = in.tipo;
    // The standard layout.
    m.visivel({"lblPecas", "edPecas"}, true);
    tara(m, true);
    numeroCaixa(m, true);
    m["edtTara"].limpa = false;

    switch (in.formaEntrada) {
    case feLeitor:
        m["pnlMaterial"].visivel = false;
        // A transfer whose weight must be confirmed shows the product panel even with the reader,
        // but its edits are disabled and in the menu colour, so the operator only sees what was
        // read.
        if (t == "E" && in.confirmarPesoTransferencia == 1) {
            m["pnlProduto"].visivel = true;
            m["pnlProduto"].habilitado = true;
            for (const char* n : {"edtNumeroCaixa", "edProduto", "edtTara", "edPecas"}) {
                m[n].habilitado = false;
                m[n].cor = Cor::Menu;
            }
            m["edPeso"].cor = Cor::Info;
        } else {
            m["pnlProduto"].visivel = false;
        }
        break;
    case feBalanca: {
        if (t != "M") {
            painelProdutoAberto(m);
            m["pnlMaterial"].visivel = false;
        } else {
            m["pnlProduto"].visivel = false;
            m["pnlMaterial"].visivel = true;
        }
        if (in.taraRecepcao == "B")
            tara(m, false);
        // "D" shows the box number with any document; "A", "C", "E" and "X" only with a romaneio.
        // A "C" on document "N" hides it, so the document type must be final before this step
        // runs.
        const bool mostraCaixa = (umDe(t, {"A", "C", "E", "X"}) && in.tipoDocumento == "R") || t == "D";
        numeroCaixa(m, mostraCaixa);
        // The weigh button is enabled only once there is something to weigh. AplicaFormaEntrada
        // switches B_Pesagem off beforehand, so without a product or material it stays off.
        if (in.protocoloBalancaPrix == 1 && (in.produtoEscolhido || in.materialEscolhido)) {
            if (t != "M")
                m["B_Pesagem"].habilitado = true;
            else
                m["b_PesagemMaterial"].habilitado = true;
        }
        break;
    }
    case feManual:
        if (t != "M") {
            painelProdutoAberto(m);
            m["pnlMaterial"].visivel = false;
        } else {
            m["pnlProduto"].visivel = false;
            m["pnlMaterial"].visivel = true;
            m["edMaterial"].habilitado = true;
        }
        numeroCaixa(m, true);
        tara(m, false);
        break;
    case fePesoPadrao:
        painelProdutoAberto(m);
        m["pnlMaterial"].visivel = false;
        numeroCaixa(m, false);
        break;
    // feArquivo has no case of its own and keeps the standard layout set at the top.
    default:
        break;
    }

    // Dates and lot of the weighing panel.
    bool dataValidade = in.utilizaDataValidade == 1 && t != "R";
    bool dataAbate = in.utilizaDataAbate == 1 && t != "R";
    bool lote = in.utilizaNumeroLote == 1 && t != "R";
    if (t == "R") {
        numeroCaixa(m, false);
        m.visivel({"lblDescricaoGrupo", "lblDescricaoFamilia"}, false);
        for (const char* n : {"cxDataAbate", "cxDataValidade", "EdtNumeroLote"}) {
            m[n].visivel = false;
            m[n].limpa = true;
        }
        m.st.itensPreenchem = true;
    }
    // The panel needs the taller 136 when the lot is shown or when both dates are. Validity date
    // alone gives 110, both dates give 136, and the lot alone gives 136; type "R" always ends at
    // 110.
    m.st.alturaPesagem = (!dataValidade || !dataAbate) && !lote ? 110 : 136;
    // Comes after the entry form's case because painelProdutoAberto paints edProduto in the window
    // colour. Only the colour changes; the edit is not locked here.
    if (in.classificaPorFaixaPeso)
        m["edProduto"].cor = Cor::FaceBotao;
    return m.st;
}

// Returns an empty state for types other than "E", so merging it changes nothing for them.
ReceptionViewState HabilitaDocumentoEntrada(const ViewInputs& in)
{
    Montagem m(in);
    if (in.tipo != "E")
        return m.st;
    const std::string forma = LetraFormaEntrada(in.formaEntrada);
    bool editavel = true, tipoDocumento = true;
    // The empty branch keeps both defaults: without items everything stays editable, even on a
    // closed reception, and so it does for an open one entered by "B". An open "L" with items
    // locks only the document type; an open "M" with items locks the note fields too.
    if (!in.temItens || (forma == "B" && !in.encerrada)) {
    } else if (forma == "L" && !in.encerrada) {
        tipoDocumento = false;
    } else {
        editavel = false;
        tipoDocumento = false;
    }
    m.editavel("DBEdit3", editavel);
    m.editavel("DBEdit4", editavel);
    m["btnNota"].habilitado = editavel;
    m["rgTipoDocumento"].habilitado = tipoDocumento;
    return m.st;
}

// Leaves "R" alone so that the locks of its own layout survive the merge. For other types it
// decides whether warehouse and destination can be used.
ReceptionViewState HabilitaAlmoxarifadoDestino(const ViewInputs& in)
{
    Montagem m(in);
    const std::string& t = in.tipo;
    if (t == "R")
        return m.st;
    const bool padrao = in.utilizaAlmoxPadrao == 1;
    const bool editando = in.estado == EstadoRegistro::Edit;
    // Here "editando" means the Edit state alone, so a new "X" reception can still choose its
    // destination while one being changed can't.
    const bool destino = !editando || t != "X";
    // The company default is tested first and locks the warehouse in both states; the destination
    // still follows its own rule below.
    if (padrao) {
        m.editavel("dbAlmoxarifado", false);
        m["B_Almoxarifado"].habilitado = false;
    } else if (editando) {
        m["dbAlmoxarifado"].habilitado = t != "X";
        m["B_Almoxarifado"].habilitado = t != "X";
        m["dbAlmoxarifado"].somenteLeitura = t == "X";
    } else {
        m["dbAlmoxarifado"].habilitado = true;
        m["B_Almoxarifado"].habilitado = true;
    }
    m.habilitado({"dbDestino", "b_Destino", "dbPedExportacao"}, destino);
    return m.st;
}

// All four conditions must hold. An open "C" reception on feManual asks for the login once; with
// loginManual already true, with type "M", or when closed, it does not.
bool PrecisaLoginManual(const ViewInputs& in)
{
    return in.formaEntrada == feManual && in.tipo != "M" && !in.encerrada && !in.loginManual;
}

// Resets the controls shared by all forms, then lets the chosen form set its own.
// OrganizaPainelPesagem is merged inside each case, so lines before that merge may be overridden
// by it and lines after it have the last word.
ReceptionViewState AplicaFormaEntrada(const ViewInputs& in)
{
    Montagem m(in);
    const int f = in.formaEntrada;
    const std::string& t = in.tipo;
    m["LedProduto"].marcado = false;
    m["B_Pesagem"].habilitado = false;
    m["pnlImportacaoProdutosArmazenagem"].visivel = false;
    m["cbPesoAutomatico"].habilitado = f == feBalanca;
    m["pnlTopoCodBar"].visivel = f == feLeitor && in.tipoLeitor == "L";

    // The hook checkbox is always released, but its counter follows the gancheira input, so the
    // counter can't be changed while the hook is off.
    auto gancheiraLivre = [&] {
        m["cbGancheira"].habilitado = true;
        m["SpinGancheira"].habilitado = in.gancheira;
    };
    auto pesoTravado = [&] {
        m["edPeso"].somenteLeitura = true;
        m["edPeso"].limpa = true;
    };

    switch (f) {
    case feLeitor:
    case feArquivo:
        m["cbPesoAutomatico"].marcado = false;
        // Leaving manual entry drops the login: aplica copies this false into the caller's inputs,
        // so PrecisaLoginManual asks again when the operator returns to feManual.
        m.st.loginManual = false;
        if (t == "E" && in.confirmarPesoTransferencia == 1) {
            // The group is shown but disabled, and the automatic-weight box is enabled again
            // because the common reset above turned it off for any form but the scale.
            m["GroupBoxPesagem"].visivel = true;
            m["GroupBoxPesagem"].habilitado = false;
            m["cbPesoAutomatico"].habilitado = true;
            m["pnlProduto"].habilitado = false;
        } else {
            m["GroupBoxPesagem"].visivel = false;
        }
        m["SpinGancheira"].texto = "1";
        m["SpinGancheira"].habilitado = false;
        m["cbGancheira"].marcado = false;
        m["cbGancheira"].habilitado = false;
        m.st.leitorAtivo = true;
        m.aplica(OrganizaPainelPesagem(m.in));
        if (f == feLeitor && in.tipoLeitor == "L")
            m.st.foco = "edtCodBar";
        if (f == feArquivo)
            m["pnlImportacaoProdutosArmazenagem"].visivel = true;
        break;
    case feBalanca:
        m.st.loginManual = false;
        m["GroupBoxPesagem"].visivel = true;
        m["GroupBoxPesagem"].habilitado = true;
        m["pnlProduto"].habilitado = true;
        gancheiraLivre();
        m.st.leitorAtivo = false;
        // The weight is emptied and made read-only so that it can't be typed while the scale form
        // is active.
        pesoTravado();
        m["edPesoMaterial"].somenteLeitura = true;
        if (in.protocoloBalancaPrix == 1) {
            m.st.ativaPesagem = true;
            m["lblPeso"].texto = "Aguardando Pesagem...";
        }
        m.aplica(OrganizaPainelPesagem(m.in));
        break;
    case feManual:
        // Focus for every type but "M", which replaces it with edMaterial at the end of its
        // branch.
        m.st.foco = "dbRomaneio";
        m["cbPesoAutomatico"].marcado = false;
        gancheiraLivre();
        m["edPeso"].somenteLeitura = false;
        m["edPeso"].limpa = true;
        if (t != "M") {
            m.aplica(OrganizaPainelPesagem(m.in));
            // Without a login, or while the window is still being prepared, the group box isn't
            // mentioned at all, so its earlier state stands. Type "M" needs no login, in line with
            // PrecisaLoginManual, and opens the group directly.
            if (in.loginManual && !in.inicializando) {
                m["GroupBoxPesagem"].visivel = true;
                m["GroupBoxPesagem"].habilitado = true;
                m.st.leitorAtivo = false;
                m["edPeso"].somenteLeitura = false;
            }
        } else {
            m["GroupBoxPesagem"].visivel = true;
            m["GroupBoxPesagem"].habilitado = true;
            m.st.leitorAtivo = false;
            m["edPesoMaterial"].somenteLeitura = false;
            m.aplica(OrganizaPainelPesagem(m.in));
            m.st.foco = "edMaterial";
        }
        break;
    case fePesoPadrao:
        m.st.loginManual = false;
        m["GroupBoxPesagem"].visivel = true;
        m["GroupBoxPesagem"].habilitado = true;
        gancheiraLivre();
        m.st.leitorAtivo = false;
        pesoTravado();
        // The product is emptied as well as the weight, so this form starts with a fresh choice of
        // product.
        m["edProduto"].limpa = true;
        m["edPesoMaterial"].somenteLeitura = true;
        m.aplica(OrganizaPainelPesagem(m.in));
        break;
    default:
        break;
    }
    m["cbPaletizar"].visivel = true;
    return m.st;
}

// Applies what is common to the types, then the type's own layout, then the steps that depend on
// the entry form and document type settled by it. Steps 9, 10 and 13 read m.in, so moving them
// above step 6 would make them work from outdated choices.
ReceptionViewState ConfiguraTelaTipoRecepcao(const ViewInputs& entradas)
{
    Montagem m(entradas);
    const std::string t = entradas.tipo;
    const bool inserindo = entradas.estado == EstadoRegistro::Insert;

    // 1-2. The receive-products button and the entry-form defaults.
    m["pnlTopoProdutos"].visivel = t == "X";
    m["rgFormaEntrada"].habilitado = t != "X";
    // Outside version 2, "X" is forced onto the reader even for an existing record. The other
    // types get a default form only on insert, feBalanca for "M" and feLeitor for the rest, so a
    // changed record keeps its form.
    if (!m.in.versao2()) {
        if (t == "X") {
            m.formaEntrada(feLeitor);
            m["rgFormaEntrada"].habilitado = false;
        } else {
            m["rgFormaEntrada0"].habilitado = t != "M";
            m["rgFormaEntrada3"].habilitado = t == "C";
            if (inserindo)
                m.formaEntrada(t == "M" ? feBalanca : feLeitor);
        }
    } else if (inserindo) {
        m.formaEntrada(feLeitor);
    }

    // 3. The header fields every type starts from.
    m.habilitado({"DBEdit1", "DBEdit4", "DBEdit6", "DBEdit8", "B_OrdemCompra", "B_Entidade", "SpeedButton1", "DBEdit5",
                  "DBEdit10", "btnRomaneio", "DBMemo1"},
                 true);

    // 4. Document panels.
    {
        // Takes only the visibility and ignores the fields the call wants emptied, because the
        // document type may still change in step 6. find() can be dereferenced here since
        // AjustaPaineisDocumento sets all four panels; a name it doesn't set would give a null
        // pointer.
        const ReceptionViewState p = AjustaPaineisDocumento(m.in);
        for (const char* n : {"pnlNota", "pnlRomaneio", "pnlPedExportacao", "pnlOvExportacao"})
            m[n].visivel = p.find(n)->visivel;
    }

    // 5. Captions, SIF, weighbridge.
    m.visivel({"Label25", "Label26"}, true);
    m["pnlSIF"].visivel = false;
    pesagemBalancao(m, true);

    // 6. By type.
    if (t == "A" || t == "E") {
        cabecalhoTransferenciaOuArmazenagem(m);
    } else if (t == "C") {
        grupoPedido(m, false);
        regraAlmoxarifado(m);
        grupoOrdemCompra(m, true);
        tipoDocumentoFixo(m);
        colocaOrdemCompra(m);
        documentoAberto(m);
        gradeProdutos(m);
        m["pnlSIF"].visivel = m.in.solicitaSifCompra == 1;
    } else if (t == "D") {
        grupoPedido(m, true);
        grupoOrdemCompra(m, false);
        regraAlmoxarifado(m);
        tipoDocumentoFixo(m); // a new return passes Romaneio and ends on Nota
        documentoAberto(m);
        // Must follow documentoAberto, which has just opened the romaneio. editavel alone would
        // leave it enabled, hence the separate habilitado below.
        m.editavel("dbRomaneio", false);
        m["dbRomaneio"].habilitado = false;
        gradeProdutos(m);
    } else if (t == "M") {
        grupoPedido(m, false);
        grupoOrdemCompra(m, true);
        colocaOrdemCompra(m);
        tipoDocumentoFixo(m);
        m.editavel("dbRomaneio", true);
        m.visivel({"DBEdit4", "Label4"}, true);
        m.habilitado({"dbAlmoxarifado", "B_Almoxarifado"}, false);
        m.editavel("dbDestino", false);
        m["b_Destino"].habilitado = false;
        m["GroupBoxProdutos"].visivel = false;
        m["GroupBoxMateriais"].visivel = true;
        m.st.itensPreenchem = true;
        m.st.alturaPesagem = 110;
        // A material reception has no destination, so its three fields are emptied along with the
        // lock on the edit.
        for (const char* f : {"DESCRICAO_DESTINO_RECEPCAO", "CODIGO_DESTINO", "ID_DESTINO_RECEPCAO_PRODUTO"})
            m.campo(f, db::Value{});
    } else if (t == "R") {
        // Runs first so that the locks below override whatever the entry form opened; placed later
        // it would, for example, replace the focus on edProduto.
        m.aplica(AplicaFormaEntrada(m.in));
        m.habilitado({"Panel1", "b_Detalhe"}, true);
        m.habilitado({"AdrockDBDateTimeEdit1", "DBEdit1", "DBEdit6", "DBEdit8", "B_OrdemCompra", "B_Entidade",
                      "B_Almoxarifado", "b_Destino", "SpeedButton1"},
                     false);
        tipoDocumentoFixo(m);
        m.habilitado({"rgFormaEntrada", "dbAlmoxarifado", "dbDestino", "DBEdit5", "DBEdit10"}, false);
        pesagemBalancao(m, false);
        m.habilitado({"dbRomaneio", "btnRomaneio", "DBMemo1"}, false);
        m.visivel({"pnlOvExportacao", "pnlPedExportacao", "pnlRomaneio"}, false);
        m.habilitado({"DBEdit3", "btnNota", "DBEdit4"}, false);
        colocaOrdemCompra(m);
        grupoPedido(m, false);
        m.visivel({"Label25", "Label26", "pnlTopoProdutos", "pnlMaterial"}, false);
        gradeProdutos(m);
        m["cbGancheira"].habilitado = true;
        m["SpinGancheira"].habilitado = m.in.gancheira;
        m.st.leitorAtivo = false;
        m["edPeso"].somenteLeitura = true;
        m["cbPesoAutomatico"].marcado = true;
        m["cbImprimeEtq"].marcado = true;
        m["cbImprimeEtq"].habilitado = false;
        m.in.imprimeEtiqueta = true;
        m["cbPortaImpressora"].indice = 0;
        m.st.foco = "edProduto";
    } else if (t == "X") {
        grupoPedido(m, false);
        regraAlmoxarifado(m);
        grupoOrdemCompra(m, false);
        tipoDocumentoFixo(m);
        m["pnlSIF"].visivel = false;
        documentoAberto(m);
        gradeProdutos(m);
    }

    // 7. Local export order, local sales order.
    m["pnlPedLocalExportacao"].visivel = t == "X";
    m["pnlPedidoLocalVenda"].visivel = t == "A";
    pedidoVenda(m);

    // 8. Printer port and label layout.
    const bool etiqueta = umDe(t, {"C", "D", "E", "X"}) && m.in.imprimeEtiqueta;
    // Other types, "R" included, get both panels hidden here even when labels are printed. In
    // PreparaTela, ChavesEtiqueta decides on the printer port again afterwards.
    m.visivel({"pnlPortaImpressora", "pnlLayoutIndustrializado"}, etiqueta);

    // 9. The Nota item, and the document-type click (the record takes the type selected).
    if (!m.in.versao2()) {
        m["rgTipoDocumento1"].habilitado = t != "X";
        // st.tipoDocumento is present only when a step above picked a type, which happens for new
        // records; an existing record's TIPO_DOCUMENTO is therefore not rewritten.
        if (m.st.tipoDocumento && m.in.editando())
            m.campo("TIPO_DOCUMENTO", m.in.tipoDocumento);
        // Now the full result is merged, cleared fields included, because the type is final. It
        // replaces the panel visibility from step 4; version 2 skips this, as its panels don't
        // depend on the type.
        m.aplica(AjustaPaineisDocumento(m.in));
    }

    // 10. The weighing panel.
    m.aplica(OrganizaPainelPesagem(m.in));

    // 12. Dates and lot.
    datasLote(m);

    // 13. The entry-invoice fields.
    m.aplica(HabilitaDocumentoEntrada(m.in));

    // 14. The cattle owner of a purchase.
    const bool pecuarista = m.in.solicitaPecuarista == 1 && t == "C";
    // Hidden for every other case, so switching away from a purchase removes the group; the
    // positions matter only while it is shown.
    m.visivel({"Label33", "dbPecuarista", "btnPecuarista", "DBTextPecuarista"}, pecuarista);
    if (pecuarista) {
        m["Label33"].topo = 108;
        m["Label33"].esquerda = 301;
        m["dbPecuarista"].topo = 105;
        m["dbPecuarista"].esquerda = 362;
        m["btnPecuarista"].topo = 105;
        m["btnPecuarista"].esquerda = 467;
        m["DBTextPecuarista"].topo = 108;
        m["DBTextPecuarista"].esquerda = 490;
    }
    return m.st;
}

ReceptionViewState ChavesEtiqueta(const ViewInputs& in)
{
    Montagem m(in);
    m["pnlPaletizar"].visivel = in.paletizar;
    // Pallet labels need the port too, so the panel stays visible with label printing off as long
    // as paletizar is on.
    m["pnlPortaImpressora"].visivel = in.paletizar || in.imprimeEtiqueta;
    // Only ever hides the layout panel; with a product chosen, the visibility set by an earlier
    // step stands.
    if (!in.produtoEscolhido)
        m["pnlLayoutIndustrializado"].visivel = false;
    return m.st;
}

ReceptionViewState CliqueFormaEntrada(const ViewInputs& in)
{
    Montagem m(in);
    // Repeats the rule of gradeProdutos for the form now selected, since the operator can change
    // it after the type layout was built.
    m["pnlContador"].visivel = in.formaEntrada == feLeitor;
    if (in.protocoloBalancaPrix == 1)
        m["lblPeso"].texto = "Aguardando Pesagem...";
    return m.st;
}

ReceptionViewState PreparaTela(const ViewInputs& entradas)
{
    Montagem m(entradas);
    // The printer-port and layout panels follow the print-label switch.
    m.visivel({"pnlPortaImpressora", "pnlLayoutIndustrializado"}, m.in.imprimeEtiqueta);
    // The weighing edits and captions start empty.
    for (const char* n : {"edProduto", "edtNumeroCaixa", "edtTara", "edPeso", "edPecas", "edMaterial", "edPesoMaterial",
                          "L_Produto", "lblDescricaoGrupo", "lblDescricaoFamilia", "lblMaterial"})
        m[n].limpa = true;
    // With nothing chosen, ChavesEtiqueta hides the layout panel and OrganizaPainelPesagem leaves
    // the weigh buttons off in all the steps below.
    m.in.produtoEscolhido = false;
    m.in.materialEscolhido = false;
    m["txtContador"].texto = "000000";

    // A reception being changed that was entered by hand comes back to Manual.
    if (m.in.estado == EstadoRegistro::Edit && LetraFormaEntrada(m.in.formaEntrada) == "M" && !m.in.versao2())
        m.formaEntrada(feManual);

    // Has to come after the entry form is settled above and before the other steps, which rely on
    // the form and document type it copies back into m.in.
    m.aplica(ConfiguraTelaTipoRecepcao(m.in));
    // The type layout turned label printing on only in its own copy of the inputs, and aplica
    // doesn't carry that back. Without this, ChavesEtiqueta could hide the printer port of an "R"
    // reception.
    if (m.in.tipo == "R")
        m.in.imprimeEtiqueta = true;
    // Follows the type layout on purpose: for an "X" being changed, that layout may have opened
    // warehouse and destination, and this locks them again.
    m.aplica(HabilitaAlmoxarifadoDestino(m.in));

    m["cbPesoAutomatico"].visivel = m.in.permitirPesagemAutomatica;
    // Only a starting value: AplicaFormaEntrada below unticks it for reader, file and manual
    // entry, and leaves it as set here for the scale and the standard weight.
    m["cbPesoAutomatico"].marcado = m.in.permitirPesagemAutomatica;

    m.aplica(ChavesEtiqueta(m.in));
    // The window is prepared by now: the entry form's set-up runs in full.
    m.in.inicializando = false;
    // With inicializando still true, a manual reception already logged in would not get its
    // weighing group opened.
    m.aplica(AplicaFormaEntrada(m.in));
    m.aplica(CliqueFormaEntrada(m.in));

    // Validity date and lot start empty.
    m["cxDataValidade"].limpa = true;
    m["EdtNumeroLote"].limpa = true;

    const bool procedencia = umDe(m.in.tipo, {"E", "C"}) && m.in.utilizaTransfRastreado == 1;
    m["pnlProcedencia"].visivel = procedencia;

    // Applied last and for any type, so it overrides the locks on the note number and series left
    // by the type layout. A closed reception is excluded and keeps them.
    if (LetraFormaEntrada(m.in.formaEntrada) == "B" && !m.in.encerrada) {
        m["pnlNota"].habilitado = true;
        m.editavel("DBEdit3", true);
        m.editavel("DBEdit4", true);
    }
    return m.st;
}

} // namespace kovra::reception
