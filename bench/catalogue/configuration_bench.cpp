// Reads catalogue configuration pages of growing size into the catalogue
// list and prints the time per page and per item, to show that reading stays
// linear in the page's size (the look-ups are indexed).
// Usage: bench_catalogue_configuration [largest]   (default 160000 items)
//
// A page of n items: n / 8 catalogues, each with seven ETORDER items. Goal:
// the time per item of the largest page is at most 3 times that of a page of
// a tenth of its size; the last line gives the verdict and the exit status is
// 0 when the goal is met.
#include "catalogue/ListaBaz.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Page(int items) {
    const int catalogues = std::min(std::max(1, items / 8), kMaxCatalogues);
    const int perCatalogue = std::max(1, items / catalogues - 1);
    std::string page = "[MAIN]\r\nCOUNT=" + std::to_string(catalogues) + "\r\nDEFAULTACTIVE=1\r\n";
    for (int n = 1; n <= catalogues; ++n) {
        const std::string i = std::to_string(n);
        page += "[DB" + i + "]\r\nNAME=Catalogue " + i + "\r\nHOST=h" + i + ".example\r\nREMOTEPATH=/c" + i +
                "/\r\nFILENAME=e.db\r\nLOCALDIR=c" + i + "\r\nOFFLINE=0\r\n";
        page += "[ETORDER" + i + "]\r\n";
        for (int k = 1; k <= perCatalogue; ++k) page += "ITEM" + std::to_string(k) + "=Category " + std::to_string(k) + "\r\n";
    }
    return page;
}

double SecondsToRead(const std::string& page) {
    const auto start = std::chrono::steady_clock::now();
    const auto ini = tessavo::platform::IniFile::FromText(page);
    TListaBaz list;
    ReadCatalogueConfiguration(list, ini);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::max(100, std::atoi(argv[1])) : 160000;
    double small = 0, large = 0;
    for (int items : {largest / 10, largest / 4, largest}) {
        const std::string page = Page(items);
        const double s = SecondsToRead(page);
        std::printf("%7d items, %8zu bytes: %8.3f s, %6.2f us per item\n", items, page.size(), s, s * 1e6 / items);
        if (items == largest / 10) small = s / items;
        if (items == largest) large = s / items;
    }
    const bool met = large <= 3 * small;
    std::printf("per item, largest against a tenth: %.2f (goal at most 3): %s\n", large / small,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}
