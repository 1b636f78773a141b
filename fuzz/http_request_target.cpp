// The libFuzzer entry for the room server's HTTP request reader: each input
// is all that arrived of a request, read with the server's limits and answered
// as the server answers it. A refusal must carry one of the statuses the
// server gives, and a file it would serve must have a plain name, so no
// request leaves the page's folder. The same bytes as an If-None-Match value
// may name a file's tag only where they hold it, or are "*".
#include "net/websocket/http_request.h"
#include "net/websocket/validators.h"

#include <cstdio>
#include <cstdlib>

namespace {

void fault(const char *what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool a_refusal_status(net::http::status status) {
    using net::http::status;
    return status == status::unknown || status == status::bad_request ||
           status == status::forbidden || status == status::not_found ||
           status == status::method_not_allowed || status == status::payload_too_large ||
           status == status::uri_too_long || status == status::misdirected_request ||
           status == status::request_header_fields_too_large;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    net::route_settings settings;
    settings.page = true;
    settings.metrics = true;
    settings.origins.allowed = {"http://127.0.0.1:8080"};
    settings.prefix = "B"; // one server of several: its socket at /ws/B too, /ws/A refused
    const net::route way =
        net::route_bytes(std::string_view(reinterpret_cast<const char *>(data), size), settings);
    if (way.kind == net::route_kind::refused && !a_refusal_status(way.status)) {
        fault("a refusal with a status the server never gives");
    }
    if (way.kind == net::route_kind::file &&
        (!net::plain_file_name(way.file) || way.file.find('/') != std::string::npos ||
         way.file.find("..") != std::string::npos || way.file.front() == '.')) {
        fault("a file name that could leave the page's folder");
    }
    const std::string_view value(reinterpret_cast<const char *>(data), size);
    const std::string tag = "\"0123456789abcdef01234567\"";
    if (net::names_tag(value, tag) && value.find(tag.substr(1, tag.size() - 2)) == value.npos &&
        value.find('*') == value.npos) {
        fault("an If-None-Match that names a tag it does not hold");
    }
    return 0;
}
