/*
 * Connects a station to its RFID antenna over TCP, turns the received bytes into tags and records
 * in the database what a tag is attached to. Configuration fills the reader record and starts the
 * connection; the delimiter and size in that record then govern MontaLeituraRFID, which frames the
 * stream, and LeTagRFID, which cuts the tag out of one framed reading. State between calls stays
 * with the caller: the target address as properties of the socket, the unfinished bytes in
 * pendente. VinculaTagRFID finds or creates the tag row and leaves the linking to AtualizaTagRFID,
 * whose conditions refuse an occupied one.
 */
#include "devices/rfid/U_RFID.h"

#include "common/U_KOVRA.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace kovra {

namespace {

// ConectaAntenaRFID stores the target under these two dynamic properties and AtivaConexaoAntena
// reads it back, so reconnecting needs nothing but the socket.
const char* const kPropriedadeHost = "kovraAntenaHost";
const char* const kPropriedadePorta = "kovraAntenaPorta";
const char* const kTagAlocada = "Atenção!\r\nEste Tag já está cadastrado no sistema e encontra-se alocado.";

// CodigoErroSocket yields just 10050, 10054, 10060, 10061 and 11001 of these keys, plus 0, which
// is absent here on purpose of the lookup's fallback text; the other entries answer codes passed
// directly to TextoErroSocket.
const std::map<int, const char*> kErrosSocket = {
    {10004, "A Operação foi cancelada"},
    {10013, "O endereço solicitado é um endereço de broadcast, mas bandeira não está definido"},
    {10014, "Argumento invalido"},
    {10022, "Socket não vinculados ao endereço, ou inválida ao ouvir ou não é invocado antes de aceitar"},
    {10024, "Não mais descritores de arquivo disponíveis, aceitar fila está vazia"},
    {10035, "Socket não-bloqueado e a operação especificada irá bloquear"},
    {10036, "A operação de bloqueio Winsock está em andamento"},
    {10037, "A operação foi concluída. Nenhuma operação de bloqueio está em progresso"},
    {10038, "O Descritor não é um socket"},
    {10039, "Endereço de destino requerido"},
    {10040, "O datagrama é muito grande para caber no buffer e é truncada"},
    {10041, "The specified port is the wrong type for this socket"},
    {10042, "Opção desconhecida ou não suportada"},
    {10043, "A porta especificada não é suportada"},
    {10044, "O tipo do socket não é suportado nessa familia de endereços"},
    {10045, "Socket não é um serviço do tipo orientada"},
    {10047, "Familida de endereço não suportada"},
    {10048, "Endereço em uso"},
    {10049, "Endereço não disponivel na maquina local"},
    {10050, "Subsistema de rede falhou"},
    {10051, "A rede não pode ser alcançado a partir deste host neste momento"},
    {10052, "Conexão expirou quando SO_KEEPALIVE está definido"},
    {10053, "Conexão é abortada devido a uma falha de tempo limite ou outros"},
    {10054, "A conexão foi reset pelo ponto remoto"},
    {10055, "Sem espaço disponível no buffer"},
    {10056, "O soqcket já está conectado"},
    {10057, "O socket não está conectado"},
    {10058, "Socket desconectado"},
    {10060, "A tentativa de conexão expirou"},
    {10061, "Conexão é vigorosamente rejeitada"},
    {10201, "Socket já criado para este objeto"},
    {10202, "Socket não criado para este objeto"},
    {11001, "Autorização de resposta : Host não encontrado"},
    {11003, "Erro não recuperado"},
    {11004, "Nome válido, nenhum registro de dados do tipo solicitado"},
};

std::string semQuebras(std::string s)
{
    std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
    return s;
}

// Keys travel as integers when they are whole numbers.
db::Value chave(double v)
{
    // Below 9.0e15 a double holds every whole number exactly, so the cast loses nothing: 42.0
    // travels as integer 42, while 42.5 stays a float. The isfinite test keeps NaN and infinity
    // away from the cast.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
        return db::Value(static_cast<std::int64_t>(v));
    return db::Value(v);
}

void bind(db::Query& q, const char* nome, const db::Value& v)
{
    // Anything that is not an integer is declared Float, so this helper is for numeric values;
    // text parameters go through setAsString.
    db::Param& p = q.paramByName(nome);
    p.value = v;
    p.dataType = v.isInteger() ? db::FieldType::Integer : db::FieldType::Float;
}

// A value that yields no number reads as 0, which the callers treat as "not linked" or "not set".
double numero(const db::Field& f) { return f.value().number().value_or(0); }

// The key of the company's tag row, or nothing.
std::optional<double> tagDaEmpresa(const std::string& tag, double codigoEmpresa)
{
    db::Query q(U_KOVRA::kDataBase);
    q.setSql({"SELECT id_tag_rfid", "  FROM kovra_pcp.tag_rfid", " WHERE rfid = :TagAtual",
              "   AND codigo_empresa = :codigo_empresa"});
    q.paramByName("TagAtual").setAsString(tag);
    bind(q, "codigo_empresa", chave(codigoEmpresa));
    q.open();
    // An empty result is kept apart from a key of 0, because VinculaTagRFID inserts the tag only
    // when there is no row.
    if (q.isEmpty())
        return std::nullopt;
    return numero(q.fieldByName("ID_TAG_RFID"));
}

} // namespace

const char* NomeColunaTagRFID(TColunaTagRFID coluna)
{
    switch (coluna) {
    case TColunaTagRFID::id_registro_abate:
        return "id_registro_abate";
    case TColunaTagRFID::id_lote_entrada:
        return "id_lote_entrada";
    case TColunaTagRFID::id_carcaca_pesagem:
        return "id_carcaca_pesagem";
    }
    // Reached only by a value outside the enumeration. Whatever is returned here becomes SQL text
    // in AtualizaTagRFID, so it has to be a fixed column name.
    return "id_lote_entrada";
}

bool ConfiguraAntenaRFID(const std::string& estacao, QTcpSocket& socket, const std::string& exigeEstoqueAbate,
                         double codigoEmpresa, TReaderRFID& leitor, TModeloLeitorRFID& modelo)
{
    // This exit leaves leitor and modelo as they were; the empty result further down sets modelo
    // to 0.
    if (estacao.empty() || codigoEmpresa == 0)
        return false;
    const bool exige = exigeEstoqueAbate == "1";
    db::Query q(U_KOVRA::kDataBase);
    q.setSql({"SELECT a.*", "  FROM kovra_pcp.Parametro_Balanca p",
              "  JOIN kovra_pcp.antena_rfid a ON p.id_antena_rfid = a.id_antena_rfid"});
    // The configuration table is joined just for the GERAR_ESTOQUE_ABATE condition added below
    // under the same flag; both parts must stay together, since the condition uses the alias c.
    if (exige)
        q.addSql("  CROSS JOIN kovra.config_kovra c");
    q.addSql(" WHERE p.utiliza_rfid = 1");
    q.addSql("   AND a.tipo_comunicacao = 'T'");
    q.addSql("   AND p.estacao = :p_estacao");
    q.addSql("   AND p.codigo_empresa = :p_codigo_empresa");
    if (exige)
        q.addSql("   AND C.GERAR_ESTOQUE_ABATE = 'A'");
    q.paramByName("p_estacao").setAsString(estacao);
    bind(q, "p_codigo_empresa", chave(codigoEmpresa));
    q.open();
    if (q.isEmpty()) {
        modelo = 0;
        return false;
    }
    q.first();
    modelo = db::parseFloat(q.fieldByName("MODELO_LEITOR").asString()) == 1.0 ? 1 : 2;
    leitor.antena = static_cast<std::int16_t>(numero(q.fieldByName("CODIGO_ANTENA")));
    leitor.tempoLeitura = static_cast<std::int32_t>(numero(q.fieldByName("TEMPO_LEITURA")));
    leitor.delimitador = q.fieldByName("DELIMITADOR_RFID").asString();
    leitor.tamanho_tag = static_cast<std::int32_t>(numero(q.fieldByName("TAMANHO_TAG")));
    leitor.codigo_empresa = codigoEmpresa;
    const std::string ip = q.fieldByName("IP").asString();
    // Connecting comes last, so the delimiter and tag size are already in place when the first
    // bytes arrive.
    ConectaAntenaRFID(socket, ip, ip, q.fieldByName("PORTA").value());
    return true;
}

void ConectaAntenaRFID(QTcpSocket& socket, const std::string& endereco, const std::string& host, const db::Value& porta)
{
    const double numeroPorta = porta.number().value_or(0);
    // A socket that is connected, or still trying, keeps both its connection and its stored
    // target. Port 0 counts as "no port" and ends here without a message, whereas a port such as
    // -1 goes on to the error below.
    if (host.empty() || numeroPorta == 0 || socket.state() != QAbstractSocket::UnconnectedState)
        return;
    // The port is checked while still a double, because the later narrowing to 16 bits would turn
    // 65537 into 1. Comparing with trunc rejects fractions such as 23.5 and also NaN, which
    // differs even from itself.
    if (numeroPorta < 1 || numeroPorta > 65535 || numeroPorta != std::trunc(numeroPorta)) {
        ui::showError("Atenção!\r\nErro : Porta inválida: " + db::valueToString(porta));
        return;
    }
    // The address is the host itself here: there is no name lookup of its own to skip.
    socket.setProperty(kPropriedadeHost, QString::fromStdString(endereco.empty() ? host : endereco));
    socket.setProperty(kPropriedadePorta, static_cast<int>(numeroPorta));
    AtivaConexaoAntena(socket, true);
}

void AtivaConexaoAntena(QTcpSocket& socket, bool ativo)
{
    // Every state except unconnected counts as active, including host lookup and connecting:
    // asking again during an attempt starts no second one, and deactivating cancels the attempt.
    const bool ativa = socket.state() != QAbstractSocket::UnconnectedState;
    if (ativo == ativa)
        return;
    if (!ativo) {
        // abort() closes immediately and discards data still waiting to be written, so the socket
        // can be connected again straight away.
        socket.abort();
        return;
    }
    const QString host = socket.property(kPropriedadeHost).toString();
    const int porta = socket.property(kPropriedadePorta).toInt();
    // A socket that never went through ConectaAntenaRFID has neither property, which reads as an
    // empty host and port 0, and nothing happens.
    if (host.isEmpty() || porta <= 0)
        return;
    // The call returns before the connection exists; the outcome arrives through the socket's
    // connected() or errorOccurred() signal.
    socket.connectToHost(host, static_cast<quint16>(porta));
}

void EnviaEnderecoLocalAntena(QTcpSocket& socket)
{
    // Until the connection is up, Qt has no local address or peer port to report.
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    const QString texto = socket.localAddress().toString() + ":" + QString::number(socket.peerPort());
    socket.write(texto.toLatin1());
}

int CodigoErroSocket(QAbstractSocket::SocketError erro)
{
    switch (erro) {
    case QAbstractSocket::ConnectionRefusedError:
        return 10061;
    case QAbstractSocket::HostNotFoundError:
        return 11001;
    case QAbstractSocket::SocketTimeoutError:
        return 10060;
    case QAbstractSocket::RemoteHostClosedError:
        return 10054;
    case QAbstractSocket::NetworkError:
        return 10050;
    // Code 0 is not in kErrosSocket, so TextoErroSocket answers such errors with its uncatalogued
    // text.
    default:
        return 0;
    }
}

std::string TextoErroSocket(int codigo)
{
    const auto it = kErrosSocket.find(codigo);
    return it == kErrosSocket.end() ? "Erro não catalogado." : it->second;
}

void MensagemErroSocket(int codigo)
{
    // The dialog has to come before the throw, because the exception is raised without any text of
    // its own.
    ui::showError("Atenção!\n" + TextoErroSocket(codigo));
    throw SilentAbort();
}

std::size_t LimiteLeituraRFID(const TReaderRFID& leitor)
{
    // Twice the tag size, but at least 512 bytes: a size of 100 gives 512 and a size of 400 gives
    // 800. Raising a negative size to 0 before the cast keeps it from becoming an enormous
    // unsigned number.
    return std::max<std::size_t>(512, 2 * static_cast<std::size_t>(std::max(leitor.tamanho_tag, 0)));
}

// The caller passes the same pendente on each call, as it carries an unfinished reading over to
// the next data. With delimiter ";", a pending ";A1" and received ";;B2;" the buffer is
// ";A1;;B2;": the first pass takes ";A1;" and moves pos to 4, the second takes ";B2;" and moves it
// to 8, and nothing stays pending. A closing delimiter is consumed with its reading and does not
// open the next one.
std::vector<std::string> MontaLeituraRFID(std::string& pendente, std::string_view recebido, const TReaderRFID& leitor)
{
    std::vector<std::string> leituras;
    pendente.append(recebido);
    const std::string& d = leitor.delimitador;
    // One walk over the buffer: what was consumed is erased once at the end, so the cost grows
    // with the data and not with its square.
    std::size_t pos = 0;
    for (;;) {
        if (d.empty()) {
            const auto fim = pendente.find_first_of("\r\n", pos);
            if (fim == std::string::npos)
                break;
            // The LF of a CR LF pair ends an empty line, which is skipped: "A1\r\nB2\n" gives "A1"
            // and "B2". A line without its end stays in the buffer from pos on.
            if (fim > pos)
                leituras.push_back(pendente.substr(pos, fim - pos));
            pos = fim + 1;
            continue;
        }
        const auto inicio = pendente.find(d, pos);
        // With a two-byte delimiter the last byte is kept, since the next data may complete it;
        // with a one-byte delimiter nothing is kept.
        if (inicio == std::string::npos) {
            // Only what may be the beginning of a delimiter can still matter.
            if (pendente.size() >= pos + d.size())
                pos = pendente.size() - (d.size() - 1);
            break;
        }
        // Moving to the opening delimiter drops the bytes before it and, if no closing one has
        // arrived yet, leaves the unfinished reading whole for the next call.
        pos = inicio;
        const auto fim = pendente.find(d, pos + d.size());
        if (fim == std::string::npos)
            break;
        if (fim == pos + d.size()) {
            // Delimiters with nothing between them frame no tag: the last of the run opens the
            // next reading.
            const char* p = pendente.data() + fim;
            const char* const ultimo = pendente.data() + pendente.size() - d.size();
            if (d.size() == 1 && d[0] != '\0') {
                // The buffer ends with its terminating NUL, which stops the run.
                const char conjunto[2] = {d[0], '\0'};
                // strspn counts the further delimiters in the run. For ";;;A1;" p starts at 1 and
                // moves to 2, so the next pass reads ";A1;".
                p += std::strspn(p + 1, conjunto);
            } else {
                while (p < ultimo && std::memcmp(p + d.size(), d.data(), d.size()) == 0)
                    p += d.size();
            }
            pos = static_cast<std::size_t>(p - pendente.data());
            continue;
        }
        leituras.push_back(pendente.substr(pos, fim + d.size() - pos));
        pos = fim + d.size();
    }
    pendente.erase(0, pos);
    // The limit is measured after the whole readings are taken out, so a large burst of complete
    // readings is not lost; just an oversized rest is dropped.
    if (pendente.size() > LimiteLeituraRFID(leitor))
        pendente.clear(); // a reading that never ends is no tag
    return leituras;
}

void ExtraiTextoDelimitado(const std::string& texto, const std::string& delimitador, std::string& resultado)
{
    // This is the answer whenever two delimiters are not found, for example when the size limit in
    // LeTagRFID has cut off the closing one.
    const std::string inteiro = semQuebras(texto);
    const auto p1 = delimitador.empty() ? std::string::npos : texto.find(delimitador);
    if (p1 == std::string::npos) {
        resultado = inteiro;
        return;
    }
    // For ";E2003412;" p1 is 0, the rest is "E2003412;" and p2 is 8, so the nine bytes taken below
    // are ";E2003412".
    const std::string resto = texto.substr(p1 + delimitador.size());
    const auto p2 = resto.find(delimitador);
    if (p2 == std::string::npos) {
        resultado = inteiro;
        return;
    }
    // p2 counted 1-based in the rest: a one-byte delimiter gives the first delimiter and the
    // text up to the second.
    resultado = semQuebras(texto.substr(p1, p2 + 1));
    // A piece made only of line breaks comes out empty once they are stripped; the whole text is
    // used instead.
    if (resultado.empty())
        resultado = inteiro;
}

std::string LeTagRFID(const std::string& leitura, const std::string& /*anterior*/, const TReaderRFID& leitor)
{
    // The size counts the leading delimiter: with 5, ";E2003412;" is cut to ";E200". A size of 0
    // or less gives an empty tag.
    const std::string s =
        leitor.tamanho_tag > 0 ? leitura.substr(0, static_cast<std::size_t>(leitor.tamanho_tag)) : std::string();
    std::string tag;
    ExtraiTextoDelimitado(s, leitor.delimitador, tag);
    return tag;
}

void ValidaTagRFID(const std::string& tag)
{
    if (tag.empty())
        return;
    db::Query q(U_KOVRA::kDataBase);
    // MAX reduces each subquery to one value; a scalar subquery that returned several chambers
    // would make the whole statement fail. The search is by tag alone, without the company filter
    // that tagDaEmpresa applies.
    q.setSql({"SELECT t.*,", "       (SELECT MAX(c.descricao)", "          FROM kovra_pcp.lote_entrada l",
              "          JOIN kovra_mat.camara c ON c.id_camara = l.id_camara",
              "         WHERE l.id_lote_entrada = t.id_lote_entrada) camara_lote_entrada,",
              "       (SELECT MAX(c.descricao)", "          FROM kovra_pec.historico_abertura_camara_item hi",
              "          JOIN kovra_pec.historico_abertura_camara h",
              "            ON h.id_historico_abertura_camara = hi.id_historico_abertura_camara",
              "          JOIN kovra_mat.camara c ON c.id_camara = h.id_camara",
              "         WHERE hi.id_registro_abate = t.id_registro_abate) camara_registro_abate",
              "  FROM kovra_pcp.tag_rfid t", " WHERE t.rfid = :tag"});
    q.paramByName("tag").setAsString(tag);
    q.open();
    if (q.isEmpty())
        return;
    q.first();
    if (numero(q.fieldByName("ID_REGISTRO_ABATE")) != 0)
        throw OperatorError("Atenção!\r\nEste Tag já está cadastrado no sistema e encontra-se alocado na Camara: " +
                            q.fieldByName("CAMARA_REGISTRO_ABATE").asString());
    // A link to a carcass weighing is not examined here; AtualizaTagRFID tests that column when it
    // writes to it.
    if (numero(q.fieldByName("ID_LOTE_ENTRADA")) != 0)
        throw OperatorError(kTagAlocada);
}

void RetornaCaixaTag(const std::string& tag, std::string& caixa)
{
    // Cleared before anything else, so an empty tag or a tag without a box cannot leave the
    // previous box number in place.
    caixa.clear();
    if (tag.empty())
        return;
    db::Query q(U_KOVRA::kDataBase);
    q.setSql({"SELECT l.numero_caixa", "  FROM kovra_pcp.tag_rfid t",
              "  JOIN kovra_pcp.lote_entrada l ON l.id_lote_entrada = t.id_lote_entrada", " WHERE t.rfid = :tag"});
    q.paramByName("tag").setAsString(tag);
    q.open();
    if (!q.isEmpty()) {
        q.first();
        caixa = q.fieldByName("NUMERO_CAIXA").asString();
    }
}

void InsereTagRFID(const std::string& tag, double codigoEmpresa)
{
    const double id = U_KOVRA::ProximoSequencial("kovra_pcp.sq_tag_rfid");
    // The same integer value serves as key and as label: sequence number 57 is stored with the
    // identification "TAG57".
    const db::Value idTag = chave(id);
    db::Query q(U_KOVRA::kDataBase);
    // No link column is filled here; AtualizaTagRFID does that afterwards. The date is stored
    // without its time, whereas that update stamps the time as well.
    q.setSql({"INSERT INTO kovra_pcp.tag_rfid",
              "  (ID_TAG_RFID, CODIGO_EMPRESA, RFID, IDENTIFICACAO, USUARIO, DATA_OPERACAO)", "VALUES",
              "  (:ID_TAG_RFID, :CODIGO_EMPRESA, :RFID, :IDENTIFICACAO, user, trunc(sysdate))"});
    bind(q, "ID_TAG_RFID", idTag);
    bind(q, "CODIGO_EMPRESA", chave(codigoEmpresa));
    q.paramByName("RFID").setAsString(tag);
    q.paramByName("IDENTIFICACAO").setAsString("TAG" + db::valueToString(idTag));
    q.execSql();
}

void AtualizaTagRFID(TColunaTagRFID coluna, double idTagRfid, double idLocal, double banda)
{
    // The column name comes from the enumeration only: no text of the caller reaches the SQL.
    const std::string c = NomeColunaTagRFID(coluna);
    db::Query q(U_KOVRA::kDataBase);
    // The placeholders :banda and :id_local appear only when their values are given, so the tests
    // here must match those around the bind calls below. With idLocal 500 and banda 2 the
    // statement sets both columns and requires both to be null beforehand; with banda 0 it writes
    // null to banda without testing it.
    q.setSql({"UPDATE kovra_pcp.tag_rfid", "   SET data_operacao = sysdate,",
              banda > 0 ? "       banda = :banda," : "       banda = null,",
              idLocal != 0 ? "       " + c + " = :id_local," : "       " + c + " = null,", "       usuario = user",
              " WHERE id_tag_rfid = :id_tag_rfid", "   AND " + c + " IS NULL"});
    if (banda > 0) {
        q.addSql("   AND banda IS NULL");
        bind(q, "banda", chave(banda));
    }
    if (idLocal != 0)
        bind(q, "id_local", chave(idLocal));
    bind(q, "id_tag_rfid", chave(idTagRfid));
    q.execSql();
    // The test for an empty column and the write are one statement, so when two stations claim the
    // same tag the later one changes no row and ends here. A key that does not exist ends here
    // too.
    if (q.rowsAffected() == 0)
        throw OperatorError(kTagAlocada);
}

void VinculaTagRFID(const std::string& tag, double codigoEmpresa, double idRegistroAbate, double idLoteEntrada,
                    double banda, double idCarcacaPesagem)
{
    auto id = tagDaEmpresa(tag, codigoEmpresa);
    if (!id) {
        InsereTagRFID(tag, codigoEmpresa);
        // InsereTagRFID returns no key, so the row is looked up again; this also confirms that it
        // can be found under the same tag and company.
        id = tagDaEmpresa(tag, codigoEmpresa);
        if (!id)
            throw OperatorError("Atenção!\r\nNão foi possível cadastrar o Tag \"" + tag + "\".");
    }
    // The order of the tests is the precedence: with slaughter record 10 and box 20 given, only
    // record 10 is linked and the box is ignored.
    if (idRegistroAbate != 0) {
        AtualizaTagRFID(TColunaTagRFID::id_registro_abate, *id, idRegistroAbate, banda);
    } else if (idLoteEntrada != 0) {
        AtualizaTagRFID(TColunaTagRFID::id_lote_entrada, *id, idLoteEntrada, banda);
    } else if (idCarcacaPesagem != 0) {
        AtualizaTagRFID(TColunaTagRFID::id_carcaca_pesagem, *id, idCarcacaPesagem, banda);
    } else {
        // Releasing clears all links and the band in one statement with no condition on their
        // present values, so repeating it on a free tag raises no error. An unknown tag has
        // already been inserted by this point.
        db::Query q(U_KOVRA::kDataBase);
        q.setSql({"UPDATE kovra_pcp.tag_rfid",
                  "   SET id_registro_abate = null, banda = null, id_carcaca_pesagem = null, id_lote_entrada = null",
                  " WHERE id_tag_rfid = :id_tag_rfid"});
        bind(q, "id_tag_rfid", chave(*id));
        q.execSql();
    }
}

} // namespace kovra
