#pragma once
// Writes one element catalogue in both of its forms, a tag-format database
// and a dataset package, for tests and the sample catalogue. The program
// itself only reads them.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tessavo::testing {

struct CatalogueGroup {
    int Id = 0;
    int ParentId = 0;
    std::string Name;
};

struct CatalogueTexture {
    int Id = 0;
    std::string Name;
    std::string File;      // picture name without extension (".jpg" is added)
    int Width = 0;         // mm
    int Height = 0;
    std::string Category;  // empty: the reader's name rule decides
};

struct CatalogueElement {
    int Id = 0;
    int GroupId = 0;
    std::string Name;
    std::string Producer;
    float SizeX = 0, SizeY = 0, SizeZ = 0;
    float InsertionHeight = 0;
    int SyncCode = 0;
    int OrderKind = 0;        // 0..4
    std::string Model;        // model name without extension; the preview is Model + ".jpg"
    std::string SizeText;
    std::string Description;
    float Price = 0;
    bool Active = true;
    int CupboardType = -1;    // written only when 0 or more
    // Layer ("*" for every layer) with its texture ids, the first the default.
    std::vector<std::pair<std::string, std::vector<int>>> LayerTextures;
};

// Textures for an object that is not an element: "FLOOR", "WALLS", "WALLS0" ...
struct CatalogueLayerLink {
    std::string Layer;
    std::vector<int> TextureIds;
};

struct ElementCatalogue {
    std::vector<CatalogueGroup> Groups;
    std::vector<CatalogueTexture> Textures;
    std::vector<CatalogueElement> Elements;
    std::vector<CatalogueLayerLink> LayerLinks;

    // The tag-format text (tables GRUPY, ELEMENTY, TEKSTURY, WARSTWY_N).
    std::string TagFormatText() const;
    // The eight dataset files of a package: file name -> data packet.
    std::map<std::string, std::string> DatasetFiles() const;
    // A zip archive of those files.
    bool WritePackage(const std::filesystem::path& path) const;
};

}  // namespace tessavo::testing
