/*
 * Passes scale frames to the weighing machine either at once or through a bounded queue served one
 * frame per timer tick. quadro chooses the route, agenda keeps at most one timer running, and le
 * reads the oldest frame and schedules the next. The panel state is fetched when a frame is read,
 * not when it arrives.
 */
#include "reception/weighing/scale_pipeline.h"
#include "platform/text/text.h"
#include <algorithm>
#include <utility>

namespace kovra::reception {

ScaleFramePipeline::ScaleFramePipeline(WeighingMachine& maquina, Scheduler& scheduler, Painel painel, Aplica aplica,
                                       std::size_t limite)
    : maquina_(maquina), scheduler_(scheduler), painel_(std::move(painel)), aplica_(std::move(aplica)),
      limite_(std::max<std::size_t>(limite, 1))
{}

ScaleFramePipeline::~ScaleFramePipeline()
{
    // The timer callback holds this, so it must not outlive the object.
    if (agendado_)
        scheduler_.cancel(timer_);
}

void ScaleFramePipeline::quadro(std::string frame)
{
    const bool generica = text::upper(text::trim(maquina_.parametros().TipoRotinaBalanca)) == "G";
    const auto espera = maquina_.parametros().TempoEspera;
    if (!generica || espera <= 0) {
        // Named models are read at once; so is a generic scale without waiting time, behind any
        // frame still waiting.
        if (fila_.empty() && !agendado_) {
            aplica_(maquina_.leitura(frame, painel_()));
            return;
        }
    }
    fila_.push_back(std::move(frame));
    while (fila_.size() > limite_)
        fila_.pop_front();
    agenda();
}

void ScaleFramePipeline::dados(std::string_view chunk)
{
    // The chunk is fed once; the following calls pass nothing and only draw out further frames
    // already buffered, until an empty string ends the loop.
    for (std::string frame = maquina_.balanca().geraStringLeitura(chunk); !frame.empty();
         frame = maquina_.balanca().geraStringLeitura({}))
        quadro(std::move(frame));
}

void ScaleFramePipeline::Reinicia()
{
    if (agendado_)
        scheduler_.cancel(timer_);
    agendado_ = false;
    fila_.clear();
    maquina_.Reinicia();
}

void ScaleFramePipeline::agenda()
{
    if (agendado_ || fila_.empty())
        return;
    agendado_ = true;
    const auto espera = std::chrono::milliseconds(std::max(maquina_.parametros().TempoEspera, 0));
    timer_ = scheduler_.after(espera, [this] { le(); });
}

void ScaleFramePipeline::le()
{
    // Cleared first, or the agenda call below would take the timer as still running and the queue
    // would stall.
    agendado_ = false;
    if (fila_.empty())
        return;
    std::string frame = std::move(fila_.front());
    fila_.pop_front();
    aplica_(maquina_.leitura(frame, painel_()));
    agenda();
}

} // namespace kovra::reception
