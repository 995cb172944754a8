/*
 * Serves the parts of a reception that an operator drives by hand: a typed product code, the
 * weighing button, the export reception and the storage-return file. The product and export
 * functions read the database through the context's session or a given one, and report refusals in
 * their result structs. The button object holds the state between a request to the scale, its
 * answer and the wait that follows, and acts through optional callbacks. The file import checks
 * header and layout, then reads and verifies the whole file, and only then hands its codes on one
 * by one.
 */
#include "reception/weighing/reception_manual_entry.h"

#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/text/text.h"
#include "reception/core/field_values.h"
#include "reception/weighing/import_file.h"

#include <algorithm>
#include <cmath>

namespace kovra::reception {

namespace {

using campos::numero;
using campos::texto;
// Gives the first row's value, or a shared null when the row or column is absent, so callers can
// read a lookup without testing for rows first. The reference points into rs, which must stay
// alive while it is used.
const db::Value& celula(const db::ResultSet& rs, std::size_t coluna = 0)
{
    static const db::Value nulo;
    return rs.rows.empty() || coluna >= rs.rows[0].size() ? nulo : rs.rows[0][coluna];
}

// Windows-1252: Latin-1 but for 0x80..0x9F, which hold typographic signs (undefined bytes kept as
// the C1 control of the same value).
QString deWindows1252(const QByteArray& bytes)
{
    static const char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        // Plain char may be signed, so a byte from 0x80 up could be negative and miss the range
        // test without this cast.
        const auto b = static_cast<unsigned char>(c);
        // One byte always gives one QChar, which the line-length check of the return file relies
        // on. Byte 0x85 takes table entry 5, while 0xE7 lies outside the table's range and becomes
        // U+00E7.
        s.append(QChar(b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t{b}));
    }
    return s;
}

// Takes r by value, so the refusal keeps whatever the caller had filled in by then, such as the
// description or a zeroed weight and tare.
ProdutoDigitado refusal(ProdutoDigitado r, std::string m, int fonte, ProdutoDigitado::Forma forma)
{
    r.mensagem = std::move(m);
    r.fonte = fonte;
    r.forma = forma;
    return r;
}

} // namespace

const char* const kMensagemPesoPadraoAutomatico =
    "Esse produto está configurado como Peso Padrão Automático. Não é permitido fazer a entrada com uma forma "
    "diferente de Peso Padrão! Verifique as Informações Complementares do Produto";

// ---- product exit -------------------------------------------------------------------------

ProdutoDigitado LeProdutoDigitado(const ReceptionContext& contexto, const EntradaProduto& e,
                                  const std::function<double(const std::string&)>& calculaTara)
{
    // The checks run in a fixed order and the first refusal returns at once, so later steps may
    // rely on the earlier ones. A code of 0 or less skips the lookups and returns a result that
    // carries just the previous code.
    db::Session& s = *contexto.session;
    const std::string tipo = contexto.tipoRecepcao();
    ProdutoDigitado r;
    r.codigoPesagemAntigo = e.codigoPesagemAntigo;
    const std::string codigo = db::formatFloat(e.codigo);
    std::string codigoMaterial;

    if (e.codigo > 0) {
        auto pr =
            s.execute("SELECT /*PRG #315*/ SEQUENCIAL_PRODUTO, DESCRICAO, NVL(PESO_BRUTO * 0.15, 0), "
                      "APURACAO_QUANTIDADE_EXPEDIDA, FORMA_MOVIMENTACAO, NVL(PERMITE_PESO_PADRAO, 0), "
                      "TIPO_PESO_PADRAO, NVL(TARA_PRODUCAO, 0) + NVL(TARA_CARRETILHA, 0) + NVL(TARA_GANCHEIRA, 0), "
                      "PESO_LIQUIDO, CODIGO_MATERIAL "
                      "FROM KOVRA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO",
                      {{"CODIGO_PRODUTO", codigo}});
        const bool existe = !pr.rows.empty();
        // Both settings are needed: standard weight permitted (1) and its type "A". An unknown
        // product is false here, so with entry form 3 it gets the refusal about the standard
        // weight, not the "not found" message.
        const bool pesoPadraoAutomatico = existe && numero(celula(pr, 5)) == 1 && texto(celula(pr, 6)) == "A";
        if (existe)
            codigoMaterial = texto(celula(pr, 9));

        // 1. A purchase of a product weighed by its standard weight takes only that entry form.
        if (tipo == "C" && pesoPadraoAutomatico && e.formaEntrada != 3)
            return refusal(r, kMensagemPesoPadraoAutomatico, 16, ProdutoDigitado::Forma::Janela);

        // 2. The product, by the reception's rules.
        bool encontrado = existe;
        // For type "R" the product must exist and also appear in the tracked items of this
        // reception. This branch comes before the one for entry form 3, so the standard weight and
        // tare are not loaded for such a reception.
        if (tipo == "R") {
            auto mapa = s.execute("SELECT /*PRG #315*/ COUNT(*) FROM KOVRA_PCP.RECEPCAO_ITEM_RASTREADO "
                                  "WHERE ID_RECEPCAO_PRODUTO = :ID AND SEQUENCIAL_PRODUTO = :SEQ",
                                  {{"ID", contexto.idRecepcao()}, {"SEQ", celula(pr, 0)}});
            if (!existe || numero(celula(mapa)) == 0)
                return refusal(
                    r,
                    "Produto não existe no mapeamento de rastreabilidade!\r\rPressione <F3> para consultar os "
                    "produtos válidos.",
                    12, ProdutoDigitado::Forma::Janela);
        } else if (e.formaEntrada == 3) {
            if (!pesoPadraoAutomatico) {
                r.peso = 0;
                r.tara = 0;
                return refusal(r,
                               "Este Produto não está marcado como Peso Padrão Automático! Verifique as Informações "
                               "Complementares no Cadastro do Produto!",
                               0, ProdutoDigitado::Forma::Aviso);
            }
            // With the standard weight nothing is weighed: the net weight and the sum of the three
            // tares come from the product's own record.
            r.peso = numero(celula(pr, 8));
            r.tara = numero(celula(pr, 7));
        }

        // 3. What the panel shows of it.
        if (encontrado) {
            r.encontrado = true;
            r.sequencialProduto = numero(celula(pr, 0));
            r.descricao = texto(celula(pr, 1));
            // The query computes this as 15% of the gross weight: a gross of 20 gives 3, and a
            // null gross gives 0.
            r.pesoMinimo = numero(celula(pr, 2));
            r.apuracaoEstoque = numero(celula(pr, 3));
            r.utilizaRfid = texto(celula(pr, 4)) == "R";
            // The product's data is already filled in and stays in the refusal, but the weight and
            // tare set in step 2 are taken back. codigoPesagemAntigo still holds the earlier code,
            // because it is updated further down.
            if (r.utilizaRfid && !e.terminalRfid) {
                r.peso = 0;
                r.tara = 0;
                return refusal(r,
                               "Este produto tem a forma de movimentação configurada para utilizar RFID, \r\nporém o "
                               "terminal não está parametrizado para uso de Leitor RFID. Verifique!",
                               0, ProdutoDigitado::Forma::Aviso);
            }
            // Tares are reset only when the code differs from the one last weighed, so reading the
            // same product again does not ask for a new tare calculation.
            if (e.codigo != e.codigoPesagemAntigo) {
                r.zeraTaraMaterial = true;
                // Entry form 3 keeps the tare loaded in step 2. For the other forms the tare is
                // calculated when the reception takes it from the product ("P") and a calculator
                // was given, and is 0 otherwise.
                if (e.formaEntrada != 3)
                    r.tara = e.taraRecepcao == "P" && calculaTara ? calculaTara(codigo) : 0.0;
                r.codigoPesagemAntigo = e.codigo;
            }
            auto gf = s.execute("SELECT /*PRG #315*/ G.NOME, F.NOME, NVL(F.UTILIZA_GANCHEIRA, 0), "
                                "NVL(F.QUANTIDADE_CAIXA_PALLET, 0) FROM KOVRA_MAT.MATERIAL M, KOVRA_MAT.GRUPO G, "
                                "KOVRA_MAT.FAMILIA F WHERE G.CODIGO_GRUPO = M.CODIGO_GRUPO "
                                "AND F.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_MATERIAL = :M",
                                {{"M", celula(pr, 9)}});
            r.grupo = texto(celula(gf, 0));
            r.familia = texto(celula(gf, 1));
            r.utilizaGancheira = numero(celula(gf, 2)) == 1;
            r.quantidadePecaGancheira = static_cast<int>(numero(celula(gf, 3)));
            // One decimal needs the company parameter and also either a hook weighing or a bone-in
            // product line; without both, decimaisPeso keeps its default.
            if (contexto.parametrosVen.number("ARREDONDA_PESO_GANCHEIRA") == 1) {
                auto osso = s.execute("SELECT /*PRG #315*/ NVL(L.CARNE_COM_OSSO, 0) FROM KOVRA_VEN.LINHA L, "
                                      "KOVRA_VEN.PRODUTO P WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA "
                                      "AND P.CODIGO_PRODUTO = :C",
                                      {{"C", codigo}});
                if (e.gancheira || numero(celula(osso)) == 1)
                    r.decimaisPeso = 1;
            }
        } else {
            // Not found: nothing of an earlier product stays on the panel.
            r.tara = 0;
            r.mensagem = "Produto não encontrado!";
            r.fonte = 24;
        }
    }

    // 4. A blocked material is refused, found or not.
    if (!codigoMaterial.empty()) {
        // The newest history row decides, with the higher id winning between rows of the same
        // date: a block followed by a later row of another type no longer refuses.
        auto b = s.execute("SELECT /*PRG #1497*/ TIPO FROM KOVRA_MAT.HISTORICO_BLOQUEIO_MATERIAL "
                           "WHERE CODIGO_MATERIAL = :M ORDER BY DATA DESC, ID_HISTORICO_BLOQUEIO_MATERIAL DESC",
                           {{"M", codigoMaterial}});
        if (texto(celula(b)) == "B") {
            // A fresh result is returned instead of r, so none of the product data gathered above
            // reaches the panel, and the previous code is handed back unchanged.
            ProdutoDigitado bloqueado;
            bloqueado.aborta = true;
            bloqueado.tara = 0;
            bloqueado.peso = 0;
            bloqueado.codigoPesagemAntigo = e.codigoPesagemAntigo;
            return refusal(bloqueado, "Não é possível realizar esta operação com um material bloqueado !", 0,
                           ProdutoDigitado::Forma::Erro);
        }
    }
    return r;
}

// ---- weight ranges ------------------------------------------------------------------------

bool ClassificaPorFaixaPeso(db::Session& s, const db::Value& idCategoria)
{
    // A reception without a category is not classified by weight, and the query is spared.
    if (idCategoria.isNull())
        return false;
    auto rs =
        s.execute("SELECT /*PRG #315*/ NVL(CLASSIFICAR_POR_FAIXA_PESO, 0) FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO "
                  "WHERE ID_CATEGORIA_RECEPCAO_PRODUTO = :ID",
                  {{"ID", idCategoria}});
    return numero(celula(rs)) == 1;
}

FaixaPeso LocalizaProdutoPeso(db::Session& s, const db::Value& idCategoria, double peso)
{
    FaixaPeso r;
    // PESO_ATE is the inclusive upper end of a range, and the ascending order puts the tightest
    // one first. With ends 10, 20 and 30, a weight of 12.5 matches 20 and 30 and takes 20; a
    // weight of 20 also takes 20, and 31 matches none.
    auto rs = s.execute("SELECT /*PRG #315*/ P.CODIGO_PRODUTO FROM KOVRA_VEN.CATEGORIA_RECEPCAO_FAIXA_PESO F, "
                        "KOVRA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = F.SEQUENCIAL_PRODUTO "
                        "AND F.ID_CATEGORIA_RECEPCAO_PRODUTO = :ID AND F.PESO_ATE >= :PESO ORDER BY F.PESO_ATE",
                        {{"ID", idCategoria}, {"PESO", peso}});
    if (!rs.rows.empty() && !texto(rs.rows[0][0]).empty()) {
        r.codigoProduto = texto(rs.rows[0][0]);
        return r;
    }
    auto cat = s.execute("SELECT /*PRG #315*/ CODIGO_CATEGORIA FROM KOVRA_VEN.CATEGORIA_RECEPCAO_PRODUTO "
                         "WHERE ID_CATEGORIA_RECEPCAO_PRODUTO = :ID",
                         {{"ID", idCategoria}});
    r.mensagem = "Atenção! Faixa de Peso não localizada na Categoria de Recepção de Produtos " + texto(celula(cat)) +
                 "para o peso " + db::formatFloatMask(peso, "0.000");
    return r;
}

// ---- the confirm button -------------------------------------------------------------------

void AguardaProximoPedido(Scheduler& scheduler, Scheduler::Id& espera,
                          const std::function<void(const std::string&)>& lblPeso,
                          const std::function<void(bool)>& habilitaBotao)
{
    // The scale is asked again only after the wait, with the button off meanwhile.
    if (habilitaBotao)
        habilitaBotao(false);
    // A wait still pending is dropped first, so one timer at most is tied to espera and the full
    // delay starts again.
    if (espera != 0)
        scheduler.cancel(espera);
    // The callback holds espera by reference, so that variable must outlive the wait or the wait
    // must be cancelled; the two functions are copied. A nonzero espera means "waiting", which
    // B_PesagemClick tests, so it is cleared before the button comes back on.
    espera = scheduler.after(kEsperaPedido, [&espera, lblPeso, habilitaBotao] {
        espera = 0;
        if (lblPeso)
            lblPeso("Aguardando Pesagem...");
        if (habilitaBotao)
            habilitaBotao(true);
    });
}

// The pending callback writes to espera_ through a reference, so it must not run once this object
// is gone.
BotaoPesagem::~BotaoPesagem()
{
    if (espera_ != 0)
        scheduler_.cancel(espera_);
}

// The same handler serves the operator's click and the scale's answer, told apart by doPacote.
// Without a protocol a click weighs at once; with one, the click just sends a request and the
// answer comes back here to do the weighing.
void BotaoPesagem::B_PesagemClick(const Estado& e, bool doPacote)
{
    // Closing step for automatic weighing with entry form 1: the button goes off and the
    // new-weighing flag is cleared. The exits for a failed weight range, for label printing and
    // for a wait in progress return without it.
    auto fim = [&] {
        if (e.automatico && e.formaEntrada == 1) {
            if (acoes_.habilitaBotao)
                acoes_.habilitaBotao(false);
            novaPesagem_ = false;
        }
    };
    // 1. A category that classifies by weight range picks the product.
    if (acoes_.faixaPeso && !acoes_.faixaPeso())
        return;
    // 2. The warehouse of the entry invoice (its message is the check's own).
    if (acoes_.ValidaAlmoxarifadoNotaEntrada)
        acoes_.ValidaAlmoxarifadoNotaEntrada();

    // Both a click without protocol and a scale answer end up here, and clearing pedido_ marks the
    // request as answered before the weighing starts.
    if (!e.protocolo || doPacote) {
        // 3. The weighing itself: a scale answer completes the weighing that was asked for.
        pedido_ = false;
        // The destructor zeroes contador_ on the way out of this branch, whether by an early
        // return, by an exception from a callback or by the normal end.
        struct Zera {
            int& c;
            ~Zera() { c = 0; }
        } zera{contador_};
        // Standard-weight entry with labels asks for the label quantity instead of weighing, so
        // neither the transfer-note check nor ExecutaPesagemProduto runs.
        if (e.formaEntrada == 3 && e.imprimeEtiqueta) {
            if (acoes_.quantidadeEtiquetas)
                acoes_.quantidadeEtiquetas();
            return;
        }
        if (acoes_.ValidaNumeroNotaTransferencia && !acoes_.ValidaNumeroNotaTransferencia()) {
            fim();
            return;
        }
        if (acoes_.ExecutaPesagemProduto)
            acoes_.ExecutaPesagemProduto();
        // The pause applies only to a scale that is asked for its weight, and only when a product
        // is set.
        if (e.protocolo && e.produto > 0) {
            AguardaProximoPedido(scheduler_, espera_, acoes_.lblPeso, acoes_.habilitaBotao);
        }
    } else {
        // 4. A click asks the scale for its weight: one command character.
        if (espera_ != 0)
            return; // still waiting after the last weighing
        novaPesagem_ = true;
        // pedido_ is set only if a command can really be sent, and before sending: should the
        // answer arrive during enviaComando, it would clear the flag, and setting it afterwards
        // would leave a request open.
        if (acoes_.portaConectada && acoes_.portaConectada() && acoes_.enviaComando) {
            pedido_ = true;
            acoes_.enviaComando(e.comando);
        }
    }
    fim();
}

// ---- export reception ---------------------------------------------------------------------

EstadoExportacao AtualizaBotaoRecepcaoExportacao(db::Session& s, double idRecepcao)
{
    EstadoExportacao r;
    auto itens =
        s.execute("SELECT /*PRG #315*/ COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :ID",
                  {{"ID", idRecepcao}});
    const bool temItens = numero(celula(itens)) > 0;
    // Boxes of the local export order that no reception of that order has received yet.
    auto faltam = s.execute(
        "SELECT /*PRG #315*/ COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA L, KOVRA_VEN.ITEM_PEDIDO_LOTE IL, "
        "KOVRA_VEN.ITEM_PEDIDO IP, KOVRA_VEN.RECEPCAO_PRODUTO R "
        "WHERE IL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE AND IP.SEQUENCIAL_ITEM_PEDIDO = IL.SEQUENCIAL_ITEM_PEDIDO "
        "AND R.ID_RECEPCAO_PRODUTO = :ID AND IP.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO_EXPORT_LOCAL "
        "AND NVL(L.CANCELADO, 0) = 0 "
        "AND NOT EXISTS (SELECT 1 FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, KOVRA_VEN.RECEPCAO_PRODUTO X "
        "WHERE X.ID_RECEPCAO_PRODUTO = I.ID_RECEPCAO_PRODUTO AND I.NUMERO_CAIXA = L.NUMERO_CAIXA "
        "AND X.SEQUENCIAL_PEDIDO_EXPORT_LOCAL = R.SEQUENCIAL_PEDIDO_EXPORT_LOCAL)",
        {{"ID", idRecepcao}});
    const bool pendentes = numero(celula(faltam)) > 0;
    // Any item turns the button into undo, which is enabled only once the order has no box left to
    // receive. With 10 boxes and 8 received the count is 2 and undo stays off; at 10 received it
    // is 0 and undo is on.
    if (temItens) {
        r.acao = AcaoExportacao::Desfazer;
        r.legenda = "Desfazer Recepção";
        r.habilitado = !pendentes;
    } else {
        r.acao = AcaoExportacao::Recepcionar;
        r.legenda = "Recepcionar Produtos";
        r.habilitado = true;
    }
    return r;
}

// Warehouse and destination are checked before anything is stored, and the first failure returns
// its message with the field to focus. Refusals from the header or the database carry a message
// but no field.
ResultadoExportacao RecepcionaExportacao(ReceptionContext& contexto, AcaoExportacao acao, int permiteEnderecarCamara,
                                         const std::function<void()>& gravaCabecalho)
{
    ResultadoExportacao r;
    db::Session& s = *contexto.session;
    auto almox = s.execute("SELECT /*PRG #315*/ CODIGO_ALMOXARIFADO FROM KOVRA_MAT.V_ALMOXARIFADO "
                           "WHERE CODIGO_ALMOXARIFADO = :A AND CODIGO_EMPRESA = :E",
                           {{"A", contexto.campo("Código Almoxarifado")}, {"E", contexto.codigoEmpresa}});
    if (almox.rows.empty() || celula(almox).isNull()) {
        r.mensagem = "Almoxarifado não encontrado ou inativo!";
        r.foco = "Código Almoxarifado";
        return r;
    }
    // The text is one of two fixed conditions, chosen by whether the reception may address to a
    // chamber; the destination code itself is bound.
    const std::string camara = permiteEnderecarCamara == 1 ? "ID_CAMARA IS NOT NULL" : "ID_CAMARA IS NULL";
    db::ResultSet destino;
    // A code that is empty or not a number skips the query and leaves destino without rows, which
    // the next test reports as not found.
    if (auto codigo = db::parseFloat(contexto.texto("CODIGO_DESTINO")))
        destino =
            s.execute("SELECT /*PRG #315*/ ID_DESTINO_RECEPCAO_PRODUTO FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT "
                      "WHERE TO_NUMBER(CODIGO_DESTINO) = :C AND " +
                          camara,
                      {{"C", *codigo}});
    if (destino.rows.empty() || celula(destino).isNull()) {
        r.mensagem = "\"Destino recepção\" não encontrado!";
        r.foco = "CODIGO_DESTINO";
        return r;
    }
    // The header first: a reception whose header cannot be stored is not received.
    if (gravaCabecalho) {
        try {
            gravaCabecalho();
        } catch (const std::exception& e) {
            r.mensagem = e.what();
            return r;
        }
    }
    // Read after the header is stored, so an id that the header step puts into the context is the
    // one used.
    const double id = contexto.idRecepcao();
    try {
        auto t = s.startTransaction();
        if (acao == AcaoExportacao::Recepcionar) {
            s.execute("BEGIN KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.SET_RECEPCAO_TRIANGULAR(1); END;");
            s.execute("BEGIN KOVRA_VEN.PKG_RECEPCAO_PRODUTO.FAZER_RECEPCAO_EXPORTACAO(:P_ID_RECEPCAO_PRODUTO); END;",
                      {{"P_ID_RECEPCAO_PRODUTO", id}});
            s.execute("BEGIN KOVRA_VEN.PKG_ITEM_PEDIDO_LOTE.SET_RECEPCAO_TRIANGULAR(0); END;");
        } else {
            s.execute("BEGIN KOVRA_VEN.PKG_RECEPCAO_PRODUTO.DESFAZER_RECEPCAO_EXPORTACAO(:P_ID_RECEPCAO_PRODUTO); END;",
                      {{"P_ID_RECEPCAO_PRODUTO", id}});
        }
        t.commit();
    } catch (const DatabaseError& e) {
        r.mensagem = e.what();
        return r;
    }
    // Reached only after the commit, so executou is true just when the database accepted the whole
    // operation.
    r.executou = true;
    return r;
}

// ---- storage-return file ------------------------------------------------------------------

ArquivoRetorno LeArquivoRetornoArmazenagem(const std::string& caminho, int tamanhoLinha, CampoArquivo campo,
                                           const std::function<void(int, int)>& progresso)
{
    // The file is read twice: the first pass counts lines and triggers the reader's own refusals,
    // and the second checks lengths and extracts codes with the total already known for progress.
    // An error replaces the result with an empty one holding the message, so no partial list of
    // codes is returned.
    ArquivoRetorno r;
    LimiteImportacao limite;
    try {
        limite = LimiteImportacao::fromEnvironment();
    } catch (const std::exception& e) {
        r.erro = e.what();
        return r;
    }
    // A regular file within the size limit only, read a line at a time: a line longer than the
    // layout's (and its CR) is refused as soon as it passes that length.
    sys::BoundedTextFile f(caminho, {limite.bytes, static_cast<std::size_t>(std::max(tamanhoLinha, 0)) + 1});
    const auto recusado = [&] {
        r = ArquivoRetorno{};
        r.erro = MensagemArquivoRecusado(f, caminho, tamanhoLinha);
        return r;
    };
    std::string linha;
    int total = 0;
    // nextLine returns false at the end of the file as well as on a refusal, so refusal() has to
    // be asked after the loop to tell them apart.
    while (f.nextLine(linha))
        ++total;
    if (f.refusal() != sys::FileRefusal::None)
        return recusado();
    f.rewind();
    r.linhas = total;
    // The storage warehouse writes Windows-1252; lines end in CR LF or LF, the last may have none.
    for (int n = 1; f.nextLine(linha); ++n) {
        if (!linha.empty() && linha.back() == '\r')
            linha.pop_back();
        const QString texto = deWindows1252(QByteArray::fromStdString(linha));
        // The reader's limit has room for one extra character and sets no lower bound, so the
        // exact length is settled here. For a layout of 80, a line of 81 without CR is refused,
        // and so is a blank line, even at the end of the file.
        if (texto.size() != tamanhoLinha) {
            r = ArquivoRetorno{};
            r.erro = "ATENÇÃO! A Linha " + std::to_string(n) + " não possui " + std::to_string(tamanhoLinha) +
                     " caracteres.";
            return r;
        }
        // Layout positions count from 1 and mid counts from 0: position 11 with size 20 takes the
        // characters at indexes 10 to 29.
        const std::string codigo = texto.mid(campo.posicao - 1, campo.tamanho).trimmed().toStdString();
        // Lines with a blank code are passed over. The two lists grow together, so
        // linhasCodigos[i] is the file line of codigos[i].
        if (!codigo.empty()) {
            r.codigos.push_back(codigo);
            r.linhasCodigos.push_back(n);
        }
        // Should the file have grown since the first pass, the total follows, so progress never
        // reports a line beyond it.
        r.linhas = std::max(r.linhas, n);
        if (progresso)
            progresso(n, r.linhas);
    }
    // The second pass reads the file anew and can be refused as well, even though the first one
    // succeeded.
    if (f.refusal() != sys::FileRefusal::None)
        return recusado();
    return r;
}

LayoutRetorno LayoutRetornoArmazenagem(db::Session& s, const db::Value& idArmazemExportacao)
{
    LayoutRetorno r;
    auto rs =
        s.execute("SELECT /*PRG #315*/ C.NOME, C.POSICAO_INICIAL, C.TAMANHO "
                  "FROM KOVRA_VEN.ARMAZEM_EXPORTACAO A, KOVRA_VEN.LAYOUT_IMP_REGISTRO G, KOVRA_VEN.LAYOUT_IMP_CAMPO C "
                  "WHERE A.ID_ARMAZEM_EXPORTACAO = :ID AND G.ID_LAYOUT_INTEGRACAO = A.ID_LAYOUT_INTEGRACAO_RET_RF "
                  "AND C.ID_LAYOUT_IMP_REGISTRO = G.ID_LAYOUT_IMP_REGISTRO ORDER BY C.POSICAO_INICIAL",
                  {{"ID", idArmazemExportacao}});
    // The expected line length is the sum of the field sizes, not taken from their positions:
    // sizes 10, 20 and 5 give 35. If CODIGO_BARRA appears more than once, the last row wins, the
    // one with the highest start position.
    for (const auto& row : rs.rows) {
        const int tamanho = static_cast<int>(numero(row[2]));
        r.tamanhoLinha += tamanho;
        if (text::upper(texto(row[0])) == "CODIGO_BARRA")
            r.codigoBarra = CampoArquivo{static_cast<int>(numero(row[1])), tamanho};
    }
    return r;
}

std::string ValidaCabecalhoRetornoArmazenagem(const ReceptionContext& contexto)
{
    if (numero(contexto.campo("Código Entidade")) == 0)
        return "ATENÇÃO! É obrigatório informar a Entidade . Por favor verifique.";
    if (text::trim(contexto.texto("Número Nota Entrada")).empty())
        return "ATENÇÃO! É obrigatório informar a Nota de Entrada . Por favor verifique.";
    return {};
}

// ImportaRetornoArmazenagem dereferences layout.codigoBarra, so this check has to pass before the
// file is read.
std::string ValidaLayoutRetornoArmazenagem(const LayoutRetorno& layout)
{
    if (!layout.codigoBarra)
        return "ATENÇÃO! É obrigatório possuir o registro CODIGO_BARRA no Layout Arquivo Retorno . Por favor verifique.";
    return {};
}

ImportacaoRetorno ImportaRetornoArmazenagem(const ReceptionContext& contexto, const LayoutRetorno& layout,
                                            const std::string& caminho, const std::function<bool()>& validaNota,
                                            const std::function<bool(const std::string&)>& processa,
                                            const std::function<void(FaseImportacao, int, int)>& progresso)
{
    ImportacaoRetorno r;
    r.erro = ValidaCabecalhoRetornoArmazenagem(contexto);
    if (r.erro.empty())
        r.erro = ValidaLayoutRetornoArmazenagem(layout);
    if (!r.erro.empty())
        return r;
    // The whole file is read and verified before the first code is processed, so a bad last line
    // stops the import with nothing received.
    const ArquivoRetorno arquivo =
        LeArquivoRetornoArmazenagem(caminho, layout.tamanhoLinha, *layout.codigoBarra, [&](int linha, int total) {
            if (progresso)
                progresso(FaseImportacao::Verificando, linha, total);
        });
    if (!arquivo.erro.empty()) {
        r.erro = arquivo.erro;
        // Tells the caller that the file was at fault, as opposed to the header or the layout.
        r.erroArquivo = true;
        return r;
    }
    if (progresso)
        progresso(FaseImportacao::Importando, 0, arquivo.linhas);
    for (std::size_t i = 0; i < arquivo.codigos.size(); ++i) {
        // The note is checked anew for each code, and a failed check skips that code without
        // ending the loop. With 5 codes, a note accepted for 4 of them and processa true for 3,
        // lidas is 4 and recebidas is 3.
        if (!validaNota || validaNota()) {
            ++r.lidas;
            if (processa && processa(arquivo.codigos[i]))
                ++r.recebidas;
        }
        // Progress is given in file lines, not in codes, so it jumps over lines whose code was
        // blank.
        if (progresso)
            progresso(FaseImportacao::Importando, arquivo.linhasCodigos[i], arquivo.linhas);
    }
    // Brings progress to the end when the last lines hold no code, or when the file has no codes
    // at all.
    if (progresso)
        progresso(FaseImportacao::Importando, arquivo.linhas, arquivo.linhas);
    return r;
}

} // namespace kovra::reception
