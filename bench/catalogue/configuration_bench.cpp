// Reads catalogue configuration pages of growing size into the catalogue
// list and prints the time per page and per item. The reader's work is linear
// in the page's size (every look-up is indexed); its time per item is not
// quite: the largest page's text and index tables (3.4 MB and more) outgrow
// the processor's caches that hold a small page's whole, so each look-up
// there waits longer for memory. The goal allows for that, and no more: a
// look-up that scanned (work growing as the square of the page) would cost
// ten times per item on a page ten times larger.
// Usage: bench_catalogue_configuration [largest [rounds]]
//        (default 160000 items, 7 rounds)
//
// A page grows in both ways: the largest has kMaxCatalogues catalogues (the
// most a page may have) and each of them largest / kMaxCatalogues ETORDER
// items; a smaller page has fewer catalogues and fewer items each, both by the
// square root of its share. Every page is one the reader takes whole: COUNT
// is the number of its catalogue sections, each catalogue with its name, host
// and a folder of its own. Each page is read several times in turns with the
// others, and the median of its rounds counts.
//
// Goal: the time per item of the largest page at most 3 times that of the
// page a tenth of its size (x30 of time for x10 of items, against x100 for
// work growing as the square). The last line gives the verdict, with the largest
// page's time; the exit status is 0 when the goal is met, 1 when it is
// missed, 2 when a page was not read whole.
#include "catalogue/ListaBaz.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kGoal = 3.0;

struct Shape {
    int catalogues;
    int perCatalogue;  // ETORDER items of each
    int Items() const { return catalogues * perCatalogue; }
};

// The page `share` (0..1] of the largest, grown in catalogues and in items each.
Shape ShapeOf(int largest, double share) {
    const double root = std::sqrt(share);
    const int catalogues = std::clamp(static_cast<int>(std::lround(kMaxCatalogues * root)), 1, kMaxCatalogues);
    const int perLargest = std::max(1, largest / kMaxCatalogues);
    const int perCatalogue = std::max(1, static_cast<int>(std::lround(perLargest * root)));
    return {catalogues, perCatalogue};
}

std::string Page(const Shape& shape) {
    std::string page = "[MAIN]\r\nCOUNT=" + std::to_string(shape.catalogues) + "\r\nDEFAULTACTIVE=1\r\n";
    for (int n = 1; n <= shape.catalogues; ++n) {
        const std::string i = std::to_string(n);
        page += "[DB" + i + "]\r\nNAME=Catalogue " + i + "\r\nHOST=h" + i + ".example\r\nREMOTEPATH=/c" + i +
                "/\r\nFILENAME=e.db\r\nLOCALDIR=c" + i + "\r\nOFFLINE=0\r\n";
        page += "[ETORDER" + i + "]\r\n";
        for (int k = 1; k <= shape.perCatalogue; ++k)
            page += "ITEM" + std::to_string(k) + "=Category " + std::to_string(k) + "\r\n";
    }
    return page;
}

// Seconds to read the page; -1 when the list did not take every catalogue.
double SecondsToRead(const std::string& page, int catalogues) {
    const auto start = std::chrono::steady_clock::now();
    const auto ini = tessavo::platform::IniFile::FromText(page);
    TListaBaz list;
    ReadCatalogueConfiguration(list, ini);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return list.Count() == catalogues ? s : -1.0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::max(kMaxCatalogues, std::atoi(argv[1])) : 160000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const double shares[] = {0.1, 0.25, 1.0};
    std::vector<Shape> shapes;
    std::vector<std::string> pages;
    for (double share : shares) {
        shapes.push_back(ShapeOf(largest, share));
        pages.push_back(Page(shapes.back()));
    }
    std::vector<std::vector<double>> times(pages.size());
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < pages.size(); ++k) {
            const std::size_t p = (k + static_cast<std::size_t>(r)) % pages.size();
            const double s = SecondsToRead(pages[p], shapes[p].catalogues);
            if (s < 0) {
                std::printf("verdict: could not measure: the page of %d catalogues was not read whole\n",
                            shapes[p].catalogues);
                return 2;
            }
            times[p].push_back(s);
        }
    std::printf("median of %d rounds\n", rounds);
    std::vector<double> perItem;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const double s = Median(times[p]);
        perItem.push_back(s / shapes[p].Items());
        std::printf("%4d catalogues x %3d items = %7d items, %8zu bytes: %8.4f s, %6.3f us per item\n",
                    shapes[p].catalogues, shapes[p].perCatalogue, shapes[p].Items(), pages[p].size(), s,
                    perItem.back() * 1e6);
    }
    const double ratio = perItem.back() / perItem.front();
    const bool met = ratio <= kGoal;
    std::printf("verdict: goal %s: the largest page (%d items) in %.4f s, per item %.2f times the page a tenth "
                "of its size (goal at most %.0f)\n",
                met ? "met" : "missed", shapes.back().Items(), Median(times.back()), ratio, kGoal);
    return met ? 0 : 1;
}
