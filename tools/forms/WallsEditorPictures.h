#pragma once
// The room start window's own pictures (resources/tools/*.svg), drawn at the
// size and scale they are shown at.

#include <QImage>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

namespace tessavo::tools {

// Makes the pictures of resources/tools available; cheap to call again.
void InitToolsResources();

// The SVG picture `resource` (":/tools/...") drawn into a transparent picture
// of size x dpr device pixels, with each (from, to) colour text of the SVG
// replaced first. Null when the resource is missing.
QImage RenderPicture(const QString& resource, QSize size, qreal dpr,
                     const std::vector<std::pair<QString, QString>>& colours = {});

// The shape strip's pictures of room shape `shape`: normal and highlighted.
QImage ShapePicture(int shape, bool highlighted, qreal dpr);

// Carousel picture 0, the card for "no colour scheme": opaque, like the
// colour schemes' JPEG previews.
QImage NoSchemePicture();

}  // namespace tessavo::tools
