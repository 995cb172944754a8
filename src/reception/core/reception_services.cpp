/*
 * Runs callbacks after a delay, either with single-shot QTimers on the Qt event loop or from a
 * list whose clock is moved by hand. Both schedulers number their work from 1 upwards and drop an
 * entry before they run it, so a callback may schedule more work, and cancelling its own id finds
 * nothing.
 */
#include "reception/core/reception_services.h"
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <map>

namespace kovra::reception {

struct QtScheduler::Impl {
    QObject owner; // timers die with the scheduler
    std::map<Id, QTimer*> timers;
    Id next = 1;
};

QtScheduler::QtScheduler() : d(std::make_unique<Impl>()) {}
QtScheduler::~QtScheduler() = default;

Scheduler::Id QtScheduler::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    const Id id = d->next++;
    auto* timer = new QTimer(&d->owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &d->owner, [this, id, timer, work = std::move(work)] {
        d->timers.erase(id);
        timer->deleteLater();
        work();
    });
    d->timers[id] = timer;
    timer->start(delay);
    return id;
}

void QtScheduler::cancel(Id id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

Scheduler::Id ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> work)
{
    const Id id = next_++;
    entries_.push_back({id, now_ + delay, std::move(work)});
    return id;
}

void ManualScheduler::cancel(Id id)
{
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const auto until = now_ + by;
    for (;;) {
        // The earliest due entry, the first scheduled among equals.
        auto it = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.id < b.id;
        });
        if (it == entries_.end() || it->due > until)
            break;
        // A negative delay gives a due time before now_; the maximum keeps the clock from going
        // back.
        now_ = std::max(now_, it->due);
        auto work = std::move(it->work);
        // Erased before the call, since work() may push to entries_ and invalidate the iterator.
        // From 0, advance(100) runs an entry due at 40; if that one asks for 50 more, it falls due
        // at 90 and runs too.
        entries_.erase(it);
        work();
    }
    now_ = until;
}

std::size_t ManualScheduler::pending() const { return entries_.size(); }

} // namespace kovra::reception
