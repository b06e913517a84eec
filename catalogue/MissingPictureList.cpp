/*
 * Keeps a sorted set of paths cut into runs, so that finding a path takes one map search and one
 * binary search inside a run. Add and Remove change a run, join its text again and mark the whole
 * text stale; Text puts the run texts together at the next request and keeps the result. Between
 * calls a run's map key equals the path of its first entry, and no run is empty.
 */
#include "catalogue/MissingPictureList.h"

#include <algorithm>
#include <filesystem>

namespace {

// A run is split in two when it grows past this many names.
constexpr std::size_t kLongestRun = 256;

const QString kBetween = QStringLiteral(", ");

}  // namespace

// Steps back from the first run that starts after the path. A path before every key gets the first
// run, and an empty map gives end(), so callers deal with that case first.
std::map<std::string, TMissingPictureList::Run>::iterator TMissingPictureList::RunOf(const std::string& local) {
    auto it = runs_.upper_bound(local);
    return it == runs_.begin() ? it : std::prev(it);
}

void TMissingPictureList::Join(Run& run) {
    qsizetype size = 0;
    for (const Entry& e : run.entries) size += e.shown.size() + kBetween.size();
    run.text.clear();
    run.text.reserve(size);
    for (const Entry& e : run.entries) {
        if (!run.text.isEmpty()) run.text += kBetween;
        run.text += e.shown;
    }
}

bool TMissingPictureList::Add(const std::string& local) {
    if (runs_.empty()) runs_.try_emplace(local);
    auto it = RunOf(local);
    std::vector<Entry>& entries = it->second.entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), local,
                                     [](const Entry& e, const std::string& l) { return e.local < l; });
    if (at != entries.end() && at->local == local) return false;
    const std::string name = std::filesystem::path(local).filename().string();
    const bool first = at == entries.begin();
    entries.insert(at, Entry{local, name, QString::fromStdString(name)});
    ++count_;
    textMade_ = false;
    // A path before every run's first begins the first run anew.
    if (first && it->first != local) {
        // A key cannot be changed inside the map, so the node is taken out, renamed and put back;
        // its entries are not copied. Only the first run can get here, since another run's key is
        // never after the path.
        auto node = runs_.extract(it);
        node.key() = local;
        it = runs_.insert(std::move(node)).position;
    }
    Run& run = it->second;
    // At 257 names the run keeps 128 and the new one takes 129. The reference to the old run stays
    // valid while the map grows.
    if (run.entries.size() > kLongestRun) {
        Run rest;
        rest.entries.assign(std::make_move_iterator(run.entries.begin() + kLongestRun / 2),
                            std::make_move_iterator(run.entries.end()));
        run.entries.resize(kLongestRun / 2);
        Join(rest);
        // Copied out before the run is moved from.
        const std::string key = rest.entries.front().local;
        runs_.emplace(key, std::move(rest));
    }
    Join(run);
    return true;
}

bool TMissingPictureList::Remove(const std::string& local) {
    if (runs_.empty()) return false;
    auto it = RunOf(local);
    std::vector<Entry>& entries = it->second.entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), local,
                                     [](const Entry& e, const std::string& l) { return e.local < l; });
    if (at == entries.end() || at->local != local) return false;
    const bool first = at == entries.begin();
    entries.erase(at);
    --count_;
    textMade_ = false;
    // An empty run has no first entry to give it a key.
    if (entries.empty()) {
        runs_.erase(it);
        return true;
    }
    if (first) {
        auto node = runs_.extract(it);
        // The new key is later than the old one but still before the next run's, so the order of
        // the runs holds.
        node.key() = node.mapped().entries.front().local;
        it = runs_.insert(std::move(node)).position;
    }
    Join(it->second);
    return true;
}

void TMissingPictureList::Clear() {
    runs_.clear();
    count_ = 0;
    text_.clear();
    textMade_ = true;
}

std::vector<std::string> TMissingPictureList::Names() const {
    std::vector<std::string> names;
    names.reserve(count_);
    for (const auto& [first, run] : runs_)
        for (const Entry& e : run.entries) names.push_back(e.name);
    return names;
}

const QString& TMissingPictureList::Text() const {
    if (textMade_) return text_;
    qsizetype size = 0;
    for (const auto& [first, run] : runs_) size += run.text.size() + kBetween.size();
    text_.clear();
    text_.reserve(size);
    for (const auto& [first, run] : runs_) {
        if (!text_.isEmpty()) text_ += kBetween;
        text_ += run.text;
    }
    textMade_ = true;
    return text_;
}
