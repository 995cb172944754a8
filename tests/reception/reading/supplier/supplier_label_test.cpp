/*
 * Checks supplier label reading from the innermost step outwards: a date text through its mask, a
 * label cut into fields by a layout, then the reader with its item rows and label requests. The
 * field tests pass a layout built in memory, while the end-to-end tests use the layout rows the
 * fixture inserted. A field that cannot be filled is flagged missing, and the reader hands such a
 * label to completaValores, where a test drives the dialog through a callback. The closing group
 * covers refusals, which show one message and write no item.
 */
#include "reception/reading/supplier/supplier_fixture.h"

#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/ui/widgets.h"
#include "reception/reading/U_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using namespace kovra::reception::test;

namespace {

// Wrapped in db::Value because the dates it is compared with can also be null.
db::Value dia(int a, int m, int d) { return db::Value(db::makeDateTime(a, m, d)); }

// ---- the date mask --------------------------------------------------------------------------

struct CasoData {
    const char* nome;
    const char* texto;
    const char* formato;
    // Expected even when no date results: 240231 still gives 31/02/24.
    const char* dataTexto;
    int ano, mes, diaDoMes; // 0: no date
};

// GoogleTest finds PrintTo through the argument's namespace when it reports a parameter, so a
// failure shows the case name and not a dump of the struct.
void PrintTo(const CasoData& c, std::ostream* os) { *os << c.nome; }

class DateMask : public ::testing::TestWithParam<CasoData> {};

TEST_P(DateMask, ReadsTheLabelsDateThroughItsMask)
{
    const auto& c = GetParam();
    std::string t;
    // Two results come back: the date as return value, empty if the text is no date, and the text
    // with separators through the pointer.
    const auto d = FormataDataEtiquetaFornecedor(c.texto, c.formato, &t);
    EXPECT_EQ(t, c.dataTexto);
    if (c.ano == 0)
        EXPECT_FALSE(d.has_value());
    else
        EXPECT_EQ(d, std::optional<db::DateTime>(db::makeDateTime(c.ano, c.mes, c.diaDoMes)));
}

// The mask assigns characters by position: in 240131 under YYMMDD, 24 is the year, 01 the month
// and 31 the day. A stands for the year just as Y does, and lower case works too. Two-digit years
// land in the 2000s here, while the text keeps its two digits. The last two cases fit the mask but
// give no date, one for 31 February and one for letters in the month.
INSTANTIATE_TEST_SUITE_P(
    Supplier, DateMask,
    ::testing::Values(CasoData{"YearMonthDay", "240131", "YYMMDD", "31/01/24", 2024, 1, 31},
                      CasoData{"DayMonthLongYear", "05122026", "DDMMAAAA", "05/12/2026", 2026, 12, 5},
                      CasoData{"LowerCaseMask", "261210", "yymmdd", "10/12/26", 2026, 12, 10},
                      CasoData{"SeparatorsInTheMaskAreSkipped", "31/01/2024", "DD/MM/YYYY", "31/01/2024", 2024, 1, 31},
                      CasoData{"DayThatDoesNotExist", "240231", "YYMMDD", "31/02/24", 0, 0, 0},
                      CasoData{"LettersWhereDigitsBelong", "24AB31", "YYMMDD", "31/AB/24", 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- reading the fields ---------------------------------------------------------------------

struct Linha {
    const char* campo;
    // Start, counted from 1, and length; both are 0 where the label does not hold the field.
    int posicao, tamanho;
    // C cuts the value from the label or computes it, D takes casoNulo as the default, and M
    // leaves the field to the operator.
    const char* tipo;
    // Number of decimals for a weight, mask for a date. The default date 01/12/2026 is read day
    // first with this left empty.
    const char* formato;
    const char* casoNulo;
    // When set, the value comes from other data: the validity from product and production date,
    // the tare from gross minus net, the gross weight from the product.
    bool calcula;
};

using C = CampoFornecedor;
// Mirrors the rows SupplierTest::SetUp inserts for layout 91. A change to one has to be made in
// the other, or the field tests and the end-to-end tests would work on different layouts.
const std::vector<Linha> kCompleto = {{"CODIGO_PRODUTO", 1, 6, "C", "", "", false},
                                      {"PESO_LIQUIDO", 7, 6, "C", "2", "", false},
                                      {"DATA_PRODUCAO", 13, 6, "C", "YYMMDD", "", false},
                                      {"DATA_VALIDADE", 0, 0, "C", "", "", true},
                                      {"QUANTIDADE", 19, 3, "C", "", "", false},
                                      {"PESO_BRUTO", 22, 6, "C", "2", "", false},
                                      {"TARA_TOTAL", 0, 0, "C", "", "", true}};

// Takes the base by value, so kCompleto stays unchanged and calls can be nested to swap several
// rows. Rows are matched by field name; a name absent from the base changes nothing and raises no
// error.
std::vector<Linha> com(std::vector<Linha> base, const Linha& troca)
{
    for (auto& l : base)
        if (std::string(l.campo) == troca.campo)
            l = troca;
    return base;
}

// A case names only what differs from the 44-character label read through the complete layout.
struct CasoCampos {
    const char* nome;
    // Cases fill these members with designated initializers, which must follow the declaration
    // order, so reordering the members breaks the cases.
    std::vector<Linha> linhas = kCompleto;
    std::string etiqueta = kEtiqueta44;
    std::string produto = "1001"; // plant product code found ("" none)
    // The tare is 124.95 - 123.45 = 1.5. A case that changes one of the weights must also state
    // the tare that results.
    double liquido = 123.45, bruto = 124.95, quantidade = 12, tara = 1.5;
    // The validity is 45 days after production: 21 days from 10 December to the end of the year,
    // then 24 in January.
    db::Value producao = dia(2026, 12, 10), validade = dia(2027, 1, 24);
    // Fields expected to be flagged missing; a field left out here must not be flagged.
    std::vector<CampoFornecedor> faltam = {};
};

void PrintTo(const CasoCampos& c, std::ostream* os) { *os << c.nome; }

// The fixture supplies the database in which a material code is turned into a product; its reader
// is not used by these cases.
class SupplierFields : public SupplierTest, public ::testing::WithParamInterface<CasoCampos> {};

TEST_P(SupplierFields, ReadsEachFieldByItsLayoutRow)
{
    const auto& c = GetParam();
    LayoutEtiquetaFornecedor l;
    l.existe = !c.linhas.empty();
    // Rows are stored under their field name, so their order in the case does not matter.
    for (const auto& r : c.linhas)
        l.campos[r.campo] = CampoEtiquetaFornecedor{r.posicao, r.tamanho, r.tipo, r.formato, r.casoNulo, r.calcula};
    const auto v = LeCamposEtiquetaFornecedor(*session, l, c.etiqueta, db::Value(3001));
    EXPECT_EQ(v.codigoProduto, c.produto);
    // Products 1001 and 1002 have the sequence numbers 101 and 102, hence the 900. A case with
    // another product works only if it keeps that distance; 0 means no product was found.
    EXPECT_EQ(v.sequencialProduto, c.produto.empty() ? 0 : std::stod(c.produto) - 900);
    EXPECT_DOUBLE_EQ(v.pesoLiquido, c.liquido);
    EXPECT_DOUBLE_EQ(v.pesoBruto, c.bruto);
    EXPECT_DOUBLE_EQ(v.quantidade, c.quantidade);
    EXPECT_DOUBLE_EQ(v.taraTotal, c.tara);
    EXPECT_EQ(v.dataProducao, c.producao);
    EXPECT_EQ(v.dataValidade, c.validade);
    // Starts with nothing missing and marks what the case names. Comparing the whole array also
    // catches a field flagged without cause.
    std::array<bool, kCamposFornecedor> faltam{};
    for (auto f : c.faltam)
        faltam[static_cast<int>(f)] = true;
    EXPECT_EQ(v.falta, faltam);
}

// With three decimals, 020000 and 021500 become 20 and 21.5, a tare of 1.5. A computed gross
// weight is the product's 21, so the tare is 21 - 12.345 = 8.655. The default net weight 20000
// reads as 20, giving 124.95 - 20 = 104.95. A gap carries over: without product or production date
// there is no validity, and without net weight no tare. The typed product is flagged although its
// default 123456 finds product 1001. The code 001234 finds the row stored as 1234, without its
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Supplier, SupplierFields,
    ::testing::Values(CasoCampos{.nome = "FortyFourCharacterLabel"},
                      CasoCampos{.nome = "TareComputedFromNetAndGross",
                                 .linhas = com(com(kCompleto, {"PESO_LIQUIDO", 7, 6, "C", "3", "", false}),
                                               {"PESO_BRUTO", 22, 6, "C", "3", "", false}),
                                 .etiqueta = "123456020000261210012021500LOTE0000000000001",
                                 .liquido = 20,
                                 .bruto = 21.5},
                      CasoCampos{.nome = "GrossComputedIsTheProductsGross",
                                 .linhas = com(com(kCompleto, {"PESO_BRUTO", 0, 0, "C", "", "", true}),
                                               {"PESO_LIQUIDO", 7, 6, "C", "3", "", false}),
                                 .liquido = 12.345,
                                 .bruto = 21,
                                 .tara = 8.655},
                      CasoCampos{.nome = "DefaultsFromTheLayout",
                                 .linhas = com(com(com(kCompleto, {"PESO_LIQUIDO", 0, 0, "D", "3", "20000", false}),
                                                   {"DATA_PRODUCAO", 0, 0, "D", "", "01/12/2026", false}),
                                               {"CODIGO_PRODUTO", 0, 0, "D", "", "CF-02", false}),
                                 .produto = "1002",
                                 .liquido = 20,
                                 .tara = 104.95,
                                 .producao = dia(2026, 12, 1),
                                 .validade = dia(2027, 1, 15)},
                      CasoCampos{.nome = "TypedFieldIsAlwaysLeftToTheOperator",
                                 .linhas = com(kCompleto, {"CODIGO_PRODUTO", 0, 0, "M", "", "123456", false}),
                                 .faltam = {C::CodigoProduto}},
                      CasoCampos{.nome = "NumericMaterialCodeWithLeadingZeros",
                                 .etiqueta = "001234" + kEtiqueta44.substr(6),
                                 .produto = "1002"},
                      CasoCampos{.nome = "UnknownMaterialLeavesProductAndValidityMissing",
                                 .etiqueta = "999999" + kEtiqueta44.substr(6),
                                 .produto = "",
                                 .validade = db::Value(),
                                 .faltam = {C::CodigoProduto, C::DataValidade}},
                      CasoCampos{.nome = "UnreadableDateIsMissing",
                                 .etiqueta = kEtiqueta44.substr(0, 12) + "261340" + kEtiqueta44.substr(18),
                                 .producao = db::Value(),
                                 .validade = db::Value(),
                                 .faltam = {C::DataProducao, C::DataValidade}},
                      CasoCampos{.nome = "QuantityZeroBecomesOneAndIsMissing",
                                 .etiqueta = kEtiqueta44.substr(0, 18) + "000" + kEtiqueta44.substr(21),
                                 .quantidade = 1,
                                 .faltam = {C::Quantidade}},
                      CasoCampos{.nome = "WeightThatIsNoNumberIsMissing",
                                 .etiqueta = kEtiqueta44.substr(0, 6) + "01X345" + kEtiqueta44.substr(12),
                                 .liquido = 0,
                                 .tara = 0,
                                 .faltam = {C::PesoLiquido, C::TaraTotal}},
                      CasoCampos{.nome = "NoLayoutEveryFieldMissingQuantityOne",
                                 .linhas = {},
                                 .produto = "",
                                 .liquido = 0,
                                 .bruto = 0,
                                 .quantidade = 1,
                                 .tara = 0,
                                 .producao = db::Value(),
                                 .validade = db::Value(),
                                 .faltam = {C::CodigoProduto, C::DataProducao, C::DataValidade, C::PesoLiquido,
                                            C::PesoBruto, C::Quantidade, C::TaraTotal}}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- one label, end to end ------------------------------------------------------------------

TEST_F(SupplierTest, ALabelBecomesOneItemWithTheSupplierColumnsAndItsLabelAfterCommit)
{
    // Drawing a value fixes a known starting point, so the box of the item must get the next one.
    // This holds only while nothing else draws from the sequence before the item is written.
    const double sequenciaAntes = conta("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL");
    // The label goes in with a blank at both ends and is expected in the table without them, so it
    // has to be trimmed before its length of 44 can match the layout.
    const auto r = leitor->AdicionaItemEtiquetaFornecedor(" " + kEtiqueta44 + " ");
    ASSERT_TRUE(r.recebido) << r.mensagem;
    EXPECT_TRUE(mostrados.empty());
    auto rs = session->execute(
        "SELECT NUMERO_CAIXA, PESO, QUANTIDADE, TARA_TOTAL, TARA_CAIXA, TARA_EMBALAGEM, "
        "ETIQUETA_FORNECEDOR, DATA_PRODUCAO, DATA_VALIDADE, ID_DESTINO_RECEPCAO_PRODUTO, ID_IDIOMA, "
        "NUMERO_NOTA_ENTRADA, SEQUENCIAL_PRODUTO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 910");
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto& l = rs.rows[0];
    // The box number is the next sequence value as a plain number (no padding), then the prefix.
    EXPECT_EQ(db::valueToString(l[0]), db::formatFloat(sequenciaAntes + 1));
    EXPECT_DOUBLE_EQ(l[1].number().value_or(0), 123.45);
    EXPECT_DOUBLE_EQ(l[2].number().value_or(0), 12);
    EXPECT_DOUBLE_EQ(l[3].number().value_or(0), 1.5);
    // The fallback of -1 makes a null fail: this column and the next must hold a real 0. For the
    // values above, a fallback of 0 is enough, since none of them is expected to be 0.
    EXPECT_DOUBLE_EQ(l[4].number().value_or(-1), 0);
    EXPECT_DOUBLE_EQ(l[5].number().value_or(-1), 0);
    EXPECT_EQ(db::valueToString(l[6]), kEtiqueta44);
    EXPECT_EQ(db::valueToString(l[7]), "10/12/2026");
    EXPECT_EQ(db::valueToString(l[8]), "24/01/2027");
    // Destination 1 and invoice 9501 match the reception's header row, and language 1 matches the
    // window's idioma.
    EXPECT_EQ(l[9].number(), 1.0);
    EXPECT_EQ(l[10].number(), 1.0);
    EXPECT_EQ(db::valueToString(l[11]), "9501");
    EXPECT_EQ(l[12].number(), 101.0);
    // One label is requested, and outside a transaction. Requested earlier, it could describe an
    // item that a rollback then removes.
    ASSERT_EQ(requester->pedidos.size(), 1u);
    EXPECT_FALSE(requester->emTransacao.at(0));
}

TEST_F(SupplierTest, TheSameLabelAgainIsRefusedNamingTheReceptionThatHasIt)
{
    ASSERT_TRUE(leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44).recebido);
    // The refusal also tells the caller, through limpaDadosEntrada, to clear the input, and its
    // message carries no error flag.
    const auto r = leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44);
    EXPECT_FALSE(r.recebido);
    EXPECT_TRUE(r.limpaDadosEntrada);
    EXPECT_EQ(mostrados, (decltype(mostrados){{"Etiqueta informada já foi lida na Recepção: 910!", 28, false}}));
    EXPECT_EQ(itens(), 1);

    // Also from another reception of the same supplier.
    session->execute(
        "UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_RECEPCAO_PRODUTO = 800 WHERE ID_RECEPCAO_PRODUTO = 910");
    // Without this, at(0) below would still be the first refusal, the one that names 910.
    mostrados.clear();
    // Just the item's reception id has changed, so the number in the message must come from the
    // item row and not from the open reception. Reception 910 has lost its item by then, hence the
    // count of 0.
    EXPECT_FALSE(leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44).recebido);
    EXPECT_EQ(std::get<0>(mostrados.at(0)), "Etiqueta informada já foi lida na Recepção: 800!");
    EXPECT_EQ(itens(), 0);
}

TEST_F(SupplierTest, ARepeatedLabelIsReadAgainWhereTheSupplierAllowsIt)
{
    // The flag changes after SetUp has built the reader, so the test passes only if the reader
    // sees the table's current value when it reads a label.
    session->execute(
        "UPDATE KOVRA_MAT.CODBAR_FORNECEDOR SET PERMITE_LEITURA_ETQ_REPETIDA = 1 WHERE ID_CODBAR_FORNECEDOR = 91");
    EXPECT_TRUE(leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44).recebido);
    EXPECT_TRUE(leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44).recebido);
    EXPECT_EQ(itens(), 2);
    // Two readings of one label are two boxes with their own numbers, so the label text does not
    // identify a box where repeats are allowed.
    EXPECT_EQ(
        conta(
            "SELECT COUNT(DISTINCT NUMERO_CAIXA) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 910"),
        2);
}

TEST_F(SupplierTest, MissingFieldsGoToTheDialogWithExactlyThoseEnabledAndCancelWritesNothing)
{
    // A code of a length the supplier has no layout for: every field typed, quantity 1.
    std::vector<std::array<bool, 7>> habilitados;
    // The hook below captures this by reference, so one hook can cancel the first reading and
    // confirm the later ones.
    int resposta = 0; // 0 cancel, 1 confirm with values
    // Product 1002 belongs to material 5002, which the fixture's invoice lacks. Without this item
    // the reading would be refused because the product is not on the invoice.
    session->execute("INSERT INTO KOVRA_MAT.ITEM_ENTRADA (ID_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                     "CODIGO_ALMOXARIFADO, QUANTIDADE, PESO) VALUES (95012, 9501, 5002, 10, 6, 150)");
    // Takes the operator's place: CompletaPorDialogo hands the form to the inner callback, which
    // fills it and presses a button. Both lambdas refer to locals of this test, so the hook must
    // not run after the test body has ended.
    leitor->ganchos.completaValores = [&](ValoresEtiquetaFornecedor& v) {
        return CompletaPorDialogo(v, db::Value(3001), nullptr, [&](TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor& f) {
            // The flags run product, production date, validity, net weight, gross weight,
            // quantity, tare; the arrays expected further down rely on this order.
            habilitados.push_back({f.edtProduto->isEnabled(), f.edtDataProducao->isEnabled(),
                                   f.edtDataValidade->isEnabled(), f.edtPesoLiquido->isEnabled(),
                                   f.edtPesoBruto->isEnabled(), f.edtQuantidade->isEnabled(),
                                   f.edtTaraTotal->isEnabled()});
            // An open product field marks the reading without a layout, since the later reading
            // with a typed quantity leaves the product closed.
            if (f.edtProduto->isEnabled()) {
                EXPECT_EQ(f.edtQuantidade->Value(), 1) << "no layout: the quantity starts at 1";
            }
            if (resposta == 0) {
                f.B_SairClick();
                return;
            }
            // The operator types only into the fields that are open.
            if (f.edtProduto->isEnabled())
                f.edtProduto->setText("1002");
            if (f.edtDataProducao->isEnabled())
                f.edtDataProducao->setText("01/12/2026");
            if (f.edtPesoLiquido->isEnabled())
                f.edtPesoLiquido->setValue(24.5);
            if (f.edtPesoBruto->isEnabled())
                f.edtPesoBruto->setValue(25.6);
            if (f.edtQuantidade->isEnabled())
                f.edtQuantidade->setValue(6);
            if (f.edtTaraTotal->isEnabled())
                f.edtTaraTotal->setValue(1.1);
            // The validity is not typed even when it is open. OK must accept that, as the row is
            // expected with a null DATA_VALIDADE.
            f.B_OkClick();
        });
    };
    const std::string curto = "CF-02|20261201|24500";
    // Cancelling is not a refusal: no item and no message. As nothing was stored, the same code
    // can be read again below without counting as a repeated label.
    EXPECT_FALSE(leitor->AdicionaItemEtiquetaFornecedor(curto).recebido);
    EXPECT_EQ(itens(), 0);
    EXPECT_TRUE(mostrados.empty());

    resposta = 1;
    ASSERT_TRUE(leitor->AdicionaItemEtiquetaFornecedor(curto).recebido);
    EXPECT_EQ(habilitados.back(), (std::array<bool, 7>{true, true, true, true, true, true, true}));
    // The invoice holds material 5002 too for this case.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 910 "
                    "AND SEQUENCIAL_PRODUTO = 102 AND PESO = 24.5 AND QUANTIDADE = 6 AND TARA_TOTAL = 1.1 "
                    "AND ETIQUETA_FORNECEDOR = 'CF-02|20261201|24500' AND DATA_VALIDADE IS NULL"),
              1);

    // A typed field ("M") opens the dialog with only that field enabled, even with a value read.
    session->execute(
        "UPDATE KOVRA_MAT.CODBAR_FORNECEDOR_CAMPO SET TIPO = 'M' WHERE ID_CODBAR_FORNECEDOR = 91 AND CAMPO = 'QUANTIDADE'");
    // The label itself says 12, but the 6 typed by the operator must win, while the net weight of
    // 123.45 stays as read. This label has not been received yet in this test, so the repeat check
    // does not stop it.
    ASSERT_TRUE(leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44).recebido);
    EXPECT_EQ(habilitados.back(), (std::array<bool, 7>{false, false, false, false, false, true, false}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 910 "
                    "AND SEQUENCIAL_PRODUTO = 101 AND PESO = 123.45 AND QUANTIDADE = 6"),
              1);
}

// F2 in the dialog: the product search lists the products with the supplier's material codes,
// sorted by their description, and the code chosen goes into the edit with its description.
TEST_F(SupplierTest, TheProductSearchPutsTheChosenCodeIntoTheDialog)
{
    // Stays -1 if the search never opens, which then fails the check for more than one row.
    int linhas = -1;
    std::vector<std::string> descricoes;
    // The runner decides how a modal dialog is run, so the test can act inside the search without
    // a user. Dialogs of another type go to the previous runner, or to exec if there was none. The
    // lambda holds antes by reference, which is filled only when this call returns, so no dialog
    // may open before that.
    const ui::ModalRunner antes = ui::setModalRunner([&](QDialog& d) {
        auto* pesquisa = qobject_cast<forms::TF_PesquisaGlobal5*>(&d);
        if (!pesquisa)
            return antes ? antes(d) : d.exec();
        linhas = pesquisa->Query->recordCount();
        // The loop leaves the cursor past the last row, so locate has to move it onto 1002 before
        // OK takes the current row.
        for (pesquisa->Query->first(); !pesquisa->Query->eof(); pesquisa->Query->next())
            descricoes.push_back(db::valueToString(pesquisa->Query->field(1).value()));
        EXPECT_TRUE(pesquisa->Query->locate("Código", db::Value("1002")));
        pesquisa->B_OKClick();
        return d.result();
    });
    std::string codigo, descricao;
    ValoresEtiquetaFornecedor v;
    // The values start out empty and the dialog is left by cancelling, so the texts must be copied
    // out of the form while it is still open.
    CompletaPorDialogo(v, db::Value(3001), nullptr, [&](TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor& f) {
        f.B_ProdutoClick();
        codigo = f.edtProduto->text().toStdString();
        descricao = f.lblProduto->text().toStdString();
        f.B_SairClick();
    });
    // The runner refers to locals of this test and would outlive them. An ASSERT added above this
    // line could return early and leave it installed for later tests.
    ui::setModalRunner(antes);
    // With a single row, the sort check below would pass without proving anything.
    EXPECT_GT(linhas, 1);
    EXPECT_TRUE(std::is_sorted(descricoes.begin(), descricoes.end()));
    EXPECT_EQ(codigo, "1002");
    EXPECT_EQ(descricao, db::valueToString(
                             session->execute("SELECT DESCRICAO FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = '1002'")
                                 .rows.at(0)
                                 .at(0)));
}

// ---- refusals: a message, nothing written -----------------------------------------------------

struct CasoRecusa {
    const char* nome;
    // Run after SetUp, so they alter rows of a reception that has already been opened.
    std::vector<std::string> sql;
    // Null where the case keeps the window settings made by the fixture.
    std::function<void(JanelaFornecedor&)> janela;
    // Beginning of the message; text shown after it is not compared.
    std::string mensagem;
    int fonte;
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class SupplierRefusals : public SupplierTest, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(SupplierRefusals, ShowsItsMessageAndWritesNothing)
{
    const auto& c = GetParam();
    for (const auto& s : c.sql)
        session->execute(s);
    // SetUp opened the reception before the case's SQL ran. Opening it again and reading the
    // parameters once more lets changes such as a closing date or a required SIF take effect.
    abreRecepcao(910);
    leParametros();
    // Calling an empty std::function throws, so cases without a window change are skipped here.
    if (c.janela)
        c.janela(leitor->janela);
    const auto r = leitor->AdicionaItemEtiquetaFornecedor(kEtiqueta44);
    EXPECT_FALSE(r.recebido);
    // One message and no more: the first failing check must end the reading, without a second
    // complaint about the same label.
    ASSERT_EQ(mostrados.size(), 1u);
    EXPECT_EQ(std::get<0>(mostrados[0]).substr(0, c.mensagem.size()), c.mensagem);
    EXPECT_EQ(std::get<1>(mostrados[0]), c.fonte);
    EXPECT_EQ(itens(), 0);
    // A refused label must not leave a print request behind either.
    EXPECT_TRUE(requester->pedidos.empty());
}

// Each case breaks one condition of a reading that would otherwise succeed. NoActiveWarehouse
// changes the warehouse of both the reception and the product, to 99 and 98. An unknown language
// number and a language that is no number lead to different messages. The SIF is still demanded
// although the supplier's row holds 4321. In the last case the reception stays in warehouse 10
// while the invoice item moves to 11, and the message names both.
INSTANTIATE_TEST_SUITE_P(
    Supplier, SupplierRefusals,
    ::testing::Values(
        CasoRecusa{
            "ClosedReception",
            {"UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 910"},
            nullptr,
            "Recepção encerrada!\rImpossível adicionar algum item.",
            20},
        CasoRecusa{"NoActiveWarehouse",
                   {"UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET CODIGO_ALMOXARIFADO = 99 WHERE ID_RECEPCAO_PRODUTO = 910",
                    "UPDATE KOVRA_VEN.PRODUTO SET CODIGO_ALMOXARIFADO = 98 WHERE SEQUENCIAL_PRODUTO = 101"},
                   nullptr,
                   "Almoxarifado não encontrado ou inativo !",
                   28},
        CasoRecusa{"StationThatAddressesNoColdRoom",
                   {},
                   [](JanelaFornecedor& j) { j.permiteEnderecarCamara = 0; },
                   "Destino da Recepção inválido!",
                   18},
        CasoRecusa{"UnknownLabelLanguage",
                   {},
                   [](JanelaFornecedor& j) { j.idioma = "9"; },
                   "Idioma da Etiqueta a ser Impressa não localizado!",
                   23},
        CasoRecusa{"LabelLanguageNotANumber",
                   {},
                   [](JanelaFornecedor& j) { j.idioma = "PT"; },
                   "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!",
                   23},
        CasoRecusa{"SifRequiredForAPurchase",
                   {"UPDATE KOVRA_VEN.PARAMETROS SET OBRIGA_SIF_COMPRA_PRODUTOS = 1, SOLICITA_SIF_COMPRA_PRODUTOS = 1"},
                   nullptr,
                   "É Necessário Informar o S.I.F",
                   0},
        CasoRecusa{"InvoiceWithoutTheProduct",
                   {"DELETE FROM KOVRA_MAT.ITEM_ENTRADA WHERE ID_ITEM_ENTRADA = 95011"},
                   nullptr,
                   "O Produto 1001 não consta nos Itens da Nota: 9501 Série: 1!",
                   23},
        CasoRecusa{"InvoiceInAnotherWarehouse",
                   {"UPDATE KOVRA_MAT.ITEM_ENTRADA SET CODIGO_ALMOXARIFADO = 11 WHERE ID_ITEM_ENTRADA = 95011"},
                   nullptr,
                   "O Almoxarifado: 10 -  está Divergente do Almoxarifado 11 - ALMOXARIFADO EMBALAGENS",
                   0}),
    [](const auto& i) { return std::string(i.param.nome); });

} // namespace
