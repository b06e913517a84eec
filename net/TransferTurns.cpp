#include "net/TransferTurns.h"

#include <chrono>

#include "catalogue/CatalogueDownloads.h"

namespace tessavo::net {

TransferTurns::Turn::~Turn() {
    if (lock_) lock_->Release();
}

TransferTurns::Turn TransferTurns::Acquire(TFetchMark* mark, std::function<void()> stepAside) {
    std::unique_lock lock(m_);
    if (held_ && holder_ == std::this_thread::get_id()) return {};
    const TFetchNeed need = mark ? mark->Need() : TFetchNeed::Asked;
    const std::uint64_t ticket = ++lastTicket_;
    std::set<std::uint64_t>& queue = queues_[Index(need)];
    queue.insert(ticket);
    if (held_ && holderMark_ && need < holderNeed_ && !holderMark_->SteppedAside()) {
        // A transfer of a higher class asks: the one holding the turn gives way now.
        holderMark_->StepAside();
        if (holderStepAside_) holderStepAside_();
    }
    const auto myTurn = [&] {
        if (held_ || *queue.begin() != ticket) return false;
        const auto now = std::chrono::steady_clock::now();
        const auto rest = need == TFetchNeed::Shown ? shownQuiet_ : quiet_;
        for (int higher = 0; higher < Index(need); ++higher)
            if (!queues_[higher].empty() || now - ended_[higher] < rest) return false;
        return true;
    };
    for (;;) {
        if (DownloadCancelled() || (mark && mark->SteppedAside())) {
            queue.erase(ticket);
            // The next in line may be one that waited behind this one.
            free_.notify_all();
            return {};
        }
        if (myTurn()) break;
        // The waits are short: a cancelled worker is told by its token, not
        // by this lock.
        free_.wait_for(lock, std::chrono::milliseconds(20));
    }
    queue.erase(ticket);
    held_ = true;
    holder_ = std::this_thread::get_id();
    holderNeed_ = need;
    holderMark_ = mark;
    holderStepAside_ = std::move(stepAside);
    return Turn(this);
}

void TransferTurns::Release() {
    {
        std::lock_guard lock(m_);
        ended_[Index(holderNeed_)] = std::chrono::steady_clock::now();
        held_ = false;
        holder_ = {};
        holderNeed_ = TFetchNeed::Asked;
        holderMark_ = nullptr;
        holderStepAside_ = nullptr;
    }
    free_.notify_all();
}

void TransferTurns::Nudge() {
    {
        std::lock_guard lock(m_);
        if (held_ && holderMark_ && holderMark_->SteppedAside() && holderStepAside_) holderStepAside_();
    }
    free_.notify_all();
}

bool TransferTurns::Held() const {
    std::lock_guard lock(m_);
    return held_;
}

int TransferTurns::Waiting() const {
    std::lock_guard lock(m_);
    std::size_t waiting = 0;
    for (const auto& queue : queues_) waiting += queue.size();
    return static_cast<int>(waiting);
}

}  // namespace tessavo::net
