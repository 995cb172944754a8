// Rendering one label: the layout lookup, the ZPL path, and fixed-width layouts built as one
// SELECT over the layout's data statement, written to a work file and sent to the printer.
#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_runner.h"

#include "common/Rotinas.h"
#include "common/U_KOVRA.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/db/sql_text.h"
#include "platform/text/text.h"
#include "platform/textprint/textreport.h"

#include <QTemporaryFile>

#include <cmath>
#include <functional>

namespace kovra::devices {

using db::FieldType;
using db::Value;

namespace {

bool blank(const std::string& s) { return text::trimView(s).empty(); }

// Makes an SQL text literal, doubling inner quotes so that the content cannot end it early: D'AGUA
// becomes 'D''AGUA'.
std::string quoted(const std::string& s)
{
    std::string r = "'";
    for (char c : s) {
        r += c;
        if (c == '\'')
            r += '\'';
    }
    return r + "'";
}

// The parameters a label statement may declare, in the order they are listed, with where their
// values come from and which kind of layout knows them.
struct Parametro {
    // Compared with the folded form of the name the statement declares, so it must be written here
    // in that same form.
    const char* nome;
    FieldType tipo;
    bool fixo;       // known to fixed-width layouts
    bool zpl;        // known to ZPL layouts
    bool soInterna;  // ZPL internal labels only
    bool naoInterna; // ZPL: not for internal labels
};

// EMPRESA is listed twice: as a number for fixed-width layouts and ordinary ZPL labels, and as
// text for internal ones. The flags keep both from applying to one label, and the numeric entry
// must stay first because ParametrosFixos stops at the first fixed entry that matches.
constexpr Parametro kParametros[] = {
    {"ID_LOTE_ENTRADA", FieldType::Float, true, true, false, false},
    {"NUMERO_CAIXA", FieldType::String, true, true, false, false},
    {"ID_IDIOMA", FieldType::Float, true, true, false, false},
    {"MAQUINA", FieldType::String, true, true, false, false},
    {"DATA_IMPRESSA", FieldType::DateTime, true, true, false, false},
    {"DATA_PRODUCAO", FieldType::DateTime, true, true, false, false},
    {"DATA", FieldType::DateTime, false, true, false, false},
    {"PESO", FieldType::Float, true, true, false, false},
    {"NUMERO_LOTE", FieldType::Float, true, true, false, false},
    {"DATA_VALIDADE", FieldType::DateTime, true, true, false, false},
    {"QUANTIDADE", FieldType::Float, true, true, false, false},
    {"CODIGO_PRODUTO", FieldType::String, true, true, false, false},
    {"TARA_CAIXA", FieldType::Float, true, true, false, false},
    {"TARA_EMBALAGEM", FieldType::Float, true, true, false, false},
    {"PESO_BRUTO", FieldType::Float, true, true, false, false},
    {"PESO_LIQUIDO", FieldType::Float, true, true, false, false},
    {"SEQUENCIAL_PRODUTO", FieldType::Float, true, true, false, false},
    {"CODIGO_EMPRESA", FieldType::Float, true, true, false, false},
    {"EMPRESA", FieldType::Float, true, true, false, true},
    {"CLIENTE", FieldType::Float, true, true, false, false},
    {"CODIGO_FABRICA", FieldType::String, true, true, false, false},
    {"PRODUTO_SIMILAR", FieldType::String, true, true, false, false},
    {"SEQUENCIAL_PRODUTO_SIMILAR", FieldType::Float, true, true, false, false},
    {"ID_CARCACA_PESAGEM", FieldType::Float, true, true, false, false},
    {"CRACHA", FieldType::String, true, true, false, false},
    {"DATA_ABATE", FieldType::DateTime, true, true, false, false},
    {"EMPRESA_CONECTADA", FieldType::Float, true, true, false, false},
    {"ID_PALLET", FieldType::Float, true, true, false, false},
    {"ID_GANCHEIRA", FieldType::Float, true, true, false, false},
    {"BANDA", FieldType::Integer, true, true, false, false},
    {"RASTREABILIDADE", FieldType::String, false, true, false, false},
    {"ID_TABELA_PCP", FieldType::Float, false, true, false, false},
    {"ID_ITEM_TABELA_PCP", FieldType::Float, false, true, false, false},
    {"REPRESENTANTE", FieldType::Integer, false, true, true, false},
    {"QUANTIDADE_ETIQUETAS", FieldType::Integer, false, true, true, false},
    {"EMPRESA", FieldType::String, false, true, true, false},
    {"CODIGO_BARRA", FieldType::String, false, true, true, false},
};

} // namespace

// The value of one label parameter for the current label.
Value TGeraEtiquetaTesteira::ValorParametro(const std::string& nome, bool zpl, bool internaEmpresa)
{
    // The value comes back in whatever type the label holds it; callers pass it through comTipo.
    // MAQUINA, EMPRESA_CONECTADA and the company of a production line are queried at the moment
    // they are asked for, so a failing query surfaces here.
    const TEtiqueta& e = etiqueta;
    // The company of the production line wins over the label's own. If the line gives null, a
    // fixed-width layout falls back to codigoEmpresa while a ZPL layout keeps the null; with no
    // line (0), both use codigoEmpresa.
    auto empresaDaLinha = [&]() -> Value {
        if (e.idLinhaProducao != 0) {
            Value v =
                Primeiro(Executa("SELECT CODIGO_EMPRESA FROM KOVRA_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :LINHA",
                                 {{"LINHA", static_cast<double>(e.idLinhaProducao)}}));
            if (!v.isNull() || zpl)
                return v;
        }
        return e.codigoEmpresa;
    };
    if (nome == "ID_LOTE_ENTRADA") {
        // A request that registers its boxes names no existing one: its label shows the box
        // registered for it (a layout keyed by the stock box would otherwise find nothing).
        const bool semCaixa = e.idLoteEntrada.isNull() || e.idLoteEntrada.number().value_or(0) == 0;
        return semCaixa && e.geraLoteEntrada && !e.idLoteEntradaGerado.isNull() ? e.idLoteEntradaGerado
                                                                                : e.idLoteEntrada;
    }
    if (nome == "NUMERO_CAIXA")
        return e.numeroCaixa;
    if (nome == "ID_IDIOMA")
        return e.idIdioma;
    if (nome == "MAQUINA") {
        Value v = Primeiro(Executa(
            "SELECT ID_PARAMETRO_BALANCA FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE UPPER(ESTACAO) = UPPER(:ESTACAO)",
            {{"ESTACAO", U_KOVRA::RetornaNomeEstacao()}}));
        // Null is kept as null, so that a station without a row is not bound as text.
        return v.isNull() ? v : Value(db::valueToString(v));
    }
    if (nome == "DATA_IMPRESSA")
        return e.dataImpressa;
    if (nome == "DATA_PRODUCAO" || nome == "DATA")
        return e.dataProducao;
    if (nome == "PESO" || nome == "PESO_LIQUIDO")
        return static_cast<double>(e.pesoLiquido);
    if (nome == "NUMERO_LOTE")
        return e.numeroLote;
    // ZPL layouts receive the stored value as it is; fixed-width ones get the date without its
    // time.
    if (nome == "DATA_VALIDADE")
        return zpl ? e.dataValidade : db::dateOnly(e.dataValidade);
    if (nome == "QUANTIDADE")
        return static_cast<double>(e.qtdPC);
    if (nome == "CODIGO_PRODUTO")
        return e.codigoProduto;
    if (nome == "TARA_CAIXA")
        return static_cast<double>(e.taraCaixa);
    if (nome == "TARA_EMBALAGEM")
        return static_cast<double>(e.taraEmbalagem);
    if (nome == "PESO_BRUTO")
        return static_cast<double>(e.pesoBruto);
    if (nome == "SEQUENCIAL_PRODUTO")
        return e.sequencialProduto;
    // Must come before the general EMPRESA test, which would otherwise answer for internal labels
    // too. ParametrosZPL sets internaEmpresa only for table entries marked soInterna.
    if (nome == "EMPRESA" && internaEmpresa)
        return e.codigoProduto;
    if (nome == "CODIGO_EMPRESA" || nome == "EMPRESA")
        return empresaDaLinha();
    if (nome == "CLIENTE")
        return e.codigoCliente;
    if (nome == "CODIGO_FABRICA")
        return e.codigoFabricaCodBar;
    if (nome == "PRODUTO_SIMILAR")
        return e.codigoProdutoSimilar;
    if (nome == "SEQUENCIAL_PRODUTO_SIMILAR")
        return e.sequencialProdutoSimilar;
    if (nome == "ID_CARCACA_PESAGEM")
        return e.idCarcacaPesagem;
    if (nome == "CRACHA")
        return e.cracha;
    if (nome == "DATA_ABATE")
        return e.dataAbate;
    if (nome == "EMPRESA_CONECTADA")
        return Primeiro(Executa("SELECT KOVRA.PKG_KOVRA.GET_EMPRESA EMPRESA FROM DUAL"));
    if (nome == "ID_PALLET")
        return e.idPallet;
    if (nome == "ID_GANCHEIRA")
        return e.idGancheira;
    if (nome == "BANDA")
        return e.banda;
    if (nome == "RASTREABILIDADE")
        return e.rastreabilidade;
    if (nome == "ID_TABELA_PCP")
        return e.idTabelaPcp;
    if (nome == "ID_ITEM_TABELA_PCP")
        return e.idItemTabelaPcp;
    if (nome == "REPRESENTANTE" || nome == "QUANTIDADE_ETIQUETAS")
        return quantidadeEtiquetasInternas;
    if (nome == "CODIGO_BARRA")
        return e.codigoBarrasEtiquetaInterna;
    // A name with no branch above yields null, so a new entry in kParametros also needs a branch
    // here.
    return {};
}

namespace {
// A value bound as the parameter's type.
Value comTipo(const Value& v, FieldType tipo)
{
    // Null stays null for every type.
    if (v.isNull())
        return v;
    switch (tipo) {
    case FieldType::Float:
        if (auto n = v.number())
            return Value(*n);
        // Empty text becomes null before any parsing. Text that cannot be parsed as a number falls
        // through and is bound unchanged.
        if (v.isText() && std::get<std::string>(v.storage()).empty())
            return {};
        if (v.isText())
            if (auto n = db::parseFloat(std::get<std::string>(v.storage())))
                return Value(*n);
        return v;
    case FieldType::Integer:
        // The cast drops the fraction: 2.9 becomes 2.
        if (auto n = v.number())
            return Value(static_cast<std::int64_t>(*n));
        return v;
    case FieldType::DateTime:
        // A plain number is wrapped as the numeric form of a date; a value that already is a date
        // passes through untouched.
        if (auto n = v.number(); n && !v.isDateTime())
            return Value(db::DateTime{*n});
        return v;
    default:
        return v.isText() ? v : Value(db::valueToString(v));
    }
}
} // namespace

// Builds the bindings for a fixed-width data statement. Matching uses the folded name, but the
// binding keeps the spelling the statement declared.
db::Params TGeraEtiquetaTesteira::ParametrosFixos(const std::string& sql)
{
    db::Params p;
    for (const std::string& declarado : db::sqlParamNames(sql)) {
        const std::string nome = db::foldName(declarado);
        for (const Parametro& def : kParametros) {
            if (def.fixo && nome == def.nome) {
                p.emplace_back(declarado, comTipo(ValorParametro(nome, false, false), def.tipo));
                break;
            }
        }
        // A parameter the table does not cover stays without a value: the statement then fails.
    }
    return p;
}

// Fills lista in table order, not in the order of the statement. A declared name that the table
// lacks is left out unless parametrosAdicionais supplies it.
void TGeraEtiquetaTesteira::ParametrosZPL(const std::string& sqlLayout, TParametrosEtiquetaList& lista)
{
    std::vector<std::string> declarados;
    for (const std::string& n : db::sqlParamNames(sqlLayout))
        declarados.push_back(db::foldName(n));
    auto declarado = [&](const char* n) {
        return std::find(declarados.begin(), declarados.end(), n) != declarados.end();
    };
    const bool interna = etiqueta.etiquetaInterna;
    for (const Parametro& def : kParametros) {
        if (!def.zpl || !declarado(def.nome))
            continue;
        // With EMPRESA declared, an internal label skips the numeric entry and takes the text one;
        // any other label does the reverse.
        if ((def.soInterna && !interna) || (def.naoInterna && interna))
            continue;
        lista.Add({def.nome, comTipo(ValorParametro(def.nome, true, def.soInterna), def.tipo), def.tipo});
    }
    // These are appended as text after the table's parameters, with no check that the layout
    // declares them.
    for (const auto& [nome, valor] : parametrosAdicionais)
        lista.Add({nome, Value(valor), FieldType::String});
}

// Prints the main or the secondary layout of the current label and returns whether it was sent. It
// looks the layout up, then hands over to the ZPL printer or to ImprimeFixo.
bool TGeraEtiquetaTesteira::ImprimeEtiquetaLayout(bool secundaria)
{
    TEtiqueta& e = etiqueta;
    double id = e.idLayoutImpressao;
    if (secundaria) {
        // Having no secondary layout is not a failure: the call succeeds at once and leaves
        // etiquetaImpressa as the earlier print set it. The fraction is dropped first, so 0.5 also
        // means none.
        if (std::trunc(e.idLayoutImpressaoSecundaria) <= 0)
            return true;
        id = e.idLayoutImpressaoSecundaria;
    }
    auto layout = Executa("SELECT ID_LAYOUT_EXP, DESCRICAO, SQL, ATIVO, NVL(NOVO_LAYOUT, 0) NOVO_LAYOUT "
                          "FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID",
                          {{"ID", id}});
    if (layout.rows.empty()) {
        Mensagem("Verifique a existência do Layout Informado(" + db::formatFloat(id) + ")!", 20);
        // Leaves before any label state is changed, so etiquetaImpressa keeps its previous value.
        throw FimRequisicao{};
    }
    bool resultado = false;
    // Taken before printing, so that the handler can tell whether anything went out during this
    // attempt. Repeating a label after part of it left could print it twice.
    const int enviadosAntes = enviados();
    // Column 4 is NOVO_LAYOUT, where a database null was already turned into 0. Only the value 1
    // selects ZPL.
    if (layout.rows[0][4].number().value_or(0) == 1) {
        try {
            TParametrosEtiquetaList lista;
            ParametrosZPL(db::valueToString(layout.rows[0][2]), lista);
            resultado =
                ImprimeEtiquetaZPL(*sessao, lista, e.portaImpressora, e.sqlFixaImpressao, std::string(), id, saida());
        } catch (const ZplSemDados& ex) {
            // No label for the box: the box does not stay registered without one.
            const std::string msg =
                "Etiqueta não impressa (caixa " + e.numeroCaixa + "): " + ex.what() + " Por favor verifique.";
            // The undo reason begins with 02 when there was no data and with 04 when the print
            // itself failed; ImprimeFixo uses the same prefixes.
            DesfazEtiqueta("02-" + msg);
            Mensagem(msg, 20);
            resultado = false;
        } catch (const std::exception& ex) {
            // The server went away before any of it left: the label is made again (ComServidor).
            if (SemServidor(ex) && enviados() == enviadosAntes)
                throw;
            // A label that did not leave, whatever stopped it, is undone as any failed print.
            Mensagem(ex.what(), 20);
            DesfazEtiqueta("04-Falha na impressão");
            resultado = false;
        }
    } else {
        resultado = ImprimeFixo(id, layout);
    }
    // Holds the outcome of the latest call that got this far, so a secondary label overwrites the
    // result of the main one.
    etiquetaImpressa = resultado;
    return resultado;
}

// Turns one layout field into one column expression of the final SELECT. An empty result means the
// field gives no column, and ImprimeFixo skips it.
std::string TGeraEtiquetaTesteira::MontaColunaLayout(const std::vector<Value>& campo,
                                                     const std::vector<std::string>& nomes, const db::ResultSet& dados,
                                                     bool& unicode) const
{
    // campo: TIPO, FORMATO, TAMANHO, CONTEUDO, ELIMINA_ESPACO_VAZIO, ordem_registro, FIXO
    const std::string tipo = db::valueToString(campo[0]);
    // The format enters the SQL as a quoted literal, whereas the size T is inserted as written and
    // has to be a valid length for RPAD.
    const std::string F = quoted(db::valueToString(campo[1]));
    const std::string T = db::valueToString(campo[2]);
    const std::string C = db::valueToString(campo[3]);
    // Trimming takes precedence over the fixed width: when both flags are set, the field is not
    // padded.
    const bool E = campo[4].number().value_or(0) == 1;
    const std::string O = db::valueToString(campo[5]);
    const bool fixo = campo[6].number().value_or(0) == 1;
    // Types V and U read a column; any other type prints CONTEUDO itself.
    const bool coluna = tipo == "V" || tipo == "U";
    // The suffix travels in the alias, such as X3UNICODE, and is how ImprimeFixo later recognises
    // values to convert. The unicode flag is only ever set here, so a single U field changes the
    // route of the whole label.
    const std::string S = tipo == "U" ? "UNICODE" : "";
    if (tipo == "U")
        unicode = true;

    enum class Tipo { Literal, Numero, Data, Texto, Outro } k = Tipo::Literal;
    if (coluna) {
        // A column field names a column of the data statement, as an identifier and nothing else.
        if (C.find('"') != std::string::npos)
            throw OperatorError("Conteúdo inválido no campo do layout: " + C);
        // The comparison is exact, including letter case, because the name is used below as a
        // quoted identifier.
        auto it = std::find_if(nomes.begin(), nomes.end(), [&](const std::string& n) { return n == C; });
        if (it == nomes.end())
            throw OperatorError("Field '" + C + "' not found");
        const std::size_t i = static_cast<std::size_t>(it - nomes.begin());
        FieldType ft = dados.columns[i].type;
        // Only the first row is inspected. With no rows, or with a null there, the column is
        // treated as text.
        if (ft == FieldType::Unknown) {
            // An expression: its kind is the kind of the value it gave.
            const Value& v = dados.rows.empty() ? Value() : dados.rows[0][i];
            ft = v.isInteger()    ? FieldType::Integer
                 : v.isFloat()    ? FieldType::Float
                 : v.isDateTime() ? FieldType::DateTime
                 : v.isBlob()     ? FieldType::Blob
                                  : FieldType::String;
        }
        switch (ft) {
        case FieldType::Integer:
        case FieldType::Float:
            k = Tipo::Numero;
            break;
        case FieldType::Date:
        case FieldType::DateTime:
            k = Tipo::Data;
            break;
        case FieldType::String:
        case FieldType::Memo:
            k = Tipo::Texto;
            break;
        default:
            // Kinds with no text form here, such as a blob, leave the expression empty.
            k = Tipo::Outro;
        }
    }
    const std::string col = "\"" + C + "\"";
    // Ends with the parenthesis that closes TO_CHAR, so the expressions below must not add one for
    // it. It sets comma as decimal and dot as group separator: 12.5 under the format 990D00 reads
    // 12,50 once trimmed.
    const std::string nls = ", 'NLS_NUMERIC_CHARACTERS='',.''')";
    std::string t;
    switch (k) {
    case Tipo::Literal:
        // RPAD also cuts what is too long. A fixed field with content LOTE, size 6 and record 2
        // gives RPAD('LOTE', 6) AS X2, four letters and two blanks; with size 3 it would print
        // LOT.
        t = fixo ? (E ? " TRIM(" + quoted(C) + ") AS X" + O : " RPAD(" + quoted(C) + ", " + T + ") AS X" + O)
                 : (E ? " TRIM(" + quoted(C) + ") AS X" + O : quoted(C) + " AS X" + O);
        break;
    case Tipo::Numero:
        // TO_CHAR puts blanks before a number, at least for the sign, so the fixed form trims
        // before it pads; otherwise the digits would start off their column. The last form,
        // neither fixed nor trimmed, keeps those blanks.
        t = fixo ? (E ? " TRIM(TO_CHAR(" + col + ", " + F + nls + ") AS X" + O + S
                      : " RPAD(TRIM(TO_CHAR(" + col + ", " + F + nls + "), " + T + ") AS X" + O + S)
                 : (E ? " TRIM( TO_CHAR(" + col + ", " + F + nls + ") AS X" + O + S
                      : " TO_CHAR(" + col + ", " + F + nls + " AS X" + O + S);
        break;
    case Tipo::Data:
        t = fixo ? (E ? " TRIM(TO_CHAR(" + col + " , " + F + ")) AS X" + O + S
                      : " RPAD(TO_CHAR(" + col + " , " + F + "), " + T + ") AS X" + O + S)
                 : (E ? " TRIM( TO_CHAR(" + col + " , " + F + ")) AS X" + O + S
                      : " TO_CHAR(" + col + " , " + F + ") AS X" + O + S);
        break;
    case Tipo::Texto:
        t = fixo ? (E ? " TRIM(" + col + ") AS X" + O + S : " RPAD(" + col + ", " + T + ") AS X" + O + S)
                 : (E ? " TRIM(" + col + ") AS X" + O + S : " " + col + " AS X" + O + S);
        break;
    case Tipo::Outro:
        break;
    }
    return t;
}

// Works in two passes. The data statement runs once to learn column names and types, then runs
// again as the subquery of a SELECT built from the layout's fields. Text with Unicode fields is
// sent directly, while other labels go through a work file that is printed after the try block.
bool TGeraEtiquetaTesteira::ImprimeFixo(double id, const db::ResultSet& layout)
{
    TEtiqueta& e = etiqueta;
    const auto& row = layout.rows[0];
    bool resultado = false;
    // Becomes true only once the work file is complete and closed; the printing step at the end
    // depends on it.
    bool linhasProntas = false;
    const int enviadosAntes = enviados();
    // Declared outside the try block so that the file still exists when it is printed below.
    std::unique_ptr<QTemporaryFile> arquivo;
    auto conn = sessao->connection();
    try {
        // A null ATIVO counts as active; only an explicit 0 blocks the layout.
        if (row[3].number().value_or(1) == 0) {
            Mensagem("O Layout Informado(" + db::formatFloat(id) + ") encontra-se inativo! Por favor, verifique!", 20);
            throw OperatorError("Operation aborted");
        }
        // A statement supplied with the label replaces the layout's own, though the fields still
        // come from the layout.
        const std::string sqlDados =
            blank(e.sqlFixaImpressao) ? db::valueToString(row[2]) : text::trim(e.sqlFixaImpressao);
        const db::Params params = ParametrosFixos(sqlDados);
        // Layout SQL is data: it runs read-only.
        auto dados = db::executeReadOnly(*conn, sqlDados, params);
        std::vector<std::string> nomes;
        for (const auto& c : dados.columns)
            nomes.push_back(c.name);

        // The column order must match the indexes read in MontaColunaLayout. Sorting by record
        // first keeps the fields of a record side by side, which the line building below relies
        // on.
        auto campos = Executa(
            "SELECT l.TIPO, l.FORMATO, l.TAMANHO, l.CONTEUDO, l.ELIMINA_ESPACO_VAZIO, r.ordem ordem_registro, r.FIXO "
            "FROM KOVRA_VEN.LAYOUT_EXP_REGISTRO r JOIN KOVRA_VEN.LAYOUT_EXP_CAMPO l "
            "ON l.id_layout_exp_registro = r.id_layout_exp_registro "
            "WHERE r.id_layout_exp = :ID ORDER BY r.ordem, l.ordem",
            {{"ID", row[0]}});
        bool unicode = false;
        std::string lista;
        for (const auto& campo : campos.rows) {
            const std::string coluna = MontaColunaLayout(campo, nomes, dados, unicode);
            if (blank(coluna))
                continue;
            lista += lista.empty() ? "SELECT " + coluna : ",\r" + coluna;
        }
        // A layout without usable fields still yields one row per data row, so it is not mistaken
        // for missing data. The data statement is embedded whole, hence the same params serve both
        // runs.
        const std::string final =
            lista.empty() ? "SELECT NULL LINHA FROM (" + sqlDados + ")" : lista + "   FROM (" + sqlDados + ")";
        auto saidaSql = db::executeReadOnly(*conn, final, params);
        if (saidaSql.rows.empty()) {
            std::string msg =
                "Etiqueta não impressa, faça a pesagem novamente.Layout (" + db::formatFloat(id) + ") ! Parametros: ";
            for (const auto& [nome, valor] : params)
                msg += nome + " = " + db::valueToString(valor) + "\r";
            msg += "Total parametros: " + std::to_string(params.size());
            // The parameters are written into the undo reason as well as the message, so the
            // values that found nothing can be traced.
            DesfazEtiqueta("02-" + msg);
            Mensagem(msg, 20);
            resultado = false;
        } else if (unicode) {
            // Stays set while the text is sent and is cleared at the end of the method.
            Impressaodll = true;
            std::string texto;
            for (const auto& linha : saidaSql.rows)
                for (std::size_t c = 0; c < linha.size(); ++c) {
                    const std::string v = db::valueToString(linha[c]);
                    // Only columns whose alias carries the suffix hold hexadecimal text; the
                    // others are appended as they are. No line breaks are added between columns or
                    // rows on this route.
                    texto += saidaSql.columns[c].name.find("UNICODE") != std::string::npos
                                 ? U_KOVRA::ConverteHexUnicode(v)
                                 : v;
                }
            try {
                saida().EnviaTextoImpressora(texto, e.portaImpressora);
                resultado = true;
            } catch (const std::exception& ex) {
                // A label that did not leave is not kept as printed.
                Mensagem(ex.what(), 20);
                DesfazEtiqueta("04-Falha na impressão");
                resultado = false;
            }
        } else {
            // One line per record: columns of one record share their alias.
            std::string conteudo;
            for (const auto& linha : saidaSql.rows) {
                std::string atual;
                // Starting from the first column's own name avoids an empty line at the top.
                // Aliases X1, X1, X2 with values A, B, C give the lines AB and C.
                std::string chaveAnterior = saidaSql.columns.empty() ? std::string() : saidaSql.columns[0].name;
                for (std::size_t c = 0; c < linha.size(); ++c) {
                    const std::string& chave = saidaSql.columns[c].name;
                    if (chave != chaveAnterior) {
                        // Trimming the finished line removes blanks at both ends, so padding
                        // survives only between fields.
                        conteudo += text::trim(atual) + "\r\n";
                        atual.clear();
                    }
                    atual += db::valueToString(linha[c]);
                    chaveAnterior = chave;
                }
                // The last record has no following alias to trigger its line, so it is written
                // here.
                conteudo += text::trim(atual) + "\r\n";
            }
            arquivo = NovoArquivoTrabalho();
            // Work files are read back as Windows-1252 by the printing functions, so the
            // conversion belongs before the write.
            const std::string bytes = textprint::toWindows1252(textprint::toU32(conteudo));
            // A short write or a failed flush ends the attempt here, before linhasProntas is set,
            // so an incomplete file is not printed.
            if (arquivo->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
                !arquivo->flush())
                throw OperatorError("Não foi possível gravar o arquivo de impressão " +
                                    arquivo->fileName().toStdString());
            // Closing releases the handle but leaves the file on disk, where the printing
            // functions open it by name.
            arquivo->close();
            resultado = true;
            linhasProntas = true;
        }
    } catch (const FimRequisicao&) {
        // Passed on untouched, so that it is not reported and undone as a layout error.
        throw;
    } catch (const std::exception& ex) {
        if (SemServidor(ex) && enviados() == enviadosAntes)
            throw; // made again once the server answers (ComServidor)
        const std::string msg = "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r" +
                                db::valueToString(row[0]) + " - " + db::valueToString(row[1]) + "!" + "\r" + "\r" +
                                ex.what();
        Mensagem(msg, 9);
        DesfazEtiqueta("03-" + msg);
        resultado = false;
    }

    // This and the slaughter record update below run even when building the label failed, and
    // before the work file is sent. Only an exception that leaves the method skips them.
    if (id != 0)
        U_KOVRA::AtualizaDataUtilizacaoLayout(dataBaseNameThread, id);
    if (e.setaImpressaoClassificacaoFinalRastreabilidade && !blank(e.cracha))
        MarcaRegistroAbate(e);
    if (linhasProntas) {
        const std::string caminho = arquivo->fileName().toStdString();
        LabelOutput::Sink sink = [this](const std::string& texto, int fonte) { Mensagem(texto, fonte); };
        // The two calls report in opposite senses: the spool one returns 0 for success, the port
        // one returns true for failure. The empty printer name selects the current printer.
        const bool enviado = e.usaSpoolImpressora ? saida().ImprimeArquivoSpool(caminho, std::string(), sink) == 0
                                                  : !saida().ImprimeArquivoPorta(caminho, e.portaImpressora, sink);
        if (!enviado) {
            resultado = false;
            // The handlers above no longer apply at this point, so a failed send has to undo the
            // label itself.
            DesfazEtiqueta("04-Falha na impressão");
        }
    }
    arquivo.reset(); // the work file goes with it
    Impressaodll = false;
    return resultado;
}

// Returns an open, empty file owned by the caller. Destroying the object deletes the file, so it
// must outlive the printing.
std::unique_ptr<QTemporaryFile> TGeraEtiquetaTesteira::NovoArquivoTrabalho() const
{
    // A private folder and a short name made unique when the file is created exclusively: the box
    // number, of any length, is no part of it.
    const std::string modelo = RetornaPastaPrivada("KOVRA") + "etiqueta_XXXXXXXX";
    auto f = std::make_unique<QTemporaryFile>(QString::fromStdString(modelo));
    // The file is created, and the X characters of the template replaced, only by open; before
    // that there is no final name to pass on.
    if (!f->open())
        throw OperatorError("Não foi possível criar o arquivo de impressão em " + RetornaPastaPrivada("KOVRA") + ": " +
                            f->errorString().toStdString());
    return f;
}

} // namespace kovra::devices
