#pragma once
// Where the scale's frames meet the weighing machine: serial packets and the frames that the
// parser cuts from TCP data reach one pipeline. The station's waiting time before a generic frame
// is read (TempoEspera) is a delay line on the scheduler: frames are read in the order they came,
// one waiting time apart, and when the scale talks faster than that only the newest frames wait
// (the line is bounded). Nothing blocks the user-interface thread.
#include "reception/core/reception_services.h"
#include "reception/weighing/weighing_machine.h"
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace kovra::reception {

class ScaleFramePipeline {
public:
    using Painel = std::function<PainelPesagem()>;               // the panel when a frame is read
    using Aplica = std::function<void(const ResultadoLeitura&)>; // shows what the frame gave

    ScaleFramePipeline(WeighingMachine& maquina, Scheduler& scheduler, Painel painel, Aplica aplica,
                       std::size_t limite = 8);
    ~ScaleFramePipeline();

    // One serial packet.
    void quadro(std::string frame);
    // Data received from a network scale: every whole frame in it.
    void dados(std::string_view chunk);
    // The connection was opened, lost or closed: pending frames and half frames are dropped.
    void Reinicia();

    std::size_t pendentes() const { return fila_.size(); }

private:
    void agenda();
    void le();

    WeighingMachine& maquina_;
    Scheduler& scheduler_;
    Painel painel_;
    Aplica aplica_;
    std::size_t limite_;
    std::deque<std::string> fila_;
    bool agendado_ = false;
    Scheduler::Id timer_ = 0;
};

} // namespace kovra::reception
