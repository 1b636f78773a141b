// Files opened by a bare name: the current folder first, then the front end's
// folders in order, with the trace line naming the file as the game asked.
#include "platform/file_folders.h"
#include "platform/pc.h"
#include "platform/trace.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The first line of `name` as the game reads it, or nothing when it does not open.
std::optional<std::string> first_line(const char *name) {
    pc::FILE *file = pc::fopen(name, "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    char line[80] = "";
    pc::fgets(line, sizeof line, file);
    pc::fclose(file);
    return std::string(line);
}

struct search_case {
    const char *what;
    // Where a rules.txt is put ("here", "first", "second"), and as what
    // ("file" holding the place's name, "dir" a directory in its place).
    std::vector<std::pair<const char *, const char *>> placed;
    const char *opened_name;
    std::optional<std::string> expected; // the first line read, or no file
};

TEST(FileFolders, TheCurrentFolderFirstThenEachFolderInOrder) {
    const std::vector<search_case> cases = {
        {"only the current folder's", {{"here", "file"}}, "rules.txt", "here\n"},
        {"the current folder wins", {{"here", "file"}, {"first", "file"}}, "rules.txt", "here\n"},
        {"the first folder when the current has none",
         {{"first", "file"}, {"second", "file"}},
         "rules.txt",
         "first\n"},
        {"a missing first folder is passed over", {{"second", "file"}}, "rules.txt", "second\n"},
        {"a folder's directory is passed over",
         {{"first", "dir"}, {"second", "file"}},
         "rules.txt",
         "second\n"},
        {"a directory in the current folder is not passed over",
         {{"here", "dir"}, {"first", "file"}},
         "rules.txt",
         std::nullopt},
        {"a name with a folder is not searched", {{"first", "file"}}, "./rules.txt", std::nullopt},
        {"none anywhere", {}, "rules.txt", std::nullopt},
    };
    for (const search_case &c : cases) {
        test_support::scratch_directory scratch;
        const fs::path here = scratch.path() / "here";
        const fs::path first = scratch.path() / "first";
        const fs::path second = scratch.path() / "second";
        fs::create_directory(here);
        for (const auto &[place, kind] : c.placed) {
            const fs::path folder = scratch.path() / place;
            fs::create_directories(folder);
            if (std::string(kind) == "dir") {
                fs::create_directory(folder / "rules.txt");
            } else {
                test_support::write_whole_file(folder / "rules.txt", std::string(place) + "\n");
            }
        }
        pc::look_for_files_in({first.string(), second.string()});
        scratch.enter();
        fs::current_path(here);
        EXPECT_EQ(first_line(c.opened_name), c.expected) << c.what;
        pc::look_for_files_in({});
    }
}

TEST(FileFolders, TheTraceNamesTheFileAsAskedWhereverItWasFound) {
    test_support::scratch_directory scratch;
    fs::create_directory(scratch.path() / "data");
    test_support::write_whole_file(scratch.path() / "data" / "rules.txt", "from data\n");
    scratch.enter();
    pc::look_for_files_in({(scratch.path() / "data").string()});
    pc::trace_to_memory();
    EXPECT_EQ(first_line("rules.txt"), "from data\n");
    pc::trace_off();
    pc::look_for_files_in({});
    EXPECT_EQ(pc::traced_text().rfind("fopen \"rules.txt\" \"r\" ok\n", 0), 0u)
        << pc::traced_text();
}

} // namespace
