#pragma once
// The painters of each family of generated images (one source file per family).

#include "art/GeneratedImages.h"

namespace art::draw {

// Flavour icons and the small interface marks (IconArt.cpp).
Image FlavorCactus();
Image FlavorCitrus();
Image FlavorPeach();
Image FlavorPeanut();
Image FlavorRose();
Image FlavorWood();
Image Tick();
Image PointingHand();
Image SelectFrame();
Image IconBorder();
Image ConfettiPiece(bool coloured);

// Buttons, panels, screens and the portrait (InterfaceArt.cpp).
Image ButtonOk();
Image ButtonNext();
Image ButtonRetry();
// Drawn to be nine-sliced with this border in pixels.
constexpr int kPanelSlice = 48;
Image PanelRounded();
Image BackgroundRain();
Image BackgroundSunburst();
Image Fog();
Image Blush();
Image CustomerPhoto();

// Perfume labels and bottle thumbnails (LabelArt.cpp).
Image LabelGold();
Image LabelRose();
Image LabelMidnight();
Image LabelIvory();
Image BottleAurevo();
Image BottleMarivelNo5();
Image BottleMissVelmira();
Image BottlePerfume35();

// The settings button and its switches (SettingsArt.cpp).
Image Gear();
Image SwitchOn();
Image SwitchOff();

// Surface textures of the 3D scene (MaterialArt.cpp).
Image Tiles();
Image Stripes();
Image Mirror();
Image WoodGrain();
Image Paper();
Image Mist();
Image SoftDot();
Image SprayLine();
Image Heart();
// The label of a flavour bottle: its icon, in grey on a pale card, for the material to tint.
Image FlavorLabel(Image (*icon)());

}  // namespace art::draw
