#include "resources/Tlumaczenie.h"

#include "platform/codepage/Cp1250Table.h"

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
using tessavo::platform::kCp1250High;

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
