/*
 * Checks the drive listing command twice: with a made-up drive source, for the exact JSON, and
 * with the machine's real drives, for the shape of the first entry.
 */
#include "app/drives_command.h"

#include <gtest/gtest.h>

using quenlark::Result;
using quenlark::commands::DriveInfo;
using quenlark::shell::Json;

namespace {

// Fails the test on any event, yet returns success so that the command runs on to its answer.
struct NoEvents : quenlark::shell::EventSink {
    Result<void> emit(std::string_view, const Json&) override {
        ADD_FAILURE() << "the drive listing sends no events";
        return {};
    }
};

}  // namespace

TEST(DrivesCommand, AnswersTheDriveArrayWhateverTheArguments) {
    auto command = quenlark::drives_command([] {
        // A free space of 0 and a label ending in spaces must both come through unchanged.
        return std::vector<DriveInfo>{{"C:", "Local Disk", 0}, {"E:", "Stick  ", 1234}};
    });
    NoEvents events;
    for (const char* args : {"{}", R"({"extra":1,"driveLetter":"Z:"})"}) {
        Result<Json> result = command.run(Json::parse(args), events);
        ASSERT_TRUE(result.ok()) << result.error();
        // Comparing the dumped text also fixes the order of the keys, which comparing parsed
        // values need not do.
        EXPECT_EQ(result->dump(), R"([{"letter":"C:","label":"Local Disk","free_bytes":0},)"
                                  R"({"letter":"E:","label":"Stick  ","free_bytes":1234}])")
            << args;
    }
}

TEST(DrivesCommand, ListsThisMachineWithHomeFirst) {
    NoEvents events;
    Result<Json> result = quenlark::drives_command().run(Json::object(), events);
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_TRUE(result->is_array());
    ASSERT_FALSE(result->empty());
    const Json& home = result->front();
    ASSERT_EQ(home.size(), 3u);
    EXPECT_EQ(home.begin().key(), "letter");
    EXPECT_EQ(home["letter"], "C:");
    EXPECT_TRUE(home["label"].is_string());
    EXPECT_TRUE(home["free_bytes"].is_number_unsigned());
}
