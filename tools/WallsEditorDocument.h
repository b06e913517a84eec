#pragma once
// What the room start window needs of the project document: the downloaded
// colour schemes to offer (names and preview pictures in) and the calls that
// apply the one chosen (the choice out). The document implements it; tests
// use a recording one.

#include <QImage>
#include <QString>

namespace tessavo::tools {

class TWallsEditorDocument {
public:
    virtual ~TWallsEditorDocument() = default;

    virtual int ColorSchemeCount() const = 0;
    // Name and preview of scheme `index` (0 <= index < count); a scheme
    // without a preview gives a null picture.
    virtual QString ColorSchemeName(int index) const = 0;
    virtual QImage ColorSchemePreview(int index) const = 0;

    // Applies scheme `index` to walls and floor; -1 applies no scheme.
    virtual void ApplyColorScheme(int index) = 0;
    // Bottom and decor band heights (mm) and the three band tile angles of
    // every wall.
    virtual void SetBandsOnAllWalls(int bottomHeight, int decorHeight, const float angles[3]) = 0;
    // The band heights new walls get.
    virtual void SetDefaultBandHeights(int bottomHeight, int decorHeight) = 0;
};

}  // namespace tessavo::tools
