#pragma once
// The values of the main window that the settings file keeps. RestoreSettings
// and SaveSettings work on this interface only, so they need no window: the
// window implements it over its grid and toolbar, the tests over plain fields.

#include <string>

namespace tallovar {

class SettingsTarget {
  public:
    virtual ~SettingsTarget() = default;

    // The grid: its column and row counts (30 and 201 as the window is
    // created), the width of column `col` and the height of row `row` in
    // pixels. The setters take any whole number and apply it unchanged.
    [[nodiscard]] virtual int ColCount() const = 0;
    [[nodiscard]] virtual int RowCount() const = 0;
    [[nodiscard]] virtual int ColWidth(int col) const = 0;
    virtual void SetColWidth(int col, int width) = 0;
    [[nodiscard]] virtual int RowHeight(int row) const = 0;
    virtual void SetRowHeight(int row, int height) = 0;

    // The window's outer bounds in screen pixels (frame included), read and
    // set one at a time; the settings touch them in the order Width, Height,
    // Top, Left. Values are applied unchanged, even off screen.
    [[nodiscard]] virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    [[nodiscard]] virtual int Height() const = 0;
    virtual void SetHeight(int height) = 0;
    [[nodiscard]] virtual int Top() const = 0;
    virtual void SetTop(int top) = 0;
    [[nodiscard]] virtual int Left() const = 0;
    virtual void SetLeft(int left) = 0;
    // Whether the window is maximised; the bounds above are then those it
    // returns to. A target without the notion keeps the default.
    [[nodiscard]] virtual bool Maximized() const { return false; }
    virtual void SetMaximized(bool /*maximized*/) {}

    // The toolbar's five column options. The three spin boxes hold text: the
    // getter gives the text read as a whole number, or 0 (the lower bound)
    // when it is not one; the setter shows the number as it is, negative
    // numbers included, with no bounds applied. The criteria text is kept
    // exactly, spaces included.
    [[nodiscard]] virtual int SortIndex() const = 0;  // SortIndex1
    virtual void SetSortIndex(int value) = 0;
    [[nodiscard]] virtual bool DoSkip() const = 0;  // Skip1 ticked
    virtual void SetDoSkip(bool value) = 0;
    [[nodiscard]] virtual int SkipIndex() const = 0;  // SkipIndex1
    virtual void SetSkipIndex(int value) = 0;
    [[nodiscard]] virtual std::string Criteria() const = 0;  // Criteria1
    virtual void SetCriteria(const std::string& value) = 0;
    [[nodiscard]] virtual int CompRefIndex() const = 0;  // CompRefSpin1
    virtual void SetCompRefIndex(int value) = 0;

    // The table's header flag: row 1 holds the column names.
    [[nodiscard]] virtual bool FirstRowIsHeader() const = 0;
    virtual void SetFirstRowIsHeader(bool value) = 0;

    // Shows one of the settings messages ("Can't create file ...", "Error
    // reading ini file: ...", "Error writing ini file: ...") in a message box
    // and returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace tallovar
