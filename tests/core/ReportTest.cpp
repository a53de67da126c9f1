/*
 * Tests SYS::Report's filtering by the on switch and level mask, its line format, its length
 * limit, and its fan-out to outputs in connection order. It uses a LogCapture that listens for
 * Error and Warning.
 */
#include "core/SYS/Report.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace
{
class ReportTest : public testing::Test
{
protected:
    // Members are built in declaration order, so log_ is read after capture_ exists; without a
    // capture the instance pointer is null, as the last test shows.
    ZephTest::LogCapture capture_{SYS::Error | SYS::Warning};
    SYS::Log* log_ = SYS::Log::InstancePointer();
    std::vector<std::string>& lines_ = capture_.lines;
};

TEST_F(ReportTest, FiltersByOnSwitchAndLevelMask)
{
    log_->SetFlags(SYS::Error);
    // Without kOn nothing is written, not even a FatalError.
    SYS::Report(SYS::FatalError, 1, "off");
    EXPECT_TRUE(lines_.empty());

    log_->SetFlags(SYS::Log::kOn | SYS::Error);
    SYS::Report(SYS::Warning, 1, "dropped");
    // Level 0 shares no bit with the mask, so it is dropped like Warning.
    SYS::Report(0, 1, "no level");
    EXPECT_TRUE(lines_.empty());

    SYS::Report(SYS::Error, 0, "x");
    ASSERT_EQ(lines_.size(), 1u);
    // A line is a [hh:mm:ss] time stamp, then [Level (code)], then the text and a newline.
    EXPECT_TRUE(std::regex_match(lines_[0], std::regex(R"(\[\d\d:\d\d:\d\d\]\[Error \(0\)\] x\n)"))) << lines_[0];
}

TEST_F(ReportTest, CombinedLevelIsNamedAfterItsLowestBit)
{
    log_->SetFlags(SYS::Log::kOn | SYS::Debug);
    // The report passes because Debug is in the mask, yet the line is named after Error.
    SYS::Report(SYS::Error | SYS::Debug, 7, "%s %d", "both", 3);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("[Error (7)] both 3\n"), std::string::npos);
}

TEST_F(ReportTest, MessageLongerThan1023CharactersIsReplacedByTheOverflowLine)
{
    const std::string exact(1023, 'a');
    SYS::Report(SYS::Warning, 5, "%s", exact.c_str());
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("] " + exact + "\n"), std::string::npos);

    const std::string tooLong(1024, 'b');
    SYS::Report(SYS::Warning, 5, "%s", tooLong.c_str());
    ASSERT_EQ(lines_.size(), 2u);
    // 1024 characters do not fit, so the message is replaced by an Error line with code 666.
    EXPECT_NE(lines_[1].find("[Error (666)] SYS: call to ::vsnprintf failed for Report\n"), std::string::npos);

    log_->SetFlags(SYS::Log::kOn | SYS::Warning);
    SYS::Report(SYS::Warning, 5, "%s", tooLong.c_str());
    // With Error missing from the mask, the replacement line is dropped as well.
    EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(ReportTest, OutputsReceiveEachLineInConnectionOrder)
{
    std::vector<int> order;
    boost::signals2::scoped_connection first = log_->ConnectOutput([&](const std::string&) { order.push_back(1); });
    boost::signals2::scoped_connection second = log_->ConnectOutput([&](const std::string&) { order.push_back(2); });
    // ReportMessage writes its text as given, so "%s" is never formatted.
    SYS::ReportMessage("ready text %s", SYS::Error, 2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find("] ready text %s\n"), std::string::npos);
}

TEST(ReportWithoutLog, IsNotWritten)
{
    ASSERT_EQ(SYS::Log::InstancePointer(), nullptr);
    // No LogCapture exists here, and Report does not create the log.
    SYS::Report(SYS::Error, 1, "nobody listens");
    EXPECT_EQ(SYS::Log::InstancePointer(), nullptr);
}
} // namespace
