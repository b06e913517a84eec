#pragma once
// The download service: every file the program takes from the catalogue
// server passes through the one TNetModule (global NetModule).
//
// A download runs under TransferLock, so transfers happen one at a time from
// any worker, in the order of need (TFetchNeed): what a person asked for,
// then what the room shows, then what is fetched ahead of need; one of a
// lower class steps aside for one of a higher (net/TransferTurns.h), and one
// nobody waits for that stays silent gives way to others of its place
// (RunLater). The GUI
// thread never transfers and never takes TransferLock: a
// download asked for there is refused at once (platform/thread/GuiThread.h), and
// the stall watchdog runs on a timer of its own there. It goes to a temporary file beside its target and replaces the
// target only after the HTTP status (200), its size limit and the content
// check for the file's extension have passed, so a failed or bad download
// never destroys the file that was there. ".dwx" models arrive
// gzip-compressed or plain and are stored decompressed. Nothing is fetched
// while the program works offline or the active catalogue is marked offline.
//
// Every transfer is bounded: by a size and a time limit for its kind of file
// and by a minimum rate (NetSettings.h), besides the stall watchdog that asks
// the user. A download worker's transfer also ends when the worker's
// TDownloadCancel is cancelled, and a worker waiting for TransferLock or for
// an answer from the GUI thread gives up then too.
//
// Addresses are the catalogue's Windows-1250 text: every download sends them
// the one way, as UTF-8 with the bytes outside ASCII percent-encoded
// (EncodeAddress).
//
// Questions (connect now?, the stall watchdog, the proxy dialog) are shown on
// the GUI thread through the message-box seam. The stall question asks about
// one transfer: it goes when that transfer has ended, and its answers act on
// that transfer only. Only a transfer a person asked for is asked about: one
// nobody waits for (what the room shows, what is fetched ahead of need)
// stalls quietly, its file named on the status line while it stalls.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "catalogue/CatalogueDownloads.h"
#include "geometry/GlobalClasses/Streams.h"
#include "net/NetSettings.h"
#include "net/TransferTurns.h"
#include "platform/http/HttpClient.h"

class QString;
class QTimer;
class QWidget;

// The status line's text while a transfer nobody waits for stalls (%1 its
// file): a picture, whose plain colour stands in its place, and a model,
// whose elements the room shows without it.
inline constexpr int kTextStalledQuietly = 474;
inline constexpr int kTextModelStalledQuietly = 476;

// What the download service needs of the main window; the window implements
// it and registers itself with TNetModule::SetHost.
class TNetModuleHost {
public:
    virtual ~TNetModuleHost() = default;
    // Puts a text into the window's status line.
    virtual void SetStatusHintText(const QString& text) = 0;
    // The window that owns the proxy dialog; null for none.
    virtual QWidget* DialogParent() const { return nullptr; }
    // The stall question was closed from its frame: the program closes as
    // its close button closes it (on a later turn of the event loop).
    virtual void CloseProgram() {}
    // Clears the status line when it still shows `text` (what the download
    // service put there has had its day; anything said since stays).
    virtual void ClearStatusHintText(const QString& text) { (void)text; }
};

// The server of the active catalogue and the two offline flags. Refreshed from
// the active catalogue at every DownloadFile; never stored. Safe to read and
// write from any thread.
class TGlobalParameters {
public:
    static std::string Host();
    static void SetHost(std::string host);
    static std::string RemotePath();
    static void SetRemotePath(std::string path);
    // The active catalogue is used from its local folder only; also set after
    // the connection check gave up for DownloadFile.
    static bool CatalogueOffline();
    static void SetCatalogueOffline(bool offline);
    // The user declined to connect: no download at all for the rest of the run.
    static bool WorkOffline();
    static void SetWorkOffline(bool offline);
    // Back to the start state (empty, both flags clear); for tests.
    static void Reset();
};

// The stall watchdog's state for one HTTP client. The transferring thread and
// the GUI thread share it; each field is read and written whole.
struct TransferWatch {
    std::atomic<std::int64_t> Bytes{0};
    std::atomic<std::int64_t> BytesAtLastTick{0};
    std::atomic<std::int32_t> StalledTicks{0};
    std::atomic<bool> Watching{false};
    std::atomic<bool> RetryRequested{false};
    std::atomic<bool> Ignored{false};
    std::atomic<bool> AbortRequested{false};
    // Which transfer of the client runs (or ran last): a question asked about
    // one goes when another has begun.
    std::atomic<std::uint64_t> Transfer{0};
    // Nobody waits for the transfer (it is not of TFetchNeed::Asked): its
    // stall is told on the status line, never asked about.
    std::atomic<bool> Quiet{false};
    // The local file's name, under Answering.
    std::string File;
    // GUI thread: the transfer whose quiet stall the status line tells (0:
    // none), and its file.
    std::uint64_t ToldStall = 0;
    std::string ToldFile;
    // Taken by a transfer's begin and end and by the act of an answer, so
    // that an answer reaches the transfer it was asked about, never the next.
    std::mutex Answering;
    // The transferring thread's own: the bytes it last heard of and when,
    // for the transfer that gives way to others when it stays silent.
    std::int64_t HeardBytes = 0;
    std::chrono::steady_clock::time_point HeardAt{};
};

// True when the file exists, can be read and is not empty.
bool FileExistsNotEmpty(const std::filesystem::path& file);

// The content check by extension (case-insensitive): ".zip" needs the zip
// local-header signature, ".jpg" a JPEG start with an APP0 or APP1 marker,
// ".jpgx" the first bytes of a scrambled tile picture, ".dwx" the "DWX"/"dwx"
// magic or a gzip stream. Other extensions are always valid. A file that
// cannot be read or is too short is invalid.
bool IsDownloadedFileValid(const std::filesystem::path& file);

// Percent-encodes (as UTF-8) spaces and the Windows-1250 Polish letters in the
// part of the address after the first "?" (the whole address without one).
std::string EncodeUrlQuery(const std::string& address);

// A Windows-1250 address as it goes out: converted to UTF-8, then every byte
// outside printable ASCII and the space percent-encoded. What is already
// percent-encoded stays as it is, so encoding twice changes nothing more.
std::string EncodeAddress(const std::string& address);

// ConvertPolishLetters with the mode given by name ("PL2BRAK", "WIN2ISO",
// "ISO2WIN", "ISO2BRAK", "WIN2BRAK"); an unknown name leaves the text as it is.
std::string ConvertPolishCharset(const std::string& text, const std::string& modeName);

class TNetModule {
public:
    // Reads the proxy settings (settings.ini, else the environment) and, when
    // a Qt application runs on this thread, starts the 100 ms watchdog timer.
    TNetModule();
    ~TNetModule();
    TNetModule(const TNetModule&) = delete;
    TNetModule& operator=(const TNetModule&) = delete;

    // Fetches "http://" + Host + RemotePath + path (DownloadFile, no full address).
    bool Download(const std::string& path, const std::filesystem::path& localFile, bool force,
                  TDownloadKind kind = TDownloadKind::ByName);
    // With fullAddress the second argument is the whole address. force lets
    // the download go ahead while no catalogue host is known.
    bool DownloadFile(bool fullAddress, const std::string& pathOrAddress, bool force,
                      const std::filesystem::path& localFile, TDownloadKind kind = TDownloadKind::ByName);
    // Fetches "http://" + host + path with the second client; only WorkOffline
    // stops it.
    bool DownloadFrom(const std::string& host, const std::string& path, const std::filesystem::path& localFile,
                      TDownloadKind kind = TDownloadKind::ByName);

    // The decompressed content of a gzip-compressed ".dwx" file; null for a
    // plain model (version byte 200..204) and for anything that does not
    // decompress to a DWX model.
    static std::unique_ptr<TMemoryStream> UnpackModelFile(const std::filesystem::path& file);

    // Reads the proxy settings; both clients take it at the
    // start of their next transfer. Never waits for a transfer.
    void LoadProxySettings();
    // The proxy host and port LoadProxySettings read last.
    std::string ProxyHost();
    std::int32_t ProxyPort();

    // Online unless the offline switch is on (there is no dial-up here).
    bool IsOnline() const;
    // Always fails: this platform has no dial-up connection to bring up.
    bool DialUp();

    // Runs `job` on the module's worker for the GUI thread's fetches (started
    // on first use) and returns at once. The jobs run by their order
    // (TFetchOrder: by need, and within what the room shows the room now
    // shown first), in the order they were handed over within the same
    // place; a job runs with its thread marked with its place
    // (TScopedFetchMark), and steps aside when one that goes before it is
    // handed over while it runs. A job of what the room shows or of what is
    // fetched ahead of need whose transfer has received nothing for a while
    // (SetSilenceYield) gives way to those waiting in its place that have
    // not given way themselves: it steps aside, and its owner asks again.
    // Destroying the module cancels the worker's downloads: the jobs still
    // waiting then run at once and fail without a transfer.
    void RunLater(std::function<void()> job, TFetchOrder order = TFetchOrder());

    // The watchdog tick; the module's own timer runs it on the GUI thread
    // every 100 ms, whatever the transfers do.
    void Timer1Timer();

    // --- configuration and seams ---
    void SetHost(TNetModuleHost* host) { host_ = host; }
    TNetModuleHost* Host() const { return host_; }
    // Makes IsOnline answer false (the settings' "Offline" switch; tests).
    void SetOfflineSwitch(bool offline) { offlineSwitch_.store(offline); }
    // Opens the proxy dialog sequence and says whether it was confirmed. The
    // default shows TProxyServerForm1 when a QApplication exists.
    void SetProxyDialog(std::function<bool()> dialog);
    // How long a transfer may stay below the minimum rate, in seconds (0: no
    // such check), and the connect time-out in milliseconds.
    void SetTimeouts(long minimumRateTimeSec, long connectTimeoutMs);
    // The limits of every transfer (read from settings.ini by the constructor).
    // Change them only while no download runs.
    tessavo::net::NetworkSettings& Settings() { return settings_; }
    // The stall watchdog: a tick every `tick`, the question after `stalledTicks`
    // ticks without a byte (100 ms and 30 in the program).
    void SetWatchdog(std::chrono::milliseconds tick, int stalledTicks);
    // How long a transfer of what the room shows or of what is fetched ahead
    // of need may receive nothing before it gives way to others waiting in
    // its place (a second in the program).
    static constexpr std::chrono::milliseconds kSilenceYield{1000};
    void SetSilenceYield(std::chrono::milliseconds after);
    // How many transfers were ended to let others go first: for one of a
    // higher class, or, silent, for others of their place (the trace names
    // each); and how many of them were silent.
    int TransfersSteppedAside() const { return steppedAside_.load(); }
    int TransfersGaveWayWhenSilent() const { return gaveWayWhenSilent_.load(); }
    // How many stalled transfers nobody waited for were told on the status
    // line instead of asked about.
    int StallsToldQuietly() const { return stallsToldQuietly_.load(); }

private:
    // Before the clients: their callbacks use the watches.
    tessavo::net::TransferTurns TransferLock;
    TransferWatch Watch1;
    TransferWatch Watch2;

public:
    // Fields of the module.
    std::atomic<bool> AskToConnect{true};
    tessavo::platform::HttpClient IdHTTP1;  // DownloadFile
    tessavo::platform::HttpClient IdHTTP2;  // DownloadFrom

    // Set while a stall question is on screen; shared by both clients.
    static std::atomic<bool> WatchdogQuestionShown;

private:
    enum class Outcome { Done, GaveUp };
    bool Transfer(tessavo::platform::HttpClient& client, TransferWatch& watch, int clientNumber,
                  const std::string& address, const std::filesystem::path& localFile, bool fromDownloadFile,
                  TDownloadKind kind);
    // The connection check: true to go on.
    bool ConnectionCheck(bool fromDownloadFile);
    // The turn to transfer with `client`, or none when the calling worker's
    // downloads were cancelled (or its transfer was told to step aside)
    // while it waited.
    tessavo::net::TransferTurns::Turn AcquireTransferLock(tessavo::platform::HttpClient& client);
    // On the transferring thread, at each tick of its client: whether its
    // transfer is to give way now, silent while others wait in its place.
    bool GivesWayWhenSilent(TransferWatch& watch);
    void WatchClient(TransferWatch& watch, tessavo::platform::HttpClient& client, int number);
    void ConfigureClient(tessavo::platform::HttpClient& client, TransferWatch& watch);

    TNetModuleHost* host_ = nullptr;
    tessavo::net::NetworkSettings settings_;
    std::atomic<bool> offlineSwitch_{false};
    std::atomic<int> tickMs_{100};
    std::atomic<int> stalledTicks_{30};
    std::function<bool()> proxyDialog_;
    std::mutex proxyDialogMutex_;
    // The proxy dialog is offered once per failing stretch: from a catalogue
    // download whose connection failed until one that began after the
    // person answered the offer has worked. The downloads that fail
    // meanwhile (a whole start-up's worth, or a worker's that went on while
    // the dialog was open) do not offer it again, nor does a download from
    // another server end the stretch.
    struct ProxyOffer {
        std::mutex m;
        bool offered = false;
        std::uint64_t answeredAfter = 0;  // transfers numbered above it began after the answer
    } proxyOffer_;
    std::atomic<std::uint64_t> transfersBegun_{0};
    // The proxy the next transfer takes (LoadProxySettings).
    std::mutex proxyMutex_;
    tessavo::platform::HttpProxy proxy_;
    std::string proxyHost_;
    std::int32_t proxyPort_ = 0;
    std::unique_ptr<QTimer> timer_;
    std::atomic<int> steppedAside_{0};
    std::atomic<int> gaveWayWhenSilent_{0};
    std::atomic<int> stallsToldQuietly_{0};
    std::atomic<int> silenceYieldMs_{static_cast<int>(kSilenceYield.count())};
    // The worker of RunLater: the jobs by class (TFetchNeed), each class in
    // its order (TFetchOrder), and the mark of the one running now.
    struct LaterJob {
        std::function<void()> run;
        TFetchOrder order;
    };
    std::mutex laterMutex_;
    std::condition_variable laterWake_;
    std::deque<LaterJob> laterJobs_[3];
    TFetchMark* laterRunning_ = nullptr;
    bool laterStop_ = false;
    TDownloadCancel laterCancel_;
    std::thread laterWorker_;
    // Removes what killed downloads left behind, away from the GUI thread.
    std::atomic<bool> stopSweep_{false};
    std::thread sweeper_;
};

// The program-wide download module (null until start-up creates it).
extern TNetModule* NetModule;

namespace tessavo::net {

// Points the catalogue's downloads (configuration page, element database,
// elements, tile catalogue and pictures, textures) at `module`, once at
// start-up. Destroying that module takes them away again.
void ConnectCatalogueDownloads(TNetModule& module);
// Takes the downloads away when they point at `module`.
void DisconnectCatalogueDownloads(const TNetModule& module);

// A download asked for on the thread that runs the windows
// (tessavo::platform::OnGuiThread(GuiApp::WithWindows)) is refused without a
// transfer (a blocking transfer would freeze every window), traced and
// counted here, so that tests can show that no window's command reaches one.
int TransfersRefusedOnWindowThread();
void CountTransferRefusedOnWindowThread();
// Runs fn on the GUI thread and waits for it (directly when already there or
// when no Qt application exists). A download worker whose downloads are
// cancelled stops waiting: then false, and fn, which may still run later on
// the GUI thread, must own everything it touches (capture by value).
bool RunOnGuiThread(std::function<void()> fn);

// Removes leftovers of killed downloads below folder (temporary files older
// than minAge); the module does this for the cache folder when it starts.
int SweepDownloadLeftovers(const std::filesystem::path& folder, std::chrono::seconds minAge,
                           const std::atomic<bool>* stop = nullptr);
// The tag of the module's temporary files.
inline constexpr const char* kDownloadTempTag = "download";

}  // namespace tessavo::net
