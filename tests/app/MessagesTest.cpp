// The message and error boxes: the hook that keeps tests from waiting on a
// modal box.
#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/window/Messages.h"
#include "core/table/Errors.h"

namespace tallovar {
namespace {

class MessageHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The hook records each box instead of showing it. The hook it replaces is kept so it can
        // be put back.
        previous_ = SetMessageHook(
            [this](MessageKind kind, const QString& text) { shown.emplace_back(kind, text); });
    }
    // Putting back the earlier hook keeps this fixture's recorder from outliving the fixture.
    void TearDown() override { SetMessageHook(std::move(previous_)); }

    std::vector<std::pair<MessageKind, QString>> shown;

  private:
    MessageHook previous_;
};

TEST_F(MessageHookTest, MessagesAndErrorsReachTheHookAsShown) {
    ShowMessage(std::string("Can't sort less than two lines"));
    ShowError(EFOpenError("/x/y.tab"));
    ShowError(std::string("caf\xc3\xa9"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0],
              std::make_pair(MessageKind::Message, QString("Can't sort less than two lines")));
    EXPECT_EQ(shown[1], std::make_pair(MessageKind::Error, QString("Cannot open file /x/y.tab.")));
    // ShowError adds a final period and takes the string's bytes as UTF-8.
    EXPECT_EQ(shown[2].second, QString::fromUtf8("caf\xc3\xa9."));
}

TEST_F(MessageHookTest, ACommandThatFailsIsShownAndTheProgramGoesOn) {
    bool after = false;
    // RunCommand catches what each command throws and shows it, so the third command still runs. A
    // bad_alloc is shown as 'Out of memory.'.
    RunCommand([] { throw EListError(-1); });
    RunCommand([] { throw std::bad_alloc(); });
    RunCommand([&] { after = true; });
    EXPECT_TRUE(after);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, "List index out of bounds (-1)");
    EXPECT_EQ(shown[1].second, "Out of memory.");
}

}  // namespace
}  // namespace tallovar
