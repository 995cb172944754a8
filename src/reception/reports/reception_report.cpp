/*
 * Builds one printable report for a reception from three queries: the header with a row per
 * product or material, the boxes of the group being printed, and the grand total. The constructor
 * only prepares SQL and layout; abre then opens the header and total queries, and both the preview
 * and the PDF path call it first. During layout the sub-report reopens the box query with the
 * current group's CHAVE, and beforePrint handlers fill the labels that no field feeds. Both output
 * paths close the three queries afterwards; setting impresso is a separate call.
 */
#include "reception/reports/reception_report.h"

#include "common/U_KOVRA.h"
#include "forms/C_Preview.h"
#include "platform/db/datetime.h"
#include "platform/db/field.h"
#include "platform/db/format.h"
#include "platform/report/render.h"

namespace kovra::reception {

namespace {

using report::Element;
using report::ElementKind;

// One row per product and per material received: CHAVE tells them apart ("P" + product sequence,
// "M" + material code), so that product 101 and material 101 are two groups.
const char* const kRecepcao = R"(SELECT /*PRG #314*/ R.ID_RECEPCAO_PRODUTO,
       '(' || R.CODIGO_EMPRESA || ') ' || EMP.RAZAO_SOCIAL EMPRESA,
       R.TIPO_RECEPCAO,
       DECODE(R.TIPO_RECEPCAO, 'E', 'Entrada Produtos', 'D', 'Devolução', 'M', 'Entrada Materiais', '') DESCRICAO_TIPO,
       ENT.CODIGO_ENTIDADE || ' - ' || ENT.NOME ENTIDADE,
       PED.NUMERO_PEDIDO, R.PLACA_VEICULO,
       DECODE(T.SEQUENCIAL_TRANSPORTADORA, NULL, NULL, T.SEQUENCIAL_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL) TRANSPORTADORA,
       KOVRA.RETIRA_ENTER_FINAL(SUBSTR(R.OBSERVACAO, 1, 500)) OBSERVACAO,
       R.NUMERO_NOTA_ENTRADA, R.SERIE,
       DECODE(R.NUMERO_ORDEM_COMPRA, NULL, NULL, R.ANO_ORDEM_COMPRA || '-' || R.NUMERO_ORDEM_COMPRA) ORDEM_COMPRA,
       R.DATA_RECEPCAO,
       DECODE(MD.CODIGO_MOTIVO_DEVOLUCAO_VENDA, NULL, NULL, MD.CODIGO_MOTIVO_DEVOLUCAO_VENDA || ' - ' || MD.DESCRICAO) MOTIVO_DEVOLUCAO,
       R.CODIGO_ALMOXARIFADO,
       DECODE(A.CODIGO_ALMOXARIFADO, NULL, NULL, A.CODIGO_ALMOXARIFADO || ' - ' || SUBSTR(A.NOME, 1, 40)) ALMOXARIFADO,
       X.TIPO, X.CODIGO SEQUENCIAL_PRODUTO, X.TIPO || X.CODIGO CHAVE, X.PRODUTO, X.ESPECIE_VOLUME,
       USER USUARIO
  FROM KOVRA_VEN.RECEPCAO_PRODUTO R, KOVRA_FIS.EMPRESA EMP, KOVRA_VEN.ENTIDADE ENT, KOVRA_VEN.PEDIDO PED,
       KOVRA_VEN.TRANSPORTADORA T, KOVRA_VEN.MOTIVO_DEVOLUCAO_VENDA MD, KOVRA_MAT.ALMOXARIFADO A,
       (SELECT DISTINCT 'P' TIPO, I.ID_RECEPCAO_PRODUTO, P.SEQUENCIAL_PRODUTO CODIGO,
               P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO PRODUTO, P.ESPECIE_VOLUME
          FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.PRODUTO P
         WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO
        UNION
        SELECT DISTINCT 'M' TIPO, I.ID_RECEPCAO_PRODUTO, M.CODIGO_MATERIAL CODIGO,
               M.CODIGO_MATERIAL || ' - ' || M.NOME PRODUTO, ' ' ESPECIE_VOLUME
          FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I, KOVRA_MAT.MATERIAL M
         WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO) X
 WHERE X.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO
   AND EMP.CODIGO_EMPRESA (+) = R.CODIGO_EMPRESA
   AND ENT.ID_ENTIDADE (+) = R.ID_ENTIDADE
   AND PED.SEQUENCIAL_PEDIDO (+) = R.SEQUENCIAL_PEDIDO
   AND T.SEQUENCIAL_TRANSPORTADORA (+) = R.SEQUENCIAL_TRANSPORTADORA
   AND MD.CODIGO_MOTIVO_DEVOLUCAO_VENDA (+) = R.CODIGO_MOTIVO_DEVOLUCAO_VENDA
   AND A.CODIGO_ALMOXARIFADO (+) = R.CODIGO_ALMOXARIFADO
 ORDER BY X.TIPO DESC, X.CODIGO)";

// The boxes of one product or material, with what is over or under its net weight.
const char* const kItens = R"(SELECT Y.PESO, Y.QUANTIDADE,
       DECODE(SIGN(NVL(Y.PESO, 0) - NVL(Y.PESO_LIQUIDO, 0)), -1, 0, Y.QUANTIDADE) QTDE_ACIMA,
       DECODE(SIGN(NVL(Y.PESO, 0) - NVL(Y.PESO_LIQUIDO, 0)), -1, 0, Y.PESO) PESO_ACIMA,
       DECODE(SIGN(NVL(Y.PESO, 0) - NVL(Y.PESO_LIQUIDO, 0)), -1, Y.QUANTIDADE, 0) QTDE_ABAIXO,
       DECODE(SIGN(NVL(Y.PESO, 0) - NVL(Y.PESO_LIQUIDO, 0)), -1, Y.PESO, 0) PESO_ABAIXO,
       AVG(Y.PESO) OVER () MEDIA
  FROM (SELECT I.ID_ITEM_RECEPCAO_PRODUTO ID, I.PESO, I.QUANTIDADE, P.PESO_LIQUIDO
          FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.PRODUTO P
         WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO
           AND 'P' || I.SEQUENCIAL_PRODUTO = :CHAVE_MATERIA
        UNION ALL
        SELECT I.ID_ITEM_RECEPCAO_MATERIAL ID, I.PESO, I.QUANTIDADE, M.PESO_LIQUIDO
          FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I, KOVRA_MAT.MATERIAL M
         WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO
           AND 'M' || I.CODIGO_MATERIAL = :CHAVE_MATERIA) Y
 ORDER BY Y.ID)";

// UNION ALL keeps two boxes of equal weight and quantity as two rows, where UNION would merge
// them. An aggregate without GROUP BY returns a row even with no boxes, so NVL and the DECODE turn
// that case into zeros and avoid dividing by zero. Boxes of 10, 12 and 14 give CAIXAS 3, PESO 36
// and MEDIA 12.
const char* const kTotal = R"(SELECT COUNT(1) CAIXAS, NVL(SUM(Y.QUANTIDADE), 0) PECAS, NVL(SUM(Y.PESO), 0) PESO,
       DECODE(COUNT(1), 0, 0, SUM(Y.PESO) / COUNT(1)) MEDIA
  FROM (SELECT I.PESO, I.QUANTIDADE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO
        UNION ALL
        SELECT I.PESO, I.QUANTIDADE FROM KOVRA_VEN.ITEM_RECEPCAO_MATERIAL I WHERE I.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO) Y)";

const char* const kPeso = "#,0.000;-#,0.000 -";

// Gives an empty string both for a column that is not in the result and for a result without rows,
// so the print handlers can treat the two alike.
std::string texto(const db::Query& q, const char* nome)
{
    const db::Field* f = const_cast<db::Query&>(q).findField(nome);
    return f && !q.isEmpty() ? f->asString() : std::string{};
}

} // namespace

// The queries must exist before monta runs, because the layout stores raw pointers to them as its
// data sets.
RelatorioRecepcao::RelatorioRecepcao(std::shared_ptr<db::Session> sessao, double idRecepcao, std::string descricaoTipo)
    : sessao_(std::move(sessao)), id_(idRecepcao), descricaoTipo_(std::move(descricaoTipo))
{
    Q_RRecepcao = std::make_unique<db::Query>(sessao_);
    Q_RRecepcao->setSqlText(kRecepcao);
    Q_RItemRecepcao = std::make_unique<db::Query>(sessao_);
    Q_RItemRecepcao->setSqlText(kItens);
    // The box query is reopened for each group, so the format is set again after each opening, on
    // the fields of the current result.
    Q_RItemRecepcao->afterOpen = [](db::Query& q) {
        for (const char* c : {"PESO", "PESO_ACIMA", "PESO_ABAIXO", "MEDIA"})
            if (db::Field* f = q.findField(c))
                f->displayFormat = kPeso;
    };
    Q_TotalRecepcao = std::make_unique<db::Query>(sessao_);
    Q_TotalRecepcao->setSqlText(kTotal);
    monta();
}

// Members are destroyed in reverse order of declaration, so both reports go before the queries
// they point to. Keep the queries declared first.
RelatorioRecepcao::~RelatorioRecepcao() = default;

// Closing first lets this be called again and read fresh data. The box query is not opened here:
// it also needs CHAVE_MATERIA, which is known only when a group is printed.
void RelatorioRecepcao::abre()
{
    for (auto* q : {Q_RRecepcao.get(), Q_TotalRecepcao.get()}) {
        q->close();
        q->paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(id_);
        q->open();
    }
}

// Runs once, before any data is read. Labels created with an empty text, such as vTipo or vCaixas,
// are placeholders that the beforePrint handlers look up by name, so a name changed here must be
// changed there too.
void RelatorioRecepcao::monta()
{
    ppReport_ = std::make_unique<report::Report>();
    auto& r = *ppReport_;
    r.page.marginLeftMm = r.page.marginRightMm = r.page.marginTopMm = r.page.marginBottomMm = 6.35;
    r.dataSet = Q_RRecepcao.get();
    r.title = "Recepção de Produtos";

    auto& h = r.pageHeader;
    h.height = 190;
    Element logo;
    logo.kind = ElementKind::Image;
    logo.name = "Logo";
    logo.width = 110;
    logo.height = 50;
    h.add(logo);
    h.add(report::labelElement("ppLblTitulo", "Recepção de Produtos", 130, 10, 500, true)).fontSize = 12;
    // Rows stand 16 apart, from 60 to 156, and the value elements below repeat these y positions
    // by hand: move a caption and its value must follow.
    const struct {
        const char* nome;
        const char* texto;
        double y;
    } linhas[] = {{"TIPO", "Tipo Recepção :", 60},      {"ENTIDADE", "Entidade :", 76},
                  {"PEDIDO", "Pedido :", 92},           {"DOCUMENTO", "Documento Entrada :", 108},
                  {"ORDEM", "Ordem Compra :", 124},     {"DATA", "Data Recepção :", 140},
                  {"MOTIVO", "Motivo Devolução :", 156}};
    // Captions wide enough for one line each, values beside them.
    for (const auto& l : linhas)
        h.add(report::labelElement(l.nome, QString::fromUtf8(l.texto), 0, l.y, 135, true));
    h.add(report::labelElement("vTipo", "", 140, 60, 260, false));
    h.add(report::fieldElement("ENTIDADE", 140, 76, 590, Qt::AlignLeft));
    h.add(report::fieldElement("NUMERO_PEDIDO", 140, 92, 200, Qt::AlignLeft));
    h.add(report::fieldElement("NUMERO_NOTA_ENTRADA", 140, 108, 110, Qt::AlignLeft));
    h.add(report::labelElement("L_Serie", "Série :", 255, 108, 50, true));
    h.add(report::fieldElement("SERIE", 305, 108, 60, Qt::AlignLeft));
    h.add(report::fieldElement("ORDEM_COMPRA", 140, 124, 200, Qt::AlignLeft));
    h.add(report::labelElement("vData", "", 140, 140, 120, false));
    h.add(report::fieldElement("MOTIVO_DEVOLUCAO", 140, 156, 260, Qt::AlignLeft));
    // The right-hand column has captions from 400 to 515 and values up to 730. The row at 76 has
    // no entry because ENTIDADE already spans 140 to 730.
    h.add(report::labelElement("L_Empresa", "Empresa :", 400, 60, 115, true));
    h.add(report::fieldElement("EMPRESA", 515, 60, 215, Qt::AlignLeft));
    h.add(report::labelElement("L_Codigo", "Código :", 400, 92, 115, true));
    h.add(report::fieldElement("ID_RECEPCAO_PRODUTO", 515, 92, 120, Qt::AlignLeft));
    h.add(report::labelElement("L_Almox", "Almoxarifado :", 400, 108, 115, true));
    h.add(report::fieldElement("ALMOXARIFADO", 515, 108, 215, Qt::AlignLeft));
    h.add(report::labelElement("L_Transp", "Transportadora :", 400, 124, 115, true));
    h.add(report::fieldElement("TRANSPORTADORA", 515, 124, 215, Qt::AlignLeft));
    h.add(report::labelElement("L_Placa", "Placa Veículo :", 400, 140, 115, true));
    h.add(report::fieldElement("PLACA_VEICULO", 515, 140, 120, Qt::AlignLeft));
    h.add(report::labelElement("L_Obs", "Observações :", 0, 172, 135, true));
    h.add(report::fieldElement("OBSERVACAO", 140, 172, 590, Qt::AlignLeft));
    // Runs as the band is printed, when the queries are open, unlike monta itself. It captures
    // this, so the report can be used only while this object lives.
    h.beforePrint = [this](report::Band& b, int) {
        const auto& q = *Q_RRecepcao;
        b.find("ppLblTitulo")->text = QString::fromStdString("Recepção de Produtos - " + db::formatFloat(id_));
        // E, D and M have the report's own names; the list's caption for every other type.
        std::string tipo = texto(q, "DESCRICAO_TIPO");
        if (tipo.empty())
            tipo = descricaoTipo_;
        b.find("vTipo")->text = QString::fromStdString(tipo);
        const db::Field* data = const_cast<db::Query&>(q).findField("DATA_RECEPCAO");
        b.find("vData")->text = data && !q.isEmpty() && !data->isNull()
                                    ? QString::fromStdString(db::formatDate(db::dateOnly(data->asDateTime())))
                                    : QString();
        // Caption and value are hidden together so that no caption stands alone. Visibility is set
        // both ways, since the elements stay in the layout and would keep an earlier false.
        const bool placa = !texto(q, "PLACA_VEICULO").empty();
        b.find("L_Placa")->visible = placa;
        b.find("PLACA_VEICULO")->visible = placa;
    };

    // The box weights of a group, four a line, then its totals.
    itens_ = std::make_shared<report::Report>();
    auto& s = *itens_;
    s.dataSet = Q_RItemRecepcao.get();
    s.detailColumns = 6;
    s.detail.height = 15;
    s.detail.add(report::fieldElement("PESO", 0, 0, 110, Qt::AlignRight));
    s.summary.height = 36;
    // Each total wide enough for its bold text, a space clear of the next (a three-digit box count
    // never touches "Peças:").
    s.summary.add(report::labelElement("L_Total", "Total do Produto:", 0, 2, 112, true));
    // Counts rows, so it gives boxes, while the next element sums QUANTIDADE and gives pieces:
    // three boxes of 20 pieces give 3 and 60.
    Element caixas;
    caixas.kind = ElementKind::Count;
    caixas.name = "Caixas";
    caixas.left = 112;
    caixas.top = 2;
    caixas.width = 44;
    caixas.alignment = Qt::AlignRight;
    caixas.bold = true;
    s.summary.add(caixas);
    s.summary.add(report::sumElement("QUANTIDADE", 162, 2, 104, 0, "Peças: "));
    s.summary.add(report::sumElement("PESO", 270, 2, 100, 3, {}));
    s.summary.add(report::labelElement("L_Media", "Média Cx:", 378, 2, 66, true));
    // MEDIA is AVG(...) OVER (), which repeats the group's mean on each box row, so a plain field
    // works here whichever row is current.
    s.summary.add(report::fieldElement("MEDIA", 446, 2, 90, Qt::AlignRight));
    // The query tests only for a negative difference, so a box at exactly the net weight counts as
    // above. With a net weight of 10 and one-piece boxes of 9.8, 10 and 10.4, the sums are 2 and
    // 20.4 above, 1 and 9.8 below.
    s.summary.add(report::labelElement("L_Acima", "Acima Peso Líquido:", 0, 18, 116, false));
    s.summary.add(report::sumElement("QTDE_ACIMA", 120, 18, 60, 0, {}));
    s.summary.add(report::sumElement("PESO_ACIMA", 180, 18, 100, 3, {}));
    s.summary.add(report::labelElement("L_Abaixo", "Abaixo Peso Líquido", 300, 18, 120, false));
    s.summary.add(report::sumElement("QTDE_ABAIXO", 420, 18, 60, 0, {}));
    s.summary.add(report::sumElement("PESO_ABAIXO", 480, 18, 100, 3, {}));

    report::Group grupo;
    // A new group starts when CHAVE changes, which relies on the query's order by TIPO DESC and
    // CODIGO. Products come first, as P sorts after M.
    grupo.field = "CHAVE";
    grupo.header.height = 20;
    grupo.header.add(report::labelElement("L_Produto", "Produto :", 0, 2, 70, true));
    grupo.header.add(report::fieldElement("PRODUTO", 70, 2, 600, Qt::AlignLeft)).bold = true;
    grupo.footer.height = 4;
    Element sub;
    sub.kind = ElementKind::SubReport;
    sub.name = "ppSubReport1";
    sub.left = 10;
    sub.top = 0;
    sub.width = 700;
    sub.subReport = itens_;
    // The key is read from the header row the report passes in, not from the query's current
    // record. For P101 the product branch of the box query returns the boxes, and the material
    // branch, whose keys start with M, returns none.
    sub.beforeSubReport = [this](int row) {
        auto& q = *Q_RItemRecepcao;
        q.close();
        q.paramByName("ID_RECEPCAO_PRODUTO").setAsFloat(id_);
        const db::Field* chave = Q_RRecepcao->findField("CHAVE");
        q.paramByName("CHAVE_MATERIA").value =
            row >= 0 && chave ? Q_RRecepcao->valueAt(row, chave->index()) : db::Value();
        q.open();
    };
    grupo.footer.add(sub);
    // The list takes a copy of grupo, so its header, footer and sub-report must be complete by
    // now. The copy still refers to the same itens_.
    r.groups = {grupo};
    // A header row's data is already in the group header and its boxes come through the footer's
    // sub-report, so the detail band has nothing to print.
    r.detail.height = 0;
    r.detail.visible = false;

    r.summary.height = 22;
    // Under the groups' totals (the groups' sub-report stands 10 to the right).
    r.summary.add(report::labelElement("L_TotalGeral", "Total Geral:", 10, 4, 112, true));
    // Positions are the sub-report's plus 10, with equal widths: 112 becomes 122, 162 becomes 172,
    // 270 becomes 280. Change one set and the other must follow, or the columns no longer line up.
    r.summary.add(report::labelElement("vCaixas", "", 122, 4, 44, false)).alignment = Qt::AlignRight;
    r.summary.add(report::labelElement("vPecas", "", 172, 4, 104, false)).alignment = Qt::AlignRight;
    r.summary.add(report::labelElement("vPeso", "", 280, 4, 100, false)).alignment = Qt::AlignRight;
    r.summary.add(report::labelElement("L_MediaGeral", "Média Cx:", 388, 4, 66, true));
    r.summary.add(report::labelElement("vMedia", "", 456, 4, 90, false)).alignment = Qt::AlignRight;
    // The report's own rows are products and materials, not boxes, so the totals come from their
    // own query. valor gives 0 when that query is closed or empty, as there is no row to read.
    r.summary.beforePrint = [this](report::Band& b, int) {
        auto& t = *Q_TotalRecepcao;
        const auto valor = [&](const char* c) { return t.active() && !t.isEmpty() ? t.fieldByName(c).asFloat() : 0.0; };
        b.find("vCaixas")->text = QString::fromStdString(db::formatFloatMask(valor("CAIXAS"), "0,;-0,"));
        b.find("vPecas")->text = QString::fromStdString("Peças: " + db::formatFloatMask(valor("PECAS"), "0,;-0,"));
        b.find("vPeso")->text = QString::fromStdString(db::formatFloatMask(valor("PESO"), "#,0.000;-#,0.000"));
        b.find("vMedia")->text = QString::fromStdString(db::formatFloatMask(valor("MEDIA"), "#,0.000;-#,0.000"));
    };

    r.pageFooter.height = 18;
    r.pageFooter.add(report::labelElement("Sistema", "KOVRA - Gestão Industrial", 0, 0, 250, false));
    r.pageFooter.add(report::printedAtElement("Emissão: ", 260, 200));
    r.pageFooter.add(report::pageNumberElement("Pag.: ", 470, 70));
    r.pageFooter.add(report::labelElement("vUsuario", "", 550, 0, 180, false));
    r.pageFooter.beforePrint = [this](report::Band& b, int) {
        b.find("vUsuario")->text = QString::fromStdString("Usuário: " + texto(*Q_RRecepcao, "USUARIO"));
    };

    // The null test means the logo is fetched once and then kept. If none is returned or the call
    // throws, the image stays null and the next print tries again.
    r.beforePrint = [](report::Report& rel) {
        if (auto* l = rel.pageHeader.find("Logo"); l && l->image.isNull()) {
            try {
                if (auto imagem = U_KOVRA::RetornaLogotipoEmpresa())
                    l->image = *imagem;
            } catch (const std::exception&) { // the report prints without its logo
            }
        }
    };
}

// The queries stay open until Execute returns, because the report's handlers read them during
// layout. The result is only passed back; nothing is marked as printed here.
bool RelatorioRecepcao::visualiza(QWidget* parent)
{
    abre();
    forms::TF_Preview preview(parent);
    preview.Execute(*ppReport_);
    const bool impresso = preview.Impresso();
    Q_RRecepcao->close();
    Q_RItemRecepcao->close();
    Q_TotalRecepcao->close();
    return impresso;
}

// layout() must run between abre and the closing calls, because it needs the open queries. erro
// may be null and is written only on failure, so a successful save leaves the caller's text as it
// was.
bool RelatorioRecepcao::gravaPdf(const std::string& destino, std::string* erro)
{
    abre();
    QString falha;
    const bool ok = report::writePdf(ppReport_->layout(), QString::fromStdString(destino), ppReport_->title, &falha);
    Q_RRecepcao->close();
    Q_RItemRecepcao->close();
    Q_TotalRecepcao->close();
    if (!ok && erro)
        *erro = falha.toStdString();
    return ok;
}

// Uses none of the report's queries, so it can run after they are closed. Repeating it leaves the
// same value, and an id without a row updates nothing and raises no SQL error.
void RelatorioRecepcao::marcaImpresso()
{
    db::Transaction t = sessao_->startTransaction();
    sessao_->execute(
        " update /*PRG #314*/ kovra_ven.recepcao_produto \n    set impresso = 1 \n  where id_recepcao_produto = :id_recepcao_produto ",
        {{"id_recepcao_produto", id_}});
    t.commit();
}

} // namespace kovra::reception
