/*
 * Builds a catalogue server tree in a folder, either by writing its parts afresh or by copying a
 * tree written earlier and giving it a new configuration page. Both ways check the options and the
 * folder first, then share one TreeWriter whose file count ends up in the summary. The tile and
 * element writers get the same TreeWriter and summary, so the count is read only after they
 * return. The other helpers turn pictures, text and numbers into bytes and spread jobs over
 * threads.
 */
#include "sample-catalogue/SampleCatalogue.h"
#include "sample-catalogue/Internal.h"

#include "platform/codepage/CodePage.h"
#include "platform/image/Image.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tessavo::sample {

// Replaces an existing file of the same name. The count goes up only after the bytes are written,
// so a failed file is not counted.
void TreeWriter::Write(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path = root_ / relative;
    std::error_code ec;
    // The error code is not read: without the folder the stream cannot open, and the check at the
    // end throws.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream is
    // tested afterwards for that reason.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    ++files_;
}

std::string Jpeg(const QImage& image, int quality)
{
    // A new image takes its resolution from the screen (or a fallback without
    // one), and the JPEG header records it: fix it at 96 dpi so the bytes do
    // not depend on where the generator runs.
    QImage fixed = image;
    // 96 dots per inch / 0.0254 m = 3779.5 dots per metre, rounded to 3780.
    fixed.setDotsPerMeterX(3780);
    fixed.setDotsPerMeterY(3780);
    std::string bytes = tessavo::image::encode(fixed, tessavo::image::Format::Jpeg, quality);
    if (bytes.empty())
        throw std::runtime_error("JPEG encoding failed");
    return bytes;
}

std::string Ansi(const std::string& utf8) { return tessavo::Utf8ToCp1250(utf8); }

// Runs job(0) to job(count - 1) in no fixed order, so jobs must not depend on one another or write
// to shared data without a lock. The calling thread works too: with 4 threads, 3 are started. The
// first exception caught is rethrown here once the threads have ended.
void ParallelFor(int count, int threads, const std::function<void(int)>& job)
{
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        // The atomic increment hands out an index once, whichever worker asks first.
        for (int i = next++; i < count; i = next++) {
            try {
                job(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                // Moves the counter to the end so that no new job starts; jobs already running
                // still finish.
                next = count;
            }
        }
    };
    // With 8 threads and 3 jobs, n is 3; with a count or thread number of 0 it is 1, the caller
    // alone.
    const int n = std::max(1, std::min(threads, count));
    std::vector<std::thread> pool;
    for (int t = 1; t < n; ++t)
        pool.emplace_back(worker);
    worker();
    // The workers hold references to the locals above, so they must end before this function
    // returns or throws.
    for (auto& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

std::string Decimal(double value, int places)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, value);
    return buf;
}

namespace {

// Values go into the page unescaped, so the host must have passed CheckOptionsAndFolder.
std::string ConfigPage(const Options& o)
{
    // CR LF as the server sends it; both catalogues share one server folder.
    std::string s;
    auto line = [&](const std::string& l) { s += l + "\r\n"; };
    line("[MAIN]");
    line("COUNT=2");
    line("DEFAULTACTIVE=1");
    line("LOCALMAINDIR=sample");
    line("");
    line("[DB1]");
    line("NAME=Sample bathroom");
    line("HOST=" + o.host);
    line(std::string("REMOTEPATH=") + kElementsRemotePath);
    line(std::string("FILENAME=") + kElementsTagFile);
    line("LOCALDIR=bathroom");
    line("OFFLINE=0");
    line("");
    line("[ETORDER1]");
    const char* order1[] = {"Baths", "Showers", "Washbasins", "WCs", "Bidets", "Furniture", "Cupboards",
                            "Mirrors", "Lamps", "Radiators", "Doors", "Windows"};
    // The bound must match the length of the list; item numbers start at 1.
    for (int i = 0; i < 12; ++i)
        line("ITEM" + std::to_string(i + 1) + "=" + order1[i]);
    line("");
    line("[DB2]");
    line("NAME=Sample furniture");
    line("HOST=" + o.host);
    line(std::string("REMOTEPATH=") + kElementsRemotePath);
    line(std::string("FILENAME=") + kElementsPackageFile);
    line("LOCALDIR=furniture");
    line("OFFLINE=0");
    line("");
    line("[ETORDER2]");
    const char* order2[] = {"Cupboards", "Furniture", "Washbasins", "Mirrors", "Lamps"};
    for (int i = 0; i < 5; ++i)
        line("ITEM" + std::to_string(i + 1) + "=" + order2[i]);
    line("");
    line("[TILESDB]");
    line("NAME=Sample tiles");
    line("HOST=" + o.host);
    line(std::string("REMOTEDATAPATH=") + kTilesRemoteDataPath);
    line(std::string("REMOTEPICTURESPATH=") + kTilesRemotePicturesPath);
    line(std::string("FILENAME=") + kTilesFile);
    line("LOCALDIR=sample-tiles");
    line("OFFLINE=0");
    return s;
}

bool SafePageName(const std::string& name)
{
    // The name is appended to "config/", so a separator or a dot name would lead to another place
    // than a file in that folder.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

void CheckOptionsAndFolder(const std::filesystem::path& outDir, const Options& options)
{
    if (!SafePageName(options.configPage))
        throw std::runtime_error("the configuration page name must be a plain file name: " + options.configPage);
    // A line break in the host would start a new line in the page, where a key or section could
    // follow.
    if (options.host.empty() || options.host.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("bad host: " + options.host);
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!std::filesystem::is_directory(outDir))
        throw std::runtime_error("cannot make the folder " + outDir.string());
}

}  // namespace

Summary WriteSampleCatalogue(const std::filesystem::path& outDir, const Options& options)
{
    CheckOptionsAndFolder(outDir, options);
    Summary summary;
    TreeWriter out(outDir);
    out.Write("config/" + options.configPage, ConfigPage(options));
    summary.notes.push_back("configuration page: /config/" + options.configPage + " (server " + options.host + ")");
    WriteTileCatalogue(out, options, summary);
    WriteElementCatalogue(out, options, summary);
    summary.files = out.Files();
    return summary;
}

Summary CopySampleCatalogue(const std::filesystem::path& written, const std::filesystem::path& outDir,
                            const Options& options)
{
    namespace fs = std::filesystem;
    // The tile database stands for a complete tree. It is looked for before the target folder is
    // made, so a wrong source leaves no trace.
    if (!fs::is_regular_file(written / "tiles" / kTilesFile))
        throw std::runtime_error("no sample catalogue in " + written.string());
    CheckOptionsAndFolder(outDir, options);
    Summary summary;
    TreeWriter out(outDir);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(written, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(written);
        // Tests the first component of the path: config/a.php is left out with its whole folder,
        // while tiles/config would be copied.
        if (*relative.begin() == "config") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) {
            fs::create_directories(outDir / relative, ec);
        } else if (it->is_regular_file(ec)) {
            // Leaves the loop at once, because the next increment would overwrite the error code
            // that is reported below.
            if (!fs::copy_file(it->path(), outDir / relative, fs::copy_options::overwrite_existing, ec))
                break;
            out.Count();
        }
    }
    if (ec)
        throw std::runtime_error("cannot copy the sample catalogue from " + written.string() + ": " + ec.message());
    out.Write("config/" + options.configPage, ConfigPage(options));
    summary.notes.push_back("copied from " + written.string() + "; configuration page: /config/" + options.configPage +
                            " (server " + options.host + ")");
    summary.files = out.Files();
    return summary;
}

}  // namespace tessavo::sample
