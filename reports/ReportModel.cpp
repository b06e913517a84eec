#include "reports/ReportModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/codepage/NoCase.h"
#include "platform/dataset/Dataset.h"
#include "reports/ReportFormats.h"

namespace tessavo::reports {

namespace {

bool SameText(std::string_view a, std::string_view b) { return tessavo::platform::CompareCp1250NoCase(a, b) == 0; }

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

void SortByCaption(std::vector<ReportRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ReportRow& a, const ReportRow& b) {
        return tessavo::platform::CompareCp1250NoCase(a.caption, b.caption) < 0;
    });
}

}  // namespace

std::optional<double> ReadSchemePrice(std::string_view text) {
    std::string s = Trim(text);
    if (s.empty()) return std::nullopt;
    std::replace(s.begin(), s.end(), ',', '.');
    // Only a plain decimal number: no exponent, hex, inf or nan.
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits = true;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    // from_chars ignores the locale and takes no "+".
    const char* first = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto r = std::from_chars(first, s.data() + s.size(), value);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatEnteredPrice(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text) + " PLN";
}

std::string EnteredElementTotalText(const ReportModel& model) {
    double total = 0.0;
    for (const ReportRow& r : model.elementRows) total += r.unitPrice * r.count;
    return total > 0.0 ? FormatEnteredPrice(total) : std::string();
}

bool ApplyEnteredPrice(ReportModel& model, std::size_t row, double price) {
    if (row >= model.elementRows.size() || !(price > 0.0) || !std::isfinite(price)) return false;
    ReportRow& r = model.elementRows[row];
    r.unitPrice = price;
    r.cells[2] = FormatEnteredPrice(price);
    r.cells[3] = FormatEnteredPrice(r.count * price);
    return true;
}

void ReportBuilder::AddElement(std::string group, std::string name, std::optional<double> price, void* baseData) {
    const double p = price.value_or(0.0);
    for (auto& e : elements_) {
        if (!SameText(e.row.cells[0], name) || !SameText(e.row.caption, group)) continue;
        ++e.count;
        e.row.count = e.count;
        e.row.cells[1] = std::to_string(e.count);
        if (!price) {
            e.row.cells[2] = std::string(kUnreadablePriceText);
        } else if (p != 0.0) {
            e.row.unitPrice = p;
            e.row.cells[3] = FormatMoney(e.count * p);
            elementsTotal_ += p;
        }
        return;
    }
    ElementRow e;
    e.count = 1;
    e.row.count = 1;
    e.row.unitPrice = p;
    e.row.caption = std::move(group);
    e.row.data = baseData;
    e.row.cells[0] = std::move(name);
    e.row.cells[1] = std::to_string(e.count);
    if (!price) {
        e.row.cells[2] = std::string(kUnreadablePriceText);
    } else if (p != 0.0) {
        e.row.cells[2] = FormatMoney(p);
        e.row.cells[3] = FormatMoney(p);
        elementsTotal_ += p;
    }
    elements_.push_back(std::move(e));
}

void ReportBuilder::AddTile(std::string manufacturer, std::string name, double price, bool soldByPieces,
                            double pieces, double area, const std::string& piecesWord, void* tile) {
    ReportRow row;
    row.caption = std::move(manufacturer);
    row.data = tile;
    row.cells[0] = std::move(name);
    row.cells[1] = FormatMoney(price);
    double value = 0.0;
    if (soldByPieces) {
        row.cells[2] = FormatQuantity(pieces) + " " + piecesWord;
        value = price * pieces;
    } else {
        row.cells[2] = FormatQuantity(area) + " m2";
        value = price * area;
    }
    row.cells[3] = FormatMoney(value);
    tilesTotal_ += value;
    tiles_.push_back(std::move(row));
}

void ReportBuilder::AddTexture(std::string kind, std::string name, double area) {
    ReportRow row;
    row.caption = std::move(kind);
    row.cells[0] = std::move(name);
    row.cells[2] = FormatQuantity(area) + " m2";
    tiles_.push_back(std::move(row));
}

ReportModel ReportBuilder::Finish() const {
    ReportModel model;
    for (const auto& e : elements_) model.elementRows.push_back(e.row);
    model.tileRows = tiles_;
    SortByCaption(model.elementRows);
    SortByCaption(model.tileRows);
    if (elementsTotal_ > 0.0) model.elementTotalText = FormatMoney(elementsTotal_);
    if (tilesTotal_ > 0.0) model.tileTotalText = FormatMoney(tilesTotal_);
    return model;
}

}  // namespace tessavo::reports
