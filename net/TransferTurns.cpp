#include "net/TransferTurns.h"

#include <chrono>

#include "catalogue/CatalogueDownloads.h"

namespace tessavo::net {

TransferTurns::Turn::~Turn() {
    if (lock_) lock_->Release();
}

TransferTurns::Turn TransferTurns::Acquire(TFetchAhead* ahead, std::function<void()> stepAside) {
    std::unique_lock lock(m_);
    if (held_ && holder_ == std::this_thread::get_id()) return {};
    const std::uint64_t ticket = ++lastTicket_;
    std::set<std::uint64_t>& queue = ahead ? ahead_ : waited_;
    queue.insert(ticket);
    if (!ahead && held_ && holderAhead_ && !holderAhead_->SteppedAside()) {
        // Someone waits for this one: the fetch ahead of need gives way now.
        holderAhead_->StepAside();
        if (holderStepAside_) holderStepAside_();
    }
    const auto myTurn = [&] {
        if (held_) return false;
        if (!ahead) return *waited_.begin() == ticket;
        return waited_.empty() && *ahead_.begin() == ticket &&
               std::chrono::steady_clock::now() - waitedEnded_ >= quiet_;
    };
    for (;;) {
        if (DownloadCancelled() || (ahead && ahead->SteppedAside())) {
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
    holderAhead_ = ahead;
    holderStepAside_ = std::move(stepAside);
    return Turn(this);
}

void TransferTurns::Release() {
    {
        std::lock_guard lock(m_);
        if (!holderAhead_) waitedEnded_ = std::chrono::steady_clock::now();
        held_ = false;
        holder_ = {};
        holderAhead_ = nullptr;
        holderStepAside_ = nullptr;
    }
    free_.notify_all();
}

void TransferTurns::Nudge() {
    {
        std::lock_guard lock(m_);
        if (held_ && holderAhead_ && holderAhead_->SteppedAside() && holderStepAside_) holderStepAside_();
    }
    free_.notify_all();
}

bool TransferTurns::Held() const {
    std::lock_guard lock(m_);
    return held_;
}

int TransferTurns::Waiting() const {
    std::lock_guard lock(m_);
    return static_cast<int>(waited_.size() + ahead_.size());
}

}  // namespace tessavo::net
