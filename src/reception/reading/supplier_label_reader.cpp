/*
 * Turns a supplier's label into a reception item. The layout rows for the supplier and the code's
 * length tell where each field lies; LeCamposEtiquetaFornecedor cuts the fields from the trimmed
 * code and marks in falta those the operator must complete. AdicionaItemEtiquetaFornecedor drives
 * the whole path: it loads the layout, reads the fields, has the gaps filled through a hook,
 * checks warehouse, destination, language, SIF and invoice, then hands the item to the injected
 * writer. A failed check leaves through recusa, before a box number is drawn and before the item
 * is written.
 */
#include "reception/reading/supplier_label_reader.h"

#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/db/query.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "reception/writing/U_Recepcao_Produto_Rotinas.h"
#include "reception/writing/box_checks.h"
#include "reception/writing/box_number.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kovra::reception {

namespace {

// NomeCampoFornecedor indexes this table with the enum's value, so the order here must follow
// CampoFornecedor. The strings are also the keys under which carrega stores the layout rows, so a
// changed spelling makes that field count as absent from the layout.
const char* const kNomesCampos[kCamposFornecedor] = {"CODIGO_PRODUTO", "DATA_PRODUCAO", "DATA_VALIDADE", "PESO_LIQUIDO",
                                                     "PESO_BRUTO",     "QUANTIDADE",    "TARA_TOTAL"};

// Null becomes empty text, so callers can trim and compare columns without a null test of their
// own.
std::string texto(const db::Value& v) { return v.isNull() ? std::string() : db::valueToString(v); }

// Empty text is not a number here; the date reader relies on this to reject a date with a part
// left out. The loop takes unsigned char because std::isdigit is undefined for negative values,
// which accented characters can have as plain char.
bool somenteDigitos(const std::string& s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!std::isdigit(c))
            return false;
    return true;
}

// The raw text of a field: TAMANHO characters from POSICAO of the trimmed code (what lies beyond
// the code is empty).
std::string bruto(const std::string& codigo, const CampoEtiquetaFornecedor& c)
{
    // Positions count from 1: position 3 with length 4 on "12345678" gives "3456". A start beyond
    // the end returns empty text, while a field that starts inside and runs over the end is cut
    // short by substr.
    if (c.posicao < 1 || c.tamanho < 1 || static_cast<std::size_t>(c.posicao) > codigo.size())
        return {};
    return codigo.substr(static_cast<std::size_t>(c.posicao - 1), static_cast<std::size_t>(c.tamanho));
}

// A number field (weights, quantity, tare): read, or "D" its default; implied decimals applied.
// Nothing when the text is empty or no number.
std::optional<double> numeroCampo(const std::string& codigo, const CampoEtiquetaFornecedor& c)
{
    // The default of type "D" takes the same way as a read number, so the implied decimals apply
    // to it too: a default "1500" with format "3" becomes 1.5.
    const std::string t = text::trim(c.tipo == "D" ? c.casoNulo : bruto(codigo, c));
    if (t.empty())
        return std::nullopt;
    auto n = db::parseFloat(t);
    if (!n)
        return std::nullopt;
    double v = *n;
    const std::string f = text::trim(c.formato);
    // For numbers the format is a count of decimals: "012345" with format "3" gives 12.345. A
    // format that is empty, not a number or not positive leaves the value as read.
    if (v != 0 && !f.empty()) {
        auto casas = db::parseFloat(f);
        if (casas && *casas > 0)
            v /= std::pow(10.0, *casas);
    }
    return v;
}

// A date field: the raw text through the mask, or "D" its default (dd/mm/yyyy).
std::optional<db::DateTime> dataCampo(const std::string& codigo, const CampoEtiquetaFornecedor& c)
{
    // The default is a complete date and does not go through the field's mask; the mask describes
    // only the characters on the label.
    if (c.tipo == "D")
        return db::parseDateTime(text::trim(c.casoNulo));
    const std::string t = bruto(codigo, c);
    // Trimming serves the emptiness test alone. The untrimmed text goes on to the mask, because
    // the two are matched character by character and a removed leading blank would shift every
    // digit.
    if (text::trim(t).empty())
        return std::nullopt;
    return FormataDataEtiquetaFornecedor(t, c.formato);
}

// What later fields need of the product: diasValidade for a computed validity and pesoBruto for a
// computed gross weight.
struct ProdutoFornecedor {
    std::string codigo;
    double sequencial = 0;
    double diasValidade = 0;
    double pesoBruto = 0;
};

// The plant's product of a supplier material code. Numeric codes compare as numbers (a code
// "001001" is material 1001 of the supplier), others as text.
std::optional<ProdutoFornecedor> produtoDoMaterial(db::Session& sessao, const std::string& material,
                                                   const db::Value& codigoEntidade)
{
    const std::string procurado = text::trim(material);
    if (procurado.empty())
        return std::nullopt;
    // The query fetches all of the supplier's materials, since the numeric comparison is made
    // below in code. Its order decides between several products of one material: the first match,
    // with the lowest SEQUENCIAL_PRODUTO, is returned.
    auto rs = sessao.execute(
        "SELECT /*PRG #315*/ MF.CODIGO_MATERIAL_FORNECEDOR, P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.DIAS_VALIDADE,\n"
        "       P.PESO_BRUTO\n"
        "  FROM KOVRA_MAT.V_MATERIAL_FORNECEDOR MF, KOVRA_VEN.ENTIDADE E, KOVRA_VEN.PRODUTO P\n"
        " WHERE E.ID_ENTIDADE = MF.ID_ENTIDADE\n"
        "   AND P.CODIGO_MATERIAL = MF.CODIGO_MATERIAL\n"
        "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
        " ORDER BY P.SEQUENCIAL_PRODUTO",
        {{"CODIGO_ENTIDADE", codigoEntidade}});
    // Empty unless the searched code is digits only, so a code such as "12A" can match as text
    // alone.
    const auto numeroProcurado = somenteDigitos(procurado) ? db::parseFloat(procurado) : std::nullopt;
    for (const auto& row : rs.rows) {
        const std::string codigo = text::trim(texto(row[0]));
        bool igual = codigo == procurado;
        // Both sides must be digits before they are compared as numbers: "001001" and "1001" both
        // parse to 1001 and match, though their texts differ.
        if (!igual && numeroProcurado && somenteDigitos(codigo))
            igual = db::parseFloat(codigo) == numeroProcurado;
        if (!igual)
            continue;
        ProdutoFornecedor p;
        p.codigo = text::trim(texto(row[1]));
        p.sequencial = numeroValor(row[2]);
        p.diasValidade = numeroValor(row[3]);
        p.pesoBruto = numeroValor(row[4]);
        return p;
    }
    return std::nullopt;
}

// A date on day zero or earlier becomes null as well, so callers have one test for "no usable
// date".
db::Value data(const std::optional<db::DateTime>& d) { return d && d->days > 0 ? db::Value(*d) : db::Value(); }

// Anything but a date counts as day 0, which lets the item's validity be tested with a plain
// "greater than 0".
double dias(const db::Value& v)
{
    if (v.isDateTime())
        return std::get<db::DateTime>(v.storage()).days;
    return 0;
}

} // namespace

const char* NomeCampoFornecedor(CampoFornecedor campo) { return kNomesCampos[static_cast<int>(campo)]; }

const CampoEtiquetaFornecedor* LayoutEtiquetaFornecedor::campo(CampoFornecedor c) const
{
    // The pointer leads into the layout's own map and is valid only while the layout lives; null
    // means that the layout has no row for the field.
    auto it = campos.find(NomeCampoFornecedor(c));
    return it == campos.end() ? nullptr : &it->second;
}

// Loads the fields for one supplier and one code length, so labels of different lengths from the
// same supplier can have different layouts. With campo given, only that field's row is loaded and
// the others look absent.
LayoutEtiquetaFornecedor LayoutEtiquetaFornecedor::carrega(db::Session& sessao, const db::Value& codigoEntidade,
                                                           int tamanho, const std::string& campo)
{
    std::string sql =
        "SELECT /*PRG #315*/ C.CAMPO, C.POSICAO, C.TAMANHO, C.TIPO, C.FORMATO, C.CASO_NULO, C.CALCULA_CAMPO,\n"
        "       F.PERMITE_LEITURA_ETQ_REPETIDA\n"
        "  FROM KOVRA_MAT.CODBAR_FORNECEDOR_CAMPO C, KOVRA_MAT.CODBAR_FORNECEDOR F, KOVRA_MAT.FORNECEDOR FO,\n"
        "       KOVRA_VEN.ENTIDADE E\n"
        " WHERE F.ID_CODBAR_FORNECEDOR = C.ID_CODBAR_FORNECEDOR\n"
        "   AND FO.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR\n"
        "   AND E.ID_ENTIDADE = FO.ID_ENTIDADE\n"
        "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
        "   AND F.TAMANHO_CODBAR = :TAMANHO";
    db::Params p{{"CODIGO_ENTIDADE", codigoEntidade}, {"TAMANHO", tamanho}};
    const std::string nome = text::upperAscii(text::trim(campo));
    if (!nome.empty()) {
        sql += "\n   AND TRIM(C.CAMPO) = :CAMPO";
        p.emplace_back("CAMPO", nome);
    }
    auto rs = sessao.execute(sql, p);
    LayoutEtiquetaFornecedor l;
    for (const auto& row : rs.rows) {
        // Set by the first row found, so a label definition without fields counts as no layout.
        // The repeat flag belongs to the label but comes with each field row; only an explicit 0
        // forbids repeats, and a null leaves the member's initial value.
        l.existe = true;
        if (!row[7].isNull() && numeroValor(row[7], 1) == 0)
            l.permiteRepetida = false;
        CampoEtiquetaFornecedor c;
        c.posicao = static_cast<int>(numeroValor(row[1]));
        c.tamanho = static_cast<int>(numeroValor(row[2]));
        c.tipo = text::upperAscii(text::trim(texto(row[3])));
        // One column with two uses: a mask for date fields, a number of decimals for number
        // fields. The reader of each kind interprets it.
        c.formato = text::trim(texto(row[4]));
        c.casoNulo = texto(row[5]);
        c.calcula = numeroValor(row[6]) == 1;
        l.campos.emplace(text::upperAscii(text::trim(texto(row[0]))), c);
    }
    return l;
}

// Sorts the characters into day, month and year by the mask letter above them: "250131" under
// "YYMMDD" gives day "31", month "01", year "25" and the text "31/01/25", which is then parsed.
// Letters may be upper or lower case, and one that is neither D nor M counts as year.
std::optional<db::DateTime> FormataDataEtiquetaFornecedor(const std::string& texto, const std::string& formato,
                                                          std::string* dataTexto)
{
    std::string dia, mes, ano;
    // The shorter of text and mask sets the end; what the other has beyond it is ignored.
    const std::size_t n = std::min(texto.size(), formato.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char m = static_cast<unsigned char>(formato[i]);
        // A separator in the mask ("DD/MM/YY") stands over the label's own separator.
        if (!std::isalpha(m))
            continue;
        const char c = texto[i];
        switch (std::toupper(m)) {
        case 'D':
            dia += c;
            break;
        case 'M':
            mes += c;
            break;
        default:
            ano += c;
            break;
        }
    }
    // Handed out before the checks, so the caller gets the assembled text even when it is no date.
    const std::string t = dia + "/" + mes + "/" + ano;
    if (dataTexto)
        *dataTexto = t;
    // Each part needs at least one digit and nothing else. A mask "MMYY" leaves the day empty and
    // so yields no date, as does a blank within a part.
    if (!somenteDigitos(dia) || !somenteDigitos(mes) || !somenteDigitos(ano))
        return std::nullopt;
    return db::parseDateTime(t);
}

bool ValoresEtiquetaFornecedor::faltaAlgum() const
{
    for (bool f : falta)
        if (f)
            return true;
    return false;
}

// Reads the fields in order of dependence: product and production date before validity, product
// before gross weight, both weights before tare. A field without a layout row is marked missing;
// one of type "M" is marked even when it got a value, so the operator sees that value as a
// proposal. Nothing is refused here; the caller decides what to do with the marks.
ValoresEtiquetaFornecedor LeCamposEtiquetaFornecedor(db::Session& sessao, const LayoutEtiquetaFornecedor& layout,
                                                     const std::string& entrada, const db::Value& codigoEntidade)
{
    ValoresEtiquetaFornecedor v;
    const std::string codigo = text::trim(entrada);
    auto falta = [&v](CampoFornecedor c) { v.falta[static_cast<int>(c)] = true; };
    std::optional<ProdutoFornecedor> produto;

    // Product: the supplier's material code, read ("C") or the layout's (other types).
    if (const auto* c = layout.campo(CampoFornecedor::CodigoProduto)) {
        // The test differs from that of the other fields: here only "C" reads the label, whereas
        // dates and numbers read it for every type but "D".
        const std::string material = c->tipo == "C" ? text::trim(bruto(codigo, *c)) : text::trim(c->casoNulo);
        produto = produtoDoMaterial(sessao, material, codigoEntidade);
        if (produto) {
            v.codigoProduto = produto->codigo;
            v.sequencialProduto = produto->sequencial;
        }
        if (!produto || c->tipo == "M")
            falta(CampoFornecedor::CodigoProduto);
    } else {
        falta(CampoFornecedor::CodigoProduto);
    }

    // Production date.
    if (const auto* c = layout.campo(CampoFornecedor::DataProducao)) {
        v.dataProducao = data(dataCampo(codigo, *c));
        if (c->tipo == "M" || v.dataProducao.isNull())
            falta(CampoFornecedor::DataProducao);
    } else {
        falta(CampoFornecedor::DataProducao);
    }

    // Validity: computed from the production date and the product's days, or read as a date.
    if (const auto* c = layout.campo(CampoFornecedor::DataValidade)) {
        // A DateTime counts days, so the validity is a plain sum: produced on 10 March with 30
        // days gives 9 April. Without a product or a production date it stays null and is marked;
        // unlike the number fields, a computed validity does not fall back to the label's text.
        if (c->calcula) {
            if (produto && !v.dataProducao.isNull())
                v.dataValidade = db::Value(db::DateTime{dias(v.dataProducao) + produto->diasValidade});
        } else {
            v.dataValidade = data(dataCampo(codigo, *c));
        }
        if (c->tipo == "M" || v.dataValidade.isNull())
            falta(CampoFornecedor::DataValidade);
    } else {
        falta(CampoFornecedor::DataValidade);
    }

    // Shared by the four number fields. A computed value comes first and the label is read only
    // when the computation gives nothing; a computed 0 is a result, so the label is not read and
    // the field is marked. Zero always counts as missing.
    const auto leNumero = [&](CampoFornecedor campo, double& destino,
                              const std::function<std::optional<double>()>& calcula) {
        const auto* c = layout.campo(campo);
        if (!c) {
            falta(campo);
            return;
        }
        std::optional<double> n;
        // The second test matters for net weight and quantity, which pass no function: for them
        // the layout's compute flag has no effect and the label is read.
        if (c->calcula && calcula)
            n = calcula();
        if (!n)
            n = numeroCampo(codigo, *c);
        destino = n.value_or(0);
        if (c->tipo == "M" || destino == 0)
            falta(campo);
    };
    leNumero(CampoFornecedor::PesoLiquido, v.pesoLiquido, nullptr);
    leNumero(CampoFornecedor::PesoBruto, v.pesoBruto, [&]() -> std::optional<double> {
        if (produto)
            return produto->pesoBruto;
        return std::nullopt;
    });
    leNumero(CampoFornecedor::Quantidade, v.quantidade, nullptr);
    // Uses the two weights stored by the calls above, so it must stay after them. Without both
    // weights it gives nothing and the label's own tare field is read.
    leNumero(CampoFornecedor::TaraTotal, v.taraTotal, [&]() -> std::optional<double> {
        // Rounding to three decimals removes the binary remainder of the subtraction: 12.4 less
        // 12.1 becomes 0.3.
        if (v.pesoLiquido != 0 && v.pesoBruto != 0)
            return std::round((v.pesoBruto - v.pesoLiquido) * 1000.0) / 1000.0;
        return std::nullopt;
    });
    if (v.quantidade == 0)
        v.quantidade = 1; // stays marked missing
    return v;
}

// Gives 0 when the entity has no supplier row, the same value that the reader's purchase check
// takes as no SIF informed.
int RetornaSifFornecedor(db::Session& sessao, const db::Value& codigoEntidade)
{
    auto rs = sessao.execute("SELECT /*PRG #315*/ F.SIF FROM KOVRA_MAT.FORNECEDOR F, KOVRA_VEN.ENTIDADE E\n"
                             " WHERE E.ID_ENTIDADE = F.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE",
                             {{"CODIGO_ENTIDADE", codigoEntidade}});
    if (rs.rows.empty())
        return 0;
    return static_cast<int>(numeroValor(rs.rows[0][0]));
}

// ---- SupplierLabelReader

SupplierLabelReader::SupplierLabelReader(ReceptionContext& contexto, ItemWriterFn gravaItem, SupplierLabelHooks g)
    : ganchos(std::move(g)), ctx_(contexto), gravaItem_(std::move(gravaItem))
{}

// The single exit for refusals with a message: it shows the text and returns a result carrying it,
// with the field to focus and whether to clear the input. An installed mostra hook replaces all
// dialogs. Without it a positive font size selects the large message, and with size 0 caixa
// chooses an error box over a warning.
LeituraFornecedor SupplierLabelReader::recusa(const std::string& texto, int fonte, bool limpa, const std::string& foco,
                                              bool caixa)
{
    LeituraFornecedor r;
    r.mensagem = texto;
    r.limpaDadosEntrada = limpa;
    r.foco = foco;
    if (ganchos.mostra)
        ganchos.mostra(texto, fonte, caixa);
    else if (fonte > 0)
        ui::showLargeMessage(texto, fonte);
    else if (caixa)
        ui::showError(texto);
    else
        ui::showWarning(texto);
    return r;
}

// Besides a refusal there are two silent ends: an empty label counts as received, and an operator
// who abandons the missing values gets an empty result without a message. The steps depend on
// their order, as later ones read header fields that earlier ones may have saved or changed.
LeituraFornecedor SupplierLabelReader::AdicionaItemEtiquetaFornecedor(const std::string& dadosEntrada)
{
    db::Session& sessao = *ctx_.session;
    // 1. A closed reception takes nothing.
    if (ctx_.encerrou || !ctx_.campo("Data Encerramento").isNull())
        return recusa("Recepção encerrada!\rImpossível adicionar algum item.", 20, false);
    // 2. A header being typed is saved first.
    if (ctx_.record &&
        (ctx_.record->state() == db::DataSetState::Insert || ctx_.record->state() == db::DataSetState::Edit) &&
        ganchos.gravaCabecalho)
        ganchos.gravaCabecalho();
    // 3. Nothing to read.
    const std::string etiqueta = text::trim(dadosEntrada);
    // Reported as received although no item is written; a header being edited has already been
    // saved at this point.
    if (etiqueta.empty()) {
        LeituraFornecedor r;
        r.recebido = true;
        return r;
    }
    const db::Value entidade = ctx_.campo("Código Entidade");

    // 4. The supplier's layout for the code's length; a label received once when the supplier says so.
    const auto layout = LayoutEtiquetaFornecedor::carrega(sessao, entidade, static_cast<int>(etiqueta.size()));
    // Without a layout the repeat check is skipped and the label still goes on: every field is
    // then marked missing and the operator types them all.
    if (layout.existe && !layout.permiteRepetida) {
        auto rs = sessao.execute("SELECT /*PRG #315*/ ID_RECEPCAO_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO\n"
                                 " WHERE ETIQUETA_FORNECEDOR = :ETIQUETA_FORNECEDOR",
                                 {{"ETIQUETA_FORNECEDOR", etiqueta}});
        if (!rs.rows.empty())
            return recusa("Etiqueta informada já foi lida na Recepção: " + db::valueToString(rs.rows[0][0]) + "!", 28,
                          true);
    }

    // 5. The seven fields; 6. what is missing, typed by the operator.
    ValoresEtiquetaFornecedor v = LeCamposEtiquetaFornecedor(sessao, layout, etiqueta, entidade);
    // An incomplete label goes no further unless the hook exists and confirms. The hook receives v
    // itself, so what the operator types lands in the values used below.
    if (v.faltaAlgum()) {
        if (!ganchos.completaValores || !ganchos.completaValores(v))
            return {};
        // The operator may have changed the product code, so the sequence number found while
        // reading no longer counts and is looked up again, even if only a date was missing.
        auto rs = sessao.execute("SELECT /*PRG #315*/ SEQUENCIAL_PRODUTO FROM KOVRA_VEN.PRODUTO\n"
                                 " WHERE TRIM(CODIGO_PRODUTO) = :CODIGO_PRODUTO",
                                 {{"CODIGO_PRODUTO", text::trim(v.codigoProduto)}});
        v.sequencialProduto = rs.rows.empty() ? 0 : numeroValor(rs.rows[0][0]);
        if (v.sequencialProduto == 0)
            return recusa("Produto Inválido!", 0, false);
    }

    // 7. The reception's warehouse, or the product's.
    const db::Value almoxarifado = ctx_.campo("Código Almoxarifado");
    // A database error in this step becomes the same refusal as a warehouse that is not found.
    // SilentAbort is caught first and rethrown, so an abort raised inside the hook reaches the
    // caller instead of appearing as a warehouse message.
    try {
        auto existe =
            sessao.execute("SELECT /*PRG #315*/ COUNT(*) FROM KOVRA_MAT.V_ALMOXARIFADO\n"
                           " WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                           {{"CODIGO_ALMOXARIFADO", almoxarifado}, {"CODIGO_EMPRESA", ctx_.codigoEmpresa}});
        // The header's warehouse is kept when it belongs to this company; a null or foreign one is
        // replaced by the product's, which must pass the same company test in the query.
        if (almoxarifado.isNull() || numeroValor(existe.rows.at(0).at(0)) == 0) {
            auto rs = sessao.execute(
                "SELECT /*PRG #315*/ P.CODIGO_ALMOXARIFADO FROM KOVRA_VEN.PRODUTO P, KOVRA_MAT.V_ALMOXARIFADO A\n"
                " WHERE A.CODIGO_ALMOXARIFADO = P.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                "   AND TRIM(P.CODIGO_PRODUTO) = :CODIGO_PRODUTO",
                {{"CODIGO_EMPRESA", ctx_.codigoEmpresa}, {"CODIGO_PRODUTO", text::trim(v.codigoProduto)}});
            if (rs.rows.empty() || rs.rows[0][0].isNull())
                return recusa("Almoxarifado não encontrado ou inativo !", 28, true);
            const double doProduto = numeroValor(rs.rows[0][0]);
            // The hook, when installed, has to put the warehouse into the header. Otherwise the
            // field is set directly, but only while the record is not just being browsed.
            if (ganchos.almoxarifadoDoProduto) {
                ganchos.almoxarifadoDoProduto(doProduto);
            } else if (ctx_.record && ctx_.record->state() != db::DataSetState::Browse) {
                if (db::Field* f = ctx_.record->findField("Código Almoxarifado"))
                    f->setValue(db::Value(doProduto));
            }
            // Reads the header back to prove that the change took effect. A null reads as -1: with
            // product warehouse 7 and a header still empty, -1 differs from 7 and the label is
            // refused.
            if (numeroValor(ctx_.campo("Código Almoxarifado"), -1) != doProduto)
                return recusa("Almoxarifado não encontrado ou inativo !", 28, true);
        }
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception&) {
        return recusa("Almoxarifado não encontrado ou inativo !", 28, true);
    }

    // 8. The destination, with a cold room where the station addresses cold rooms.
    db::Value destino;
    {
        const db::Value codigoDestino = ctx_.campo("CODIGO_DESTINO");
        const std::string camara = janela.permiteEnderecarCamara == 1 ? "ID_CAMARA IS NOT NULL" : "ID_CAMARA IS NULL";
        // The header can name its destination by code or by id; the code wins when present, and
        // the query's column and parameter switch together.
        const bool porCodigo = !codigoDestino.isNull();
        auto rs = sessao.execute(
            "SELECT /*PRG #315*/ ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
            " WHERE " +
                std::string(porCodigo ? "CODIGO_DESTINO = :DESTINO" : "ID_DESTINO_RECEPCAO_PRODUTO = :DESTINO") +
                "\n   AND " + camara,
            {{"DESTINO", porCodigo ? codigoDestino : ctx_.campo("ID_DESTINO_RECEPCAO_PRODUTO")}});
        if (rs.rows.empty())
            return recusa("Destino da Recepção inválido!", 18, true);
        destino = rs.rows[0][0];
    }

    // 9. Label and pallet decisions.
    const bool imprime = ganchos.DefineImpressaoEtiqueta && ganchos.DefineImpressaoEtiqueta(v.sequencialProduto);
    const bool paletiza =
        ganchos.VerificaPaletizacaoAutomatica && ganchos.VerificaPaletizacaoAutomatica(v.sequencialProduto);

    // 10. The label's language, when a label is printed.
    db::Value idioma;
    // Only a printed label needs a language, so a bad entry in the window does not stop a box
    // without printing. Text that is no number and a number unknown to the table get different
    // messages, both sending the focus back to the language field.
    if (imprime) {
        const auto n = db::parseFloat(text::trim(janela.idioma));
        if (!n)
            return recusa("Problemas ao localizar o Idioma da Etiqueta a ser Impressa!", 23, false, "edtIdioma");
        auto rs = sessao.execute("SELECT /*PRG #315*/ ID_IDIOMA FROM KOVRA_PCP.IDIOMA WHERE ID_IDIOMA = :ID_IDIOMA",
                                 {{"ID_IDIOMA", *n}});
        if (rs.rows.empty())
            return recusa("Idioma da Etiqueta a ser Impressa não localizado!", 23, false, "edtIdioma");
        idioma = db::Value(*n);
    }

    // 11. SIF of a purchase, when the company asks for it.
    if (ctx_.parametrosVen.number("OBRIGA_SIF_COMPRA_PRODUTOS") == 1 &&
        ctx_.parametrosVen.number("SOLICITA_SIF_COMPRA_PRODUTOS") == 1 && ctx_.tipoRecepcao() == "C" && janela.sif == 0)
        return recusa("É Necessário Informar o S.I.F", 0, true, "edtSif");

    // 13. (before the write) the entry invoice's warehouse: a box the invoice does not hold, or holds
    // in another warehouse, is refused with its reason.
    const CheckOutcome nota = ValidaAlmoxarifadoNotaEntrada(ctx_, v.codigoProduto, janela.nomeAlmoxarifado);
    // A failed check with a text brings its own reason, shown as an error box with the focus on
    // the warehouse. An empty text means that the product is not on the invoice, and the message
    // is composed here.
    if (!nota.ok) {
        if (!nota.mensagem.empty())
            return recusa(nota.mensagem, 0, true, "dbAlmoxarifado", true);
        return recusa("O Produto " + text::trim(v.codigoProduto) +
                          " não consta nos Itens da Nota: " + text::trim(ctx_.texto("Número Nota Entrada")) +
                          " Série: " + text::trim(ctx_.texto("Série")) + "!",
                      23, true);
    }

    // 12. The item, one transaction (the writer's).
    char numero[32];
    // Drawn after the last check, so a refused label uses up no box number. The value is a double;
    // "%.0f" writes it without decimals or exponent.
    std::snprintf(numero, sizeof numero, "%.0f", BuscaProximaSequenceCaixa(sessao));
    ItemRecepcao item;
    item.quantidadeEtiquetas = 1;
    // Despite its name the prefix goes after the digits: number 1234 with prefix "01" gives
    // "123401".
    item.numeroCaixa = numero + ctx_.prefixoEmpresaEtiqueta;
    item.sequencialProduto = v.sequencialProduto;
    item.peso = v.pesoLiquido;
    item.pecas = v.quantidade;
    item.formaEntrada = janela.formaEntrada;
    item.dataProducao = v.dataProducao;
    item.dataValidade = dias(v.dataValidade) > 0 ? v.dataValidade : db::Value();
    item.numeroLote = janela.numeroLote;
    item.idDestino = destino;
    // The label yields only a total tare, so the packaging and box parts are zero and taraTotal
    // carries the whole amount.
    item.taraEmbalagem = 0;
    item.taraCaixa = 0;
    item.taraTotal = v.taraTotal;
    item.idIdioma = imprime ? idioma : db::Value();
    item.sif = janela.sif;
    item.imprimeEtiqueta = imprime;
    item.paletizaAutomatico = paletiza;
    item.idLayoutEtiqueta = ganchos.idLayoutEtiqueta ? ganchos.idLayoutEtiqueta() : 0;
    item.portaImpressora = janela.portaImpressora;
    item.vinculaTagRfid = ganchos.usaRfid && ganchos.usaRfid(v.sequencialProduto);
    // The trimmed text, the same form in which the repeat check above searches for it; another
    // form here would let a repeated label pass that check.
    item.etiquetaFornecedor = etiqueta;

    LeituraFornecedor r;
    // The writer's outcome decides whether the label counts as received. Its message is passed on
    // in the result and not shown here, unlike those of recusa.
    r.gravacao = gravaItem_(item);
    r.recebido = r.gravacao.gravou;
    r.mensagem = r.gravacao.mensagem;
    return r;
}

} // namespace kovra::reception
