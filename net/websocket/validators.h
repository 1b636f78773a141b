// The validators and lifetimes of the page's files. Each answer carries a
// strong entity tag made from the digest of the bytes it sends, so the file
// and each of its compressed copies has its own (the answer varies by
// Accept-Encoding, and a strong tag stands for the very bytes); a request
// whose If-None-Match names it gets 304 Not Modified with the same headers
// and no body. A file asked for under an address that carries the start of
// its own digest (NAME?v=DIGEST, as the build names them) may be kept for a
// year unchanged; every other file is checked with its tag each time.
#pragma once

#include "net/websocket/file_digests.h"
#include "net/websocket/http_request.h"
#include "net/websocket/page_file.h"

#include <string>
#include <string_view>

namespace net {

constexpr const char *KEEP_FOR_GOOD = "public, max-age=31536000, immutable";
constexpr const char *CHECK_EACH_TIME = "no-cache";

// A tag from a digest, quoted: "the first 24 hex digits".
std::string entity_tag(const std::string &digest);

// Whether an If-None-Match value ("*", or a list of tags, W/ or not) names
// `tag` by the weak comparison. A value that breaks the grammar names
// nothing, so the file is sent whole.
bool names_tag(std::string_view if_none_match, std::string_view tag);

// The lifetime of a file asked for at `target`, given its own digest.
const char *lifetime(std::string_view target, const std::string &file_digest);

// What a file's answer rests on.
struct file_facts {
    std::string name;        // its plain name, for the content type
    const char *encoding;    // the compressed copy's, or none for the file itself
    std::string sent_digest; // of the bytes sent; empty when unknown (no tag then)
    std::string file_digest; // of the file itself, which its address may carry
};

// The facts of a file opened for a request (before its body takes it).
file_facts facts_of(const std::string &name, const page_file &sent, file_digests &digests);

// The head of the answer to a GET or HEAD of a file: 304 when the request
// already holds these bytes, else 200, with the same validators, lifetime
// and Vary either way, and the content's type and encoding with a 200.
http::response_header<> file_answer(const request_head &request, const file_facts &file);

} // namespace net
