#pragma once
// What the program does around its application object; the screenshot tool does the same, so
// that the picture shows the window as users see it.

namespace vaz {

// The window keeps its pixel sizes whatever the desktop's scaling; must run before the
// application object exists.
void FixPixelScaling();

// The form names Windows faces; map them onto installed faces of the same build and width,
// by name, so that the result does not depend on the font configuration of the machine.
void InstallFontSubstitutes();

}  // namespace vaz
