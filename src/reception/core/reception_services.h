#pragma once
// The services a reception window hands to its engines. Messages, questions and sounds go through
// the ui services (ui::dialogs(), ui::sound()), the time through db::clockNow(); what is here is
// what has no service of its own yet: timers, the password check, label requests and the seams of
// the pallet frame, the RFID antenna and the hook writer.
#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace kovra::reception {

// Runs work later on the user-interface thread. Tests install ManualScheduler and advance it.
class Scheduler {
public:
    using Id = int;
    virtual ~Scheduler() = default;
    // Runs `work` once after `delay`; returns an id for cancel().
    virtual Id after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
    virtual void cancel(Id id) = 0;
};

// QTimer::singleShot on the calling thread's event loop.
class QtScheduler : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;
    Id after(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(Id id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A scheduler whose time moves only when a test says so.
class ManualScheduler : public Scheduler {
public:
    Id after(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancel(Id id) override;
    // Moves the time on, running in order what falls due (work scheduled meanwhile included).
    void advance(std::chrono::milliseconds by);
    std::size_t pending() const;

private:
    struct Entry {
        Id id;
        std::chrono::milliseconds due;
        std::function<void()> work;
    };
    std::vector<Entry> entries_;
    std::chrono::milliseconds now_{0};
    Id next_ = 1;
};

// Checks a database user's password (a logon on a throw-away connection, closed at once).
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual bool confirma(const std::string& usuario, const std::string& senha) = 0;
};

// Label requests of the reception windows, asked for inside the transaction that writes the box: the
// requester sends a request only when that transaction commits, and drops it on rollback (the label
// engine records it with the box meanwhile). This is the one deferral of a box label.
class LabelRequester {
public:
    virtual ~LabelRequester() = default;
    virtual void CriarEtq(const devices::TEtiqueta& etq, bool etqInterna) = 0;
};

// The reception's pallet frame, as the item writer and the readers use it.
class Palletizer {
public:
    virtual ~Palletizer() = default;
    virtual bool visivel() const = 0; // the pallet panel shown and "Paletizar" ticked
    virtual double RetornaPallet(double sequencialProduto, double codigoAlmoxarifado, double idRecepcao) = 0;
    virtual void AtualizaGridPallet(double sequencialProduto, double idRecepcao) = 0;
    // The grid row of the pallet: remaining boxes and situation.
    virtual bool PalletCompleto(double idPallet) = 0;
    virtual std::string situacao(double idPallet) = 0;
    // Closes the pallet and requests its label, both inside the caller's transaction.
    virtual void FechaPallet(double idPallet, double codigoEmpresa, const std::string& porta) = 0;
};

// The RFID antenna of the station: the last tag read ("" or "0": none).
class RfidLink {
public:
    virtual ~RfidLink() = default;
    virtual std::string ultimaTag() const = 0;
    virtual void limpaTag() = 0;
};

// Writes the hook row of a hook weighing (kovra_pcp.gancheira) and returns its id.
class HookWriter {
public:
    virtual ~HookWriter() = default;
    virtual double InsereGancheira(double sequencialProduto, double peso, int quantidadePecas) = 0;
};

// The label engine as the reception windows' requester: TGeraEtiquetaTesteira::CriarEtq on a
// runner (null: the library's runner).
class EngineLabelRequester : public LabelRequester {
public:
    explicit EngineLabelRequester(devices::LabelRunner* runner = nullptr) : runner_(runner) {}
    void CriarEtq(const devices::TEtiqueta& etq, bool etqInterna) override
    {
        if (runner_)
            devices::TGeraEtiquetaTesteira::CriarEtq(*runner_, etq, etqInterna);
        else
            devices::TGeraEtiquetaTesteira::CriarEtq(etq, etqInterna);
    }

private:
    devices::LabelRunner* runner_;
};

// Everything a reception engine is given. Null seams: the feature is not there (no pallet panel,
// no antenna, no hooks).
struct ReceptionServices {
    std::shared_ptr<Scheduler> scheduler;
    std::shared_ptr<Authenticator> authenticator;
    std::shared_ptr<LabelRequester> labels;
    std::shared_ptr<Palletizer> palletizer;
    std::shared_ptr<RfidLink> rfid;
    std::shared_ptr<HookWriter> hooks;
};

} // namespace kovra::reception
