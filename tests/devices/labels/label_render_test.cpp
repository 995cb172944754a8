// Box numbers, and what a layout hands to the printer: ZPL templates filled from their data
// statement, fixed-width records built by the database.
#include "label_fixture.h"

#include "devices/labels/U_EtiquetaZPL.h"

#include <ostream>

namespace kovra::devices::test {
namespace {

// Runs label code against a test database and compares its result with exact expected text. Box
// numbers are checked by writing a settings row, a factory code and a fresh sequence, then asking
// a job for its next number. The ZPL tests share one path: layout() stores layout 90, imprime()
// prints it, and output keeps what was sent for the assertions. layout() must therefore run before
// imprime(), and sends add up within a test, so later checks count from the earlier ones.
struct NumeroCaso {
    const char* nome;
    const char* mascara; // nullptr: no settings row for the company
    // Read only through the settings row, so it has no effect when mascara is nullptr.
    int imprimeEmpresa;
    const char* fabrica; // factory code of the line
    int valor;           // next value of the box sequence
    const char* esperado;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the struct's
// namespace; without it a failing case is shown as raw bytes.
void PrintTo(const NumeroCaso& c, std::ostream* os) { *os << c.nome; }

class BoxNumber : public LabelTest, public ::testing::WithParamInterface<NumeroCaso> {};

TEST_P(BoxNumber, FollowsTheCompanysMaskAndFactoryCode)
{
    const NumeroCaso& c = GetParam();
    // Clears the table first, so that a case without a mask really runs with no row for the
    // company.
    session->execute("DELETE FROM KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA");
    // Tests the pointer, not the text: a mask of no characters still gets its row.
    if (c.mascara)
        session->execute(
            "INSERT INTO KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, FORMATO_NUMERO_CAIXA, IMPRIME_EMPRESA) "
            "VALUES (1, :M, :I)",
            {{"M", std::string(c.mascara)}, {"I", c.imprimeEmpresa}});
    session->execute("UPDATE KOVRA_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = :F WHERE ID_LINHA_PRODUCAO = 1",
                     {{"F", std::string(c.fabrica)}});
    // The sequence is recreated so that the next number drawn is exactly valor. DDL takes no bind
    // variables, hence the concatenated number.
    session->execute("DROP SEQUENCE KOVRA_PCP.SQ_NUMERO_CAIXA");
    session->execute("CREATE SEQUENCE KOVRA_PCP.SQ_NUMERO_CAIXA START WITH " + std::to_string(c.valor));
    TEtiqueta e;
    e.idLinhaProducao = 1;
    auto j = job(e);
    EXPECT_EQ(j->GeraNumeroCaixa(), c.esperado);
    // The job keeps the factory code as written, "7" and not "007", even in cases where the number
    // does not carry it.
    EXPECT_EQ(j->etiqueta.codigoFabricaCodBar, c.fabrica);
}

// With mask 000000, value 77 becomes 000077, and factory 12 follows padded to three digits, giving
// 000077012. Without a settings row, 123 is padded to eight digits and no factory code is added,
// although the case asks for one.
INSTANTIATE_TEST_SUITE_P(Masks, BoxNumber,
                         ::testing::Values(NumeroCaso{"EmptyMaskNoFactory", "", 0, "7", 123, "00000123"},
                                           NumeroCaso{"EmptyMaskWithFactory", "", 1, "7", 4521, "00004521007"},
                                           NumeroCaso{"SixDigitsWithFactory", "000000", 1, "12", 77, "000077012"},
                                           NumeroCaso{"FactoryNotANumber", "", 1, "A1", 5, ""},
                                           NumeroCaso{"NoSettingsRow", nullptr, 1, "7", 123, "00000123"},
                                           NumeroCaso{"HashesDropLeadingZeros", "#####0", 0, "7", 42, "42"}),
                         [](const auto& tc) { return std::string(tc.param.nome); });

class ZplLayout : public LabelTest {
protected:
    // coluna is joined into the statement because a column name cannot be bound; sql and modelo
    // are bound, so quotes inside them need no doubling.
    void layout(const std::string& sql, const std::string& modelo, const char* coluna = "LAYOUT_ETIQUETA")
    {
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, " +
                             std::string(coluna) + ") VALUES (90, 'TESTE', 1, 1, :S, :L)",
                         {{"S", sql}, {"L", modelo}});
    }
    // Resolution "1" prints the template in LAYOUT_ETIQUETA, the column layout() fills by default.
    // A statement given in sqlFixa runs instead of the one stored in the layout.
    bool imprime(TParametrosEtiquetaList& lista, const std::string& resolucao = "1", const std::string& sqlFixa = {})
    {
        return ImprimeEtiquetaZPL(*session, lista, "LPT1", sqlFixa, resolucao, 90, *output);
    }
};

TEST_F(ZplLayout, FillsThePlaceholdersWrittenAsTheColumnIsNamed)
{
    // A placeholder written as the column is named is replaced everywhere, in any case; one
    // written only in another case is not.
    layout("SELECT :NUMERO_CAIXA NUMERO_CAIXA, :PESO PESO, 'x' TARA FROM DUAL",
           "^XA^FD<<NUMERO_CAIXA>>^FS^FD<<PESO>>^FS^FD<<peso>>^FS^FD<<PESO>>^FS^FD<<tara>>^XZ");
    TParametrosEtiquetaList lista;
    lista.Add({"NUMERO_CAIXA", std::string("00000101"), db::FieldType::String});
    lista.Add({"PESO", 20.65, db::FieldType::Float});
    ASSERT_TRUE(imprime(lista));
    auto e = output->envios();
    ASSERT_EQ(e.size(), 1u);
    // PESO is written once as the column is named, so <<peso>> is filled along with it; TARA
    // appears only as <<tara>> and stays. The float 20.65 prints with a decimal comma.
    EXPECT_EQ(e[0].bytes, "^XA^FD00000101^FS^FD20,65^FS^FD20,65^FS^FD20,65^FS^FD<<tara>>^XZ");
    EXPECT_EQ(e[0].porta, "LPT1");
    // layout() leaves this date null, so a value here can only come from the print.
    EXPECT_FALSE(scalar("SELECT DATA_UTILIZACAO FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 90").isNull());
}

TEST_F(ZplLayout, ParameterNamesCompareWithoutCaseAndTheFirstEntryBinds)
{
    layout("SELECT :numero_caixa N FROM DUAL", "<<N>>");
    TParametrosEtiquetaList lista;
    lista.Add({"NUMERO_CAIXA", std::string("A"), db::FieldType::String});
    lista.Add({"NUMERO_CAIXA", std::string("B"), db::FieldType::String});
    ASSERT_TRUE(imprime(lista));
    EXPECT_EQ(output->envios().at(0).bytes, "A");
}

TEST_F(ZplLayout, EveryRowIsOneLabelAndNoRowIsAFailure)
{
    layout("SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 3", "<<N>>");
    // Replaces the statement stored above before anything prints, so the CONNECT BY query never
    // runs. ORDER BY makes the third send the row with id 3.
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT ID_LAYOUT_EXP N FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP IN (1, 2, 3) ORDER BY 1' WHERE ID_LAYOUT_EXP = 90");
    TParametrosEtiquetaList lista;
    ASSERT_TRUE(imprime(lista));
    ASSERT_EQ(output->envios().size(), 3u);
    EXPECT_EQ(output->envios()[2].bytes, "3");
    try {
        // The stored statement would still return three rows; the one passed here returns none and
        // forces the failure.
        imprime(lista, "1", "SELECT 1 N FROM DUAL WHERE 1 = 0");
        FAIL() << "a label without data must fail";
    } catch (const ZplSemDados& e) {
        EXPECT_EQ(std::string(e.what()), "O SQL do Layout Etiqueta (90) não retornou dados.");
    }
    // Still the three labels of the first print: the failed call sent nothing.
    EXPECT_EQ(output->envios().size(), 3u);
}

struct EscapeCaso {
    const char* nome;
    const char* modelo;
    const char* valor; // column V
    const char* esperado;
};

void PrintTo(const EscapeCaso& c, std::ostream* os) { *os << c.nome; }

class ZplEscape : public ZplLayout, public ::testing::WithParamInterface<EscapeCaso> {};

// Values print as data: inside field data with the field's hex escape, elsewhere without the
// characters that would start a command; the layout's own text is never touched.
TEST_P(ZplEscape, ValuesNeverBecomeCommands)
{
    const EscapeCaso& c = GetParam();
    // V arrives as a bound parameter, so the value is never part of the SQL text; W is a constant
    // that lets a case watch a second placeholder.
    layout("SELECT :V V, 'x' W FROM DUAL", c.modelo);
    TParametrosEtiquetaList lista;
    lista.Add({"V", std::string(c.valor), db::FieldType::String});
    ASSERT_TRUE(imprime(lista));
    EXPECT_EQ(output->envios().at(0).bytes, c.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ZplEscape,
    ::testing::Values(
        EscapeCaso{"PlainValueAsItIs", "^XA^FO1,1^FD<<V>>_^FS^XZ", "AB_C", "^XA^FO1,1^FDAB_C_^FS^XZ"},
        EscapeCaso{"CaretAndTildeGetTheFieldHexEscape", "^XA^FO1,1^FD<<V>>^FS^XZ", "A^XZ~JA_B",
                   "^XA^FO1,1^FH^FDA_5EXZ_7EJA_5FB^FS^XZ"},
        EscapeCaso{"TheLayoutsOwnIndicatorIsUsed", "^XA^FO1,1^FH\\^FD<<V>> \\41^FS^XZ", "A^B\\C",
                   "^XA^FO1,1^FH\\^FDA\\5EB\\5CC \\41^FS^XZ"},
        EscapeCaso{"AnIndicatorTheFieldsOwnTextDoesNotUse", "^XA^FD<<V>> A_B^FS^XZ", "1^2",
                   "^XA^FH\\^FD1\\5E2 A_B^FS^XZ"},
        EscapeCaso{"OnlyTheFieldWithTheValueIsEscaped", "^XA^FDx^FS^FD<<V>>^FS^FD<<W>>^FS^XZ", "~",
                   "^XA^FDx^FS^FH^FD_7E^FS^FDx^FS^XZ"},
        EscapeCaso{"OutsideFieldDataNoCommandCharacters", "^XA^PQ<<V>>^FD1^FS^XZ", "2^XZ~", "^XA^PQ2XZ^FD1^FS^XZ"},
        EscapeCaso{"AValueIsNeverSearchedForMarks", "^XA^FD<<V>>|<<W>>^FS^XZ", "<<W>>", "^XA^FD<<W>>|x^FS^XZ"},
        EscapeCaso{"BarcodeFieldsToo", "^XA^BCN,120^FD<<V>>^FS^XZ", "12^34", "^XA^BCN,120^FH^FD12_5E34^FS^XZ"}),
    [](const auto& tc) { return std::string(tc.param.nome); });

struct ZplErro {
    const char* nome;
    const char* sql;
    const char* resolucao;
    const char* esperado;
};

void PrintTo(const ZplErro& c, std::ostream* os) { *os << c.nome; }

class ZplRefusal : public ZplLayout, public ::testing::WithParamInterface<ZplErro> {};

TEST_P(ZplRefusal, SaysWhatIsMissingAndPrintsNothing)
{
    const ZplErro& c = GetParam();
    // Only the default column is filled, so resolution "3" finds its 600 dpi template empty.
    layout(c.sql, "^XA<<N>>^XZ");
    TParametrosEtiquetaList lista;
    // Text under a float type fails when it is bound, which happens only in the case whose SQL
    // names :PESO; the other cases carry the entry unused.
    lista.Add({"PESO", std::string("abc"), db::FieldType::Float});
    try {
        imprime(lista, c.resolucao);
        FAIL() << "expected a refusal";
    } catch (const OperatorError& e) {
        EXPECT_EQ(std::string(e.what()), c.esperado);
    }
    // Each refusal must come before the first send, so no partial label reaches the printer.
    EXPECT_TRUE(output->envios().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ZplRefusal,
    ::testing::Values(
        ZplErro{"UndeclaredParameter", "SELECT :LOTE N FROM DUAL", "1",
                "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (90) não previsto na Rotina de Impressão"},
        ZplErro{"BadBind", "SELECT :PESO N FROM DUAL", "1",
                "Atenção Problemas no parâmetro PESO com valor abc e tipo de dados 6"},
        ZplErro{"Empty600dpiTemplate", "SELECT 1 N FROM DUAL", "3",
                "O campo Código ZPL 600 dpi do Layout Etiqueta (90) está vazio. Por favor verifique."},
        ZplErro{"UnknownResolution", "SELECT 1 N FROM DUAL", "4",
                "Resolução da impressora Zebra inválida (\"4\"). Informe 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi)."}),
    [](const auto& tc) { return std::string(tc.param.nome); });

TEST_F(ZplLayout, TheStationsResolutionPicksTheTemplateAndABlankOneIsRefused)
{
    // The prefixes 203: and 300: show in the output which template was used.
    layout("SELECT 1 N FROM DUAL", "203:<<N>>");
    session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET LAYOUT_ETIQUETA_300DPI = '300:<<N>>' WHERE ID_LAYOUT_EXP = 90");
    // The name is in lower case and the ESTACAO below in upper case, so the station must be
    // matched regardless of case.
    qputenv("ClientName", "estacao-zpl");
    session->execute(
        "INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, ESTACAO, CODIGO_EMPRESA, RESOLUCAO_IMPRESSORA_ZEBRA) "
        "VALUES (77, 'ESTACAO-ZPL', 1, '2')");
    TParametrosEtiquetaList lista;
    ASSERT_TRUE(imprime(lista, ""));
    EXPECT_EQ(output->envios().at(0).bytes, "300:1");
    // A station row with a null resolution is refused, while a station with no row, as after the
    // delete below, falls back to the 203 dpi template.
    session->execute(
        "UPDATE KOVRA_PCP.PARAMETRO_BALANCA SET RESOLUCAO_IMPRESSORA_ZEBRA = NULL WHERE ID_PARAMETRO_BALANCA = 77");
    EXPECT_THROW(imprime(lista, ""), OperatorError);
    session->execute("DELETE FROM KOVRA_PCP.PARAMETRO_BALANCA WHERE ID_PARAMETRO_BALANCA = 77");
    ASSERT_TRUE(imprime(lista, ""));
    // Reads the last send, because the 300 dpi label is still first in the list.
    EXPECT_EQ(output->envios().back().bytes, "203:1");
    // The variable belongs to the whole process and would otherwise carry over into later tests.
    qunsetenv("ClientName");
}

} // namespace
} // namespace kovra::devices::test
