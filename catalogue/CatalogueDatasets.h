#pragma once
// The catalogue data module: one in-memory dataset per table of a dataset
// package (elements, element groups, materials, element types, producers,
// material groups, colour schemes, layer-material pairs). A package is a zip
// archive with eight dataset files (XML data packets) at its root.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dataset/Dataset.h"

class TDataModule3 {
public:
    // Defines the fields and key indexes; every dataset is then open and empty.
    // Throws tessavo::platform::DatasetError when the definitions are refused.
    TDataModule3();
    TDataModule3(const TDataModule3&) = delete;
    TDataModule3& operator=(const TDataModule3&) = delete;

    void DefineCatalogueTables();
    // Unpacks the package into a private folder below the cache folder, loads
    // the eight datasets and removes the folder again, also when a load fails.
    // Throws DatasetError(FileOpen) for a dataset file the package lacks (the
    // datasets before it in LoadCatalogueTables' order are loaded by then)
    // and the engine's errors for a file it refuses.
    void LoadCatalogue(const std::filesystem::path& package);
    // Loads the eight datasets from the dataset files in folder.
    void LoadCatalogueTables(const std::filesystem::path& folder);

    tessavo::platform::Dataset ClientDataSetElementy{"ClientDataSetElementy"};
    tessavo::platform::Dataset ClientDataSetGrupyElementow{"ClientDataSetGrupyElementow"};
    tessavo::platform::Dataset ClientDataSetMaterialy{"ClientDataSetMaterialy"};
    tessavo::platform::Dataset ClientDataSetTypyElementow{"ClientDataSetTypyElementow"};
    tessavo::platform::Dataset ClientDataSetProducenci{"ClientDataSetProducenci"};
    tessavo::platform::Dataset ClientDataSetGrupyMaterialow{"ClientDataSetGrupyMaterialow"};
    tessavo::platform::Dataset ClientDataSetKolorystyki{"ClientDataSetKolorystyki"};
    tessavo::platform::Dataset ClientDataSetParyWarstwIMaterialow{"ClientDataSetParyWarstwIMaterialow"};
    tessavo::platform::Dataset ClientDataSetColorSheme{"ClientDataSetColorSheme"};  // no fields, unused

    // The dataset files of a package, in loading order, with their datasets.
    struct FileEntry {
        const char* FileName;
        tessavo::platform::Dataset TDataModule3::*Dataset;
    };
    static const FileEntry kFiles[8];
};

// The message shown, before the program ends, when the datasets cannot be defined.
inline constexpr const char* kDatasetEngineMissingMessage = "Sprawd\x9F dost\xEApno\x9C\xE6 Midas.dll w systemie!";

// The program's catalogue data module (null until start-up creates it).
extern TDataModule3* DataModule3;

// Creates the module; on failure null, with the reason in error.
std::unique_ptr<TDataModule3> CreateDataModule3(std::string* error = nullptr);
