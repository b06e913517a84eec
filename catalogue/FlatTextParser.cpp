#include "catalogue/FlatTextParser.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/codepage/NoCase.h"

using tessavo::platform::CompareAsciiNoCase;
using tessavo::platform::EqualsAsciiNoCase;
using tessavo::platform::UpperAscii;

namespace {

inline bool isLineBreakOrTab(char c) { return c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool ReadFixedNumber(std::string_view text, double& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return false;
    // One sign at most: "+-2" is not a number.
    const bool plus = text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) ||
                          (!plus && text.front() == '-') || text.front() == '.'))
        return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {

// gzip member(s) -> text, bounded by `limit`.
FlatTextParser::Error gunzip(const char* in, size_t inSize, size_t limit, std::unique_ptr<char[]>& out,
                             size_t& outSize) {
    // The trailer's size field (modulo 4 GiB) is a good first guess for one member.
    size_t capacity = 0;
    if (inSize >= 18) {
        const auto* t = reinterpret_cast<const unsigned char*>(in + inSize - 4);
        capacity = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    }
    // One byte more than expected, so that the end of the stream is seen
    // without growing the buffer.
    capacity = std::min(std::max<size_t>(capacity, 4096) + 1, limit + 1);
    std::unique_ptr<char[]> buf(new char[capacity]);

    z_stream zs{};
    if (inflateInit2(&zs, 15 + 16) != Z_OK) return FlatTextParser::Error::BadGzip;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    size_t inLeft = inSize;
    size_t produced = 0;
    FlatTextParser::Error result = FlatTextParser::Error::None;
    for (;;) {
        if (produced == capacity) {
            if (capacity > limit) {
                result = FlatTextParser::Error::TooLarge;
                break;
            }
            const size_t bigger = std::min(capacity * 2, limit + 1);
            std::unique_ptr<char[]> grown(new char[bigger]);
            std::memcpy(grown.get(), buf.get(), produced);
            buf = std::move(grown);
            capacity = bigger;
        }
        const uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
        const uInt outChunk = static_cast<uInt>(std::min<size_t>(capacity - produced, 1u << 30));
        zs.avail_in = inChunk;
        zs.next_out = reinterpret_cast<Bytef*>(buf.get() + produced);
        zs.avail_out = outChunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        inLeft -= inChunk - zs.avail_in;
        produced += outChunk - zs.avail_out;
        if (produced > limit) {
            result = FlatTextParser::Error::TooLarge;
            break;
        }
        if (rc == Z_STREAM_END) {
            // Another member may follow (as gzip itself writes for appended files).
            if (inLeft >= 2 && static_cast<unsigned char>(zs.next_in[0]) == 0x1f &&
                static_cast<unsigned char>(zs.next_in[1]) == 0x8b) {
                if (inflateReset(&zs) != Z_OK) {
                    result = FlatTextParser::Error::BadGzip;
                    break;
                }
                continue;
            }
            break;  // trailing bytes after the last member are ignored, as gzip does
        }
        if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
            result = FlatTextParser::Error::BadGzip;
            break;
        }
        if (rc == Z_OK && inLeft == 0 && zs.avail_out != 0) {
            result = FlatTextParser::Error::BadGzip;  // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (result != FlatTextParser::Error::None) return result;
    out = std::move(buf);
    outSize = produced;
    return FlatTextParser::Error::None;
}

bool isGzip(const char* data, size_t size) {
    return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

}  // namespace

const char* FlatTextParser::ErrorText(Error error) {
    switch (error) {
        case Error::None: return "no error";
        case Error::FileMissing: return "database file not found";
        case Error::FileEmpty: return "database file is empty";
        case Error::OpenFailed: return "database file cannot be read";
        case Error::TooLarge: return "database text is too large";
        case Error::BadGzip: return "damaged gzip stream";
        case Error::NotADatabase: return "not a database (no DATABASE tag)";
    }
    return "unknown error";
}

// ---------------------------------------------------------------- loading

bool FlatTextParser::LoadDatabaseFile(const std::filesystem::path& path) {
    ClearDatabase();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        error_ = Error::FileMissing;
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error_ = Error::OpenFailed;
        return false;
    }
    if (size == 0) {
        error_ = Error::FileEmpty;
        return false;
    }
    if (size > maxTextBytes_) {
        error_ = Error::TooLarge;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error_ = Error::OpenFailed;
        return false;
    }
    std::unique_ptr<char[]> bytes(new char[size]);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(in.gcount()) != size) {
        error_ = Error::OpenFailed;
        return false;
    }
    return LoadText(std::move(bytes), size);
}

bool FlatTextParser::LoadDatabaseBytes(std::string bytes) {
    ClearDatabase();
    if (bytes.empty()) {
        error_ = Error::FileEmpty;
        return false;
    }
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return LoadText(std::move(copy), bytes.size());
}

// ---------------------------------------------------------------- pipelined inflating

namespace {

// Below this compressed size a second thread does not pay for itself.
constexpr size_t kPipelineMinBytes = 64 * 1024;
// Text handed to the parser at a time.
constexpr size_t kFeedChunk = 256 * 1024;

// Whether "DATABASE" occurs in a text seen piece by piece.
class WordWatch {
public:
    void Feed(const char* p, size_t n) {
        if (found_ || n == 0) return;
        constexpr std::string_view word = "DATABASE";
        std::string joint = tail_;
        joint.append(p, std::min(n, word.size() - 1));
        if (joint.find(word) != std::string::npos || std::string_view(p, n).find(word) != std::string_view::npos) {
            found_ = true;
            return;
        }
        tail_.append(p + (n > word.size() - 1 ? n - (word.size() - 1) : 0), std::min(n, word.size() - 1));
        if (tail_.size() > word.size() - 1) tail_.erase(0, tail_.size() - (word.size() - 1));
    }
    bool Found() const { return found_; }

private:
    std::string tail_;
    bool found_ = false;
};

}  // namespace

// Inflates one gzip file into a buffer of fixed size on its own thread and says
// how much of it is ready. It never grows the buffer (the parser reads it at the
// same time): a stream longer than the buffer, a damaged one or one over the
// bound counts as failed, and the caller starts again the plain way.
class FlatTextParser::TextFeed {
public:
    TextFeed(const char* in, size_t inSize, char* out, size_t capacity, size_t limit, bool lockstep)
        : in_(in), inSize_(inSize), out_(out), capacity_(capacity), limit_(limit), lockstep_(lockstep) {
        thread_ = std::thread([this] { Run(); });
    }
    ~TextFeed() {
        {
            // A parser that stopped early must not leave a lock-stepped
            // inflater waiting for it.
            std::lock_guard lock(mutex_);
            consumed_ = static_cast<size_t>(-1);
        }
        ready_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    TextFeed(const TextFeed&) = delete;
    TextFeed& operator=(const TextFeed&) = delete;

    // Waits until more than `seen` bytes are ready, the stream ended or failed.
    // Returns the bytes ready: a multiple of 64 until the end, the whole text then.
    size_t Wait(size_t seen, bool& done, bool& failed) {
        std::unique_lock lock(mutex_);
        if (lockstep_) {
            consumed_ = seen;
            ready_.notify_all();
        }
        ready_.wait(lock, [&] { return available_ > seen || done_ || failed_; });
        done = done_;
        failed = failed_;
        return available_;
    }
    bool SawDatabaseWord() const { return watch_.Found(); }  // after the end only

private:
    void Run() {
        z_stream zs{};
        bool ok = inflateInit2(&zs, 15 + 16) == Z_OK;
        bool ended = false;
        size_t produced = 0;
        if (ok) {
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_));
            size_t inLeft = inSize_;
            while (ok && !ended) {
                if (produced == capacity_) {
                    ok = false;  // longer than the buffer
                    break;
                }
                const uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
                const uInt outChunk = static_cast<uInt>(std::min(capacity_ - produced, kFeedChunk));
                zs.avail_in = inChunk;
                zs.next_out = reinterpret_cast<Bytef*>(out_ + produced);
                zs.avail_out = outChunk;
                const int rc = inflate(&zs, Z_NO_FLUSH);
                inLeft -= inChunk - zs.avail_in;
                const size_t fresh = outChunk - zs.avail_out;
                // Looked at before the parser may change these bytes.
                watch_.Feed(out_ + produced, fresh);
                produced += fresh;
                if (produced > limit_) {
                    ok = false;
                } else if (rc == Z_STREAM_END) {
                    if (inLeft >= 2 && static_cast<unsigned char>(zs.next_in[0]) == 0x1f &&
                        static_cast<unsigned char>(zs.next_in[1]) == 0x8b) {
                        ok = inflateReset(&zs) == Z_OK;
                    } else {
                        ended = true;
                    }
                } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) {
                    ok = false;
                } else if (rc == Z_OK && inLeft == 0 && zs.avail_out != 0) {
                    ok = false;  // truncated stream
                }
                if (ok) Publish(ended ? produced : produced & ~size_t(63), ended, false);
            }
            inflateEnd(&zs);
        }
        if (!ok) Publish(0, false, true);
    }

    void Publish(size_t available, bool done, bool failed) {
        std::unique_lock lock(mutex_);
        if (available > available_) available_ = available;
        done_ = done;
        failed_ = failed;
        ready_.notify_all();
        // In lock-step the next piece waits until the parser has used this one.
        if (lockstep_ && !done && !failed) ready_.wait(lock, [&] { return consumed_ >= available_; });
    }

    const char* in_;
    size_t inSize_;
    char* out_;
    size_t capacity_;
    size_t limit_;
    bool lockstep_;
    size_t consumed_ = 0;
    WordWatch watch_;
    std::mutex mutex_;
    std::condition_variable ready_;
    size_t available_ = 0;
    bool done_ = false;
    bool failed_ = false;
    std::thread thread_;
};

bool FlatTextParser::LoadGzipPipelined(const char* bytes, size_t size) {
    const auto* t = reinterpret_cast<const unsigned char*>(bytes + size - 4);
    const size_t expected = size_t(t[0]) | size_t(t[1]) << 8 | size_t(t[2]) << 16 | size_t(t[3]) << 24;
    // One byte more than expected, so that the end of the stream is seen.
    const size_t capacity = std::min(std::max<size_t>(expected, 4096) + 1, maxTextBytes_ + 1);
    text_.reset(new char[capacity]);
    textSize_ = capacity;
    bool parsed = false, sawWord = false;
    {
        TextFeed feed(bytes, size, text_.get(), capacity, maxTextBytes_, lockstep_);
        parsed = Parse(&feed);
        sawWord = feed.SawDatabaseWord();
    }
    if (parsed && sawWord) {
        loaded_ = true;
        return true;
    }
    ClearDatabase();
    return false;
}

bool FlatTextParser::LoadText(std::unique_ptr<char[]> bytes, size_t size) {
    if (isGzip(bytes.get(), size) && size >= kPipelineMinBytes && LoadGzipPipelined(bytes.get(), size)) return true;
    if (isGzip(bytes.get(), size)) {
        std::unique_ptr<char[]> text;
        size_t textSize = 0;
        const Error e = gunzip(bytes.get(), size, maxTextBytes_, text, textSize);
        if (e != Error::None) {
            error_ = e;
            return false;
        }
        bytes = std::move(text);
        size = textSize;
    } else if (size > maxTextBytes_) {
        error_ = Error::TooLarge;
        return false;
    }
    if (std::string_view(bytes.get(), size).find("DATABASE") == std::string_view::npos) {
        error_ = Error::NotADatabase;
        return false;
    }
    text_ = std::move(bytes);
    textSize_ = size;
    loaded_ = true;
    Parse();
    return true;
}

bool FlatTextParser::ClearDatabase() {
    ClearSelection();
    columnsAsked_.clear();
    columnsTable_ = -1;
    text_.reset();
    textSize_ = 0;
    values_.clear();
    values_.shrink_to_fit();
    names_.clear();
    names_.shrink_to_fit();
    tables_.clear();
    tables_.shrink_to_fit();
    date_.clear();
    loaded_ = false;
    error_ = Error::None;
    ++generation_;
    return true;
}

// ---------------------------------------------------------------- parsing

namespace {

enum class TagKind { Other, Date, Table, Row, Cell };

struct Tag {
    TagKind kind = TagKind::Other;
    size_t nameBegin = 0, nameLength = 0;  // quoted name, relative to the tag text
};

// Marks the kind words found in one unquoted part of a tag.
struct KindWords {
    bool slash = false, date = false, table = false, row = false, cell = false;
    void scan(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const char c = p[i];
            if (c == '/') {
                slash = true;
            } else if (c == 'D') {
                if (n - i >= 4 && p[i + 1] == 'A' && p[i + 2] == 'T' && p[i + 3] == 'E') date = true;
            } else if (c == 'T' && i + 1 < n) {
                const char d = p[i + 1];
                if (d == 'R') row = true;
                else if (d == 'D') cell = true;
                else if (d == 'A' && n - i >= 5 && p[i + 2] == 'B' && p[i + 3] == 'L' && p[i + 4] == 'E') table = true;
            }
        }
    }
};

// The kind of a tag from the words in its text outside the quoted name (before
// the first and after the last double quote), the first of DATE, TABLE, TR and
// TD winning; a "/" there makes it a closing tag, which means nothing.
Tag classifyTag(const char* p, size_t n) {
    Tag tag;
    if (p[0] == '/') return tag;  // the common closing tag
    size_t first = 0;
    while (first < n && p[first] != '"') ++first;
    KindWords w;
    if (first == n) {
        w.scan(p, n);
    } else {
        size_t last = n - 1;
        while (p[last] != '"') --last;
        w.scan(p, first);
        w.scan(p + last + 1, n - last - 1);
        if (last > first) {
            tag.nameBegin = first + 1;
            tag.nameLength = last - first - 1;
        }
    }
    if (w.slash) tag.kind = TagKind::Other;
    else if (w.date) tag.kind = TagKind::Date;
    else if (w.table) tag.kind = TagKind::Table;
    else if (w.row) tag.kind = TagKind::Row;
    else if (w.cell) tag.kind = TagKind::Cell;
    return tag;
}

// Walks the positions of "<" and ">" in a text, 64 bytes at a time.
class MarkupScanner {
public:
    MarkupScanner(const char* p, size_t n) : p_(p), n_(n) { load(0); }

    // More text is known (n grows only by whole blocks until the end, so no
    // block was loaded short).
    void extend(size_t n) { n_ = n; }

    // The next markup position at or after `from`; n when there is none.
    size_t next(size_t from) {
        for (;;) {
            if (from >= blockStart_ + 64) {
                if (from >= n_) return n_;
                load(from & ~size_t(63));
            }
            const unsigned shift = static_cast<unsigned>(from - blockStart_);
            const uint64_t m = mask_ & (~uint64_t(0) << shift);
            if (m) return blockStart_ + static_cast<size_t>(__builtin_ctzll(m));
            if (blockStart_ + 64 >= n_) return n_;
            load(blockStart_ + 64);
            from = blockStart_;
        }
    }

private:
    void load(size_t start) {
        blockStart_ = start;
        uint64_t m = 0;
        if (start + 64 <= n_) {
#if defined(__SSE2__)
            const __m128i lt = _mm_set1_epi8('<');
            const __m128i gt = _mm_set1_epi8('>');
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + start + 16 * k));
                const unsigned bits = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt))));
                m |= uint64_t(bits) << (16 * k);
            }
#else
            for (size_t i = 0; i < 64; ++i) {
                const char c = p_[start + i];
                if (c == '<' || c == '>') m |= uint64_t(1) << i;
            }
#endif
        } else {
            for (size_t i = start; i < n_; ++i) {
                const char c = p_[i];
                if (c == '<' || c == '>') m |= uint64_t(1) << (i - start);
            }
        }
        mask_ = m;
    }

    const char* p_;
    size_t n_;
    size_t blockStart_ = 0;
    uint64_t mask_ = 0;
};

}  // namespace

bool FlatTextParser::Parse(TextFeed* feed) {
    struct Parsing {
        bool& flag;
        explicit Parsing(bool& f) : flag(f) { flag = true; }
        ~Parsing() { flag = false; }
    } parsing(parsing_);
    char* const base = text_.get();
    // A cell takes at least eight bytes of text ("<TD"x">" and the next "<"):
    // reserving for that many never moves the array, and pages never touched
    // cost nothing.
    values_.reserve(textSize_ / 8 + 16);
    // The text known so far; with a feed it grows as it is inflated.
    size_t n = textSize_;
    bool done = true;
    if (feed) {
        bool failed = false;
        n = feed->Wait(0, done, failed);
        if (failed) return false;
    }
    enum class Pending { None, Date, Value };
    Pending pending = Pending::None;
    size_t pendingValue = 0;  // index into values_
    size_t pieceStart = 0;
    // Between a "<" and the ">" that closes it. Only there is a ">" markup: a
    // ">" anywhere else is text, part of a value or of what lies between tags.
    bool inTag = false;

    // Removes tabs and line breaks from a chunk in place; returns its new span.
    // Most values hold none and are left untouched.
    auto clean = [base](size_t begin, size_t end) -> Span {
        size_t r = begin;
        while (r < end && !isLineBreakOrTab(base[r])) ++r;
        size_t w = r;
        for (; r < end; ++r) {
            const char c = base[r];
            base[w] = c;
            w += !isLineBreakOrTab(c);
        }
        return Span{static_cast<uint32_t>(begin), static_cast<uint32_t>(w - begin)};
    };

    MarkupScanner scanner(base, n);
    for (size_t i = 0;;) {
        i = scanner.next(i);
        // The last byte of the text is never examined: a text that ends on a
        // tag's ">" or a value's "<" was cut there, and what it would complete
        // is left out. Until the end is known the last byte so far is held back.
        if (i + 1 >= n) {
            if (done) break;
            if (idleWork_) idleWork_();
            bool failed = false;
            n = feed->Wait(n, done, failed);
            if (failed) return false;
            scanner.extend(n);
            continue;
        }
        if (base[i] == '<') {
            // The chunk before a tag: the value of a pending date or cell (an
            // empty chunk gives an empty value); any other chunk is dropped.
            // A "<" inside a tag that never closed starts the tag again.
            if (pending == Pending::Date) {
                const Span s = clean(pieceStart, i);
                date_.assign(base + s.offset, s.length);
            } else if (pending == Pending::Value) {
                values_[pendingValue] = clean(pieceStart, i);
            }
            pending = Pending::None;
            inTag = true;
        } else if (!inTag) {
            // A ">" in a value ("a>TR>b") or in stray text: neither ends the
            // value nor opens anything.
            ++i;
            continue;
        } else {
            inTag = false;
            if (i > pieceStart) {
                const Tag tag = classifyTag(base + pieceStart, i - pieceStart);
                switch (tag.kind) {
                    case TagKind::Other:
                        break;
                    case TagKind::Date:
                        pending = Pending::Date;
                        break;
                    case TagKind::Table: {
                        Table t;
                        t.name = Span{static_cast<uint32_t>(pieceStart + tag.nameBegin),
                                      static_cast<uint32_t>(tag.nameLength)};
                        t.hasName = tag.nameLength > 0;
                        tables_.push_back(std::move(t));
                        break;
                    }
                    case TagKind::Row:
                        if (!tables_.empty()) {
                            Record r;
                            r.valueBegin = static_cast<uint32_t>(values_.size());
                            tables_.back().records.push_back(r);
                        }
                        break;
                    case TagKind::Cell:
                        // Cells before the first row of a table have nothing to belong to.
                        if (tag.nameLength > 0 && !tables_.empty() && !tables_.back().records.empty()) {
                            Table& t = tables_.back();
                            Record& r = t.records.back();
                            if (t.records.size() == 1) {
                                if (t.nameCount == 0) t.nameBegin = static_cast<uint32_t>(names_.size());
                                names_.push_back(Span{static_cast<uint32_t>(pieceStart + tag.nameBegin),
                                                      static_cast<uint32_t>(tag.nameLength)});
                                ++t.nameCount;
                            }
                            pendingValue = values_.size();
                            values_.push_back(Span{static_cast<uint32_t>(pieceStart), 0});
                            ++r.valueCount;
                            pending = Pending::Value;
                        }
                        break;
                }
            }
        }
        pieceStart = ++i;
    }
    // A value or date that the end of the text cuts off is not taken: the cell
    // reads as missing and the date stays empty. A tag needs a "<", which ends
    // the pending value, so no tag follows a pending cell: its value is the
    // last one, in the last row of the last table.
    if (pending == Pending::Value) {
        values_.pop_back();
        --tables_.back().records.back().valueCount;
    }
    textSize_ = n;
    return true;
}

// ---------------------------------------------------------------- selection

bool FlatTextParser::ClearSelection() {
    selected_ = nullptr;
    rows_.clear();
    columns_.clear();
    rowCount_ = 0;
    columnCount_ = 0;
    return true;
}

bool FlatTextParser::SelectTable(std::string_view tableName) {
    ClearSelection();
    ++selections_;
    for (const Table& t : tables_) {
        const std::string_view name = t.hasName ? View(t.name) : std::string_view();
        if (!EqualsAsciiNoCase(name, tableName)) continue;
        selected_ = &t;
        rowCount_ = static_cast<int>(t.records.size());
        rows_.resize(t.records.size());
        for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = static_cast<uint32_t>(i);
        if (!t.records.empty()) {
            columns_.assign(names_.begin() + t.nameBegin, names_.begin() + t.nameBegin + t.nameCount);
        }
        columnCount_ = static_cast<int>(columns_.size());
        return true;
    }
    return false;
}

namespace {

thread_local uint64_t columnsLookedThrough = 0;

}  // namespace

uint64_t FlatTextParser::ColumnsLookedThrough() { return columnsLookedThrough; }

int FlatTextParser::ColumnIndex(std::string_view columnName) const {
    const auto lookThrough = [this, columnName] {
        for (size_t i = 0; i < columns_.size(); ++i) {
            ++columnsLookedThrough;
            if (EqualsAsciiNoCase(View(columns_[i]), columnName)) return static_cast<int>(i);
        }
        return -1;
    };
    // A few columns are looked through. A wide first row is looked through
    // once for each name asked (the readers ask a few names of every row),
    // so that reading each field of each row does not cost the row's width.
    constexpr size_t kFewColumns = 16;
    if (columns_.size() <= kFewColumns) return lookThrough();
    // Kept for the selection; for the table once its text is all parsed, so
    // that selecting it again does not ask again.
    const int table = selected_ ? static_cast<int>(selected_ - tables_.data()) : -1;
    const uint64_t key = parsing_ ? selections_ : 0;
    if (table != columnsTable_ || key != columnsSelection_) {
        columnsAsked_.clear();
        columnsTable_ = table;
        columnsSelection_ = key;
    }
    const auto [it, added] = columnsAsked_.try_emplace(UpperAscii(columnName), -1);
    if (added) it->second = lookThrough();
    return it->second;
}

std::string_view FlatTextParser::CellView(uint32_t position, int column) const {
    const Record& r = selected_->records[position];
    if (column < 0 || static_cast<uint32_t>(column) >= r.valueCount) return {};
    return View(values_[r.valueBegin + static_cast<uint32_t>(column)]);
}

std::string_view FlatTextParser::FieldView(int column, int row) const {
    if (!selected_ || row < 0 || row >= rowCount_) return {};
    return CellView(rows_[static_cast<size_t>(row)], column);
}

std::string FlatTextParser::FieldText(std::string_view columnName, int row) const {
    const int column = ColumnIndex(columnName);
    if (column < 0) return {};
    return std::string(FieldView(column, row));
}

uint32_t FlatTextParser::RowPosition(int row) const {
    if (row < 0 || row >= rowCount_) return 0;
    return rows_[static_cast<size_t>(row)];
}

std::string_view FlatTextParser::TableName(int index) const {
    if (index < 0 || index >= TableCount()) return {};
    const Table& t = tables_[static_cast<size_t>(index)];
    return t.hasName ? View(t.name) : std::string_view();
}

int FlatTextParser::FindTable(std::string_view name) const {
    for (size_t i = 0; i < tables_.size(); ++i) {
        const Table& t = tables_[i];
        if (EqualsAsciiNoCase(t.hasName ? View(t.name) : std::string_view(), name)) return static_cast<int>(i);
    }
    return -1;
}

int FlatTextParser::TableRecordCount(int table) const {
    if (table < 0 || table >= TableCount()) return 0;
    return static_cast<int>(tables_[static_cast<size_t>(table)].records.size());
}

int FlatTextParser::TableCompleteRecords(int table) const {
    const int records = TableRecordCount(table);
    // Cells and values go to the last record of the last table only.
    const bool open = parsing_ && table == TableCount() - 1;
    return open ? std::max(0, records - 1) : records;
}

int FlatTextParser::TableColumnIndex(int table, std::string_view name) const {
    if (TableCompleteRecords(table) < 1) return -1;
    const Table& t = tables_[static_cast<size_t>(table)];
    for (uint32_t i = 0; i < t.nameCount; ++i) {
        ++columnsLookedThrough;
        if (EqualsAsciiNoCase(View(names_[t.nameBegin + i]), name)) return static_cast<int>(i);
    }
    return -1;
}

std::string_view FlatTextParser::TableCell(int table, int record, int column) const {
    if (table < 0 || table >= TableCount()) return {};
    const Table& t = tables_[static_cast<size_t>(table)];
    if (record < 0 || static_cast<size_t>(record) >= t.records.size()) return {};
    const Record& r = t.records[static_cast<size_t>(record)];
    if (column < 0 || static_cast<uint32_t>(column) >= r.valueCount) return {};
    return View(values_[r.valueBegin + static_cast<uint32_t>(column)]);
}

int FlatTextParser::TableRecordCells(int table, int record) const {
    if (table < 0 || table >= TableCount()) return 0;
    const Table& t = tables_[static_cast<size_t>(table)];
    if (record < 0 || static_cast<size_t>(record) >= t.records.size()) return 0;
    return static_cast<int>(std::min<uint32_t>(t.records[static_cast<size_t>(record)].valueCount,
                                               std::numeric_limits<int>::max()));
}

std::string_view FlatTextParser::ColumnName(int index) const {
    if (index < 0 || index >= columnCount_) return {};
    return View(columns_[static_cast<size_t>(index)]);
}

void FlatTextParser::SortRowsByColumn(std::string_view columnName, bool numeric) {
    if (!selected_ || rowCount_ < 2) return;
    int column = ColumnIndex(columnName);
    if (column < 0) column = 0;

    if (numeric) {
        std::vector<std::pair<double, uint32_t>> keys(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i) {
            double v = -1.0;
            if (!ReadFixedNumber(CellView(rows_[i], column), v)) v = -1.0;
            keys[i] = {v, rows_[i]};
        }
        auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
        for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = keys[i].second;
        return;
    }

    // Text: unsigned bytes, a prefix first. An 8-byte big-endian prefix settles
    // most comparisons without touching the text.
    struct Key {
        uint64_t prefix;
        std::string_view text;
        uint32_t position;
    };
    std::vector<Key> keys(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const std::string_view t = CellView(rows_[i], column);
        uint64_t p = 0;
        for (size_t k = 0; k < 8; ++k) {
            p <<= 8;
            if (k < t.size()) p |= static_cast<unsigned char>(t[k]);
        }
        keys[i] = Key{p, t, rows_[i]};
    }
    auto less = [](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return a.text < b.text;  // char_traits<char> compares as unsigned char
    };
    if (!std::is_sorted(keys.begin(), keys.end(), less)) std::sort(keys.begin(), keys.end(), less);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i] = keys[i].position;
}

// ---------------------------------------------------------------- searching

int FlatTextParserCustom1::SearchRange(int low, int high, std::string_view value) const {
    // Both ends are looked at first, and a range is left out only when the
    // value lies outside its two ends; otherwise its halves are searched in
    // turn, the first half the larger one. On rows sorted by the column's
    // bytes, comparing without regard to case can still miss a key whose
    // order changes with case (the punctuation between "Z" and "a" against
    // letters), as catalogues that search only decimal numbers never notice.
    // Iterative, so that no selection is deep enough to matter: the halves
    // wait on a stack, the second under the first.
    std::vector<std::pair<int, int>> pending;
    pending.emplace_back(low, high);
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        if (lo > hi) continue;
        const int atLow = CompareAsciiNoCase(FieldView(searchColumn_, lo), value);
        if (atLow == 0) return lo;
        if (lo == hi) continue;
        const int atHigh = CompareAsciiNoCase(FieldView(searchColumn_, hi), value);
        if (atHigh == 0) return hi;
        if (atHigh < 0 || atLow > 0) continue;  // the value above the last cell or below the first
        const int half = (hi - lo + 2) / 2;     // of n = hi - lo + 1 rows, n / 2 rounded up
        pending.emplace_back(lo + half, hi);
        pending.emplace_back(lo, lo + half - 1);
    }
    return -1;
}

int FlatTextParserCustom1::FindFirst(std::string_view columnName, std::string_view value, bool sortFirst) {
    foundRow_ = -1;
    searchValue_.assign(value);
    searchColumn_ = ColumnIndex(columnName);
    if (searchColumn_ < 0) searchColumn_ = 0;
    // Sorted as text, by the bytes: the search's own comparison ignores case,
    // so the two orders differ only around the punctuation between the cases.
    if (sortFirst) SortRowsByColumn(columnName, false);  // an absent column sorts column 0, as searched
    if (rowCount_ == 0) return -1;
    foundRow_ = SearchRange(0, rowCount_ - 1, searchValue_);
    while (foundRow_ > 0 && CompareAsciiNoCase(FieldView(searchColumn_, foundRow_ - 1), searchValue_) == 0)
        --foundRow_;
    return foundRow_;
}

int FlatTextParserCustom1::FindNext(int current, std::string_view value) {
    if (current < -1 || current >= rowCount_ - 1) {
        foundRow_ = -1;
        return -1;
    }
    foundRow_ = SearchRange(current + 1, rowCount_ - 1, value);
    return foundRow_;
}
