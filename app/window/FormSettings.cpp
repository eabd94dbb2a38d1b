/*
 * Implements SettingsTarget by passing each property on to the object that holds it. Grid sizes
 * and the header flag go to the CellTable, the window's bounds to WindowBounds, and the column
 * options to the toolbar's controls. Nothing is cached, so a read returns the current state and a
 * setter shows in the controls at once.
 */
#include "app/window/FormSettings.h"

#include <QCheckBox>
#include <QLineEdit>

#include "app/window/Messages.h"
#include "app/window/SpinEdit.h"
#include "app/window/ToolBar.h"
#include "app/window/WindowBounds.h"
#include "core/table/CellTable.h"

namespace tallovar {

int TFormSettings::ColCount() const {
    return table_.ColCount();
}

int TFormSettings::RowCount() const {
    return table_.RowCount();
}

int TFormSettings::ColWidth(int col) const {
    return table_.ColWidth(col);
}

void TFormSettings::SetColWidth(int col, int width) {
    table_.SetColWidth(col, width);
}

int TFormSettings::RowHeight(int row) const {
    return table_.RowHeight(row);
}

void TFormSettings::SetRowHeight(int row, int height) {
    table_.SetRowHeight(row, height);
}

int TFormSettings::Width() const {
    return bounds_.Width();
}

void TFormSettings::SetWidth(int width) {
    bounds_.SetWidth(width);
}

int TFormSettings::Height() const {
    return bounds_.Height();
}

void TFormSettings::SetHeight(int height) {
    bounds_.SetHeight(height);
}

int TFormSettings::Top() const {
    return bounds_.Top();
}

void TFormSettings::SetTop(int top) {
    bounds_.SetTop(top);
}

int TFormSettings::Left() const {
    return bounds_.Left();
}

void TFormSettings::SetLeft(int left) {
    bounds_.SetLeft(left);
}

bool TFormSettings::Maximized() const {
    return bounds_.Maximized();
}

void TFormSettings::SetMaximized(bool maximized) {
    bounds_.SetMaximized(maximized);
}

// The toolbar's spin box holds the value, so its own range applies to what the settings file
// writes.
int TFormSettings::SortIndex() const {
    return toolBar_.SortIndex1->Value();
}

void TFormSettings::SetSortIndex(int value) {
    toolBar_.SortIndex1->SetValue(value);
}

bool TFormSettings::DoSkip() const {
    return toolBar_.Skip1->isChecked();
}

void TFormSettings::SetDoSkip(bool value) {
    toolBar_.Skip1->setChecked(value);
}

int TFormSettings::SkipIndex() const {
    return toolBar_.SkipIndex1->Value();
}

void TFormSettings::SetSkipIndex(int value) {
    toolBar_.SkipIndex1->SetValue(value);
}

// Stored as local 8-bit bytes; SetCriteria decodes with the same encoding, so text the local
// encoding can represent survives a round trip.
std::string TFormSettings::Criteria() const {
    return toolBar_.Criteria1->text().toLocal8Bit().toStdString();
}

void TFormSettings::SetCriteria(const std::string& value) {
    // The explicit size makes it decode exactly value.size() bytes, without relying on a
    // terminating zero.
    toolBar_.Criteria1->setText(
        QString::fromLocal8Bit(value.data(), static_cast<qsizetype>(value.size())));
}

int TFormSettings::CompRefIndex() const {
    return toolBar_.CompRefSpin1->Value();
}

void TFormSettings::SetCompRefIndex(int value) {
    toolBar_.CompRefSpin1->SetValue(value);
}

bool TFormSettings::FirstRowIsHeader() const {
    return table_.FirstRowIsHeader();
}

void TFormSettings::SetFirstRowIsHeader(bool value) {
    table_.SetFirstRowIsHeader(value);
}

// Qualified so it calls the free function instead of recursing into this member.
void TFormSettings::ShowMessage(const std::string& text) {
    tallovar::ShowMessage(text);
}

}  // namespace tallovar
