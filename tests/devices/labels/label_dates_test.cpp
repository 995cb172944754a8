// Dates and weights a layout's own statement computes print as an operator reads them: an expiry
// date computed from the production date as dd/mm/yyyy, a weight in the session's number format.
#include "label_fixture.h"

#include "devices/labels/U_EtiquetaZPL.h"

namespace kovra::devices::test {
namespace {

// Stores a ZPL layout whose statement computes its own columns, prints it directly through
// ImprimeEtiquetaZPL and compares the exact text sent. Each test writes layout 91 with layout(),
// fills a parameter list and calls imprime(), which returns the last text the recording output
// kept. The layout row, the extra table and the number settings all go through the fixture's one
// session.
class ZplComputedValues : public LabelTest {
protected:
    void layout(const std::string& sql, const std::string& modelo)
    {
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                         "LAYOUT_ETIQUETA) VALUES (91, 'DATAS', 1, 1, :S, :L)",
                         {{"S", sql}, {"L", modelo}});
    }
    std::string imprime(TParametrosEtiquetaList& lista)
    {
        // Two different markers keep a refused print apart from one that succeeded but sent
        // nothing.
        if (!ImprimeEtiquetaZPL(*session, lista, "LPT1", {}, "1", 91, *output))
            return "<not printed>";
        auto e = output->envios();
        return e.empty() ? "<nothing sent>" : e.back().bytes;
    }
};

TEST_F(ZplComputedValues, ExpiryAndTruncatedDatesPrintAsDates)
{
    // Day arithmetic must keep the date type: 12/12/2026 plus 45 days is 26/01/2027, not a bare
    // number.
    layout("SELECT :DATA_PRODUCAO PRODUCAO, :DATA_PRODUCAO + 45 VALIDADE, TRUNC(:DATA_PRODUCAO) DIA, "
           ":DATA_IMPRESSA IMPRESSA, ADD_MONTHS(TRUNC(:DATA_PRODUCAO), 1) MES FROM DUAL",
           "^XA^FD<<PRODUCAO>>|<<VALIDADE>>|<<DIA>>|<<IMPRESSA>>|<<MES>>^FS^XZ");
    TParametrosEtiquetaList lista;
    lista.Add({"DATA_PRODUCAO", db::DateTime{46368.0}, db::FieldType::DateTime}); // 12/12/2026
    lista.Add({"DATA_IMPRESSA", db::DateTime{46368.0}, db::FieldType::DateTime});
    EXPECT_EQ(imprime(lista), "^XA^FD12/12/2026|26/01/2027|12/12/2026|12/12/2026|12/01/2027^FS^XZ");
}

TEST_F(ZplComputedValues, ExpiryFromTheBoxesOwnDateColumn)
{
    session->execute("CREATE TABLE KOVRA_PCP.CAIXA_DATAS (ID NUMBER(10), DATA_PRODUCAO DATE)");
    session->execute("INSERT INTO KOVRA_PCP.CAIXA_DATAS VALUES (1, TO_DATE('12/12/2026', 'DD/MM/YYYY'))");
    layout("SELECT C.DATA_PRODUCAO + 45 VALIDADE, GREATEST(C.DATA_PRODUCAO, C.DATA_PRODUCAO - 1) MAIOR "
           "FROM KOVRA_PCP.CAIXA_DATAS C WHERE C.ID = 1",
           "^XA^FD<<VALIDADE>>|<<MAIOR>>^FS^XZ");
    TParametrosEtiquetaList lista;
    EXPECT_EQ(imprime(lista), "^XA^FD26/01/2027|12/12/2026^FS^XZ");
}

TEST_F(ZplComputedValues, WeightWithTheSessionsDecimalComma)
{
    // D prints the session's decimal character, so this has to run before the label does; FM drops
    // the padding blanks, giving 20,650.
    session->execute("BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
    layout("SELECT TO_CHAR(:PESO, 'FM99990D000') PESO FROM DUAL", "^XA^FDPESO LIQ.: <<PESO>> KG^FS^XZ");
    TParametrosEtiquetaList lista;
    lista.Add({"PESO", 20.65, db::FieldType::Float});
    EXPECT_EQ(imprime(lista), "^XA^FDPESO LIQ.: 20,650 KG^FS^XZ");
}

} // namespace
} // namespace kovra::devices::test
