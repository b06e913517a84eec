#pragma once
// Shared pieces of the sample catalogue's writers.
#include "sample-catalogue/SampleCatalogue.h"

#include <QImage>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace tessavo::sample {

class TreeWriter {
public:
    explicit TreeWriter(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& Root() const { return root_; }
    // Writes bytes to root / relative, creating folders. Throws std::runtime_error.
    void Write(const std::string& relative, const std::string& bytes);
    // Counts a file written by someone else (the zip writer).
    void Count() { ++files_; }
    int Files() const { return files_.load(); }

private:
    std::filesystem::path root_;
    std::atomic<int> files_{0};
};

// Plain JPEG bytes of a picture; throws when it does not encode.
std::string Jpeg(const QImage& image, int quality = 88);

// Windows-1250 text from UTF-8 source text.
std::string Ansi(const std::string& utf8);

// Runs job(i) for i in 0..count-1 on up to `threads` threads; the first
// exception is rethrown after all have stopped.
void ParallelFor(int count, int threads, const std::function<void(int)>& job);

std::string Decimal(double value, int places);

void WriteTileCatalogue(TreeWriter& out, const Options& options, Summary& summary);
void WriteElementCatalogue(TreeWriter& out, const Options& options, Summary& summary);

}  // namespace tessavo::sample
