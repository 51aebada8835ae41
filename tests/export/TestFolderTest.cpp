// The tests' temporary folders go whole, whatever names the tests made in
// them: a test run leaves nothing behind in the temporary folder.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFolder.h"

namespace {

struct TLeftCase {
    const char* Name;
    // Paths made in the folder, in order: a trailing "/" makes a folder.
    std::vector<std::string> Made;
    // Folders made unwritable once everything is in them.
    std::vector<std::string> Locked;
};

class TestFolderTest : public ::testing::TestWithParam<TLeftCase> {};

TEST_P(TestFolderTest, GoesWholeWithWhatItHolds)
{
    namespace fs = std::filesystem;
    std::string Path;
    {
        const TTestFolder Folder;
        ASSERT_TRUE(Folder.isValid());
        Path = QFile::encodeName(Folder.path()).toStdString();
        for (const std::string& Made : GetParam().Made) {
            const fs::path In = fs::path(Path) / Made;
            if (Made.ends_with('/'))
                ASSERT_TRUE(fs::create_directory(In)) << GetParam().Name;
            else
                ASSERT_TRUE(std::ofstream(In) << "bytes") << GetParam().Name;
        }
        for (const std::string& Locked : GetParam().Locked)
            fs::permissions(fs::path(Path) / Locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    std::error_code Error;
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path, Error))) << GetParam().Name << " left " << Path;
    RemoveTree(Path);
}

// A failure report names the case, not the bytes it is made of.
void PrintTo(const TLeftCase& Case, std::ostream* Out) { *Out << Case.Name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, TestFolderTest,
    ::testing::Values(TLeftCase{"Empty", {}, {}}, TLeftCase{"FileNotUtf8", {"\xff\xfe.png"}, {}},
                      TLeftCase{"FolderNotUtf8", {"\xff\xfe/", "\xff\xfe/timeline.csv"}, {}},
                      TLeftCase{"HiddenBesideNotUtf8", {".\xff.png.part-1", "\xc0\xaf"}, {}},
                      TLeftCase{"Newline", {"two\nlines.png"}, {}},
                      TLeftCase{"UnwritableFolder", {"kept/", "kept/\xff"}, {"kept"}}),
    [](const ::testing::TestParamInfo<TLeftCase>& Info) { return Info.param.Name; });

} // namespace
