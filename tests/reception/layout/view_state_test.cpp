// The detail window's layout as a table: reception type × entry form × stock-control version
// (and the settings that change it) in, the control states out.
#include "reception/layout/reception_view_state.h"
#include "support/session_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace kovra::reception;

namespace {

// One property of the state as text: "1"/"0" for flags, numbers, colour names, "-" when unset.
// Keys: "<control>.<property>" (visivel, habilitado, leitura, marcado, cor, esquerda, topo, indice,
// texto, limpa), "@forma", "@documento", "@leitor", "@altura", "@foco", "@login", "@pesagem",
// "@almox" and "$<field>" (a record field written; "<null>" when cleared).
std::string valor(const ReceptionViewState& st, const std::string& chave)
{
    // Both helpers write an empty optional as "-", so a case can demand that a step leaves a
    // property alone, which is different from setting it to 0.
    auto flag = [](const std::optional<bool>& b) { return b ? (*b ? "1" : "0") : "-"; };
    auto num = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string("-"); };
    // The @ names are tested first because they hold no dot and belong to no control.
    if (chave == "@forma")
        return num(st.formaEntrada);
    if (chave == "@documento")
        return num(st.tipoDocumento);
    if (chave == "@leitor")
        return flag(st.leitorAtivo);
    if (chave == "@altura")
        return num(st.alturaPesagem);
    if (chave == "@foco")
        return st.foco.empty() ? "-" : st.foco;
    if (chave == "@login")
        return flag(st.loginManual);
    if (chave == "@pesagem")
        return st.ativaPesagem ? "1" : "0";
    if (chave == "@almox")
        return st.verificaAlmoxarifado ? "1" : "0";
    // Joins the order of the weighing fields with commas; a field that takes no part, such as Tara
    // without the tare setting, is absent from the list.
    if (chave == "@ordem") {
        std::string out;
        for (const auto& l : st.ordemPesagem())
            out += (out.empty() ? "" : ",") + l;
        return out;
    }
    if (chave[0] == '$') {
        // A field missing from the map was not written and reads "-"; a field present with a null
        // value was cleared and reads "<null>".
        auto it = st.campos.find(chave.substr(1));
        return it == st.campos.end() ? "-" : kovra::test::show(it->second);
    }
    // Splits at the last dot: Label3.esquerda gives control Label3 and property esquerda.
    const auto ponto = chave.rfind('.');
    const ControlState* c = st.find(chave.substr(0, ponto));
    // A control the step did not touch reads "-", the same as an unset property of a touched one.
    if (!c)
        return "-";
    const std::string p = chave.substr(ponto + 1);
    if (p == "visivel")
        return flag(c->visivel);
    if (p == "habilitado")
        return flag(c->habilitado);
    if (p == "leitura")
        return flag(c->somenteLeitura);
    if (p == "marcado")
        return flag(c->marcado);
    if (p == "limpa")
        return c->limpa ? "1" : "0";
    if (p == "esquerda")
        return num(c->esquerda);
    if (p == "topo")
        return num(c->topo);
    if (p == "indice")
        return num(c->indice);
    if (p == "texto")
        return c->texto ? *c->texto : "-";
    if (p == "cor") {
        if (!c->cor)
            return "-";
        // There is no default, so a colour without a case of its own falls through to the failure
        // below.
        switch (*c->cor) {
        case Cor::Janela:
            return "Janela";
        case Cor::FaceBotao:
            return "FaceBotao";
        case Cor::Menu:
            return "Menu";
        case Cor::Info:
            return "Info";
        }
    }
    // Reached by an unknown property name. ASSERT macros cannot return a string, so the failure is
    // recorded here and the "?" goes back to the comparison.
    ADD_FAILURE() << "unknown property " << chave;
    return "?";
}

// One row of the table: entradas changes the base inputs, passo runs a single layout step on them,
// and esperado lists the properties to compare. Properties not listed are not checked.
struct Caso {
    std::string nome;
    std::function<void(ViewInputs&)> entradas;
    std::function<ReceptionViewState(const ViewInputs&)> passo;
    // "chave=valor" pairs.
    std::vector<std::string> esperado;
};

// The common start: a new transfer entered by reader, with a note, under stock-control version 1.
// The cases name only what differs, so a change here shifts the meaning of every row and of the
// login test below.
ViewInputs base()
{
    ViewInputs in;
    in.tipo = "E";
    in.formaEntrada = feLeitor;
    in.tipoDocumento = "N";
    in.versaoControleEstoque = 1;
    in.estado = EstadoRegistro::Insert;
    in.tipoLeitor = "L";
    return in;
}

class ViewStateTable : public ::testing::TestWithParam<Caso> {};

TEST_P(ViewStateTable, ControlStates)
{
    const Caso& c = GetParam();
    ViewInputs in = base();
    // The step reads its inputs as const and hands back a new state, so one case cannot influence
    // another.
    c.entradas(in);
    const ReceptionViewState st = c.passo(in);
    for (const auto& e : c.esperado) {
        // The first = separates key and value, so a value may hold one itself; an entry without =
        // stops the case.
        const auto igual = e.find('=');
        ASSERT_NE(igual, std::string::npos) << e;
        EXPECT_EQ(valor(st, e.substr(0, igual)), e.substr(igual + 1)) << "at " << e;
    }
}

// These wrappers give the steps one signature for Caso::passo. They stand before the table because
// it is initialised after them and copies them.
const auto configura = [](const ViewInputs& in) { return ConfiguraTelaTipoRecepcao(in); };
const auto prepara = [](const ViewInputs& in) { return PreparaTela(in); };
const auto forma = [](const ViewInputs& in) { return AplicaFormaEntrada(in); };
const auto pesagem = [](const ViewInputs& in) { return OrganizaPainelPesagem(in); };
const auto documento = [](const ViewInputs& in) { return AjustaPaineisDocumento(in); };
const auto notaEntrada = [](const ViewInputs& in) { return HabilitaDocumentoEntrada(in); };
const auto almox = [](const ViewInputs& in) { return HabilitaAlmoxarifadoDestino(in); };
const auto chaves = [](const ViewInputs& in) { return ChavesEtiqueta(in); };

// Forms and document kinds appear as indexes: @forma 0 is the reader, 1 the scale and 2 manual;
// @documento 0 is R, 1 is N and 2 is P.
const Caso kCasos[] = {
    // Reception types on a new record, version 1.
    {"Material_StartsOnScale_NoReader_MaterialsGrid",
     [](ViewInputs& in) { in.tipo = "M"; },
     configura,
     {"@forma=1", "rgFormaEntrada0.habilitado=0", "rgFormaEntrada3.habilitado=0", "GroupBoxProdutos.visivel=0",
      "GroupBoxMateriais.visivel=1", "pnlMaterial.visivel=1", "pnlProduto.visivel=0", "dbDestino.leitura=1",
      "dbDestino.cor=FaceBotao", "b_Destino.habilitado=0", "dbAlmoxarifado.habilitado=0", "$CODIGO_DESTINO=<null>",
      "$ID_DESTINO_RECEPCAO_PRODUTO=<null>", "$DESCRICAO_DESTINO_RECEPCAO=<null>"}},
    {"Purchase_OffersStandardWeight_SifWhenAsked",
     [](ViewInputs& in) {
         // The note panel sits 58 to the right of Label3, 359 against 301. In the version 2
         // transfer below, where the kind panel is hidden, both move left together, 89 against 31.
         in.tipo = "C";
         in.solicitaSifCompra = 1;
     },
     configura,
     {"@forma=0", "rgFormaEntrada0.habilitado=1", "rgFormaEntrada3.habilitado=1", "pnlSIF.visivel=1",
      "Label10.visivel=1", "Label10.esquerda=17", "B_OrdemCompra.esquerda=200", "Label2.visivel=0",
      "rgTipoDocumento.habilitado=0", "@documento=1", "Label3.esquerda=301", "pnlNota.esquerda=359", "pnlNota.topo=128",
      "pnlTopoProdutos.visivel=0", "$TIPO_DOCUMENTO=N"}},
    {"Triangular_LocksReader_ShowsReceiveButton",
     [](ViewInputs& in) {
         in.tipo = "X";
         // The record arrives with the scale form and leaves with 0, so this type overrides even
         // the form of a record being edited.
         in.formaEntrada = feBalanca;
         in.estado = EstadoRegistro::Edit;
     },
     configura,
     {"@forma=0", "rgFormaEntrada.habilitado=0", "pnlTopoProdutos.visivel=1", "pnlPedLocalExportacao.visivel=1",
      "rgTipoDocumento1.habilitado=0", "Label10.visivel=0", "pnlContador.visivel=1", "pnlProduto.visivel=0"}},
    {"Traced_HidesDatesAndLot_ForcesLabels_ClosesReader",
     [](ViewInputs& in) {
         in.tipo = "R";
         in.estado = EstadoRegistro::Edit;
         // All three settings are on to show that the traced type wins over them: dates and lot
         // stay hidden, and the slaughter date is cleared as well.
         in.utilizaDataAbate = in.utilizaDataValidade = in.utilizaNumeroLote = 1;
     },
     configura,
     {"cxDataAbate.visivel=0", "cxDataAbate.limpa=1", "lblDataValidade.visivel=0", "EdtNumeroLote.visivel=0",
      "cbImprimeEtq.marcado=1", "cbImprimeEtq.habilitado=0", "cbPesoAutomatico.marcado=1", "@leitor=0",
      "edPeso.leitura=1", "rgFormaEntrada.habilitado=0", "DBEdit1.habilitado=0", "pnlRomaneio.visivel=0",
      "Label25.visivel=0", "cbPortaImpressora.indice=0", "@foco=edProduto", "pnlPortaImpressora.visivel=0",
      "edtNumeroCaixa.visivel=0"}},
    {"Transfer_NewStartsOnShippingList_Version1",
     [](ViewInputs& in) { in.tipo = "E"; },
     configura,
     {"@documento=0", "rgTipoDocumento.habilitado=1", "pnlTipoDocumento.visivel=1", "Label10.visivel=1",
      "Label3.esquerda=301", "pnlRomaneio.visivel=1", "pnlNota.visivel=0", "$TIPO_DOCUMENTO=R",
      "$Número Nota Entrada=<null>"}},
    {"Transfer_NewStartsOnNote_Version2",
     [](ViewInputs& in) {
         in.tipo = "E";
         in.versaoControleEstoque = 2;
         // O has no index in the kind group, so in version 2 the new reception lands on the note
         // and the kind panel is hidden.
         in.tipoDocumento = "O";
     },
     configura,
     {"@documento=1", "pnlTipoDocumento.visivel=0", "Label3.esquerda=31", "pnlNota.esquerda=89", "pnlNota.visivel=1",
      "pnlOvExportacao.visivel=0", "@forma=0"}},
    {"Transfer_CountryWithDocumentMask_StartsOnNote",
     [](ViewInputs& in) {
         in.tipo = "E";
         // The version is still 1, where a new transfer would start on the shipping list; the
         // country alone switches it to the note and hides the kind panel.
         in.codigoPaisEmpresa = 5860;
     },
     configura,
     {"@documento=1", "pnlTipoDocumento.visivel=0"}},
    {"StorageReturn_ShippingList_KindLocked_NewOnNote",
     [](ViewInputs& in) {
         in.tipo = "A";
         // R goes in, but the new record comes out on the note, with the kind shown and locked.
         in.tipoDocumento = "R";
     },
     configura,
     {"rgTipoDocumento.habilitado=0", "pnlTipoDocumento.visivel=1", "@documento=1", "Label10.visivel=0",
      "pnlPedidoLocalVenda.visivel=1", "edtPedidoVenda.leitura=1", "btnPedidoVenda.habilitado=0"}},
    {"Return_OrderGroup_ShippingListLocked",
     [](ViewInputs& in) { in.tipo = "D"; },
     configura,
     {"Label2.visivel=1", "DBEdit2.visivel=1", "Label10.visivel=0", "@documento=1", "dbRomaneio.habilitado=0",
      "dbRomaneio.cor=FaceBotao", "dbDestino.leitura=0"}},
    {"Purchase_DefaultWarehouseLockedAndWritten",
     [](ViewInputs& in) {
         in.tipo = "C";
         // An edited record takes the default warehouse 10, raises the request to check it and
         // locks the field.
         in.estado = EstadoRegistro::Edit;
         in.utilizaAlmoxPadrao = 1;
         in.almoxarifadoPadrao = kovra::db::Value(10);
     },
     configura,
     {"$Código Almoxarifado=10", "@almox=1", "dbAlmoxarifado.leitura=1", "dbAlmoxarifado.cor=FaceBotao",
      "B_Almoxarifado.habilitado=0"}},
    {"Purchase_DefaultWarehouse_BrowsingWritesNothing",
     [](ViewInputs& in) {
         in.tipo = "C";
         // Browsing keeps the lock but writes no warehouse and asks for no check, since the record
         // is not being edited.
         in.estado = EstadoRegistro::Browse;
         in.utilizaAlmoxPadrao = 1;
     },
     configura,
     {"$Código Almoxarifado=-", "@almox=0", "dbAlmoxarifado.leitura=1"}},
    {"Purchase_CattleOwnerWhenAsked",
     [](ViewInputs& in) {
         in.tipo = "C";
         // The next case sets the same flag on a transfer and the field stays hidden, so the
         // setting alone is not enough.
         in.solicitaPecuarista = 1;
     },
     configura,
     {"dbPecuarista.visivel=1", "dbPecuarista.esquerda=362", "DBTextPecuarista.topo=108"}},
    {"Transfer_NoCattleOwner",
     [](ViewInputs& in) { in.solicitaPecuarista = 1; },
     configura,
     {"dbPecuarista.visivel=0"}},
    {"Purchase_PlateAsked_WeighbridgeField",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.solicitaPlaca = 1;
     },
     configura,
     {"DBEdit10.leitura=1", "edtPesagem.visivel=1", "btnPesagem.visivel=1"}},
    {"Purchase_PrintLabel_PortAndLayoutPanels",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.imprimeEtiqueta = true;
     },
     configura,
     {"pnlPortaImpressora.visivel=1", "pnlLayoutIndustrializado.visivel=1"}},
    {"StorageReturn_PrintLabel_NoPortPanel",
     [](ViewInputs& in) {
         in.tipo = "A";
         // The same switch shows the port panel on a purchase; on a storage return it stays
         // hidden.
         in.imprimeEtiqueta = true;
     },
     configura,
     {"pnlPortaImpressora.visivel=0"}},
    {"Transfer_DatesAndLotShownBySettings",
     [](ViewInputs& in) {
         // The expiry date is off, so it is both hidden and cleared. The weighing box is 136 high
         // here and 110 in the next case, which has neither date nor lot: 26 less.
         in.utilizaDataAbate = 1;
         in.utilizaNumeroLote = 1;
     },
     configura,
     {"cxDataAbate.visivel=1", "lblDataAbate.visivel=1", "cxDataValidade.visivel=0", "cxDataValidade.limpa=1",
      "EdtNumeroLote.visivel=1", "@altura=136"}},
    {"Transfer_NoDatesNoLot_ShorterWeighingBox", [](ViewInputs&) {}, configura, {"@altura=110"}},

    // Entry forms.
    {"Reader_Transfer_WeightConfirmation_PanelShownLocked",
     [](ViewInputs& in) { in.confirmarPesoTransferencia = 1; },
     forma,
     {"GroupBoxPesagem.visivel=1", "GroupBoxPesagem.habilitado=0", "pnlProduto.visivel=1",
      "edtNumeroCaixa.habilitado=0", "edtNumeroCaixa.cor=Menu", "edPeso.cor=Info", "cbPesoAutomatico.habilitado=1",
      "@leitor=1", "@foco=edtCodBar", "pnlTopoCodBar.visivel=1"}},
    {"Reader_Purchase_NoWeighingBox_SerialReaderHidesTypedCode",
     [](ViewInputs& in) {
         in.tipo = "C";
         // S hides the panel for typed codes, so the focus is left unset; the transfer case above,
         // with the base value L, puts it on edtCodBar.
         in.tipoLeitor = "S";
     },
     forma,
     {"GroupBoxPesagem.visivel=0", "pnlTopoCodBar.visivel=0", "@foco=-", "cbGancheira.habilitado=0",
      "SpinGancheira.texto=1", "@login=0"}},
    {"File_ShowsImportPanel",
     [](ViewInputs& in) {
         in.tipo = "A";
         in.formaEntrada = feArquivo;
     },
     forma,
     {"pnlImportacaoProdutosArmazenagem.visivel=1", "GroupBoxPesagem.visivel=0"}},
    {"Scale_Purchase_ByNote_NoBoxNumber",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         // The weight becomes read-only and is cleared, so no earlier value is left when the scale
         // takes over. The box number is hidden for a purchase by note; the next two cases show it
         // for a shipping list and for a return.
         in.gancheira = true;
     },
     forma,
     {"GroupBoxPesagem.visivel=1", "pnlProduto.visivel=1", "edtNumeroCaixa.visivel=0", "edProduto.cor=Janela",
      "edPecas.cor=Info", "@leitor=0", "edPeso.leitura=1", "edPeso.limpa=1", "SpinGancheira.habilitado=1",
      "cbPesoAutomatico.habilitado=1", "@ordem=Produto,Peso,Tara,Pecas,DataValidade,DataAbate,Lote"}},
    {"Scale_Purchase_ByShippingList_BoxNumber",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         in.tipoDocumento = "R";
     },
     pesagem,
     {"edtNumeroCaixa.visivel=1"}},
    {"Scale_Return_BoxNumber",
     [](ViewInputs& in) {
         in.tipo = "D";
         in.formaEntrada = feBalanca;
     },
     pesagem,
     {"edtNumeroCaixa.visivel=1"}},
    {"Scale_NoTareSetting_HidesAndClearsTare",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         // B removes the tare: it is hidden, cleared and absent from the order, so Peso is
         // followed directly by Pecas.
         in.taraRecepcao = "B";
     },
     pesagem,
     {"edtTara.visivel=0", "edtTara.limpa=1", "@ordem=Produto,Peso,Pecas,DataValidade,DataAbate,Lote"}},
    {"Scale_Material_MaterialPanel",
     [](ViewInputs& in) {
         in.tipo = "M";
         in.formaEntrada = feBalanca;
     },
     pesagem,
     {"pnlProduto.visivel=0", "pnlMaterial.visivel=1"}},
    {"Scale_BracketProtocol_ArmsAndWaits",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         in.protocoloBalancaPrix = 1;
         // The protocol arms the weighing either way; the chosen product is what enables the
         // confirm button, as the next case shows by leaving it out.
         in.produtoEscolhido = true;
     },
     forma,
     {"@pesagem=1", "lblPeso.texto=Aguardando Pesagem...", "B_Pesagem.habilitado=1"}},
    {"Scale_BracketProtocol_NoProduct_ConfirmStaysOff",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         in.protocoloBalancaPrix = 1;
     },
     forma,
     {"@pesagem=1", "B_Pesagem.habilitado=0"}},
    {"Manual_Authorized_OpensWeighing_NoTare",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feManual;
         // With the login given, the weight can be typed and the tare disappears; the box number
         // shows although the document is a note.
         in.loginManual = true;
     },
     forma,
     {"GroupBoxPesagem.visivel=1", "@leitor=0", "edPeso.leitura=0", "edtTara.visivel=0", "edtNumeroCaixa.visivel=1",
      "@foco=dbRomaneio"}},
    {"Manual_WhileShowing_WeighingBoxUntouched",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feManual;
         in.loginManual = true;
         // During the showing this step leaves the box and the reader unset; PreparaTela settles
         // them, as the Show_ChangedManualReception case checks.
         in.inicializando = true;
     },
     forma,
     {"GroupBoxPesagem.visivel=-", "@leitor=-"}},
    {"Manual_Material_MaterialWeightEditable",
     [](ViewInputs& in) {
         in.tipo = "M";
         // No loginManual is set: materials open the manual weighing without it, in line with
         // PrecisaLoginManual, which is false for type M.
         in.formaEntrada = feManual;
     },
     forma,
     {"GroupBoxPesagem.visivel=1", "edPesoMaterial.leitura=0", "edMaterial.habilitado=1", "@foco=edMaterial"}},
    {"StandardWeight_NoBoxNumber_ProductCleared",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = fePesoPadrao;
     },
     forma,
     {"edtNumeroCaixa.visivel=0", "edProduto.limpa=1", "pnlProduto.visivel=1", "@leitor=0"}},
    {"WeightRangeCategory_ProductLocked",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         // The product box takes the button-face colour here, in place of the Janela of an
         // ordinary purchase on the scale.
         in.classificaPorFaixaPeso = true;
     },
     pesagem,
     {"edProduto.cor=FaceBotao"}},

    // Document panels.
    {"Document_Note_ClearsOthersWhileEditing",
     [](ViewInputs& in) { in.tipoDocumento = "N"; },
     documento,
     {"pnlNota.visivel=1", "pnlRomaneio.visivel=0", "btnNota.visivel=1", "$NUMERO_ROMANEIO=<null>",
      "$SEQUENCIAL_PEDIDO_EXPORTACAO=<null>", "$ID_ORDEM_VENDA=<null>", "$Número Nota Entrada=-"}},
    {"Document_ShippingList_ClearsNote",
     [](ViewInputs& in) { in.tipoDocumento = "R"; },
     documento,
     {"pnlRomaneio.visivel=1", "pnlNota.visivel=0", "$Número Nota Entrada=<null>", "$Série=<null>",
      "$NUMERO_ROMANEIO=-"}},
    {"Document_Order",
     [](ViewInputs& in) { in.tipoDocumento = "P"; },
     documento,
     {"pnlPedExportacao.visivel=1", "$NUMERO_ROMANEIO=<null>", "$SEQUENCIAL_PEDIDO_EXPORTACAO=-"}},
    {"Document_SalesOrderVersion2_NoteOnly",
     [](ViewInputs& in) {
         in.tipoDocumento = "O";
         // Version 2 shows the note panel in place of the sales order panel, and editing clears
         // both the shipping list number and the order id.
         in.versaoControleEstoque = 2;
         in.estado = EstadoRegistro::Edit;
     },
     documento,
     {"pnlNota.visivel=1", "pnlOvExportacao.visivel=0", "$NUMERO_ROMANEIO=<null>", "$ID_ORDEM_VENDA=<null>"}},
    {"Document_Browsing_ClearsNothing",
     [](ViewInputs& in) {
         in.tipoDocumento = "R";
         // The panel still follows the kind; the clearing of the other documents is what depends
         // on the edit state.
         in.estado = EstadoRegistro::Browse;
     },
     documento,
     {"pnlRomaneio.visivel=1", "$Número Nota Entrada=-"}},
    {"Document_UnknownKind_ClearsNothing",
     [](ViewInputs& in) { in.tipoDocumento = "Z"; },
     documento,
     {"pnlNota.visivel=0", "pnlRomaneio.visivel=0", "$NUMERO_ROMANEIO=-"}},

    // Entry-invoice fields of a transfer.
    {"EntryInvoice_NoItems_Editable",
     [](ViewInputs& in) { in.temItens = false; },
     notaEntrada,
     {"DBEdit3.leitura=0", "DBEdit3.cor=Janela", "btnNota.habilitado=1", "rgTipoDocumento.habilitado=1"}},
    {"EntryInvoice_ReaderItemsOpen_KindLocked",
     [](ViewInputs& in) { in.temItens = true; },
     notaEntrada,
     {"DBEdit3.leitura=0", "DBEdit4.leitura=0", "btnNota.habilitado=1", "rgTipoDocumento.habilitado=0"}},
    {"EntryInvoice_ScaleItemsOpen_Editable",
     [](ViewInputs& in) {
         in.temItens = true;
         // With items present the form decides: the scale leaves invoice and kind open, the reader
         // locks just the kind, and manual entry locks both.
         in.formaEntrada = feBalanca;
     },
     notaEntrada,
     {"DBEdit3.leitura=0", "rgTipoDocumento.habilitado=1"}},
    {"EntryInvoice_Closed_Locked",
     [](ViewInputs& in) {
         in.temItens = true;
         // Closing locks the invoice fields too, which the same reader items leave editable while
         // the reception is open.
         in.encerrada = true;
     },
     notaEntrada,
     {"DBEdit3.leitura=1", "DBEdit3.cor=FaceBotao", "btnNota.habilitado=0", "rgTipoDocumento.habilitado=0"}},
    {"EntryInvoice_ManualItems_Locked",
     [](ViewInputs& in) {
         in.temItens = true;
         in.formaEntrada = feManual;
     },
     notaEntrada,
     {"DBEdit3.leitura=1", "rgTipoDocumento.habilitado=0"}},
    {"EntryInvoice_PurchaseUntouched",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.temItens = true;
         // Items and closing together would lock a transfer; a purchase gets no value at all, so
         // the step leaves this type alone.
         in.encerrada = true;
     },
     notaEntrada,
     {"DBEdit3.leitura=-", "rgTipoDocumento.habilitado=-"}},

    // Warehouse and destination.
    {"Warehouse_TriangularEditing_Locked",
     [](ViewInputs& in) {
         in.tipo = "X";
         // Editing locks warehouse and destination; a new triangular reception, in the next case,
         // has both open.
         in.estado = EstadoRegistro::Edit;
     },
     almox,
     {"dbAlmoxarifado.habilitado=0", "dbAlmoxarifado.leitura=1", "dbDestino.habilitado=0",
      "dbPedExportacao.habilitado=0"}},
    {"Warehouse_TriangularNew_Open",
     [](ViewInputs& in) { in.tipo = "X"; },
     almox,
     {"dbAlmoxarifado.habilitado=1", "dbDestino.habilitado=1"}},
    {"Warehouse_Traced_Untouched",
     [](ViewInputs& in) {
         in.tipo = "R";
         // Unset is not the same as locked: the step leaves the fields of this type as they are.
         in.estado = EstadoRegistro::Edit;
     },
     almox,
     {"dbAlmoxarifado.habilitado=-", "dbDestino.habilitado=-"}},

    // The palletize and print-label switches.
    {"Switches_BothOff_HidePortPanel",
     [](ViewInputs&) {},
     chaves,
     {"pnlPortaImpressora.visivel=0", "pnlPaletizar.visivel=0"}},
    {"Switches_Palletize_ShowsFrameAndPort",
     [](ViewInputs& in) { in.paletizar = true; },
     chaves,
     {"pnlPortaImpressora.visivel=1", "pnlPaletizar.visivel=1", "pnlLayoutIndustrializado.visivel=0"}},
    {"Switches_PrintWithProduct_LayoutLeftAsIs",
     [](ViewInputs& in) {
         in.imprimeEtiqueta = true;
         // With a product chosen the layout panel stays as it was; without one, as in the case
         // above, it is hidden.
         in.produtoEscolhido = true;
     },
     chaves,
     {"pnlPortaImpressora.visivel=1", "pnlLayoutIndustrializado.visivel=-"}},

    // The whole showing.
    {"Show_ChangedManualReception_BackToManual",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.estado = EstadoRegistro::Edit;
         in.formaEntrada = feManual;
         in.loginManual = true;
         // The stored form comes back as 2 and the weighing box is open at the end, although the
         // form step alone leaves it untouched while inicializando is set.
         in.inicializando = true;
     },
     prepara,
     {"@forma=2", "pnlContador.visivel=0", "txtContador.texto=000000", "edProduto.limpa=1", "GroupBoxPesagem.visivel=1",
      "edPeso.leitura=0", "@leitor=0"}},
    {"Show_AutomaticWeighingByUserRight",
     [](ViewInputs& in) {
         in.tipo = "C";
         // The right makes the check box appear but does not tick it.
         in.permitirPesagemAutomatica = true;
     },
     prepara,
     {"cbPesoAutomatico.visivel=1", "cbPesoAutomatico.marcado=0"}},
    {"Show_ProvenanceForTracedTransfers",
     [](ViewInputs& in) { in.utilizaTransfRastreado = 1; },
     prepara,
     {"pnlProcedencia.visivel=1"}},
    {"Show_ScaleOnOpenReception_NoteEditable",
     [](ViewInputs& in) {
         in.tipo = "C";
         in.formaEntrada = feBalanca;
         in.estado = EstadoRegistro::Edit;
     },
     prepara,
     {"pnlNota.habilitado=1", "DBEdit3.leitura=0", "pnlContador.visivel=0"}},
    {"Show_PrintLabelWithoutProduct_NoLayoutPanel",
     [](ViewInputs& in) {
         in.tipo = "C";
         // ConfiguraTelaTipoRecepcao alone shows the layout panel for these inputs; the complete
         // showing ends with it hidden because no product is chosen.
         in.imprimeEtiqueta = true;
     },
     prepara,
     {"pnlPortaImpressora.visivel=1", "pnlLayoutIndustrializado.visivel=0"}},
};

// Test names come from nome, so each has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Detail, ViewStateTable, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<Caso>& p) { return p.param.nome; });

// Starts from a case that needs the login, changes one condition at a time and undoes it before
// the next, so each false answer has a single cause.
TEST(ViewState, ManualLoginAskedOnlyOnAnOpenProductReceptionWithoutOne)
{
    ViewInputs in = base();
    in.formaEntrada = feManual;
    EXPECT_TRUE(PrecisaLoginManual(in));
    in.loginManual = true;
    EXPECT_FALSE(PrecisaLoginManual(in));
    in.loginManual = false;
    in.encerrada = true;
    EXPECT_FALSE(PrecisaLoginManual(in));
    in.encerrada = false;
    in.tipo = "M";
    EXPECT_FALSE(PrecisaLoginManual(in));
    in.tipo = "C";
    in.formaEntrada = feBalanca;
    EXPECT_FALSE(PrecisaLoginManual(in));
}

TEST(ViewState, LettersAndItems)
{
    EXPECT_EQ(IndiceFormaEntrada("P"), fePesoPadrao);
    EXPECT_EQ(IndiceFormaEntrada("?"), feLeitor);
    EXPECT_EQ(LetraFormaEntrada(feArquivo), "A");
    // O has no index among the document kinds and gives -1, whereas an unknown entry form falls
    // back to the reader.
    EXPECT_EQ(IndiceTipoDocumento("O"), -1);
    EXPECT_EQ(LetraTipoDocumento(2), "P");
}

} // namespace
