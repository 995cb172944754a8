/*
 * Holds one link to the station's scale, over a serial port or over TCP, as the parameters given
 * through setParametros say. Taking up one kind of link closes the other first. A TCP link is made
 * in a delayed call whose id is kept in pendente_: while that id is not zero an attempt is waiting
 * and no second one is queued. State changes are announced through estadoMudou, so a listener can
 * ask conectada() or Indicador() again.
 */
#include "reception/station/reception_scale.h"

#include "platform/db/errors.h"

namespace kovra::reception {

ReceptionScale::ReceptionScale(std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : QObject(parent), ComPortBalanca("ComPortBalanca"),
      scheduler_(scheduler ? std::move(scheduler) : std::make_shared<QtScheduler>())
{
    ComDataPacketBalanca.setIncludeStrings(true); // the frame keeps its start and stop characters
    ssClientBalanca.setObjectName("ssClientBalanca");
    for (auto sinal : {&QAbstractSocket::connected, &QAbstractSocket::disconnected})
        connect(&ssClientBalanca, sinal, this, [this] { emit estadoMudou(); });
    connect(&ssClientBalanca, &QAbstractSocket::errorOccurred, this, [this] { emit estadoMudou(); });
}

ReceptionScale::~ReceptionScale()
{
    // The delayed call captures this object, so it is cancelled before the members it uses go
    // away.
    cancelaPendente();
    ssClientBalanca.abort();
}

void ReceptionScale::cancelaPendente()
{
    if (pendente_ != 0 && scheduler_)
        scheduler_->cancel(pendente_);
    pendente_ = 0;
}

void ReceptionScale::aplicaDelimitadores()
{
    // Code 0 means no delimiter and gives an empty array; code 2, for example, gives the single
    // byte 0x02.
    auto caractere = [](std::int32_t c) { return c != 0 ? QByteArray(1, static_cast<char>(c)) : QByteArray(); };
    ComDataPacketBalanca.setStartString(caractere(parametros_.CaracterInicio));
    ComDataPacketBalanca.setStopString(caractere(parametros_.CaracterFim));
}

void ReceptionScale::InicializaBalanca(bool conectaRede)
{
    aplicaDelimitadores();
    if (serial()) {
        cancelaPendente();
        FechaPorta(&ssClientBalanca);
        ComDataPacketBalanca.setPort(&ComPortBalanca);
        AbrePortaBalanca(&ComPortBalanca, parametros_);
        DetectaPortaBalanca(parametros_, ComPortBalanca);
    } else if (tcp() && conectaRede) {
        ConectaBalanca();
    }
    aplicaDelimitadores();
    emit estadoMudou();
}

void ReceptionScale::ConectaBalanca()
{
    if (serial()) {
        cancelaPendente();
        FechaPorta(&ssClientBalanca);
        ComDataPacketBalanca.setPort(&ComPortBalanca);
        try {
            if (!ComPortBalanca.connected())
                ComPortBalanca.open(MapaPortasEstacao());
            ComPortBalanca.clearBuffers();
        } catch (const std::exception&) {
            // Emitted here because the throw skips the emit at the end of the method.
            emit estadoMudou();
            throw OperatorError("Não foi possível abrir a porta de comunicação: " + ComPortBalanca.port());
        }
    } else if (tcp()) {
        FechaPorta(&ComPortBalanca);
        // peerName() is the host text given to connectToHost, so it compares directly with the
        // configured address; a changed address reconnects even a working link.
        const bool mesmoEndereco = ssClientBalanca.peerName().toStdString() == parametros_.balancaIP &&
                                   ssClientBalanca.peerPort() == parametros_.balancaIpPorta;
        if ((!mesmoEndereco || !conectada()) && pendente_ == 0) {
            ssClientBalanca.abort();
            ssClientBalanca.close();
            // Host and port are copied, so parameters changed during the pause do not alter this
            // attempt.
            const QString host = QString::fromStdString(parametros_.balancaIP);
            const quint16 porta = parametros_.balancaIpPorta;
            pendente_ = scheduler_->after(kPausaReconexaoBalanca, [this, host, porta] {
                // Cleared first, so that even the early return below lets a later call queue a new
                // attempt.
                pendente_ = 0;
                if (host.isEmpty() || porta == 0)
                    return; // no address: the scale stays off
                ssClientBalanca.connectToHost(host, porta);
                emit estadoMudou();
            });
        }
    }
    emit estadoMudou();
}

void ReceptionScale::FechaBalanca()
{
    cancelaPendente();
    try {
        FechaPorta(&ComPortBalanca);
    } catch (...) {
        // Closing the window must not stop on a port that fails to close.
    }
    FechaPorta(&ssClientBalanca);
    emit estadoMudou();
}

bool ReceptionScale::conectada() const
{
    if (ComPortBalanca.connected())
        return true;
    if (!tcp())
        return false;
    const auto s = ssClientBalanca.state();
    // A lookup or connection in progress counts as active, so ConectaBalanca does not abort it.
    return s == QAbstractSocket::ConnectedState || s == QAbstractSocket::ConnectingState ||
           s == QAbstractSocket::HostLookupState;
}

std::string ReceptionScale::Indicador() const { return conectada() ? "Balança Ativada." : "Balança Desativada."; }

} // namespace kovra::reception
