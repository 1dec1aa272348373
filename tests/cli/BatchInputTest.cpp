#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BatchInput.h"

namespace barcode {
namespace {

TEST(BatchInput, LinesTextsAndNames) {
    const BatchInput batch = parseBatch(
        "400638133393,shelf-17\r\n"
        "\n"
        "# a comment, with a comma\n"
        "   \t \r\n"
        "ABC\tname, with comma\n"
        "12345670\n"
        "last-without-newline");
    ASSERT_TRUE(batch.ok()) << batch.error;
    const std::vector<BatchLine> expected = {
        {1, "400638133393", "shelf-17"},
        {5, "ABC", "name, with comma"},
        {6, "12345670", std::nullopt},
        {7, "last-without-newline", std::nullopt},
    };
    EXPECT_EQ(batch.lines, expected);
}

TEST(BatchInput, EmptyInputsAndNamesWithoutText) {
    EXPECT_TRUE(parseBatch("").lines.empty());
    EXPECT_TRUE(parseBatch("\n\r\n# only comments\n").lines.empty());
    const BatchInput noText = parseBatch("123\n,name\n");
    EXPECT_EQ(noText.error, "line 2 has a name but no text");
    // An empty name is a name the run will refuse, not a missing one.
    const BatchInput emptyName = parseBatch("123,\n");
    ASSERT_TRUE(emptyName.ok());
    EXPECT_EQ(emptyName.lines.front().name, std::optional<std::string>(""));
}

TEST(BatchInput, ReadsFilesAndNamesTheOneThatFails) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "barcode-batch-input-test.txt";
    {
        std::ofstream out(file, std::ios::binary);
        out << "1\n2,two\n";
    }
    const BatchInput batch = readBatchFile(file.string());
    ASSERT_TRUE(batch.ok()) << batch.error;
    EXPECT_EQ(batch.lines.size(), 2u);
    std::filesystem::remove(file);

    const BatchInput missing = readBatchFile(file.string());
    EXPECT_EQ(missing.error, "cannot read '" + file.string() + "': No such file or directory");
    const BatchInput folder = readBatchFile(std::filesystem::temp_directory_path().string());
    EXPECT_NE(folder.error.find("Is a directory"), std::string::npos) << folder.error;
}

}  // namespace
}  // namespace barcode
