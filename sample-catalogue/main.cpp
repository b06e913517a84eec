// tessavo-sample-catalogue <outdir> [--host HOST[:PORT]] [--page NAME]
// Writes the sample catalogue server tree into outdir.
#include "sample-catalogue/SampleCatalogue.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    tessavo::sample::Options options;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--host" || a == "--page") && i + 1 < argc) {
            (a == "--host" ? options.host : options.configPage) = argv[++i];
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: %s <outdir> [--host HOST[:PORT]] [--page NAME]\n"
                        "Writes the sample catalogue server tree into outdir.\n"
                        "  --host  server address named in the configuration page (default %s)\n"
                        "  --page  configuration page name below /config/ (default %s)\n",
                        argv[0], tessavo::sample::kDefaultHost, tessavo::sample::kDefaultConfigPage);
            return 0;
        } else if (out.empty() && !a.empty() && a[0] != '-') {
            out = a;
        } else {
            std::fprintf(stderr, "%s: unexpected argument %s (try --help)\n", argv[0], a.c_str());
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: %s <outdir> [--host HOST[:PORT]] [--page NAME]\n", argv[0]);
        return 2;
    }
    // The image codecs are plugins, found through the application object.
    QCoreApplication app(argc, argv);
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto summary = tessavo::sample::WriteSampleCatalogue(out, options);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        for (const auto& note : summary.notes)
            std::printf("%s\n", note.c_str());
        std::printf("%d files written to %s in %.1f s\n", summary.files, out.c_str(), took.count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
