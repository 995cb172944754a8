/*
 * Keeps track of labels that were registered but may not have been printed, as rows that start as
 * 'P' and change once, to 'I' (printed) or 'D' (discarded). Registering stores the request as JSON
 * on the caller's transaction; a change of state opens and commits its own. Reading a station's
 * rows rebuilds each request and leaves out the ids this process has in hand, and the result is
 * put to the operator, who queues or discards them. The set of ids in hand is shared between
 * threads under a mutex and lives only in memory, so it is empty after a restart.
 */
#include "devices/labels/label_outbox.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <set>

namespace kovra::devices {

namespace {

// Rows whose label a job of this process still has in hand: they are not pending for the operator.
std::mutex g_andamentoMutex;
// Ids are converted to double both when inserted and when looked up, so the two sides round alike.
// This is a set and not a counter: marking an id twice and releasing it once leaves it released.
std::set<double> g_andamento;

// Wraps the value in an object whose single key names its type, so that vj can restore the same
// type: the integer 42 becomes {"i":"42"} and the text 42 becomes {"s":"42"}. A null, or a type
// not tested here, becomes JSON null.
QJsonValue js(const db::Value& v)
{
    QJsonObject o;
    if (v.isInteger()) {
        // Integers travel as text because a double is exact only up to 2^53: 9007199254740993
        // would come back as 9007199254740992.
        o["i"] = QString::number(std::get<std::int64_t>(v.storage()));
    } else if (v.isFloat()) {
        o["f"] = std::get<double>(v.storage());
    } else if (v.isText()) {
        o["s"] = QString::fromStdString(std::get<std::string>(v.storage()));
    } else if (v.isDateTime()) {
        o["d"] = std::get<db::DateTime>(v.storage()).days;
    } else {
        return QJsonValue(QJsonValue::Null);
    }
    return o;
}

// Reverses js by looking for the type key. JSON null, a field absent from the request and an
// object with none of the four keys all give an empty value, so a request that lacks a field still
// loads.
db::Value vj(const QJsonValue& j)
{
    if (!j.isObject())
        return {};
    const QJsonObject o = j.toObject();
    if (o.contains("i"))
        return db::Value(static_cast<std::int64_t>(o["i"].toString().toLongLong()));
    if (o.contains("f"))
        return db::Value(o["f"].toDouble());
    if (o.contains("s"))
        return db::Value(o["s"].toString().toStdString());
    if (o.contains("d"))
        return db::Value(db::DateTime{o["d"].toDouble()});
    return {};
}

// A missing key, or a value that is not text, gives an empty string and not an error.
std::string texto(const QJsonObject& o, const char* k) { return o[k].toString().toStdString(); }

} // namespace

void MarcaEtiquetaEmAndamento(const db::Value& id, bool emAndamento)
{
    // An id with no numeric form cannot be held in the set, so the call does nothing.
    const auto n = id.number();
    if (!n)
        return;
    std::lock_guard l(g_andamentoMutex);
    if (emAndamento)
        g_andamento.insert(*n);
    else
        g_andamento.erase(*n);
}

// Writes a chosen part of the request; controls, datasets, validation switches and the slaughter
// lot list stay out. The keys must match those RequisicaoSerializada reads: a name changed on one
// side raises no error, the field just comes back as zero, empty or null. Fields of type db::Value
// go through js to keep their type and their null.
std::string SerializaRequisicao(const TEtiqueta& e)
{
    QJsonObject o;
    o["idLoteEntrada"] = js(e.idLoteEntrada);
    o["numeroCaixa"] = QString::fromStdString(e.numeroCaixa);
    o["idIdioma"] = js(e.idIdioma);
    o["dataImpressa"] = e.dataImpressa.days;
    o["dataProducao"] = e.dataProducao.days;
    o["dataValidade"] = e.dataValidade.days;
    // QJsonValue has no long double, so weights and tares are narrowed to double here and widened
    // again on reading.
    o["pesoLiquido"] = static_cast<double>(e.pesoLiquido);
    o["pesoBruto"] = static_cast<double>(e.pesoBruto);
    o["tara"] = static_cast<double>(e.tara);
    o["taraCaixa"] = static_cast<double>(e.taraCaixa);
    o["taraEmbalagem"] = static_cast<double>(e.taraEmbalagem);
    o["numeroLote"] = e.numeroLote;
    o["qtdPC"] = e.qtdPC;
    o["codigoProduto"] = QString::fromStdString(e.codigoProduto);
    o["sequencialProduto"] = e.sequencialProduto;
    o["unidadeMedidaProduto"] = QString::fromStdString(e.unidadeMedidaProduto);
    o["codigoEmpresa"] = js(e.codigoEmpresa);
    o["idLinhaProducao"] = static_cast<double>(e.idLinhaProducao);
    o["codigoCliente"] = js(e.codigoCliente);
    o["codigoFabricaCodBar"] = QString::fromStdString(e.codigoFabricaCodBar);
    o["codigoProdutoSimilar"] = js(e.codigoProdutoSimilar);
    o["sequencialProdutoSimilar"] = js(e.sequencialProdutoSimilar);
    o["idCarcacaPesagem"] = js(e.idCarcacaPesagem);
    o["cracha"] = QString::fromStdString(e.cracha);
    o["dataAbate"] = js(e.dataAbate);
    o["dataCongelamento"] = js(e.dataCongelamento);
    o["sexo"] = js(e.sexo);
    o["codigoSif"] = QString::fromStdString(e.codigoSif);
    o["idPallet"] = js(e.idPallet);
    o["idGancheira"] = js(e.idGancheira);
    o["banda"] = e.banda;
    o["rastreabilidade"] = QString::fromStdString(e.rastreabilidade);
    o["idTabelaPcp"] = js(e.idTabelaPcp);
    o["idItemTabelaPcp"] = js(e.idItemTabelaPcp);
    o["idLayoutImpressao"] = e.idLayoutImpressao;
    o["idLayoutImpressaoSecundaria"] = e.idLayoutImpressaoSecundaria;
    o["portaImpressora"] = QString::fromStdString(e.portaImpressora);
    o["usaSpoolImpressora"] = e.usaSpoolImpressora;
    o["sqlFixaImpressao"] = QString::fromStdString(e.sqlFixaImpressao);
    o["nomeTerminal"] = QString::fromStdString(e.nomeTerminal);
    o["dataBaseName"] = QString::fromStdString(e.dataBaseName);
    o["qtdEtiquetas"] = e.qtdEtiquetas;
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// Starts from a default TEtiqueta and fills in the stored fields, so whatever SerializaRequisicao
// leaves out keeps its default: null pointers, switches off, empty lists. That is why a rebuilt
// request does not register or validate the box again.
TEtiqueta RequisicaoSerializada(const std::string& t)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(t));
    // Text that is not JSON, or whose top level is not an object, throws here. A missing field
    // further down does not throw.
    if (!doc.isObject())
        throw OperatorError("Etiqueta pendente ilegível.");
    const QJsonObject o = doc.object();
    TEtiqueta e;
    // This switch is not in the stored JSON and is off by default, so it has to be turned on here
    // for the rebuilt request to ask for the label.
    e.imprimeTesteira = true;
    e.idLoteEntrada = vj(o["idLoteEntrada"]);
    e.numeroCaixa = texto(o, "numeroCaixa");
    e.idIdioma = vj(o["idIdioma"]);
    e.dataImpressa = db::DateTime{o["dataImpressa"].toDouble()};
    e.dataProducao = db::DateTime{o["dataProducao"].toDouble()};
    e.dataValidade = db::DateTime{o["dataValidade"].toDouble()};
    e.pesoLiquido = o["pesoLiquido"].toDouble();
    e.pesoBruto = o["pesoBruto"].toDouble();
    e.tara = o["tara"].toDouble();
    e.taraCaixa = o["taraCaixa"].toDouble();
    e.taraEmbalagem = o["taraEmbalagem"].toDouble();
    e.numeroLote = o["numeroLote"].toDouble();
    e.qtdPC = o["qtdPC"].toInt();
    e.codigoProduto = texto(o, "codigoProduto");
    e.sequencialProduto = o["sequencialProduto"].toDouble();
    e.unidadeMedidaProduto = texto(o, "unidadeMedidaProduto");
    e.codigoEmpresa = vj(o["codigoEmpresa"]);
    e.idLinhaProducao = o["idLinhaProducao"].toDouble();
    e.codigoCliente = vj(o["codigoCliente"]);
    e.codigoFabricaCodBar = texto(o, "codigoFabricaCodBar");
    e.codigoProdutoSimilar = vj(o["codigoProdutoSimilar"]);
    e.sequencialProdutoSimilar = vj(o["sequencialProdutoSimilar"]);
    e.idCarcacaPesagem = vj(o["idCarcacaPesagem"]);
    e.cracha = texto(o, "cracha");
    e.dataAbate = vj(o["dataAbate"]);
    e.dataCongelamento = vj(o["dataCongelamento"]);
    e.sexo = vj(o["sexo"]);
    e.codigoSif = texto(o, "codigoSif");
    e.idPallet = vj(o["idPallet"]);
    e.idGancheira = vj(o["idGancheira"]);
    e.banda = o["banda"].toInt();
    e.rastreabilidade = texto(o, "rastreabilidade");
    e.idTabelaPcp = vj(o["idTabelaPcp"]);
    e.idItemTabelaPcp = vj(o["idItemTabelaPcp"]);
    e.idLayoutImpressao = o["idLayoutImpressao"].toDouble();
    e.idLayoutImpressaoSecundaria = o["idLayoutImpressaoSecundaria"].toDouble();
    e.portaImpressora = texto(o, "portaImpressora");
    e.usaSpoolImpressora = o["usaSpoolImpressora"].toBool();
    e.sqlFixaImpressao = texto(o, "sqlFixaImpressao");
    e.nomeTerminal = texto(o, "nomeTerminal");
    e.dataBaseName = texto(o, "dataBaseName");
    // The argument is the fallback: a missing or fractional count is read as 1, not as the 0 the
    // struct starts with. A stored 0 is still read as 0.
    e.qtdEtiquetas = o["qtdEtiquetas"].toInt(1);
    return e;
}

// Takes the id from the sequence first, so it can be both bound in the insert and returned for the
// later mark or discard. Nothing is committed here: if the caller rolls back, the row goes with
// the rest of its work.
db::Value RegistraEtiquetaPendente(db::Session& sessao, const TEtiqueta& e, const db::Value& idLoteEntrada)
{
    const db::Value caixa = idLoteEntrada.isNull() ? e.idLoteEntrada : idLoteEntrada;
    auto rs = sessao.execute("SELECT KOVRA_PCP.SQ_ETIQUETA_PENDENTE.NEXTVAL FROM DUAL");
    db::Value id = rs.rows.at(0).at(0);
    TEtiqueta requisicao = e;
    // The copy carries the chosen box, so the JSON and the ID_LOTE_ENTRADA column agree and the
    // caller's request is left unchanged.
    requisicao.idLoteEntrada = caixa;
    // A request for 3 labels passed with a box id is stored with a count of 1, so reprinting that
    // row does not ask for 3 again. With a null id the 3 is kept.
    if (!idLoteEntrada.isNull())
        requisicao.qtdEtiquetas = 1; // one row for each label of a box the job registered
    sessao.execute("INSERT INTO KOVRA_PCP.ETIQUETA_PENDENTE (ID_ETIQUETA_PENDENTE, ESTACAO, ID_LOTE_ENTRADA, "
                   "NUMERO_CAIXA, ID_PALLET, ID_GANCHEIRA, ID_LAYOUT_EXP, PORTA_IMPRESSORA, REQUISICAO, SITUACAO, "
                   "DATA_CRIACAO) VALUES (:ID, :ESTACAO, :LOTE, :CAIXA, :PALLET, :GANCHEIRA, :LAYOUT, :PORTA, "
                   ":REQUISICAO, 'P', SYSDATE)",
                   {{"ID", id},
                    {"ESTACAO", U_KOVRA::RetornaNomeEstacao()},
                    {"LOTE", caixa},
                    {"CAIXA", e.numeroCaixa},
                    {"PALLET", e.idPallet},
                    {"GANCHEIRA", e.idGancheira},
                    {"LAYOUT", e.idLayoutImpressao},
                    {"PORTA", e.portaImpressora},
                    {"REQUISICAO", SerializaRequisicao(requisicao)}});
    return id;
}

namespace {
// The test on 'P' in the WHERE makes the first change win: discarding a row that is already 'I'
// matches nothing, leaves it 'I' and raises no error.
void mudaSituacao(db::Session& sessao, const db::Value& id, const char* situacao)
{
    auto t = sessao.startTransaction();
    sessao.execute("UPDATE KOVRA_PCP.ETIQUETA_PENDENTE SET SITUACAO = :S, DATA_SITUACAO = SYSDATE, "
                   "USUARIO_SITUACAO = TRIM(USER) WHERE ID_ETIQUETA_PENDENTE = :ID AND SITUACAO = 'P'",
                   {{"S", std::string(situacao)}, {"ID", id}});
    t.commit();
}
} // namespace

void MarcaEtiquetaImpressa(db::Session& sessao, const db::Value& id)
{
    // The mark does not wait for the disk: lost with the machine's power, it only lists the label
    // as pending again, and nothing prints again without the operator's word. The process ending
    // does not lose it (it is in the engine's log).
    sessao.connection()->runRelaxedDurability([&] { mudaSituacao(sessao, id, "I"); });
}

// Unlike the printed mark, this commits without relaxed durability.
void DescartaEtiquetaPendente(db::Session& sessao, const db::Value& id) { mudaSituacao(sessao, id, "D"); }

std::vector<EtiquetaPendente> EtiquetasPendentes(db::Session& sessao, const std::string& estacao)
{
    auto rs = sessao.execute("SELECT ID_ETIQUETA_PENDENTE, ESTACAO, ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_LAYOUT_EXP, "
                             "PORTA_IMPRESSORA, DATA_CRIACAO, REQUISICAO FROM KOVRA_PCP.ETIQUETA_PENDENTE "
                             "WHERE UPPER(ESTACAO) = UPPER(:ESTACAO) AND SITUACAO = 'P' "
                             "ORDER BY ID_ETIQUETA_PENDENTE",
                             {{"ESTACAO", estacao}});
    std::set<double> andamento;
    {
        std::lock_guard l(g_andamentoMutex);
        // Copied so that the lock is not held while the requests below are parsed.
        andamento = g_andamento;
    }
    std::vector<EtiquetaPendente> lista;
    for (const auto& r : rs.rows) {
        // A row whose id has no numeric form cannot be in the set, so it is listed.
        if (auto n = r[0].number(); n && andamento.count(*n))
            continue; // a job of this station is printing it now
        EtiquetaPendente p;
        p.id = r[0];
        p.estacao = db::valueToString(r[1]);
        p.idLoteEntrada = r[2];
        p.numeroCaixa = db::valueToString(r[3]);
        p.idLayout = r[4];
        p.porta = db::valueToString(r[5]);
        p.dataCriacao = r[6];
        p.requisicao = RequisicaoSerializada(db::valueToString(r[7]));
        lista.push_back(std::move(p));
    }
    return lista;
}

int ListaEtiquetasPendentes(db::Session& sessao, const Reimpressao& reimprime)
{
    std::vector<EtiquetaPendente> lista;
    // Nothing has been changed yet, so a failed query or a stored request that does not parse is
    // shown, 0 is returned and the rows stay 'P'.
    try {
        lista = EtiquetasPendentes(sessao, U_KOVRA::RetornaNomeEstacao());
    } catch (const std::exception& e) {
        ui::showError(std::string("Não foi possível ler as etiquetas pendentes desta estação.\r") + e.what());
        return 0;
    }
    if (lista.empty())
        return 0;
    // Limits only the text of the question: with 18 labels it describes 15 and adds "mais 3", but
    // Yes and No act on all 18.
    constexpr std::size_t kMostradas = 15;
    std::string texto =
        "Há " + std::to_string(lista.size()) + " etiqueta(s) registrada(s) e não impressa(s) nesta estação:\r";
    for (std::size_t i = 0; i < lista.size() && i < kMostradas; ++i) {
        const EtiquetaPendente& p = lista[i];
        // A label with no box number, or with "ISENTO" in its place, is named by its pallet, or
        // just "Etiqueta" when it has no pallet either.
        texto += "\r  " +
                 (p.numeroCaixa.empty() || db::foldName(p.numeroCaixa) == "ISENTO"
                      ? (p.requisicao.idPallet.isNull() ? std::string("Etiqueta")
                                                        : "Pallet " + db::valueToString(p.requisicao.idPallet))
                      : "Caixa " + p.numeroCaixa) +
                 " - layout " + db::valueToString(p.idLayout) + ", porta " + p.porta + ", " +
                 db::valueToString(p.dataCriacao);
    }
    if (lista.size() > kMostradas)
        texto += "\r  ... e mais " + std::to_string(lista.size() - kMostradas);
    texto += "\r\rImprimir novamente?\rSim: imprime todas. Não: descarta todas. Cancelar: decide depois.";
    const int r = ui::ask(texto, {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::MsgType::Confirmation, "Etiquetas pendentes");
    int enfileiradas = 0;
    try {
        if (r == ui::mrYes) {
            // Tested before the loop, so when there is nothing to queue with, the operator gets
            // the message and the rows stay pending.
            if (!reimprime)
                throw OperatorError("A impressão de etiquetas não foi iniciada (DBSync).");
            for (const EtiquetaPendente& p : lista) {
                reimprime(p);
                // Counted after the call returns: if the third of five throws, the result is 2 and
                // those two stay queued.
                ++enfileiradas;
            }
        } else if (r == ui::mrNo) {
            // Each discard commits by itself. If one fails, the earlier ones stay discarded and
            // the rest stay pending.
            for (const EtiquetaPendente& p : lista)
                DescartaEtiquetaPendente(sessao, p.id);
        }
    } catch (const std::exception& e) {
        ui::showError(std::string("Problemas com as etiquetas pendentes.\r") + e.what());
    }
    return enfileiradas;
}

} // namespace kovra::devices
