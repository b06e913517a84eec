#include "catalogue/Element.h"

#include "catalogue/CatalogueDownloads.h"
#include "catalogue/ColorSchemes.h"
#include "catalogue/ElemBase.h"
#include "catalogue/ModelPreparation.h"
#include "catalogue/ObjectTextures.h"
#include "model3d/Object3D.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/files/ReplaceFile.h"
#include "platform/image/Image.h"
#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"

#include <tinyxml2.h>
#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

void trace(const std::string& text)
{
    tessavo::platform::Trace("elements", text);
}

using tessavo::platform::EqualsAsciiNoCase;
using tessavo::platform::GuiApp;
using tessavo::platform::LowerAscii;
using tessavo::platform::OnGuiThread;

// On the GUI thread nothing is fetched (a model asks for its file with
// EnsureModelFile; previews and plan symbols come with the download
// workers), and a file not fetched there is no failure of the file.
bool download(const std::string& path, const fs::path& local)
{
    return !OnGuiThread(GuiApp::WithWindows) && CatalogueDownload(path, local);
}

bool downloadFile(const std::string& address, const fs::path& local)
{
    return !OnGuiThread(GuiApp::WithWindows) && CatalogueDownloadAddress(address, local);
}

bool fetchFailed()
{
    return !DownloadCancelled() && !OnGuiThread(GuiApp::WithWindows);
}

// Group archives are shared by every element of a group, and the thumbnail
// worker and the GUI thread may both unpack one: one unpacking at a time. No
// download ever runs under it (a download may wait for the GUI thread).
std::mutex& archiveMutex()
{
    static std::mutex m;
    return m;
}

// The entry of folder named `name` without regard to the case of ASCII
// letters (the exact name first): catalogues written on systems that ignore
// case spell "3D/3D.DWX" and "3d/3d.dwx" alike. `name` itself when none is.
fs::path entryIgnoringCase(const fs::path& folder, const std::string& name)
{
    const fs::path exact = folder / name;
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (EqualsAsciiNoCase(it->path().filename().string(), name))
            return it->path();
    return exact;
}

// The per-element folder variant: <folder>/<id>/<sub>/<file>, the last two
// found without regard to case.
fs::path variantPath(const TElementDaneBazowe& b, const char* sub, const char* file)
{
    if (b.ElementFolder.empty())
        return {};
    const fs::path own = b.ElementFolder / std::to_string(b.Id);
    return entryIgnoringCase(entryIgnoringCase(own, sub), file);
}

// A model name with its extension replaced by ".dwx" (or ".jpg"), as a plain file name.
std::string modelFileName(const std::string& modelName, const char* extension)
{
    const std::string safe = tessavo::elements::SafeFileName(modelName);
    if (safe.empty())
        return {};
    fs::path p = tessavo::PathFromAnsi(safe);
    p.replace_extension(extension);
    return tessavo::AnsiFromPath(p);
}

bool isPlainInteger(const std::string& text, int& value)
{
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(*b))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1]))) --e;
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    auto [ptr, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && ptr == e;
}

// Decodes a picture file by its lower-case extension; a null image when it
// is of another kind or cannot be decoded.
QImage readPictureByExtension(const fs::path& file, bool allowPng)
{
    const std::string ext = LowerAscii(file.extension().string());
    tessavo::image::Format format;
    if (ext == ".jpg")
        format = tessavo::image::Format::Jpeg;
    else if (ext == ".bmp")
        format = tessavo::image::Format::Bmp;
    else if (ext == ".png" && allowPng)
        format = tessavo::image::Format::Png;
    else
        return {};
    tessavo::image::DecodeResult r = tessavo::image::loadFile(file, format);
    if (!r.ok()) {
        trace("picture " + file.string() + ": " + tessavo::image::errorText(r.error));
        return {};
    }
    return r.image;
}

}  // namespace

namespace tessavo::elements {

std::string SafeFileName(const std::string& name)
{
    const std::size_t cut = name.find_last_of("/\\:");
    std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    if (base.empty() || base == "." || base == "..")
        return {};
    if (base.find('\0') != std::string::npos)
        return {};
    return base;
}

bool FileExistsNotEmpty(const fs::path& file)
{
    return tessavo::platform::FileExistsNotEmpty(file);
}

int ExtractZipFlat(const fs::path& archive, const fs::path& folder, const TZipLimits& limits)
{
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return -1;
    int written = 0;
    int seen = 0;
    std::uint64_t total = 0;  // bytes of the entries that counted, and of the one being unpacked
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::vector<char> buffer(1 << 16);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        if (++seen > limits.maxEntries) {
            trace("archive has more than " + std::to_string(limits.maxEntries) + " entries; the rest are passed over");
            break;
        }
        unz_file_info64 info{};
        char rawName[1024];
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        const std::string entryName(rawName, strnlen(rawName, sizeof rawName));
        if (entryName.empty() || entryName.back() == '/' || entryName.back() == '\\')
            continue;  // a folder entry
        const std::string safe = SafeFileName(entryName);
        if (safe.empty() || info.uncompressed_size > limits.maxEntryBytes ||
            total + info.uncompressed_size > limits.maxTotalBytes) {
            trace("archive entry passed over: " + entryName);
            continue;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            continue;
        const fs::path target = folder / tessavo::PathFromAnsi(safe);
        tessavo::platform::TempFileBeside temp(target, "download");
        (void)temp.SetMode(0644);
        bool ok = temp.ok();
        // The declared size is not trusted: the bytes are counted as they come.
        std::uint64_t entryBytes = 0;
        while (ok) {
            const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0) { ok = false; break; }
            if (n == 0) break;
            entryBytes += static_cast<std::uint64_t>(n);
            if (entryBytes > limits.maxEntryBytes || total + entryBytes > limits.maxTotalBytes) { ok = false; break; }
            ok = temp.Write(buffer.data(), static_cast<std::size_t>(n));
        }
        // A damaged entry (bad CRC, or not as long as declared) reports it on close.
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            ok = false;
        ok = temp.Close() && ok;
        if (ok && temp.RenameOver(target)) {
            ++written;
            total += entryBytes;
        } else {
            trace("archive entry not unpacked: " + entryName);
        }
    }
    unzClose(zip);
    return written;
}

bool ZipArchiveIsWhole(const fs::path& archive, const TZipLimits& limits)
{
    // The end-of-central-directory record is the last thing in an archive: a
    // body cut short has none, and unzOpen refuses it.
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return false;
    bool whole = true;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry > static_cast<ZPOS64_T>(limits.maxEntries))
        whole = false;
    std::uint64_t entries = 0;
    std::uint64_t total = 0;
    std::vector<char> buffer(1 << 16);
    int rc = whole ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE;
    for (; whole && rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        ++entries;
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            whole = false;
            break;
        }
        std::uint64_t entryBytes = 0;
        for (;;) {
            const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0) { whole = false; break; }
            if (n == 0) break;
            entryBytes += static_cast<std::uint64_t>(n);
            total += static_cast<std::uint64_t>(n);
            if (entryBytes > limits.maxEntryBytes || total > limits.maxTotalBytes) { whole = false; break; }
        }
        // The CRC-32 and the size are compared on close.
        if (unzCloseCurrentFile(zip) != UNZ_OK)
            whole = false;
    }
    if (whole && (rc != UNZ_END_OF_LIST_OF_FILE || entries != global.number_entry))
        whole = false;
    unzClose(zip);
    return whole;
}

}  // namespace tessavo::elements

// ---------------------------------------------------------------------------
// TElementDaneBazowe

void TElementDaneBazowe::SetSize(float x, float y, float z)
{
    SizeX = x;
    SizeY = y;
    SizeZ = z;
}

void TElementDaneBazowe::SetFolderAndModelName(const fs::path& folder, const std::string& modelName)
{
    std::error_code ec;
    SetFolderAndModelName(folder, modelName, fs::is_directory(folder, ec));
}

void TElementDaneBazowe::SetFolderAndModelName(const fs::path& folder, const std::string& modelName,
                                               bool folderExists)
{
    ElementFolder = folder;
    if (!ElementFolder.empty() && ElementFolder.has_filename())
        ElementFolder += "/";
    if (folderExists)
        ModelName = modelName;
}

fs::path TElementDaneBazowe::MakePreviewPath() const
{
    const std::string name = tessavo::elements::SafeFileName(PreviewName);
    if (name.empty() || ElementFolder.empty())
        return {};
    return ElementFolder / "preview" / tessavo::PathFromAnsi(name);
}

std::string TElementDaneBazowe::MakePreviewRemotePath() const
{
    const std::string name = tessavo::elements::SafeFileName(PreviewName);
    return name.empty() ? std::string() : "preview/" + name;
}

fs::path TElementDaneBazowe::MakeModelPath() const
{
    const std::string name = modelFileName(ModelName, ".dwx");
    if (name.empty() || ElementFolder.empty())
        return {};
    return ElementFolder / "3d" / tessavo::PathFromAnsi(name);
}

fs::path TElementDaneBazowe::MakePlanSymbolPath() const
{
    const std::string name = modelFileName(ModelName, ".jpg");
    if (name.empty() || ElementFolder.empty())
        return {};
    return ElementFolder / "2d" / tessavo::PathFromAnsi(name);
}

std::string TElementDaneBazowe::MakePlanSymbolRemotePath() const
{
    const std::string name = modelFileName(ModelName, ".jpg");
    return name.empty() ? std::string() : "2d/" + name;
}

fs::path TElementDaneBazowe::GetDwxFileName() const
{
    const std::string safe = tessavo::elements::SafeFileName(ModelName);
    if (safe.empty() || ElementFolder.empty())
        return {};
    fs::path p = ElementFolder / tessavo::PathFromAnsi(safe);
    p += ".dwx";
    return p;
}

// ---------------------------------------------------------------------------
// TElement

TElement::TElement()
    : baseData_(std::make_unique<TElementDaneBazowe>()),
      objectTextures_(std::make_unique<TTeksturyObiektu>()),
      colourSchemes_(std::make_unique<TKolorystykiList>())
{
}

TElement::~TElement() = default;

TElementDaneBazowe* TElement::GetBaseData()
{
    return baseData_.get();
}

std::shared_ptr<const QImage> TElement::GetPreview()
{
    std::lock_guard lock(lock_);
    return preview_;
}

std::shared_ptr<const QImage> TElement::GetPlanSymbol()
{
    std::lock_guard lock(lock_);
    return planSymbol_;
}

bool TElement::HasModel()
{
    std::lock_guard lock(lock_);
    return model_ != nullptr;
}

TObject3D* TElement::GetModel()
{
    if (!HasModel())
        LoadModel();
    std::lock_guard lock(lock_);
    return model_.get();
}

void TElement::FreePictures(bool keepModel)
{
    std::lock_guard lock(lock_);
    planSymbol_.reset();
    preview_.reset();
    if (!keepModel)
        model_.reset();
}

fs::path TElement::GetPreviewPath()
{
    return GetBaseData()->MakePreviewPath();
}

std::string TElement::GetPreviewRemotePath()
{
    const fs::path p = GetPreviewPath();
    return p.empty() ? std::string() : CatalogueRemotePath("preview/", p);
}

fs::path TElement::GetModelPath()
{
    return GetBaseData()->MakeModelPath();
}

std::string TElement::GetModelRemotePath()
{
    const fs::path p = GetModelPath();
    return p.empty() ? std::string() : CatalogueRemotePath("3d/", p);
}

TElement::PreviewSource TElement::CataloguePreviewSource()
{
    PreviewSource source;
    const TElementDaneBazowe* b = GetBaseData();
    source.Local = GetPreviewPath();
    if (source.Local.empty())
        return source;
    source.Group = tessavo::elements::SafeFileName(b->GroupId);
    source.Variant = variantPath(*b, "preview", "preview.jpg");
    source.Remote = GetPreviewRemotePath();
    source.ById = std::to_string(b->Id) + "/preview/preview.jpg";
    source.FailedBefore = PreviewFailed != 0;
    return source;
}

TElement::PreviewSource TElement::AddressPreviewSource()
{
    PreviewSource source;
    source.From = PreviewSource::Kind::Address;
    source.Address = GetBaseData()->PreviewAddress;
    source.Local = GetPreviewPath();
    if (source.Local.empty())
        return source;
    // The extension of the address's last part (its query left out).
    std::string last = source.Address.substr(0, source.Address.find_first_of("?#"));
    const std::size_t slash = last.find_last_of('/');
    if (slash != std::string::npos)
        last = last.substr(slash + 1);
    source.Local.replace_extension(fs::path(tessavo::elements::SafeFileName(last)).extension());
    source.FailedBefore = PreviewFailed != 0;
    return source;
}

TElement::PreviewDelivery TElement::FetchPreview(const PreviewSource& source, int w, int h)
{
    PreviewDelivery delivery;
    fs::path path = source.Local;
    if (path.empty())
        return delivery;
    if (source.From == PreviewSource::Kind::Address) {
        if (!tessavo::elements::FileExistsNotEmpty(path) && !path.filename().empty() && !source.FailedBefore) {
            if (!downloadFile(source.Address, path) && fetchFailed())
                delivery.FetchFailed = true;
        }
        if (source.FailedBefore || delivery.FetchFailed)
            return delivery;
        delivery.Picture = DecodePreviewPicture(path, w, h);
        return delivery;
    }
    if (!tessavo::elements::FileExistsNotEmpty(path) && !source.Group.empty()) {
        // The group's archive usually holds the previews of the whole group.
        const fs::path folder = path.parent_path();
        const fs::path archive = folder / tessavo::PathFromAnsi(source.Group + ".zip");
        if (download("preview/" + source.Group + ".zip", archive)) {
            std::lock_guard<std::mutex> archiveLock(archiveMutex());
            // An archive that does not open is no use in the cache.
            if (tessavo::elements::ExtractZipFlat(archive, folder) < 0) {
                std::error_code ec;
                fs::remove(archive, ec);
            }
        }
    }
    if (!tessavo::elements::FileExistsNotEmpty(path)) {
        if (tessavo::elements::FileExistsNotEmpty(source.Variant)) {
            path = source.Variant;
        } else if (!source.FailedBefore) {
            if (!download(source.Remote, path) && !download(source.ById, path) && fetchFailed())
                delivery.FetchFailed = true;
        }
    }
    delivery.Picture = DecodePreviewPicture(path, w, h);
    return delivery;
}

void TElement::TakePreview(const PreviewDelivery& delivery)
{
    if (delivery.FetchFailed)
        PreviewFailed = 1;
    if (delivery.Picture.isNull())
        return;
    auto picture = std::make_shared<const QImage>(delivery.Picture);
    std::lock_guard lock(lock_);
    if (!preview_)
        preview_ = std::move(picture);
}

bool TElement::LoadPreview(int w, int h)
{
    if (GetPreview())
        return true;
    // Fetched and decoded without the lock held: the element stays
    // available to other threads meanwhile.
    TakePreview(FetchPreview(CataloguePreviewSource(), w, h));
    return GetPreview() != nullptr;
}

QImage TElement::DecodePreviewPicture(const fs::path& file, int w, int h)
{
    if (!tessavo::elements::FileExistsNotEmpty(file))
        return {};
    const QImage picture = readPictureByExtension(file, true);
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return {};
    const int width = picture.width();
    const int height = picture.height();
    double ratio = 1.0;
    const int dw = width - w;
    const int dh = height - h;
    if (std::max(dw, dh) > 0)
        ratio = dw > dh ? static_cast<double>(w) / width : static_cast<double>(h) / height;
    const int newWidth = std::max(1, static_cast<int>(std::floor(width * ratio)));
    const int newHeight = std::max(1, static_cast<int>(std::floor(height * ratio)));
    return (newWidth == width && newHeight == height) ? picture.copy()
                                                      : tessavo::image::resampleLanczos3(picture, newWidth, newHeight);
}

bool TElement::LoadPreviewPicture(const fs::path& file, int w, int h)
{
    QImage picture = DecodePreviewPicture(file, w, h);
    if (picture.isNull())
        return false;
    TakePreview({std::move(picture), false});
    return true;
}

int TElement::DownloadPreview()
{
    if (GetPreview())
        return 0;
    TakePreview(FetchPreview(AddressPreviewSource(), 80, 80));
    return 0;
}

bool TElement::LoadPlanSymbol()
{
    if (GetPlanSymbol())
        return true;
    const TElementDaneBazowe* b = GetBaseData();
    fs::path path = b->MakePlanSymbolPath();
    if (!path.empty() && !tessavo::elements::FileExistsNotEmpty(path)) {
        const fs::path variant = variantPath(*b, "2d", "2d.jpg");
        if (tessavo::elements::FileExistsNotEmpty(variant)) {
            path = variant;
        } else if (!PlanSymbolFailed) {
            if (!download(b->MakePlanSymbolRemotePath(), path) &&
                !download(std::to_string(b->Id) + "/2d/2d.jpg", path) && fetchFailed())
                PlanSymbolFailed = 1;
        }
    }
    if (tessavo::elements::FileExistsNotEmpty(path)) {
        const QImage picture = readPictureByExtension(path, false);
        if (!picture.isNull() && picture.width() >= 1 && picture.height() >= 1) {
            // White is the symbol's transparent colour.
            QImage symbol = picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < symbol.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(symbol.scanLine(y));
                for (int x = 0; x < symbol.width(); ++x)
                    if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                        line[x] = 0x00FFFFFFu;
            }
            auto shared = std::make_shared<const QImage>(std::move(symbol));
            std::lock_guard lock(lock_);
            if (!planSymbol_)
                planSymbol_ = std::move(shared);
        }
    }
    std::lock_guard lock(lock_);
    return planSymbol_ != nullptr;
}

std::unique_ptr<TObject3D> TElement::PrepareModel(const fs::path& file)
{
    auto model = std::make_unique<TObject3D>();
    if (!model->LoadFromFile(file)) {
        trace("model " + file.string() + ": " + DwxErrorText(model->LastDwxError()));
        return nullptr;
    }
    // Mirrored about its own middle in x.
    const Point3 minimum = model->MeasureExtent();
    model->MirrorX(static_cast<float>(minimum.x) + model->NativeSize.x / 2.0f);
    model->SetColor(255, 255, 255);
    model->MeasureExtent();
    model->PrepareGlassLayers();
    model->SetRotation(0, 0, 180);
    model->ApplyRotation();
    model->MoveToOrigin();
    // Worked out once here for every placed copy, which turns them with its
    // faces (TObject3D::MakePlacedCopy).
    model->SetSmoothNormals(true);
    return model;
}

bool TElement::AssignModel(std::unique_ptr<TObject3D> model)
{
    if (!model)
        return false;
    std::lock_guard lock(lock_);
    if (model_)
        return false;  // another thread was quicker
    // The element takes the model's own size (its size before the turn).
    baseData_->SetSize(model->NativeSize.x, model->NativeSize.y, model->NativeSize.z);
    model_ = std::move(model);
    return true;
}

TElement::ModelSource TElement::ModelFileSource()
{
    ModelSource source;
    const TElementDaneBazowe* b = GetBaseData();
    source.Local = GetModelPath();
    if (source.Local.empty())
        return source;
    if (tessavo::elements::FileExistsNotEmpty(source.Local))
        return source;
    const fs::path variant = variantPath(*b, "3D", "3D.DWX");
    if (tessavo::elements::FileExistsNotEmpty(variant)) {
        source.Local = variant;
        return source;
    }
    source.Missing = true;
    source.Address = b->ModelAddress;
    source.Remote = GetModelRemotePath();
    source.ById = std::to_string(b->Id) + "/3d/3d.dwx";
    return source;
}

bool TElement::FetchModelFile(const ModelSource& source)
{
    if (!source.Missing)
        return tessavo::elements::FileExistsNotEmpty(source.Local);
    bool ok = source.Address.empty() ? download(source.Remote, source.Local) : downloadFile(source.Address, source.Local);
    if (!ok)
        ok = download(source.ById, source.Local);
    return ok && tessavo::elements::FileExistsNotEmpty(source.Local);
}

namespace {

// Plain model files up to this size are read where they are asked for: one
// reads, turns and smooths in a few milliseconds.
constexpr std::uintmax_t kModelReadAtOnceBytes = std::uintmax_t{1} << 20;

// A cached model file small enough to read at once: plain (a compressed one
// may unpack to anything within the byte limit) and of at most that size.
bool ReadAtOnce(const fs::path& file)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kModelReadAtOnceBytes)
        return false;
    unsigned char head[2] = {0, 0};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), 2);
    return !(head[0] == 0x1F && head[1] == 0x8B);
}

}  // namespace

bool TElement::BeginPreparingModel(const fs::path& file)
{
    TModelPreparations* queue = TModelPreparations::Program();
    if (!queue)
        return false;
    preparing_ = std::make_shared<TPreparedModel>();
    const bool drawFlag = GetBaseData()->OrderKind != 4;
    queue->Prepare(
        [file, drawFlag]() -> std::unique_ptr<TObject3D> {
            std::unique_ptr<TObject3D> model = PrepareModel(file);
            if (!model) {
                // As LoadModel: a cached model that does not load goes.
                std::error_code ec;
                fs::remove(file, ec);
                return nullptr;
            }
            model->DrawFlag = drawFlag;
            return model;
        },
        preparing_);
    return true;
}

bool TElement::TakePreparedModel()
{
    if (preparing_ && preparing_->dropped)
        preparing_.reset();  // the queue went: asked for anew when needed
    if (!preparing_ || !preparing_->done)
        return HasModel();
    std::unique_ptr<TObject3D> model = std::move(preparing_->model);
    preparing_.reset();
    if (!model) {
        ModelFailed = 1;
        return HasModel();
    }
    AssignModel(std::move(model));
    return HasModel();
}

TElement::ModelState TElement::EnsureModelFile(bool askAgain, TFetchNeed need)
{
    // What the model queue hands back is the GUI thread's.
    const bool gui = OnGuiThread();
    if (HasModel() || (gui && TakePreparedModel()))
        return ModelState::Ready;
    if (gui && preparing_)
        return ModelState::Coming;  // being read on the model queue
    const ModelSource source = ModelFileSource();
    // A fetch that failed on the worker counts before anything read the
    // model since (which is what sets ModelFailed).
    if (askAgain && source.Missing && OnGuiThread(GuiApp::WithWindows) &&
        (ModelFailed || CatalogueFetchLaterState(source.Local.string()) == TFetchLaterState::Failed)) {
        // The server may be well again: one more fetch on the worker.
        ModelFailed = 0;
        CatalogueFetchLaterAskAgain(source.Local.string());
    } else if (askAgain && !source.Missing) {
        // The file came since by another way (a category's listing fetches
        // its elements' models too): the failure is past.
        ModelFailed = 0;
    }
    if (source.Local.empty() || ModelFailed)
        return ModelState::Unobtainable;
    if (!source.Missing) {
        // The windows do not wait for a large model to be read either: it is
        // read and prepared on the model queue, and comes as a fetched file
        // does.
        if (OnGuiThread(GuiApp::WithWindows) && !ReadAtOnce(source.Local) && BeginPreparingModel(source.Local))
            return ModelState::Coming;
        return ModelState::Ready;
    }
    if (!OnGuiThread(GuiApp::WithWindows))
        return ModelState::Missing;  // the caller may fetch it here (LoadModel)
    // The windows do not wait for it: the download module's worker fetches
    // it, and whoever waits for it hears so through the fetched-later
    // listeners.
    if (!CatalogueFetchLater(source.Local.string(), [source] { return FetchModelFile(source); }, need)) {
        ModelFailed = 1;
        return ModelState::Unobtainable;
    }
    return ModelState::Coming;
}

bool TElement::ModelComing()
{
    if (HasModel() || ModelFailed)
        return false;
    if (preparing_ && OnGuiThread() && !preparing_->dropped)
        return true;
    const ModelSource source = ModelFileSource();
    return source.Missing && CatalogueFetchLaterState(source.Local.string()) == TFetchLaterState::Waiting;
}

bool TElement::LoadModel()
{
    if (HasModel())
        return false;
    if (preparing_ && OnGuiThread()) {
        if (TakePreparedModel())
            return true;
        if (preparing_ || ModelFailed)
            return false;  // on its way, or it did not load
    }
    const TElementDaneBazowe* b = GetBaseData();
    const ModelSource source = ModelFileSource();
    const fs::path path = source.Local;
    if (path.empty())
        return false;
    if (source.Missing) {
        if (ModelFailed)
            return false;
        if (OnGuiThread(GuiApp::WithWindows)) {
            EnsureModelFile();  // asked for on the worker; loaded once it is here
            return false;
        }
        if (!FetchModelFile(source) && !DownloadCancelled())
            ModelFailed = 1;
    }
    if (!tessavo::elements::FileExistsNotEmpty(path))
        return false;
    std::unique_ptr<TObject3D> model = PrepareModel(path);
    if (!model) {
        // A cached model that does not load (cut short or damaged) would stay
        // broken for good: it goes, and the next run fetches it again.
        std::error_code ec;
        fs::remove(path, ec);
        ModelFailed = 1;
        return false;
    }
    model->DrawFlag = b->OrderKind != 4;
    return AssignModel(std::move(model));
}

bool TElement::LoadModelFromFile(const fs::path& fileName)
{
    if (HasModel())
        return false;
    if (!tessavo::elements::FileExistsNotEmpty(fileName))
        return false;
    return AssignModel(PrepareModel(fileName));
}

bool TElement::LoadLayerTextures(const fs::path& fileName, const TElemBase* database)
{
    tinyxml2::XMLDocument doc;
    if (!tessavo::elements::FileExistsNotEmpty(fileName) ||
        doc.LoadFile(fileName.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    bool ok = true;
    auto readInfo = [&](const tinyxml2::XMLElement* info) {
        const char* price = info->Attribute("price");
        int value = 0;
        if (!price || !isPlainInteger(price, value)) {
            ok = false;
            return;
        }
        GetBaseData()->Price = static_cast<float>(value);
    };
    for (const tinyxml2::XMLElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement()) {
        const std::string name = top->Name();
        if (name == "LayerTextures") {
            for (const tinyxml2::XMLElement* e = top->FirstChildElement(); e; e = e->NextSiblingElement()) {
                const std::string childName = e->Name();
                if (childName == "info") {
                    readInfo(e);
                    continue;
                }
                if (childName != "Layer" || !database)
                    continue;
                const char* layer = e->Attribute("layerName");
                const char* material = e->Attribute("MaterialName");
                if (!material)
                    continue;
                // The file's names are UTF-8; the catalogue's are single-byte.
                const std::string materialName = tessavo::Utf8ToCp1250(material);
                TTeksturaElementu* t = database->FindTextureByFileName(materialName);
                if (!t)
                    t = database->FindTextureByFileNameInTextures(materialName);
                if (t)
                    objectTextures_->Add(t, 1, layer ? tessavo::Utf8ToCp1250(layer) : std::string());
            }
        } else if (name == "info") {
            readInfo(top);
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Colour schemes

std::vector<TSchemeLayerMaterial> TElement::ColorSchemeLayers(TElement* e, int32_t schemeId,
                                                              const TElemBase* database)
{
    std::vector<TSchemeLayerMaterial> result;
    if (!e || !database)
        return result;
    const TKolorystyka s = database->GetColorScheme(schemeId);
    if (s.IsEmpty())
        return result;
    TParyWarstwaMaterialList pairs;
    if (database->LayerMaterialPairs)
        pairs = database->SchemePairs(s.PairKey);
    if (pairs.Items.empty())
        pairs = s.Pairs;
    TTeksturyObiektu* textures = e->GetObjectTextures();
    for (const TParaWarstwaMaterial& pair : pairs.Items) {
        TDaneTeksturyObiektu* t = textures ? textures->FindByTextureId(pair.MaterialId) : nullptr;
        if (!t || !t->Texture)
            continue;
        TObject3D* model = e->GetModel();
        if (!model)
            return result;
        const bool everyLayer = pair.LayerName.empty() || pair.LayerName == "*";
        for (int i = 0; i < model->LayerCount(); ++i) {
            if (everyLayer || EqualsAsciiNoCase(model->Layer(i)->GetName(), pair.LayerName))
                result.push_back({i, t->Texture});
        }
    }
    return result;
}

void TElement::ApplyColorScheme(TElement* e, int32_t schemeId, const TElemBase* database,
                                TTextureManager* manager)
{
    if (!e)
        return;
    const std::vector<TSchemeLayerMaterial> layers = ColorSchemeLayers(e, schemeId, database);
    if (layers.empty())
        return;
    if (!manager)
        return;
    TObject3D* model = e->GetModel();
    for (const TSchemeLayerMaterial& m : layers) {
        const TTeksturaElementu* r = m.Texture;
        // The material's picture (or its plain colour), colour and
        // transparency on the layer, tiled at the material's size.
        model->SetLayerMaterial(manager, m.LayerIndex, r->RemoteAddress, r->TextureFilePath,
                                static_cast<int>(r->Width), static_cast<int>(r->Height), true, 0.0f,
                                r->Colour, r->Transparency, true);
    }
}
