#include "net/NetModule.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/ListaBaz.h"
#include "catalogue/TilePicture.h"
#include "geometry/GlobalClasses/FileLoader.h"
#include "geometry/GlobalClasses/PolishLetters.h"
#include "model3d/Object3D.h"
#include "net/ModelUnpack.h"
#include "net/NetSettings.h"
#include "net/ProxySettings.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"
#include "platform/files/ReplaceFile.h"
#include "platform/ini/UserFolders.h"
#include "platform/thread/GuiThread.h"
#include "platform/trace/Trace.h"
#include "platform/ui/MessageBox.h"
#include "resources/Tlumaczenie.h"

namespace fs = std::filesystem;
using tessavo::platform::HttpClient;
using tessavo::platform::HttpError;
using tessavo::platform::HttpResult;
using tessavo::platform::TempFileBeside;
using tessavo::net::HasDwxMagic;
using tessavo::net::UnpackModelInto;
using tessavo::net::UnpackResult;

TNetModule* NetModule = nullptr;
std::atomic<bool> TNetModule::WatchdogQuestionShown{false};

// The proxy dialog sequence lives with the dialog (ProxyServerForm.cpp).
namespace tessavo::net {
bool RunProxyDialogSequence(QWidget* parent);
}

namespace tessavo::net {

namespace {
std::atomic<int> refusedOnWindowThread{0};
}

int TransfersRefusedOnWindowThread() { return refusedOnWindowThread.load(); }
void CountTransferRefusedOnWindowThread() { refusedOnWindowThread.fetch_add(1); }

bool RunOnGuiThread(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || tessavo::platform::OnGuiThread()) {
        fn();
        return true;
    }
    // A queued call and a wait that a cancelled worker can leave: the GUI
    // thread may itself be waiting for that worker to end.
    struct Call {
        std::mutex m;
        std::condition_variable cv;
        bool abandoned = false;
        bool done = false;
        std::function<void()> fn;
    };
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    QMetaObject::invokeMethod(
        app,
        [call] {
            {
                std::lock_guard lock(call->m);
                if (call->abandoned) return;
            }
            call->fn();
            {
                std::lock_guard lock(call->m);
                call->done = true;
            }
            call->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->m);
    while (!call->done) {
        if (DownloadCancelled()) {
            call->abandoned = true;
            return false;
        }
        call->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

int SweepDownloadLeftovers(const fs::path& folder, std::chrono::seconds minAge, const std::atomic<bool>* stop) {
    return tessavo::platform::SweepTemporaryFiles(folder, kDownloadTempTag, minAge, stop);
}

}  // namespace tessavo::net

namespace {
void Trace(const std::string& line) { tessavo::platform::Trace("net", line); }
}  // namespace

// --- TGlobalParameters ---

namespace {

struct GlobalParametersData {
    std::mutex mutex;
    std::string host;
    std::string remotePath;
    std::atomic<bool> catalogueOffline{false};
    std::atomic<bool> workOffline{false};
};

GlobalParametersData& Globals() {
    static GlobalParametersData data;
    return data;
}

}  // namespace

std::string TGlobalParameters::Host() {
    std::lock_guard lock(Globals().mutex);
    return Globals().host;
}
void TGlobalParameters::SetHost(std::string host) {
    std::lock_guard lock(Globals().mutex);
    Globals().host = std::move(host);
}
std::string TGlobalParameters::RemotePath() {
    std::lock_guard lock(Globals().mutex);
    return Globals().remotePath;
}
void TGlobalParameters::SetRemotePath(std::string path) {
    std::lock_guard lock(Globals().mutex);
    Globals().remotePath = std::move(path);
}
bool TGlobalParameters::CatalogueOffline() { return Globals().catalogueOffline.load(); }
void TGlobalParameters::SetCatalogueOffline(bool offline) { Globals().catalogueOffline.store(offline); }
bool TGlobalParameters::WorkOffline() { return Globals().workOffline.load(); }
void TGlobalParameters::SetWorkOffline(bool offline) { Globals().workOffline.store(offline); }
void TGlobalParameters::Reset() {
    SetHost({});
    SetRemotePath({});
    SetCatalogueOffline(false);
    SetWorkOffline(false);
}

// --- free functions ---

namespace {

std::string LowerExtension(const fs::path& file) {
    // The text from the last "." of the name.
    const std::string name = file.filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return tessavo::platform::LowerAscii(name.substr(dot));
}

// Up to n first bytes of a file; fewer when it is shorter or unreadable.
std::string FirstBytes(const fs::path& file, size_t n) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::uint32_t LittleEndian32(const std::string& b) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

bool IsGzip(const std::string& first) {
    return first.size() >= 3 && static_cast<unsigned char>(first[0]) == 0x1F &&
           static_cast<unsigned char>(first[1]) == 0x8B && static_cast<unsigned char>(first[2]) == 0x08;
}

// The server (or the proxy in front of it) could not be reached or never
// answered: what the network's settings may explain. A body cut short after
// the server has answered is a broken transfer, not a question of settings.
bool IsConnectionError(const HttpResult& r) {
    if (r.error == HttpError::ConnectionFailed || r.error == HttpError::HostLookupFailed) return true;
    return r.error == HttpError::SocketError && r.status == 0 && r.bytesReceived == 0;
}

}  // namespace

bool FileExistsNotEmpty(const fs::path& file) { return tessavo::platform::FileExistsNotEmpty(file); }

namespace {

// The content check of `file` for a file named like `target`.
bool ContentValidFor(const fs::path& file, const fs::path& target) {
    const std::string ext = LowerExtension(target);
    if (ext == ".zip" || ext == ".jpg" || ext == ".jpgx") {
        const std::string first = FirstBytes(file, 4);
        if (first.size() < 4) return false;
        const std::uint32_t v = LittleEndian32(first);
        if (ext == ".zip") return v == 0x04034B50u;
        if (ext == ".jpg") return v == 0xE0FFD8FFu || v == 0xE1FFD8FFu;
        return v == tessavo::tilepicture::ScrambledJpegSignature();
    }
    if (ext == ".dwx") {
        const std::string first = FirstBytes(file, 3);
        return HasDwxMagic(first.data(), first.size()) || IsGzip(first);
    }
    return true;
}

// Whether a body whose length the server did not declare arrived whole, by
// the format's own end: a zip archive's central directory and CRCs, a model
// that reads to its end. A connection closed early looks like a finished
// transfer otherwise. Other kinds have no end to look for.
bool EndsWhole(const fs::path& file, const fs::path& target) {
    const std::string ext = LowerExtension(target);
    if (ext == ".zip") return tessavo::elements::ZipArchiveIsWhole(file);
    if (ext == ".dwx") {
        TObject3D model;
        return model.LoadFromFile(file);
    }
    return true;
}

}  // namespace

bool IsDownloadedFileValid(const fs::path& file) { return ContentValidFor(file, file); }

std::string EncodeUrlQuery(const std::string& address) {
    static const struct {
        unsigned char code;
        const char* replacement;
    } table[] = {
        {0x20, "%20"},    {0xB9, "%C4%85"}, {0xA5, "%C4%84"}, {0xEA, "%C4%99"}, {0xCA, "%C4%98"},
        {0xE6, "%C4%87"}, {0xC6, "%C4%86"}, {0xB3, "%C5%82"}, {0xA3, "%C5%81"}, {0xF1, "%C5%84"},
        {0xD1, "%C5%83"}, {0xF3, "%C3%B3"}, {0xD3, "%C3%93"}, {0x9C, "%C5%9B"}, {0x8C, "%C5%9A"},
        {0x9F, "%C5%BA"}, {0x8F, "%C5%B9"}, {0xBF, "%C5%BC"}, {0xAF, "%C5%BB"},
    };
    const auto question = address.find('?');
    const size_t start = question == std::string::npos ? 0 : question + 1;
    std::string out = address.substr(0, start);
    for (size_t i = start; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        const char* replacement = nullptr;
        for (const auto& entry : table)
            if (entry.code == c) {
                replacement = entry.replacement;
                break;
            }
        if (replacement)
            out += replacement;
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string EncodeAddress(const std::string& address) {
    return tessavo::platform::NormaliseUrl(tessavo::Cp1250ToUtf8(address));
}

std::string ConvertPolishCharset(const std::string& text, const std::string& modeName) {
    const auto mode = PolishConversionMode(modeName);
    if (!mode) return text;
    return ConvertPolishLetters(text, *mode);
}

// --- TNetModule ---

TNetModule::TNetModule() : settings_(tessavo::net::ReadNetworkSettings()) {
    offlineSwitch_.store(settings_.offline);
    ConfigureClient(IdHTTP1, Watch1);
    ConfigureClient(IdHTTP2, Watch2);
    SetTimeouts(settings_.minimumRateTimeSec, settings_.connectTimeoutMs);
    LoadProxySettings();
    if (tessavo::platform::OnGuiThread()) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { Timer1Timer(); });
        timer_->start(tickMs_.load());
    }
    // A temporary file nobody wrote to for longer than any transfer may take
    // was left by a download that was killed (another running copy's files
    // are younger).
    const long longest = settings_.LongestTimeLimitSec();
    const auto minAge = std::chrono::seconds(std::max(longest, 3600L) + 3600);
    const fs::path cache = tessavo::platform::UserCacheDirectory();
    if (!cache.empty())
        sweeper_ = std::thread([this, cache, minAge] {
            const int removed = tessavo::net::SweepDownloadLeftovers(cache, minAge, &stopSweep_);
            if (removed > 0) Trace("removed " + std::to_string(removed) + " leftovers of killed downloads");
        });
}

TNetModule::~TNetModule() {
    tessavo::net::DisconnectCatalogueDownloads(*this);
    stopSweep_.store(true);
    if (sweeper_.joinable()) sweeper_.join();
    {
        std::lock_guard lock(laterMutex_);
        laterStop_ = true;
    }
    laterCancel_.Cancel();  // ends a transfer under way; the jobs left fail at once
    laterWake_.notify_all();
    if (laterWorker_.joinable()) laterWorker_.join();
    if (timer_) timer_->stop();
    if (NetModule == this) NetModule = nullptr;
}

void TNetModule::RunLater(std::function<void()> job, TFetchOrder order) {
    bool nudge = false;
    {
        std::lock_guard lock(laterMutex_);
        // After every job of its class it does not go before: a room now
        // shown goes before the one left, in the order asked within each.
        // The queue stays in that order, so its place is found by halving
        // (a room may ask for a hundred thousand pictures at once).
        std::deque<LaterJob>& queue = laterJobs_[static_cast<int>(order.need)];
        const auto place = std::upper_bound(queue.begin(), queue.end(), order,
                                            [](const TFetchOrder& o, const LaterJob& j) { return o.Before(j.order); });
        queue.insert(place, LaterJob{std::move(job), order});
        // The worker runs one job at a time: one that this one goes before
        // gives way to it at once, and is asked for again by its owner.
        if (laterRunning_ && order.Before(laterRunning_->Order()) && !laterRunning_->SteppedAside()) {
            laterRunning_->StepAside();
            nudge = true;
        }
        if (!laterWorker_.joinable()) {
            laterWorker_ = std::thread([this] {
                TScopedDownloadCancel scope(&laterCancel_);
                std::unique_lock lock(laterMutex_);
                for (;;) {
                    const auto next = [this] {
                        for (auto& queue : laterJobs_)
                            if (!queue.empty()) return &queue;
                        return static_cast<std::deque<LaterJob>*>(nullptr);
                    };
                    laterWake_.wait(lock, [&] { return laterStop_ || next(); });
                    std::deque<LaterJob>* queue = next();
                    if (!queue) return;  // stopped, and nothing left
                    LaterJob job = std::move(queue->front());
                    queue->pop_front();
                    TFetchMark mark(job.order.need, job.order.room);
                    laterRunning_ = &mark;
                    lock.unlock();
                    {
                        TScopedFetchMark marked(&mark);
                        job.run();
                    }
                    lock.lock();
                    laterRunning_ = nullptr;
                }
            });
        }
    }
    laterWake_.notify_one();
    // Its transfer (or its wait for one) ends now, not at its next look.
    if (nudge) TransferLock.Nudge();
}

void TNetModule::SetSilenceYield(std::chrono::milliseconds after) {
    silenceYieldMs_.store(static_cast<int>(std::max<long long>(1, after.count())));
}

bool TNetModule::GivesWayWhenSilent(TransferWatch& watch) {
    TFetchMark* mark = CurrentFetchMark();
    // A transfer a person waits for is asked about when it stalls instead.
    if (!mark || mark->Need() == TFetchNeed::Asked || mark->SteppedAside()) return false;
    const auto now = std::chrono::steady_clock::now();
    const std::int64_t bytes = watch.Bytes.load();
    if (bytes != watch.HeardBytes) {
        watch.HeardBytes = bytes;
        watch.HeardAt = now;
        return false;
    }
    if (now - watch.HeardAt < std::chrono::milliseconds(silenceYieldMs_.load())) return false;
    const TFetchOrder mine = mark->Order();
    {
        std::lock_guard lock(laterMutex_);
        const std::deque<LaterJob>& queue = laterJobs_[static_cast<int>(mine.need)];
        // Only to one of its place that has not given way itself: silent
        // ones do not hand the turn round among themselves for ever.
        const bool othersWait = std::any_of(queue.begin(), queue.end(), [&mine](const LaterJob& j) {
            return !j.order.yieldedBefore && !mine.Before(j.order);
        });
        if (!othersWait) return false;
    }
    mark->Yield();
    gaveWayWhenSilent_.fetch_add(1);
    return true;
}

void TNetModule::SetWatchdog(std::chrono::milliseconds tick, int stalledTicks) {
    tickMs_.store(static_cast<int>(std::max<long long>(1, tick.count())));
    stalledTicks_.store(std::max(1, stalledTicks));
    if (timer_) timer_->setInterval(tickMs_.load());
    // A transfer on the GUI thread ticks the watchdog from its own wait.
}

void TNetModule::ConfigureClient(HttpClient& client, TransferWatch& watch) {
    // Work notifications: the bytes moved so far feed the watchdog.
    client.setProgressCallback([&watch](const tessavo::platform::HttpProgress& p) {
        watch.Bytes.store(p.downloaded + p.uploaded);
    });
    // A worker's transfer ends here when its downloads were cancelled, or
    // it was asked to step aside for one of a higher class (either may have come
    // before it began). The watchdog has a timer of its own on the GUI
    // thread; nothing ticks it from a transfer.
    client.setTickCallback([this, &client, &watch] {
        if (DownloadCancelled() || FetchSteppedAside() || GivesWayWhenSilent(watch)) client.cancel();
    });
}

void TNetModule::SetTimeouts(long minimumRateTimeSec, long connectTimeoutMs) {
    settings_.minimumRateTimeSec = minimumRateTimeSec;
    settings_.connectTimeoutMs = connectTimeoutMs;
    for (HttpClient* c : {&IdHTTP1, &IdHTTP2}) {
        c->options().stallTimeoutSec = minimumRateTimeSec;
        c->options().minimumRate = settings_.minimumRate;
        c->options().connectTimeoutMs = connectTimeoutMs;
    }
}

void TNetModule::SetProxyDialog(std::function<bool()> dialog) {
    std::lock_guard lock(proxyDialogMutex_);
    proxyDialog_ = std::move(dialog);
}

void TNetModule::LoadProxySettings() {
    const auto proxy = tessavo::net::ReadProxySettings();
    tessavo::platform::HttpProxy p;
    p.host = proxy.host;
    p.port = proxy.port;
    p.noProxy = proxy.noProxy;
    p.userInfo = proxy.userInfo;
    // Both clients take it at the start of their next transfer. The transfer
    // lock is not taken here: the GUI thread calls this (the options and
    // proxy dialogs) and must not wait for a worker's transfer.
    std::lock_guard lock(proxyMutex_);
    proxyHost_ = proxy.host;
    proxyPort_ = proxy.port;
    proxy_ = std::move(p);
}

std::string TNetModule::ProxyHost() {
    std::lock_guard lock(proxyMutex_);
    return proxyHost_;
}

std::int32_t TNetModule::ProxyPort() {
    std::lock_guard lock(proxyMutex_);
    return proxyPort_;
}

bool TNetModule::IsOnline() const { return !offlineSwitch_.load(); }

bool TNetModule::DialUp() { return false; }

bool TNetModule::ConnectionCheck(bool fromDownloadFile) {
    if (IsOnline()) return true;
    // Only a transfer a person asked for may ask: one nobody waits for gives
    // up this once, and the question waits for one that is asked for.
    if (CurrentFetchNeed() != TFetchNeed::Asked && AskToConnect.load()) return false;
    if (AskToConnect.exchange(false)) {
        // Asked without holding TransferLock: the GUI thread may be waiting for it.
        auto yes = std::make_shared<std::atomic<bool>>(false);
        if (!tessavo::net::RunOnGuiThread([yes] { yes->store(tessavo::ui::QuestionBox(42, 12)); })) {
            AskToConnect.store(true);  // the worker was stopped before the answer came
            return false;
        }
        if (!yes->load()) {
            TGlobalParameters::SetWorkOffline(true);
            return false;
        }
    }
    if (DialUp()) AskToConnect.store(true);
    if (IsOnline()) {
        TGlobalParameters::SetCatalogueOffline(false);
        return true;
    }
    if (fromDownloadFile)
        TGlobalParameters::SetCatalogueOffline(true);
    else
        TGlobalParameters::SetWorkOffline(true);
    return false;
}

tessavo::net::TransferTurns::Turn TNetModule::AcquireTransferLock(HttpClient& client) {
    // Only workers come here (Transfer refuses the GUI thread first); a
    // stopped worker gives up waiting, and so does a transfer that was
    // asked to step aside.
    return TransferLock.Acquire(CurrentFetchMark(), [&client] { client.cancel(); });
}

void TNetModule::Timer1Timer() {
    WatchClient(Watch1, IdHTTP1, 1);
    WatchClient(Watch2, IdHTTP2, 2);
}

namespace {
QString StalledQuietlyText(const std::string& file) {
    const bool model = DownloadKindOf(file) == TDownloadKind::Model;
    return _TLUM.GetText(model ? kTextModelStalledQuietly : kTextStalledQuietly).arg(QString::fromStdString(file));
}
}  // namespace

void TNetModule::WatchClient(TransferWatch& watch, HttpClient& client, int number) {
    if (watch.ToldStall != 0 && (watch.ToldStall != watch.Transfer.load() || !watch.Watching.load() ||
                                 watch.Bytes.load() != watch.BytesAtLastTick.load())) {
        // The quiet stall the status line tells is over: the transfer ended
        // or moves again.
        if (host_) host_->ClearStatusHintText(StalledQuietlyText(watch.ToldFile));
        watch.ToldStall = 0;
        watch.ToldFile.clear();
    }
    // A transfer already told to end (Retry, Abort) is not asked about again
    // while it ends: it runs on a worker, which may take a while to see it.
    if (!watch.Watching.load() || watch.Ignored.load() || watch.RetryRequested.load() ||
        watch.AbortRequested.load())
        return;
    const std::int64_t bytes = watch.Bytes.load();
    if (bytes == watch.BytesAtLastTick.load())
        watch.StalledTicks.fetch_add(1);
    else
        watch.StalledTicks.store(0);
    if (watch.StalledTicks.load() >= stalledTicks_.load() && watch.Quiet.load()) {
        // Nobody waits for it (the room shows a plain colour meanwhile, or
        // nothing shows it yet): no question takes a click meant for a
        // control. Its file is named while it stalls; its limits end it, or
        // a transfer someone asks for makes it step aside.
        bool tell = false;
        {
            std::lock_guard lock(watch.Answering);
            const std::uint64_t transfer = watch.Transfer.load();
            if (watch.Watching.load() && watch.Quiet.load() && watch.ToldStall != transfer) {
                watch.ToldStall = transfer;
                watch.ToldFile = watch.File;
                tell = true;
            }
        }
        if (tell) {
            Trace("Polaczenie " + std::to_string(number) + " stalls, nobody waits for it: " + watch.ToldFile);
            stallsToldQuietly_.fetch_add(1);
            if (host_) host_->SetStatusHintText(StalledQuietlyText(watch.ToldFile));
        }
    } else if (watch.StalledTicks.load() >= stalledTicks_.load() && !WatchdogQuestionShown.load()) {
        Trace("Polaczenie " + std::to_string(number) + " nawalilo!");
        if (host_) host_->SetStatusHintText(_TLUM.GetText(341));
        // The question is about this transfer: it goes by itself once the
        // transfer has ended (the file came, or a limit or a step aside
        // ended it), and a late answer reaches no other transfer.
        const std::uint64_t asked = watch.Transfer.load();
        WatchdogQuestionShown.store(true);
        const auto answer = tessavo::ui::AbortRetryIgnoreBox(
            341, 340, [&watch, asked] { return !watch.Watching.load() || watch.Transfer.load() != asked; });
        WatchdogQuestionShown.store(false);
        watch.StalledTicks.store(0);
        if (answer == tessavo::ui::MessageAnswer::Withdrawn) {
            Trace("Polaczenie " + std::to_string(number) + ": the question went with its transfer");
        } else {
            std::lock_guard lock(watch.Answering);
            if (watch.Watching.load() && watch.Transfer.load() == asked) {
                // The flag comes first: the transferring thread reads it as
                // soon as the cancelled transfer returns.
                switch (answer) {
                case tessavo::ui::MessageAnswer::Retry:
                    watch.RetryRequested.store(true);
                    client.cancel();
                    break;
                case tessavo::ui::MessageAnswer::Ignore:
                    watch.Ignored.store(true);
                    break;
                default:  // Abort, and a close from the frame
                    watch.AbortRequested.store(true);
                    client.cancel();
                    break;
                }
            }
        }
        // A close from the frame ends the program too.
        if (answer == tessavo::ui::MessageAnswer::Closed && host_) host_->CloseProgram();
    }
    watch.BytesAtLastTick.store(watch.Bytes.load());
}

bool TNetModule::Download(const std::string& path, const fs::path& localFile, bool force, TDownloadKind kind) {
    return DownloadFile(false, path, force, localFile, kind);
}

bool TNetModule::DownloadFile(bool fullAddress, const std::string& pathOrAddress, bool force,
                              const fs::path& localFile, TDownloadKind kind) {
    // A copy of the active catalogue's server, taken under the list's lock:
    // the GUI thread may replace the list while a worker downloads.
    if (TListaBaz* list = CatalogueList) {
        if (const auto active = list->ActiveServer()) {
            TGlobalParameters::SetHost(active->Host);
            TGlobalParameters::SetRemotePath(active->RemotePath);
            TGlobalParameters::SetCatalogueOffline(active->Offline);
        }
    }
    if (TGlobalParameters::WorkOffline() || TGlobalParameters::CatalogueOffline()) return false;
    const std::string host = TGlobalParameters::Host();
    if (host.empty() && !force) return false;
    const std::string address =
        fullAddress ? pathOrAddress : JoinAddress(host, TGlobalParameters::RemotePath() + pathOrAddress);
    return Transfer(IdHTTP1, Watch1, 1, EncodeAddress(address), localFile, true, kind);
}

bool TNetModule::DownloadFrom(const std::string& host, const std::string& path, const fs::path& localFile,
                              TDownloadKind kind) {
    if (TGlobalParameters::WorkOffline()) return false;
    if (host.empty()) return false;
    const std::string address = EncodeAddress(JoinAddress(host, path));
    return Transfer(IdHTTP2, Watch2, 2, address, localFile, false, kind);
}

bool TNetModule::Transfer(HttpClient& client, TransferWatch& watch, int clientNumber, const std::string& address,
                          const fs::path& localFile, bool fromDownloadFile, TDownloadKind kind) {
    if (localFile.empty() || localFile.filename().empty()) return false;
    if (tessavo::platform::OnGuiThread(tessavo::platform::GuiApp::WithWindows)) {
        // A transfer blocks until it ends or its limits stop it: the windows
        // would stand still all that time. Every caller on the GUI thread
        // hands its download to a worker instead; one that does not is a
        // fault, told on the trace and counted for the tests.
        tessavo::net::CountTransferRefusedOnWindowThread();
        Trace("blocking transfer refused on the GUI thread: " + address);
        return false;
    }
    if (DownloadCancelled() || FetchSteppedAside()) return false;
    if (!ConnectionCheck(fromDownloadFile)) return false;
    if (kind == TDownloadKind::ByName) kind = DownloadKindOf(localFile);
    const tessavo::net::TransferLimits limits = settings_.LimitsFor(kind);

    bool ok = false;
    bool offerProxyDialog = false;
    std::uint64_t number = 0;
    {
        const auto turn = AcquireTransferLock(client);
        if (!turn) return false;  // the worker was stopped (or stepped aside) while it waited
        number = ++transfersBegun_;
        Trace("transfer " + std::to_string(number) + " (" + FetchNeedName(CurrentFetchNeed()) + "): " + address);
        // A download started from inside this client's own transfer (a
        // question's event loop on the same thread) cannot share the client.
        if (client.busy()) {
            Trace("download refused: client " + std::to_string(clientNumber) + " is busy on this thread");
            return false;
        }
        {
            std::lock_guard proxyLock(proxyMutex_);
            client.options().proxy = proxy_;
        }
        TempFileBeside temp(localFile, tessavo::net::kDownloadTempTag);
        if (!temp.ok()) {
            Trace("cannot create a temporary file beside " + localFile.string());
            return false;
        }
        (void)temp.SetMode(0644);  // a downloaded file is an ordinary file, not a private one
        client.options().totalTimeoutMs = limits.timeLimitSec * 1000;
        bool writeFailed = false;
        bool tooLarge = false;
        std::int64_t written = 0;
        auto sink = [&](const char* data, size_t size) {
            if (limits.maxBytes > 0 && written + static_cast<std::int64_t>(size) > limits.maxBytes) {
                tooLarge = true;
                return false;
            }
            if (!temp.Write(data, size)) {
                writeFailed = true;
                return false;
            }
            written += static_cast<std::int64_t>(size);
            return true;
        };
        TDownloadCancel* cancel = CurrentDownloadCancel();
        TFetchMark* mark = CurrentFetchMark();
        const bool quiet = CurrentFetchNeed() != TFetchNeed::Asked;
        bool steppedAside = false;
        auto fetch = [&] {
            // Begin of a transfer.
            written = 0;
            watch.HeardBytes = 0;
            watch.HeardAt = std::chrono::steady_clock::now();
            watch.Bytes.store(0);
            watch.BytesAtLastTick.store(0);
            watch.StalledTicks.store(0);
            watch.Ignored.store(false);
            watch.RetryRequested.store(false);
            watch.AbortRequested.store(false);
            {
                std::lock_guard answering(watch.Answering);
                watch.Transfer.fetch_add(1);
                watch.Quiet.store(quiet);
                watch.File = localFile.filename().string();
                watch.Watching.store(true);
            }
            if (cancel) cancel->SetAbort([&client] { client.cancel(); });
            HttpResult r;
            if (mark && mark->SteppedAside()) {
                r.error = tessavo::platform::HttpError::Aborted;  // told before it began
            } else {
                r = client.get(address, sink);
            }
            if (cancel) cancel->SetAbort({});
            steppedAside = steppedAside || (mark && mark->SteppedAside() && !r.ok());
            // End of a transfer; the requests stay for the routine to see.
            {
                std::lock_guard answering(watch.Answering);
                watch.Watching.store(false);
            }
            watch.Bytes.store(0);
            watch.BytesAtLastTick.store(0);
            watch.StalledTicks.store(0);
            watch.Ignored.store(false);
            return r;
        };

        HttpResult result = fetch();
        if (watch.RetryRequested.load() && !watch.AbortRequested.load() && !DownloadCancelled() && !steppedAside) {
            Trace("fetching again: " + address);
            client.closeConnections();
            if (temp.Truncate()) result = fetch();
            watch.RetryRequested.store(false);
        }
        const bool cancelled = DownloadCancelled();
        ok = !watch.AbortRequested.load() && !cancelled && result.ok() && !writeFailed && !tooLarge;
        if (!temp.Close()) ok = false;
        if (!ok && steppedAside) {
            // Given up, not failed: the cached copy stays, and the file is
            // asked for again once what is waited for has gone.
            steppedAside_.fetch_add(1);
            Trace(std::string(mark && mark->Yielded() ? "silent, gave way to others (" : "stepped aside (") +
                  FetchNeedName(mark ? mark->Need() : TFetchNeed::Asked) + "): " + address);
        } else if (!ok) {
            const std::string why = cancelled  ? std::string("cancelled")
                                    : tooLarge ? "larger than " + std::to_string(limits.maxBytes >> 20) + " MB"
                                               : std::string(tessavo::platform::HttpErrorName(result.error)) +
                                                     ", status " + std::to_string(result.status);
            Trace("download failed (" + why + "): " + address);
            // Only a transfer a person asked for opens the proxy settings.
            offerProxyDialog = fromDownloadFile && IsConnectionError(result) && !watch.AbortRequested.load() &&
                               !cancelled && !quiet;
        }
        if (ok && !ContentValidFor(temp.path(), localFile)) {
            Trace("content check failed: " + address);
            ok = false;
        }
        if (ok && LowerExtension(localFile) == ".dwx" && IsGzip(FirstBytes(temp.path(), 3))) {
            // Models are stored decompressed, within the same size limit; a
            // gzip stream that does not hold a model is a bad download.
            TempFileBeside plain(localFile, tessavo::net::kDownloadTempTag);
            (void)plain.SetMode(0644);
            const UnpackResult unpacked = UnpackModelInto(temp.path(), plain, limits.maxBytes);
            if (unpacked == UnpackResult::Ok && plain.Close() && plain.RenameOver(temp.path())) {
                // temp.path() now holds the decompressed model.
            } else if (unpacked == UnpackResult::WriteFailed) {
                Trace("cannot store the unpacked model; keeping it compressed");
            } else {
                Trace(unpacked == UnpackResult::TooLarge ? "unpacked model too large: " + address
                                                         : "compressed model does not unpack: " + address);
                ok = false;
            }
        }
        if (ok && !result.bodyDelimited && !EndsWhole(temp.path(), localFile)) {
            Trace("no declared end and the body is not whole: " + address);
            ok = false;
        }
        const fs::path backup = localFile.string() + "_";
        std::error_code ec;
        if (ok) {
            if (!temp.RenameOver(localFile)) {
                Trace("cannot replace " + localFile.string());
                ok = false;
            } else {
                fs::remove(backup, ec);  // left over from an interrupted run
            }
        } else if (!fs::exists(localFile, ec) && fs::exists(backup, ec)) {
            // A backup left by an interrupted run comes back only where there
            // is no file: it never overwrites a newer one.
            fs::rename(backup, localFile, ec);
        }
    }
    if (ok && fromDownloadFile) {
        std::lock_guard lock(proxyOffer_.m);
        if (proxyOffer_.offered && number > proxyOffer_.answeredAfter) proxyOffer_.offered = false;
    }
    if (offerProxyDialog) {
        std::lock_guard lock(proxyOffer_.m);
        if (proxyOffer_.offered) {
            offerProxyDialog = false;
        } else {
            proxyOffer_.offered = true;
            proxyOffer_.answeredAfter = UINT64_MAX;  // open: nothing ends the stretch yet
        }
    }
    if (offerProxyDialog) {
        std::function<bool()> dialog;
        {
            std::lock_guard lock(proxyDialogMutex_);
            dialog = proxyDialog_;
        }
        // The answer lives in shared state: a stopped worker may leave before it.
        auto confirmed = std::make_shared<std::atomic<bool>>(false);
        TNetModuleHost* host = host_;
        const bool answered = tessavo::net::RunOnGuiThread([dialog, confirmed, host] {
            confirmed->store(dialog ? dialog()
                                    : tessavo::net::RunProxyDialogSequence(host ? host->DialogParent() : nullptr));
        });
        if (answered && confirmed->load()) LoadProxySettings();
        std::lock_guard lock(proxyOffer_.m);
        proxyOffer_.answeredAfter = transfersBegun_.load();
    }
    return ok;
}

std::unique_ptr<TMemoryStream> TNetModule::UnpackModelFile(const fs::path& file) {
    const std::string first = FirstBytes(file, 4);
    if (first.size() >= 4 && HasDwxMagic(first.data(), 3)) {
        const auto version = static_cast<unsigned char>(first[3]);
        if (version >= 200 && version <= 204) return nullptr;
    }
    if (!IsGzip(first)) return nullptr;
    TLoadFileStatus status = TLoadFileStatus::ReadError;
    auto stream = LoadFileToMemoryStream(file, &status);
    if (status != TLoadFileStatus::Ok || !stream ||
        !HasDwxMagic(stream->Memory(), static_cast<size_t>(stream->GetSize())))
        return nullptr;
    stream->SetPosition(0);
    return stream;
}
