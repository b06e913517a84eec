// Data packet reader: any bytes must load or fail with a DatasetError, leave
// a dataset that walks and searches in bounds, and whatever loaded must
// write out and read back to the same packet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dataset/Dataset.h"

using tessavo::platform::Dataset;
using tessavo::platform::DatasetError;
using tessavo::platform::FieldType;

namespace {

void Exercise(Dataset& d) {
    for (bool ok = d.First(); ok; ok = d.Next()) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            const auto f = d.FieldByIndex(i);
            (void)f.IsNull();
            try {
                (void)f.AsString();
                (void)f.AsInteger();
            } catch (const DatasetError&) {
            }
        }
    }
    if (d.HasKeyIndex() && d.Last()) {
        const auto key = d.FieldByName(d.IndexFieldNames().front()).Value();
        if (!d.FindKey(key)) __builtin_trap();
    }
}

void RoundTrip(const Dataset& d) {
    const std::string xml = d.SaveToXml();
    Dataset back(d);
    back.LoadFromXml(xml);  // throws (and so crashes the fuzzer) if the writer made a bad packet
    if (back.SaveToXml() != xml) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Dataset plain("plain");
    try {
        plain.LoadFromXml(bytes);
    } catch (const DatasetError&) {
        return 0;
    }
    Exercise(plain);
    RoundTrip(plain);

    // The same packet under a key index on its first field.
    Dataset keyed("keyed");
    keyed.AddField("K", FieldType::Integer);
    keyed.SetKeyIndex("K", {plain.FieldDefs().front().name});
    try {
        keyed.LoadFromXml(bytes);
    } catch (const DatasetError&) {
        return 0;
    }
    if (keyed.RecordCount() != plain.RecordCount()) __builtin_trap();
    Exercise(keyed);
    RoundTrip(keyed);
    return 0;
}
