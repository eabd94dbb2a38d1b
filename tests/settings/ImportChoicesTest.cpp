// The import dialog's choices in the settings file: the batch program's
// words, auto for anything missing or unknown.

#include "settings/ImportChoices.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/PlixCustIni.h"

namespace tallovar {
namespace {

// A store over a file that does not exist: empty, and never committed here.
TPlixIniFile EmptyStore() {
    // The folder in the path does not exist, so the store starts with no sections and every
    // FetchValue returns the default passed to it; the tests only read and write the store in
    // memory.
    return TPlixIniFile("/nonexistent-tallovar-folder/Tallovar.ini");
}

// With no "Parts List Import" section all four choices load as Auto, the same as a default
// DelimitedTextOptions.
TEST(ImportChoices, AStoreWithoutTheSectionGivesAuto) {
    const DelimitedTextOptions choices = LoadImportChoices(EmptyStore());
    EXPECT_EQ(choices.separator, SeparatorChoice::Auto);
    EXPECT_EQ(choices.encoding, EncodingChoice::Auto);
    EXPECT_EQ(choices.header, HeaderChoice::Auto);
    EXPECT_EQ(choices.preamble, PreambleChoice::Auto);
}

// One row of the table: the test name's suffix, the options to store, and the words expected under
// the keys Separator, Encoding, Header and Preamble.
struct ChoiceCase {
    const char* name;
    DelimitedTextOptions choices;
    const char* separator;
    const char* encoding;
    const char* header;
    const char* preamble;
};

class StoredChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(StoredChoices, AreWrittenInTheBatchWordsAndReadBack) {
    const ChoiceCase& c = GetParam();
    TPlixIniFile store = EmptyStore();
    // The default "-" in each fetch makes a missing key fail the comparison instead of passing as
    // an empty string; loading the store afterwards must give the same four enums back, so writing
    // and parsing agree on every word.
    StoreImportChoices(store, c.choices);
    EXPECT_EQ(store.FetchValue("Parts List Import", "Separator", "-"), c.separator);
    EXPECT_EQ(store.FetchValue("Parts List Import", "Encoding", "-"), c.encoding);
    EXPECT_EQ(store.FetchValue("Parts List Import", "Header", "-"), c.header);
    EXPECT_EQ(store.FetchValue("Parts List Import", "Preamble", "-"), c.preamble);
    const DelimitedTextOptions back = LoadImportChoices(store);
    EXPECT_EQ(back.separator, c.choices.separator);
    EXPECT_EQ(back.encoding, c.choices.encoding);
    EXPECT_EQ(back.header, c.choices.header);
    EXPECT_EQ(back.preamble, c.choices.preamble);
}

// Fields left out of a designated initialiser keep their defaults, and the expected words show
// them as "auto": CommaUtf16No sets no preamble and expects "auto" for it. The last argument turns
// each case's name into the test name's suffix, so the first argument, the prefix, is left empty.
INSTANTIATE_TEST_SUITE_P(, StoredChoices,
                         ::testing::Values(ChoiceCase{"Auto", {}, "auto", "auto", "auto", "auto"},
                                           ChoiceCase{"TabUtf8YesKeep",
                                                      {.separator = SeparatorChoice::Tab,
                                                       .encoding = EncodingChoice::Utf8,
                                                       .header = HeaderChoice::Yes,
                                                       .preamble = PreambleChoice::Keep},
                                                      "tab",
                                                      "utf-8",
                                                      "yes",
                                                      "keep"},
                                           ChoiceCase{"CommaUtf16No",
                                                      {.separator = SeparatorChoice::Comma,
                                                       .encoding = EncodingChoice::Utf16,
                                                       .header = HeaderChoice::No},
                                                      "comma",
                                                      "utf-16",
                                                      "no",
                                                      "auto"},
                                           ChoiceCase{"SemicolonWindows1252",
                                                      {.separator = SeparatorChoice::Semicolon,
                                                       .encoding = EncodingChoice::Windows1252},
                                                      "semicolon",
                                                      "windows-1252",
                                                      "auto",
                                                      "auto"}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& p) {
                             return std::string(p.param.name);
                         });

// Each value lies outside the stored words: an unknown separator, a right word in upper case, an
// empty value and a digit. Each loads as Auto and none makes loading fail.
TEST(ImportChoices, UnknownWordsReadAsAuto) {
    TPlixIniFile store = EmptyStore();
    store.StoreValue("Parts List Import", "Separator", "pipe");
    store.StoreValue("Parts List Import", "Encoding", "UTF-8");  // the words are lower case
    store.StoreValue("Parts List Import", "Header", "");
    store.StoreValue("Parts List Import", "Preamble", "1");
    const DelimitedTextOptions choices = LoadImportChoices(store);
    EXPECT_EQ(choices.separator, SeparatorChoice::Auto);
    EXPECT_EQ(choices.encoding, EncodingChoice::Auto);
    EXPECT_EQ(choices.header, HeaderChoice::Auto);
    EXPECT_EQ(choices.preamble, PreambleChoice::Auto);
}

TEST(ImportChoices, TheTrailerAndTheHeaderLineAreKept) {
    TPlixIniFile store = EmptyStore();
    // Only trailer and headerLine are set; they are kept under their own keys, and the header line
    // is written as a plain decimal, 25 as "25".
    StoreImportChoices(store, {.trailer = TrailerChoice::Keep, .headerLine = 25});
    EXPECT_EQ(store.FetchValue("Parts List Import", "Trailer", "-"), "keep");
    EXPECT_EQ(store.FetchValue("Parts List Import", "HeaderLine", "-"), "25");
    const DelimitedTextOptions back = LoadImportChoices(store);
    EXPECT_EQ(back.trailer, TrailerChoice::Keep);
    EXPECT_EQ(back.headerLine, 25);
    // A line that is no number, or none a list has, reads as found.
    for (const char* text : {"-3", "x", "2000000", "7 "}) {
        store.StoreValue("Parts List Import", "HeaderLine", text);
        // Negative, non-numeric, too large, and a number with a trailing space each give 0;
        // streaming the text names the failing input in the message.
        EXPECT_EQ(LoadImportChoices(store).headerLine, 0) << text;
    }
}

}  // namespace
}  // namespace tallovar
