/*
 * Holds an in-memory table of typed records with a cursor and an optional unique key index. Fields
 * are defined while the dataset is closed; CreateDataSet then opens it empty, in browse state.
 * Append and Edit fill a one-record buffer, field writes pass through detail::Convert into that
 * buffer, and Post checks it and moves it into the rows. With a key index the rows stay sorted by
 * key, which lets FindKey and Post use binary search; without one they keep append order. Moving
 * the cursor or searching while a record is being edited posts that record first, so those calls
 * can throw the errors of Post.
 */
#include "platform/dataset/Dataset.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

#include "platform/codepage/NoCase.h"
#include "platform/dataset/DatasetValues.h"

namespace tessavo::platform {

// ---------------------------------------------------------------- helpers

namespace {

// Strips spaces and tabs only, not line breaks. The result is a view into the caller's text, so
// that text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void Fail(DatasetErrc code, const std::string& message) { throw DatasetError(code, message); }

// Three-way comparison shared by sorting, key lookup and Locate, so they all agree on order and
// equality. The sign of the result is what counts.
int CompareValues(const FieldValue& a, const FieldValue& b) {
    // Null first; values of one field always hold the same alternative.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    // The case numbers follow the order of the alternatives in FieldValue: null, int32, string,
    // bool, double. Reordering the variant would make std::get throw here, and ValueText depends
    // on the same order.
    switch (a.index()) {
    case 0: return 0;
    case 1: {
        const auto x = std::get<std::int32_t>(a), y = std::get<std::int32_t>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: return CompareCp1250NoCase(std::get<std::string>(a), std::get<std::string>(b));
    case 3: return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
    default: {
        const auto x = std::get<double>(a), y = std::get<double>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// Renders a value for error messages only; text is quoted so that an empty or blank string remains
// visible.
std::string ValueText(const FieldValue& v) {
    switch (v.index()) {
    case 0: return "(null)";
    case 1: return std::to_string(std::get<std::int32_t>(v));
    case 2: return "\"" + std::get<std::string>(v) + "\"";
    case 3: return std::get<bool>(v) ? "True" : "False";
    default: return detail::FormatDouble(std::get<double>(v));
    }
}

}  // namespace

const char* FieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Integer: return "Integer";
    case FieldType::String: return "String";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

namespace detail {

// Accepts a decimal number only when it uses up the whole text: "-12" parses, while "12x", "+5",
// "" and out-of-range numbers give nullopt. Surrounding blanks are refused too, so callers trim
// first.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> ParseDouble(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    double v = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars also reads "inf" and "nan", so finiteness is tested separately. As in ParseInt32,
    // trailing characters make the text invalid.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// to_chars without a precision gives the shortest text that reads back as the same double, with a
// point as separator whatever the locale, so ParseDouble can restore the value.
std::string FormatDouble(double v) {
    std::array<char, 64> buf{};
    const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    if (ec != std::errc()) return "0";
    return std::string(buf.data(), end);
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, rounds to 12346 and
// returns 1.2346. Gives nullopt for values that are not finite or are beyond the limit.
std::optional<double> ToCurrency(double v) {
    // A 64-bit count of ten-thousandths reaches about 9.22e14 units.
    if (!std::isfinite(v) || std::fabs(v) > 922337203685477.0) return std::nullopt;
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no negative zero
}

// Names start with an ASCII letter or underscore; digits, dots and hyphens may follow. "a.b-1"
// passes and "1a" does not. The ranges are spelled out so that the locale has no influence.
bool IsValidFieldName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!alpha(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return alpha(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// Turns a value into the alternative stored for the given field type, or throws. Both writes and
// searches go through it, so a search value has the same representation as the stored cells. The
// dataset and field names serve only for messages.
FieldValue Convert(const FieldValue& value, FieldType type, int size, std::string_view dataset,
                   std::string_view field) {
    // Null is valid for every type and passes unchanged; key fields are checked for null later,
    // when the record is posted.
    if (std::holds_alternative<std::monostate>(value)) return value;
    auto what = [&] { return std::string(dataset) + "." + std::string(field); };
    // Never returns, but is declared to yield a FieldValue so that each branch can write "return
    // cannot(...)".
    auto cannot = [&](const char* why) -> FieldValue {
        Fail(DatasetErrc::Conversion, what() + ": " + ValueText(value) + " " + why + " " +
                                          FieldTypeName(type) + " value");
    };
    switch (type) {
    case FieldType::Integer:
        if (auto p = std::get_if<std::int32_t>(&value)) return *p;
        if (auto p = std::get_if<double>(&value)) {
            // Rounds before the range test, halves away from zero: 2.5 gives 3 and 2147483647.4
            // still fits, while 2147483647.5 rounds to 2147483648 and is refused. The test must
            // precede the cast, since casting an out-of-range double is undefined.
            const double r = std::round(*p);
            if (std::isfinite(r) && r >= -2147483648.0 && r <= 2147483647.0)
                return static_cast<std::int32_t>(r);
            return cannot("is out of range for an");
        }
        if (auto p = std::get_if<std::string>(&value)) {
            if (auto v = ParseInt32(Trim(*p))) return *v;
            return cannot("is not an");
        }
        return cannot("does not convert to an");
    case FieldType::String: {
        std::string s;
        if (auto p = std::get_if<std::string>(&value)) s = *p;
        else if (auto p = std::get_if<std::int32_t>(&value)) s = std::to_string(*p);
        else if (auto p = std::get_if<double>(&value)) s = FormatDouble(*p);
        else s = std::get<bool>(value) ? "True" : "False";
        // A size of 0 means no limit, which reads and searches use. Text that is too long is an
        // error and is not cut. The length counts chars of the std::string.
        if (size > 0 && s.size() > static_cast<std::size_t>(size))
            Fail(DatasetErrc::StringTooLong, what() + ": text of " + std::to_string(s.size()) +
                                                 " characters is longer than the field's " +
                                                 std::to_string(size));
        return s;
    }
    case FieldType::Boolean:
        if (auto p = std::get_if<bool>(&value)) return *p;
        if (auto p = std::get_if<std::string>(&value)) {
            // Only the first character after trimming decides, in either case, so "True", "yes"
            // and "t" are all true. Blank text becomes null rather than false; digits such as "1"
            // are refused, as are numeric values.
            const std::string_view t = Trim(*p);
            if (t.empty()) return FieldValue();
            switch (t.front()) {
            case 'T': case 't': case 'Y': case 'y': return true;
            case 'F': case 'f': case 'N': case 'n': return false;
            default: return cannot("is not a");
            }
        }
        return cannot("does not convert to a");
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        if (auto p = std::get_if<double>(&value)) d = *p;
        else if (auto p = std::get_if<std::int32_t>(&value)) d = *p;
        else if (auto p = std::get_if<std::string>(&value)) {
            auto v = ParseDouble(Trim(*p));
            if (!v) return cannot("is not a");
            d = *v;
        } else {
            return cannot("does not convert to a");
        }
        // Keeps NaN and infinity out of the cells. CompareValues would find NaN equal to every
        // number, which would break the sorted order.
        if (!std::isfinite(d)) return cannot("is not a finite");
        // Currency shares the double alternative with Float and differs only in the rounding and
        // range check that follow.
        if (type == FieldType::Float) return d;
        if (auto c = ToCurrency(d)) return *c;
        return cannot("is out of range for a");
    }
    }
    return cannot("does not convert to a");
}

}  // namespace detail

// ---------------------------------------------------------------- Field

const FieldDef& Field::Def() const {
    // A handle holds just the dataset and a position, so the position is checked on each use;
    // ClearFields may have removed the field since.
    if (index_ < 0 || index_ >= ds_->FieldCount())
        Fail(DatasetErrc::FieldNotFound, ds_->name_ + ": a field handle outlived its field");
    return ds_->fields_[static_cast<std::size_t>(index_)];
}

// Checks the handle before the cell is read. The result refers into the row, the edit buffer or a
// shared null, so it should not be held across calls that change the dataset.
const FieldValue& Field::Value() const {
    (void)Def();
    return ds_->CellForRead(index_);
}

bool Field::IsNull() const { return std::holds_alternative<std::monostate>(Value()); }

// Returns a stored integer directly and converts anything else, so a Float cell of 2.5 reads as 3
// and unparsable text throws. Null reads as 0; use IsNull to tell the two apart. The other As
// methods treat null the same way, with their own empty value.
std::int32_t Field::AsInteger() const {
    if (const auto* p = std::get_if<std::int32_t>(&Value())) return *p;
    const FieldValue v = detail::Convert(Value(), FieldType::Integer, 0, ds_->name_, FieldName());
    return std::holds_alternative<std::monostate>(v) ? 0 : std::get<std::int32_t>(v);
}

std::string Field::AsString() const {
    if (const auto* p = std::get_if<std::string>(&Value())) return *p;
    // Size 0 lifts the length limit, as reading never needs to enforce it.
    const FieldValue v = detail::Convert(Value(), FieldType::String, 0, ds_->name_, FieldName());
    return std::holds_alternative<std::monostate>(v) ? std::string() : std::get<std::string>(v);
}

double Field::AsFloat() const {
    if (const auto* p = std::get_if<double>(&Value())) return *p;
    const FieldValue v = detail::Convert(Value(), FieldType::Float, 0, ds_->name_, FieldName());
    return std::holds_alternative<std::monostate>(v) ? 0.0 : std::get<double>(v);
}

bool Field::AsBoolean() const {
    const FieldValue v = detail::Convert(Value(), FieldType::Boolean, 0, ds_->name_, FieldName());
    return std::holds_alternative<std::monostate>(v) ? false : std::get<bool>(v);
}

void Field::SetValue(const FieldValue& value) {
    (void)Def();
    ds_->SetCell(index_, value);
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(std::string name) : name_(std::move(name)) {}

// Guards operations that need an open dataset. The state matters, not the row count: an open
// dataset may be empty.
void Dataset::RequireActive() const {
    if (state_ == State::Inactive) Fail(DatasetErrc::NotActive, name_ + ": the dataset is not open");
}

// Validates the definition and returns a handle to the new last position. Names are compared
// without regard to ASCII case, so "Name" and "NAME" clash.
Field Dataset::AddField(FieldDef def) {
    if (Active()) Fail(DatasetErrc::StructureLocked, name_ + ": fields cannot change while the dataset is open");
    if (!detail::IsValidFieldName(def.name))
        Fail(DatasetErrc::BadFieldDef, name_ + ": invalid field name \"" + def.name + "\"");
    if (FieldIndex(def.name) >= 0)
        Fail(DatasetErrc::BadFieldDef, name_ + ": field " + def.name + " is defined twice");
    if (static_cast<int>(fields_.size()) >= kMaxFields)
        Fail(DatasetErrc::TooLarge, name_ + ": too many fields");
    if (def.type == FieldType::String) {
        // A text field given no size gets 20; the other types always store 0, as size has no
        // meaning for them.
        if (def.size == 0) def.size = 20;
        if (def.size < 1 || def.size > kMaxStringSize)
            Fail(DatasetErrc::BadFieldDef,
                 name_ + ": field " + def.name + " has an invalid size " + std::to_string(def.size));
    } else {
        def.size = 0;
    }
    fields_.push_back(std::move(def));
    return Field(this, static_cast<int>(fields_.size()) - 1);
}

Field Dataset::AddField(std::string name, FieldType type, int size, std::string componentName) {
    return AddField(FieldDef{std::move(name), type, size, std::move(componentName)});
}

void Dataset::ClearFields() {
    if (Active()) Fail(DatasetErrc::StructureLocked, name_ + ": fields cannot change while the dataset is open");
    fields_.clear();
}

// Turns the index's field names into positions, in index order: names B, A over fields A, B, C
// give 1, 0. That order is the sort priority. No index names gives an empty list, which means no
// key.
std::vector<int> Dataset::ResolveIndex(const std::vector<FieldDef>& fields) const {
    std::vector<int> out;
    for (const auto& n : indexFieldNames_) {
        int found = -1;
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (EqualsAsciiNoCase(fields[i].name, n)) found = static_cast<int>(i);
        if (found < 0)
            Fail(DatasetErrc::MissingKeyField, name_ + ": the key index " + indexName_ + " names field " + n +
                                                   ", which the dataset does not have");
        out.push_back(found);
    }
    return out;
}

// Replaces the key index. On a closed dataset only the names are stored, and CreateDataSet
// resolves them; on an open one the rows are checked and sorted at once and the cursor goes to the
// first record.
void Dataset::SetKeyIndex(std::string indexName, std::vector<std::string> fieldNames) {
    if (fieldNames.empty()) Fail(DatasetErrc::BadFieldDef, name_ + ": a key index needs at least one field");
    if (state_ == State::Edit || state_ == State::Insert)
        Fail(DatasetErrc::StructureLocked, name_ + ": the index cannot change while a record is edited");
    // All work happens on a copy that replaces this object at the end. A missing field, null key
    // or duplicate therefore throws with the old index, row order and cursor intact.
    Dataset trial(*this);
    trial.indexName_ = std::move(indexName);
    trial.indexFieldNames_ = std::move(fieldNames);
    if (Active()) {
        trial.keyFields_ = trial.ResolveIndex(trial.fields_);
        trial.SortAndCheckUnique(trial.rows_, trial.keyFields_);
        trial.cursor_ = 0;
    }
    *this = std::move(trial);
}

void Dataset::CreateDataSet() {
    if (fields_.empty()) Fail(DatasetErrc::BadFieldDef, name_ + ": a dataset needs at least one field");
    // Resolved before anything is cleared, so a missing key field leaves the dataset as it was.
    keyFields_ = ResolveIndex(fields_);
    rows_.clear();
    buffer_.clear();
    cursor_ = 0;
    state_ = State::Browse;
}

// Drops the rows and any unposted edit, but keeps the field definitions and index names, so
// CreateDataSet can open the same structure again.
void Dataset::Close() {
    rows_.clear();
    buffer_.clear();
    keyFields_.clear();
    cursor_ = 0;
    state_ = State::Inactive;
}

// Unlike Close, stays open with the key index in force. A pending edit is discarded, not posted.
void Dataset::EmptyDataSet() {
    RequireActive();
    rows_.clear();
    buffer_.clear();
    cursor_ = 0;
    state_ = State::Browse;
}

// ---- walking

bool Dataset::First() {
    RequireActive();
    // Must run before the cursor is set, because posting moves the cursor to the posted record. If
    // Post throws, the cursor does not move and the record stays in editing.
    CheckBrowseMode();
    cursor_ = 0;
    return !rows_.empty();
}

bool Dataset::Next() {
    RequireActive();
    CheckBrowseMode();
    // The cursor may go one past the last row, which is the Eof position, but no further.
    if (cursor_ < rows_.size()) ++cursor_;
    return cursor_ < rows_.size();
}

bool Dataset::Prior() {
    RequireActive();
    CheckBrowseMode();
    if (rows_.empty()) return false;
    if (cursor_ == 0) return false;  // stays on the first record
    // From Eof this lands on the last record, since the cursor equals the row count there: with 3
    // rows it goes from 3 to 2.
    --cursor_;
    return true;
}

bool Dataset::Last() {
    RequireActive();
    CheckBrowseMode();
    cursor_ = rows_.empty() ? 0 : rows_.size() - 1;
    return !rows_.empty();
}

bool Dataset::Eof() const { return cursor_ >= rows_.size(); }

// Counts from 1; 0 means there is no current record.
std::size_t Dataset::RecNo() const { return Eof() ? 0 : cursor_ + 1; }

// ---- fields

int Dataset::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (EqualsAsciiNoCase(fields_[i].name, name)) return static_cast<int>(i);
    return -1;
}

Field Dataset::FieldByName(std::string_view name) const {
    const int i = FieldIndex(name);
    if (i < 0) Fail(DatasetErrc::FieldNotFound, name_ + ": field " + std::string(name) + " not found");
    return Field(this, i);
}

std::optional<Field> Dataset::FindField(std::string_view name) const {
    const int i = FieldIndex(name);
    if (i < 0) return std::nullopt;
    return Field(this, i);
}

Field Dataset::FieldByIndex(int index) const {
    if (index < 0 || index >= FieldCount())
        Fail(DatasetErrc::FieldNotFound, name_ + ": no field number " + std::to_string(index));
    return Field(this, index);
}

const FieldValue& Dataset::CellForRead(int field) const {
    static const FieldValue kNull;
    RequireActive();
    const auto f = static_cast<std::size_t>(field);
    // While a record is edited, reads see the unposted buffer, so a value just set reads back in
    // its converted form.
    if (state_ == State::Edit || state_ == State::Insert) return buffer_.at(f);
    if (cursor_ < rows_.size()) return rows_[cursor_].at(f);
    return kNull;
}

void Dataset::SetCell(int field, const FieldValue& value) {
    RequireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        Fail(DatasetErrc::NotEditing, name_ + ": a field is set outside Append or Edit");
    const FieldDef& def = fields_.at(static_cast<std::size_t>(field));
    // Convert runs before the assignment, so a rejected value leaves the buffer's old one in
    // place.
    buffer_.at(static_cast<std::size_t>(field)) = detail::Convert(value, def.type, def.size, name_, def.name);
}

// ---- key index

int Dataset::CompareKeys(const Row& a, const Row& b) const {
    for (int k : keyFields_) {
        const int c = CompareValues(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)]);
        if (c != 0) return c;
    }
    return 0;
}

// Finds the first row whose key is not below the given one, which is also where a record with that
// key belongs. Needs rows_ sorted by keyFields_. With keys 10, 20, 30, key 20 gives position 1 and
// found; key 25 gives 2 and not found.
std::size_t Dataset::KeyPosition(const Row& row, bool& found) const {
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                                     [this](const Row& a, const Row& b) { return CompareKeys(a, b) < 0; });
    found = it != rows_.end() && CompareKeys(*it, row) == 0;
    return static_cast<std::size_t>(it - rows_.begin());
}

std::string Dataset::KeyText(const Row& row) const {
    std::string s;
    for (int k : keyFields_) {
        if (!s.empty()) s += ", ";
        s += ValueText(row[static_cast<std::size_t>(k)]);
    }
    return s;
}

void Dataset::CheckKeyNotNull(const Row& row) const {
    for (int k : keyFields_)
        if (std::holds_alternative<std::monostate>(row[static_cast<std::size_t>(k)]))
            Fail(DatasetErrc::NullKey, name_ + ": key field " + fields_[static_cast<std::size_t>(k)].name +
                                           " has no value");
}

// Sorts the given rows by key and throws on a null or repeated key. The rows are moved only after
// every check has passed, so a failure leaves them in their original order. Row numbers in
// messages count from 1.
void Dataset::SortAndCheckUnique(std::vector<Row>& rows, const std::vector<int>& keyFields) const {
    if (keyFields.empty()) return;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int k : keyFields)
            if (std::holds_alternative<std::monostate>(rows[r][static_cast<std::size_t>(k)]))
                Fail(DatasetErrc::NullKey, name_ + ": row " + std::to_string(r + 1) + ": key field " +
                                               fields_[static_cast<std::size_t>(k)].name + " has no value");
    // Sort positions, not rows, so a duplicate can name both original rows.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto cmp = [&](std::size_t a, std::size_t b) {
        for (int k : keyFields) {
            const int c = CompareValues(rows[a][static_cast<std::size_t>(k)], rows[b][static_cast<std::size_t>(k)]);
            if (c != 0) return c;
        }
        return 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cmp(a, b) < 0; });
    // After sorting, equal keys are neighbours, so comparing adjacent pairs is enough. Keys 5, 2,
    // 5 give the order 1, 0, 2; positions 0 and 2 match and are reported as rows 1 and 3.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (cmp(order[i - 1], order[i]) == 0) {
            const std::size_t a = std::min(order[i - 1], order[i]), b = std::max(order[i - 1], order[i]);
            std::string key;
            for (int k : keyFields) {
                if (!key.empty()) key += ", ";
                key += ValueText(rows[b][static_cast<std::size_t>(k)]);
            }
            Fail(DatasetErrc::DuplicateKey, name_ + ": rows " + std::to_string(a + 1) + " and " +
                                                std::to_string(b + 1) + " have the same key " + key);
        }
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    // Empties the source rows, so nothing may call cmp from here on.
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

// ---- searching

bool Dataset::FindKey(const std::vector<FieldValue>& key) {
    RequireActive();
    if (keyFields_.empty()) Fail(DatasetErrc::NoIndex, name_ + ": FindKey without a key index");
    CheckBrowseMode();
    if (key.empty() || key.size() > keyFields_.size())
        Fail(DatasetErrc::NoIndex, name_ + ": FindKey with " + std::to_string(key.size()) + " values for an index of " +
                                       std::to_string(keyFields_.size()) + " fields");
    std::vector<FieldValue> want;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const FieldDef& def = fields_[static_cast<std::size_t>(keyFields_[i])];
        // Size 0 skips the length check, so search text longer than the field simply finds nothing
        // instead of throwing.
        want.push_back(detail::Convert(key[i], def.type, 0, name_, def.name));
    }
    auto cmp = [&](const Row& row) {
        for (std::size_t i = 0; i < want.size(); ++i) {
            const int c = CompareValues(row[static_cast<std::size_t>(keyFields_[i])], want[i]);
            if (c != 0) return c;
        }
        return 0;
    };
    // Works because the rows are sorted by this same comparison, so rows below the wanted key all
    // come first, for a prefix too.
    const auto it = std::partition_point(rows_.begin(), rows_.end(), [&](const Row& r) { return cmp(r) < 0; });
    if (it == rows_.end() || cmp(*it) != 0) return false;
    cursor_ = static_cast<std::size_t>(it - rows_.begin());
    return true;
}

// Scans from the first row, not from the cursor, and works on any field, indexed or not. Searching
// for null finds the first null cell. The cursor moves only on a match.
bool Dataset::Locate(std::string_view fieldName, const FieldValue& value, bool caseInsensitive) {
    RequireActive();
    CheckBrowseMode();
    const Field f = FieldByName(fieldName);
    const FieldValue want = detail::Convert(value, f.DataType(), 0, name_, f.FieldName());
    const auto col = static_cast<std::size_t>(f.Index());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const FieldValue& v = rows_[r][col];
        bool eq;
        // Text needs its own exact comparison because CompareValues uses the no-case one. All
        // other cases, including null against text, go through CompareValues.
        if (std::holds_alternative<std::string>(v) && std::holds_alternative<std::string>(want) && !caseInsensitive)
            eq = std::get<std::string>(v) == std::get<std::string>(want);
        else
            eq = CompareValues(v, want) == 0;
        if (eq) {
            cursor_ = r;
            return true;
        }
    }
    return false;
}

// ---- editing

void Dataset::Append() {
    RequireActive();
    CheckBrowseMode();
    buffer_.assign(fields_.size(), FieldValue());
    state_ = State::Insert;
}

void Dataset::Edit() {
    RequireActive();
    // A repeated Edit keeps the changes already in the buffer; copying the row again would lose
    // them.
    if (state_ == State::Edit) return;
    // During an Append this posts the new record, which becomes current, so that record is the one
    // then edited.
    CheckBrowseMode();
    if (cursor_ >= rows_.size()) Fail(DatasetErrc::NoRecord, name_ + ": Edit without a current record");
    // Works on a copy; the stored row is untouched until Post.
    buffer_ = rows_[cursor_];
    state_ = State::Edit;
}

void Dataset::CheckBrowseMode() {
    if (state_ == State::Edit || state_ == State::Insert) Post();
}

void Dataset::Cancel() {
    if (state_ == State::Edit || state_ == State::Insert) {
        buffer_.clear();
        state_ = State::Browse;
    }
}

// Stores the buffer and makes it the current record. The key and size checks run before the buffer
// is moved away, so when one fails the record is still being edited and can be corrected or
// cancelled.
void Dataset::Post() {
    RequireActive();
    if (state_ != State::Edit && state_ != State::Insert)
        Fail(DatasetErrc::NotEditing, name_ + ": Post outside Append or Edit");
    if (keyFields_.empty()) {
        if (state_ == State::Insert) {
            // Limits total cells, rows times fields. Dividing the limit avoids a product that
            // could overflow, and max guards against division by zero.
            if (rows_.size() + 1 > kMaxCells / std::max<std::size_t>(fields_.size(), 1))
                Fail(DatasetErrc::TooLarge, name_ + ": too many records");
            rows_.push_back(std::move(buffer_));
            cursor_ = rows_.size() - 1;
        } else {
            rows_[cursor_] = std::move(buffer_);
        }
        buffer_.clear();
        state_ = State::Browse;
        return;
    }
    CheckKeyNotNull(buffer_);
    bool found = false;
    std::size_t pos = KeyPosition(buffer_, found);
    // During Edit the old row is still in rows_, so a match at the cursor is the record itself
    // with its key unchanged. Any other match is a real duplicate.
    if (found && !(state_ == State::Edit && pos == cursor_))
        Fail(DatasetErrc::DuplicateKey, name_ + ": a record with the key " + KeyText(buffer_) + " exists already");
    if (state_ == State::Insert) {
        if (rows_.size() + 1 > kMaxCells / std::max<std::size_t>(fields_.size(), 1))
            Fail(DatasetErrc::TooLarge, name_ + ": too many records");
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(buffer_));
        cursor_ = pos;
    } else {
        // The old row must go before the position is worked out again, since removing it shifts
        // later rows. With keys 1, 3, 5, changing 1 to 4 first gives position 2; after the erase
        // the rows are 3, 5 and the right position is 1.
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        pos = KeyPosition(buffer_, found);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(buffer_));
        cursor_ = pos;
    }
    buffer_.clear();
    state_ = State::Browse;
}

void Dataset::Delete() {
    RequireActive();
    if (state_ == State::Insert) {  // the new record is not stored yet
        Cancel();
        return;
    }
    // Drops a pending edit without posting it; the stored row it came from is then deleted.
    Cancel();
    if (cursor_ >= rows_.size()) Fail(DatasetErrc::NoRecord, name_ + ": Delete without a current record");
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    // The cursor then points at the following record. If the last row was deleted it steps back to
    // the new last one; an emptied dataset is left at position 0, which is Eof.
    if (cursor_ >= rows_.size() && !rows_.empty()) cursor_ = rows_.size() - 1;
}

// Adds one record from values in field order. Fewer values than fields leave the remaining ones
// null; more is an error, raised before a pending edit is posted.
void Dataset::AppendRecord(const std::vector<FieldValue>& values) {
    RequireActive();
    if (values.size() > fields_.size())
        Fail(DatasetErrc::FieldNotFound, name_ + ": " + std::to_string(values.size()) + " values for " +
                                             std::to_string(fields_.size()) + " fields");
    // Stays outside the try block, so if posting an earlier pending record fails, that record
    // remains in editing rather than being cancelled by the handler below.
    CheckBrowseMode();
    Append();
    try {
        for (std::size_t i = 0; i < values.size(); ++i) SetCell(static_cast<int>(i), values[i]);
        Post();
    } catch (...) {
        // Discards the half-filled record so the dataset is back in browse state, then passes the
        // error on.
        Cancel();
        throw;
    }
}

}  // namespace tessavo::platform
