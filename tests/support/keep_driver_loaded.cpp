// Keeps Mesa's software driver loaded for the whole test run. When the driver
// unloads at exit, the leak checker reports its allocations with unnamed
// frames that no suppression can match.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepMesaDriverLoaded() {
    const char* candidates[] = {
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
        "swrast_dri.so",
    };
    for (const char* name : candidates) {
        if (dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE)) break;
    }
}

}  // namespace
