/*
 * Fits the main window's table, toolbar and bounds to the SettingsTarget interface that the
 * settings code reads and writes. It holds only references, so the three objects must outlive it
 * and it owns none of them.
 */
#pragma once
// What the settings file keeps of the main window: the grid's column widths
// and row heights (held by the table), the window's outer bounds, the
// toolbar's column options and the table's header flag.

#include "settings/SettingsTarget.h"

namespace tallovar {

// Forward declarations are enough, since only references are held here.
class CellTable;
class TToolBar;
class WindowBounds;

// Each override forwards to exactly one of the three references.
class TFormSettings final : public SettingsTarget {
  public:
    // Binds the references; later changes made through them reach the live objects.
    TFormSettings(CellTable& table, TToolBar& toolBar, WindowBounds& bounds)
        : table_(table), toolBar_(toolBar), bounds_(bounds) {}

    [[nodiscard]] int ColCount() const override;
    [[nodiscard]] int RowCount() const override;
    [[nodiscard]] int ColWidth(int col) const override;
    void SetColWidth(int col, int width) override;
    [[nodiscard]] int RowHeight(int row) const override;
    void SetRowHeight(int row, int height) override;

    [[nodiscard]] int Width() const override;
    void SetWidth(int width) override;
    [[nodiscard]] int Height() const override;
    void SetHeight(int height) override;
    [[nodiscard]] int Top() const override;
    void SetTop(int top) override;
    [[nodiscard]] int Left() const override;
    void SetLeft(int left) override;
    [[nodiscard]] bool Maximized() const override;
    void SetMaximized(bool maximized) override;

    [[nodiscard]] int SortIndex() const override;
    void SetSortIndex(int value) override;
    [[nodiscard]] bool DoSkip() const override;
    void SetDoSkip(bool value) override;
    [[nodiscard]] int SkipIndex() const override;
    void SetSkipIndex(int value) override;
    [[nodiscard]] std::string Criteria() const override;
    void SetCriteria(const std::string& value) override;
    [[nodiscard]] int CompRefIndex() const override;
    void SetCompRefIndex(int value) override;
    [[nodiscard]] bool FirstRowIsHeader() const override;
    void SetFirstRowIsHeader(bool value) override;

    void ShowMessage(const std::string& text) override;

  private:
    // Column widths, row heights and the header flag.
    CellTable& table_;
    // Sort, skip, criteria and component-reference controls.
    TToolBar& toolBar_;
    // Window position, size and maximised state.
    WindowBounds& bounds_;
};

}  // namespace tallovar
