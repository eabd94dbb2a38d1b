// The manual page and the bash completion that install beside the program:
// they render, complete, and name every word the help text names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/support/BatchProcess.h"
#include "tools/BatchArguments.h"

using namespace tallovar::testing;

namespace {

// Every option (--name, -x) and command word of the help text.
std::set<std::string> HelpWords() {
    // Each '-' starts a candidate word, which runs over letters, digits and '-'. "--key," gives
    // "--key".
    const std::string help = tallovar::batch::HelpText();
    std::set<std::string> words;
    std::size_t at = 0;
    while ((at = help.find('-', at)) != std::string::npos) {
        std::size_t end = at;
        while (end < help.size() &&
               (std::isalnum(static_cast<unsigned char>(help[end])) != 0 || help[end] == '-'))
            ++end;
        const std::string word = help.substr(at, end - at);
        // An option starts a word: "-q" or "--key", not "do-not-fit".
        const bool starts = at == 0 || help[at - 1] == ' ' || help[at - 1] == '[' ||
                            help[at - 1] == '|' || help[at - 1] == '(';
        // A kept word must be longer than one character and end in a letter, so "--" and "-1" are
        // dropped, along with the "--opt" placeholder.
        if (starts && word.size() > 1 && word != "--opt" &&
            std::isalpha(static_cast<unsigned char>(word.back())) != 0)
            words.insert(word);
        // Moves past the character that ended the word so the scan cannot stop on it again.
        at = end + 1;
    }
    // Command words have no dash, so they are listed by hand and must match what the help text
    // names.
    for (const char* command :
         {"open", "paste", "import-pos", "collate", "clear", "select", "copy", "save", "dump",
          "bom", "import-table", "save-csv", "import-placement", "check-placement", "compare",
          "merge-boards", "export", "save-xlsx"})
        words.insert(command);
    return words;
}

// What the completion offers for the words of a command line, the last being
// the one completed, as bash would call it.
std::vector<std::string> Complete(const std::vector<std::string>& line, const std::string& dir) {
    std::string words;
    for (const std::string& word : line)
        words += " '" + word + "'";
    // Runs the completion function in the folder, so file names come from it. COMP_CWORD points at
    // the last word, and the C-locale sort gives byte order, which the expected lists follow.
    const BatchResult result = RunProgram(
        "bash", {"-c", "cd '" + dir + "' && source '" TALLOVAR_COMPLETION "' && COMP_WORDS=(" +
                           words + ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); " +
                           "_tallovar_batch; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> offered;
    std::size_t at = 0;
    for (std::size_t end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        if (end > at) offered.push_back(result.out.substr(at, end - at));
    return offered;
}

using Offer = std::vector<std::string>;

}  // namespace

TEST(BatchManual, RendersWithoutWarnings) {
    const BatchResult result =
        RunProgram("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", TALLOVAR_MAN_PAGE});
    // Status 127 means man could not be run, so the test is skipped instead of failed.
    if (result.status == 127) GTEST_SKIP() << "man is not installed";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

TEST(BatchManual, NamesEveryWordOfTheHelp) {
    // The page's source with its dashes as typed (\-) and its fonts dropped.
    const std::string source = ReadBytes(TALLOVAR_MAN_PAGE);
    std::string page;
    for (std::size_t at = 0; at < source.size(); ++at) {
        // "\-" becomes '-' and the loop's ++at skips its second character. A font change such as
        // "\fB" loses three characters: two here and one from the loop's increment.
        if (source.compare(at, 2, "\\-") == 0) {
            page += '-';
            ++at;
        } else if (source.compare(at, 2, "\\f") == 0) {
            at += 2;
        } else {
            page += source[at];
        }
    }
    EXPECT_NE(page.find("\"Tallovar " TALLOVAR_VERSION "\""), std::string::npos);
    const std::set<std::string> words = HelpWords();
    // A floor on the count so that a scan which finds almost nothing does not pass.
    EXPECT_GT(words.size(), 40u);
    for (const std::string& word : words)
        EXPECT_NE(page.find(word), std::string::npos) << word;
}

TEST(BatchCompletion, OffersCommandsOptionsChoicesAndFiles) {
    const TempFolder folder;
    // Two empty files to be offered where the command line asks for a file name.
    WriteBytes(folder / "parts.tab", "");
    WriteBytes(folder / "top.pos", "");
    struct Case {
        const char* name;
        std::vector<std::string> line;
        Offer offered;
    };
    const Case cases[] = {
        {"Commands",
         {"tallovar-batch", "import-"},
         {"import-placement", "import-pos", "import-table"}},
        {"Options", {"tallovar-batch", "open", "x", "--ver"}, {"--verbose", "--version"}},
        {"ChoiceWords",
         {"tallovar-batch", "--sep", ""},
         {"aligned", "auto", "comma", "semicolon", "tab"}},
        {"ChoiceAfterEquals", {"tallovar-batch", "--dnp", "=", "k"}, {"keep"}},
        {"FileNames", {"tallovar-batch", "open", ""}, {"parts.tab", "top.pos"}},
        {"FileOfAnOption", {"tallovar-batch", "--report-json", "t"}, {"top.pos"}},
        {"NothingForANumber", {"tallovar-batch", "--ref", ""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Complete(c.line, folder.Path()), c.offered) << c.name;
}

TEST(BatchCompletion, KnowsEveryWordOfTheHelp) {
    const TempFolder folder;
    // Completing an empty word right after the program name offers all commands and options, and
    // every help word must be among them.
    const std::vector<std::string> offered = Complete({"tallovar-batch", ""}, folder.Path());
    for (const std::string& word : HelpWords())
        EXPECT_NE(std::find(offered.begin(), offered.end(), word), offered.end()) << word;
}
