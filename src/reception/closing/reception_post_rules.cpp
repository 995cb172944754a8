/*
 * Checks and completes a reception record before it is saved, by running a fixed list of small
 * rules over its fields. A rule lets the record pass, fills in a derived field, or shows a message
 * and throws SilentAbort, so the first refusal ends the run and the later rules are not reached.
 * The rules share nothing but the record and the read-only context, and they read the database
 * again where the cached record may be out of date. Their order matters: some rely on a field that
 * an earlier rule has filled or required. The view inputs built here let one rule work out the
 * state of the detail window without the window being open.
 */
#include "reception/closing/reception_post_rules.h"
#include "reception/writing/box_checks.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"
#include "reception/reading/box_reader.h"
#include "reception/reading/scanned_box_message.h"

#include <cctype>
#include <cmath>

namespace kovra::reception {

namespace {

// Gives a null pointer when the dataset has no such field. The helpers below absorb that; a rule
// that dereferences the result directly needs the field to be in the record's query.
db::Field* campo(db::Query& q, const std::string& nome) { return q.findField(nome); }

// A field the query does not have counts as null, so the rules for mandatory fields refuse the
// record in that case too.
bool nulo(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    return !f || f->isNull();
}

std::string texto(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    return f ? f->asString() : std::string{};
}

// Does nothing when the field is absent, so a rule can fill a derived field without knowing
// whether the caller's query selects it.
void define(db::Query& q, const std::string& nome, const db::Value& valor)
{
    if (db::Field* f = campo(q, nome))
        f->setValue(valor);
}

// The message is shown here, before the throw; whoever catches SilentAbort must only undo its
// work, as the closing does, or the operator would be told twice. Callers rely on this never
// returning and write no return after it.
[[noreturn]] void recusa(const std::string& mensagem)
{
    ui::showError(mensagem);
    throw SilentAbort();
}

} // namespace

// Compares the whole text, unlike tipoDe, which looks at the first letter only. An unknown kind
// gives an empty text, which the save rule reads as "keep the description already there".
std::string DescricaoTipoRecepcao(const std::string& tipo)
{
    static const std::pair<const char*, const char*> tipos[] = {
        {"A", "Retorno de Armazenagem"}, {"C", "Compra de Produtos"},       {"D", "Devolução"},
        {"E", "Transferência Produto"},  {"M", "Entrada Material"},         {"N", "Retorno Estoque (NFe Cancelada)"},
        {"R", "Produto Rastreado"},      {"X", "Transferência Triangular"},
    };
    for (auto [letra, descricao] : tipos)
        if (tipo == letra)
            return descricao;
    return {};
}

std::string DescricaoFormaEntrada(const std::string& forma)
{
    if (forma == "B")
        return "Balança";
    if (forma == "L")
        return "Leitor";
    if (forma == "M")
        return "Manual";
    return {};
}

// Reads the row itself, not the record's cache, so a closing written by another station is seen.
// Null means either that the reception is open or that no row has this id.
db::Value DataEncerramentoGravada(double idRecepcao)
{
    db::Query q;
    q.setSql({"SELECT /*PRG #314*/ DATA_ENCERRAMENTO FROM KOVRA_VEN.RECEPCAO_PRODUTO",
              " WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO"});
    q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(idRecepcao);
    q.open();
    return q.isEmpty() ? db::Value{} : q.fields()[0]->value();
}

namespace {

db::ResultSet consulta(const std::string& sql, const db::Params& params)
{
    return db::Session::byAlias(db::kDataBase)->execute(sql, params);
}

// A missing field, a null and a value that is not a number all become 0, so a test such as "<= 0"
// covers "not filled in" as well.
double numero(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    return f ? f->value().number().value_or(0) : 0;
}

// A field's value as an operator typed it: numbers without a fraction keep no decimals.
std::string textoCampo(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    if (!f || f->isNull())
        return {};
    return db::valueToString(f->value());
}

// Whether the operator changed a field: numbers by their value (a window may write 2002 back as
// 2002.0), everything else by its text.
bool mudou(db::Query& q, const std::string& nome)
{
    db::Field* f = campo(q, nome);
    // A field that is not in the query cannot have been changed by the operator.
    if (!f)
        return false;
    const db::Value agora = f->value(), antes = f->oldValue();
    // Filling an empty field or emptying a filled one is a change whatever the value. It is
    // settled first because the comparisons below would turn a null into some text or number.
    if (agora.isNull() != antes.isNull())
        return true;
    const auto a = agora.number(), b = antes.number();
    // Needs both sides to be numbers; when only one of them is, the text comparison below decides.
    if (a && b)
        return *a != *b;
    return db::valueToString(agora) != db::valueToString(antes);
}

// The counterpart of recusa for warnings: it throws as well, so nothing after a call to it runs.
void recusaAviso(const std::string& mensagem, const std::string& titulo = {})
{
    ui::showWarning(mensagem, titulo);
    throw SilentAbort();
}

// Kinds are compared by their first letter. A record with no kind gives an empty text, which
// differs from every letter: rules that exempt certain kinds still apply to it, and rules meant
// for one kind skip it.
std::string tipoDe(db::Query& r)
{
    const std::string t = texto(r, "Tipo Recepção");
    return t.empty() ? t : t.substr(0, 1);
}

bool inserindo(db::Query& r) { return r.state() == db::DataSetState::Insert; }
bool alterando(db::Query& r) { return r.state() == db::DataSetState::Edit; }

// The active flag of the entity found by a statement with one bind (0 when none is found).
void exigeAtiva(const std::string& sql, const db::Value& chave, const char* mensagem)
{
    // The statement must name its bind :CHAVE and return the entity's id in the first column. No
    // row, or a null id, is asked about as id 0.
    auto rs = consulta(sql, {{"CHAVE", chave}});
    const double id = rs.rows.empty() ? 0 : rs.rows[0][0].number().value_or(0);
    if (U_KOVRA::RetornaEntidadeAtiva(id) == 0)
        recusa(mensagem);
}

} // namespace

// Called for document kind N once the invoice number is known to be filled in. It refuses an
// invoice already in situation F first, and only then compares the days, so a closed invoice gets
// its own message even if its date differs too.
void validarNotaEntrada(db::Query& r)
{
    if (tipoDe(r) == "N")
        return;
    auto rs =
        consulta("SELECT /*PRG #314*/ N.SITUACAO, N.DATA_ENTRADA"
                 "  FROM KOVRA_MAT.NOTA_ENTRADA N"
                 "  JOIN KOVRA_MAT.NOTA_ENTRADA_PARAMETROS T ON T.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                 "   AND T.RECEPCAO_FISICA = 'O'"
                 "  JOIN KOVRA_MAT.CATEGORIA_NOTA_ENTRADA CN"
                 "    ON CN.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA AND CN.POSSUI_RECEPCAO_FISICA = 1"
                 " WHERE N.NOTA_ENTRADA = :NOTA AND N.SERIE = :SERIE"
                 "   AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :ENTIDADE",
                 {{"NOTA", campo(r, "Número Nota Entrada")->value()},
                  {"SERIE", db::Value(texto(r, "Série"))},
                  {"ENTIDADE", campo(r, "Código Entidade")->value()}});
    // Passes both when the invoice is not found and when its company or category does not work
    // with physical receptions, since the joins drop those rows. This is therefore no check that
    // the invoice exists.
    if (rs.rows.empty())
        return;
    const auto& linha = rs.rows[0];
    if (db::valueToString(linha[0]) == "F")
        recusaAviso(kMsgNotaFechada);
    // The day of entry against the day of the reception: an invoice entered at any time of the
    // reception's day is the same day.
    const auto entrada = linha[1].number();
    const auto recepcao = campo(r, "Data Recepção")->value().number();
    // Dates are compared as day numbers whose fraction is the time: 45000.35 and 45000.90 both
    // floor to 45000 and pass, while 45001.01 against 45000.90 is refused. If either date is null
    // there is nothing to compare and the invoice passes.
    if (entrada && recepcao && std::floor(*entrada) != std::floor(*recepcao)) {
        const std::string data = db::valueToString(linha[1]);
        recusa("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! Nota "
               "Entrada no. " +
               textoCampo(r, "Número Nota Entrada") + " com data de entrada: " + data +
               "! A data de entrada da nota e a data da recepção física precisam ser as mesmas!");
    }
}

// Looks for announced boxes of the document. The document kind is bound into both halves of the
// UNION and switches one off: other kinds search by shipping list, kind N by invoice, series and
// the two companies. The origin company is the one whose CGC equals the entity's CPF_CNPJ, the
// lowest code if several share it. Only the shipping-list half requires boxes not yet tied to a
// received item.
void consistencia(double p_sequencial_romaneio, double p_numero_nota_saida, double p_codigo_empresa, double p_entidade,
                  const std::string& p_serie, const std::string& p_tipo_documento)
{
    auto rs = consulta("SELECT /*PRG #314*/ C.ID_CONSISTENCIA_ITEM_RECEPCAO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C"
                       " WHERE C.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND C.ID_ITEM_RECEPCAO_PRODUTO IS NULL"
                       "   AND :TIPO_DOCUMENTO <> 'N'"
                       " UNION "
                       "SELECT C.ID_CONSISTENCIA_ITEM_RECEPCAO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C"
                       " WHERE C.NUMERO_NOTA_SAIDA = :NUMERO_NOTA_SAIDA AND C.SERIE = :SERIE"
                       "   AND C.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA"
                       "   AND C.CODIGO_EMPRESA_ORIGEM = (SELECT MIN(E.CODIGO_EMPRESA) FROM KOVRA_FIS.EMPRESA E"
                       "         WHERE E.CGC = (SELECT EN.CPF_CNPJ FROM KOVRA_VEN.ENTIDADE EN"
                       "                         WHERE EN.CODIGO_ENTIDADE = :CODIGO_ENTIDADE))"
                       "   AND :TIPO_DOCUMENTO = 'N'",
                       {{"SEQUENCIAL_ROMANEIO", p_sequencial_romaneio},
                        {"TIPO_DOCUMENTO", db::Value(p_tipo_documento)},
                        {"NUMERO_NOTA_SAIDA", p_numero_nota_saida},
                        {"SERIE", db::Value(p_serie)},
                        {"CODIGO_EMPRESA", p_codigo_empresa},
                        {"CODIGO_ENTIDADE", p_entidade}});
    if (rs.rows.empty())
        recusaAviso(kMsgSemConsistenciaTransferencia);
}

// Counts what is stored, so boxes written by other stations are included and items a window has
// not saved yet are not.
int QuantidadeItensRecepcao(double idRecepcao)
{
    auto rs = consulta("SELECT /*PRG #314*/ COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO"
                       " WHERE ID_RECEPCAO_PRODUTO = :ID",
                       {{"ID", idRecepcao}});
    return rs.rows.empty() ? 0 : static_cast<int>(rs.rows[0][0].number().value_or(0));
}

// Flattens the record, the employee row and the settings into plain values for PreparaTela. It
// leaves encerrada and temItens unset; EntradasDaRecepcao fills them when the answer has to hold
// for a stored reception.
ViewInputs EntradasDoRegistro(const ReceptionContext& c)
{
    ViewInputs in;
    const std::string tipo = c.tipoRecepcao();
    in.tipo = tipo.empty() ? std::string{} : tipo.substr(0, 1);
    in.formaEntrada = IndiceFormaEntrada(c.formaEntrada());
    in.tipoDocumento = c.texto("TIPO_DOCUMENTO");
    in.versaoControleEstoque = c.versaoControleEstoque;
    in.codigoPaisEmpresa = c.codigoPaisEmpresa.number().value_or(0);
    // With no record, or one that is not open, estado keeps its default instead of asking a closed
    // dataset for its state.
    if (c.record && c.record->active()) {
        const auto s = c.record->state();
        in.estado = s == db::DataSetState::Insert ? EstadoRegistro::Insert
                    : s == db::DataSetState::Edit ? EstadoRegistro::Edit
                                                  : EstadoRegistro::Browse;
    }
    in.pedidoVenda = !c.campo("SEQUENCIAL_PEDIDO_VENDA").isNull() && !c.texto("SEQUENCIAL_PEDIDO_VENDA").empty();
    in.permitirPesagemAutomatica = c.funcionario.number("PERMITIR_PESAGEM_RECEPCAO_AUT") == 1;
    const SettingsRow& p = c.parametrosVen;
    in.taraRecepcao = p.text("TARA_RECEPCAO");
    in.utilizaAlmoxPadrao = static_cast<int>(p.number("UTILIZA_ALMOX_PADRAO_RECEPCAO"));
    in.almoxarifadoPadrao = p["ALMOXARIFADO_PADRAO_RECEPCAO"];
    in.solicitaSifCompra = static_cast<int>(p.number("SOLICITA_SIF_COMPRA_PRODUTOS"));
    in.utilizaDataAbate = static_cast<int>(p.number("UTILIZA_DATA_ABATE_RECEPCAO"));
    in.utilizaDataValidade = static_cast<int>(p.number("UTILIZA_DATA_VALIDADE_RECEPCAO"));
    in.utilizaNumeroLote = static_cast<int>(p.number("UTILIZA_NUMERO_LOTE_RECEPCAO"));
    in.confirmarPesoTransferencia = static_cast<int>(p.number("CONFIRMAR_PESO_TRANSFERENCIA"));
    in.solicitaPlaca = static_cast<int>(p.number("SOLICITA_PLACA_RECEPCAO"));
    in.solicitaPecuarista = static_cast<int>(p.number("SOLICITA_PECUARISTA_RECEPCAO"));
    in.utilizaTransfRastreado = static_cast<int>(p.number("UTILIZA_TRANSF_PROD_RASTREADO"));
    return in;
}

ViewInputs EntradasDaRecepcao(const db::Query& registro, const ReceptionContext& c)
{
    // A copy, so that the record being saved can take the place of the context's own without the
    // caller's context changing.
    ReceptionContext daRecepcao = c;
    // The context holds a non-const pointer, hence the cast; the record is only read through it
    // here.
    daRecepcao.record = const_cast<db::Query*>(&registro);
    ViewInputs in = EntradasDoRegistro(daRecepcao);
    // The closed flag comes from the caller's context, whereas the items are counted in the
    // database on the next line.
    in.encerrada = c.encerrou;
    in.temItens = QuantidadeItensRecepcao(daRecepcao.idRecepcao()) > 0;
    return in;
}

// One hidden or disabled control among the two is enough for a no. A control that the computed
// state does not mention does not block the focus.
bool AlmoxarifadoRecebeFoco(const ReceptionViewState& estado)
{
    for (const char* nome : {"dbAlmoxarifado", "Panel1"})
        if (const ControlState* c = estado.find(nome))
            if (c->visivel == false || c->habilitado == false)
                return false;
    return true;
}

// The save rules, one function each; RegrasGravacaoRecepcao lists them in the order they run.

namespace {

void regraCategoria(db::Query& r, const ReceptionContext&)
{
    if (nulo(r, "codigo_categoria"))
        return;
    const db::Value id = U_KOVRA::RetornaCampo("kovra_ven.categoria_recepcao_produto", "id_categoria_recepcao_produto",
                                               "codigo_categoria", "", campo(r, "codigo_categoria")->value());
    // A code with no match leaves the id as it was; it is neither cleared nor refused.
    if (!id.isNull())
        define(r, "id_categoria_recepcao_produto", id);
}

void regraDescricaoDoTipo(db::Query& r, const ReceptionContext&)
{
    const std::string d = DescricaoTipoRecepcao(texto(r, "Tipo Recepção"));
    if (!d.empty())
        define(r, "Descrição Tipo Recepção", db::Value(d));
}

void regraDescricaoDaFormaDeEntrada(db::Query& r, const ReceptionContext&)
{
    const std::string d = DescricaoFormaEntrada(texto(r, "Forma Entrada"));
    if (!d.empty())
        define(r, "Descrição Forma Entrada", db::Value(d));
}

void regraDevolucaoPeloBoletim(db::Query& r, const ReceptionContext&)
{
    if (tipoDe(r) == "D" && U_KOVRA::RetornaConfiguracao("DEVOLUCAO_SAIDA_BOLETIM").number().value_or(0) == 1)
        recusaAviso(kMsgDevolucaoBoletim);
}

// A reception already stored as R can be edited, but none can be created as R or turned into it.
// With "R" stored, an edit passes; with "C" stored and "R" now in the field, it is refused. Hence
// the look at the old value and not just the current one.
void regraRastreados(db::Query& r, const ReceptionContext&)
{
    if (tipoDe(r) != "R")
        return;
    db::Field* tipo = campo(r, "Tipo Recepção");
    const std::string gravado = db::valueToString(tipo->oldValue());
    if (inserindo(r) || (alterando(r) && gravado.substr(0, 1) != "R"))
        recusaAviso(kMsgRastreados);
}

// Joins year and number, so 2024 and 1532 become "2024-1532". The result is never empty, because
// the dash is there even without the two parts; the rule that requires a purchase order tests the
// parts for that reason.
void regraOrdemDeCompra(db::Query& r, const ReceptionContext&)
{
    define(r, "Ordem Compra", db::Value(texto(r, "Ano Ordem Compra") + "-" + texto(r, "Número Ordem Compra")));
}

void regraRecepcaoEncerrada(db::Query& r, const ReceptionContext&)
{
    // The closing date as stored now, not as the list fetched it: a reception closed at
    // another station meanwhile is not changed here. Closing (the date set on an open
    // record) and reopening (the date cleared) pass.
    if (r.state() != db::DataSetState::Edit || nulo(r, "Data Encerramento"))
        return;
    // The old id is used because it is the key the row is stored under, even if the field was
    // changed in this edit. A record without a numeric key has no stored row to protect.
    db::Field* id = campo(r, "ID_RECEPCAO_PRODUTO");
    const db::Value antigo = id ? id->oldValue() : db::Value{};
    const auto chave = antigo.number();
    // On a closing, the record already carries the new date while the stored one is still null, so
    // it passes. An ordinary edit of a closed reception finds a date on both sides and is refused.
    if (chave && !DataEncerramentoGravada(*chave).isNull())
        recusa(kMsgAlterarEncerrada);
}

// Covers what the previous rule lets through: that one returns at once when the record has no
// closing date, which is just how a record fetched before another station's closing looks.
void regraEncerramentoDeOutraEstacao(db::Query& r, const ReceptionContext&)
{
    // A header read before a closing or reopening made elsewhere would write its stale
    // stamps back (a closing wiped with no reopening stamps): refused. The save runs in
    // a transaction that holds the write lock, so no closing lands after this reading.
    if (r.state() == db::DataSetState::Edit && EncerramentoAlteradoNoBanco(r))
        recusa(kMsgEncerramentoAlterado);
}

// Only a null is refused here. A code of 0 passes, and regraEntidadesAtivas also treats it as not
// given.
void regraEntidade(db::Query& r, const ReceptionContext&)
{
    if (nulo(r, "Código Entidade"))
        recusa(kMsgEntidadeObrigatoria);
}

void regraOrdemDeCompraObrigatoria(db::Query& r, const ReceptionContext& c)
{
    // The company's setting, whichever window (or none) saves the record.
    const std::string t = tipoDe(r);
    // Either part of the purchase order is enough; the refusal comes only when year and number are
    // both null. Kinds D and N are exempt.
    if (c.parametrosVen.number("OBRIGATORIO_ORDEM_COMPRA") == 1 && t != "D" && t != "N" &&
        nulo(r, "Ano Ordem Compra") && nulo(r, "Número Ordem Compra"))
        recusa(kMsgOrdemCompraObrigatoria);
}

// Has to run before the document rule: the day comparison in validarNotaEntrada is skipped when
// the reception date is null.
void regraDataDaRecepcao(db::Query& r, const ReceptionContext&)
{
    if (nulo(r, "Data Recepção"))
        recusa(kMsgDataRecepcaoObrigatoria);
}

// The count comes last in the condition, so the database is asked only when the warehouse is empty
// and the kind is not M. A reception without items passes here and is left to
// regraAlmoxarifadoInformado.
void regraAlmoxarifadoDosItens(db::Query& r, const ReceptionContext&)
{
    // The items as stored, whether or not a window shows them.
    if (tipoDe(r) != "M" && nulo(r, "Código Almoxarifado") &&
        QuantidadeItensRecepcao(numero(r, "ID_RECEPCAO_PRODUTO")) > 0)
        recusa(kMsgAlmoxarifadoObrigatorio);
}

// Three ways to satisfy it: kind X without an invoice needs an existing local export order,
// document kind N an invoice number that passes validarNotaEntrada, and document kind R a shipping
// list that exists. Any other document kind passes unchecked.
void regraDocumento(db::Query& r, const ReceptionContext& c)
{
    const std::string tipoDocumento = texto(r, "TIPO_DOCUMENTO");
    if (tipoDe(r) == "X" && tipoDocumento != "N") {
        auto rs = consulta("SELECT /*PRG #314*/ SEQUENCIAL_PEDIDO FROM KOVRA_VEN.PEDIDO"
                           " WHERE SEQUENCIAL_PEDIDO = :SEQ",
                           {{"SEQ", campo(r, "SEQUENCIAL_PEDIDO_EXPORT_LOCAL")->value()}});
        if (rs.rows.empty())
            recusaAviso(kMsgPedidoExportacaoLocal, kTituloAdvertencia);
        return; // the local export order stands for the document
    }
    if (tipoDocumento == "N") {
        if (textoCampo(r, "Número Nota Entrada").empty())
            recusa(kMsgDocumentoObrigatorio);
        validarNotaEntrada(r);
    } else if (tipoDocumento == "R") {
        const std::string romaneio = textoCampo(r, "NUMERO_ROMANEIO");
        if (romaneio.empty())
            recusa(kMsgDocumentoObrigatorio);
        auto sessao = c.session ? c.session : db::Session::byAlias(db::kDataBase);
        if (!ExisteRomaneio(*sessao, numero(r, "NUMERO_ROMANEIO")))
            recusaAviso("O documento(Romaneio " + romaneio +
                            ") informado não existe! \r"
                            "É obrigatório informar o documento!",
                        kTituloAdvertencia);
    }
}

// Follows the cancelled outgoing invoice to its order, the order's items and their lots, and
// refuses while one of those lots has LIBERADO = 0. The joins to the received item and its
// reception are LEFT, so a lot that never came from a reception still blocks.
void regraLotesDaNotaCancelada(db::Query& r, const ReceptionContext&)
{
    if (tipoDe(r) != "N")
        return;
    auto rs = consulta(
        "SELECT /*PRG #314*/ L.ID_TABELA_PCP, RP.NUMERO_NOTA_ENTRADA NOTA"
        "  FROM KOVRA_MAT.NOTA_SAIDA NS"
        "  JOIN KOVRA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
        "  JOIN KOVRA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = CL.ID_ENTIDADE"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
        "  JOIN KOVRA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
        "  JOIN KOVRA_PCP.LOTE_ENTRADA L ON L.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE"
        "  LEFT JOIN KOVRA_VEN.ITEM_RECEPCAO_PRODUTO IRP ON IRP.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO"
        "  LEFT JOIN KOVRA_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = IRP.ID_RECEPCAO_PRODUTO"
        " WHERE NS.NOTA_SAIDA = :NOTA AND NS.SERIE = :SERIE AND EN.CODIGO_ENTIDADE = :ENTIDADE"
        "   AND L.LIBERADO = 0"
        " ORDER BY L.ID_LOTE_ENTRADA",
        {{"NOTA", campo(r, "Número Nota Entrada")->value()},
         {"SERIE", db::Value(texto(r, "Série"))},
         {"ENTIDADE", campo(r, "Código Entidade")->value()}});
    if (rs.rows.empty())
        return;
    // Only the lot with the lowest id is named. Once the operator has dealt with it, the next save
    // names the following one.
    const auto& l = rs.rows[0];
    // A lot without ID_TABELA_PCP is reported by the entry invoice of its reception; otherwise
    // that id is given as the OP to close.
    if (l[0].isNull())
        recusaAviso("Operação não permitida! É necessário primeiro encerrar a Nota de Entrada " +
                        db::valueToString(l[1]) + " Por favor, verifique!",
                    kTituloAdvertencia);
    recusaAviso("Operação não permitida! É necessário primeiro encerrar a OP " + db::valueToString(l[0]) +
                    " Por favor, verifique!",
                kTituloAdvertencia);
}

void regraPesagemDoBalancao(db::Query& r, const ReceptionContext& c)
{
    const std::string t = tipoDe(r);
    if (c.parametrosVen.number("SOLICITA_PLACA_RECEPCAO") != 1 || t == "R" || t == "N")
        return;
    if (numero(r, "ID_PESAGEM") <= 0) {
        // Must come before the refusal, which throws: the plate belongs to a weighing, and without
        // one the record should not keep an old plate.
        define(r, "PLACA_VEICULO", db::Value{});
        recusaAviso(kMsgPesagemObrigatoria);
    }
    // From three days ago at midnight up to now: a truck weighed in today counts.
    auto rs = consulta("SELECT /*PRG #314*/ P.PLACA FROM KOVRA_PEC.PESAGEM P"
                       " WHERE P.CODIGO_EMPRESA = :EMPRESA AND P.ID_PESAGEM = :ID"
                       "   AND P.DATA_CRIACAO BETWEEN TRUNC(SYSDATE) - 3 AND SYSDATE",
                       {{"EMPRESA", campo(r, "Código Empresa")->value()}, {"ID", numero(r, "ID_PESAGEM")}});
    // A weighing that exists but belongs to another company, or falls outside the period, is also
    // reported as not found.
    if (rs.rows.empty())
        recusa(kMsgPesagemNaoLocalizada);
    // Whatever plate the field held is replaced by the one from the weighing.
    define(r, "PLACA_VEICULO", rs.rows[0][0]);
}

// Checks that a carrier is given and that it has a name in its table. Whether it is active is
// checked later by regraEntidadesAtivas, which does not depend on this setting.
void regraTransportadora(db::Query& r, const ReceptionContext& c)
{
    const std::string t = tipoDe(r);
    if (c.parametrosVen.number("OBRIG_INF_TRANSP_RECEPCAO") != 1 || t == "R" || t == "N")
        return;
    if (numero(r, "SEQUENCIAL_TRANSPORTADORA") <= 0)
        recusaAviso(kMsgTransportadoraObrigatoria);
    auto rs = consulta("SELECT /*PRG #314*/ RAZAO_SOCIAL FROM KOVRA_VEN.TRANSPORTADORA"
                       " WHERE SEQUENCIAL_TRANSPORTADORA = :SEQ",
                       {{"SEQ", numero(r, "SEQUENCIAL_TRANSPORTADORA")}});
    if (rs.rows.empty() || rs.rows[0][0].isNull())
        recusaAviso(kMsgTransportadoraInvalida);
}

void regraConsistenciaDaTransferencia(db::Query& r, const ReceptionContext& c)
{
    // Only when the document is entered or changed: the announced boxes it looks for are
    // the ones not received yet, so a transfer read to its last box would never close.
    if (tipoDe(r) != "E" || c.parametrosVen.number("VALIDA_DOC_REC_TRANSF_PRODUTO") != 1)
        return;
    // The document the check looks up: the outgoing invoice for kind N, the shipping list
    // otherwise (a window clearing the invoice fields of a shipping-list reception changes
    // no document).
    const bool porNota = texto(r, "TIPO_DOCUMENTO") == "N";
    // An insert is always checked, an edit only when the document kind or that kind's own key
    // fields changed. A closing touches just the stamps, so it returns here.
    if (!inserindo(r) && !mudou(r, "TIPO_DOCUMENTO") &&
        !(porNota ? mudou(r, "Número Nota Entrada") || mudou(r, "Série") || mudou(r, "Código Entidade")
                  : mudou(r, "NUMERO_ROMANEIO")))
        return;
    consistencia(numero(r, "NUMERO_ROMANEIO"), numero(r, "Número Nota Entrada"), numero(r, "Código Empresa"),
                 numero(r, "Código Entidade"), texto(r, "Série"), texto(r, "TIPO_DOCUMENTO"));
}

void regraEntidadesAtivas(db::Query& r, const ReceptionContext&)
{
    // Null and 0 both mean "not given", so optional fields are checked only when filled in. The
    // check runs on every save, changed field or not: an entity deactivated after the reception
    // was entered stops later saves too, including its closing.
    auto informado = [&](const char* nome) { return !nulo(r, nome) && numero(r, nome) != 0; };
    if (informado("Código Entidade"))
        exigeAtiva("SELECT /*PRG #314*/ ID_ENTIDADE FROM KOVRA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CHAVE",
                   campo(r, "Código Entidade")->value(), kMsgEntidadeInativa);
    if (informado("SEQUENCIAL_TRANSPORTADORA"))
        exigeAtiva("SELECT /*PRG #314*/ ID_ENTIDADE FROM KOVRA_VEN.TRANSPORTADORA"
                   " WHERE SEQUENCIAL_TRANSPORTADORA = :CHAVE",
                   campo(r, "SEQUENCIAL_TRANSPORTADORA")->value(), kMsgTransportadoraInativa);
    if (informado("CODIGO_PECUARISTA"))
        exigeAtiva("SELECT /*PRG #314*/ ID_ENTIDADE FROM KOVRA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CHAVE",
                   campo(r, "CODIGO_PECUARISTA")->value(), kMsgPecuaristaInativo);
}

void regraAlmoxarifadoInformado(db::Query& r, const ReceptionContext& c)
{
    // The detail window of the reception's type as it would stand: whether its warehouse
    // field takes the focus decides, whether or not the window is shown.
    if (!nulo(r, "Código Almoxarifado") || tipoDe(r) == "N")
        return;
    // Works out the window's state from the record alone. It comes after the cheap tests because
    // building the inputs counts the items in the database.
    if (!AlmoxarifadoRecebeFoco(PreparaTela(EntradasDaRecepcao(r, c))))
        return;
    ExibeMensagemExpedicao(kMsgInformeAlmoxarifado, 22);
    // The message call above does not end the save, unlike recusa and recusaAviso, so the abort is
    // thrown here.
    throw SilentAbort();
}

void regraConsistenciaDeEntrada(db::Query& r, const ReceptionContext& c)
{
    if (tipoDe(r) != "E" || numero(r, "Código Entidade") <= 0 || numero(r, "Número Nota Entrada") <= 0)
        return;
    std::string forma = texto(r, "Forma Entrada");
    // Upper-cased so that "b" and "B" both count as the scale. The cast to unsigned char is needed
    // because toupper is undefined for negative char values, which accented letters can be.
    for (char& ch : forma)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (forma == "B" || c.versaoControleEstoque != 2)
        return;
    // As with the transfer check, an edit that leaves entity, invoice number and series alone is
    // not tested again; by then its announced boxes may all have been received.
    if (!inserindo(r) &&
        !(alterando(r) && (mudou(r, "Código Entidade") || mudou(r, "Número Nota Entrada") || mudou(r, "Série"))))
        return;
    // One row from either half is enough: an announced box of this entity not yet received, or an
    // imported item with the same document and series, whatever the entity. The document number is
    // bound as text without decimals, so 2002.0 is searched as "2002".
    auto rs = consulta("SELECT /*PRG #314*/ 1 FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO IR"
                       "  LEFT JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = IR.CODIGO_EMPRESA_ORIGEM"
                       "  LEFT JOIN KOVRA_FIN.CLIENTE C ON C.CGC = E.CGC"
                       " WHERE IR.NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO AND IR.SERIE = :SERIE"
                       "   AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE AND IR.ID_ITEM_RECEPCAO_PRODUTO IS NULL"
                       " UNION ALL "
                       "SELECT 1 FROM KOVRA_VEN.IMPORTACAO_PRODUTO_ITEM I"
                       " WHERE I.NUMERO_DOCUMENTO = :NUMERO_DOCUMENTO AND I.SERIE = :SERIE",
                       {{"NUMERO_DOCUMENTO", db::Value(textoCampo(r, "Número Nota Entrada"))},
                        {"SERIE", db::Value(texto(r, "Série"))},
                        {"CODIGO_CLIENTE", numero(r, "Código Entidade")}});
    if (rs.rows.empty())
        recusaAviso(kMsgConsistenciaEntrada);
}

} // namespace

// The list is built once and shared by reference. A new rule must be placed after those that fill
// or require the fields it reads, and its position also decides which message the operator sees
// when several rules would refuse.
const std::vector<RegraGravacao>& RegrasGravacaoRecepcao()
{
    static const std::vector<RegraGravacao> regras{
        {"categoria", regraCategoria},
        {"descricao do tipo", regraDescricaoDoTipo},
        {"descricao da forma de entrada", regraDescricaoDaFormaDeEntrada},
        {"devolucao pelo boletim", regraDevolucaoPeloBoletim},
        {"rastreados", regraRastreados},
        {"ordem de compra", regraOrdemDeCompra},
        {"recepcao encerrada", regraRecepcaoEncerrada},
        {"encerramento de outra estacao", regraEncerramentoDeOutraEstacao},
        {"entidade", regraEntidade},
        {"ordem de compra obrigatoria", regraOrdemDeCompraObrigatoria},
        {"data da recepcao", regraDataDaRecepcao},
        {"almoxarifado dos itens", regraAlmoxarifadoDosItens},
        {"documento", regraDocumento},
        {"lotes da nota cancelada", regraLotesDaNotaCancelada},
        {"pesagem do balancao", regraPesagemDoBalancao},
        {"transportadora", regraTransportadora},
        {"consistencia da transferencia", regraConsistenciaDaTransferencia},
        {"entidades ativas", regraEntidadesAtivas},
        {"almoxarifado informado", regraAlmoxarifadoInformado},
        {"consistencia de entrada", regraConsistenciaDeEntrada},
    };
    return regras;
}

// Catches nothing, so a refusal goes straight to the caller. Fields that earlier rules have filled
// keep their new values in the record; the caller has to cancel the edit to drop them, as the
// closing does.
void AplicaRegrasGravacao(db::Query& registro, const ReceptionContext& contexto,
                          const std::vector<RegraGravacao>& regras)
{
    for (const auto& regra : regras)
        regra.aplica(registro, contexto);
}

} // namespace kovra::reception
