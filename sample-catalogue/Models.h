#pragma once
// The element models of the sample catalogue, at real sizes in millimetres
// (x width, y depth with the front at y = 0, z height). Layer names are the
// ones the catalogue's layer textures refer to.
#include "sample-catalogue/Solids.h"

#include <cstdint>

namespace tessavo::sample {

inline constexpr std::uint32_t kWhite = 0xF4F4F2;
inline constexpr std::uint32_t kChrome = 0xC8CCD2;
inline constexpr std::uint32_t kGlass = 0xBCD8DE;
inline constexpr std::uint32_t kOak = 0xC09868;
inline constexpr std::uint32_t kMirror = 0xD8E4EA;
inline constexpr std::uint32_t kGraphite = 0x4A4C50;

Model Bath(double w, double d);                 // built in, rectangular
Model OvalBath(double w, double d);             // freestanding, oval, on feet
Model ShowerTray(double w, double d);
Model ShowerCabin(double w, double d);          // a fixed pane and a sliding door, open
Model WalkInScreen(double w);
Model WallBasin(double w, double d, double h);  // rounded front, hung on the wall
Model FurnitureBasin(double w, double d, double h);
Model CountertopBasin(double w, double d, double h);  // a bowl standing on a worktop
Model SemiPedestalBasin(double w, double d);
Model FloorWC();                                // close-coupled, with its cistern
Model WallHungWC();                             // no pedestal, lid down
Model WallHungBidet();
Model FloorBidet();
Model BaseCupboard(double w, double d, double h, int columns, int rows, bool legs);
Model WallCupboard(double w, double d, double h, bool mirror);
Model Panel(double w, double d, double h, const char* name, std::uint32_t colour);
// A decor board for the side of a cupboard of depth d and height h (layer
// "BOK"), and the same on the left side of such a cupboard w wide, to show it.
Model SideDecor(double d, double h);
Model CupboardWithSideDecor(double w, double d, double h, bool legs);
Model GlassShelf(double w, double d);
Model Door(double w, double h);
Model Window(double w, double h, int panes);
Model MirrorRound(double r);
Model MirrorRect(double w, double h);
Model MirrorArch(double w, double h);
Model WallLamp();
Model CeilingLamp();
Model TowelRadiator(double w, double h);
Model PanelRadiator(double w, double h);

}  // namespace tessavo::sample
