// Feeds arbitrary bytes to the translation table as a resource: every
// language section header of the input is loaded and every text read back.
#include "resources/Tlumaczenie.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TXMLTlumaczenie table{TXMLTlumaczenie::Empty{}};
    // The first byte picks the language, so headers other than [lang1] are reached too.
    const int language = size > 0 ? static_cast<int>(data[0] % 24) - 2 : 1;
    table.LoadLanguageFromData(language, bytes);
    for (int i = -1; i <= table.Count(); ++i) (void)table.GetText(i);
    (void)TXMLTlumaczenie::DecodeEscapes(QString::fromUtf8(bytes));
    return 0;
}
