// If-None-Match is read as the grammar has it: a list of entity tags, each
// W/ or not with its quoted opaque part, empty list elements allowed, or a
// lone "*"; several fields of it count as one list. The head it comes in is
// capped (HEADER_CAP), so reading it is bounded.
#include "validators.h"

#include <boost/beast/http/field.hpp>

#include <algorithm>

namespace net {

namespace {

constexpr std::size_t TAG_DIGITS = 24;
constexpr std::size_t VERSION_DIGITS = 16; // the build's: tools/stamp-web.py

bool blank(char letter) { return letter == ' ' || letter == '\t'; }

// An entity tag's opaque part may hold any visible byte but '"', and bytes past 127.
bool tag_character(char letter) {
    const auto byte = static_cast<unsigned char>(letter);
    return byte == 0x21 || (byte >= 0x23 && byte <= 0x7e) || byte >= 0x80;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of the address's first `v` parameter; empty when it has none.
std::string_view version_in(std::string_view target) {
    const std::size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return {};
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view parameter = query.substr(0, end);
        if (parameter.substr(0, 2) == "v=") {
            return parameter.substr(2);
        }
        query.remove_prefix(std::min(end + 1, query.size()));
    }
    return {};
}

// Every If-None-Match field of the request as one list.
std::string none_match_list(const request_head &request) {
    std::string joined;
    const auto fields = request.equal_range(http::field::if_none_match);
    for (auto field = fields.first; field != fields.second; ++field) {
        joined += joined.empty() ? "" : ", ";
        joined.append(field->value().data(), field->value().size());
    }
    return joined;
}

} // namespace

std::string entity_tag(const std::string &digest) {
    return "\"" + digest.substr(0, TAG_DIGITS) + "\"";
}

bool names_tag(std::string_view if_none_match, std::string_view tag) {
    const std::string_view value = trimmed(if_none_match);
    if (value == "*") {
        return true;
    }
    bool named = false;
    std::size_t at = 0;
    while (at < value.size()) {
        if (blank(value[at]) || value[at] == ',') {
            ++at;
            continue;
        }
        if (value.compare(at, 2, "W/") == 0) {
            at += 2;
        }
        if (at >= value.size() || value[at] != '"') {
            return false;
        }
        const std::size_t opened = at++;
        while (at < value.size() && tag_character(value[at])) {
            ++at;
        }
        if (at >= value.size() || value[at] != '"') {
            return false;
        }
        named = named || value.substr(opened, at + 1 - opened) == tag;
        ++at;
        while (at < value.size() && blank(value[at])) {
            ++at;
        }
        if (at < value.size() && value[at] != ',') {
            return false;
        }
    }
    return named;
}

const char *lifetime(std::string_view target, const std::string &file_digest) {
    const std::string_view version = version_in(target);
    const bool own = version.size() == VERSION_DIGITS && file_digest.size() >= VERSION_DIGITS &&
                     file_digest.compare(0, VERSION_DIGITS, version.data(), version.size()) == 0;
    return own ? KEEP_FOR_GOOD : CHECK_EACH_TIME;
}

file_facts facts_of(const std::string &name, const page_file &sent, file_digests &digests) {
    file_facts facts{name, sent.encoding, digests.of(sent.file), ""};
    facts.file_digest = sent.plain.is_open() ? digests.of(sent.plain) : facts.sent_digest;
    return facts;
}

http::response_header<> file_answer(const request_head &request, const file_facts &file) {
    http::response_header<> head;
    head.version(11);
    const std::string tag = file.sent_digest.empty() ? "" : entity_tag(file.sent_digest);
    const bool held = !tag.empty() && names_tag(none_match_list(request), tag);
    head.result(held ? http::status::not_modified : http::status::ok);
    if (!tag.empty()) {
        head.set(http::field::etag, tag);
    }
    const auto target = request.target();
    head.set(http::field::cache_control,
             tag.empty() ? CHECK_EACH_TIME
                         : lifetime({target.data(), target.size()}, file.file_digest));
    head.set(http::field::vary, "Accept-Encoding");
    head.set("X-Content-Type-Options", "nosniff");
    if (!held) {
        head.set(http::field::content_type, content_type(file.name));
        if (file.encoding != nullptr) {
            head.set(http::field::content_encoding, file.encoding);
        }
    }
    return head;
}

} // namespace net
