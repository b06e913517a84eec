#include "resources/Tlumaczenie.h"

#include <QFile>
#include <QIODevice>

#include <array>
#include <limits>

static void initTextsResource() { Q_INIT_RESOURCE(tessavo_texts); }

namespace tessavo {
void InitTessavoResources() { initTextsResource(); }
}  // namespace tessavo

namespace {

const QString kNoTranslation = QStringLiteral("No translation");

// Windows-1250, the system code page, for a resource without a byte-order mark.
constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString decodeUtf16(const QByteArray& bytes, qsizetype start, bool littleEndian) {
    // An odd last byte cannot form a character and is dropped.
    const qsizetype units = (bytes.size() - start) / 2;
    QString text(units, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData()) + start;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned lo = littleEndian ? in[2 * i] : in[2 * i + 1];
        const unsigned hi = littleEndian ? in[2 * i + 1] : in[2 * i];
        out[i] = static_cast<char16_t>(lo | (hi << 8));
    }
    return text;
}

QString decodeCp1250(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? char16_t(b) : kCp1250High[b - 0x80];
    }
    return text;
}

// The byte-order mark picks the encoding; without one the bytes are in the
// system code page.
QString decodeResource(const QByteArray& bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) return decodeUtf16(bytes, 2, true);
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return decodeUtf16(bytes, 2, false);
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return QString::fromUtf8(bytes.constData() + 3, n - 3);
    return decodeCp1250(bytes);
}

// CR LF, a lone CR and a lone LF each end a line; a break at the very end
// does not start another line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') ++end;
        lines.append(text.mid(pos, end - pos));
        pos = end;
        if (pos < n && text[pos] == u'\r') ++pos;
        if (pos < n && text[pos] == u'\n') ++pos;
    }
    return lines;
}

// A decimal number with optional leading blanks and sign; anything else, or a
// value out of range, is -1.
int readTextNumber(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size()) return -1;
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
        if (value > std::numeric_limits<int>::max()) return -1;
    }
    if (negative) value = -value;
    if (value > TXMLTlumaczenie::kMaxTextNumber) return -1;
    return static_cast<int>(value);
}

// The program carries no string table of its own below the framework's
// messages, so this fallback never has a text for the numbers the table uses.
QString stringTableText(int /*number*/) { return QString(); }

struct Escape {
    char16_t second;  // the character after the leading backslash or ampersand
    char16_t meaning;
    int length;       // length of the whole escape as written
};
// Tried in this order.
constexpr std::array<Escape, 6> kEscapes = {{
    {u'\\', u'\\', 2},
    {u'r', u'\r', 2},
    {u'n', u'\n', 2},
    {u'q', u'"', 6},   // &quot;
    {u'a', u'&', 5},   // &amp;
    {u't', u'\t', 2},
}};

}  // namespace

// --- TExeWithResourceWriter ---------------------------------------------------

TExeWithResourceWriter::TExeWithResourceWriter(QString resourceName)
    : resourceName_(std::move(resourceName)) {}

std::unique_ptr<QBuffer> TExeWithResourceWriter::GetResourceStream() const {
    tessavo::InitTessavoResources();
    if (resourceName_.isEmpty()) return nullptr;
    QFile file(QStringLiteral(":/rcdata/") + resourceName_);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return nullptr;
    auto stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadOnly);
    return stream;
}

// --- TXMLTlumaczenie ------------------------------------------------------------

TXMLTlumaczenie::TXMLTlumaczenie() { LoadLanguage(kLanguageInUse); }

TXMLTlumaczenie::TXMLTlumaczenie(Empty) {}

bool TXMLTlumaczenie::LoadLanguage(int language) {
    texts_.reset();
    TExeWithResourceWriter writer;
    std::unique_ptr<QBuffer> stream = writer.GetResourceStream();
    if (!stream) return false;
    return LoadLanguageFromData(language, stream->data());
}

bool TXMLTlumaczenie::LoadLanguageFromData(int language, const QByteArray& resource) {
    texts_.reset();
    if (resource.isEmpty()) return false;

    auto texts = std::make_unique<QStringList>();
    const QStringList lines = splitLines(decodeResource(resource));
    const QString header = QStringLiteral("[lang") + QString::number(language) + u']';
    const QString padding = QStringLiteral(" ");

    bool inside = false;
    for (const QString& line : lines) {
        if (!inside) {
            inside = line == header;
            continue;
        }
        if (line.startsWith(QLatin1String("[lang"))) break;
        const qsizetype eq = line.indexOf(u'=');
        int number = -1;
        QString text = line;
        if (eq >= 0) {
            number = readTextNumber(QStringView(line).left(eq));
            text = line.mid(eq + 1);
        }
        // The number only pads: a text always goes to the next free index.
        while (texts->size() < number) texts->append(padding);
        texts->append(DecodeEscapes(std::move(text)));
    }
    texts_ = std::move(texts);
    return true;
}

QString TXMLTlumaczenie::GetText(int number) const {
    QString text;
    if (texts_ && number >= 0 && number < texts_->size()) text = texts_->at(number);
    if (text.isEmpty()) text = stringTableText(number);
    if (text.isEmpty()) text = kNoTranslation;
    return text;
}

QString TXMLTlumaczenie::DecodeEscapes(QString text) {
    qsizetype i = 1;
    while (i < text.size()) {
        const QChar lead = text[i - 1];
        bool replaced = false;
        if (lead == u'\\' || lead == u'&') {
            const char16_t c = text[i].unicode();
            for (const Escape& e : kEscapes) {
                if (c != e.second) continue;
                text[i - 1] = QChar(e.meaning);
                // QString::remove clamps at the end of the text.
                text.remove(i, e.length - 1);
                replaced = true;
                break;
            }
        }
        // After a replacement the same position is looked at again: the new
        // character may itself lead an escape.
        if (!replaced) ++i;
    }
    return text;
}

TXMLTlumaczenie _TLUM;
