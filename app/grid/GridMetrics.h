#pragma once
// Sizes shared by the grid's view, header and delegate. The table's widths and
// heights are the cells' own; the view's sections also hold the one-pixel grid
// line after each cell.

#include <QFont>
#include <algorithm>

inline constexpr int kTextOffset = 2;  // the cell text's distance from the left and top edges
inline constexpr int kGridLineWidth = 1;
inline constexpr int kMaxSectionSize = 1048575;  // the largest section a header view takes
inline constexpr int kMaxCellSize = kMaxSectionSize - kGridLineWidth;

[[nodiscard]] constexpr int SectionSize(int cellSize) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(cellSize) + kGridLineWidth,
                                                  1, kMaxSectionSize));
}

[[nodiscard]] constexpr int CellSize(int sectionSize) {
    return sectionSize - kGridLineWidth;
}

// Arial 13 pixels, or the nearest face the platform has; written character
// by character, without kerning or ligatures, so a text is as wide as its
// characters' advances together.
[[nodiscard]] inline QFont GridFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
