// The edition's links as settings.ini gives them (app/commands/Edition.h),
// from any file: an address is opened only when it is an http or https
// address with a host or a local file, and then as it was read. The help
// document opens without a question; what it hands to the desktop is
// recorded here, never opened.
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/commands/Edition.h"
#include "fuzz/support/fuzz_files.h"

namespace {

bool Openable(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("file") && url.isLocalFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = tessavo::fuzz::Folder() / "settings.ini";
    tessavo::fuzz::Write(file, data, size);
    const tessavo::app::EditionSettings settings = tessavo::app::ReadEditionSettings(file);

    for (const QString* address : {&settings.homePage, &settings.helpDocument, &settings.portalName}) {
        const QUrl url = tessavo::app::OpenableAddress(*address);
        if (url.isValid() && !Openable(url)) __builtin_trap();
    }

    tessavo::app::EditionLinks links(settings);
    std::vector<QUrl> opened;
    links.SetOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    if (links.HasHelpDocument() != tessavo::app::OpenableAddress(settings.helpDocument).isValid()) __builtin_trap();
    const bool helped = links.Image28Click();
    if (helped != links.HasHelpDocument()) __builtin_trap();
    if (opened.size() != (helped ? 1u : 0u)) __builtin_trap();
    for (const QUrl& url : opened)
        if (!Openable(url) || url != tessavo::app::OpenableAddress(settings.helpDocument)) __builtin_trap();
    return 0;
}
