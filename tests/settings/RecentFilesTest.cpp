// File > Open Recent's list: newest first, no repeats, at most ten, and the
// section of the settings file that keeps it.

#include "settings/RecentFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/PlixCustIni.h"

namespace tallovar {
namespace {

using Files = std::vector<std::string>;

// A store over a path whose folder is missing, so it starts empty.
TPlixIniFile EmptyStore() {
    return TPlixIniFile("/nonexistent-tallovar-folder/Tallovar.ini");
}

// Gives the paths "/parts/1.tab" to "/parts/<count>.tab" in that order, so Numbered(10) is a full
// list whose oldest entry is "/parts/10.tab".
Files Numbered(int count) {
    Files files;
    for (int i = 1; i <= count; ++i)
        files.push_back("/parts/" + std::to_string(i) + ".tab");
    return files;
}

struct AddCase {
    const char* name;
    Files before;
    std::string added;
    Files after;
};

class AddedRecentFile : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddedRecentFile, ComesFirst) {
    const AddCase& c = GetParam();
    // WithRecentFile returns the new list and the whole vector is compared, so order and length
    // both count.
    EXPECT_EQ(WithRecentFile(c.before, c.added), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    , AddedRecentFile,
    ::testing::Values(AddCase{"ToAnEmptyList", {}, "/a.tab", {"/a.tab"}},
                      AddCase{
                          "New", {"/a.tab", "/b.pos"}, "/c.csv", {"/c.csv", "/a.tab", "/b.pos"}},
                      AddCase{"AlreadyListedMovesUp",
                              {"/a.tab", "/b.pos", "/c.csv"},
                              "/c.csv",
                              {"/c.csv", "/a.tab", "/b.pos"}},
                      AddCase{"AlreadyFirst", {"/a.tab", "/b.pos"}, "/a.tab", {"/a.tab", "/b.pos"}},
                      // Paths differ by case on this file system.
                      AddCase{"CaseMatters", {"/A.tab"}, "/a.tab", {"/a.tab", "/A.tab"}},
                      AddCase{"TheEleventhDropsTheOldest", Numbered(10), "/new.tab",
                              [] {
                                  // A full list of ten plus one new path: the new path comes
                                  // first, then the first nine of the old list, so "/parts/10.tab"
                                  // falls off.
                                  Files files = Numbered(9);
                                  files.insert(files.begin(), "/new.tab");
                                  return files;
                              }()}),
    [](const ::testing::TestParamInfo<AddCase>& param) { return std::string(param.param.name); });

TEST(RecentFiles, ARemovedFileLeavesTheOthersInOrder) {
    EXPECT_EQ(WithoutRecentFile({"/a.tab", "/b.pos", "/c.csv"}, "/b.pos"),
              Files({"/a.tab", "/c.csv"}));
    // Removing a path that is not listed gives the list back unchanged.
    EXPECT_EQ(WithoutRecentFile({"/a.tab"}, "/gone.tab"), Files({"/a.tab"}));
}

TEST(RecentFiles, TheListIsStoredInItsOwnSectionAndReadBack) {
    TPlixIniFile store = EmptyStore();
    // A path with a space and a non-ASCII letter is stored as it is, under the keys File1, File2
    // and so on, counted from one.
    StoreRecentFiles(store, {"/a b/ü.tab", "/b.pos"});
    EXPECT_EQ(store.FetchValue("Recent Files", "File1", "-"), "/a b/ü.tab");
    EXPECT_EQ(store.FetchValue("Recent Files", "File2", "-"), "/b.pos");
    EXPECT_EQ(LoadRecentFiles(store), Files({"/a b/ü.tab", "/b.pos"}));

    // A shorter list leaves no key of the longer one behind.
    StoreRecentFiles(store, {"/c.csv"});
    // The "-" default shows that File2 is removed, not left empty.
    EXPECT_EQ(store.FetchValue("Recent Files", "File2", "-"), "-");
    EXPECT_EQ(LoadRecentFiles(store), Files({"/c.csv"}));
}

TEST(RecentFiles, AHandEditedSectionReadsWithoutGapsRepeatsOrExtraEntries) {
    TPlixIniFile store = EmptyStore();
    store.StoreValue("Recent Files", "File1", "/a.tab");
    store.StoreValue("Recent Files", "File3", "/b.pos");
    store.StoreValue("Recent Files", "File4", "/a.tab");
    store.StoreValue("Recent Files", "File2", "");
    store.StoreValue("Recent Files", "File11", "/eleventh.tab");
    // The empty File2 is skipped, File3 is taken, File4 is dropped as a repeat of "/a.tab", and
    // File11 is not read.
    EXPECT_EQ(LoadRecentFiles(store), Files({"/a.tab", "/b.pos"}));
    // A store with no "Recent Files" section loads as an empty list.
    EXPECT_TRUE(LoadRecentFiles(EmptyStore()).empty());
}

}  // namespace
}  // namespace tallovar
