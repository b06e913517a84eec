// Feeds arbitrary bytes to the translation table as a resource: every
// language section header of the input is loaded and every text read back.
// Whatever loads: no more texts than the highest number allows, every number
// gives a text (never an empty one), numbers outside the table give the
// fallback, and decoding the escapes never lengthens a text.
#include "resources/Tlumaczenie.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TXMLTlumaczenie table{TXMLTlumaczenie::Empty{}};
    // The first byte picks the language, so headers other than [lang1] are reached too.
    const int language = size > 0 ? static_cast<int>(data[0] % 24) - 2 : 1;
    const bool loaded = table.LoadLanguageFromData(language, bytes);
    if (loaded != table.HasTexts()) __builtin_trap();
    if (table.Count() > TXMLTlumaczenie::kMaxTextNumber + 1) __builtin_trap();
    for (int i = 0; i < table.Count(); ++i)
        if (table.GetText(i).isEmpty()) __builtin_trap();
    // Beyond the table (no string resource here): the fixed fallback.
    if (table.GetText(-1) != table.GetText(TXMLTlumaczenie::kMaxTextNumber + 7)) __builtin_trap();
    const QString text = QString::fromUtf8(bytes);
    if (TXMLTlumaczenie::DecodeEscapes(text).size() > text.size()) __builtin_trap();
    return 0;
}
