#pragma once
// Free database and workstation routines used throughout the library: current user, company and
// server time, a generic key lookup, system settings, sequences, the IN-list table
// KOVRA.CLAUSULA_IN, the workstation name, small text routines, the label-read log and the hook of
// the ERP integration. Each routine that touches the database builds its own query on the
// "Data_Base" alias (or the alias it is given), runs it and frees it; none keeps state.
//
// Values always travel as bind parameters. Where a routine takes a table, column, sequence or
// procedure name, the name must be a plain identifier (optionally schema-qualified); anything else
// is refused before a statement is built.
#include "platform/db/query.h"
#include "platform/db/value.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class QImage;

namespace kovra::U_KOVRA {

using db::Value;

// Resources of the ERP integration, in this order (the resource name is the value's name
// without the leading "ri").
enum class TRecursoIntegracaoProtheus {
    riGRUPO,
    riFAMILIA,
    riPRODUTO,
    riRECEBIMENTOANIMAIS,
    riACERTOPECUARISTA,
    riABATE,
    riQUARTEIO,
    riDESOSSA,
    riRECLASSIFICACAO,
    riREPROCESSO,
    riINVENTARIO,
    riROMANEIOEXPEDICAO,
    riDEVOLUCAOFISICA,
    riRECEPCAOPRODUTO
};
std::string NomeRecursoIntegracao(TRecursoIntegracaoProtheus recurso); // "RECEPCAOPRODUTO"

// Processes whose label reads are logged; the log stores the value's name.
enum class TLogEtiquetaProcesso { EXPEDICAO, RECEPCAO, DEVOLUCAO };
std::string NomeProcesso(TLogEtiquetaProcesso processo);

// The library's main session alias.
using db::kDataBase;

// Hex digit pairs read as UTF-16 little-endian text; the result is UTF-8. An odd trailing digit is
// ignored; a character that is no hex digit raises OperatorError.
std::string ConverteHexUnicode(const std::string& hex);

// "<Todas>" for codigoEmpresa <= 0 (no query); otherwise the company's name in upper case, empty
// when there is no such company.
std::string RetornaNomeEmpresa(double codigoEmpresa);

// The current company's logo, or null when there is none or it cannot be read.
std::unique_ptr<QImage> RetornaLogotipoEmpresa();

// The database user of the session.
std::string RetornaUsuario();

// Generic one-key lookup: the first column of "SELECT campo FROM tabela WHERE chave = :1"
// [AND (condicao)], Null when there is no row. tabela and chave must be identifiers, campo an
// identifier or MIN, MAX, SUM or COUNT of one ("min(DATA_ABATE)").
// condicao is fixed program text; values it needs go in condicaoParams as named binds
// (e.g. "CODIGO_EMPRESA = :CODIGO_EMPRESA" with {{"CODIGO_EMPRESA", 1}}).
Value RetornaCampo(const std::string& tabela, const std::string& campo, const std::string& chave,
                   const std::string& condicao, const Value& valor, const db::Params& condicaoParams = {});

// One column of the single row of KOVRA.CONFIG_KOVRA (Null when the table has no row). The
// column must be an identifier; an unknown column fails with the database's error.
Value RetornaConfiguracao(const std::string& coluna);

// The session's current company (KOVRA.PKG_KOVRA.Get_Empresa).
Value RetornaEmpresa();

// SubstituiTexto applied to every line of the query's statement.
void SubstituiTextoSQL(db::Query& query, const std::string& antigo, const std::string& novo);

// Next value of the named sequence (name trimmed); any failure raises
// OperatorError("Sequence <name> não existe!").
double ProximoSequencial(const std::string& nomeSequence);

// The database server's clock.
db::DateTime RetornaDataHoraServidor();

// Whether the current record of the query really changed (old and new values compared).
bool RegistroAlterado(const db::Query* query);

// IN-list table KOVRA.CLAUSULA_IN. A writer clears its key, then inserts one row per member;
// numbers go to NUMERO, date-times to DATA, texts to CARACTER. Nothing here commits.
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const Value& valor); // NULL or blob: OperatorError("Tipo de dado inválido!")
template <class T>
requires std::same_as < std::remove_cvref_t<T>,
bool > void InsereClausulaIn(int, T) // a flag is no list member
{
    throw OperatorError("Tipo de dado inválido!");
}

// Every occurrence of antigo replaced by novo, left to right, case-sensitive; the replaced text is
// not scanned again; an empty antigo changes nothing.
std::string SubstituiTexto(const std::string& texto, const std::string& antigo, const std::string& novo);

// The lines of texto, each trimmed and followed by one blank, joined; the whole trimmed.
std::string JuntaLinhas(const std::string& texto);

// The workstation's name in upper case: the remote-desktop client's name (environment variable
// "ClientName") when it is usable, otherwise this computer's name (at most 15 characters).
std::string RetornaNomeEstacao();
std::string RetornaNomeEstacao(const std::optional<std::string>& clientName, const std::string& computerName);

// Marks a label layout as used now (kovra_ven.pkg_layout_exp.setar_data_utilizacao) on the session
// of the given alias.
void AtualizaDataUtilizacaoLayout(const std::string& databaseName, double idLayoutExp);

// The entity's "ativa" flag, 0 when there is no such entity.
int RetornaEntidadeAtiva(double idEntidade);

// Whether an ERP integration with an address is configured.
bool IntegracaoProtheusConfigurada();

// Runs the ERP procedure configured for the resource with the key and the operation letter
// (0 "I", 1 "U", 2 "D"), and the complement for reclassifications. Only a procedure that the
// database engine knows is run; the arguments are bound. A missing resource or a failing call is
// shown to the operator (information) and gives false.
bool ExecutaIntegracaoProtheus(TRecursoIntegracaoProtheus recurso, const std::string& chave, int operacao,
                               const std::string& complemento);

// The connection parameters that the host left in kovra.kovra_session ("*BDE*" rows, in n_value
// order), as "NAME=value" lines with every "*BDE*" taken out of the name; the rows are deleted in
// the same session. Nothing is committed.
std::vector<std::string> LeParametrosSessao();

// seVerdadeiro when condicao converts to true (non-zero number, "True"/"1" text), else seFalso.
Value IIf(const Value& condicao, const Value& seVerdadeiro, const Value& seFalso);

// Whether a resource nomeRecurso (any case) belongs to an integration whose name contains nomeApi
// (any case) and whose address is set.
bool RecursoIntegracaoHabilitado(const std::string& nomeApi, const std::string& nomeRecurso);

// Logs one label read in kovra.log_leitura_etiqueta. The row is committed at once when no
// transaction is open; inside a caller's transaction it commits with the caller's work.
void GravaLogLeituraEtiqueta(const std::string& chave, const std::string& codbar, const std::string& terminal,
                             TLogEtiquetaProcesso processo);

// True when name is a plain identifier, optionally schema-qualified ("KOVRA_VEN.PEDIDO").
bool nomeValido(const std::string& name);

} // namespace kovra::U_KOVRA
