// The page files' validators and lifetimes at the HTTP level: which
// If-None-Match values name a tag, and for a table of requests (as they come
// on the wire) the status and headers of each file's answer.
#include "net/websocket/validators.h"

#include "net/websocket/sha256.h"
#include "support/scratch.h"

#include <boost/beast/http/parser.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace http = net::http;

// These are bare header values, with no request around them. A value is read as a whole list:
// either a lone * with blanks around it, or quoted tags with commas between, where empty entries
// are skipped. W/ in front of a tag makes no difference to the match, but letter case does, so
// "0123ABCD" is another tag. An entry that breaks the grammar makes the answer false even when the
// right tag stands elsewhere in the list.
TEST(Validators, IfNoneMatchNamesATagAsTheGrammarHasIt) {
    const std::string tag = "\"0123abcd\"";
    const struct {
        // A std::string and not a char pointer, because a value may hold a zero byte. That one is
        // 11 + 2 + 10 = 23 characters long; without the explicit 23 it would end at the zero byte.
        // The value with \x01 is written as two literals, since the letters abcd are hexadecimal
        // digits and would be read as part of the escape.
        std::string value;
        bool names;
    } cases[] = {
        {"\"0123abcd\"", true},
        {"W/\"0123abcd\"", true},
        {"*", true},
        {"  *  ", true},
        {"\"other\", \"0123abcd\"", true},
        {" ,, \"other\" ,W/\"0123abcd\", ", true},
        {"\"other\"", false},
        {"\"0123ABCD\"", false},
        {"\"0123abc\"", false},
        {"", false},
        {" , ,", false},
        {"0123abcd", false},               // not quoted
        {"\"0123abcd", false},             // never closed
        {"\"0123abcd\" \"other\"", false}, // no comma between
        {"w/\"0123abcd\"", false},         // W/ is upper case only
        {"*, \"0123abcd\"", false},        // "*" stands alone
        {"\"0123abcd\"x", false},
        {"\"0123\"abcd\"", false},
        {"\"other\", 0123abcd, \"0123abcd\"", false}, // one broken entry breaks the list
        {std::string("\"0123\x01"
                     "abcd\"",
                     11),
         false},
        {std::string("\"0123\0abcd\", \"0123abcd\"", 23), false},
        {"\"\\xff\xfe\", \"0123abcd\"", true}, // bytes past 127 are allowed
        {std::string(8000, ',') + "\"0123abcd\"", true},
    };
    for (const auto &each : cases) {
        EXPECT_EQ(net::names_tag(each.value, tag), each.names) << "If-None-Match: " << each.value;
    }
}

// Puts the text through Beast's parser, so the tests work on a head that was really parsed and not
// on fields set by hand. The text goes in with a single put, so it must hold the entire head with
// its closing blank line. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
net::request_head parsed(const std::string &text) {
    http::request_parser<http::empty_body> parser;
    // Set before any bytes go in, as the parser applies the limit while it reads.
    parser.header_limit(net::HEADER_CAP);
    boost::beast::error_code error;
    parser.put(boost::asio::buffer(text.data(), text.size()), error);
    EXPECT_TRUE(parser.is_header_done()) << text;
    return parser.release();
}

// The expected digests are computed with net::sha256 too, so these tests show which bytes a tag
// was made from, not that the hash itself is right.
std::string digest_of(const std::string &bytes) {
    net::sha256 digest;
    digest.add(bytes.data(), bytes.size());
    return digest.hex();
}

// Name is a template parameter so that a field can be looked up by its http::field constant or by
// a plain string. Nullopt means the field is absent, which is not the same as present and empty.
template <typename Name>
std::optional<std::string> header(const http::response_header<> &head, Name name) {
    const auto found = head.find(name);
    if (found == head.end()) {
        return std::nullopt;
    }
    return std::string(found->value().data(), found->value().size());
}

TEST(Validators, EachRequestGetsItsStatusValidatorsAndLifetime) {
    test_support::scratch_directory scratch;
    // The three contents differ, and so do their digests: the tag in an answer therefore tells
    // which of the three files was chosen.
    const std::string plain = "plain script", brotli = "brotli script", gzip = "gzip script";
    scratch.write("script.js", plain);
    scratch.write("script.js.br", brotli);
    scratch.write("script.js.gz", gzip);
    scratch.write("index.html", "<p>the page</p>");
    const net::page_folder folder(scratch.path().string());
    net::file_digests digests;

    const std::string plain_tag = net::entity_tag(digest_of(plain));
    const std::string brotli_tag = net::entity_tag(digest_of(brotli));
    const std::string gzip_tag = net::entity_tag(digest_of(gzip));
    const std::string page_tag = net::entity_tag(digest_of("<p>the page</p>"));
    // The v parameter holds the first 16 hex digits of the plain file's digest, also when a
    // compressed copy is what goes out. "/script.js?v=" is 13 characters long, which is why
    // own.substr(13) in the table gives the digits alone. With 15 or 17 digits the lifetime falls
    // back to CHECK_EACH_TIME.
    const std::string own = "/script.js?v=" + digest_of(plain).substr(0, 16);
    const std::string takes_all = "Accept-Encoding: gzip, deflate, br\r\n";
    const std::string takes_gzip = "Accept-Encoding: gzip\r\n";

    using http::status;
    // A held tag counts only against the representation this request would get: with brotli taken,
    // holding the gzip tag still gives 200 and the brotli tag. The not_modified rows still expect
    // a tag and a lifetime, but no encoding, since no content goes with them.
    const struct {
        const char *name;
        std::string method_and_target;
        std::string headers;
        status result;
        std::string tag;
        const char *lifetime;
        const char *encoding; // nullptr: none
    } cases[] = {
        {"brotli taken", "GET /script.js", takes_all, status::ok, brotli_tag, net::CHECK_EACH_TIME,
         "br"},
        {"the brotli copy held", "GET /script.js",
         takes_all + "If-None-Match: " + brotli_tag + "\r\n", status::not_modified, brotli_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"the gzip copy held, brotli taken: another representation", "GET /script.js",
         takes_all + "If-None-Match: " + gzip_tag + "\r\n", status::ok, brotli_tag,
         net::CHECK_EACH_TIME, "br"},
        {"the gzip copy held and taken", "GET /script.js",
         takes_gzip + "If-None-Match: " + gzip_tag + "\r\n", status::not_modified, gzip_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"the file itself held", "GET /script.js", "If-None-Match: " + plain_tag + "\r\n",
         status::not_modified, plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"the file itself held, a copy taken", "GET /script.js",
         takes_all + "If-None-Match: " + plain_tag + "\r\n", status::ok, brotli_tag,
         net::CHECK_EACH_TIME, "br"},
        {"held as a weak tag", "GET /script.js", "If-None-Match: W/" + plain_tag + "\r\n",
         status::not_modified, plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"held among others", "GET /script.js",
         "If-None-Match: \"old\", " + plain_tag + ", \"older\"\r\n", status::not_modified,
         plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"held in a second field", "GET /script.js",
         "If-None-Match: \"old\"\r\nIf-None-Match: " + plain_tag + "\r\n", status::not_modified,
         plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"any version held", "GET /script.js", "If-None-Match: *\r\n", status::not_modified,
         plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"an older version held", "GET /script.js", "If-None-Match: \"old\"\r\n", status::ok,
         plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"a malformed list is ignored", "GET /script.js",
         "If-None-Match: " + plain_tag + ", old\r\n", status::ok, plain_tag, net::CHECK_EACH_TIME,
         nullptr},
        {"an empty field", "GET /script.js", "If-None-Match:\r\n", status::ok, plain_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"a date alone validates nothing", "GET /script.js",
         "If-Modified-Since: Fri, 25 Dec 2026 06:00:00 GMT\r\n", status::ok, plain_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"a HEAD held", "HEAD /script.js", "If-None-Match: " + plain_tag + "\r\n",
         status::not_modified, plain_tag, net::CHECK_EACH_TIME, nullptr},
        {"a HEAD", "HEAD /script.js", takes_all, status::ok, brotli_tag, net::CHECK_EACH_TIME,
         "br"},
        {"under its own digest", "GET " + own, "", status::ok, plain_tag, net::KEEP_FOR_GOOD,
         nullptr},
        {"under its own digest, as a copy", "GET " + own, takes_all, status::ok, brotli_tag,
         net::KEEP_FOR_GOOD, "br"},
        {"under its own digest, held", "GET " + own,
         takes_all + "If-None-Match: " + brotli_tag + "\r\n", status::not_modified, brotli_tag,
         net::KEEP_FOR_GOOD, nullptr},
        {"its digest among other parameters", "GET /script.js?x=1&v=" + own.substr(13) + "&v=0", "",
         status::ok, plain_tag, net::KEEP_FOR_GOOD, nullptr},
        {"another file's digest", "GET /script.js?v=0123456789abcdef", "", status::ok, plain_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"a digest cut short", "GET " + own.substr(0, own.size() - 1), "", status::ok, plain_tag,
         net::CHECK_EACH_TIME, nullptr},
        {"a digest too long", "GET " + own + "0", "", status::ok, plain_tag, net::CHECK_EACH_TIME,
         nullptr},
        {"the page", "GET /", "", status::ok, page_tag, net::CHECK_EACH_TIME, nullptr},
        {"the page held", "GET /", "If-None-Match: " + page_tag + "\r\n", status::not_modified,
         page_tag, net::CHECK_EACH_TIME, nullptr},
    };
    net::route_settings settings;
    settings.page = true;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // The headers of a case bring their own line ends, so the last "\r\n" here is the blank
        // line that closes the head. A case without headers comes out as its request line, the
        // Host line and that blank line.
        const std::string text =
            each.method_and_target + " HTTP/1.1\r\nHost: x\r\n" + each.headers + "\r\n";
        const net::request_head request = parsed(text);
        const net::route way = net::route_request(request, settings);
        // An ASSERT, because the steps below use way.file, which needs a file route; a failure
        // here also skips the cases that follow.
        ASSERT_EQ(way.kind, net::route_kind::file);
        // Beast gives an empty value when the field is absent, so a request without
        // Accept-Encoding takes the same path and is expected to get the plain file.
        const auto offered = request[http::field::accept_encoding];
        const net::page_file sent =
            folder.open_for(way.file, net::accepted({offered.data(), offered.size()}));
        const http::response_header<> head =
            net::file_answer(request, net::facts_of(way.file, sent, digests));

        EXPECT_EQ(head.result(), each.result);
        EXPECT_EQ(header(head, http::field::etag), each.tag);
        // An optional string is compared with a char pointer here, which compares the text and not
        // the addresses; an absent field is unequal to any text.
        EXPECT_EQ(header(head, http::field::cache_control), each.lifetime);
        // Expected on the plain and the 304 answers too: the choice of file depends on
        // Accept-Encoding, and a cache has to know that whichever one it was given.
        EXPECT_EQ(header(head, http::field::vary), "Accept-Encoding");
        EXPECT_EQ(header(head, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(header(head, http::field::content_encoding),
                  each.encoding ? std::optional<std::string>(each.encoding) : std::nullopt);
        // Content-Type goes with the 200 answers, HEAD included, and must be absent from the 304
        // ones.
        EXPECT_EQ(head.find(http::field::content_type) != head.end(), each.result == status::ok);
    }
}

// "first" and "other" are both five bytes long, so the size gives no hint of the change. The same
// folder and digests objects are used before and after it, so a digest remembered by name alone
// would fail the second check.
TEST(Validators, AChangedFileGetsANewTag) {
    test_support::scratch_directory scratch;
    scratch.write("page.html", "first");
    const net::page_folder folder(scratch.path().string());
    net::file_digests digests;
    EXPECT_EQ(digests.of(folder.open("page.html")), digest_of("first"));
    scratch.write("page.html", "other");
    EXPECT_EQ(digests.of(folder.open("page.html")), digest_of("other"));
    // A file that cannot be found yields an empty digest and no exception.
    EXPECT_EQ(digests.of(folder.open("missing.html")), "");
}

} // namespace
