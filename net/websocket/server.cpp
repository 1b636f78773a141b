// The server's sockets with Boost.Beast: each connection starts as HTTP, is
// either answered with a file of the page or upgraded to a WebSocket at /ws,
// and then feeds the sequencer. One thread runs everything, so the sequencer
// needs no lock.
#include "server.h"

#include "net/protocol.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <stdexcept>

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr std::size_t QUEUE_CAP = 4 * SERVER_MESSAGE_CAP; // what a slow reader may fall behind
constexpr std::size_t HEADER_CAP = 8192;
// On every file: tells the page, by a HEAD of its own address, that this host makes rooms.
constexpr const char *ROOMS_HEADER = "Skyhurlers-Rooms";

const char *content_type(const std::string &path) {
    const struct {
        const char *ending;
        const char *type;
    } types[] = {{".html", "text/html; charset=utf-8"},
                 {".js", "text/javascript"},
                 {".css", "text/css"},
                 {".wasm", "application/wasm"},
                 {".png", "image/png"},
                 {".json", "application/json"},
                 {".md", "text/plain; charset=utf-8"},
                 {".txt", "text/plain; charset=utf-8"}};
    for (const auto &each : types) {
        const std::string ending = each.ending;
        if (path.size() >= ending.size() &&
            path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
            return each.type;
        }
    }
    return "application/octet-stream";
}

// A file name of the page: letters, digits, '-', '_' and inner dots only, so
// no request leaves the folder.
bool plain_file_name(const std::string &name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (const char letter : name) {
        const bool allowed = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                             (letter >= '0' && letter <= '9') || letter == '-' || letter == '_' ||
                             letter == '.';
        if (!allowed) {
            return false;
        }
    }
    return name.find("..") == std::string::npos;
}

// A browser's page may open a socket only if it came from this server: its
// Origin names the same host and port the request was sent to.
bool own_origin(const http::request<http::empty_body> &request) {
    const auto origin = request.find(http::field::origin);
    if (origin == request.end()) {
        return true; // not a browser: codes guard the rooms
    }
    const std::string host(request[http::field::host]);
    const std::string given(origin->value());
    return !host.empty() && (given == "http://" + host || given == "https://" + host);
}

} // namespace

struct server::impl final : outbox {
    class ws_session;

    // One open connection of the connection cap, given back when it closes.
    struct seat {
        explicit seat(impl &o) : owner(o) { ++owner.open; }
        ~seat() { --owner.open; }
        seat(const seat &) = delete;
        seat &operator=(const seat &) = delete;
        impl &owner;
    };

    class http_session : public std::enable_shared_from_this<http_session> {
      public:
        http_session(impl &owner, tcp::socket socket)
            : owner_(owner), seat_(std::make_unique<seat>(owner)), stream_(std::move(socket)) {}
        void start() {
            parser_.emplace();
            parser_->header_limit(HEADER_CAP);
            parser_->body_limit(0);
            stream_.expires_after(std::chrono::milliseconds(owner_.settings.limits.handshake_ms));
            http::async_read(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (!error) {
                                     self->answer(self->parser_->release());
                                 }
                             });
        }

      private:
        void answer(http::request<http::empty_body> request);
        void reply(http::status code, const std::string &text, bool head) {
            auto response = std::make_shared<http::response<http::string_body>>(code, 11);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            response->keep_alive(false);
            if (!head) {
                response->body() = text + "\n";
            }
            response->prepare_payload();
            http::async_write(
                stream_, *response,
                [self = shared_from_this(), response](beast::error_code, std::size_t) {
                    beast::error_code ignored;
                    self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                });
        }
        void serve_file(const std::string &target, bool head);
        template <typename Response>
        void send_response(const std::shared_ptr<Response> &response);

        impl &owner_;
        std::unique_ptr<seat> seat_;
        beast::tcp_stream stream_;
        beast::flat_buffer buffer_;
        std::optional<http::request_parser<http::empty_body>> parser_;
    };

    class ws_session : public std::enable_shared_from_this<ws_session> {
      public:
        ws_session(impl &owner, std::unique_ptr<seat> taken, beast::tcp_stream stream)
            : owner_(owner), seat_(std::move(taken)), ws_(std::move(stream)) {}

        void start(const http::request<http::empty_body> &request) {
            beast::get_lowest_layer(ws_).expires_never();
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout =
                std::chrono::milliseconds(owner_.settings.limits.handshake_ms);
            timeouts.idle_timeout = std::chrono::seconds(30);
            timeouts.keep_alive_pings = true;
            ws_.set_option(timeouts);
            ws_.read_message_max(CLIENT_MESSAGE_CAP);
            ws_.binary(true);
            ws_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
                if (!error) {
                    self->id_ = self->owner_.next_id++;
                    self->owner_.sockets[self->id_] = self->weak_from_this();
                    self->owner_.key_sequencer.connected(self->id_, self->owner_.now_ms());
                    self->read();
                }
            });
        }

        void send(bytes message) {
            if (closing_) {
                return;
            }
            queued_ += message.size();
            if (queued_ > QUEUE_CAP) {
                drop();
                return;
            }
            queue_.push_back(std::move(message));
            if (!writing_) {
                write_next();
            }
        }

        void close() {
            closing_ = true;
            if (!writing_) {
                close_now();
            }
        }

      private:
        void read() {
            ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error,
                                                                std::size_t) {
                if (error) {
                    self->finish();
                    return;
                }
                const auto data = self->buffer_.cdata();
                self->owner_.key_sequencer.received(self->id_,
                                                    static_cast<const std::uint8_t *>(data.data()),
                                                    data.size(), self->owner_.now_ms());
                self->buffer_.consume(data.size());
                self->read();
            });
        }
        void write_next() {
            writing_ = true;
            ws_.async_write(asio::buffer(queue_.front()),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->queued_ -= self->queue_.front().size();
                                self->queue_.pop_front();
                                if (error) {
                                    self->drop();
                                    return;
                                }
                                if (!self->queue_.empty()) {
                                    self->write_next();
                                    return;
                                }
                                self->writing_ = false;
                                if (self->closing_) {
                                    self->close_now();
                                }
                            });
        }
        void close_now() {
            ws_.async_close(websocket::close_code::normal,
                            [self = shared_from_this()](beast::error_code) { self->finish(); });
        }
        // Ends the connection without ceremony: a reader too slow or gone.
        void drop() {
            closing_ = true;
            beast::error_code ignored;
            beast::get_lowest_layer(ws_).socket().close(ignored);
            finish();
        }
        void finish() {
            if (finished_ || id_ == 0) {
                return;
            }
            finished_ = true;
            owner_.sockets.erase(id_);
            owner_.key_sequencer.disconnected(id_);
        }

        impl &owner_;
        std::unique_ptr<seat> seat_;
        websocket::stream<beast::tcp_stream> ws_;
        beast::flat_buffer buffer_;
        client_id id_ = 0;
        std::deque<bytes> queue_;
        std::size_t queued_ = 0;
        bool writing_ = false;
        bool closing_ = false;
        bool finished_ = false;
    };

    explicit impl(const server_settings &given)
        : settings(given), acceptor(io), ticker(io), key_sequencer(*this, given.limits, [] {
              return static_cast<std::uint32_t>(std::time(nullptr));
          }) {
        beast::error_code error;
        const asio::ip::address address = asio::ip::make_address(settings.bind, error);
        if (error) {
            throw std::runtime_error("--bind needs an IP address, not '" + settings.bind + "'");
        }
        const tcp::endpoint where(address, settings.port);
        acceptor.open(where.protocol(), error);
        if (!error) {
            acceptor.set_option(asio::socket_base::reuse_address(true), error);
        }
        if (!error) {
            acceptor.bind(where, error);
        }
        if (!error) {
            acceptor.listen(asio::socket_base::max_listen_connections, error);
        }
        if (error) {
            throw std::runtime_error("cannot listen on " + settings.bind + " port " +
                                     std::to_string(settings.port) + ": " + error.message());
        }
    }

    long now_ms() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
    }

    void send(client_id client, bytes message) override {
        if (auto session = find(client)) {
            session->send(std::move(message));
        } else if (const auto local = locals.find(client); local != locals.end()) {
            local->second.deliver(std::move(message));
        }
    }
    void close(client_id client) override {
        if (auto session = find(client)) {
            session->close();
        }
        sockets.erase(client);
        // A local client is told later, on the loop, as a socket's end comes
        // later: the sequencer may be closing it from inside its own call.
        if (const auto local = locals.find(client); local != locals.end()) {
            asio::post(io, [this, client, ended = std::move(local->second.ended)] {
                key_sequencer.disconnected(client);
                ended();
            });
            locals.erase(local);
        }
    }
    std::shared_ptr<ws_session> find(client_id client) {
        const auto found = sockets.find(client);
        return found == sockets.end() ? nullptr : found->second.lock();
    }

    void accept() {
        acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error) {
                if (acceptor.is_open()) {
                    accept();
                }
                return;
            }
            if (open < settings.connections) {
                // Each key is a frame of its own: send it now, not with the next.
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                std::make_shared<http_session>(*this, std::move(socket))->start();
            }
            accept();
        });
    }

    void tick() {
        ticker.expires_after(std::chrono::milliseconds(250));
        ticker.async_wait([this](beast::error_code error) {
            if (!error) {
                key_sequencer.expire(now_ms());
                tick();
            }
        });
    }

    server_settings settings;
    std::size_t open = 0; // before io: sessions that never ran out give their seat back as it goes
    asio::io_context io{1};
    tcp::acceptor acceptor;
    asio::steady_timer ticker;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<client_id> next_id{1};
    std::map<client_id, std::weak_ptr<ws_session>> sockets;
    std::map<client_id, local_client> locals; // clients in this process
    sequencer key_sequencer; // last: it is made after, and gone before, what it sends through
};

void server::impl::http_session::answer(http::request<http::empty_body> request) {
    const std::string target(request.target());
    if (websocket::is_upgrade(request)) {
        if (target != "/ws") {
            reply(http::status::not_found, "the game's socket is at /ws", false);
        } else if (!own_origin(request)) {
            reply(http::status::forbidden, "a page from another site cannot join this server",
                  false);
        } else {
            std::make_shared<ws_session>(owner_, std::move(seat_), std::move(stream_))
                ->start(request);
        }
        return;
    }
    const bool head = request.method() == http::verb::head;
    if (request.method() != http::verb::get && !head) {
        reply(http::status::method_not_allowed, "only GET and HEAD", head);
        return;
    }
    serve_file(target, head);
}

void server::impl::http_session::serve_file(const std::string &target, bool head) {
    if (!owner_.settings.web_dir) {
        reply(http::status::not_found, "this server serves no page (start it with --web DIR)",
              head);
        return;
    }
    // The page asks for its files under addresses with their hash (?v=...).
    const std::string path_part = target.substr(0, target.find('?'));
    const std::string name = path_part == "/" ? "index.html" : path_part.substr(1);
    if (path_part.empty() || path_part[0] != '/' || !plain_file_name(name)) {
        reply(http::status::not_found, "no such file", head);
        return;
    }
    const std::string path = *owner_.settings.web_dir + "/" + name;
    http::file_body::value_type file;
    beast::error_code error;
    file.open(path.c_str(), beast::file_mode::scan, error);
    if (error) {
        reply(http::status::not_found, "no such file", head);
        return;
    }
    if (head) {
        auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, 11);
        response->set(http::field::content_type, content_type(name));
        response->set(ROOMS_HEADER, "1");
        response->content_length(file.size());
        response->keep_alive(false);
        send_response(response);
        return;
    }
    auto response = std::make_shared<http::response<http::file_body>>(
        std::piecewise_construct, std::make_tuple(std::move(file)),
        std::make_tuple(http::status::ok, 11));
    response->set(http::field::content_type, content_type(name));
    response->set(ROOMS_HEADER, "1");
    response->set(http::field::cache_control, "no-cache");
    response->keep_alive(false);
    response->prepare_payload();
    send_response(response);
}

template <typename Response>
void server::impl::http_session::send_response(const std::shared_ptr<Response> &response) {
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(stream_, *response,
                      [self = shared_from_this(), response](beast::error_code, std::size_t) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
}

server::server(const server_settings &settings) : impl_(std::make_unique<impl>(settings)) {}

server::~server() = default;

unsigned short server::port() const { return impl_->acceptor.local_endpoint().port(); }

void server::run() {
    impl_->accept();
    impl_->tick();
    impl_->io.run();
}

void server::stop() { impl_->io.stop(); }

client_id server::connect_local(local_client client) {
    const client_id id = impl_->next_id++;
    asio::post(impl_->io, [state = impl_.get(), id, client = std::move(client)]() mutable {
        state->locals.emplace(id, std::move(client));
        state->key_sequencer.connected(id, state->now_ms());
    });
    return id;
}

void server::send_local(client_id client, bytes message) {
    asio::post(impl_->io, [state = impl_.get(), client, message = std::move(message)] {
        if (state->locals.count(client) != 0) {
            state->key_sequencer.received(client, message.data(), message.size(), state->now_ms());
        }
    });
}

void server::close_local(client_id client) {
    asio::post(impl_->io, [state = impl_.get(), client] { state->close(client); });
}

} // namespace net
