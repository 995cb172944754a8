#include "reception/writing/item_writer.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/sound.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "reception/writing/box_checks.h"
#include "reception/writing/box_number.h"

#include <cmath>

namespace kovra::reception {

namespace {

// A refusal of the write: its message is shown once the call has rolled back.
struct Recusa {
    std::string texto;
    bool caixaAdvertencia = false; // the warning box instead of the large message window
    bool duplicada = false;
    bool encerrada = false;
    int fonte = 28;
};

const char* const kDuplicada = "Atenção!\rEsta etiqueta já foi recepcionada!";

// The unique index on (product, reception, box) refused a row that the check did not see.
bool violouChaveUnica(const DatabaseError& e)
{
    const std::string m = e.what();
    return m.find("ITEM_RECEPCAO_PRODUTO") != std::string::npos &&
           (m.find("UNIQUE constraint failed") != std::string::npos || m.find("ORA-00001") != std::string::npos);
}

db::Value nuloSeZero(double v) { return v == 0 ? db::Value() : db::Value(v); }

double arredonda3(double v) { return std::round(v * 1000.0) / 1000.0; }

bool dataPreenchida(const db::Value& v)
{
    if (v.isNull())
        return false;
    if (v.isText())
        return !text::trim(std::get<std::string>(v.storage())).empty();
    if (auto n = v.number())
        return *n > 0;
    if (v.isDateTime())
        return std::get<db::DateTime>(v.storage()).days > 0;
    return false;
}

} // namespace

ItemWriter::ItemWriter(ReceptionContext& contexto, ReceptionServices& servicos, ItemWriterProfile perfil)
    : contexto_(contexto), servicos_(servicos), perfil_(perfil)
{
    mensagem = mensagemPadrao();
    tocaSomOk = [] { ui::sound().beep(); };
}

// One call's state across its rows.
struct ItemWriter::Escrita {
    ItemWriteOutcome resultado;
    std::string usuario; // USER of the session, written on every row
    int largura = 0;     // width of the new box numbers
    bool paletizando = false;
    double idGancheira = 0;
    double pesoGancheiraLancado = 0; // the hook's weight written so far
    double ultimoId = 0;
    // Messages of the label and pallet routines: shown once the rows are committed, so that no
    // write lock is held while the operator reads them.
    std::vector<std::pair<std::string, int>> avisos;
    MensagemFn aviso = [this](const std::string& t, int fonte) { avisos.emplace_back(t, fonte); };
};

ItemWriteOutcome ItemWriter::GravaItemRecepcao(const ItemRecepcao& item)
{
    db::Session& sessao = *contexto_.session;
    const double idRecepcao = contexto_.idRecepcao();
    Escrita escrita;
    escrita.largura = larguraNovasCaixas(item);
    escrita.paletizando = servicos_.palletizer && servicos_.palletizer->visivel();
    try {
        auto transacao = sessao.startTransaction();
        escrita.usuario = abreEscrita(sessao, idRecepcao);
        for (int i = 1; i <= item.quantidadeEtiquetas; ++i) {
            const std::string numeroCaixa = numeroDaLinha(i, item, escrita);
            recusaRepetida(sessao, item, numeroCaixa, idRecepcao);
            const double peso = pesoDaLinha(i, item, escrita);
            const double idPallet = escrita.paletizando
                                        ? servicos_.palletizer->RetornaPallet(
                                              item.sequencialProduto,
                                              contexto_.campo("Código Almoxarifado").number().value_or(0), idRecepcao)
                                        : 0;
            const double id = insereLinha(sessao, item, numeroCaixa, peso, idPallet, escrita);
            escrita.resultado.idsItens.push_back(id);
            escrita.resultado.numerosCaixa.push_back(numeroCaixa);
            escrita.ultimoId = id;
            depoisDaLinha(sessao, item, id, peso, idPallet, escrita);
        }
        if (escrita.idGancheira != 0)
            pedeEtiqueta(escrita.ultimoId, escrita.idGancheira, item, escrita.aviso);
        transacao.commit();
    } catch (...) {
        // Rolled back; the failure is told by kind, and what is not an error of ours goes on up.
        return falha(std::current_exception());
    }
    ItemWriteOutcome r = std::move(escrita.resultado);
    r.gravou = true;
    for (const auto& [texto, fonte] : escrita.avisos) {
        r.avisos.push_back(texto);
        if (mensagem)
            mensagem(texto, fonte);
    }
    return r;
}

int ItemWriter::larguraNovasCaixas(const ItemRecepcao& item) const
{
    int largura = item.larguraNumeroCaixa;
    if (largura <= 0) {
        largura = static_cast<int>(item.numeroCaixa.size()) - static_cast<int>(contexto_.prefixoEmpresaEtiqueta.size());
        if (largura <= 0)
            largura = kLarguraNumeroCaixaPadrao;
    }
    return largura;
}

// Takes the reception for this write and gives the session's user.
std::string ItemWriter::abreEscrita(db::Session& sessao, double idRecepcao)
{
    // The reception's row locked until the box commits: on a server, as under the embedded
    // engine's write lock, the boxes two stations write into one reception go one after the
    // other, so that each sees the other's committed closing, repeated box and open pallet
    // with its count (no second pallet opened beside the shared one, none filled past its
    // capacity).
    sessao.execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = ID_RECEPCAO_PRODUTO"
                   " WHERE ID_RECEPCAO_PRODUTO = :ID",
                   {{"ID", idRecepcao}});
    // The stored closing, read under the write lock this transaction holds: a closing made at
    // another station after this window read the reception is seen here, whatever it shows.
    if (RecepcaoEncerradaNoBanco(sessao, idRecepcao))
        throw Recusa{kMsgEncerradaSemItens, false, false, true, kFonteRecepcaoEncerrada};
    return db::valueToString(sessao.execute("SELECT USER FROM DUAL").rows.at(0).at(0));
}

// The box number of the row of one label: the item's for the first, a new one for each further
// label; the first row of a hook weighing writes the hook.
std::string ItemWriter::numeroDaLinha(int etiqueta, const ItemRecepcao& item, Escrita& escrita)
{
    if (etiqueta > 1) {
        auto novo = FormataNumeroCaixa(BuscaProximaSequenceCaixa(*contexto_.session), escrita.largura,
                                       contexto_.prefixoEmpresaEtiqueta);
        std::string numeroCaixa = novo ? text::trim(*novo) : std::string();
        if (numeroCaixa.empty())
            throw Recusa{"Problemas ao gerar um numero de caixa novo.\r\nProcesso não concluído na totalidade!", true};
        return numeroCaixa;
    }
    if (item.quantidadePecaGancheira > 0 && servicos_.hooks != nullptr) {
        escrita.idGancheira =
            servicos_.hooks->InsereGancheira(item.sequencialProduto, item.pesoGancheira, item.quantidadePecaGancheira);
        escrita.resultado.idGancheira = escrita.idGancheira;
    }
    return item.numeroCaixa;
}

void ItemWriter::recusaRepetida(db::Session& sessao, const ItemRecepcao& item, const std::string& numeroCaixa,
                                double idRecepcao)
{
    auto existe =
        sessao.execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                       "WHERE SEQUENCIAL_PRODUTO = :SEQ AND ID_RECEPCAO_PRODUTO = :REC AND NUMERO_CAIXA = :CAIXA",
                       {{"SEQ", item.sequencialProduto}, {"REC", idRecepcao}, {"CAIXA", numeroCaixa}});
    if (existe.rows.at(0).at(0).number().value_or(0) > 0)
        throw Recusa{kDuplicada, false, true};
    if (depoisDaVerificacao)
        depoisDaVerificacao(numeroCaixa);
}

// The rows of a hook add up to its weight: the last one takes what is left.
double ItemWriter::pesoDaLinha(int etiqueta, const ItemRecepcao& item, const Escrita& escrita) const
{
    const bool arredondaGancheira = contexto_.parametrosVen.number("ARREDONDA_PESO_GANCHEIRA") != 0;
    if (!arredondaGancheira && item.quantidadeEtiquetas > 1 && etiqueta == item.quantidadeEtiquetas &&
        item.pesoGancheira > 0)
        return arredonda3(item.pesoGancheira - escrita.pesoGancheiraLancado);
    return item.peso;
}

// Inserts one row and gives its id.
double ItemWriter::insereLinha(db::Session& sessao, const ItemRecepcao& item, const std::string& numeroCaixa,
                               double peso, double idPallet, const Escrita& escrita)
{
    const std::string tipo = contexto_.tipoRecepcao();
    const double id = sessao.execute("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL")
                          .rows.at(0)
                          .at(0)
                          .number()
                          .value_or(0);
    const bool rastreado = tipo == "R";
    const bool abate = (contexto_.parametrosVen.number("UTILIZA_DATA_ABATE_RECEPCAO") == 1 || rastreado) && tipo != "M";
    const double idGancheira = escrita.idGancheira;
    db::Params p{
        {"ID_ITEM_RECEPCAO_PRODUTO", id},
        {"ID_RECEPCAO_PRODUTO", contexto_.idRecepcao()},
        {"SEQUENCIAL_PRODUTO", item.sequencialProduto},
        {"NUMERO_CAIXA", numeroCaixa},
        {"CODIGO_ALMOXARIFADO", contexto_.campo("Código Almoxarifado")},
        {"QUANTIDADE", item.pecas},
        {"PESO", peso},
        {"FORMA_ENTRADA", item.formaEntrada},
        {"USUARIO", escrita.usuario},
        {"DATA_PRODUCAO", item.dataProducao},
        {"ID_DESTINO_RECEPCAO_PRODUTO", item.idDestino},
        {"TARA_EMBALAGEM", item.taraEmbalagem},
        {"TARA_CAIXA", item.taraCaixa},
        {"TARA_TOTAL", item.taraTotal},
        {"ID_IDIOMA", item.idIdioma.number().value_or(0) == 0 ? db::Value() : item.idIdioma},
        {"SEQUENCIA_RASTREABILIDADE",
         rastreado ? db::Value(static_cast<std::int64_t>(item.rastrSequencia)) : db::Value()},
        {"BANDA", rastreado ? db::Value(static_cast<std::int64_t>(item.rastrBanda)) : db::Value()},
        {"ID_RECEPCAO_ITEM_RASTREADO", rastreado ? nuloSeZero(item.rastrId) : db::Value()},
        {"SEQUENCIAL_PRODUTO_ORIGEM", nuloSeZero(item.sequencialProdutoOrigem)},
        {"DATA_ABATE", abate && dataPreenchida(item.dataAbate) ? item.dataAbate : db::Value()},
        {"DATA_VALIDADE",
         (perfil_.gravaValidadeSempre || contexto_.parametrosVen.number("UTILIZA_DATA_VALIDADE_RECEPCAO") == 1) &&
                 dataPreenchida(item.dataValidade)
             ? item.dataValidade
             : db::Value()},
        {"NUMERO_LOTE",
         contexto_.parametrosVen.number("UTILIZA_NUMERO_LOTE_RECEPCAO") == 1 && !text::trim(item.numeroLote).empty()
             ? db::Value(item.numeroLote)
             : db::Value()},
        {"ID_GANCHEIRA", nuloSeZero(idGancheira)},
        {"QUANTIDADE_GANCHEIRA", idGancheira != 0 ? db::Value(item.quantidadePecaGancheira) : db::Value()},
        {"SIF", nuloSeZero(item.sif)},
        {"ETIQUETA_FORNECEDOR", item.etiquetaFornecedor.empty() ? db::Value() : db::Value(item.etiquetaFornecedor)},
        {"ID_PALLET", nuloSeZero(idPallet)},
    };
    std::string colunas = "ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, "
                          "CODIGO_ALMOXARIFADO, QUANTIDADE, PESO, FORMA_ENTRADA, USUARIO, DATA_PRODUCAO, "
                          "ID_DESTINO_RECEPCAO_PRODUTO, TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, ID_IDIOMA, "
                          "SEQUENCIA_RASTREABILIDADE, BANDA, ID_RECEPCAO_ITEM_RASTREADO, SEQUENCIAL_PRODUTO_ORIGEM, "
                          "DATA_ABATE, DATA_VALIDADE, NUMERO_LOTE, ID_GANCHEIRA, QUANTIDADE_GANCHEIRA, SIF, "
                          "ETIQUETA_FORNECEDOR, ID_PALLET";
    std::string valores =
        ":ID_ITEM_RECEPCAO_PRODUTO, :ID_RECEPCAO_PRODUTO, :SEQUENCIAL_PRODUTO, :NUMERO_CAIXA, "
        ":CODIGO_ALMOXARIFADO, :QUANTIDADE, :PESO, :FORMA_ENTRADA, :USUARIO, TRUNC(:DATA_PRODUCAO), "
        ":ID_DESTINO_RECEPCAO_PRODUTO, :TARA_EMBALAGEM, :TARA_CAIXA, :TARA_TOTAL, :ID_IDIOMA, "
        ":SEQUENCIA_RASTREABILIDADE, :BANDA, :ID_RECEPCAO_ITEM_RASTREADO, :SEQUENCIAL_PRODUTO_ORIGEM, "
        ":DATA_ABATE, :DATA_VALIDADE, :NUMERO_LOTE, :ID_GANCHEIRA, :QUANTIDADE_GANCHEIRA, :SIF, "
        ":ETIQUETA_FORNECEDOR, :ID_PALLET";
    if (perfil_.gravaNotaEntradaETerminal) {
        colunas += ", NUMERO_NOTA_ENTRADA, NOME_TERMINAL";
        valores += ", :NUMERO_NOTA_ENTRADA, :NOME_TERMINAL";
        p.emplace_back("NUMERO_NOTA_ENTRADA",
                       item.formaEntrada == "L" ? contexto_.campo("Número Nota Entrada") : db::Value());
        p.emplace_back("NOME_TERMINAL", contexto_.nomeTerminal);
    }
    try {
        sessao.execute(
            "INSERT INTO /*PRG #315*/ KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (" + colunas + ") VALUES (" + valores + ")", p);
    } catch (const DatabaseError& e) {
        if (violouChaveUnica(e))
            throw Recusa{kDuplicada, false, true};
        throw;
    }
    return id;
}

// The pallet grid refreshed after a box; a pallet the box filled is closed with its label.
void ItemWriter::fechaPalletCompleto(const ItemRecepcao& item, double idPallet)
{
    Palletizer& palletizer = *servicos_.palletizer;
    const double idRecepcao = contexto_.idRecepcao();
    palletizer.AtualizaGridPallet(item.sequencialProduto, idRecepcao);
    const std::string situacao = idPallet != 0 ? palletizer.situacao(idPallet) : std::string();
    const bool fecha =
        perfil_.fechaPallet == ItemWriterProfile::FechaPallet::SituacaoI ? situacao == "I" : situacao != "C";
    if (idPallet == 0 || !palletizer.PalletCompleto(idPallet) || !fecha)
        return;
    try {
        palletizer.FechaPallet(idPallet, contexto_.codigoEmpresa, item.portaImpressora);
    } catch (const SilentAbort&) {
        // The frame refused the pallet label after its message: the pallet stays
        // closed and the box stays received.
    }
    palletizer.AtualizaGridPallet(item.sequencialProduto, idRecepcao);
}

// What follows a written row inside the transaction: its tag, its pallet, its label, the automatic
// pallet, and what the window shows once the transaction commits.
void ItemWriter::depoisDaLinha(db::Session& sessao, const ItemRecepcao& item, double idItem, double peso,
                               double idPallet, Escrita& escrita)
{
    if (exibePesagemRealizada)
        sessao.afterCommit(exibePesagemRealizada);
    if (item.vinculaTagRfid)
        VinculaTagItemRecepcao(contexto_, servicos_.rfid.get(), idItem);
    escrita.pesoGancheiraLancado += peso;
    if (escrita.paletizando)
        fechaPalletCompleto(item, idPallet);
    if (item.imprimeEtiqueta && escrita.idGancheira == 0)
        pedeEtiqueta(idItem, 0, item, escrita.aviso);
    if (item.paletizaAutomatico)
        PaletizaCaixaRecepcionada(contexto_, idItem, escrita.aviso);
    if (tocaSomOk)
        sessao.afterCommit(tocaSomOk);
}

ItemWriteOutcome ItemWriter::falha(const std::exception_ptr& erro)
{
    ItemWriteOutcome r;
    try {
        std::rethrow_exception(erro);
    } catch (const Recusa& recusa) {
        // Shown once the call has rolled back (no write lock held while the operator reads).
        r.mensagem = recusa.texto;
        r.duplicada = recusa.duplicada;
        r.encerrada = recusa.encerrada;
        if (recusa.encerrada)
            contexto_.encerrou = true; // the windows show it closed from now on
        if (recusa.caixaAdvertencia)
            ui::dialogs().message({ui::MsgType::Error, ".:: Advertência ::.", recusa.texto, {ui::mrOk}});
        else if (mensagem)
            mensagem(recusa.texto, recusa.fonte);
    } catch (const SilentAbort&) {
        // Its message was shown by whoever aborted; the outcome says only that nothing was written.
    } catch (const DatabaseError& e) {
        // The server's connection dropped: nothing of the box was written (or, when the commit's
        // answer was lost, a box read again is refused as repeated if it was).
        const char* ligacao = e.code() == kConnectionLost ? "A ligação ao servidor caiu; a caixa não foi gravada.\r"
                                                            "Leia a caixa novamente."
                              : e.code() == kNotConnected ? "Sem ligação com o servidor; a caixa não foi gravada.\r"
                                                            "Leia a caixa novamente quando o servidor voltar."
                              : e.code() == kCommitUnknown
                                  ? "A ligação ao servidor caiu durante a gravação e não se sabe se a caixa foi "
                                    "gravada.\rLeia a caixa novamente: se já estiver gravada, será recusada como "
                                    "repetida."
                                  : nullptr;
        if (ligacao) {
            r.mensagem = ligacao;
            if (mensagem)
                mensagem(r.mensagem, 20);
        } else {
            r.mensagem = std::string("Problemas ao Gravar o Item da Recepção!\r") + e.what();
            ui::showError(r.mensagem);
        }
    } catch (const std::exception& e) {
        r.mensagem = std::string("Problemas ao Gravar o Item da Recepção!\r") + e.what();
        ui::showError(r.mensagem);
    }
    return r;
}

void ItemWriter::pedeEtiqueta(double idItem, double idGancheira, const ItemRecepcao& item,
                              const std::function<void(const std::string&, int)>& aviso)
{
    if (!servicos_.labels)
        return;
    PedidoEtiqueta pedido;
    pedido.idItemRecepcao = idItem;
    pedido.idGancheira = idGancheira;
    pedido.idLayoutEtiqueta = item.idLayoutEtiqueta != 0
                                  ? item.idLayoutEtiqueta
                                  : contexto_.parametrosVen.number("ID_LAYOUT_TESTEIRA_RECEPCAO");
    pedido.imprimeMarcado = idGancheira != 0 || item.imprimeEtiqueta;
    pedido.portaImpressora = item.portaImpressora;
    pedido.usaSpool = perfil_.spoolDaEstacao && contexto_.estacao.number("USA_SPOOL_IMPRESSAO_ETIQUETA") == 1;
    auto etq = ImprimeEtiquetaRecepcao(contexto_, pedido, aviso);
    if (!etq)
        return;
    // Asked inside the box's transaction: the label engine records the label there with its box and
    // sends it only when the outermost transaction commits (a rollback drops both). A request the
    // engine refuses undoes the box, with its message.
    servicos_.labels->CriarEtq(*etq, false);
}

ItemWriterFn GravacaoPor(std::shared_ptr<ItemWriter> escritor)
{
    return [escritor = std::move(escritor)](const ItemRecepcao& item) { return escritor->GravaItemRecepcao(item); };
}

} // namespace kovra::reception
