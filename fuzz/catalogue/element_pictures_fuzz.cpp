// Pictures that are not tile pictures: element previews (JPEG, PNG, BMP by the
// first input byte) and plan symbols, loaded from the cache as the elements
// load them. Any bytes load or are refused; a preview fits its box and no
// picture passes the decoder's pixel limit.
#include "catalogue/Element.h"
#include "fuzz/support/fuzz_files.h"
#include "platform/image/Image.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kinds[] = {".jpg", ".png", ".bmp"};
    const fs::path root = tessavo::fuzz::FreshFolder("pictures");
    fs::create_directories(root / "2d");
    const fs::path preview = root / (std::string("p") + kinds[data[0] % 3]);
    tessavo::fuzz::Write(preview, data + 1, size - 1);
    tessavo::fuzz::Write(root / "2d" / "m.jpg", data + 1, size - 1);

    TElement e;
    e.GetBaseData()->SetFolderAndModelName(root, "m");
    e.PlanSymbolFailed = 1;  // the file is there; nothing is fetched
    if (e.LoadPreviewPicture(preview, 80, 80)) {
        const auto p = e.GetPreview();
        if (!p || p->width() > 80 || p->height() > 80 || p->width() < 1 || p->height() < 1) __builtin_trap();
    }
    if (e.LoadPlanSymbol()) {
        const auto s = e.GetPlanSymbol();
        if (!s || static_cast<std::int64_t>(s->width()) * s->height() > tessavo::image::kMaxDecodedPixels)
            __builtin_trap();
    }
    return 0;
}
