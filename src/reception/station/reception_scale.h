#pragma once
// The reception detail window's scale connection: a serial port (ComPortBalanca with its packet
// component ComDataPacketBalanca) or a TCP client (ssClientBalanca), as the station's settings say
// (balancaComunicacao "S" serial, "I" TCP, anything else no scale). Opened when the window shows,
// re-opened when a weighing is armed, closed when the window closes. A TCP client whose address
// changed or that is not active reconnects after a 250 ms pause, taken on the scheduler so that
// the window never blocks. What the scale sends reaches the readers through the port and socket
// signals (frames of the serial packet component, raw chunks of the socket).
#include "common/RotinasPeriferico.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"
#include "reception/core/reception_services.h"

#include <QObject>
#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <string>

namespace kovra::reception {

inline constexpr std::chrono::milliseconds kPausaReconexaoBalanca{250};

class ReceptionScale : public QObject {
    Q_OBJECT
public:
    explicit ReceptionScale(std::shared_ptr<Scheduler> scheduler, QObject* parent = nullptr);
    ~ReceptionScale() override;

    devices::SerialPort ComPortBalanca;
    devices::DataPacket ComDataPacketBalanca;
    QTcpSocket ssClientBalanca;

    void setParametros(const TParametrizacaoPeriferico& p) { parametros_ = p; }
    const TParametrizacaoPeriferico& parametros() const { return parametros_; }

    // The window's show: the serial port opens (and is detected when the station asks for it), a
    // TCP scale connects (unless the caller arms the weighing itself: conectaRede false); the
    // packet's start and stop characters are applied.
    void InicializaBalanca(bool conectaRede = true);
    // Opens the connection when it is not open. A serial port that cannot be opened raises
    // OperatorError "Não foi possível abrir a porta de comunicação: <port>"; a TCP client is
    // (re)connected after the pause when its address changed or it is not active, its errors
    // ignored (the indicator then shows the scale off).
    void ConectaBalanca();
    // Closes the serial port and the TCP client; errors are ignored.
    void FechaBalanca();

    // The serial port is open, or the TCP scale's client is connecting or connected.
    bool conectada() const;
    // "Balança Ativada." or "Balança Desativada.".
    std::string Indicador() const;
    // A reconnection is waiting for its pause to end.
    bool reconectando() const { return pendente_ != 0; }

signals:
    // The connection state changed (the indicator has to be shown again).
    void estadoMudou();

private:
    bool tcp() const { return parametros_.balancaComunicacao == "I"; }
    bool serial() const { return parametros_.balancaComunicacao == "S"; }
    void aplicaDelimitadores();
    void cancelaPendente();

    std::shared_ptr<Scheduler> scheduler_;
    TParametrizacaoPeriferico parametros_;
    Scheduler::Id pendente_ = 0;
};

} // namespace kovra::reception
