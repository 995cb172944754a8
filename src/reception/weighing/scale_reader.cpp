#include "reception/weighing/scale_reader.h"

#include "platform/db/clock.h"

namespace kovra::reception {

ScaleReader::ScaleReader(ReceptionScale& balanca, Scheduler& scheduler, const TParametrizacaoPeriferico& parametros,
                         ScaleFramePipeline::Painel painel, ScaleFramePipeline::Aplica aplica, QObject* parent)
    : QObject(parent), balanca_(balanca), maquina_(parametros), painel_(painel)
{
    pipeline_ = std::make_unique<ScaleFramePipeline>(maquina_, scheduler, std::move(painel), std::move(aplica));
    connect(&balanca_.ComDataPacketBalanca, &devices::DataPacket::packet, this,
            [this](const QByteArray& q) { pipeline_->quadro(q.toStdString()); });
    connect(&balanca_.ssClientBalanca, &QIODevice::readyRead, this, [this] {
        const QByteArray dados = balanca_.ssClientBalanca.readAll();
        if (balanca_.parametros().balancaComunicacao != "I")
            return;
        // Network frames serve entry form B, and any form while a transfer weight waits.
        const PainelPesagem p = painel_();
        if (p.formaEntrada != 1 && !p.transferenciaPendente)
            return;
        maquina_.balanca().UltimaLeituraBalanca = db::DateTime{db::clockNow()};
        pipeline_->dados(dados.toStdString());
    });
    connect(&balanca_, &ReceptionScale::estadoMudou, this, [this] { pipeline_->Reinicia(); });
}

ScaleReader::~ScaleReader() = default;

} // namespace kovra::reception
