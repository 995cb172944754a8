/*
 * Feeds serial packets and TCP data into a frame pipeline and a weighing machine built from the
 * connection's current settings. acompanha runs before either is used and rebuilds the pair when
 * the settings key has changed, so the handlers reach both through the members and keep no pointer
 * across that call.
 */
#include "reception/weighing/scale_reader.h"

#include "platform/db/clock.h"

namespace kovra::reception {

namespace {

// What the readers take from the settings.
std::string chave(const TParametrizacaoPeriferico& p)
{
    // The key decides when the machine is rebuilt: a setting left out of it could change without
    // any effect on the readers.
    return p.Balanca + '|' + p.TipoRotinaBalanca + '|' + p.CaracterEstab + '|' + std::to_string(p.TempoEspera) + '|' +
           std::to_string(p.CaracterInicio) + '|' + std::to_string(p.CaracterFim) + '|' +
           std::to_string(p.PosicoesInicioPeso) + '|' + std::to_string(p.TamanhoString) + '|' +
           std::to_string(p.NumeroDecimais) + '|' + std::to_string(p.PosicoesInicioEstab) + '|' +
           std::to_string(p.UtilizaEstabilizacaoBalanca) + '|' + std::to_string(p.QuantidadeVerificacaoPeso) + '|' +
           std::to_string(p.TamanhoBuffer) + '|' + std::to_string(p.protocoloBalancaPrix);
}

} // namespace

ScaleReader::ScaleReader(ReceptionScale& balanca, Scheduler& scheduler, ScaleFramePipeline::Painel painel,
                         ScaleFramePipeline::Aplica aplica, QObject* parent)
    : QObject(parent), balanca_(balanca), scheduler_(scheduler), painel_(std::move(painel)), aplica_(std::move(aplica))
{
    acompanha();
    connect(&balanca_.ComDataPacketBalanca, &devices::DataPacket::packet, this, [this](const QByteArray& q) {
        acompanha();
        pipeline_->quadro(q.toStdString());
    });
    connect(&balanca_.ssClientBalanca, &QIODevice::readyRead, this, [this] {
        // Read before the tests, so that ignored data does not stay in the socket and turn up
        // later as an old weight.
        const QByteArray dados = balanca_.ssClientBalanca.readAll();
        if (balanca_.parametros().balancaComunicacao != "I")
            return;
        // Network frames serve entry form B, and any form while a transfer weight waits.
        const PainelPesagem p = painel_();
        if (p.formaEntrada != 1 && !p.transferenciaPendente)
            return;
        acompanha();
        maquina_->balanca().UltimaLeituraBalanca = db::DateTime{db::clockNow()};
        pipeline_->dados(dados.toStdString());
    });
    connect(&balanca_, &ReceptionScale::estadoMudou, this, [this] {
        acompanha();
        pipeline_->Reinicia();
    });
}

ScaleReader::~ScaleReader() = default;

void ScaleReader::acompanha()
{
    const std::string atual = chave(balanca_.parametros());
    if (maquina_ && atual == chave_)
        return;
    // The armed state is carried over, so a change of settings does not lose a weighing that was
    // due.
    const bool armada = maquina_ && maquina_->NovaPesagem();
    // The pipeline refers to the machine and cancels its timer when destroyed, so it goes first.
    pipeline_.reset();
    maquina_ = std::make_unique<WeighingMachine>(balanca_.parametros());
    if (armada)
        maquina_->arma();
    pipeline_ = std::make_unique<ScaleFramePipeline>(*maquina_, scheduler_, painel_, aplica_);
    chave_ = atual;
}

// The reference is good only until the settings change, since acompanha then replaces the object.
WeighingMachine& ScaleReader::maquina()
{
    acompanha();
    return *maquina_;
}

ScaleFramePipeline& ScaleReader::pipeline()
{
    acompanha();
    return *pipeline_;
}

} // namespace kovra::reception
