/*
 * Turns a read or typed box code into a reception item, or into a refusal the operator sees. The
 * entry points check the document number and traced boxes, choose between supplier label, pallet
 * and single box, and end in adiciona. There the header check and twelve steps fill one Passo in a
 * fixed order, the first refusal ends the read, and entrega hands the item to the writer or
 * returns it staged for weighing. The window's fields, the product tares, the slaughter date and
 * the traced-piece numbers live in the reader itself and outlast a single box, so a step must set
 * what a later one reads.
 */
#include "reception/reading/box_reader.h"

#include "common/U_KOVRA.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"

#include <algorithm>
#include <cmath>

namespace kovra::reception {

namespace {

// A value without a number reads as the fallback, so a Null weight, tare or flag counts as zero in
// the steps below.
double num(const db::Value& v, double seNulo = 0) { return v.number().value_or(seNulo); }

std::string txt(const db::Value& v) { return text::trim(db::valueToString(v)); }

// The column's value of a result row, by name (Null when the result has no such column).
db::Value col(const db::ResultSet& rs, std::size_t row, const std::string& name)
{
    for (std::size_t i = 0; i < rs.columns.size(); ++i)
        if (db::sameName(rs.columns[i].name, name))
            return rs.rows[row][i];
    return {};
}

// Indexed by the entry form's number: 0 gives "L", 2 gives "M". entrega tests the range 0 to 4
// before indexing, so a letter added here needs that range changed too.
const char* const kFormas = "LBMPA";

// The refusals of a box read, as the operator reads them.
Recusa refusal(const std::string& id, std::string texto, int fonte, bool esvazia, std::string foco = {})
{
    // forma keeps its default; a caller that wants another kind of message changes it afterwards,
    // as decideEtiqueta does for R29.
    Recusa r;
    r.id = id;
    r.texto = std::move(texto);
    r.fonte = fonte;
    r.esvazia = esvazia;
    r.foco = std::move(foco);
    return r;
}

// A check of another routine that refused and showed its own message.
Recusa silent(const std::string& id, bool esvazia, std::string foco = {})
{
    Recusa r = refusal(id, {}, 0, esvazia, std::move(foco));
    // Makes mostra return without a message, while the caller still receives the refusal with its
    // id and focus.
    r.forma = Recusa::Forma::Nenhuma;
    return r;
}

} // namespace

// The box as the lookup found it: the first row of the two sources (stock boxes, announced boxes)
// with the counters of its source.
struct BoxReader::Caixa {
    bool encontrada = false;
    std::string tipo; // "LOTE_ENTRADA" or "CONSISTENCIA"
    std::string codigoProduto;
    double sequencialProduto = 0;
    std::string tipoClassificacao, movimentacaoProducao;
    double peso = 0, quantidade = 0;
    // Kept as database values so that Null survives the lookup; leTaras turns the tares into
    // numbers, and the dates pass on as they are.
    db::Value taraEmbalagem, taraCaixa, taraTotal, dataProducao, dataAbate;
    double idLinhaProducao = 0;
    int cancelado = 0;
    // Counts, not flags. The first five are filled from stock boxes only and stay 0 for an
    // announced box; temRecepcao is the number of rows in whichever source was used.
    double recebido = 0, devolvido = 0, expedido = 0, temItemLote = 0, faturado = 0, temRecepcao = 0;
};

// Hooks and checks may be empty, and each use tests for that. An empty item writer is accepted
// here too, but entrega throws when a box reaches it.
BoxReader::BoxReader(ReceptionContext& contexto, ReceptionServices& servicos, ItemWriterFn gravaItem, BoxChecks checks,
                     ReaderHooks hooks)
    : ctx_(contexto), servicos_(servicos), gravaItem_(std::move(gravaItem)), checks_(std::move(checks)),
      hooks_(std::move(hooks))
{}

// A number counts as existing when either the romaneio table or an announced item carries it.
bool ExisteRomaneio(db::Session& session, double seqRomaneio)
{
    auto rs = session.execute("SELECT /*PRG #315*/ R.SEQUENCIAL_ROMANEIO FROM KOVRA_VEN.ROMANEIO R "
                              "WHERE R.SEQUENCIAL_ROMANEIO = :SEQ_ROMANEIO "
                              "UNION SELECT DISTINCT C.SEQUENCIAL_ROMANEIO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
                              "WHERE C.SEQUENCIAL_ROMANEIO = :SEQ_ROMANEIO",
                              {{"SEQ_ROMANEIO", seqRomaneio}});
    return !rs.rows.empty();
}

// Rounds to one decimal. In the default rounding mode nearbyint takes a half to the even side, so
// the 0.0001 lifts positive halves: 2.25 gives 2.5001 tenths and then 2.3, where plain rounding
// would give 2.2. A negative half moves toward zero: -2.25 gives -2.2.
double Redonda(double valor)
{
    const double inteiro = std::trunc(valor);
    return inteiro + std::nearbyint((valor - inteiro) * 10 + 0.0001) / 10;
}

// Blank text passes, so a caller that needs a value must test for emptiness itself.
bool TestaReal(const std::string& linha)
{
    const std::string t = text::trim(linha);
    return t.empty() || db::parseFloat(t).has_value();
}

void ApresentaRecusa(const Recusa& r)
{
    switch (r.forma) {
    case Recusa::Forma::Janela:
        ui::showLargeMessage(r.texto, r.fonte);
        break;
    case Recusa::Forma::Aviso:
        ui::showWarning(r.texto);
        break;
    case Recusa::Forma::Informacao:
        ui::showInformation(r.texto);
        break;
    case Recusa::Forma::Erro:
        ui::showError(r.texto);
        break;
    case Recusa::Forma::Nenhuma:
        break;
    }
}

void BoxReader::mostra(const Recusa& r)
{
    if (r.forma == Recusa::Forma::Nenhuma)
        return;
    // The hook replaces the dialog rather than adding to it, so a refusal is shown once.
    if (hooks_.mostraRecusa)
        hooks_.mostraRecusa(r);
    else
        ApresentaRecusa(r);
}

// Single exit for refusals: shows the message, then fills the result. dadosEntrada is the text
// left for the field, empty when the refusal asks for it to be cleared.
LeituraCaixa BoxReader::recusa(LeituraCaixa r, Recusa rec, const std::string& dados)
{
    mostra(rec);
    r.recebido = false;
    // esvazia must be read before rec is moved into the result.
    r.dadosEntrada = rec.esvazia ? std::string{} : dados;
    r.recusa = std::move(rec);
    return r;
}

// Loads a length on first use and answers from the list afterwards, an empty layout included. The
// reference points into that list, which renovaLayouts prunes and a new length extends, so it
// should not be held across either. If the load throws, nothing is stored.
const BarcodeLayout& BoxReader::layoutDe(int comprimento)
{
    for (const auto& l : layouts_)
        if (l.comprimento == comprimento)
            return l.layout;
    // Taken before the query, so the time the load needs counts toward the layout's age.
    const double agora = db::clockNow();
    layouts_.push_back({comprimento, BarcodeLayout::carrega(*ctx_.session, comprimento), agora});
    return layouts_.back().layout;
}

// Drops three kinds of entry: layouts without rows, so one registered after a refused read can be
// found; entries that reached kValidadeLayout seconds; and entries dated in the future.
void BoxReader::renovaLayouts()
{
    const double agora = db::clockNow();
    std::erase_if(layouts_, [agora](const LayoutLido& l) {
        // A clock put back counts as time gone by; the clock reads whole seconds, as day fractions.
        const double segundos = (agora - l.lido) * 86400.0;
        // The thousandth of a second absorbs the error of day fractions: an age equal to the limit
        // may come out slightly below it and would otherwise survive, and a tiny negative age is
        // not taken for a clock put back.
        return !l.layout.existe() || segundos < -1e-3 || segundos + 1e-3 >= kValidadeLayout;
    });
}

// Asking also loads the layout, so a layoutDe for the same length right after it finds it in the
// list.
bool BoxReader::temLayout(int comprimento) { return layoutDe(comprimento).existe(); }

// Translates the outcome of a document check; a passed check gives nothing. The id is left unset,
// and the callers in this reader write "NOTA" or "DOCUMENTO" over it.
std::optional<Recusa> RecusaDe(const CheckOutcome& c)
{
    if (c.ok)
        return std::nullopt;
    Recusa r;
    r.texto = c.mensagem;
    r.fonte = c.fonte;
    // An empty message means there is nothing to show, so it is tested before the choice between
    // error box and large window.
    r.forma = c.mensagem.empty() ? Recusa::Forma::Nenhuma : c.erro ? Recusa::Forma::Erro : Recusa::Forma::Janela;
    r.esvazia = c.limpaCodigoBarras;
    r.foco = c.foco == FocoCheck::CodigoBarras ? "edtCodBar" : c.foco == FocoCheck::Produto ? "edProduto" : "";
    return r;
}

// The functions hold contexto by reference, so it must outlive the returned checks and any reader
// that takes them.
BoxChecks ChecksDaRecepcao(ReceptionContext& contexto)
{
    BoxChecks c;
    c.ValidaCaixaConsistencia = [&contexto](int forma, const std::string& caixa) {
        return RecusaDe(ValidaCaixaConsistencia(contexto, forma, caixa));
    };
    c.ValidaNumeroNotaTransferencia = [&contexto] { return RecusaDe(ValidaNumeroNotaTransferencia(contexto)); };
    return c;
}

// Fills just the pallet hook, which loads the product's row at each call and holds contexto by
// reference. With the others left empty the header is not saved, supplier labels are not taken,
// and a traced piece ends in the silent "SEQUENCIA" refusal.
ReaderHooks GanchosDaRecepcao(ReceptionContext& contexto)
{
    ReaderHooks h;
    h.VerificaPaletizacaoAutomatica = [&contexto](double sequencialProduto) {
        return VerificaPaletizacaoAutomatica(contexto, CarregaLinhaProduto(*contexto.session, sequencialProduto));
    };
    return h;
}

// ---- the reading paths ----------------------------------------------------------------------

std::optional<Recusa> BoxReader::checaCodigoDigitado(const std::string& texto)
{
    // The document number comes first; the traced-box query runs only when that check passed or is
    // not installed.
    if (checks_.ValidaNumeroNotaTransferencia) {
        std::optional<Recusa> r;
        try {
            r = checks_.ValidaNumeroNotaTransferencia();
        } catch (const SilentAbort&) {
            r = silent("NOTA", true, "edtCodBar"); // refused after its own message
        }
        if (r) {
            // Written over whatever the check returned, so callers see one id however the document
            // number was refused.
            r->id = "NOTA";
            return r;
        }
    }
    return ValidaCaixaRastreada(texto);
}

// Path of the port reader. Unlike ProcessaCodigoBarras it removes neither a final "A" nor inner
// blanks: the trimmed packet itself must have a layout, unless supplier labels are in use.
LeituraCaixa BoxReader::LeituraPorta(const std::string& pacote)
{
    const Leitura leitura(*this);
    LeituraCaixa r;
    const std::string dados = text::trim(pacote);
    const bool fornecedor = ctx_.parametrosVen.number("UTILIZA_LEITURA_ETQ_FORNECEDOR") == 1;
    if (!fornecedor && !temLayout(static_cast<int>(dados.size()))) {
        return recusa(r,
                      refusal("LAYOUT",
                              "É necessário parametrizar o Código de Barras no Parâmetros de Código de Barra!\n\r"
                              "Código de Barras lido com " +
                                  std::to_string(dados.size()) + " posições.",
                              14, true),
                      dados);
    }
    // The reader's codes pass the same document-number and traced-box checks as typed ones.
    if (auto rec = checaCodigoDigitado(dados))
        return recusa(r, *rec, dados);
    // Needed for the supplier path, which returns below without reaching the header save in
    // confereCabecalho.
    if (ctx_.record && ctx_.record->state() == db::DataSetState::Insert && hooks_.gravaCabecalho)
        hooks_.gravaCabecalho();
    // Tells confereProduto that a box code was given, which switches on its shipment and invoice
    // checks for returns.
    janela.informouCaixa = true;
    if (fornecedor) {
        r.etiquetaFornecedor = true;
        r.recebido = hooks_.AdicionaItemEtiquetaFornecedor && hooks_.AdicionaItemEtiquetaFornecedor(dados);
        return r;
    }
    r = LeCaixasPallet(dados);
    // Text from the port is not put back in the field, even after a refusal inside the box steps.
    // The refusals above follow their own esvazia instead.
    r.dadosEntrada.clear();
    return r;
}

// The same path as CodigoManual with the label log added.
LeituraCaixa BoxReader::CodigoDigitado(const std::string& texto)
{
    const Leitura leitura(*this);
    const std::string dados = text::trim(texto);
    // Blank input leaves before the log and before janela changes, so leaving an empty field has
    // no effect.
    if (dados.empty())
        return {};
    // Logged ahead of the checks and with the text as typed, so refused codes and their outer
    // blanks appear in the log as well.
    if (ctx_.parametrosVen.number("ATIVA_CONTROLE_LOG_ETIQUETA") == 1)
        U_KOVRA::GravaLogLeituraEtiqueta(db::formatFloat(ctx_.idRecepcao()), texto, ctx_.nomeTerminal,
                                         U_KOVRA::TLogEtiquetaProcesso::RECEPCAO);
    if (auto rec = checaCodigoDigitado(dados))
        return recusa({}, *rec, dados);
    janela.informouCaixa = true;
    return ProcessaCodigoBarras(dados);
}

// Runs the checks and then the common decoding, without writing to the label log.
LeituraCaixa BoxReader::CodigoManual(const std::string& texto)
{
    const Leitura leitura(*this);
    const std::string dados = text::trim(texto);
    if (dados.empty())
        return {};
    if (auto rec = checaCodigoDigitado(dados))
        return recusa({}, *rec, dados);
    janela.informouCaixa = true;
    return ProcessaCodigoBarras(dados);
}

// Strips the final "A" where it applies, removes blanks, then sends the code to the supplier hook
// or to the layouts.
LeituraCaixa BoxReader::ProcessaCodigoBarras(const std::string& entrada)
{
    const Leitura leitura(*this);
    LeituraCaixa r;
    std::string dados = text::trim(entrada);
    const std::size_t l = dados.size();
    const bool fornecedor = ctx_.parametrosVen.number("UTILIZA_LEITURA_ETQ_FORNECEDOR") == 1;
    // An internal weighing code carries a final "A": its layout must keep the fixed places. It is
    // the plant's own box, read as such also where supplier labels are read.
    const bool marcado = (l == 38 || l == 41) && dados.back() == 'A';
    if (marcado) {
        // 38 characters become 37 and 41 become 40, the two lengths whose places
        // confereCodigoInterno knows.
        dados.pop_back();
        const BarcodeLayout& layout = layoutDe(static_cast<int>(dados.size()));
        if (auto m = layout.confereCodigoInterno(!ctx_.prefixoEmpresaEtiqueta.empty())) {
            return recusa(r,
                          refusal("PARAMETRO",
                                  "Parâmetro de Código de Barras de " + std::to_string(dados.size()) +
                                      " posições inválido!\r" + *m,
                                  19, true),
                          dados);
        }
    } else if (!fornecedor && !dados.empty() && dados.back() == 'A') {
        dados.pop_back(); // a supplier's code keeps its last letter
    }
    // Done before the layout is chosen, so the length that counts is the one without blanks: 37
    // characters with one inner blank are looked up as 36.
    std::erase(dados, ' ');

    // A marked code skips this branch and is decoded by its layout even where supplier labels are
    // read.
    if (fornecedor && !marcado) {
        r.etiquetaFornecedor = true;
        r.recebido = hooks_.AdicionaItemEtiquetaFornecedor && hooks_.AdicionaItemEtiquetaFornecedor(dados);
        return r;
    }
    if (!temLayout(static_cast<int>(dados.size()))) {
        // This refusal empties the field, since the same text would meet the same missing layout
        // again.
        return recusa(r,
                      refusal("LAYOUT",
                              "É Necessário Cadastrar o Parâmetro de Código de Barras de " +
                                  std::to_string(dados.size()) + " posições!\r",
                              19, true),
                      dados);
    }
    r = LeCaixasPallet(dados);
    // A code that got as far as the box steps is not put back in the field, whether the box was
    // received or not.
    r.dadosEntrada.clear();
    return r;
}

// Only in types E and C does a leading "P" mean a pallet; elsewhere the text goes on as one box
// code.
LeituraCaixa BoxReader::LeCaixasPallet(const std::string& dados)
{
    const Leitura leitura(*this);
    const std::string tipo = ctx_.tipoRecepcao();
    if (dados.empty() || dados[0] != 'P' || (tipo != "E" && tipo != "C"))
        return AdicionaItemCodigoBarras(dados);

    LeituraCaixa total;
    total.dadosEntrada = dados;
    auto idPallet = numeroDigitos(dados.substr(1));
    // A "P" followed by anything but digits, or by nothing, returns without a message and without
    // a box.
    if (!idPallet)
        return total; // no pallet of that id: no box is read
    // Limited to announced boxes not yet linked to a reception item, so reading the same pallet
    // again takes up the boxes that remain.
    auto rs =
        ctx_.session->execute("SELECT /*PRG #315*/ C.NUMERO_CAIXA FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
                              "WHERE C.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA AND C.ID_PALLET = :ID_PALLET "
                              "AND C.ID_ITEM_RECEPCAO_PRODUTO IS NULL ORDER BY C.ID_CONSISTENCIA_ITEM_RECEPCAO",
                              {{"CODIGO_EMPRESA", ctx_.codigoEmpresa}, {"ID_PALLET", static_cast<double>(*idPallet)}});
    // Each box number is read as a code of its own, through all the steps. Ids and counts add up,
    // while recebido, recusa, caixaEstagiada and dadosEntrada are those of the last box tried.
    for (const auto& row : rs.rows) {
        LeituraCaixa uma = AdicionaItemCodigoBarras(txt(row[0]));
        total.recebido = uma.recebido;
        total.caixasContadas += uma.caixasContadas;
        total.idsItens.insert(total.idsItens.end(), uma.idsItens.begin(), uma.idsItens.end());
        total.numerosCaixa.insert(total.numerosCaixa.end(), uma.numerosCaixa.begin(), uma.numerosCaixa.end());
        total.recusa = uma.recusa;
        total.caixaEstagiada = uma.caixaEstagiada;
        total.dadosEntrada = uma.dadosEntrada;
        // Stops at the first box not received. With five boxes and the third refused, the first
        // two stay received, their ids are in the result, and the last two are not tried.
        if (!uma.recebido)
            break;
    }
    return total;
}

LeituraCaixa BoxReader::AdicionaItemCodigoBarras(const std::string& dadosEntrada)
{
    const Leitura leitura(*this);
    return adiciona(dadosEntrada);
}

// ---- one box, step by step ----------------------------------------------------------------

// What the steps of one box learn and hand on.
struct BoxReader::Passo {
    // dadosEntrada is the text as handed in and dados the trimmed one. The layout is chosen by the
    // length of the first, and the fields are cut from the second.
    std::string dadosEntrada, dados;
    int l = 0;
    std::string tipo;
    BarcodeLayout layout;
    // Digits of the NUMERO_CAIXA item alone; numeroCaixa may be longer when company digits are
    // read with it.
    int largura = 0;
    std::string numeroCaixa;
    Caixa cx;
    std::string codigoProduto;
    double sequencialProduto = 0;
    int d = 0;
    // Pieces begin at 1, so a code whose layout has no QUANTIDADE counts as one piece.
    double peso = 0, pecas = 1;
    int etiquetas = 1, forma = 0;
    // Empty means the tare could not be read, which leTaras refuses; zero is a valid tare.
    std::optional<double> taraEmbalagem, taraCaixa, taraTotal;
    db::Value dataProducao, idDestino, idIdioma;
    bool paletiza = false, imprime = false;
};

// The header check comes before the test for empty text, so a read with nothing in it still
// reports header refusals and saves a pending header.
LeituraCaixa BoxReader::adiciona(const std::string& dadosEntrada)
{
    LeituraCaixa r;
    r.dadosEntrada = dadosEntrada;
    Passo p;
    p.dadosEntrada = dadosEntrada;
    p.tipo = ctx_.tipoRecepcao();
    if (auto rec = confereCabecalho(p))
        return recusa(r, std::move(*rec), dadosEntrada);
    if (dadosEntrada.empty())
        return r; // nothing read, nothing counted
    using Etapa = std::optional<Recusa> (BoxReader::*)(Passo&);
    // The order matters. The layout precedes the cuts and the box number precedes the lookup.
    // confereProduto sets the product that warehouse and tares use, lePesoPecas sets the decimals
    // and the label count that leTaras divides by, and leDatas comes before lePecaRastreada, which
    // sets the slaughter date of a traced piece.
    static constexpr Etapa etapas[] = {
        &BoxReader::leLayout,         &BoxReader::cortaNumeroCaixa, &BoxReader::localizaCaixa,
        &BoxReader::confereDocumento, &BoxReader::confereProduto,   &BoxReader::confereAlmoxarifado,
        &BoxReader::lePesoPecas,      &BoxReader::leTaras,          &BoxReader::leDatas,
        &BoxReader::leDestino,        &BoxReader::lePecaRastreada,  &BoxReader::decideEtiqueta};
    // A step returns nothing to go on. What earlier steps wrote to the reader or to the header
    // stays written after a later refusal.
    for (const Etapa etapa : etapas)
        if (auto rec = (this->*etapa)(p))
            return recusa(r, std::move(*rec), dadosEntrada);
    return entrega(p, r);
}

// Steps 2-3: the header (validity date, lot number, closed or export reception: R1..R4); a new or
// changed header is saved first.
std::optional<Recusa> BoxReader::confereCabecalho(Passo& p)
{
    const auto& pv = ctx_.parametrosVen;
    // Header.
    if (janela.dataValidadeFocavel && janela.dataValidade == 0 && pv.number("OBRIGA_DATA_VALIDADE_RECEPCAO") == 1)
        return Recusa(refusal("R1", "Atenção! Informe a Data de Validade!", 22, false, "cxDataValidade"));
    if (janela.numeroLoteVisivel && text::trim(janela.numeroLote).empty() &&
        pv.number("OBRIGA_NUMERO_LOTE_RECEPCAO") == 1)
        return Recusa(refusal("R2", "Atenção! Informe o Número do Lote!", 22, false, "EdtNumeroLote"));
    // The closing as stored, too: another station may have closed the reception since this window
    // read it (the item writer asks again under the write lock).
    if (!ctx_.encerrou && ctx_.campo("Data Encerramento").isNull() && ctx_.session &&
        RecepcaoEncerradaNoBanco(*ctx_.session, ctx_.idRecepcao()))
        ctx_.encerrou = true;
    // encerrou is kept in the context once found true, so later reads are refused without asking
    // the database again.
    if (ctx_.encerrou || !ctx_.campo("Data Encerramento").isNull())
        return Recusa(refusal("R3", kMsgEncerradaSemItens, kFonteRecepcaoEncerrada, false));
    if (p.tipo == "X")
        return Recusa(refusal("R4",
                              "No tipo de recepção \"Exportação\" não é possível adicionar algum item.\r"
                              "Informe o Pedido e Grave para recepcionar as etiquetas do pedido automaticamente.",
                              16, false));
    // The header is saved first, when it has something to save.
    if (ctx_.record && hooks_.gravaCabecalho) {
        // Reached after R1 to R4 have passed, so a header they refuse is not saved. A new header
        // is saved in any case, one in edit only when a field changed.
        const auto estado = ctx_.record->state();
        if (estado == db::DataSetState::Insert ||
            (estado == db::DataSetState::Edit && U_KOVRA::RegistroAlterado(ctx_.record)))
            hooks_.gravaCabecalho();
    }
    return std::nullopt;
}

// The layout of the code's length, read once per read (R6).
std::optional<Recusa> BoxReader::leLayout(Passo& p)
{
    p.l = static_cast<int>(p.dadosEntrada.size());
    p.dados = text::trim(p.dadosEntrada);
    try {
        // Copied into the step data, because the reference from layoutDe belongs to a list that
        // can change.
        p.layout = layoutDe(p.l);
    } catch (const DatabaseError&) {
        return Recusa(refusal(
            "R6", "Problemas ao pegar o número da caixa do Código de barras de " + std::to_string(p.l) + " posições!",
            22, true));
    }
    return std::nullopt;
}

// Step 5: the box number cut by the layout, with the company digits when the labels print them (R5).
std::optional<Recusa> BoxReader::cortaNumeroCaixa(Passo& p)
{
    // Box number.
    const ItemLayout itemCaixa = p.layout.item("NUMERO_CAIXA");
    p.largura = itemCaixa.qtdDigitos;
    int n = p.largura;
    const ItemLayout fabrica = p.layout.item("CODIGO_FABRICA");
    // Company digits and box number are taken as one cut from the box number's position: widths 3
    // and 8 give an 11-character number. CODIGO_FABRICA's own position is not used.
    if (fabrica.existe && !ctx_.prefixoEmpresaEtiqueta.empty())
        n = p.largura + fabrica.qtdDigitos;
    if (n > 0) {
        const std::size_t inicio = static_cast<std::size_t>(std::max(itemCaixa.posicao, 1)) - 1;
        if (inicio < p.dados.size())
            p.numeroCaixa = p.dados.substr(inicio, static_cast<std::size_t>(n));
    }
    // Catches a code that ends inside the number. The field keeps its text, so the operator can
    // complete it.
    if (static_cast<int>(p.numeroCaixa.size()) != n)
        return Recusa(refusal("R5",
                              "Número da caixa (" + p.numeroCaixa + ") inválido!\rCódigo de Barras de " +
                                  std::to_string(p.l) + " posições exige caixa com " + std::to_string(n) + " dígitos.",
                              20, false));
    return std::nullopt;
}

// Step 6: the box in the plant (stock boxes with their receptions) and among the announced boxes.
std::optional<Recusa> BoxReader::localizaCaixa(Passo& p)
{
    db::Session& s = *ctx_.session;
    // The box in the plant and among the announced boxes.
    {
        // In a transfer the announced box wins even when the same number is also in stock.
        const bool transferencia = p.tipo == "E";
        // Stock boxes of this number, each with the reception that received it (other companies'
        // receptions left out).
        auto le = s.execute(
            "SELECT /*PRG #315*/ L.ID_LOTE_ENTRADA, L.ID_LINHA_PRODUCAO, L.PESO, L.QUANTIDADE, L.DATA_PRODUCAO, "
            "L.DATA_ABATE, L.SEQUENCIAL_PRODUTO, L.TARA_EMBALAGEM, L.TARA_CAIXA, L.TARA_TOTAL, "
            "NVL(L.CANCELADO, 0) CANCELADO, NVL(L.EXPEDIDO, 0) EXPEDIDO, L.ID_ITEM_PEDIDO_LOTE, R.TIPO_RECEPCAO, "
            "P.CODIGO_PRODUTO, P.TIPO_CLASSIFICACAO, P.MOVIMENTACAO_PRODUCAO "
            "FROM KOVRA_PCP.LOTE_ENTRADA L "
            "JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO "
            "LEFT JOIN KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I ON I.ID_ITEM_RECEPCAO_PRODUTO = L.ID_ITEM_RECEPCAO_PRODUTO "
            "LEFT JOIN KOVRA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO "
            "WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA "
            "AND (R.ID_RECEPCAO_PRODUTO IS NULL OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA) "
            "ORDER BY L.ID_LOTE_ENTRADA, L.DATA_PRODUCAO DESC",
            {{"NUMERO_CAIXA", p.numeroCaixa}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
        // Announced boxes addressed to this company, the latest production date first, so row 0 is
        // the newest announcement of a reused number.
        auto co =
            s.execute("SELECT /*PRG #315*/ C.PESO, C.QUANTIDADE, C.DATA_PRODUCAO, C.DATA_ABATE, C.SEQUENCIAL_PRODUTO, "
                      "P.CODIGO_PRODUTO, P.TIPO_CLASSIFICACAO, P.MOVIMENTACAO_PRODUCAO "
                      "FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO C "
                      "JOIN KOVRA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO "
                      "WHERE C.NUMERO_CAIXA = :NUMERO_CAIXA AND C.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA "
                      "ORDER BY C.DATA_PRODUCAO DESC, C.ID_CONSISTENCIA_ITEM_RECEPCAO",
                      {{"NUMERO_CAIXA", p.numeroCaixa}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
        // A transfer looks at the announced box first, every other type at the stock box.
        const bool usaConsistencia = !co.rows.empty() && (transferencia || le.rows.empty());
        // The first row of a source, and the number of rows it has.
        auto primeira = [&p](const db::ResultSet& rs, const char* tipoFonte) {
            // Reads row 0 without testing, so the source must have a row; both calls below make
            // sure of that.
            p.cx.encontrada = true;
            p.cx.tipo = tipoFonte;
            p.cx.peso = num(col(rs, 0, "PESO"));
            p.cx.quantidade = num(col(rs, 0, "QUANTIDADE"));
            p.cx.dataProducao = col(rs, 0, "DATA_PRODUCAO");
            p.cx.dataAbate = col(rs, 0, "DATA_ABATE");
            p.cx.sequencialProduto = num(col(rs, 0, "SEQUENCIAL_PRODUTO"));
            p.cx.codigoProduto = txt(col(rs, 0, "CODIGO_PRODUTO"));
            p.cx.tipoClassificacao = txt(col(rs, 0, "TIPO_CLASSIFICACAO"));
            p.cx.movimentacaoProducao = txt(col(rs, 0, "MOVIMENTACAO_PRODUCAO"));
            p.cx.temRecepcao = static_cast<double>(rs.rows.size());
        };
        if (usaConsistencia) {
            // Tares and status counters are not loaded here, so an announced box has zero tares in
            // leTaras and zero counters in confereProduto.
            primeira(co, "CONSISTENCIA");
        } else if (!le.rows.empty()) {
            primeira(le, "LOTE_ENTRADA");
            p.cx.taraEmbalagem = col(le, 0, "TARA_EMBALAGEM");
            p.cx.taraCaixa = col(le, 0, "TARA_CAIXA");
            p.cx.taraTotal = col(le, 0, "TARA_TOTAL");
            p.cx.idLinhaProducao = num(col(le, 0, "ID_LINHA_PRODUCAO"));
            p.cx.cancelado = static_cast<int>(num(col(le, 0, "CANCELADO")));
            // Each stock row adds to the counters. A box received by transfer and shipped, then
            // returned in a second row not shipped, gives recebido 0, devolvido 1 and expedido 1,
            // and confereProduto then refuses another return with R10.
            for (std::size_t i = 0; i < le.rows.size(); ++i) {
                const std::string tr = txt(col(le, i, "TIPO_RECEPCAO"));
                const bool temItemPedido = !col(le, i, "ID_ITEM_PEDIDO_LOTE").isNull();
                const bool expedido = num(col(le, i, "EXPEDIDO")) == 1;
                // A transfer row that was shipped or tied to an order no longer counts as
                // received, so R13 does not block the box from coming in again.
                if (tr == "E" && !temItemPedido && !expedido)
                    p.cx.recebido += 1;
                if (tr == "D" && !expedido)
                    p.cx.devolvido += 1;
                if (expedido || temItemPedido)
                    p.cx.expedido += 1;
            }
            // Order-lot items that the box's stock boxes point to, and those of invoiced orders.
            auto lotes = s.execute(
                "SELECT /*PRG #315*/ COUNT(*) TEM_ITEM_LOTE, "
                "SUM(CASE WHEN PE.SITUACAO = 'F' OR (PE.SITUACAO = 'C' AND EXISTS (SELECT 1 FROM KOVRA_MAT.NOTA_SAIDA NS "
                "WHERE NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)) THEN 1 ELSE 0 END) FATURADO "
                "FROM KOVRA_VEN.ITEM_PEDIDO_LOTE IL "
                "LEFT JOIN KOVRA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IL.SEQUENCIAL_ITEM_PEDIDO "
                "LEFT JOIN KOVRA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO "
                "WHERE IL.ID_ITEM_PEDIDO_LOTE IN (SELECT L.ID_ITEM_PEDIDO_LOTE FROM KOVRA_PCP.LOTE_ENTRADA L "
                "WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA)",
                {{"NUMERO_CAIXA", p.numeroCaixa}});
            if (!lotes.rows.empty()) {
                p.cx.temItemLote = num(lotes.rows[0][0]);
                // SUM over no rows is Null, which reads as 0: a box without order items has
                // nothing invoiced.
                p.cx.faturado = num(lotes.rows[0][1]);
            }
        }
    }
    return std::nullopt;
}

// Steps 7 and 10: the box against the reception's document, checked once ("DOCUMENTO").
std::optional<Recusa> BoxReader::confereDocumento(Passo& p)
{
    // The box against the reception's document (once).
    if (checks_.ValidaCaixaConsistencia) {
        if (auto rec = checks_.ValidaCaixaConsistencia(janela.formaEntrada, p.numeroCaixa)) {
            // Replaces the check's own id, so a refusal for the document is recognised whatever
            // rule was behind it.
            rec->id = "DOCUMENTO";
            return Recusa(*rec);
        }
    }
    return std::nullopt;
}

// Steps 8-11: the product, the box's or the code's EAN's (R7, R8); a found box's status by reception
// type (R9..R14).
std::optional<Recusa> BoxReader::confereProduto(Passo& p)
{
    // The product comes from the found box, or else from the code's EAN. A manually moved product
    // is refused in both cases, while the status checks apply only to a found box.
    db::Session& s = *ctx_.session;
    if (!p.cx.encontrada) {
        // Not in the plant: the product of the code's EAN.
        const std::string ean = text::trim(p.layout.corta(p.dados, "EAN13"));
        const Recusa r7 = refusal("R7",
                                  "Código EAN do produto não cadastrado ou parametrizado com quantidade de dígitos "
                                  "diferente no cadastro de \"Parâmetros de Código de Barras\"!",
                                  19, true);
        // Narrows the EAN search by the composition: type C uses the product in the window when
        // that field can take focus, type V the product of the composition itself. This can settle
        // an EAN shared by several products.
        std::string restricao;
        if (janela.composicao) {
            if (janela.produtoFocavel && janela.produto > 0 && janela.composicao->tipo == "C")
                restricao = db::formatFloat(janela.produto);
            else if (janela.composicao->tipo == "V")
                restricao = db::formatFloat(janela.composicao->codigoProduto);
        }
        // A product code of 0 means none was chosen; kept as a restriction, it would make the
        // search look for a product coded "0".
        if (restricao == "0")
            restricao.clear();
        std::optional<ProdutoEan> produto;
        try {
            produto = ProdutoPorEan(s, ean, restricao);
        } catch (const DatabaseError&) {
            produto.reset(); // the lookup failing names no product either
        }
        if (!produto)
            return Recusa(r7);
        p.codigoProduto = produto->codigoProduto;
        p.sequencialProduto = produto->sequencialProduto;
        if (produto->movimentacaoProducao == "M")
            return Recusa(refusal("R8",
                                  "Atenção! Produto informado está parametrizado como movimentação manual, verifique "
                                  "o cadastro do Produto.",
                                  19, true));
    } else {
        p.codigoProduto = p.cx.codigoProduto;
        p.sequencialProduto = p.cx.sequencialProduto;
        if (p.cx.movimentacaoProducao == "M")
            return Recusa(refusal("R8",
                                  "Atenção! Produto informado está parametrizado como movimentação manual, verifique "
                                  "o cadastro do Produto.",
                                  19, true));
        if (p.cx.cancelado == 1)
            return Recusa(refusal("R9", "Esta caixa está cancelada. Não será possível recepcioná-la!", 18, true));

        // What already happened to the box, by reception type.
        const Recusa r11 = refusal("R11", "Tipo Recepção inválido! Este produto não foi expedido!", 18, true);
        // True when the box has neither order item nor shipment, or when it has both but fewer
        // order items than stock rows. One order item against two rows qualifies, since one of the
        // rows has no order item.
        const bool nuncaExpedida = (p.cx.temItemLote == 0 && p.cx.expedido == 0) ||
                                   (p.cx.temItemLote != 0 && p.cx.expedido != 0 && p.cx.temItemLote < p.cx.temRecepcao);
        if (p.tipo == "D") {
            // With produtoTerceiro at 0 the return checks apply to any read; at 1 only when a box
            // code was given; any other value skips them.
            if (janela.produtoTerceiro == 0 || (janela.informouCaixa && janela.produtoTerceiro == 1)) {
                // One return against one shipment is refused; one return against two shipments
                // still leaves one to come back.
                if (p.cx.devolvido != 0 && p.cx.devolvido >= p.cx.expedido)
                    return Recusa(refusal("R10", "Este produto já foi devolvido!", 28, true));
                if (janela.informouCaixa) {
                    if (nuncaExpedida)
                        return Recusa(r11);
                    // Every order item of the box must be invoiced: two items with one invoiced
                    // are refused, as is a box with none.
                    if (p.cx.faturado == 0 || p.cx.faturado < p.cx.temItemLote)
                        return Recusa(refusal(
                            "R12", "Esta caixa não foi faturada para poder recepcioná-la como devolução!", 18, true));
                }
            }
        } else if (p.tipo == "E" || p.tipo == "C") {
            if (p.cx.recebido != 0)
                return Recusa(refusal("R13", "Este produto já foi recebido!", 28, true));
            if (p.tipo == "C") {
                if (nuncaExpedida)
                    return Recusa(r11);
                // The counterpart of the second case of nuncaExpedida. Together the two tests let
                // a type C box through only when exactly one of order items and shipments is zero.
                if (p.cx.temItemLote != 0 && p.cx.expedido != 0 && p.cx.temItemLote >= p.cx.temRecepcao)
                    return Recusa(
                        refusal("R14", "Tipo Recepção inválido! Este produto já foi expedido ou já foi recepcionado!",
                                18, true));
            }
        }
    }
    return std::nullopt;
}

// Step 12: the warehouse, the header's, else the product's own (R15).
std::optional<Recusa> BoxReader::confereAlmoxarifado(Passo& p)
{
    // The header's warehouse must appear in the view for this company; a missing or foreign one
    // falls back to the product's own, under the same condition.
    db::Session& s = *ctx_.session;
    // Warehouse: the header's, else the product's own.
    {
        const Recusa r15 = refusal("R15", "Almoxarifado não encontrado ou inativo!", 28, true);
        try {
            auto a = s.execute(
                "SELECT /*PRG #315*/ CODIGO_ALMOXARIFADO FROM KOVRA_MAT.V_ALMOXARIFADO "
                "WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                {{"CODIGO_ALMOXARIFADO", ctx_.campo("Código Almoxarifado")}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
            if (a.rows.empty() || a.rows[0][0].isNull()) {
                auto q = s.execute(
                    "SELECT /*PRG #315*/ P.CODIGO_ALMOXARIFADO FROM KOVRA_VEN.PRODUTO P, KOVRA_MAT.V_ALMOXARIFADO A "
                    "WHERE A.CODIGO_ALMOXARIFADO = P.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA "
                    "AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
                    {{"CODIGO_EMPRESA", ctx_.codigoEmpresa}, {"CODIGO_PRODUTO", p.codigoProduto}});
                if (q.rows.empty() || q.rows[0][0].isNull())
                    return Recusa(r15);
                const double almox = num(q.rows[0][0]);
                // The product's warehouse is written back to the header, by the hook when there is
                // one. Otherwise the field is set directly, but only while the record is being
                // changed; in Browse or Inactive it is left alone and the read goes on.
                if (hooks_.almoxarifadoDoProduto) {
                    hooks_.almoxarifadoDoProduto(almox);
                } else if (ctx_.record && ctx_.record->state() != db::DataSetState::Browse &&
                           ctx_.record->state() != db::DataSetState::Inactive) {
                    if (db::Field* f = ctx_.record->findField("Código Almoxarifado"))
                        f->setValue(almox);
                }
            }
        } catch (const DatabaseError&) {
            // A failed query gets the same message as a warehouse that was not found.
            return Recusa(r15);
        }
    }
    return std::nullopt;
}

// Steps 13-17: decimals, weight, pieces, labels to print, typed pieces (R16..R19).
std::optional<Recusa> BoxReader::lePesoPecas(Passo& p)
{
    // Weight, pieces, labels.
    const auto decimais = p.layout.decimais(p.dados);
    // Checked for a found box as well, although its weight comes from the database.
    if (!decimais)
        return Recusa(refusal("R16", "Problema ao Obter os \"Decimais\" dos pesos !", 25, true));
    p.d = *decimais;
    if (p.cx.encontrada) {
        // A known box keeps its recorded weight; the weight printed in the code is not compared
        // with it.
        p.peso = p.cx.peso;
    } else {
        // A weight that cannot be read becomes 0 and so ends in R17. "0025500" with 3 decimals
        // reads as 25.5.
        p.peso = p.layout.valorDecimal(p.dados, "PESO_LIQUIDO", p.d).value_or(0);
    }
    if (p.peso == 0)
        return Recusa(refusal("R17", "Peso do produto deve ser maior que zero!", 26, true));

    const Recusa r19 = refusal("R19", "Problemas com o valor informado no campo \"Peças\" !", 26, true);
    if (p.cx.encontrada) {
        p.pecas = p.cx.quantidade;
    } else {
        // The label's count is used only when the layout gives the field both a position and a
        // length; otherwise the initial 1 stands.
        const ItemLayout q = p.layout.item("QUANTIDADE");
        if (q.posicao > 0 && q.qtdDigitos > 0) {
            auto v = p.layout.valorInteiro(p.dados, "QUANTIDADE");
            if (!v)
                return Recusa(r19); // letters are no count of pieces
            p.pecas = *v;
        }
    }
    // A stored quantity of Null or zero, or zeros on the label, count as one piece and are not
    // refused.
    if (p.pecas <= 0)
        p.pecas = 1;
    // Each piece on the gancheira gets its own label, so the pieces move to the label count and
    // each item stands for one. leTaras divides a typed tare by that count.
    if (janela.gancheira) {
        p.etiquetas = janela.pecasGancheira;
        p.pecas = 1;
    }
    p.forma = janela.formaEntrada;
    // Typed pieces override the box, the label and the gancheira. Forms 2 and 3 require them, form
    // 1 only while the field is visible, and form 0 ignores them.
    if (p.forma == 2 || p.forma == 3 || (p.forma == 1 && janela.pecasVisivel)) {
        auto v = db::parseFloat(janela.pecas);
        // Text that is no number gives R19, while a number of zero or less gives R18.
        if (!v)
            return Recusa(r19);
        if (*v <= 0)
            return Recusa(refusal("R18", "O valor informado no campo Peças deve ser maior que zero!", 26, true));
        p.pecas = *v;
    }
    return std::nullopt;
}

// Steps 18-21: product tares, packaging, box and total tare (R20..R22).
std::optional<Recusa> BoxReader::leTaras(Passo& p)
{
    // Tares.
    static const std::string tiposComTaraProduto = "ACDEX";
    // Either call renews taras, which still holds the figures of the previous box. Types outside
    // the list get the trolley weight and no product tares.
    if (!p.tipo.empty() && tiposComTaraProduto.find(p.tipo) != std::string::npos)
        CalculaTaraProduto(p.codigoProduto);
    else
        CarregaTaraCarretilha();
    // Takes the box's tare, then the label's, then the product's. A label tare that cannot be read
    // is refused rather than replaced by the product's; "00150" with 3 decimals reads as 0.15.
    auto taraLida = [&](const db::Value& daCaixa, const char* coluna, double doProduto) -> std::optional<double> {
        if (p.cx.encontrada)
            return num(daCaixa);
        const ItemLayout it = p.layout.item(coluna);
        if (it.posicao > 0 && it.qtdDigitos > 0)
            return p.layout.valorDecimal(p.dados, coluna, p.d);
        return doProduto;
    };
    p.taraEmbalagem = taraLida(p.cx.taraEmbalagem, "TARA_EMBALAGEM", taras.taraEmbalagem);
    if (!p.taraEmbalagem)
        return Recusa(refusal("R20", "Problemas ao obter a \"Tara Embalagem\" !", 26, true));
    p.taraCaixa = taraLida(p.cx.taraCaixa, "TARA_CAIXA", taras.taraCaixa);
    if (!p.taraCaixa)
        return Recusa(refusal("R21", "Problemas ao obter a \"Tara Caixa\" !", 26, true));
    if (p.cx.encontrada) {
        p.taraTotal = num(p.cx.taraTotal);
        idLinhaProducao = p.cx.idLinhaProducao;
    } else {
        // Sources of the total tare, in order: the label, the tare typed in the window, the
        // product's tare per box. Type M uses the material tare less trolley and gancheira. A
        // typed tare is shared among the labels: 6 over 4 labels gives 1.5 each, and a material
        // tare of 20 less a trolley of 5 over 3 labels gives 5.
        const ItemLayout it = p.layout.item("TARA_TOTAL");
        if (it.posicao > 0 && it.qtdDigitos > 0)
            p.taraTotal = p.layout.valorDecimal(p.dados, "TARA_TOTAL", p.d);
        else if (p.tipo != "M" && janela.tara != 0)
            p.taraTotal = janela.tara / p.etiquetas;
        else if (p.tipo == "M" && janela.taraMaterial != 0)
            p.taraTotal = (janela.taraMaterial - taras.pesoCarretilha - taras.pesoGancheira) / p.etiquetas;
        else
            p.taraTotal = taras.taraTotalUnd;
    }
    // Also catches a division by zero labels, which yields no finite number when the gancheira has
    // no pieces.
    if (!p.taraTotal || !std::isfinite(*p.taraTotal))
        return Recusa(refusal("R22", "Problemas ao obter a \"Tara Total\" !", 26, true));
    return std::nullopt;
}

// Steps 22-23: production and slaughter dates (R23).
std::optional<Recusa> BoxReader::leDatas(Passo& p)
{
    // Production and slaughter dates.
    if (p.tipo == "R") {
        // A traced piece takes the server's date and time, whatever its label says.
        p.dataProducao = U_KOVRA::RetornaDataHoraServidor();
    } else if (p.cx.encontrada) {
        p.dataProducao = p.cx.dataProducao;
    } else {
        // The clock only places the two-digit year in its century; it is not the production date.
        const DataLida lida = p.layout.dataProducao(p.dados, db::DateTime{db::clockNow()});
        if (lida.estado == DataLida::Estado::Invalida)
            return Recusa(refusal("R23", "Data inválida!", 28, true));
        // A layout without the date field falls back to the server's time. A date that is present
        // but wrong was refused above, not replaced.
        p.dataProducao = lida.estado == DataLida::Estado::Valida ? db::Value(lida.data)
                                                                 : db::Value(U_KOVRA::RetornaDataHoraServidor());
    }
    // Type R is left out because lePecaRastreada sets the slaughter date from the dialog.
    if (p.tipo != "R")
        dataAbate = p.cx.encontrada ? p.cx.dataAbate : janela.dataAbate;
    return std::nullopt;
}

// Step 24: the destination (R24).
std::optional<Recusa> BoxReader::leDestino(Passo& p)
{
    db::Session& s = *ctx_.session;
    // Destination of the box.
    {
        // Fixed text chosen by the window's flag, joined to either query below, so a destination
        // of the other kind is not found and ends in R24.
        const std::string camara = janela.permiteEnderecarCamara == 1 ? "ID_CAMARA IS NOT NULL" : "ID_CAMARA IS NULL";
        const db::Value codigo = ctx_.campo("CODIGO_DESTINO");
        db::ResultSet rs;
        if (!codigo.isNull()) {
            // Compared as numbers, so "007" finds destination 7. A code that is set but not
            // numeric runs no query and ends in R24; the id is tried only when the code is Null.
            auto n2 = db::parseFloat(db::valueToString(codigo));
            if (n2)
                rs = s.execute(
                    "SELECT /*PRG #315*/ ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT "
                    "WHERE TO_NUMBER(CODIGO_DESTINO) = :CODIGO_DESTINO AND " +
                        camara,
                    {{"CODIGO_DESTINO", *n2}});
        } else if (!ctx_.campo("ID_DESTINO_RECEPCAO_PRODUTO").isNull()) {
            // A header that keeps the destination by its id.
            rs = s.execute(
                "SELECT /*PRG #315*/ ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT "
                "WHERE ID_DESTINO_RECEPCAO_PRODUTO = :ID AND " +
                    camara,
                {{"ID", ctx_.campo("ID_DESTINO_RECEPCAO_PRODUTO")}});
        }
        if (!rs.rows.empty())
            p.idDestino = rs.rows[0][0];
        if (p.idDestino.isNull())
            return Recusa(refusal("R24", "Destino da Recepção inválido!", 18, true));
    }
    return std::nullopt;
}

// Step 25: a traced piece, its dialog, its place in the traceability map, not yet received (R25, R26).
std::optional<Recusa> BoxReader::lePecaRastreada(Passo& p)
{
    db::Session& s = *ctx_.session;
    // A traced piece: its place in the reception's traceability map.
    if (p.tipo == "R") {
        std::optional<SequenciaRastreada> seq;
        if (hooks_.pedeSequencia)
            seq = hooks_.pedeSequencia();
        // A cancelled dialog ends the read without a message, keeps the text and sends the focus
        // to the product. A missing hook has the same effect.
        if (!seq)
            return Recusa(silent("SEQUENCIA", false, "edProduto"));
        // A sequence or side that is no number skips the query, and the empty result then gives
        // R25 with the text the operator entered.
        const auto sequencia = numeroDigitos(seq->sequencia);
        const auto banda = numeroDigitos(seq->banda);
        // The time is removed because both queries compare with TRUNC(DATA_ABATE).
        const db::DateTime dia = db::dateOnly(seq->dataAbate);
        db::ResultSet mapa;
        if (sequencia && banda)
            mapa = s.execute("SELECT /*PRG #315*/ ID_RECEPCAO_ITEM_RASTREADO FROM KOVRA_PCP.RECEPCAO_ITEM_RASTREADO "
                             "WHERE ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO AND SEQUENCIA_ABATE = :SEQUENCIA "
                             "AND BANDA = :BANDA AND SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO "
                             "AND TRUNC(DATA_ABATE) = :DATA_ABATE",
                             {{"ID_RECEPCAO_PRODUTO", ctx_.idRecepcao()},
                              {"SEQUENCIA", static_cast<double>(*sequencia)},
                              {"BANDA", static_cast<double>(*banda)},
                              {"SEQUENCIAL_PRODUTO", p.sequencialProduto},
                              {"DATA_ABATE", dia}});
        if (mapa.rows.empty())
            return Recusa(refusal("R25",
                                  "Sequencia " + seq->sequencia + " - " + seq->banda + " - " + seq->dataTexto +
                                      " da peça não foi encontrada no mapa de rastreabilidade!",
                                  14, false, "edtCodBar"));
        // The digits as numbers, kept in the reader: the query below uses them and entrega copies
        // them into the item.
        rastrSequencia = static_cast<double>(*sequencia);
        rastrBanda = static_cast<double>(*banda);
        rastrId = num(mapa.rows[0][0]);
        dataAbate = dia;
        // Looks for an item of this reception with the same sequence, side, product and slaughter
        // date, since the map row alone does not tell whether the piece was already received.
        auto lidos =
            s.execute("SELECT /*PRG #315*/ COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, "
                      "KOVRA_PCP.RECEPCAO_ITEM_RASTREADO M "
                      "WHERE M.ID_RECEPCAO_ITEM_RASTREADO = I.ID_RECEPCAO_ITEM_RASTREADO "
                      "AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO AND I.SEQUENCIA_RASTREABILIDADE = :SEQUENCIA "
                      "AND I.BANDA = :BANDA AND I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO "
                      "AND TRUNC(M.DATA_ABATE) = :DATA_ABATE",
                      {{"ID_RECEPCAO_PRODUTO", ctx_.idRecepcao()},
                       {"SEQUENCIA", rastrSequencia},
                       {"BANDA", rastrBanda},
                       {"SEQUENCIAL_PRODUTO", p.sequencialProduto},
                       {"DATA_ABATE", dia}});
        if (!lidos.rows.empty() && num(lidos.rows[0][0]) > 0)
            return Recusa(refusal("R26",
                                  "A peça sequencia " + seq->sequencia + "-" + seq->banda + "-" + seq->dataTexto +
                                      " já foi recepcionada! !",
                                  14, false, "edtCodBar"));
    }
    return std::nullopt;
}

// Steps 26-28: pallet and label decisions, label language, SIF of a purchase (R27..R29).
std::optional<Recusa> BoxReader::decideEtiqueta(Passo& p)
{
    db::Session& s = *ctx_.session;
    const auto& pv = ctx_.parametrosVen;
    // Label and pallet decisions, label language, SIF.
    p.paletiza = hooks_.VerificaPaletizacaoAutomatica && hooks_.VerificaPaletizacaoAutomatica(p.sequencialProduto);
    // The hook decides per product when present; otherwise the window's own choice holds. For
    // pallets a missing hook means no automatic pallet.
    p.imprime =
        hooks_.DefineImpressaoEtiqueta ? hooks_.DefineImpressaoEtiqueta(p.sequencialProduto) : janela.imprimeEtiqueta;
    // The language matters only for a label to be printed; without one, idIdioma stays Null and a
    // wrong language does not stop the read.
    if (p.imprime) {
        const std::string focoIdioma = janela.idiomaFocavel ? "edtIdioma" : "";
        // Text that is no number gives R28 and a number absent from the table gives R27. The focus
        // goes to the language field only when it can take it.
        auto v = db::parseFloat(janela.idioma);
        if (!v)
            return Recusa(
                refusal("R28", "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!", 23, false, focoIdioma));
        auto rs = s.execute("SELECT /*PRG #315*/ ID_IDIOMA FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = :ID_IDIOMA",
                            {{"ID_IDIOMA", *v}});
        if (rs.rows.empty() || rs.rows[0][0].isNull())
            return Recusa(refusal("R27", "Idioma da Etiqueta a ser Impressa não localizado!", 23, false, focoIdioma));
        p.idIdioma = rs.rows[0][0];
    }
    // Both parameters must be 1: one alone does not make the S.I.F. mandatory.
    if (pv.number("OBRIGA_SIF_COMPRA_PRODUTOS") == 1 && pv.number("SOLICITA_SIF_COMPRA_PRODUTOS") == 1 &&
        p.tipo == "C" && janela.sif == 0) {
        Recusa r29 = refusal("R29", "É Necessário Informar o S.I.F", 0, true, "edtSif");
        r29.forma = Recusa::Forma::Aviso;
        return Recusa(r29);
    }
    return std::nullopt;
}

// Step 29: the hand-over, the item to the writer or a transfer box staged for its weighing.
LeituraCaixa BoxReader::entrega(Passo& p, LeituraCaixa r)
{
    // Runs once every step has passed, so the three tares hold a value and can be read without a
    // test.
    const auto& pv = ctx_.parametrosVen;
    ItemRecepcao item;
    item.quantidadeEtiquetas = p.etiquetas;
    // The width without the company digits, while numeroCaixa below may include them.
    item.larguraNumeroCaixa = p.largura;
    item.paletizaAutomatico = p.paletiza;
    item.imprimeEtiqueta = p.imprime;
    item.idIdioma = p.idIdioma;
    item.idDestino = p.idDestino;
    item.dataProducao = p.dataProducao;
    item.taraCaixa = *p.taraCaixa;
    item.taraEmbalagem = *p.taraEmbalagem;
    item.taraTotal = *p.taraTotal;
    item.pecas = p.pecas;
    item.sequencialProduto = p.sequencialProduto;
    item.peso = p.peso;
    item.numeroCaixa = p.numeroCaixa;
    // Form 2 becomes "M"; a number outside 0 to 4 is written as "L".
    item.formaEntrada = std::string(1, p.forma >= 0 && p.forma < 5 ? kFormas[p.forma] : 'L');
    item.dataAbate = dataAbate;
    // Zero means no validity date was entered, and the item's field is then left as it was
    // created.
    if (janela.dataValidade != 0)
        item.dataValidade = db::DateTime{janela.dataValidade};
    item.numeroLote = text::trim(janela.numeroLote);
    item.sif = janela.sif;
    // The reader still holds the numbers of the last traced piece, so they are copied only when
    // this box is one.
    if (p.tipo == "R") {
        item.rastrSequencia = rastrSequencia;
        item.rastrBanda = rastrBanda;
        item.rastrId = rastrId;
    }
    item.portaImpressora = text::trim(janela.portaImpressora);

    // Set before the writer runs, so a box that is staged or not saved is counted too.
    r.caixasContadas = 1;
    // Only a known "CCO" box of a transfer, entered with form 0, waits for its weighing, and only
    // when the parameter asks for it. Since recebido is false, a pallet read stops at this box
    // too.
    if (p.tipo == "E" && p.forma == 0 && pv.number("CONFIRMAR_PESO_TRANSFERENCIA") == 1 && p.cx.encontrada &&
        p.cx.tipoClassificacao == "CCO") {
        // Weighed before it is written: the weighing confirms it.
        item.taraTotal = *p.taraTotal;
        r.caixaEstagiada = item;
        r.recebido = false;
        return r;
    }
    // A reader built without a writer is a programming error, so it throws rather than refusing
    // the box.
    if (!gravaItem_)
        throw std::logic_error("BoxReader: no item writer");
    const ItemWriteOutcome gravado = gravaItem_(item);
    r.recebido = gravado.gravou;
    r.idsItens = gravado.idsItens;
    r.numerosCaixa = gravado.numerosCaixa;
    // The text is cleared only after a successful write. When the writer did not save, it stays in
    // the result, and no refusal is set here.
    if (gravado.gravou)
        r.dadosEntrada.clear();
    return r;
}

// ---- tares and the traced-box check ---------------------------------------------------------

double BoxReader::CarregaTaraCarretilha()
{
    // Clears the product tares of the previous box before the plant's trolley weight is set.
    taras = TarasProduto{};
    taras.pesoCarretilha = ctx_.parametrosPcp.number("TARA_CARRETILHA");
    return taras.pesoCarretilha;
}

// Fills taras for one product and returns the tare of the whole load, trolley and gancheira
// included. A product that is not found leaves every figure at 0.
double BoxReader::CalculaTaraProduto(const std::string& codigoProduto)
{
    taras.pesoCarretilha = 0;
    taras.pesoGancheira = 0;
    // At least 1, because the tares are divided by it below; without a gancheira the load is one
    // box.
    const double caixas = janela.gancheira ? std::max(janela.pecasGancheira, 1) : 1;
    auto rs = ctx_.session->execute(
        "SELECT /*PRG #315*/ P.TIPO_CLASSIFICACAO, NVL(P.UTILIZA_GANCHEIRA, 0) UTILIZA_GANCHEIRA, "
        "NVL(P.TARA_GANCHEIRA, 0) TARA_GANCHEIRA, NVL(P.TARA_CARRETILHA, 0) TARA_CARRETILHA, "
        "NVL(E.PESO, 0) PESO_EMBALAGEM, "
        "NVL(KOVRA_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :P_QTD_PC, :P_QTD_CX), 0) TARA_TOTAL "
        "FROM KOVRA_VEN.PRODUTO P LEFT JOIN KOVRA_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM "
        "WHERE P.CODIGO_PRODUTO = :P_CODIGO_PRODUTO",
        {{"P_QTD_PC", 1}, {"P_QTD_CX", caixas}, {"P_CODIGO_PRODUTO", text::trim(codigoProduto)}});
    double taraTotal = 0, pesoEmbalagem = 0;
    if (!rs.rows.empty()) {
        taraTotal = num(col(rs, 0, "TARA_TOTAL"));
        pesoEmbalagem = num(col(rs, 0, "PESO_EMBALAGEM"));
        // Trolley and gancheira weigh in only for "CCO" products, the gancheira only when the
        // product uses one. A tare of zero on the product falls back to the plant's parameter.
        if (txt(col(rs, 0, "TIPO_CLASSIFICACAO")) == "CCO") {
            const auto& pcp = ctx_.parametrosPcp;
            const double carretilha = num(col(rs, 0, "TARA_CARRETILHA"));
            taras.pesoCarretilha = carretilha > 0 ? carretilha : pcp.number("TARA_CARRETILHA");
            if (num(col(rs, 0, "UTILIZA_GANCHEIRA")) == 1) {
                const double gancheira = num(col(rs, 0, "TARA_GANCHEIRA"));
                taras.pesoGancheira = gancheira > 0 ? gancheira : pcp.number("TARA_GANCHEIRA");
            }
        }
    }
    // With a total of 12 for 4 boxes and a packaging weight of 2, taraEmbalagem is 2.5, taraCaixa
    // 2 and taraTotalUnd 3. Trolley and gancheira are not part of these; they enter only the
    // returned sum.
    taras.taraEmbalagem = (taraTotal - pesoEmbalagem) / caixas;
    taras.taraCaixa = pesoEmbalagem;
    taras.taraTotalUnd = taraTotal / caixas;
    return taraTotal + taras.pesoCarretilha + taras.pesoGancheira;
}

// A box counts as traced when a pending announcement has all the traceability columns filled. Any
// other text, pallet codes included, finds no row and passes.
std::optional<Recusa> BoxReader::ValidaCaixaRastreada(const std::string& numeroCaixa)
{
    auto rs =
        ctx_.session->execute("SELECT /*PRG #315*/ NUMERO_DOCUMENTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO "
                              "WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND ID_ITEM_RECEPCAO_PRODUTO IS NULL "
                              "AND SEQUENCIA_ABATE IS NOT NULL AND DATA_ABATE IS NOT NULL AND ID_ESPECIE IS NOT NULL "
                              "AND SEXO IS NOT NULL AND ID_IDADE IS NOT NULL AND DIA IS NOT NULL AND BANDA IS NOT NULL",
                              {{"NUMERO_CAIXA", numeroCaixa}});
    if (rs.rows.empty())
        return std::nullopt;
    std::optional<Recusa> r;
    // The parameter is tested before the origin. This refusal keeps the text, as nothing in the
    // window can cure it, while the next one clears the field and sends the operator to the
    // origin.
    if (ctx_.parametrosVen.number("UTILIZA_TRANSF_PROD_RASTREADO") != 1) {
        r = refusal("RASTREADA",
                    "Operação não permitida! Para realizar a recepção de produtos rastreados é necessário selecionar "
                    "o parâmetro comercial \"Utiliza Transferência de Produtos Rastreados\"",
                    0, false, "edtCodBar");
    } else if (janela.procedenciaVisivel && num(ctx_.campo("ID_DESTINO_ABATE")) <= 0) {
        r = refusal("RASTREADA",
                    "Operação não permitida! Para realizar Recepção de Produtos Rastreados é necessário informar a "
                    "Habilitação.",
                    0, true, "dbProcedencia");
    }
    // Both refusals are shown as plain information, which is why their font value is 0.
    if (r)
        r->forma = Recusa::Forma::Informacao;
    return r;
}

} // namespace kovra::reception
