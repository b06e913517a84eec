#pragma once
// The loopback server's accept loop starts on its own thread; a server that is
// stopped before that loop has begun keeps accepting forever. Tests that may
// stop a server without having talked to it first wait here until it answers.
#include <httplib.h>

#include <chrono>
#include <thread>

#include "tests/support/loopback_server.h"

namespace tessavo::test {

inline void WaitUntilServing(const LoopbackServer& server) {
    for (int i = 0; i < 200; ++i) {
        httplib::Client probe("127.0.0.1", server.port());
        probe.set_connection_timeout(1);
        if (auto res = probe.Head("/__probe__")) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tessavo::test
