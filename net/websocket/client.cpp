// The client's socket with Boost.Beast: resolve, connect and handshake within
// a bounded time, then one read loop and one queue of writes on one thread.
#include "client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <thread>

namespace net {

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto CONNECT_TIME = std::chrono::seconds(5);
} // namespace

struct connection::impl : std::enable_shared_from_this<impl> {
    impl(std::string h, unsigned short p, connection_handlers given)
        : host(std::move(h)), port(p), handlers(std::move(given)), resolver(io), ws(io),
          work(asio::make_work_guard(io)) {}

    void start() {
        beast::get_lowest_layer(ws).expires_after(CONNECT_TIME);
        resolver.async_resolve(
            host, std::to_string(port),
            [self = shared_from_this()](beast::error_code error,
                                        tcp::resolver::results_type found) {
                if (error) {
                    self->end("cannot find " + self->host + ": " + error.message());
                    return;
                }
                beast::get_lowest_layer(self->ws).async_connect(
                    found, [self](beast::error_code failed, const tcp::endpoint &) {
                        if (failed) {
                            self->end("cannot connect to " + self->where() + ": " +
                                      failed.message());
                            return;
                        }
                        beast::error_code ignored;
                        beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true),
                                                                              ignored);
                        self->handshake();
                    });
            });
    }

    std::string where() const { return host + ":" + std::to_string(port); }

    void handshake() {
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = CONNECT_TIME;
        timeouts.idle_timeout = std::chrono::seconds(30);
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.read_message_max(SERVER_MESSAGE_CAP);
        ws.binary(true);
        ws.async_handshake(host + ":" + std::to_string(port), "/ws",
                           [self = shared_from_this()](beast::error_code error) {
                               if (error) {
                                   self->end("no game server at " + self->where() + ": " +
                                             error.message());
                                   return;
                               }
                               self->open = true;
                               self->read();
                               if (!self->queue.empty()) {
                                   self->write_next();
                               }
                           });
    }

    void read() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                self->end(self->closing
                              ? ""
                              : "the connection to the server ended (" + error.message() + ")");
                return;
            }
            const auto data = self->buffer.cdata();
            std::string why;
            auto message =
                decode_server(static_cast<const std::uint8_t *>(data.data()), data.size(), why);
            self->buffer.consume(data.size());
            if (!message) {
                self->end("the server sent " + why);
                return;
            }
            self->handlers.message(std::move(*message));
            self->read();
        });
    }

    void queue_message(bytes message) {
        if (closing || ended) {
            return;
        }
        queue.push_back(std::move(message));
        if (open && queue.size() == 1) {
            write_next();
        }
    }

    void write_next() {
        ws.async_write(asio::buffer(queue.front()),
                       [self = shared_from_this()](beast::error_code error, std::size_t) {
                           self->queue.pop_front();
                           if (error) {
                               self->end("cannot send to the server: " + error.message());
                               return;
                           }
                           if (!self->queue.empty()) {
                               self->write_next();
                           } else if (self->closing) {
                               self->close_now();
                           }
                       });
    }

    void begin_close() {
        if (closing || ended) {
            return;
        }
        closing = true;
        if (!open) {
            end("");
        } else if (queue.empty()) {
            close_now();
        }
    }

    void close_now() {
        ws.async_close(websocket::close_code::normal,
                       [self = shared_from_this()](beast::error_code) { self->end(""); });
    }

    void end(const std::string &reason) {
        if (ended) {
            return;
        }
        ended = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        work.reset();
        handlers.ended(reason);
    }

    std::string host;
    unsigned short port;
    connection_handlers handlers;
    asio::io_context io{1};
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::deque<bytes> queue;
    bool open = false;
    bool closing = false;
    bool ended = false;
    std::thread thread;
};

connection::connection(const std::string &host, unsigned short port, connection_handlers handlers)
    : impl_(std::make_shared<impl>(host, port, std::move(handlers))) {
    impl_->start();
    impl_->thread = std::thread([state = impl_] { state->io.run(); });
}

connection::~connection() {
    close();
    // A server that never answers the close frame: the close timeout ends it.
    impl_->thread.join();
}

void connection::send(const client_message &message) {
    asio::post(impl_->io, [state = impl_, wire = encode(message)]() mutable {
        state->queue_message(std::move(wire));
    });
}

void connection::close() {
    asio::post(impl_->io, [state = impl_] { state->begin_close(); });
}

} // namespace net
