#pragma once
// The translation table: every caption, hint and message of the program is a
// numbered text. All languages live in one resource compiled into the program
// ("IDR_EWRW_SEGM1", UTF-16 LE with byte-order mark, CR LF lines, a "[langN]"
// line opening each language's section, "number=text" lines with escapes).
// The program-wide table _TLUM loads the language in use (1, English) during
// static initialisation; windows then ask it for texts by number.

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The language the program shows.
inline constexpr int kLanguageInUse = 1;

// Reads one resource compiled into the program.
class TExeWithResourceWriter {
public:
    explicit TExeWithResourceWriter(QString resourceName = QStringLiteral("IDR_EWRW_SEGM1"));

    // A new read-only memory stream with a copy of the whole resource,
    // positioned at its start; null when the resource is missing or empty.
    std::unique_ptr<QBuffer> GetResourceStream() const;


private:
    QString resourceName_;
    QString secondName_;  // kept empty
};

struct TJezyki {
    QString first;
    QString second;
};

class TXMLTlumaczenie {
public:
    // Loads kLanguageInUse from the translation resource.
    TXMLTlumaczenie();
    // An empty table that has loaded nothing (every text is "No translation").
    struct Empty {};
    explicit TXMLTlumaczenie(Empty);

    // Replaces the texts by the section of `language` in the translation
    // resource. False when the resource is missing or empty; the table then
    // holds no texts.
    bool LoadLanguage(int language);
    // The same from resource bytes given directly (other resources, tests).
    bool LoadLanguageFromData(int language, const QByteArray& resource);

    // The text of `number`; "No translation" for a number past the section's
    // end, a negative number or an empty text.
    QString GetText(int number) const;

    static QString DecodeEscapes(QString text);

    // True once a load has succeeded.
    bool HasTexts() const { return texts_ != nullptr; }
    // Number of entries of the loaded section (0 without texts).
    int Count() const { return texts_ ? static_cast<int>(texts_->size()) : 0; }

    // The highest text number that may pad the list; a larger number is read
    // as unreadable, so a damaged line cannot make the table allocate
    // millions of entries.
    static constexpr int kMaxTextNumber = 65535;

private:
    // Declared in this order so that the text list is destroyed first.
    std::vector<TJezyki> languages_;  // nothing fills it
    std::unique_ptr<QStringList> texts_;
};

extern TXMLTlumaczenie _TLUM;

namespace tessavo {
// Registers the Qt resources of this library; a static library's resource
// initialiser is not guaranteed to be linked in or to have run, so everything
// that reads them calls this first. Cheap to call again.
void InitTessavoResources();
}  // namespace tessavo
