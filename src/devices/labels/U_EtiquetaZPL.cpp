/*
 * Prints labels from ZPL templates stored in the database and delivers the text to a port or the
 * spooler. ImprimeEtiquetaZPL settles the resolution, loads the layout, binds the caller's
 * parameters to its SQL, and for each row returned fills the template through PreenchimentoZPL and
 * hands the result to the LabelOutput it was given. The functions at the end do the delivery for a
 * port name and turn device errors into operator messages. Failures are reported by exceptions, so
 * a job that stops at a later row has already sent the earlier labels.
 */
#include "devices/labels/U_EtiquetaZPL.h"

#include "common/RotinasPeriferico.h"
#include "common/U_KOVRA.h"
#include "devices/labels/label_runner.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/db/sql_text.h"
#include "platform/devices/current_printer.h"
#include "platform/devices/port_writer.h"

#include <QByteArray>

#include <string_view>
#include <utility>

namespace kovra::devices {

// Returns the index of the new entry. Entries are held by pointer, so addresses given out by Get
// and GetParam stay valid while the list grows; the list keeps ownership.
int TParametrosEtiquetaList::Add(TParametrosEtiqueta value)
{
    itens_.push_back(std::make_unique<TParametrosEtiqueta>(std::move(value)));
    return Count() - 1;
}

// An index outside the list, negative ones included, throws std::out_of_range.
PParametrosEtiqueta TParametrosEtiquetaList::Get(int index) { return itens_.at(static_cast<std::size_t>(index)).get(); }

// The first entry with a matching name wins when names repeat; a name not found gives nullptr,
// which callers must test.
PParametrosEtiqueta TParametrosEtiquetaList::GetParam(const std::string& paramName)
{
    for (auto& p : itens_)
        if (db::sameName(p->nome, paramName))
            return p.get();
    return nullptr;
}

// ImprimeEtiquetaZPL quotes this number when a parameter cannot be converted. Types without a case
// of their own give 1.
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
        // The cast to an integer drops the fraction: 12.7 bound as Integer goes out as 12.
        if (auto n = v.number())
            return p.tipoDados == db::FieldType::Integer ? db::Value(static_cast<std::int64_t>(*n)) : db::Value(*n);
        if (v.isText()) {
            const auto& t = std::get<std::string>(v.storage());
            // Empty text stands for no value here and is not treated as a bad number.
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

// A layout's template with its marks filled, in one pass over the template's own text: a value
// is never searched for marks, and the layout's own ZPL is copied as it is. Values go to the
// printer as data: inside a field's data (after ^FD or ^FV) a value holding ^ or ~ is written with
// the field's hex escape (^FH, "_5E" and "_7E" with the default indicator), the ^FH added before
// the field's ^FD when the layout did not give one, with an indicator its own text does not use;
// outside a field a value cannot carry a command, so ^ and ~ are left out of it.
class PreenchimentoZPL {
public:
    struct Marca {
        std::string texto; // "<<N>>" or "<<UNICODE N>>", as the column is named
        std::string valor; // what replaces it
    };

    // Works in two steps: divide cuts the template into pieces and settles the escape of each
    // field, then monta joins them. The choice needs the whole field, including the text after a
    // value, so it cannot be made while copying.
    static std::string preenche(const std::string& modelo, const std::vector<Marca>& marcas)
    {
        PreenchimentoZPL p;
        p.divide(modelo, marcas);
        return p.monta();
    }

private:
    struct Campo {
        // Whether the layout itself gave ^FH for this field; its indicator is then kept.
        bool temFH = false;
        char indicador = '_';
        std::string textoProprio; // the field's own text, from the layout
        // Set when at least one value in the field holds ^ or ~.
        bool precisaEscape = false;
    };
    struct Peca {
        std::string texto;
        int campo = -1;         // field whose data holds the piece; -1 outside field data
        bool valor = false;     // a value, not the layout's text
        // Carries no text. It marks the place where monta may insert ^FH, which has to come before
        // the field's ^FD.
        bool abreCampo = false; // marker: the field campo starts here (before its ^FD)
    };
    std::vector<Campo> campos_;
    std::vector<Peca> pecas_;

    static char maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
    static bool controle(char c) { return c == '^' || c == '~'; }

    // Scans the template once. For "^FD<<N>>^FS" with the value "A^B" it yields an opening marker,
    // the literal "^FD" and the value, all in field 0, then "^FS" outside any field.
    void divide(const std::string& t, const std::vector<Marca>& marcas)
    {
        int campoAtual = -1;
        // A ^FH seen in the template waits here for the next ^FD or ^FV and is dropped at ^FS, ^XA
        // or ^XZ.
        bool fhPendente = false;
        char fhIndicador = '_';
        std::string literal;
        auto fechaLiteral = [&] {
            if (!literal.empty())
                pecas_.push_back({std::exchange(literal, {}), campoAtual, false, false});
        };
        const std::size_t n = t.size();
        std::size_t i = 0;
        while (i < n) {
            const char c = t[i];
            if (controle(c)) {
                const std::string comando =
                    i + 2 < n ? std::string{maiuscula(t[i + 1]), maiuscula(t[i + 2])} : std::string();
                // Flushed before campoAtual changes, so the text gathered so far stays with the
                // field it belongs to.
                fechaLiteral();
                if (c == '^' && (comando == "FD" || comando == "FV")) {
                    campos_.push_back({fhPendente, fhIndicador, {}, false});
                    campoAtual = static_cast<int>(campos_.size()) - 1;
                    pecas_.push_back({{}, campoAtual, false, true});
                } else {
                    // Any other command ends the field's data, not just ^FS.
                    campoAtual = -1;
                    if (c == '^' && comando == "FH") {
                        fhPendente = true;
                        // The character right after ^FH is its indicator, unless the template ends
                        // there or another command follows; then the default underscore applies.
                        fhIndicador = (i + 3 < n && !controle(t[i + 3])) ? t[i + 3] : '_';
                    } else if (comando == "FS" || comando == "XA" || comando == "XZ") {
                        fhPendente = false;
                        fhIndicador = '_';
                    }
                }
                literal += c;
                ++i;
                continue;
            }
            if (c == '<' && i + 1 < n && t[i + 1] == '<') {
                bool achou = false;
                for (std::size_t m = 0; m < marcas.size() && !achou; ++m) {
                    const std::size_t len = marcas[m].texto.size();
                    // The length test keeps a mark from matching past the end of the template.
                    // When nothing matches, only one "<" is copied, so in "<<<N>>" the mark is
                    // still found one character further on.
                    if (i + len > n || !db::sameName(std::string_view(t).substr(i, len), marcas[m].texto))
                        continue;
                    fechaLiteral();
                    pecas_.push_back({marcas[m].valor, campoAtual, true, false});
                    // Skips the mark in the template and goes on after it; the inserted value is
                    // never scanned.
                    i += len;
                    achou = true;
                }
                if (achou)
                    continue;
            }
            literal += c;
            ++i;
        }
        fechaLiteral();
        // With all pieces known, collects for each field its own text and whether a value needs
        // escaping. Pieces outside fields and opening markers have no part in this.
        for (const Peca& p : pecas_) {
            if (p.campo < 0 || p.abreCampo)
                continue;
            Campo& k = campos_[static_cast<std::size_t>(p.campo)];
            if (p.valor)
                k.precisaEscape = k.precisaEscape || p.texto.find_first_of("^~") != std::string::npos;
            else
                k.textoProprio += p.texto;
        }
        for (Campo& k : campos_) {
            // Fields with their own ^FH keep its indicator, and fields whose values hold neither ^
            // nor ~ stay without one, so their text is printed unchanged.
            if (k.temFH || !k.precisaEscape)
                continue;
            // An indicator the field's own text does not use, so that text keeps its meaning.
            static const char candidatos[] = "_\\|#`@!$%&*";
            // Zero means that each candidate already occurs in the field's text; monta then drops
            // ^ and ~ from the values instead of escaping them.
            k.indicador = 0;
            for (const char* x = candidatos; *x; ++x)
                if (k.textoProprio.find(*x) == std::string::npos) {
                    k.indicador = *x;
                    break;
                }
        }
    }

    // The indicator is escaped as well, or the printer would read it as the start of a hex code.
    // With the underscore, "A^B" becomes "A_5EB" and "A_B" becomes "A_5FB".
    static std::string escapa(const std::string& v, char indicador)
    {
        static const char hex[] = "0123456789ABCDEF";
        std::string r;
        r.reserve(v.size());
        for (char ch : v) {
            if (controle(ch) || ch == indicador) {
                const auto b = static_cast<unsigned char>(ch);
                r += indicador;
                r += hex[b >> 4];
                r += hex[b & 0x0F];
            } else {
                r += ch;
            }
        }
        return r;
    }
    static std::string semControle(const std::string& v)
    {
        std::string r;
        for (char ch : v)
            if (!controle(ch))
                r += ch;
        return r;
    }

    // Continuing the example in divide, the result is "^FH^FDA_5EB^FS". If the field's own text
    // held an underscore, the backslash would be chosen and written right after ^FH.
    std::string monta() const
    {
        std::string r;
        for (const Peca& p : pecas_) {
            const Campo* k = p.campo >= 0 ? &campos_[static_cast<std::size_t>(p.campo)] : nullptr;
            if (p.abreCampo) {
                if (k && !k->temFH && k->precisaEscape && k->indicador != 0)
                    r += k->indicador == '_' ? std::string("^FH") : std::string("^FH") + k->indicador;
                continue;
            }
            if (!p.valor) {
                r += p.texto;
            } else if (!k) {
                r += semControle(p.texto);
            } else if (k->temFH || (k->precisaEscape && k->indicador != 0)) {
                r += escapa(p.texto, k->indicador);
            } else if (k->precisaEscape) {
                r += semControle(p.texto); // no indicator left free in the field
            } else {
                r += p.texto;
            }
        }
        return r;
    }
};

} // namespace

// Returns true or throws; it has no false result. The layout, its SQL, the template and the
// parameters are all checked before the first label is sent.
bool ImprimeEtiquetaZPL(db::Session& sessao, TParametrosEtiquetaList& lista, const std::string& porta,
                        const std::string& sqlFixa, const std::string& resolucao, double idLayout, LabelOutput& saida)
{
    const std::string id = db::formatFloat(idLayout);
    auto conn = sessao.connection();

    std::string r = resolucao;
    // An empty resolution means that the station's own setting decides; a station without a row
    // there prints with "1".
    if (r.empty()) {
        const std::string estacao = U_KOVRA::RetornaNomeEstacao();
        auto rs =
            sessao.execute("SELECT RESOLUCAO_IMPRESSORA_ZEBRA FROM KOVRA_PCP.PARAMETRO_BALANCA "
                           "WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA AND UPPER(ESTACAO) = UPPER(:ESTACAO)",
                           {{"ESTACAO", estacao}});
        if (rs.rows.empty()) {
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

    auto layout = sessao.execute("SELECT SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI "
                                 "FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID AND NOVO_LAYOUT = 1",
                                 {{"ID", idLayout}});
    if (layout.rows.empty())
        throw OperatorError("Layout Etiqueta (" + id + ") não localizado. Por favor verifique.");
    const auto& row = layout.rows[0];
    const std::string sql = texto(row[0]);
    // The layout must have its own SQL even when sqlFixa replaces it further down.
    if (db::sqlIsBlank(sql))
        throw OperatorError("O campo Comando SQL do Layout Etiqueta (" + id + ") está vazio. Por favor verifique.");
    static const char* dpi[] = {"203 dpi", "300 dpi", "600 dpi"};
    // The resolution was checked above, so r[0] is '1', '2' or '3' and the index stays within 0 to
    // 2. For "2" it is 1, which picks "300 dpi" and row[2], the 300 dpi template.
    const std::size_t coluna = static_cast<std::size_t>(r[0] - '1');
    const std::string modelo = texto(row[1 + coluna]);
    if (modelo.find_first_not_of(" \t\r\n") == std::string::npos)
        throw OperatorError(std::string("O campo Código ZPL ") + dpi[coluna] + " do Layout Etiqueta (" + id +
                            ") está vazio. Por favor verifique.");
    const std::string comando = sqlFixa.empty() ? sql : sqlFixa;

    db::Params binds;
    // The SQL decides which parameters are bound: entries of the list that it does not name are
    // ignored, while a name absent from the list stops the job.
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
    auto dados = db::executeReadOnly(*conn, comando, binds);
    // A layout that finds no data for its label prints nothing: the label failed.
    if (dados.rows.empty())
        throw ZplSemDados("O SQL do Layout Etiqueta (" + id + ") não retornou dados.");
    // The marks the template holds exactly as its columns are named; each is then replaced in any case.
    struct Uso {
        std::size_t coluna;
        bool unicode;
        std::string marca;
    };
    // Only columns whose mark occurs in the template are kept, so the others are not converted to
    // text for each row.
    std::vector<Uso> usos;
    for (std::size_t c = 0; c < dados.columns.size(); ++c) {
        const std::string& n = dados.columns[c].name;
        for (bool unicode : {false, true}) {
            std::string marca = unicode ? "<<UNICODE " + n + ">>" : "<<" + n + ">>";
            if (modelo.find(marca) != std::string::npos)
                usos.push_back({c, unicode, std::move(marca)});
        }
    }
    // One label per row, sent as soon as it is filled.
    for (const auto& linha : dados.rows) {
        std::vector<PreenchimentoZPL::Marca> marcas;
        for (const Uso& u : usos) {
            const std::string v = texto(linha[u.coluna]);
            marcas.push_back({u.marca, u.unicode ? U_KOVRA::ConverteHexUnicode(v) : v});
        }
        const std::string etiqueta = PreenchimentoZPL::preenche(modelo, marcas);
        // A row whose filled template is blank sends nothing, but the layout's date of use is
        // still updated below.
        if (etiqueta.find_first_not_of(" \t\r\n") != std::string::npos)
            saida.EnviaTextoImpressora(etiqueta, porta);
        U_KOVRA::AtualizaDataUtilizacaoLayout(sessao.alias(), idLayout);
    }
    return true;
}

namespace {

bool emBranco(const std::string& s)
{
    // Read as unsigned so that bytes above 127, such as those of accented letters, count as text
    // and not as blanks.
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

// Sends the text as it is, with no line end added. Whatever goes wrong, from the port map to the
// spooler, comes out as one connection error naming the requested printer.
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

// Blank text is dropped before any device is touched. GENERIC, in any case, goes raw to the
// spooler; TSPRN becomes a text document on the current printer; any other name is written to as a
// port.
void EnviaTextoImpressora(const std::string& texto, const std::string& porta)
{
    if (emBranco(texto))
        return;
    if (generic(porta)) {
        try {
            EnviaTextoSpoolRaw("Generic", texto);
        } catch (const OperatorError&) {
            // Replaces the inner message, which names "Generic", with one naming the port as the
            // caller gave it.
            throw OperatorError(erroConexao(porta));
        }
        return;
    }
    // The port and the text document get a closing line end, which the raw route above does not
    // add.
    const QByteArray dados = QByteArray::fromStdString(texto + "\r\n");
    try {
        const StationPorts mapa = MapaPortasEstacao();
        if (porta == "TSPRN") {
            const auto spooler = stationSpooler(mapa);
            spoolDocument(*spooler, CurrentPrinter::name(*spooler), kNomeDocumentoSpool, kFormatoTexto, dados);
        } else {
            writeToPort(mapa, porta, dados);
        }
    } catch (const PortError& e) {
        // A port that was opened and then took no data (or refused it) says so.
        if (e.stage() != PortError::Stage::Open)
            throw OperatorError("Problemas ao enviar dados para a impressora !");
        throw OperatorError(erroConexao(porta));
    } catch (const std::exception&) {
        throw OperatorError(erroConexao(porta));
    }
}

} // namespace kovra::devices
