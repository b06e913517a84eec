// Fetching and reading the room colour schemes of a catalogue.
#include "document/ColorSchemeDownload.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <tinyxml2.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <map>
#include <system_error>

#include "catalogue/ElemBase.h"
#include "catalogue/ListaBaz.h"
#include "platform/codepage/CodePage.h"
#include "net/NetModule.h"
#include "platform/image/Image.h"

namespace fs = std::filesystem;

namespace tessavo::document {

namespace {

// A scheme list or a preview larger than this is not one.
constexpr std::uintmax_t kMaxListBytes = 4u * 1024u * 1024u;
constexpr std::uintmax_t kMaxPreviewBytes = 16u * 1024u * 1024u;

const char* const kListFile = "cs_matches.xml";

std::string Trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

// A whole number in decimal, with an optional sign and blanks around it.
bool ReadWholeNumber(const std::string& text, std::int32_t& value)
{
    std::string t = Trimmed(text);
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// The text of a child element, "" when there is none.
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* child = parent->FirstChildElement(name);
    const char* text = child ? child->GetText() : nullptr;
    return text ? std::string(text) : std::string();
}

// The document's single-byte text of a text of the list: UTF-8 as a rule; a
// list saved in the code page itself is taken as it stands.
std::string ToDocumentText(const std::string& utf8)
{
    std::string out;
    if (Utf8ToCp1250Strict(utf8, out))
        return out;
    return utf8;
}

// Reads at most limit bytes of a file; false when it is missing, larger, or unreadable.
bool ReadSmallFile(const fs::path& file, std::uintmax_t limit, std::string& bytes)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size == 0 || size > limit)
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

bool UsableFile(const fs::path& file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

}  // namespace

// ---- sources and names ----

ColorSchemeSource ColorSchemeSourceOf(const TElemBase* database)
{
    ColorSchemeSource source;
    if (!database || !database->Catalogue || database->Catalogue->Host.empty() || database->DataFolder.empty())
        return source;
    source.baseAddress = JoinAddress(database->Catalogue->Host, database->Catalogue->RemotePath);
    source.folder = database->DataFolder / "color_schemes";
    return source;
}

std::string SafePreviewFileName(const std::string& name)
{
    const std::string t = Trimmed(name);
    if (t.empty() || t == "." || t == ".." || t.find_first_of("/\\:") != std::string::npos ||
        t.find('\0') != std::string::npos)
        return {};
    return t;
}

std::string ColorSchemeFileAddress(const ColorSchemeSource& source, const std::string& fileName)
{
    const QByteArray segment = QUrl::toPercentEncoding(QString::fromUtf8(fileName.data(),
                                                                         static_cast<qsizetype>(fileName.size())));
    return source.baseAddress + "color_schemes/" + segment.toStdString();
}

ColorSchemeFetch NetModuleFetch()
{
    return [](const std::string& address, const fs::path& localFile) {
        // The address is complete, so no catalogue host need be known.
        return NetModule && NetModule->DownloadFile(true, address, true, localFile);
    };
}

// ---- reading a list ----

bool ParseColorSchemes(std::string_view xml, ParsedColorSchemes& out)
{
    out.schemes.clear();
    out.previewFiles.clear();
    out.error.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        out.error = "xml loading error.";
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root)
        return true;  // an empty document holds no scheme
    int position = 0;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ++position;
        auto scheme = std::make_unique<ColorScheme>();
        struct Number {
            const char* element;
            std::int32_t* field;
        } numbers[] = {{"id", &scheme->id},
                       {"pasDolWysokosc", &scheme->bottomBandHeight},
                       {"pasDecorWysokosc", &scheme->decorBandHeight}};
        for (const Number& n : numbers) {
            const std::string text = ChildText(e, n.element);
            if (!ReadWholeNumber(text, *n.field)) {
                out.error = "scheme " + std::to_string(position) + ": \"" + n.element + "\" is not a whole number (\"" +
                            Trimmed(text) + "\")";
                return true;
            }
        }
        scheme->name = ToDocumentText(ChildText(e, "nazwa"));
        if (scheme->name.empty())
            scheme->name = "brak_nazwy";
        scheme->bottomMaterial = ToDocumentText(ChildText(e, "materialDol"));
        scheme->decorMaterial = ToDocumentText(ChildText(e, "materialDecor"));
        scheme->topMaterial = ToDocumentText(ChildText(e, "materialGora"));
        scheme->floorMaterial = ToDocumentText(ChildText(e, "materialPodloga"));
        out.schemes.push_back(std::move(scheme));
        out.previewFiles.push_back(ChildText(e, "plik_podgladu"));
    }
    return true;
}

// ---- the whole load ----

ColorSchemeLoad LoadColorSchemes(const ColorSchemeSource& source, const ColorSchemeFetch& fetch,
                                 const std::function<void(int, int)>& progress, const std::function<bool()>& stop)
{
    ColorSchemeLoad load;
    load.source = source;
    if (source.Empty())
        return load;
    std::error_code ec;
    fs::create_directories(source.folder, ec);

    const std::string listAddress = ColorSchemeFileAddress(source, kListFile);
    const fs::path listFile = source.folder / kListFile;
    // A failed download keeps the copy an earlier load left (the download
    // module replaces a file only with a complete, checked one).
    if (!(fetch && fetch(listAddress, listFile)) && UsableFile(listFile))
        load.fromLocalCopy = true;
    std::string xml;
    if (!ReadSmallFile(listFile, kMaxListBytes, xml)) {
        load.problems.push_back("The colour-scheme list could not be downloaded from " + listAddress + ".");
        return load;
    }
    ParsedColorSchemes parsed;
    const bool readable = ParseColorSchemes(xml, parsed);
    if (!readable) {
        load.problems.push_back("The colour-scheme list " + listAddress + " is not readable: " + parsed.error);
        return load;
    }
    if (!parsed.error.empty())
        load.problems.push_back("The colour-scheme list stops early at " + parsed.error +
                                "; the schemes after it are left out.");

    if (parsed.schemes.size() > static_cast<std::size_t>(kMaxColorSchemes)) {
        load.problems.push_back("The colour-scheme list holds " + std::to_string(parsed.schemes.size()) +
                                " schemes; only the first " + std::to_string(kMaxColorSchemes) + " are kept.");
        parsed.schemes.resize(static_cast<std::size_t>(kMaxColorSchemes));
        parsed.previewFiles.resize(static_cast<std::size_t>(kMaxColorSchemes));
    }

    // Each picture is fetched and decoded once, however many schemes name it;
    // the schemes share the decoded picture.
    struct Preview {
        image::DecodeResult picture;
        bool hadBytes = false;
    };
    std::map<std::string, Preview> previews;
    const int total = static_cast<int>(parsed.schemes.size());
    for (int i = 0; i < total; ++i) {
        if (stop && stop())
            break;
        auto& scheme = parsed.schemes[static_cast<std::size_t>(i)];
        const std::string& given = parsed.previewFiles[static_cast<std::size_t>(i)];
        const std::string file = SafePreviewFileName(given);
        const std::string shownName = Cp1250ToUtf8(scheme->name);
        if (file.empty()) {
            if (!Trimmed(given).empty())
                load.problems.push_back("\"" + shownName + "\": the preview name \"" + given + "\" is refused.");
        } else {
            auto known = previews.find(file);
            if (known == previews.end()) {
                Preview preview;
                const fs::path local = source.folder / fs::path(file);
                const bool fetched = fetch && fetch(ColorSchemeFileAddress(source, file), local);
                std::string bytes;
                if ((fetched || UsableFile(local)) && ReadSmallFile(local, kMaxPreviewBytes, bytes)) {
                    preview.hadBytes = true;
                    preview.picture = image::decodeToFit(bytes, kColorSchemePreviewBox);
                } else {
                    preview.picture.error = image::ImageError::FileError;
                }
                known = previews.emplace(file, std::move(preview)).first;
            }
            const Preview& preview = known->second;
            if (preview.picture.ok())
                scheme->preview = preview.picture.image;
            else
                load.problems.push_back("\"" + shownName + "\": the preview " + file + " could not be " +
                                        (!preview.hadBytes ? std::string("downloaded.")
                                                           : std::string("read (") +
                                                                 image::errorText(preview.picture.error) + ")."));
        }
        load.schemes.push_back(std::move(scheme));
        if (progress)
            progress(i + 1, total);
    }
    return load;
}

std::string ColorSchemeProblemsMessage(const std::vector<std::string>& problems)
{
    if (problems.empty())
        return {};
    constexpr std::size_t kShown = 8;
    std::string text = "Not all colour schemes could be loaded:";
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        text += "\n" + problems[i];
    if (problems.size() > kShown)
        text += "\n(" + std::to_string(problems.size() - kShown) + " more)";
    return text;
}

// ---- the worker ----

TColorSchemeLoader::TColorSchemeLoader() = default;
TColorSchemeLoader::~TColorSchemeLoader() = default;

void TColorSchemeLoader::Start(const ColorSchemeSource& source, ColorSchemeFetch fetch, Progress progress, Done done)
{
    source_ = source;
    tessavo::platform::Worker& worker = worker_;
    worker_.Start(
        [&worker, source, fetch = std::move(fetch), progress] {
            auto load = std::make_unique<ColorSchemeLoad>();
            try {
                // Progress is handed back as it comes, never waited for.
                *load = LoadColorSchemes(
                    source, fetch,
                    [&worker, progress](int n, int total) {
                        if (progress) worker.Post([progress, n, total] { progress(n, total); });
                    },
                    [] { return tessavo::platform::Worker::CancelledHere(); });
            } catch (const std::exception& e) {
                // The load always ends with a result, so the document never waits on.
                load->source = source;
                load->schemes.clear();
                load->problems.push_back(std::string("The colour schemes could not be loaded: ") + e.what());
            }
            return load;
        },
        [done](std::unique_ptr<ColorSchemeLoad> load) {
            if (done) done(std::move(load));
        });
}

}  // namespace tessavo::document
