#pragma once
// Catalogue models read and prepared away from the GUI thread. A model file
// of the catalogue may hold a hundred megabytes; reading it, moving it and
// working out its normals takes its time on a worker of this queue, one
// model at a time in the order asked (a room of many models does not take
// every core at once), and the GUI thread only takes the model that is made.
//
//     auto into = std::make_shared<TPreparedModel>();          // GUI thread
//     queue.Prepare([file] { return ReadIt(file); }, into);
//     ... the fetched-later listeners hear of it (AddFetchedLaterListener)
//     if (into->done) Use(std::move(into->model));             // GUI thread
//
// What is handed back is the GUI thread's: a prepared model is put into its
// TPreparedModel there, never by the worker. A preparation whose receiver
// nobody but the queue holds any more is not made (its element went).
//
// The program keeps one queue while its main window lives (Program()); the
// catalogue's elements use it on the GUI thread. Without it (tests, tools,
// benchmarks without windows) a model is read where it is asked for.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "platform/thread/Worker.h"

class TObject3D;

// A model on its way from the queue, shared between the element that waits
// for it and the queue. GUI thread.
struct TPreparedModel {
    std::unique_ptr<TObject3D> model;  // null once done: the file did not load
    bool done = false;                 // handed back
    bool dropped = false;              // the queue went first: nothing comes
};

class TModelPreparations {
public:
    TModelPreparations();
    // Drops what has not been handed back (marked dropped, so that its
    // element may ask again) and waits for the model being read.
    ~TModelPreparations();
    TModelPreparations(const TModelPreparations&) = delete;
    TModelPreparations& operator=(const TModelPreparations&) = delete;

    // `prepare` runs on the queue's worker after what was asked before; its
    // model is put into `into` on the GUI thread, which then tells the
    // fetched-later listeners. GUI thread.
    void Prepare(std::function<std::unique_ptr<TObject3D>()> prepare, std::shared_ptr<TPreparedModel> into);
    // Preparations asked for and not handed back yet.
    std::size_t Pending() const { return jobs_.size() + (current_ ? 1 : 0); }

    // The program's queue while its main window lives (null otherwise).
    static TModelPreparations* Program();
    static void SetProgram(TModelPreparations* queue);

private:
    struct Job {
        std::function<std::unique_ptr<TObject3D>()> prepare;
        std::shared_ptr<TPreparedModel> into;
    };
    void StartNext();

    std::deque<Job> jobs_;
    std::shared_ptr<TPreparedModel> current_;
    tessavo::platform::Worker worker_;
};
