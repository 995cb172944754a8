#pragma once
// The reception's scale read end to end: what the scale's connection receives (serial packets,
// TCP data) goes through the frame pipeline into the weighing machine, and what the machine decides
// is handed to the window. A connection made, lost or closed drops half and waiting frames; the
// machine follows the connection's settings (they are the station's, loaded when the window shows).
// The panel is asked for its state at each frame; nothing here pumps messages or blocks.
#include "reception/station/reception_scale.h"
#include "reception/weighing/scale_pipeline.h"
#include "reception/weighing/weighing_machine.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace kovra::reception {

class ScaleReader : public QObject {
    Q_OBJECT
public:
    ScaleReader(ReceptionScale& balanca, Scheduler& scheduler, ScaleFramePipeline::Painel painel,
                ScaleFramePipeline::Aplica aplica, QObject* parent = nullptr);
    ~ScaleReader() override;

    WeighingMachine& maquina();
    ScaleFramePipeline& pipeline();

private:
    void acompanha(); // the machine of the connection's current settings

    ReceptionScale& balanca_;
    Scheduler& scheduler_;
    ScaleFramePipeline::Painel painel_;
    ScaleFramePipeline::Aplica aplica_;
    std::string chave_;
    std::unique_ptr<WeighingMachine> maquina_;
    std::unique_ptr<ScaleFramePipeline> pipeline_;
};

} // namespace kovra::reception
