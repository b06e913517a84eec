/*
 * Builds the catalogue's in-memory tables and fills them from a package of binary files.
 * Constructing a TDataModule3 defines the columns and key of eight datasets; loading is a
 * separate, later step. LoadCatalogue unpacks the package into a temporary folder, then passes
 * that folder to LoadCatalogueTables, which can also be called directly on a folder already
 * unpacked. Both report a missing file by throwing DatasetError, while CreateDataModule3 turns a
 * failed construction into a null result and a message.
 */
#include "catalogue/CatalogueDatasets.h"

#include "catalogue/Element.h"
#include "geometry/GlobalClasses/UtilFunctions.h"
#include "platform/trace/Trace.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using tessavo::platform::Dataset;
using tessavo::platform::DatasetErrc;
using tessavo::platform::DatasetError;
using tessavo::platform::FieldType;

// Starts null, and CreateDataModule3 does not set it: that function hands the new module to its
// caller instead.
TDataModule3* DataModule3 = nullptr;

// Pairs each file name with a pointer to a dataset member, so one static table serves every
// instance and is bound to an object with this->*. Row order is load order. The bound of 8 must
// grow with the rows; with fewer rows than the bound, the tail would hold null names and null
// member pointers that LoadCatalogueTables would still walk through.
const TDataModule3::FileEntry TDataModule3::kFiles[8] = {
    {"Elementy.bin", &TDataModule3::ClientDataSetElementy},
    {"GrupyElementow.bin", &TDataModule3::ClientDataSetGrupyElementow},
    {"TypyElementow.bin", &TDataModule3::ClientDataSetTypyElementow},
    {"Materialy.bin", &TDataModule3::ClientDataSetMaterialy},
    {"GrupyMaterialow.bin", &TDataModule3::ClientDataSetGrupyMaterialow},
    {"Producenci.bin", &TDataModule3::ClientDataSetProducenci},
    {"Kolorystyki.bin", &TDataModule3::ClientDataSetKolorystyki},
    {"WarstwyMaterialy.bin", &TDataModule3::ClientDataSetParyWarstwIMaterialow},
};

namespace {

void trace(const char* line)
{
    tessavo::platform::Trace("datasets", line);
}

// One column of a table. The size is nonzero for String columns and 0 for the other types used
// below.
struct FieldSpec {
    const char* name;
    FieldType type;
    int size;
    const char* component;
};

// Closes the dataset and drops its old fields before adding new ones, so a second call does not
// pile columns onto the first layout. Fields and key must be in place before CreateDataSet. The
// key string serves both as the index name and as its single column, so it has to match one of the
// names in fields, as "ELEMENT_ID" does for ClientDataSetElementy.
void define(Dataset& ds, std::initializer_list<FieldSpec> fields, const char* key)
{
    ds.Close();
    ds.ClearFields();
    for (const FieldSpec& f : fields)
        ds.AddField(f.name, f.type, f.size, f.component);
    ds.SetKeyIndex(key, {key});
    ds.CreateDataSet();
}

constexpr FieldType I = FieldType::Integer;
constexpr FieldType S = FieldType::String;
constexpr FieldType B = FieldType::Boolean;
constexpr FieldType F = FieldType::Float;
constexpr FieldType C = FieldType::Currency;

// A private folder for the unpacked package, removed with its content.
class WorkFolder {
public:
    WorkFolder()
    {
        fs::path base = GetTempDirectoryPath();
        std::error_code ec;
        if (base.empty())
            base = fs::temp_directory_path(ec);
        std::string pattern = (base / "package-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs a writable,
        // null-terminated copy; "/tmp/package-XXXXXX" might become "/tmp/package-a1B2c3". If it
        // fails, path_ stays empty, and that is the sign of failure callers test for.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()))
            path_ = buffer.data();
    }
    ~WorkFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    // A copy would own the same folder, and whichever object died first would delete it under the
    // other.
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

TDataModule3::TDataModule3()
{
    trace("TDataModule3::TDataModule3");
    DefineCatalogueTables();
    // Reached only when every table was defined; an exception in between leaves the opening trace
    // line without its END.
    trace("TDataModule3::TDataModule3 END");
}

void TDataModule3::DefineCatalogueTables()
{
    define(ClientDataSetElementy,
           {{"ELEMENT_ID", I, 0, "ELEMENT_ID_CDS"},
            {"NAZWA", S, 40, "NAZWA_CDS"},
            {"AKTYWNY", B, 0, "AKTYWNY_CDS"},
            {"OPIS", S, 480, "OPIS_CDS"},
            {"OPIS_KOLORU", S, 480, "OPIS_KOLORU_CDS"},
            {"PRODUCENT_ID", I, 0, "PRODUCENT_ID_CDS"},
            {"KOD_PRODUCENTA", S, 40, "KOD_PRODUCENTA_CDS"},
            {"GRUPA_ID", I, 0, "GRUPA_ID_CDS"},
            {"TYP_ID", I, 0, "TYP_ID_CDS"},
            {"PLIK_DWX", S, 64, "PLIK_DWX_CDS"},
            {"PLIK_PODGLADU", S, 64, "PLIK_PODGLADU_CDS"},
            {"WSTAWIALNY", B, 0, "WSTAWIALNY_CDS"},
            {"KOD_WSTAWIENIA", S, 12, "KOD_WSTAWIENIA_CDS"},
            {"WYSOKOSC_WSTAWIANIA", F, 0, "WYSOKOSC_WSTAWIANIA_CDS"},
            {"ROZMIAR_X", F, 0, "ROZMIAR_X_CDS"},
            {"ROZMIAR_Y", F, 0, "ROZMIAR_Y_CDS"},
            {"ROZMIAR_Z", F, 0, "ROZMIAR_Z_CDS"},
            {"ROZMIAR", S, 24, "ROZMIAR_CDS"},
            {"KOLORYSTYKI", S, 1024, "KOLORYSTYKI_CDS"},
            {"CENA", F, 0, "CENA_ELEMENTU_CDS"},
            {"VAT", F, 0, "VAT_CDS"},
            {"KOD_SYNCHRONIZACJI", S, 20, "KOD_SYNCHRONIZACJI_CDS"}},
           "ELEMENT_ID");
    // CENA is Currency here but Float in ClientDataSetElementy, so code handling both prices meets
    // two field types.
    define(ClientDataSetKolorystyki,
           {{"KOLORYSTYKA_ID", I, 0, "KOLORYSTYKA_ID_CDS"},
            {"NAZWA", S, 40, "NAZWA_KOLORYSTYKI_CDS"},
            {"OPIS", S, 240, "OPIS_KOLORYSTYKI_CDS"},
            {"CENA", C, 0, "CENA_KOLORYSTYKI_CDS"},
            {"PARY_WARSTW_I_MATERIALOW", S, 1024, "PARY_WARSTW_I_MATERIALOW_CDS"}},
           "KOLORYSTYKA_ID");
    // MATERIALY_ID is a String of size 8192, not an Integer like the key columns.
    define(ClientDataSetParyWarstwIMaterialow,
           {{"PARY_WARSTW_I_MATERIALOW_ID", I, 0, "PARY_WARSTW_I_MATERIALOW_ID_CDS"},
            {"WARSTWY", S, 1024, "WARSTWY_CDS"},
            {"MATERIALY_ID", S, 8192, "MATERIALY_ID_CDS"}},
           "PARY_WARSTW_I_MATERIALOW_ID");
    // Component names differ even where column names repeat: NAZWA is GRUPA_NAZWA_CDS here and
    // NAZWA_CDS in ClientDataSetElementy. Keep them distinct when adding columns.
    define(ClientDataSetGrupyElementow,
           {{"GRUPA_ID", I, 0, "GRUPA_GRUPA_ID_CDS"},
            {"NAZWA", S, 40, "GRUPA_NAZWA_CDS"},
            {"RODZIC_ID", I, 0, "RODZIC_CDS"}},
           "GRUPA_ID");
    define(ClientDataSetTypyElementow,
           {{"TYPY_ELEMENTOW_ID", I, 0, "TYPY_ELEMENTOW_ID_CDS"}, {"NAZWA", S, 40, "TYP_NAZWA_CDS"}},
           "TYPY_ELEMENTOW_ID");
    define(ClientDataSetMaterialy,
           {{"MATERIAL_ID", I, 0, "MATERIAL_ID_CDS"},
            {"NAZWA", S, 40, "MATERIAL_NAZWA_CDS"},
            {"OPIS", S, 240, "MATERIAL_OPIS_CDS"},
            {"PRODUCENT_ID", I, 0, "MATERIAL_PRODUCENT_CDS"},
            {"KOD_PRODUCENTA", S, 40, "MATERIAL_KOD_PRODUCENTA_CDS"},
            {"GRUPA_MATERIALOW_ID", I, 0, "MATERIAL_GRUPA_CDS"},
            {"PLIK_TEKSTURY", S, 64, "PLIK_TEKSTURY_CDS"},
            {"PLIK_PODGLADU", S, 64, "PLIK_PODGLADU_TEKSTURY_CDS"},
            {"PLIK_BUMP", S, 64, "PLIK_BUMP_CDS"},
            {"PLIK_MASKI", S, 64, "PLIK_MASKI_CDS"},
            {"RGB_HEX", S, 12, "MATERIAL_RGB_CDS"},
            {"ROZMIAR_X", F, 0, "MATERIAL_ROZMIAR_X_CDS"},
            {"ROZMIAR_Y", F, 0, "MATERIAL_ROZMIAR_Y_CDS"},
            {"ALPHA", F, 0, "MATERIAL_ALPHA_CDS"},
            {"SPECULAR", F, 0, "MATERIAL_SPECULAR_CDS"},
            {"BUMP_STRENGHT", F, 0, "MATERIAL_BUMP_STRENGHT_CDS"},
            {"KOD_SYNCHRONIZACJI", S, 20, "MATERIAL_KOD_SYNCHRONIZACJI_CDS"}},
           "MATERIAL_ID");
    define(ClientDataSetGrupyMaterialow,
           {{"GRUPA_MATERIALOW_ID", I, 0, "GRUPA_MATERIALOW_ID_CDS"},
            {"NAZWA", S, 40, "GRUPA_NAZWA_MATERIALOW_CDS"},
            {"RODZIC_ID", I, 0, "RODZIC_MATERIALOW_CDS"}},
           "GRUPA_MATERIALOW_ID");
    define(ClientDataSetProducenci,
           {{"PRODUCENT_ID", I, 0, "PRODUCENCI_ID_CDS"},
            {"NAZWA", S, 64, "PRODUCENCI_NAZWA_CDS"},
            {"ULICA", S, 40, "PRODUCENCI_ULICA_CDS"},
            {"MIASTO", S, 40, "PRODUCENCI_MIASTO_CDS"},
            {"KOD_POCZTOWY", S, 12, "PRODUCENCI_KOD_POCZTOWY_CDS"},
            {"TELEFON", S, 24, "PRODUCENCI_TELEFON_CDS"},
            {"FAKS", S, 24, "PRODUCENCI_FAKS_CDS"},
            {"EMAIL", S, 64, "PRODUCENCI_EMAIL_CDS"},
            {"OSOBY_KONTAKTOWE", S, 120, "PRODUCENCI_OSOBY_KONTAKTOWE_CDS"},
            {"UWAGI", S, 240, "PRODUCENCI_UWAGI_CDS"}},
           "PRODUCENT_ID");
    // Covers the same eight datasets as kFiles; a new table needs adding in both places as well as
    // a define call above.
    for (Dataset* ds : {&ClientDataSetElementy, &ClientDataSetParyWarstwIMaterialow, &ClientDataSetKolorystyki,
                        &ClientDataSetGrupyElementow, &ClientDataSetTypyElementow, &ClientDataSetMaterialy,
                        &ClientDataSetGrupyMaterialow, &ClientDataSetProducenci})
        ds->SetLogChanges(false);
}

void TDataModule3::LoadCatalogue(const fs::path& package)
{
    // Lives until the function returns, so the unpacked files exist throughout loading and are
    // removed even when a load throws.
    WorkFolder work;
    if (work.path().empty())
        throw DatasetError(DatasetErrc::FileOpen, "no private folder for the catalogue package");
    // Entries are unpacked under their plain names only; an archive that
    // does not open unpacks nothing, and the loads below say what is missing.
    tessavo::elements::ExtractZipFlat(package, work.path());
    LoadCatalogueTables(work.path());
}

void TDataModule3::LoadCatalogueTables(const fs::path& folder)
{
    // Stops at the first missing file without undoing earlier loads: if "Materialy.bin" is absent,
    // the three datasets listed before it in kFiles are already loaded when the exception leaves.
    for (const FileEntry& entry : kFiles) {
        const fs::path file = folder / entry.FileName;
        // With an error_code, a failed lookup simply yields false, so an unreadable path is
        // reported the same way as an absent file.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            throw DatasetError(DatasetErrc::FileOpen, std::string("cannot open file ") + entry.FileName);
        (this->*entry.Dataset).LoadFromFile(file);
    }
}

// Returns null if construction throws a std::exception, copying its text to error when that
// pointer is given; on success error is left untouched. Exceptions of other types pass through.
std::unique_ptr<TDataModule3> CreateDataModule3(std::string* error)
{
    try {
        return std::make_unique<TDataModule3>();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
}
