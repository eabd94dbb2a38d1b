#pragma once
// The program's pictures, drawn as SVG in the resources and rendered here at
// the sizes the screen needs.

#include <QIcon>
#include <QString>

namespace tallovar {

// An icon from an SVG resource, rendered at 16, 24, 32 and 48 pixels.
[[nodiscard]] QIcon SvgIcon(const QString& resource);

// The toolbar pictures and the application's icon.
[[nodiscard]] QIcon PasteIcon();
[[nodiscard]] QIcon CopyIcon();
[[nodiscard]] QIcon CollateIcon();
[[nodiscard]] QIcon ClearIcon();
[[nodiscard]] QIcon ImportPositionsIcon();
[[nodiscard]] QIcon ApplicationIcon();

}  // namespace tallovar
