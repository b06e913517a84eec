#include "catalogue/ElemBase.h"

#include "catalogue/CatalogueDatasets.h"
#include "catalogue/CatalogueDownloads.h"
#include "catalogue/DatabaseCheck.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TileTexture.h"
#include "geometry/GlobalClasses/Crc32.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/codepage/CodePage.h"
#include "platform/trace/Trace.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

void trace(const std::string& line)
{
    tessavo::platform::Trace("elements", line);
}

std::mutex& terminateMutex()
{
    static std::mutex m;
    return m;
}

std::function<void()>& terminateSlot()
{
    static std::function<void()> f;
    return f;
}

void requestTerminate()
{
    std::function<void()> f;
    {
        std::lock_guard<std::mutex> lock(terminateMutex());
        f = terminateSlot();
    }
    if (f) {
        f();
    } else if (auto* app = QCoreApplication::instance()) {
        // Queued: the running event loop ends by itself, whichever thread
        // asked; no loop of our own is turned here.
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
}

// CRC-32 of a file; 0 when it cannot be read.
uint32_t fileCrc(const fs::path& file)
{
    CCrc32Dynamic crc;
    crc.Init();
    uint32_t value = 0;
    if (crc.FileCrc32(file, value) != 0)
        return 0;
    return value;
}

// The catalogue's local folder as a path below the cache folder: "\" taken as
// "/", empty parts dropped; empty when it is absolute or climbs out.
fs::path safeLocalFolder(const std::string& localDir)
{
    if (localDir.empty() || localDir.front() == '/' || localDir.front() == '\\' ||
        (localDir.size() >= 2 && localDir[1] == ':'))
        return {};
    fs::path result;
    std::size_t start = 0;
    while (start <= localDir.size()) {
        std::size_t cut = localDir.find_first_of("/\\", start);
        if (cut == std::string::npos)
            cut = localDir.size();
        const std::string part = localDir.substr(start, cut - start);
        if (part == "..")
            return {};
        if (!part.empty() && part != ".")
            result /= tessavo::PathFromAnsi(part);
        start = cut + 1;
    }
    return result;
}

void makeFolders(const fs::path& base, std::initializer_list<const char*> subs)
{
    std::error_code ec;
    for (const char* sub : subs)
        fs::create_directories(base / sub, ec);
}

// Whether a downloaded database file is one: a tag-format file that parses,
// or a package whose eight datasets load. An error page or a broken
// download must not replace the copy we have.
bool isUsableDatabase(const fs::path& file, bool package, std::string& why)
{
    if (package) {
        try {
            TDataModule3 trial;
            trial.LoadCatalogue(file);
            return true;
        } catch (const std::exception& e) {
            why = e.what();
            return false;
        }
    }
    // A prefix of a good database would read as a smaller one.
    if (!IsWholeTagDatabase(file, &why, TElemBase::kMaxTagDatabaseText))
        return false;
    FlatTextParser parser;
    parser.SetMaxTextBytes(TElemBase::kMaxTagDatabaseText);
    if (parser.LoadDatabaseFile(file))
        return TElemBase::WithinRowBound(parser, why);
    why = FlatTextParser::ErrorText(parser.LastError());
    return false;
}

}  // namespace

void TElemBase::SetTerminateRequest(std::function<void()> request)
{
    std::lock_guard<std::mutex> lock(terminateMutex());
    terminateSlot() = std::move(request);
}

TElemBase::TElemBase(TParametryBaz* catalogue)
    : Elements(std::make_unique<TElementsManagment>()),
      SecondElements(std::make_unique<TElementsManagment>()),
      Guid(QUuid::createUuid()),
      Catalogue(catalogue)
{
    trace("TElemBase::TElemBase");
    if (!Catalogue)
        return;

    if (Catalogue->LocalDir.empty())
        Catalogue->LocalDir = "DESIGN_DATA_" + std::to_string(Guid.data2);
    const fs::path cacheRoot = GetTempDirectoryPath();
    const fs::path relative = safeLocalFolder(Catalogue->LocalDir);
    if (cacheRoot.empty() || relative.empty()) {
        // Never a folder outside the cache (and never the file system's root).
        status_ = Status::BadDatabase;
        error_ = cacheRoot.empty() ? "no cache folder" : "the catalogue's local folder leaves the cache folder";
        return;
    }
    DataFolder = cacheRoot / relative / "";

    std::error_code ec;
    fs::create_directories(DataFolder, ec);
    makeFolders(DataFolder, {"3d", "2d", "preview", "kolory/preview"});
    if (!fs::exists(DataFolder / "Cabinets", ec))
        makeFolders(DataFolder, {"Cabinets/tmp"});

    ReadDatabase();
}

bool TElemBase::WithinRowBound(const FlatTextParser& db, std::string& why)
{
    for (int t = 0; t < db.TableCount(); ++t)
        if (db.TableRecordCount(t) > kMaxTagDatabaseRows) {
            why = "the table " + std::string(db.TableName(t)) + " holds more than " +
                  std::to_string(kMaxTagDatabaseRows) + " rows";
            return false;
        }
    return true;
}

TElemBase::~TElemBase()
{
    // The elements first: their object textures point at the textures.
    Elements.reset();
    SecondElements.reset();
    MaterialMap.clear();
}

bool TElemBase::ClearFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::path root = GetTempDirectoryPath();
    if (root.empty() || folder.empty())
        return false;
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    if (ec)
        return false;
    const fs::path target = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    // Strictly below the cache root: the relative path neither climbs out nor is ".".
    const fs::path rel = target.lexically_relative(canonicalRoot);
    if (rel.empty() || rel == "." || *rel.begin() == "..")
        return false;
    if (!fs::is_directory(target, ec))
        return false;
    bool ok = true;
    for (auto it = fs::directory_iterator(target, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);  // a link is removed, not followed
        if (removeError)
            ok = false;
    }
    return ok && !ec;
}

int TElemBase::ReadDatabase()
{
    ForgetLookups();
    DatabaseId = 0;
    dataFolderExists_.reset();
    error_.clear();
    if (!Catalogue || DataFolder.empty())
        return -1;
    const std::string fileName = tessavo::elements::SafeFileName(Catalogue->FileName);
    if (fileName.empty()) {
        status_ = Status::BadDatabase;
        error_ = "the catalogue names no database file";
        return -1;
    }
    const bool package = Catalogue->FileName.find(".db3") != std::string::npos;
    const fs::path local = DataFolder / tessavo::PathFromAnsi(fileName);
    // The name the new copy arrives under; longer than the database's own, so
    // never the same file, whatever the catalogue calls it.
    fs::path temp = local;
    temp += ".temp";

    const bool localGood = tessavo::elements::FileExistsNotEmpty(local);
    std::error_code ec;
    const uint32_t oldCrc = fs::exists(local, ec) ? fileCrc(local) : 0;
    DatabaseId = oldCrc;
    status_ = Status::Read;

    if (!Catalogue->Offline || !localGood) {
        fs::remove(temp, ec);
        const bool downloaded = CatalogueDownload(Catalogue->FileName, temp, false, TDownloadKind::Database);
        if (!downloaded) {
            fs::remove(temp, ec);
            if (!localGood) {
                // Nothing to work with: the program cannot go on.
                status_ = Status::DownloadFailed;
                error_ = "the element database could not be downloaded";
                requestTerminate();
                return -1;
            }
            // Offline or the server is away: the copy we have will do.
            status_ = Status::ReadLocalCopy;
            error_ = "the element database could not be refreshed";
        } else if (fs::exists(temp, ec)) {
            std::string why;
            const uint32_t newCrc = fileCrc(temp);
            if (!isUsableDatabase(temp, package, why)) {
                fs::remove(temp, ec);
                error_ = "the downloaded element database is not usable: " + why;
                trace(error_);
                if (!localGood) {
                    status_ = Status::BadDatabase;
                    return -1;
                }
                status_ = Status::ReadLocalCopy;
            } else if (fs::exists(local, ec) && newCrc == oldCrc) {
                fs::remove(temp, ec);
            } else if (fs::exists(local, ec)) {
                // A new database: the cached pictures and models may belong to the old one.
                fs::rename(temp, local, ec);
                if (ec) {
                    fs::remove(temp, ec);
                    status_ = Status::ReadLocalCopy;
                    error_ = "the element database could not be replaced";
                } else {
                    for (const char* sub : {"3d", "2d", "preview", "kolory", "kolory/preview"})
                        ClearFolder(DataFolder / sub);
                    makeFolders(DataFolder, {"3d", "2d", "preview", "kolory/preview", "Cabinets", "Cabinets/tmp"});
                    DatabaseId = newCrc;
                }
            } else {
                fs::rename(temp, local, ec);
                if (ec) {
                    fs::remove(temp, ec);
                    status_ = Status::DownloadFailed;
                    error_ = "the element database could not be stored";
                    return -1;
                }
                DatabaseId = newCrc;
            }
        }
    }

    if (package) {
        std::unique_ptr<TDataModule3> own;
        TDataModule3* data = DataModule3;
        try {
            if (!data) {
                own = std::make_unique<TDataModule3>();
                data = own.get();
            }
            data->LoadCatalogue(local);
            ReadGroupsFromDataSets(*data);
            ReadMaterials(*data);
            ReadElementsFromDataSets(*data);
        } catch (const std::exception& e) {
            Elements->Clear();
            Groups.clear();
            LayerLinks.clear();
            MaterialMap.clear();
            Textures.clear();
            status_ = Status::BadDatabase;
            error_ = e.what();
            return -1;
        }
    } else {
        // The catalogue's own parser; read afresh every time, so that a
        // catalogue activated again shows the file as it is now.
        std::unique_ptr<FlatTextParser> own;
        FlatTextParser* db = Catalogue->Database.get();
        if (!db) {
            own = std::make_unique<FlatTextParser>();
            db = own.get();
        }
        db->SetMaxTextBytes(kMaxTagDatabaseText);
        if (!db->LoadDatabaseFile(local))
            trace(std::string("element database: ") + FlatTextParser::ErrorText(db->LastError()));
        if (std::string why; !WithinRowBound(*db, why)) {
            db->ClearDatabase();
            status_ = Status::BadDatabase;
            error_ = why;
            trace("element database: " + why);
            return -1;
        }
        ReadGroups(*db);
        ReadElements(*db);
        ReadTextures(*db);
        ReadLayerLinks(*db);
        ReadColourSchemes(*db);
    }
    return Elements->Count();
}
