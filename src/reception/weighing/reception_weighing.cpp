/*
 * Turns a confirmed panel weight into received boxes, either by writing a transfer box staged
 * earlier or by planning the typed product's components and reading one internal code for each.
 * The plan is built first, with product, EAN and shipped-box lookups against the session, and the
 * second half runs it inside a transaction through the injected reader. The reader and writer
 * adapters at the end share one optional LeituraPesagem: the reader fills it around a single read,
 * and the writer copies its hook and composite fields into the item written meanwhile. Both
 * adapters must therefore be built on the same pointer. A transfer has to be staged before the
 * confirmation that writes it.
 */
#include "reception/weighing/reception_weighing.h"

#include "common/U_KOVRA.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "reception/core/field_values.h"
#include "reception/weighing/hook_writer.h"
#include "reception/weighing/weighing_code.h"
#include "reception/writing/box_number.h"

#include <cmath>
#include <variant>

namespace kovra::reception {

namespace {

using campos::numero;
using campos::texto;

// Reads a 0/1 flag from the product's line. A column name cannot be a bind variable, so it is
// concatenated, while the product code stays bound.
bool linhaDoProduto(db::Session& s, const std::string& coluna, const std::string& codigoProduto)
{
    // The column comes from the two names below, never from data.
    auto rs = s.execute("SELECT /*PRG #315*/ NVL(L." + coluna +
                            ", 0) FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.LINHA L "
                            "WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
                        {{"CODIGO_PRODUTO", codigoProduto}});
    // An unknown product, or one without a line, gives no row and counts as flag off, the same as
    // a null column.
    return !rs.rows.empty() && numero(rs.rows[0][0]) == 1;
}
bool ProdutoTerceiro(db::Session& s, const std::string& c) { return linhaDoProduto(s, "PRODUTO_TERCEIRO", c); }
bool ProdutoComOsso(db::Session& s, const std::string& c) { return linhaDoProduto(s, "CARNE_COM_OSSO", c); }

// Gives the product's EAN for one company, left-padded with zeros to 13 characters, so a 12-digit
// code gains one leading zero. The result is nullopt when no usable code is registered, which the
// caller turns into a refusal.
std::optional<std::string> EanDoProduto(db::Session& s, const std::string& codigoProduto, double empresa)
{
    auto rs = s.execute("SELECT /*PRG #315*/ LPAD(TRIM(CODIGO_EAN), 13, '0') FROM KOVRA_VEN.PRODUTO_EAN "
                        "WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                        {{"CODIGO_PRODUTO", codigoProduto}, {"CODIGO_EMPRESA", empresa}});
    // Blank rows are skipped rather than ending the search. The query has no ORDER BY, so with
    // several codes registered, which one comes first is up to the database.
    for (const auto& row : rs.rows)
        if (!row[0].isNull() && !texto(row[0]).empty())
            return texto(row[0]);
    return std::nullopt;
}

// Gives 0 when the product code is not found.
double SequencialProduto(db::Session& s, const std::string& codigoProduto)
{
    auto rs = s.execute("SELECT /*PRG #315*/ SEQUENCIAL_PRODUTO FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :C",
                        {{"C", codigoProduto}});
    return rs.rows.empty() ? 0 : numero(rs.rows[0][0]);
}

// A shipped box of the product with exactly this weight, whose number is not in stock again.
std::optional<std::string> CaixaExpedidaPorPeso(db::Session& s, double sequencialProduto, double peso, double empresa)
{
    // The weight is compared for equality, with no tolerance. NOT EXISTS drops a number that also
    // has an unshipped, uncancelled row, since reusing it would put the same box in stock twice.
    // Of several matches, the lowest ID_LOTE_ENTRADA wins.
    auto rs = s.execute(
        "SELECT /*PRG #315*/ L.NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA L "
        "WHERE L.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO AND L.PESO = :PESO AND L.CODIGO_EMPRESA = :CODIGO_EMPRESA "
        "AND NVL(L.EXPEDIDO, 0) = 1 AND NVL(L.CANCELADO, 0) = 0 "
        "AND NOT EXISTS (SELECT 1 FROM KOVRA_PCP.LOTE_ENTRADA X WHERE X.NUMERO_CAIXA = L.NUMERO_CAIXA "
        "AND NVL(X.EXPEDIDO, 0) = 0 AND NVL(X.CANCELADO, 0) = 0) "
        "ORDER BY L.ID_LOTE_ENTRADA",
        {{"SEQUENCIAL_PRODUTO", sequencialProduto}, {"PESO", peso}, {"CODIGO_EMPRESA", empresa}});
    if (rs.rows.empty() || texto(rs.rows[0][0]).empty())
        return std::nullopt;
    return texto(rs.rows[0][0]);
}

// Takes the result by value and returns it with the refusal filled in, so flags set before the
// refusal, such as desarma, still reach the window.
ResultadoPesagem recusa(ResultadoPesagem r, std::string mensagem, int fonte,
                        ResultadoPesagem::Forma forma = ResultadoPesagem::Forma::Janela, std::string foco = {})
{
    r.resultado = false;
    r.mensagem = std::move(mensagem);
    r.fonte = fonte;
    r.forma = forma;
    r.foco = std::move(foco);
    return r;
}

// A component ready to be read: its code and what its read adds.
struct Planejado {
    std::string codigo;
    LeituraPesagem leitura;
};

} // namespace

// Tries three sources in order and returns the first that has rows: the composition of a product
// without ROMANEIO_COMPOSICAO (type V), the composition on a type E reception (type C), then the
// product itself. An unknown product code ends with an empty list.
std::vector<ComponentePesagem> ComponentesPesagem(db::Session& sessao, const std::string& codigoProduto,
                                                  const std::string& tipoRecepcao)
{
    std::vector<ComponentePesagem> r;
    // Reads the columns by position, so the three queries must keep the same six columns in the
    // same order.
    auto linha = [](const std::vector<db::Value>& row) {
        ComponentePesagem c;
        c.tipo = texto(row[0]);
        c.composto = numero(row[1]) == 1;
        c.codigoProduto = texto(row[2]);
        c.percentual = numero(row[3]);
        c.sequencialComposto = numero(row[4]);
        c.qtdeComposicao = static_cast<int>(numero(row[5]));
        return c;
    };
    // The components of a product whose composition is not kept by the shipping list.
    auto v = sessao.execute(
        "SELECT /*PRG #315*/ 'V' TIPO, 1 PRODUTO_COMPOSTO, C.CODIGO_PRODUTO, C.PERCENTUAL_PESO, P.SEQUENCIAL_PRODUTO, "
        "(SELECT COUNT(*) FROM KOVRA_VEN.COMPOSICAO X WHERE X.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) QTDE_COMPOSICAO "
        "FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.COMPOSICAO C "
        "WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND NVL(P.ROMANEIO_COMPOSICAO, 0) = 0 "
        "AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO ORDER BY C.ROWID",
        {{"CODIGO_PRODUTO", codigoProduto}});
    for (const auto& row : v.rows)
        r.push_back(linha(row));
    if (!r.empty())
        return r;
    // A transfer receives the components; the product itself when it has none or on other types.
    auto c = sessao.execute(
        "SELECT /*PRG #315*/ 'C' TIPO, 1 PRODUTO_COMPOSTO, C.CODIGO_PRODUTO, C.PERCENTUAL_PESO, P.SEQUENCIAL_PRODUTO, "
        "(SELECT COUNT(*) FROM KOVRA_VEN.COMPOSICAO X WHERE X.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO) QTDE_COMPOSICAO "
        "FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.COMPOSICAO C "
        "WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND :TIPO_RECEPCAO = 'E' "
        "AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO ORDER BY C.ROWID",
        {{"CODIGO_PRODUTO", codigoProduto}, {"TIPO_RECEPCAO", tipoRecepcao}});
    for (const auto& row : c.rows)
        r.push_back(linha(row));
    if (!r.empty())
        return r;
    // PRODUTO_COMPOSTO 0 with type C makes the confirmation use the full weight, so the zero
    // percentual here is never applied.
    auto p = sessao.execute("SELECT /*PRG #315*/ 'C' TIPO, 0 PRODUTO_COMPOSTO, P.CODIGO_PRODUTO, 0 PERCENTUAL_PESO, "
                            "P.SEQUENCIAL_PRODUTO, 1 QTDE_COMPOSICAO FROM KOVRA_VEN.PRODUTO P "
                            "WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
                            {{"CODIGO_PRODUTO", codigoProduto}});
    for (const auto& row : p.rows)
        r.push_back(linha(row));
    return r;
}

// Divides the weight evenly and then rounds: 10 kg over 3 pieces gives 3.333 without arredonda. A
// piece count of zero or less is taken as 1, which avoids a division by zero and leaves only the
// rounding.
double PesoPecaGancheira(double peso, int pecas, bool arredonda)
{
    const double parte = peso / std::max(pecas, 1);
    return arredonda ? Redonda(parte) : std::round(parte * 1000.0) / 1000.0;
}

ConfirmacaoPesagem::ConfirmacaoPesagem(ReceptionContext& contexto, LeCodigoPesagem le, ItemWriterFn gravaItem)
    : ctx_(contexto), le_(std::move(le)), gravaItem_(std::move(gravaItem))
{}

// Holds a single box: staging another before the confirmation replaces the one waiting.
void ConfirmacaoPesagem::estagiaTransferencia(const ItemRecepcao& item) { pendente_ = item; }

// Writes the staged box with the panel's weight. The resultado field stays false on this path even
// after a successful write, so the caller has to look at transferenciaGravada.
ResultadoPesagem ConfirmacaoPesagem::confirmaTransferencia(const PainelConfirmacao& painel)
{
    ResultadoPesagem r;
    r.transferencia = true;
    if (!pendente_)
        return r; // already confirmed: a second confirmation does nothing
    // Written as a negated comparison so that a NaN weight is refused along with zero and negative
    // ones.
    if (!(painel.peso > 0))
        return recusa(r, "Peso do produto deve ser maior que zero!", 26);
    // The weight goes into a copy, so a failed write leaves the staged box as the reader made it
    // and the operator can confirm again.
    ItemRecepcao item = *pendente_;
    item.peso = painel.peso;
    const ItemWriteOutcome o = gravaItem_ ? gravaItem_(item) : ItemWriteOutcome{};
    if (!o.gravou)
        return r; // the writer showed why; the box keeps waiting for its weighing
    // Cleared only after the write succeeded. This is what makes a repeated confirmation harmless
    // and turns vconfirmou_peso_transferencia true.
    pendente_.reset();
    r.transferenciaGravada = true;
    r.idsItens = o.idsItens;
    r.limpaCampos = true;
    r.zeraPeso = true;
    r.desarma = true;
    r.foco = painel.formaEntrada == 0 ? "edtCodBar" : "";
    return r;
}

// Runs in two phases: the loop over the components only builds the plan, and the transaction after
// it does the reads. A new check belongs in the first phase, where a refusal has nothing to roll
// back.
ResultadoPesagem ConfirmacaoPesagem::ExecutaPesagemProduto(const PainelConfirmacao& painel)
{
    ResultadoPesagem r;
    db::Session& s = *ctx_.session;
    const std::string tipo = ctx_.tipoRecepcao();

    // 1. A transfer whose weight must be confirmed writes the box the reader staged.
    if (tipo == "E" && painel.formaEntrada == 0 && ctx_.parametrosVen.number("CONFIRMAR_PESO_TRANSFERENCIA") == 1)
        return confirmaTransferencia(painel);

    // 2. Validity date.
    if (painel.dataValidadeVisivel && painel.dataValidade != 0) {
        // Dates are day counts whose fraction is the time of day. Dropping the fraction lets a
        // validity on the slaughter day pass: slaughter 45000.6 becomes 45000, and validity 45000
        // is accepted. Without a slaughter date, the server's today is the limit.
        const double abate =
            painel.dataAbate != 0 ? std::floor(painel.dataAbate) : std::floor(U_KOVRA::RetornaDataHoraServidor().days);
        if (painel.dataValidade < abate)
            return recusa(r, "Operação Não Permitida! A Data Validade deve ser maior ou igual a Data Abate.", 0,
                          ResultadoPesagem::Forma::Erro, "cxDataValidade");
    }

    // 3. The components.
    const std::string produto = text::trim(painel.produto);
    const auto componentes = ComponentesPesagem(s, produto, tipo);
    if (componentes.empty())
        return r;

    // 4. Every component checked and its code made before anything is written.
    const bool arredonda = ctx_.parametrosVen.number("ARREDONDA_PESO_GANCHEIRA") == 1;
    const std::string numeroDigitado = text::trim(painel.numeroCaixa);
    const bool informouCaixa = !numeroDigitado.empty();
    const db::Value dataRecepcao = ctx_.campo("Data Recepção");
    // Today, without the time, stands in when the header has no reception date.
    db::DateTime data{std::floor(U_KOVRA::RetornaDataHoraServidor().days)};
    if (auto n = dataRecepcao.number())
        data = db::DateTime{*n};
    std::vector<Planejado> plano;
    int produtoTerceiro = 0;
    for (const auto& c : componentes) {
        if (auto m = AlmoxarifadoInativoProduto(s, numero(ctx_.campo("Código Almoxarifado")),
                                                ctx_.texto("Código Almoxarifado"),
                                                db::parseFloat(c.codigoProduto).value_or(0), c.codigoProduto))
            return recusa(r, *m, 14);
        // Set before the weight test, so a confirmation with no weight still disarms the panel, as
        // do the refusals further down. Entry form 3 stays armed for the next weighing.
        if (painel.formaEntrada != 3)
            r.desarma = true;
        // Ends without a message, since resultado is still false and nothing has been written.
        if (!(painel.peso > 0))
            return r;
        produtoTerceiro = ProdutoTerceiro(s, c.codigoProduto) ? 1 : 0;
        const auto ean = EanDoProduto(s, c.codigoProduto, ctx_.codigoEmpresa);
        if (!ean)
            return recusa(r,
                          "Código EAN do produto " + c.codigoProduto + " não cadastrado para a empresa " +
                              db::formatFloat(ctx_.codigoEmpresa) +
                              "!\rAcesse o cadastro de Produtos e cadastre para continuar!",
                          19);

        // Box number: the typed one, a shipped box of the weight (returns), or a new one.
        std::string numeroCaixa = numeroDigitado;
        // A typed number is used as it stands and skips both the shipped-box search and the
        // sequence.
        if (!informouCaixa) {
            std::optional<std::string> expedida;
            if (tipo == "D") {
                // The search uses the full panel weight, not the component's share, which is
                // worked out further down.
                expedida =
                    CaixaExpedidaPorPeso(s, SequencialProduto(s, c.codigoProduto), painel.peso, ctx_.codigoEmpresa);
                // Only a third-party product in entry form 0 must match a shipped box. Other
                // returns without a match go on to a new number.
                if (produtoTerceiro == 1 && painel.formaEntrada == 0 && !expedida)
                    return recusa(r,
                                  "Não foram encontradas etiquetas expedidas do produto " + c.codigoProduto +
                                      ". \nVerifique o peso ou use o tipo de recepção \"Entrada\".",
                                  0, ResultadoPesagem::Forma::Advertencia);
            }
            // A shipped box's number is reused only in entry form 0; the other forms draw a new
            // number even when a match was found.
            if (expedida && painel.formaEntrada == 0) {
                numeroCaixa = *expedida;
            } else {
                // A sequence of zero or less is treated like a number that cannot be formatted:
                // both leave formatado empty and refuse the weighing.
                const double seq = BuscaProximaSequenceCaixa(s);
                const auto formatado =
                    seq > 0 ? FormataNumeroCaixa(seq, kLarguraNumeroCaixaPadrao, ctx_.prefixoEmpresaEtiqueta)
                            : std::nullopt;
                if (!formatado)
                    return recusa(r,
                                  std::string(tipo == "D" ? "Problemas ao gerar um número de etiqueta novo."
                                                          : "Problemas ao gerar um número de caixa novo.") +
                                      "\nProcesso abortado!",
                                  0, ResultadoPesagem::Forma::Advertencia);
                numeroCaixa = *formatado;
            }
        }

        // The component's weight: the whole weight, or its share; a hook's per piece.
        Planejado p;
        double pesoItem = painel.peso;
        // A composite's component takes its percentage: 20 kg at 35 % gives 7 kg. Its origin is
        // set to the typed product's sequence, which the writer later stores on the item.
        if (c.composto || c.tipo != "C") {
            pesoItem = painel.peso * c.percentual / 100.0;
            p.leitura.sequencialProdutoOrigem = c.sequencialComposto;
        }
        // The code carries the weight of one piece: a 7 kg share on a hook of 4 gives 1.75. A
        // bone-in product off the hook counts as one piece, so its weight is only rounded, and
        // other products keep theirs unrounded.
        double peso = pesoItem;
        if (painel.gancheira)
            peso = PesoPecaGancheira(pesoItem, painel.pecasGancheira, arredonda);
        else if (ProdutoComOsso(s, c.codigoProduto))
            peso = PesoPecaGancheira(pesoItem, 1, arredonda);

        PesagemInterna interna;
        interna.numeroCaixa = numeroCaixa;
        interna.prefixoEmpresa = !ctx_.prefixoEmpresaEtiqueta.empty();
        interna.ean = *ean;
        interna.pesoKg = peso;
        interna.dataRecepcao = data;
        auto codigo = CodigoPesagemInterna(interna);
        // The code builder returns either the code or a refusal. The refusal must be handled
        // first, because std::get on the string throws when the variant holds the other type.
        if (auto* recusado = std::get_if<CodigoRecusado>(&codigo))
            return recusa(r, recusado->mensagem, 19);
        p.codigo = std::get<std::string>(codigo);
        p.leitura.composicao = Composicao{c.tipo, db::parseFloat(c.codigoProduto).value_or(0)};
        p.leitura.informouCaixa = informouCaixa;
        p.leitura.gancheira = painel.gancheira;
        p.leitura.pecasGancheira = painel.pecasGancheira;
        // The hook's weight is kept whole and unrounded beside the piece weight, because the
        // pieces may not add up to it: 3 pieces of 3.333 make 9.999, not 10.
        if (painel.utilizaGancheiraRecepcao && painel.gancheira) {
            p.leitura.quantidadePecaGancheira = std::max(painel.pecasGancheira, 1);
            p.leitura.pesoGancheira = pesoItem;
        }
        plano.push_back(std::move(p));
    }

    // 5. All components in one transaction: a refusal of any leaves none.
    {
        auto transacao = s.startTransaction();
        for (const auto& p : plano) {
            r.codigos.push_back(p.codigo);
            const LeituraCaixa lida = le_(p.codigo, p.leitura);
            // The rollback also undoes components already read, so their ids are cleared to avoid
            // reporting rows that no longer exist. The codigos list keeps the codes tried, the
            // refused one last. No message is set, as the read path has shown its own.
            if (!lida.recebido) {
                transacao.rollback();
                r.idsItens.clear();
                r.resultado = false;
                r.ativaPesagem = painel.produtoHabilitado;
                return r;
            }
            r.idsItens.insert(r.idsItens.end(), lida.idsItens.begin(), lida.idsItens.end());
        }
        transacao.commit();
    }
    r.resultado = true;
    // In entry form 3 the weight stays on the panel for the next confirmation.
    if (painel.formaEntrada != 3)
        r.zeraPeso = true;
    if (painel.produtoHabilitado) {
        r.ativaPesagem = true;
    } else {
        r.limpaCampos = true;
        r.foco = "edtNumeroCaixa";
    }
    return r;
}

// Wraps the base writer. The shared value is looked up at each write, not when the wrapper is
// built, so a write outside a weighing read goes through unchanged.
ItemWriterFn EscritorDaPesagem(ItemWriterFn base, std::shared_ptr<std::optional<LeituraPesagem>> atual)
{
    return [base = std::move(base), atual = std::move(atual)](const ItemRecepcao& lido) {
        if (!atual || !*atual)
            return base(lido);
        // The item arrives const, so the weighing's fields are set on a copy and the reader's own
        // item is left alone.
        ItemRecepcao item = lido;
        const LeituraPesagem& l = **atual;
        item.sequencialProdutoOrigem = l.sequencialProdutoOrigem;
        item.quantidadePecaGancheira = l.quantidadePecaGancheira;
        item.pesoGancheira = l.pesoGancheira;
        return base(item);
    };
}

// Keeps a reference to the box reader, which must outlive the returned function. Unlike in the
// writer, the shared pointer must not be null here, because it is dereferenced without a test.
LeCodigoPesagem LeitorDaPesagem(BoxReader& leitor, std::shared_ptr<std::optional<LeituraPesagem>> atual)
{
    return [&leitor, atual = std::move(atual)](const std::string& codigo, const LeituraPesagem& l) {
        // The entire window state is saved and put back, so changes the read itself makes to
        // leitor.janela are undone too, not just the four fields set here.
        const JanelaLeitura antes = leitor.janela;
        leitor.janela.composicao = l.composicao;
        leitor.janela.informouCaixa = l.informouCaixa;
        leitor.janela.gancheira = l.gancheira;
        leitor.janela.pecasGancheira = l.pecasGancheira;
        *atual = l;
        LeituraCaixa r;
        // An exception must not leave the weighing's values behind, or the next ordinary barcode
        // would be read and written with this weighing's component and hook. State is restored
        // first, then the exception goes on to the caller.
        try {
            r = leitor.ProcessaCodigoBarras(codigo);
        } catch (...) {
            atual->reset();
            leitor.janela = antes;
            throw;
        }
        atual->reset();
        leitor.janela = antes;
        return r;
    };
}

} // namespace kovra::reception
