#pragma once
// The room colour schemes of a catalogue, fetched from its server: the list
// "color_schemes/cs_matches.xml" and one preview picture per scheme, both
// below the catalogue's base address and both kept in the catalogue's local
// folder. The document starts a load (TObjectsManager::DownloadColorSchemesWithProgress);
// this file holds the parts of it that know nothing of the document.
//
// Threads: LoadColorSchemes runs on a worker (TColorSchemeLoader), which
// downloads through the download module (one transfer at a time, temporary
// file then rename, the stall watchdog) and decodes the pictures. The
// schemes reach the GUI thread only when the whole load is done.
#include <QSize>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/ColorScheme.h"
#include "platform/thread/Worker.h"

class TElemBase;

namespace tessavo::document {

// Where the schemes of one catalogue are: "http://host/path/" and the local
// folder their files are kept in. Empty when the catalogue has neither.
struct ColorSchemeSource {
    std::string baseAddress;
    std::filesystem::path folder;

    bool Empty() const { return baseAddress.empty() || folder.empty(); }
    friend bool operator==(const ColorSchemeSource&, const ColorSchemeSource&) = default;
};

// The source of the catalogue an element database was made from; empty
// without a database, a catalogue record, a host or a local folder.
ColorSchemeSource ColorSchemeSourceOf(const TElemBase* database);

// The schemes read from a list, each with the name of its preview file as
// the list gives it (UTF-8), and why the reading stopped early.
struct ParsedColorSchemes {
    std::vector<std::unique_ptr<ColorScheme>> schemes;
    std::vector<std::string> previewFiles;  // parallel to schemes
    std::string error;                      // empty when every scheme was read
};

// Reads a scheme list. Every child of the root is a scheme; texts are taken
// as UTF-8 and kept in Windows-1250 like the rest of the document. A missing
// or empty "nazwa" gives "brak_nazwy"; a missing or empty child gives an
// empty text. An "id" or band height that is not a whole number ends the
// reading there: the schemes before it stay. False (no schemes) when the
// bytes are not an XML document.
bool ParseColorSchemes(std::string_view xml, ParsedColorSchemes& out);

// The preview file name of a list as a plain file name, or "" when it names
// a folder, a path, "." or "..": such names are neither fetched nor stored.
std::string SafePreviewFileName(const std::string& name);

// The address of a file in the server's colour-scheme folder (the name
// percent-encoded as one path segment).
std::string ColorSchemeFileAddress(const ColorSchemeSource& source, const std::string& fileName);

// Fetches an address into a local file; false when nothing usable came.
using ColorSchemeFetch = std::function<bool(const std::string& address, const std::filesystem::path& localFile)>;
// The download module's full-address download (false without one).
ColorSchemeFetch NetModuleFetch();

// A list may name at most this many schemes; the rest are left out.
inline constexpr int kMaxColorSchemes = 100;
// Previews are decoded no larger than this (aspect ratio kept): the size the
// room window's carousel shows them at, whatever the server sends.
inline constexpr QSize kColorSchemePreviewBox{400, 400};

struct ColorSchemeLoad {
    ColorSchemeSource source;
    std::vector<std::unique_ptr<ColorScheme>> schemes;
    // What went wrong, one line each (UTF-8); empty when everything came.
    std::vector<std::string> problems;
    // The list could not be fetched; the copy an earlier load kept was read.
    bool fromLocalCopy = false;
};

// The whole load: the list, then every preview. A file that cannot be
// fetched is taken from the local folder when an earlier load left it
// there. A scheme whose preview cannot be had keeps no picture. Each preview
// file is fetched and decoded once, within kColorSchemePreviewBox, and
// schemes that name the same file share its picture. Only the first
// kMaxColorSchemes schemes are kept. progress is told (done, total) after
// each scheme; stop is asked between files.
ColorSchemeLoad LoadColorSchemes(const ColorSchemeSource& source, const ColorSchemeFetch& fetch,
                                 const std::function<void(int done, int total)>& progress = {},
                                 const std::function<bool()>& stop = {});

// One message for the problems of a load; empty when there were none.
std::string ColorSchemeProblemsMessage(const std::vector<std::string>& problems);

// Runs loads on a worker and hands each result to the GUI thread. Lives on
// the GUI thread; its destructor stops a running load and waits for it, and
// nothing it was told to call runs after that.
class TColorSchemeLoader {
public:
    using Progress = std::function<void(int done, int total)>;
    using Done = std::function<void(std::unique_ptr<ColorSchemeLoad>)>;

    TColorSchemeLoader();
    ~TColorSchemeLoader();
    TColorSchemeLoader(const TColorSchemeLoader&) = delete;
    TColorSchemeLoader& operator=(const TColorSchemeLoader&) = delete;

    // Starts a load; call it only while Busy() is false. The callbacks run
    // on the GUI thread.
    void Start(const ColorSchemeSource& source, ColorSchemeFetch fetch, Progress progress, Done done);
    bool Busy() const { return worker_.Busy(); }
    const ColorSchemeSource& Source() const { return source_; }

private:
    ColorSchemeSource source_;
    tessavo::platform::Worker worker_;  // last: gone first, with what it would hand back
};

}  // namespace tessavo::document
