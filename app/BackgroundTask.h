#pragma once
// One piece of long work (a catalogue download and read) on a thread of its
// own, and what follows it on the GUI thread:
//
//     task.Start([&] { base = std::make_unique<TElemBase>(catalogue); },  // worker
//                [&] { document.SetElementDatabase(std::move(base)); });  // GUI thread, afterwards
//
// The GUI thread never waits for the work. Destroying the task while its
// work still runs cancels the work first and then waits for it, since the
// work may use what its owner frees next: the work runs under a download
// cancel token of its own (CurrentDownloadCancel()), so a transfer under way
// ends at once and later ones fail without a transfer; work that loops can
// ask Cancelled(). The follow-up of a task destroyed first does not run. An
// exception that leaves the work is traced and the follow-up still runs.
#include <QObject>

#include <functional>
#include <memory>
#include <thread>

#include "catalogue/CatalogueDownloads.h"

namespace tessavo::app {

class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // False, starting nothing, while earlier work or its follow-up is pending.
    bool Start(std::function<void()> work, std::function<void()> then);
    bool Running() const { return running_; }

    // From the work: whether the task is being destroyed.
    static bool Cancelled();

private:
    std::thread thread_;
    std::shared_ptr<::TDownloadCancel> cancel_;  // the running work's
    bool running_ = false;
};

}  // namespace tessavo::app
