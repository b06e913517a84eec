// Readers of a tag-format element database: the tables GRUPY, ELEMENTY,
// TEKSTURY and WARSTWY_N.
//
// ELEMENTY may carry an optional column "CupboardType": the element's role in
// the cupboard designer (0 base cupboard, 1 wall cupboard, ... as the designer
// numbers them). An element without it, or with a value that is not an
// integer, has no cupboard role (kNoCupboardType).
//
// TEKSTURY may carry an optional column "KOD_SYNCHRONIZACJI": the texture's
// code in the shop data, kept as text the way a package's material keeps it,
// so that the room colour schemes (which name textures by this code) also
// find their textures in a tag-format database. Without it the code is empty.
#include "catalogue/ElemBase.h"

#include "catalogue/ElemBaseRules.h"
#include "catalogue/Element.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/ObjectTextures.h"
#include "catalogue/TileTexture.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/NoCase.h"

namespace el = tessavo::elements;

TElement* TElemBase::NewElement() const
{
    auto* e = new TElement;
    e->DatabaseGuid = Guid;
    return e;
}

void TElemBase::FinishElement(TElement* element, const el::ElementRowValues& row)
{
    TElementDaneBazowe* b = element->GetBaseData();
    b->InsertionHeight = row.InsertionHeight;
    el::ApplyBelowFloor(b->InsertionHeight, b->BelowFloor);
    b->Description = el::JoinDescription(row.SizeText, row.Description);
    b->SetSize(row.SizeX, row.SizeY, row.SizeZ);
    b->SetFolderAndModelName(DataFolder, row.ModelName);
    b->SetPreviewName(row.PreviewName);
    b->DatabaseId = static_cast<int32_t>(DatabaseId);
    Elements->Add(element);
}

void TElemBase::ReadGroups(FlatTextParser& db)
{
    Groups.clear();
    if (!db.SelectTable("GRUPY"))
        return;
    db.SortRowsByColumn("PARENTID", true);
    for (int row = 0; row < db.RowCount(); ++row) {
        auto group = std::make_unique<TTreeStruct>();
        group->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        group->ParentId = el::ReadIntOr(db.FieldText("PARENTID", row), -1);
        Groups.emplace_back(el::Trim(db.FieldText("NAME", row)), std::move(group));
    }
    db.ClearSelection();
}

void TElemBase::ReadElements(FlatTextParser& db)
{
    if (!db.SelectTable("ELEMENTY"))
        return;
    db.SortRowsByColumn("NAME", false);
    const bool hasCupboardType = db.ColumnIndex("CupboardType") >= 0;
    for (int row = 0; row < db.RowCount(); ++row) {
        const std::string active = db.FieldText("active", row);
        if (tessavo::platform::EqualsAsciiNoCase(active, "FALSE"))
            continue;
        TElement* e = NewElement();
        TElementDaneBazowe* b = e->GetBaseData();
        b->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        b->GroupId = std::to_string(el::ReadIntOr(db.FieldText("PARENTID", row), -1));
        b->Name = db.FieldText("NAME", row);
        b->Producer = db.FieldText("PRODUCENT", row);
        b->SyncCode = std::to_string(el::ReadIntOr(db.FieldText("KOD_SYNCHRONIZACJI", row), 0));
        b->OrderKind = el::OrderKindFromOrder(el::ReadIntOr(db.FieldText("ORDER", row), 0));
        b->Price = el::ReadTagPrice(db.FieldText("CENA", row));
        if (hasCupboardType)
            b->CupboardType = el::ReadIntOr(db.FieldText("CupboardType", row), kNoCupboardType);

        el::ElementRowValues v;
        v.SizeX = el::ReadFloatOr0(db.FieldText("S", row));
        v.SizeY = el::ReadFloatOr0(db.FieldText("G", row));
        v.SizeZ = el::ReadFloatOr0(db.FieldText("W", row));
        v.InsertionHeight = el::ReadFloatOr0(db.FieldText("WWSTAW", row));
        v.SizeText = db.FieldText("WYMIARY", row);
        v.Description = db.FieldText("OPIS", row);
        v.ModelName = db.FieldText("PATH", row);
        v.PreviewName = v.ModelName;
        FinishElement(e, v);
    }
    db.ClearSelection();
}

void TElemBase::ReadTextures(FlatTextParser& db)
{
    Textures.clear();
    if (!db.SelectTable("TEKSTURY"))
        return;
    db.SortRowsByColumn("ID", true);
    for (int row = 0; row < db.RowCount(); ++row) {
        const std::string path = db.FieldText("PATH", row);
        if (path.empty())
            continue;
        // The picture's name becomes a cache path: a plain file name only.
        const std::string safe = el::SafeFileName(path);
        auto t = std::make_unique<TTeksturaElementu>();
        t->Id = el::ReadIntOr(db.FieldText("ID", row), -1);
        t->Name = el::UnderscoresToSpaces(db.FieldText("NAME", row));
        if (!safe.empty() && !DataFolder.empty()) {
            t->TextureFilePath = (DataFolder / "kolory" / tessavo::PathFromAnsi(safe + ".jpg")).string();
            t->PreviewFilePath =
                (DataFolder / "kolory" / "preview" / tessavo::PathFromAnsi(safe + ".jpg")).string();
        }
        t->Width = static_cast<float>(el::ReadIntOr(db.FieldText("W", row), 0));
        t->Height = static_cast<float>(el::ReadIntOr(db.FieldText("H", row), 0));
        t->CategoryName = el::Trim(db.FieldText("GROUPT", row));
        t->SyncCode = db.FieldText("KOD_SYNCHRONIZACJI", row);
        if (t->CategoryName.empty())
            t->CategoryName = el::CategoryFor(t->Name);
        Textures.push_back(std::move(t));
    }
    db.ClearSelection();
}

bool TElemBase::ReadLayerLinks(FlatTextParser& db)
{
    if (!db.SelectTable("WARSTWY_N"))
        return false;
    LayerLinks.clear();
    db.SortRowsByColumn("OBJECTID", true);
    if (db.RowCount() == 0) {
        db.ClearSelection();
        return false;
    }
    int32_t previousObject = -1;
    TElement* element = nullptr;
    int32_t lastTextureId = -1;
    TTeksturaElementu* lastTexture = nullptr;
    for (int row = 0; row < db.RowCount(); ++row) {
        std::string layer = db.FieldText("LayerName", row);
        if (layer.empty())
            layer.push_back('*');  // any layer
        const int32_t objectId = el::ReadIntOr(db.FieldText("ObjectID", row), -1);
        if (objectId != previousObject) {
            element = FindElementById(objectId, false);
            previousObject = objectId;
        }
        const std::vector<std::string> ids = el::SplitTerminated(db.FieldText("TextureID", row));
        bool first = true;
        for (const std::string& item : ids) {
            const int32_t textureId = el::ReadIntOr(item, -1);
            const bool isDefault = first;
            first = false;
            if (element) {
                if (textureId != lastTextureId) {
                    lastTextureId = textureId;
                    lastTexture = FindTextureById(textureId);
                }
                if (lastTexture)
                    element->GetObjectTextures()->Add(lastTexture, isDefault ? 1 : 0, layer);
            } else {
                auto link = std::make_unique<TLayersLink>();
                link->ObjectId = objectId;
                link->TextureId = textureId;
                link->LayerName = layer;
                link->Default = isDefault;
                LayerLinks.push_back(std::move(link));
            }
        }
    }
    db.ClearSelection();
    return true;
}
