/*
 * Serves the rest of the system with small stateless helpers: lookups and writes against the
 * Oracle schemas, text conversion, the station name and calls to the Protheus integration. Most
 * database routines build their own db::Query on kDataBase, bind values as parameters and return
 * an empty or zero result when no row is found. Names that cannot be bound go through a syntax
 * check before they are joined to the SQL. The IN-list pair and the session parameters keep their
 * state in tables, so there the order of calls matters. Errors travel as OperatorError or
 * DatabaseError unless a routine turns them into a message or a null result.
 */
#include "common/U_KOVRA.h"

#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"

#include <QImage>
#include <QString>
#include <QSysInfo>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace kovra::U_KOVRA {

namespace {

using text::trim;
using text::upper;

// Text of a value in the Brazilian formats the system uses.
std::string texto(const Value& v)
{
    const auto& s = v.storage();
    if (std::holds_alternative<std::monostate>(s))
        return {};
    if (auto* i = std::get_if<std::int64_t>(&s))
        return std::to_string(*i);
    if (auto* d = std::get_if<double>(&s)) {
        // Whole numbers lose their decimal part and others take a comma: 1500.0 gives "1500", 2.75
        // gives "2,75". The 1e15 limit keeps the cast well inside int64 and in the range where a
        // double holds integers exactly; from there on the 15-digit form applies.
        if (std::floor(*d) == *d && std::fabs(*d) < 1e15)
            return std::to_string(static_cast<std::int64_t>(*d));
        std::string t = QString::number(*d, 'g', 15).toStdString();
        for (auto& c : t)
            if (c == '.')
                c = ',';
        return t;
    }
    if (auto* t = std::get_if<std::string>(&s))
        return *t;
    // The bytes pass through unchanged, zeros included; RetornaLogotipoEmpresa depends on this to
    // decode the image.
    if (auto* b = std::get_if<db::Blob>(&s))
        return b->bytes;
    return {};
}

// Whether the engine runs a procedure of this name (the plant's routines as the engine knows
// them); nothing else may be called by a name read from the database.
bool procedimentoRegistrado(const std::string& nome)
{
    return db::Session::byAlias(kDataBase)->connection()->hasProcedure(nome);
}

} // namespace

bool nomeValido(const std::string& name)
{
    // One optional dot allows an owner: "KOVRA.SQ_X" passes, "A.B.C" and anything with a space,
    // quote or leading digit fails. The length is tested first, so the expression never runs over
    // a long text.
    static const std::regex ident(R"(^[A-Za-z][A-Za-z0-9_$#]*(\.[A-Za-z][A-Za-z0-9_$#]*)?$)");
    return name.size() <= 128 && std::regex_match(name, ident);
}

std::string NomeRecursoIntegracao(TRecursoIntegracaoProtheus recurso)
{
    // Indexed by the numeric value of the enum, so the order here must follow its declaration, and
    // a new resource needs its entry in the same position.
    static const char* const names[] = {
        "riGRUPO",      "riFAMILIA",           "riPRODUTO",         "riRECEBIMENTOANIMAIS", "riACERTOPECUARISTA",
        "riABATE",      "riQUARTEIO",          "riDESOSSA",         "riRECLASSIFICACAO",    "riREPROCESSO",
        "riINVENTARIO", "riROMANEIOEXPEDICAO", "riDEVOLUCAOFISICA", "riRECEPCAOPRODUTO"};
    // Drops the "ri" prefix: "riABATE" becomes "ABATE", the text that ExecutaIntegracaoProtheus
    // compares with NOME_RECURSO.
    return std::string(names[static_cast<int>(recurso)]).substr(2);
}

std::string NomeProcesso(TLogEtiquetaProcesso processo)
{
    // There is no default label, so a compiler that checks switches can point out an enumerator
    // without a case. A value outside the three gives an empty text.
    switch (processo) {
    case TLogEtiquetaProcesso::EXPEDICAO:
        return "EXPEDICAO";
    case TLogEtiquetaProcesso::RECEPCAO:
        return "RECEPCAO";
    case TLogEtiquetaProcesso::DEVOLUCAO:
        return "DEVOLUCAO";
    }
    return {};
}

// Reads the digits as UTF-16 code units with the low byte first, four digits to a unit: "41004200"
// gives 0x0041 and 0x0042, that is "AB". The result is UTF-8.
std::string ConverteHexUnicode(const std::string& hex)
{
    auto digit = [&hex](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw OperatorError("Texto hexadecimal inválido: " + hex);
    };
    std::u16string units;
    const size_t bytes = hex.size() / 2;
    // Only whole units are converted: "410042" holds three bytes, so the loop stops after the
    // first unit and returns "A". The leftover digits are not checked either.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        unsigned lo = static_cast<unsigned>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
        unsigned hi = static_cast<unsigned>(digit(hex[2 * i + 2]) * 16 + digit(hex[2 * i + 3]));
        units.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
}

std::string RetornaNomeEmpresa(double codigoEmpresa)
{
    // Zero or a negative code stands for all companies and needs no query; a positive code without
    // a row gives an empty text instead.
    if (codigoEmpresa <= 0)
        return "<Todas>";
    db::Query q(kDataBase);
    q.setSql({"select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q.paramByName("empresa").setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty())
        return {};
    return upper(q.fieldByName("NOME").asString());
}

// The caller owns the image. A missing row, a null logo, bytes that QImage cannot read and a
// database error all end in nullptr, so a report can go on without the logo but cannot tell the
// cause.
std::unique_ptr<QImage> RetornaLogotipoEmpresa()
{
    try {
        db::Query q(kDataBase);
        q.setSql({"SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA"});
        q.open();
        if (q.isEmpty() || q.fieldByName("LOGOTIPO").isNull())
            return nullptr;
        Value v = q.fieldByName("LOGOTIPO").value();
        std::string bytes = texto(v);
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
            return nullptr;
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string RetornaUsuario()
{
    db::Query q(kDataBase);
    q.setSql({"select user \"USER\" from dual"});
    q.open();
    return q.fieldByName("USER").asString();
}

namespace {

// A column as RetornaCampo takes it: a name, or MIN, MAX, SUM or COUNT of one name.
bool campoValido(const std::string& campo)
{
    // The dots inside the parentheses are matched loosely, which is why campoValido passes the
    // captured name to nomeValido again: "SUM(PESO)" is accepted, "SUM(A.B.C)" and "COUNT(*)" are
    // not.
    static const std::regex aggregate(R"(^\s*(MIN|MAX|SUM|COUNT)\s*\(\s*([A-Za-z][A-Za-z0-9_$#.]*)\s*\)\s*$)",
                                      std::regex::icase);
    std::smatch m;
    return nomeValido(campo) || (std::regex_match(campo, m, aggregate) && nomeValido(m[2].str()));
}

} // namespace

// Returns the first column of the first row. No row and a null column both come back as an empty
// Value. Unlike the three names, condicao is taken as SQL text without a check, so its values
// belong in condicaoParams.
Value RetornaCampo(const std::string& tabela, const std::string& campo, const std::string& chave,
                   const std::string& condicao, const Value& valor, const db::Params& condicaoParams)
{
    for (const auto* n : {&tabela, &campo, &chave})
        if (n == &campo ? !campoValido(*n) : !nomeValido(*n))
            throw DatabaseError("RetornaCampo: invalid name \"" + *n + "\"");
    db::Query q(kDataBase);
    std::vector<std::string> sql{"SELECT " + campo + " FROM " + tabela + " WHERE " + chave + " = :1"};
    // The parentheses keep an OR inside condicao from widening the search: with "A = 1 OR B = 2"
    // the key filter still applies to both sides.
    if (!condicao.empty())
        sql.push_back("AND (" + condicao + ")");
    q.setSql(sql);
    // The key keeps its own type (a number stays a number), so a fractional key does not depend
    // on the decimal separator of a text form; the engine compares it with the column as Oracle would.
    q.paramByName("1").value = valor;
    // These are bound after the key, so the name "1" is reserved; a condition parameter called
    // that would replace the key value.
    for (const auto& [name, value] : condicaoParams)
        q.paramByName(name).value = value;
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

Value RetornaConfiguracao(const std::string& coluna)
{
    // A dotted name passes nomeValido but is refused here, because the same text is used below to
    // find the field in the result.
    if (!nomeValido(coluna) || coluna.find('.') != std::string::npos)
        throw DatabaseError("RetornaConfiguracao: invalid column \"" + coluna + "\"");
    db::Query q(kDataBase);
    q.setSql({"SELECT " + coluna + " FROM KOVRA.CONFIG_KOVRA"});
    q.open();
    if (q.isEmpty())
        return {};
    return q.fieldByName(coluna).value();
}

Value RetornaEmpresa()
{
    db::Query q(kDataBase);
    q.setSql({"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual"});
    q.open();
    auto& f = q.fieldByName("EMPRESA");
    if (f.isNull())
        return {};
    return Value(f.asInteger());
}

// Works line by line, so an old text that spans two lines of the statement is not found. The
// changed copy is set back in one go.
void SubstituiTextoSQL(db::Query& query, const std::string& antigo, const std::string& novo)
{
    auto lines = query.sql();
    for (auto& l : lines)
        l = SubstituiTexto(l, antigo, novo);
    query.setSql(lines);
}

// Each successful call draws a new number from the sequence, so call it once for each record and
// keep the result.
double ProximoSequencial(const std::string& nomeSequence)
{
    const std::string nome = trim(nomeSequence);
    const std::string erro = "Sequence " + nome + " não existe!";
    if (!nomeValido(nome))
        throw OperatorError(erro);
    try {
        db::Query q(kDataBase);
        q.setSql({"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"});
        q.open();
        if (q.isEmpty())
            throw OperatorError(erro);
        return q.fieldByName("SEQUENCIAL").asFloat();
    } catch (const OperatorError&) {
        throw;
    } catch (const std::exception&) {
        throw OperatorError(erro);
    }
}

db::DateTime RetornaDataHoraServidor()
{
    db::Query q(kDataBase);
    q.setSql({"SELECT SYSDATE \"Data\" FROM DUAL"});
    q.open();
    return q.fieldByName("Data").asDateTime();
}

bool RegistroAlterado(const db::Query* query)
{
    // No dataset, a closed one and an empty one all count as unchanged.
    if (!query || !query->active() || query->isEmpty())
        return false;
    const auto state = query->state();
    for (const auto& f : query->fields()) {
        const bool blob = f->dataType() == db::FieldType::Blob || f->dataType() == db::FieldType::Memo;
        if (blob) {
            // A blob counts as changed whenever its content differs from what was fetched.
            if (f->value() != f->oldValue())
                return true;
            continue;
        }
        // Comparing the text forms treats an integer 5 and a float 5.0 as equal, and likewise null
        // and an empty string.
        if (state == db::DataSetState::Edit && texto(f->value()) != texto(f->oldValue()))
            return true;
        // An inserted record has nothing fetched to compare with, so one non-null field is enough,
        // whoever filled it in.
        if (state == db::DataSetState::Insert && !f->isNull())
            return true;
    }
    return false;
}

// Rows under the same key pile up with each InsereClausulaIn, so clear the key before filling it
// again or the old members stay in the list.
void LimpaClausulaIn(int chave)
{
    db::Query q(kDataBase);
    q.setSql({"DELETE KOVRA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q.paramByName("Chave").setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(int chave, const Value& valor)
{
    // The text also closes the column list. For the integer 7 the statement reads "( CHAVE ,
    // NUMERO ) VALUES ( :CHAVE , :DADOS )". Any other kind of value throws before anything is
    // written.
    std::string coluna;
    if (valor.isInteger() || valor.isFloat())
        coluna = "NUMERO ) ";
    else if (valor.isDateTime())
        coluna = "DATA )";
    else if (valor.isText())
        coluna = "CARACTER ) ";
    else
        throw OperatorError("Tipo de dado inválido!");
    db::Query q(kDataBase);
    q.setSql({"INSERT INTO KOVRA.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"});
    q.paramByName("CHAVE").setAsInteger(chave);
    // The member keeps its own type on the way in (a number stays a number, a date a date), so the
    // column holds exactly what the caller gave whatever the number and date formats.
    auto& dados = q.paramByName("DADOS");
    // These tests must cover the same kinds as the choice of column above; the last branch relies
    // on text being the only kind left, and std::get throws on a mismatch.
    if (valor.isInteger())
        dados.setAsInteger(std::get<std::int64_t>(valor.storage()));
    else if (valor.isFloat())
        dados.setAsFloat(std::get<double>(valor.storage()));
    else if (valor.isDateTime())
        dados.setAsDateTime(std::get<db::DateTime>(valor.storage()));
    else
        dados.setAsString(std::get<std::string>(valor.storage()));
    q.execSql();
}

std::string SubstituiTexto(const std::string& texto, const std::string& antigo, const std::string& novo)
{
    // An empty search text would be found at every position without moving forward, and the loop
    // would not end.
    if (antigo.empty())
        return texto;
    std::string out;
    out.reserve(texto.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = texto.find(antigo, pos);
        if (hit == std::string::npos)
            break;
        out.append(texto, pos, hit - pos);
        out += novo;
        // The search goes on after the replaced part and never looks at inserted text, so
        // replacing "a" with "aa" ends. Matches do not overlap: "aaa" with "aa" replaced by "b"
        // gives "ba".
        pos = hit + antigo.size();
    }
    out.append(texto, pos, std::string::npos);
    return out;
}

// Each line is trimmed and followed by one space. "A\r\n B \nC" gives "A B C", while a blank line
// in between leaves one more space.
std::string JuntaLinhas(const std::string& texto)
{
    std::string out;
    size_t pos = 0;
    // The position may equal the size after a final line break; that pass is what the check below
    // recognises and ends.
    while (pos <= texto.size()) {
        size_t end = texto.find_first_of("\r\n", pos);
        std::string line = texto.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (end == std::string::npos && line.empty() && pos == texto.size() && pos != 0)
            break; // a final line break opens no further line
        out += trim(line) + " ";
        if (end == std::string::npos)
            break;
        // A CR followed by LF counts as one break and skips two characters; either one alone skips
        // one.
        pos = end + ((texto[end] == '\r' && end + 1 < texto.size() && texto[end + 1] == '\n') ? 2 : 1);
    }
    return trim(out);
}

std::string RetornaNomeEstacao(const std::optional<std::string>& clientName, const std::string& computerName)
{
    std::string nome = clientName.value_or("");
    const std::string t = trim(nome);
    // The length is counted in characters, not UTF-8 bytes: "AÇÃ" has three characters in five
    // bytes and is too short. The comparisons with "Console" and "MS Sans Serif" are
    // case-sensitive.
    const bool inutil = t.empty() || t == "Console" || t == "MS Sans Serif" || QString::fromStdString(t).size() < 4 ||
                        nome.find('?') != std::string::npos || nome.find("ÿ") != std::string::npos;
    if (inutil)
        nome = QString::fromStdString(computerName).left(15).toStdString();
    return upper(nome);
}

std::string RetornaNomeEstacao()
{
    std::optional<std::string> client;
    // getenv returns null when the variable is not set, and a std::string must not be built from
    // null; client then stays empty and the machine name is used.
    if (const char* v = std::getenv("ClientName"))
        client = v;
    return RetornaNomeEstacao(client, QSysInfo::machineHostName().toStdString());
}

void AtualizaDataUtilizacaoLayout(const std::string& databaseName, double idLayoutExp)
{
    // Runs on the database the caller names, not on kDataBase. The parameter is written in lower
    // case in the block and in upper case below, so the lookup has to ignore case.
    db::Query q(databaseName);
    q.setSql({" begin ", "   kovra_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); ", " end; "});
    q.paramByName("ID_LAYOUT_EXP").setAsFloat(idLayoutExp);
    q.execSql();
}

int RetornaEntidadeAtiva(double idEntidade)
{
    db::Query q(kDataBase);
    q.setSql({" select ativa ", "   from kovra_ven.entidade ", "  where id_entidade = :id_entidade "});
    q.paramByName("id_entidade").setAsFloat(idEntidade);
    q.open();
    // An unknown entity gives 0, so a caller cannot tell it from one whose column holds 0.
    if (q.isEmpty())
        return 0;
    return static_cast<int>(q.fieldByName("ativa").asInteger());
}

bool IntegracaoProtheusConfigurada()
{
    db::Query q(kDataBase);
    q.setSql({" SELECT COUNT(*) QTD ", "   FROM KOVRA_MAT.INTEGRACAO_API I ",
              "  WHERE UPPER(I.NOME) LIKE '%PROTHEUS%' ", "    AND I.URL IS NOT NULL "});
    // Fixes the type of the count before the query opens. COUNT returns one row even when nothing
    // matches, so no check for an empty result is needed.
    q.defineField("QTD", db::FieldType::Integer);
    q.open();
    return q.fieldByName("QTD").asInteger() > 0;
}

// Finds the procedure set up for the resource, checks its name and runs it. The lookup is outside
// the try, so its database errors reach the caller; from the try on, standard exceptions other
// than SilentAbort are shown to the operator and give false.
bool ExecutaIntegracaoProtheus(TRecursoIntegracaoProtheus recurso, const std::string& chave, int operacao,
                               const std::string& complemento)
{
    const std::string nomeRecurso = NomeRecursoIntegracao(recurso);
    std::string procedimento;
    {
        db::Query q(kDataBase);
        q.setSql({" SELECT IR.STORED_PROCEDURE ",
                  "   FROM KOVRA_MAT.INTEGRACAO_RECURSO IR, KOVRA_MAT.INTEGRACAO_API IA ",
                  "  WHERE IR.NOME_RECURSO = :NOME_RECURSO ", "    AND IR.ID_INTEGRACAO_API = IA.ID_INTEGRACAO_API ",
                  "    AND UPPER(IA.NOME) LIKE '%PROTHEUS%' ", "    AND IA.URL IS NOT NULL "});
        q.paramByName("NOME_RECURSO").setAsString(nomeRecurso);
        q.open();
        if (q.isEmpty()) {
            ui::showInformation("Recurso (" + nomeRecurso +
                                ") não lozalizado no Console de Integração. Por favor verifique.");
            return false;
        }
        procedimento = trim(q.fieldByName("STORED_PROCEDURE").asString());
    }
    static const char* const letras[] = {"I", "U", "D"};
    // Checked before letras is indexed: 0 sends "I", 1 sends "U" and 2 sends "D".
    if (operacao < 0 || operacao > 2) {
        ui::showInformation("Operação de integração inválida: " + std::to_string(operacao));
        return false;
    }
    try {
        // The procedure name comes from the integration tables: it must be a plain name that the
        // engine knows before it goes into the block; the arguments are bound.
        static const std::regex nomeProc(R"(^[A-Za-z][A-Za-z0-9_$#]*(\.[A-Za-z][A-Za-z0-9_$#]*){0,2}$)");
        // Up to two dots are allowed, one more than in nomeValido, so a procedure inside a package
        // can carry its owner as well.
        if (procedimento.size() > 128 || !std::regex_match(procedimento, nomeProc))
            throw DatabaseError("Procedimento de integração inválido: \"" + procedimento + "\"");
        if (!procedimentoRegistrado(procedimento))
            throw DatabaseError("Procedimento de integração desconhecido: " + procedimento);
        db::Query q(kDataBase);
        const bool reclassificacao = recurso == TRecursoIntegracaoProtheus::riRECLASSIFICACAO;
        q.setSql({" BEGIN ", "   " + procedimento + "(",
                  reclassificacao ? ":CHAVE,:OPERACAO,:COMPLEMENTO);" : ":CHAVE,:OPERACAO);", "END;"});
        q.paramByName("CHAVE").setAsString(chave);
        q.paramByName("OPERACAO").setAsString(letras[operacao]);
        // The third parameter exists in the block only for riRECLASSIFICACAO, so the same flag
        // decides whether it is bound. For other resources complemento is ignored.
        if (reclassificacao)
            q.paramByName("COMPLEMENTO").setAsString(complemento);
        q.execSql();
        return true;
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ui::showInformation(e.what());
        return false;
    }
}

// Reading consumes the parameters: the rows are deleted once they are collected, so a second call
// finds only what was stored in between. In LIKE the asterisks are plain characters and only the
// percent sign is a wildcard. A row "*BDE*X" with the value 5 becomes "X=5".
std::vector<std::string> LeParametrosSessao()
{
    std::vector<std::string> lines;
    db::Query q(kDataBase);
    q.setSql({"select * from kovra.kovra_session where name like '*BDE*%' order by n_value"});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        std::string name = SubstituiTexto(q.fieldByName("name").asString(), "*BDE*", "");
        lines.push_back(name + "=" + q.fieldByName("c_value").asString());
    }
    q.close();
    db::Query del(kDataBase);
    del.setSql({"delete kovra.kovra_session where name like '*BDE*%'"});
    del.execSql();
    return lines;
}

// Both results are evaluated before the call, unlike with the ?: operator, so neither may depend
// on the condition to be valid.
Value IIf(const Value& condicao, const Value& seVerdadeiro, const Value& seFalso)
{
    bool verdade = false;
    const auto& s = condicao.storage();
    if (auto* i = std::get_if<std::int64_t>(&s))
        verdade = *i != 0;
    else if (auto* d = std::get_if<double>(&s))
        verdade = *d != 0.0;
    else if (auto* t = std::get_if<std::string>(&s)) {
        const std::string u = upper(trim(*t));
        if (u == "TRUE")
            verdade = true;
        else if (u == "FALSE" || u.empty())
            verdade = false;
        else {
            bool ok = false;
            // A decimal comma is accepted: "0,5" is true and "0,00" is false. Text that is not a
            // number, such as "S", throws, and so does "1.234,5", which turns into "1.234.5".
            double n = QString::fromStdString(u).replace(',', '.').toDouble(&ok);
            if (!ok)
                throw OperatorError("Não é possível converter \"" + *t + "\" em um valor lógico");
            verdade = n != 0.0;
        }
    } else if (condicao.isNull())
        verdade = false;
    else
        throw OperatorError("Não é possível converter o valor em um valor lógico");
    return verdade ? seVerdadeiro : seFalso;
}

// The resource name must match in full, the API name only in part, both regardless of case:
// "protheus" finds an API called "API PROTHEUS". An API without a URL does not count.
bool RecursoIntegracaoHabilitado(const std::string& nomeApi, const std::string& nomeRecurso)
{
    db::Query q(kDataBase);
    q.setSql({" SELECT COUNT(*) QTD ", "   FROM KOVRA_MAT.INTEGRACAO_RECURSO IR ",
              "   JOIN KOVRA_MAT.INTEGRACAO_API IA ON IA.ID_INTEGRACAO_API = IR.ID_INTEGRACAO_API ",
              "  WHERE UPPER(IR.NOME_RECURSO) = UPPER(:NOME_RECURSO) ",
              "    AND INSTR(UPPER(IA.NOME), UPPER(:NOME_API)) > 0 ", "    AND IA.URL IS NOT NULL "});
    q.paramByName("NOME_RECURSO").setAsString(nomeRecurso);
    q.paramByName("NOME_API").setAsString(nomeApi);
    q.defineField("QTD", db::FieldType::Integer);
    q.open();
    return q.fieldByName("QTD").asInteger() > 0;
}

void GravaLogLeituraEtiqueta(const std::string& chave, const std::string& codbar, const std::string& terminal,
                             TLogEtiquetaProcesso processo)
{
    auto session = db::Session::byAlias(kDataBase);
    auto tx = session->startTransaction(); // a savepoint inside a caller's transaction
    // Built on the same session as the transaction, so that the insert falls inside it.
    db::Query q(session);
    q.setSql(
        {" insert into kovra.log_leitura_etiqueta ",
         "   (id_log_leitura_etiqueta, usuario, data, terminal, codbar, chave, processo) ", " values ",
         "   (kovra.sq_log_leitura_etiqueta.nextval, trim(user), sysdate, :terminal, :codbar, :chave, :processo) "});
    q.paramByName("terminal").setAsString(terminal);
    q.paramByName("codbar").setAsString(codbar);
    q.paramByName("chave").setAsString(chave);
    q.paramByName("processo").setAsString(NomeProcesso(processo));
    q.execSql();
    // Reached only when the insert succeeded; an exception from execSql leaves the routine before
    // the commit.
    tx.commit();
}

} // namespace kovra::U_KOVRA
