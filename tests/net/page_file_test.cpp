// The page's files as the server sends them: which compressed copy a
// request's Accept-Encoding takes, and the copy opened in the file's place
// only where the build made one, under the folder's own rules.
#include "net/websocket/page_file.h"

#include "support/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(PageFile, TheEncodingsARequestTakes) {
    // Encoding names are matched whole and in any case: GZip counts, gzipped and xbr do not. A
    // weight of zero refuses an encoding however many decimals it has, as q=0 and q=0.000 show,
    // while 0.1 accepts it. The star grants neither copy, and empty list items are skipped.
    const struct {
        const char *header;
        bool brotli;
        bool gzip;
    } cases[] = {
        {"", false, false},
        {"gzip, deflate, br", true, true},
        {"gzip", false, true},
        {"BR;q=1.0, GZip", true, true},
        {"br;q=0, gzip", false, true},
        {"br; q=0.000, gzip;q=0.0", false, false},
        {"br;q=0.5", true, false},
        {"identity, *", false, false},
        {"brotli, gzipped, xbr", false, false},
        {" ,, ;q=1, gzip ;q=0.1", false, true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.header);
        const net::accepted_encodings taken = net::accepted(each.header);
        EXPECT_EQ(taken.brotli, each.brotli);
        EXPECT_EQ(taken.gzip, each.gzip);
    }
}

// Reads once, up to 4096 bytes, which is far more than the test files hold, then cuts the string
// to the count that was read. A failed read returns "error", which matches none of the expected
// contents.
std::string read_all(boost::beast::file_posix &file) {
    boost::beast::error_code error;
    std::string bytes(4096, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size(), error));
    return error ? "error" : bytes;
}

TEST(PageFile, ACopyIsSentOnlyWhereTheBuildMadeOneAndTheRequestTakesIt) {
    test_support::scratch_directory scratch;
    scratch.write("page.html", "plain");
    scratch.write("page.html.br", "brotli");
    scratch.write("page.html.gz", "gzip");
    scratch.write("script.js", "plain script");
    scratch.write("script.js.gz", "gzip script");
    scratch.write("elsewhere", "outside");
    // A link standing where a compressed copy would be must not count as one. Were it followed,
    // the style.css case would get "outside" labelled br instead of the plain file.
    std::filesystem::create_symlink(scratch.path() / "elsewhere", scratch.path() / "style.css.br");
    scratch.write("style.css", "plain style");
    const net::page_folder folder(scratch.path().string());

    const struct {
        const char *name;
        // The order is brotli, then gzip. When both are taken brotli wins, as page.html shows;
        // script.js has no .br copy, so the same request gets its gzip one.
        net::accepted_encodings taken;
        const char *encoding; // nullptr: the file itself
        const char *bytes;
    } cases[] = {
        {"page.html", {true, true}, "br", "brotli"},
        {"page.html", {false, true}, "gzip", "gzip"},
        {"page.html", {false, false}, nullptr, "plain"},
        {"script.js", {true, true}, "gzip", "gzip script"},
        {"script.js", {true, false}, nullptr, "plain script"},
        {"style.css", {true, true}, nullptr, "plain style"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.name) + (each.encoding ? " as " : " as it is") +
                     (each.encoding ? each.encoding : ""));
        net::page_file sent = folder.open_for(each.name, each.taken);
        ASSERT_TRUE(sent.file.is_open());
        // EXPECT_STREQ takes two null pointers as equal and null against a string as different, so
        // the nullptr rows also prove that no encoding is claimed for a plain file.
        EXPECT_STREQ(sent.encoding, each.encoding);
        EXPECT_EQ(read_all(sent.file), each.bytes);
    }
    EXPECT_FALSE(folder.open_for("missing.js", {true, true}).file.is_open());
}

} // namespace
