/*
 * Runs a stock-return station from opening to closing. Codes typed or sent by the serial reader
 * pass through LeCodigo to the box reader, which is given the item writer to save with. Scale
 * packets pass through quadroBalanca into the frame pipeline and the weighing machine, whose
 * results reach the window by callback. ExecutaPesagemRetorno joins both roads: it checks a
 * confirmed weight, has a box code made from it and sends that code to the same box reader. Abre
 * has to come first, since it builds the machine; the pipeline refers to that machine, so the two
 * are replaced together.
 */
#include "reception/stock_return/stock_return_controller.h"

#include "common/Rotinas.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/devices/ini_file.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "reception/reading/scanned_box_message.h"
#include "reception/stock_return/stock_return_lookups.h"
#include "reception/weighing/hook_writer.h"

#include <cmath>

namespace kovra::reception {

namespace {

// The station's scales, the default first.
const char* const kSqlBalancasEstacao =
    "SELECT PB.DESCRICAO_BALANCA, PB.ID_BALANCA, PB.ID_PARAMETRO_BALANCA_ITEM, "
    "NVL(P.PERMITE_ENDERECAR_CAMARA, 0) PERMITE_ENDERECAR_CAMARA, P.PORTA_IMPRESSORA_1 "
    "FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM PB, KOVRA_PCP.BALANCA B, KOVRA_PCP.PARAMETRO_BALANCA P "
    "WHERE B.ID_BALANCA = PB.ID_BALANCA AND P.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA "
    "AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ESTACAO = :NOME_ESTACAO "
    "ORDER BY NVL(PB.PADRAO, 0) DESC, PB.ID_PARAMETRO_BALANCA_ITEM";

// Reduces a date to a day number so that values of different origin can be compared: a date by its
// days, a text by parsing it. Text that does not parse and other kinds of value fall through to
// their numeric reading, or to 0 when they have none.
double dia(const db::Value& v)
{
    if (v.isDateTime())
        return static_cast<double>(std::get<db::DateTime>(v.storage()).days);
    if (v.isText())
        if (auto d = db::parseDateTime(std::get<std::string>(v.storage())))
            return static_cast<double>(d->days);
    return v.number().value_or(0);
}

} // namespace

// The save callback given to leitor uses writer, which is declared, and so built, before it. The
// member order in the class has to keep that.
StockReturnController::StockReturnController(ReceptionContext& c, ReceptionServices& s)
    : contexto(c), servicos(s), dispositivos(c, s), writer(c, s, ItemWriterProfile::devolucao()),
      leitor(c, s, [this](const ItemRecepcao& i) { return writer.GravaItemRecepcao(i); }), qryBalanca(c.session)
{
    qryBalanca.setSqlText(kSqlBalancasEstacao);
    mensagem = [](const std::string& t, int fonte) { ExibeMensagemExpedicao(t, fonte); };
    dispositivos.setLeituraHandler([this](const std::string& codigo) { LeCodigo(codigo, true); });
    QObject::connect(&dispositivos.balanca.ComDataPacketBalanca, &devices::DataPacket::packet,
                     &dispositivos.balanca.ComDataPacketBalanca, [this](const QByteArray& dados) {
                         // The packet is copied by its size, so a zero byte inside a frame does
                         // not cut it short.
                         quadroBalanca(std::string(dados.constData(), static_cast<std::size_t>(dados.size())));
                     });
}

StockReturnController::~StockReturnController()
{
    // The pipeline goes before the ports close, so a late packet finds none and is dropped. Its
    // callbacks also read painel and aplicaPesagem, which are declared after it and would be
    // destroyed earlier if this were left to the default order.
    pipeline.reset();
    dispositivos.FechaDispositivos();
}

std::string StockReturnController::arquivoPortaImpressora() const
{
    // The two parts are joined as they stand, so the path separator has to be in one of them.
    return RetornaPastaEstacao() + kArquivoPortaImpressora;
}

void StockReturnController::Abre()
{
    dispositivos.CarregaEstacao();

    qryBalanca.close();
    qryBalanca.paramByName("CODIGO_EMPRESA").value = db::Value(contexto.codigoEmpresa);
    qryBalanca.paramByName("NOME_ESTACAO").value = db::Value(contexto.nomeTerminal);
    qryBalanca.open();
    quantidadeBalancas = qryBalanca.recordCount();
    // The scale values are cleared before the rows are looked at, so a station without scales does
    // not keep those of the previous opening.
    itemBalanca = 0;
    leitor.janela.permiteEnderecarCamara = false;
    portaImpressora1.clear();
    if (!qryBalanca.isEmpty()) {
        itemBalanca = qryBalanca.fieldByName("ID_PARAMETRO_BALANCA_ITEM").asInteger();
        leitor.janela.permiteEnderecarCamara = qryBalanca.fieldByName("PERMITE_ENDERECAR_CAMARA").asInteger() == 1;
        portaImpressora1 = text::trim(qryBalanca.fieldByName("PORTA_IMPRESSORA_1").asString());
        // These settings have to be loaded before montaPesagem builds the machine from them and
        // abreBalanca hands them to the port.
        CarregaParametrizacaoPeriferico(static_cast<int>(contexto.codigoEmpresa), contexto.nomeTerminal, itemBalanca,
                                        dispositivos.parametroPeriferico);
    }

    // A new machine and delay line for each opening: nothing of the last one survives.
    montaPesagem(false);
    dispositivos.ConfiguraLeitor();
    abreBalanca();
    aberto_ = true;
}

// Replaces the machine and its pipeline; armada carries an armed weighing over to the new machine.
// The old pipeline is dropped first because it holds a reference to the old machine.
void StockReturnController::montaPesagem(bool armada)
{
    pipeline.reset();
    maquina =
        std::make_unique<WeighingMachine>(dispositivos.parametroPeriferico, WeighingMachine::Perfil::RetornoEstoque);
    maquina->Reinicia();
    if (armada)
        maquina->arma();
    // Without a scheduler there is no pipeline and quadroBalanca ignores its frames. The lambdas
    // look up painel and aplicaPesagem at each call, so the window may set them after the opening;
    // until then an empty panel is supplied and results are discarded.
    if (servicos.scheduler)
        pipeline = std::make_unique<ScaleFramePipeline>(
            *maquina, *servicos.scheduler, [this] { return painel ? painel() : PainelPesagem{}; },
            [this](const ResultadoLeitura& r) {
                if (aplicaPesagem)
                    aplicaPesagem(r);
            });
}

void StockReturnController::abreBalanca()
{
    dispositivos.balanca.setParametros(dispositivos.parametroPeriferico);
    // A scale that fails with an operator error only gives a warning, so the opening or the scale
    // change still completes and codes can be read.
    try {
        dispositivos.balanca.InicializaBalanca(false);
    } catch (const OperatorError& e) {
        ui::showWarning(e.what());
    }
}

bool StockReturnController::TrocaBalanca(int idItem)
{
    // The locate also moves the query to the chosen row, from which the description is read
    // further down. When it fails, the scale in use stays untouched.
    if (!aberto_ || !qryBalanca.active() || !qryBalanca.locate("ID_PARAMETRO_BALANCA_ITEM", db::Value(idItem)))
        return false;
    // Read now, because montaPesagem destroys the machine that knows it.
    const bool armada = maquina && maquina->NovaPesagem();
    // The old scale stops first: its port closes and none of its frames is read any more.
    if (pipeline)
        pipeline->Reinicia();
    dispositivos.balanca.FechaBalanca();
    itemBalanca = idItem;
    CarregaParametrizacaoPeriferico(static_cast<int>(contexto.codigoEmpresa), contexto.nomeTerminal, idItem,
                                    dispositivos.parametroPeriferico);
    dispositivos.balancaSelecionada = qryBalanca.fieldByName("DESCRICAO_BALANCA").asString();
    montaPesagem(armada);
    abreBalanca();
    return true;
}

void StockReturnController::Fecha(const std::string& portaImpressora)
{
    // Cleared first, so that TrocaBalanca refuses from here on and cannot reopen a port.
    aberto_ = false;
    if (pipeline)
        pipeline->Reinicia();
    dispositivos.FechaDispositivos();
    try {
        const std::string arquivo = arquivoPortaImpressora();
        auto ini = devices::IniFile::load(arquivo);
        ini.setValue(kNomeJanelaRetornoEstoque, kChavePortaImpressora, portaImpressora);
        ini.save(arquivo);
    } catch (const std::exception&) {
        // The port is a convenience of the station; the window closes either way.
    }
}

LeituraCaixa StockReturnController::LeCodigo(const std::string& codigo, bool daPorta)
{
    if (antesDaLeitura)
        antesDaLeitura();
    // A code read here carries its own box, so a weighing left in the reader must not be attached
    // to it. This also clears one that an exception kept ExecutaPesagemRetorno from clearing.
    leitor.janela.pesagem.reset();
    LeituraCaixa r = daPorta ? leitor.LeituraPorta(codigo) : leitor.ProcessaCodigoBarras(codigo);
    if (depoisDaLeitura)
        depoisDaLeitura(r);
    return r;
}

void StockReturnController::quadroBalanca(const std::string& frame)
{
    if (pipeline)
        pipeline->quadro(frame);
}

// The checks run in a fixed order around maquina->confirmada(). A refusal for date, warehouse or
// weight range returns before that call and leaves the machine as it was; the later refusals, for
// EAN, box number or assembly, come after it. A product that was not shipped is the exception: it
// confirms the machine and then refuses.
std::optional<LeituraCaixa> StockReturnController::ExecutaPesagemRetorno(const CamposPesagemRetorno& c)
{
    db::Session& s = *contexto.session;
    const std::string produto = text::trim(c.codigoProduto);

    // A product that was not shipped on the document is never weighed.
    if (!ProdutoDoDocumento(s, contexto.campo("SEQUENCIAL_NOTA_SAIDA"), produto)) {
        if (maquina)
            maquina->confirmada();
        ui::showWarning(MensagemProdutoNaoExpedido(contexto.texto("NOTA_SAIDA")));
        return std::nullopt;
    }
    // 1: a validity date not before the slaughter date (today when none is given).
    if (c.dataValidadeVisivel && !c.dataValidade.isNull()) {
        // The clock is floored to drop the time of day. At 45000.6 the limit is 45000, so a
        // validity date of today, 45000, is accepted; unfloored it would be refused.
        const double abate = c.dataAbate.isNull() ? std::floor(db::clockNow()) : dia(c.dataAbate);
        if (dia(c.dataValidade) < abate) {
            ui::showError("Operação Não Permitida! A Data Validade deve ser maior ou igual a Data Abate.");
            return std::nullopt;
        }
    }
    // The product's material must be active in the reception's warehouse.
    const std::string almox = text::trim(contexto.texto("Código Almoxarifado"));
    if (auto m = AlmoxarifadoInativoProduto(s, contexto.campo("Código Almoxarifado").number().value_or(0), almox,
                                            db::parseFloat(produto).value_or(0), produto)) {
        if (mensagem)
            mensagem(*m, 14);
        return std::nullopt;
    }
    // A net outside the accepted range writes nothing and leaves the weighing armed.
    const double liquido = ArredondaPar(c.pesoCampo, 4);
    // Both limits are themselves refused. The rounded net serves only this comparison, and the
    // unrounded field goes on to the assembly. A weight of zero or less skips the range message
    // and ends quietly below, after the machine is confirmed.
    if (c.pesoCampo > 0 && (liquido <= kPesoLiquidoMinimoRetorno || liquido >= kPesoLiquidoMaximoRetorno)) {
        if (mensagem)
            mensagem(kMsgPesoForaDaFaixa, 26);
        return std::nullopt;
    }
    if (maquina)
        maquina->confirmada();
    if (c.pesoCampo <= 0)
        return std::nullopt;

    // The EAN is looked up for the company as well as the product, so a code registered only for
    // another company does not count.
    auto ean = s.execute("SELECT /*PRG #315*/ TRIM(E.CODIGO_EAN) FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.PRODUTO_EAN E "
                         "WHERE P.SEQUENCIAL_PRODUTO = E.SEQUENCIAL_PRODUTO AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO "
                         "AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                         {{"CODIGO_PRODUTO", produto}, {"CODIGO_EMPRESA", contexto.codigoEmpresa}});
    if (ean.rows.empty() || ean.rows[0][0].isNull()) {
        if (mensagem)
            mensagem("Código EAN do produto " + produto + " não cadastrado para a empresa " +
                         db::formatFloat(contexto.codigoEmpresa) +
                         "!\rAcesse o cadastro de Produtos e cadastre para continuar!",
                     19);
        return std::nullopt;
    }
    if (text::trim(c.numeroCaixa).empty()) {
        ui::dialogs().message({ui::MsgType::Error,
                               ".:: Advertência ::.",
                               "É necessário informar o número da caixa.\r\nProcesso abortado!",
                               {ui::mrOk}});
        return std::nullopt;
    }

    // Only the presence of a row matters: it says that the product's line is marked as meat with
    // bone.
    const auto osso = s.execute("SELECT P.CODIGO_PRODUTO FROM KOVRA_VEN.PRODUTO P, KOVRA_VEN.LINHA L "
                                "WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO "
                                "AND L.CARNE_COM_OSSO = 1",
                                {{"CODIGO_PRODUTO", produto}});
    ConfirmacaoRetorno conf;
    conf.pesoCampo = c.pesoCampo;
    // The hook values come from the reader's copy of the window, not from the fields passed in, so
    // that copy has to be current at this point.
    conf.gancheira = leitor.janela.gancheira;
    conf.caixasGancheira = leitor.janela.spinGancheira;
    conf.comOsso = !osso.rows.empty();
    conf.arredondaUmaCasa = contexto.parametrosVen.number("ARREDONDA_PESO_GANCHEIRA") == 1;
    conf.numeroCaixa = c.numeroCaixa;
    conf.ean = db::valueToString(ean.rows[0][0]);
    conf.prefixoEmpresa = !contexto.prefixoEmpresaEtiqueta.empty();
    const db::Value data = contexto.campo("Data Recepção");
    conf.dataRecepcao = db::DateTime{dia(data)};
    auto montada = MontaPesagemRetorno(conf);
    // The assembly returns either a refusal with its text and font size or a weighing with its
    // code; after this test the std::get below cannot throw.
    if (auto* rec = std::get_if<Recusa>(&montada)) {
        if (mensagem)
            mensagem(rec->texto, rec->fonte);
        return std::nullopt;
    }
    const auto& pesagem = std::get<PesagemConfirmada>(montada);
    leitor.janela.formaEntrada = 1;
    // The weighing is set before the code is processed and removed right after, so the box path
    // can use it for this box and the next code starts without it.
    leitor.janela.pesagem = pesagem.pesagem;
    LeituraCaixa r = leitor.ProcessaCodigoBarras(pesagem.codigo);
    leitor.janela.pesagem.reset();
    if (depoisDaLeitura)
        depoisDaLeitura(r);
    return r;
}

} // namespace kovra::reception
