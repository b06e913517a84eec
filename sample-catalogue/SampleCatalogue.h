#pragma once
// The sample catalogue: a complete catalogue server tree written into a
// folder, in the formats the program reads from its server.
//
//   config/<page>                         configuration page (INI): MAIN, DB1, DB2,
//                                         ETORDER1, ETORDER2, TILESDB
//   tiles/tiles.db                        tile database, tag format, gzip
//   tiles/pictures/*.jpg                  scrambled JPEG tile pictures
//   catalogues/sample/elements.db         element database, tag format, gzip (DB1)
//   catalogues/sample/elements.db3        the same catalogue as a dataset package (DB2)
//   catalogues/sample/3d/*.dwx            element models (odd ids gzip-compressed); *.xml
//                                         their layer-texture files
//   catalogues/sample/2d/*.jpg            plan symbols
//   catalogues/sample/preview/*.jpg       element previews; <group id>.zip per group;
//                                         scheme_<id>.jpg previews of the element colour schemes
//   catalogues/sample/kolory/*.jpg        textures and materials; kolory/preview/*.jpg
//   catalogues/sample/color_schemes/      room colour schemes: cs_matches.xml and cs_<id>.jpg
//                                         (materials named by synchronisation code "M-<id>",
//                                         which the dataset package's materials carry)
//   catalogues/sample/Cabinets/           place of the cupboard files (still to come)
//
// Both element databases share one server folder, so the models, previews and
// textures are written once. Every byte follows from fixed seeds: two runs
// give identical trees.
#include <filesystem>
#include <string>
#include <vector>

namespace tessavo::sample {

inline constexpr const char* kDefaultHost = "127.0.0.1:8000";
inline constexpr const char* kDefaultConfigPage = "config.php";
inline constexpr const char* kElementsRemotePath = "/catalogues/sample/";
inline constexpr const char* kElementsTagFile = "elements.db";
inline constexpr const char* kElementsPackageFile = "elements.db3";
inline constexpr const char* kTilesRemoteDataPath = "/tiles/";
inline constexpr const char* kTilesRemotePicturesPath = "/tiles/pictures/";
inline constexpr const char* kTilesFile = "tiles.db";

struct Options {
    // Server address as the configuration page names it (host[:port], no scheme).
    std::string host = kDefaultHost;
    std::string configPage = kDefaultConfigPage;
    // Worker threads for the pictures (the output does not depend on it).
    int threads = 4;
};

struct Summary {
    int producers = 0;
    int collections = 0;
    int tiles = 0;
    int elements = 0;
    int groups = 0;
    int textures = 0;
    int colourSchemes = 0;
    int files = 0;
    std::vector<std::string> notes;  // one line per part written, for the program's output
};

// Writes the whole tree below outDir (created when missing; files of an
// earlier run are overwritten). Throws std::runtime_error when a file cannot
// be written.
Summary WriteSampleCatalogue(const std::filesystem::path& outDir, const Options& options = {});

// The same tree as WriteSampleCatalogue gives, copied from one it wrote
// earlier (`written`, any options): every file but the configuration pages,
// then the configuration page of these options. Drawing the pictures takes
// seconds; copying them, a blink. Throws std::runtime_error as above, and
// when `written` holds no tree. The summary counts the files only.
Summary CopySampleCatalogue(const std::filesystem::path& written, const std::filesystem::path& outDir,
                            const Options& options = {});

}  // namespace tessavo::sample
