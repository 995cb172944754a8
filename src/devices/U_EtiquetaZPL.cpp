/*
 * Prints labels from a stored layout: each row that the layout's query returns becomes one ZPL
 * text. The caller fills a parameter list; the print routine settles the resolution, loads the
 * layout, binds the parameters its SQL names, runs the SQL read-only and puts the column values
 * into the ZPL model. Resolution, layout and parameters are checked before the first label goes
 * out. Finished labels leave through the LabelOutput passed in, while the two sending functions at
 * the end carry plain text to a spooler or port and turn failures into one operator message.
 */
#include "devices/U_EtiquetaZPL.h"

#include "common/RotinasPeriferico.h"
#include "common/U_KOVRA.h"
#include "devices/label_runner.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/db/sql_text.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/port_writer.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/read_only_scope.h"

#include <QByteArray>

namespace kovra::devices {

// Each entry gets its own heap object, so pointers handed out by Get and GetParam stay valid while
// the list grows. The result is the index of the new entry.
int TParametrosEtiquetaList::Add(TParametrosEtiqueta value)
{
    itens_.push_back(std::make_unique<TParametrosEtiqueta>(std::move(value)));
    return Count() - 1;
}

// The list keeps ownership. An index outside the list throws std::out_of_range; a negative one
// turns into a huge unsigned value and is refused the same way.
PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) { return itens_.at(static_cast<std::size_t>(index)).get(); }

// The first match wins, so a second entry with the same name is not reached. Callers must check
// for null.
PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const std::string& paramName)
{
    for (auto& p : itens_)
        if (db::sameName(p->nome, paramName))
            return p.get();
    return nullptr;
}

// The print routine shows this number in its parameter error text. Types without a case of their
// own share 1 with text.
int NumeroTipoDados(db::FieldType tipo)
{
    switch (tipo) {
    case db::FieldType::Integer:
        return 3;
    case db::FieldType::Float:
        return 6;
    case db::FieldType::DateTime:
    case db::FieldType::Date:
        return 11;
    default:
        return 1;
    }
}

namespace {

std::string texto(const db::Value& v) { return db::valueToString(v); }

// The value converted to the entry's bind type; throws when it cannot be.
db::Value comTipo(const TParametrosEtiqueta& p)
{
    const db::Value& v = p.valor;
    if (v.isNull())
        return v;
    switch (p.tipoDados) {
    case db::FieldType::Integer:
    case db::FieldType::Float: {
        // The cast to integer cuts the fraction towards zero: 2.9 is bound as 2 and -2.9 as -2.
        if (auto n = v.number())
            return p.tipoDados == db::FieldType::Integer ? db::Value(static_cast<std::int64_t>(*n)) : db::Value(*n);
        if (v.isText()) {
            const auto& t = std::get<std::string>(v.storage());
            // An empty text in a numeric entry is no error; it yields a default Value instead of
            // going to the parser.
            if (t.empty())
                return {};
            if (auto n = db::parseFloat(t))
                return p.tipoDados == db::FieldType::Integer ? db::Value(static_cast<std::int64_t>(*n)) : db::Value(*n);
        }
        throw std::invalid_argument("not a number");
    }
    case db::FieldType::DateTime:
    case db::FieldType::Date: {
        if (v.isDateTime())
            return v;
        // A number is taken directly as the DateTime's numeric value.
        if (auto n = v.number())
            return db::Value(db::DateTime{*n});
        if (v.isText()) {
            if (auto d = db::parseDateTime(std::get<std::string>(v.storage())))
                return db::Value(*d);
        }
        throw std::invalid_argument("not a date");
    }
    default:
        return db::Value(texto(v));
    }
}

// Every occurrence of alvo, in any case, replaced by novo.
std::string substituiSemCaixa(const std::string& t, const std::string& alvo, const std::string& novo)
{
    // The search runs on folded copies but the pieces are copied from t, so text around the marks
    // keeps its case.
    const std::string tDobrado = db::foldName(t);
    const std::string aDobrado = db::foldName(alvo);
    // Folding keeps ASCII lengths; placeholders and column names are ASCII.
    if (tDobrado.size() != t.size() || aDobrado.size() != alvo.size()) {
        // If folding changed a length, offsets in the folded copy would not fit t, so this path
        // compares exact case. The search resumes after the inserted text, which is therefore not
        // scanned again.
        std::string r = t;
        for (auto at = r.find(alvo); at != std::string::npos; at = r.find(alvo, at + novo.size()))
            r.replace(at, alvo.size(), novo);
        return r;
    }
    std::string r;
    std::size_t de = 0;
    // With t "A<<x>>B" and alvo "<<X>>", the match is at 1: "A" and novo are appended, de becomes
    // 6, and the final append adds "B".
    for (auto at = tDobrado.find(aDobrado); at != std::string::npos; at = tDobrado.find(aDobrado, at + alvo.size())) {
        r.append(t, de, at - de);
        r += novo;
        de = at + alvo.size();
    }
    r.append(t, de, std::string::npos);
    return r;
}

} // namespace

// Failures are reported by exception; a query without rows sends nothing and still returns true.
bool ImprimeEtiquetaZPL(db::Session& sessao, TParametrosEtiquetaList& lista, const std::string& porta,
                        const std::string& sqlFixa, const std::string& resolucao, double idLayout, LabelOutput& saida)
{
    const std::string id = db::formatFloat(idLayout);
    auto conn = sessao.connection();

    // A resolution given by the caller wins; the station's setting is read only when it is empty.
    std::string r = resolucao;
    if (r.empty()) {
        const std::string estacao = U_KOVRA::RetornaNomeEstacao();
        auto rs =
            sessao.execute("SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM KOVRA_PCP.PARAMETRO_BALANCA "
                           "WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA AND UPPER(ESTACAO) = UPPER(:ESTACAO)",
                           {{"ESTACAO", estacao}});
        if (rs.rows.empty()) {
            // A station without a row falls back to 203 dpi, whereas an existing row must hold a
            // valid value.
            r = "1";
        } else {
            r = texto(rs.rows[0][0]);
            // A station must name one of the three resolutions: anything else would print nothing.
            if (r != "1" && r != "2" && r != "3")
                throw OperatorError("Resolução da impressora Zebra inválida (\"" + r + "\") na estação " + estacao +
                                    ". Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi).");
        }
    } else if (r != "1" && r != "2" && r != "3") {
        throw OperatorError("Resolução da impressora Zebra inválida (\"" + r +
                            "\"). Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi).");
    }

    // A layout whose NOVO_LAYOUT is not 1 is reported as not found, just like an unknown id.
    auto layout = sessao.execute("SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI "
                                 "FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID AND NOVO_LAYOUT = 1",
                                 {{"ID", idLayout}});
    if (layout.rows.empty())
        throw OperatorError("Layout Etiqueta (" + id + ") não localizado. Por favor verifique.");
    const auto& row = layout.rows[0];
    const std::string sql = texto(row[0]);
    if (db::sqlIsBlank(sql))
        throw OperatorError("O campo Comando SQL do Layout Etiqueta (" + id + ") está vazio. Por favor verifique.");
    static const char* dpi[] = {"203 dpi", "300 dpi", "600 dpi"};
    // r is "1", "2" or "3" by now, and row[0] holds the SQL. So "2" gives coluna 1 and reads
    // row[2], the 300 dpi model.
    const std::size_t coluna = static_cast<std::size_t>(r[0] - '1');
    const std::string modelo = texto(row[1 + coluna]);
    if (modelo.find_first_not_of(" \t\r\n") == std::string::npos)
        throw OperatorError(std::string("O campo Código ZPL ") + dpi[coluna] + " do Layout Etiqueta (" + id +
                            ") está vazio. Por favor verifique.");
    // sqlFixa replaces only the query; the ZPL model still comes from the layout.
    const std::string comando = sqlFixa.empty() ? sql : sqlFixa;

    db::Params binds;
    // The SQL decides which parameters are needed: surplus list entries are ignored, a missing one
    // stops the print.
    for (const std::string& nome : db::sqlParamNames(comando)) {
        PParametrosEtiqueta p = lista.GetParam(db::foldName(nome));
        if (!p)
            throw OperatorError("Parâmetro (" + nome + ") informado no SQL do Layout de Etiqueta (" + id +
                                ") não previsto na Rotina de Impressão");
        try {
            binds.emplace_back(nome, comTipo(*p));
        } catch (const std::exception&) {
            throw OperatorError("Atenção Problemas no parâmetro " + nome + " com valor " + texto(p->valor) +
                                " e tipo de dados " + std::to_string(NumeroTipoDados(p->tipoDados)));
        }
    }

    // Layout SQL is data: it runs read-only.
    auto dados = sqlite::executeReadOnly(*conn, comando, binds);
    for (const auto& linha : dados.rows) {
        std::string etiqueta = modelo;
        for (std::size_t c = 0; c < dados.columns.size(); ++c) {
            const std::string& n = dados.columns[c].name;
            const std::string simples = "<<" + n + ">>";
            if (etiqueta.find(simples) != std::string::npos)
                etiqueta = substituiSemCaixa(etiqueta, simples, texto(linha[c]));
            // This form is for columns holding hex digits of UTF-16 little-endian text: "41004200"
            // is printed as "AB".
            const std::string unicode = "<<UNICODE " + n + ">>";
            if (etiqueta.find(unicode) != std::string::npos)
                etiqueta = substituiSemCaixa(etiqueta, unicode, U_KOVRA::ConverteHexUnicode(texto(linha[c])));
        }
        if (etiqueta.find_first_not_of(" \t\r\n") != std::string::npos)
            saida.EnviaTextoImpressora(etiqueta, porta);
        // Runs after the send, so a failed send leaves the date untouched for that row. It uses
        // the alias of the session that read the layout.
        U_KOVRA::AtualizaDataUtilizacaoLayout(sessao.alias(), idLayout);
    }
    return true;
}

namespace {

// Control characters count as blank too. Reading bytes as unsigned makes those of accented UTF-8
// letters count as visible; as negative values they would look blank.
bool emBranco(const std::string& s)
{
    for (unsigned char c : s)
        if (c > ' ')
            return false;
    return true;
}

bool generic(const std::string& porta) { return equalsIgnoreCase(porta, "GENERIC"); }

std::string erroConexao(const std::string& porta)
{
    return "Problemas ao abrir conexão com a porta " + porta + " da impressora !";
}

} // namespace

// Picks the printer by a part of its name and sends the text raw, with no line end added.
void EnviaTextoSpoolRaw(const std::string& nomeImpressora, const std::string& texto)
{
    try {
        const auto spooler = stationSpooler(MapaPortasEstacao());
        const std::string impressora = CurrentPrinter::selectContaining(*spooler, nomeImpressora);
        spoolDocument(*spooler, impressora, kNomeDocumentoSpool, kFormatoRaw, QByteArray::fromStdString(texto));
    } catch (const std::exception&) {
        throw OperatorError(erroConexao(nomeImpressora));
    }
}

void EnviaTextoImpressora(const std::string& texto, const std::string& porta)
{
    if (emBranco(texto))
        return;
    if (generic(porta)) {
        try {
            EnviaTextoSpoolRaw("Generic", texto);
        } catch (const OperatorError&) {
            // Raised again so that the message names the port the caller gave, not the printer
            // name "Generic".
            throw OperatorError(erroConexao(porta));
        }
        return;
    }
    // The closing line break is added only for the two routes below; the raw route has already
    // returned.
    const QByteArray dados = QByteArray::fromStdString(texto + "\r\n");
    try {
        const StationPorts mapa = MapaPortasEstacao();
        // "TSPRN" means the current printer, reached through the spooler in text format; other
        // names are written to as ports through the station's map.
        if (porta == "TSPRN") {
            const auto spooler = stationSpooler(mapa);
            spoolDocument(*spooler, CurrentPrinter::name(*spooler), kNomeDocumentoSpool, kFormatoTexto, dados);
        } else {
            writeToPort(mapa, porta, dados);
        }
    } catch (const std::exception&) {
        throw OperatorError(erroConexao(porta));
    }
}

} // namespace kovra::devices
