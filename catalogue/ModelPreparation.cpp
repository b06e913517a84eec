#include "catalogue/ModelPreparation.h"

#include <utility>

#include "catalogue/CatalogueDownloads.h"
#include "model3d/Object3D.h"

namespace {

TModelPreparations* program = nullptr;

}  // namespace

TModelPreparations::TModelPreparations() = default;

TModelPreparations::~TModelPreparations()
{
    if (program == this)
        program = nullptr;
    // What the worker has not handed back is dropped with it; each counted
    // preparation ends here, so that nothing waits for it.
    worker_.Cancel();
    if (current_)
        jobs_.push_front({nullptr, std::move(current_)});
    for (Job& job : jobs_) {
        job.into->dropped = true;
        CatalogueReadyLaterEnds();
    }
    jobs_.clear();
}

TModelPreparations* TModelPreparations::Program() { return program; }

void TModelPreparations::SetProgram(TModelPreparations* queue) { program = queue; }

void TModelPreparations::Prepare(std::function<std::unique_ptr<TObject3D>()> prepare,
                                 std::shared_ptr<TPreparedModel> into)
{
    if (!prepare || !into)
        return;
    CatalogueReadyLaterBegins();
    jobs_.push_back({std::move(prepare), std::move(into)});
    StartNext();
}

void TModelPreparations::StartNext()
{
    while (!current_ && !jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        if (job.into.use_count() == 1) {
            // Its element went: nobody would take the model.
            CatalogueReadyLaterEnds();
            continue;
        }
        current_ = job.into;
        const bool started = worker_.Start(job.prepare, [this](std::unique_ptr<TObject3D> model) {
            std::shared_ptr<TPreparedModel> into = std::move(current_);
            into->model = std::move(model);
            into->done = true;
            CatalogueReadyLaterEnds();
            StartNext();
        });
        if (!started) {
            // The worker still busy (the queue cancels only as it goes):
            // made here, as without a queue.
            current_->model = job.prepare();
            current_->done = true;
            current_.reset();
            CatalogueReadyLaterEnds();
        }
    }
}
