// The client's socket with Boost.Beast: resolve, connect and handshake within
// a bounded time, then one read loop and one queue of writes on one thread.
#include "client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace net {

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto CONNECT_TIME = std::chrono::seconds(5);
constexpr std::size_t REASON_CAP = 160;

// An upgrade's refusal in one line: its status and, from a plain-text body
// (the room server's), the body's first line in printable ASCII, capped.
std::string declined(const websocket::response_type &answer) {
    std::string line = "it answered " + std::to_string(answer.result_int()) + " " +
                       std::string(beast::http::obsolete_reason(answer.result()));
    // Compares only the first 10 characters, so a type with parameters, such as "text/plain;
    // charset=utf-8", still counts as plain text.
    const auto type = answer[beast::http::field::content_type];
    if (type.substr(0, 10) != "text/plain") {
        return line;
    }
    std::string body;
    for (const char letter : answer.body()) {
        if (letter == '\n' || body.size() == REASON_CAP) {
            break;
        }
        // A carriage return or any byte outside printable ASCII becomes '?', so the reason stays
        // one clean line. A body of "full\nretry" adds just ": full".
        body.push_back(letter >= ' ' && letter <= '~' ? letter : '?');
    }
    return body.empty() ? line : line + ": " + body;
}
} // namespace

// Once the thread runs, all of this state is used on it alone, except done, which the destructor
// reads under done_lock. Each completion starts the next step, and any failure goes to end().
struct connection::impl {
    impl(std::string h, unsigned short p, std::string at, connection_handlers given)
        : host(std::move(h)), port(p), path(std::move(at)), handlers(std::move(given)),
          resolver(io), ws(io), work(asio::make_work_guard(io)) {}

    void start() {
        // The deadline counts from here, so resolving uses it up too: a lookup of 2 seconds leaves
        // 3 for the connect.
        beast::get_lowest_layer(ws).expires_after(CONNECT_TIME);
        resolver.async_resolve(
            host, std::to_string(port),
            [self = this](beast::error_code error, tcp::resolver::results_type found) {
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
                        // Sends small messages at once instead of holding them to be joined. A
                        // failure is ignored because the connection works without it.
                        beast::get_lowest_layer(self->ws).socket().set_option(tcp::no_delay(true),
                                                                              ignored);
                        self->handshake();
                    });
            });
    }

    std::string where() const { return host + ":" + std::to_string(port); }

    void handshake() {
        // The TCP stream's own deadline has to be off before the WebSocket stream's timeouts take
        // over, or it would cut the open connection.
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = CONNECT_TIME;
        timeouts.idle_timeout = std::chrono::seconds(30);
        // Pings go out on a quiet connection, so a server that answers them stays connected, while
        // one that has gone silent ends in a read error.
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.read_message_max(SERVER_MESSAGE_CAP);
        ws.binary(true);
        ws.async_handshake(answer, host + ":" + std::to_string(port), path,
                           [self = this](beast::error_code error) {
                               if (error) {
                                   self->end("no game server at " + self->where() + ": " +
                                             (error == websocket::error::upgrade_declined
                                                  ? declined(self->answer)
                                                  : error.message()));
                                   return;
                               }
                               self->open = true;
                               self->read();
                               // Messages sent before the handshake finished are still queued, as
                               // queue_message() starts no write until open is set. The first is
                               // started here and the rest follow from its completion.
                               if (!self->queue.empty()) {
                                   self->write_next();
                               }
                           });
    }

    void read() {
        ws.async_read(buffer, [self = this](beast::error_code error, std::size_t) {
            if (error) {
                // Closing from this side also makes the pending read fail. That is no error to
                // report, so the reason is empty.
                self->end(self->closing
                              ? ""
                              : "the connection to the server ended (" + error.message() + ")");
                return;
            }
            const auto data = self->buffer.cdata();
            const auto *first = static_cast<const std::uint8_t *>(data.data());
            // Copied out before consume(), which gives up the buffer's bytes. The flat buffer
            // keeps a message in one piece, so a single range covers it.
            bytes message(first, first + data.size());
            self->buffer.consume(data.size());
            self->handlers.message(std::move(message));
            // The next read starts only after the handler returns, so messages are handed over one
            // at a time and in order. A slow handler also holds up writes, which share the thread.
            self->read();
        });
    }

    void queue_message(bytes message) {
        if (closing || ended) {
            return;
        }
        queue.push_back(std::move(message));
        // The stream allows one write at a time, and the front of the queue is the one in
        // progress. If A, B and C are queued while open, only A starts a write here; its
        // completion pops A and starts B.
        if (open && queue.size() == 1) {
            write_next();
        }
    }

    void write_next() {
        // The write refers to the front message without copying it, so it must stay in the queue
        // until the completion. Adding to the back of a deque does not move it.
        ws.async_write(asio::buffer(queue.front()),
                       [self = this](beast::error_code error, std::size_t) {
                           self->queue.pop_front();
                           if (error) {
                               self->end("cannot send to the server: " + error.message());
                               return;
                           }
                           if (!self->queue.empty()) {
                               // A close asked for while messages were queued waits until the last
                               // of them is written.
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
        // Before the handshake is done there is no WebSocket to close politely, so the connection
        // ends at once and queued messages are dropped. With an open connection and writes
        // pending, write_next() closes after the last one.
        if (!open) {
            end("");
        } else if (queue.empty()) {
            close_now();
        }
    }

    void close_now() {
        ws.async_close(websocket::close_code::normal,
                       [self = this](beast::error_code) { self->end(""); });
    }

    // A failed read, a failed write and a finished close can all arrive here for the same
    // connection. The first one wins, so the ended handler runs once.
    void end(const std::string &reason) {
        if (ended) {
            return;
        }
        ended = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
        handlers.ended(reason);
        {
            // Set after the handler has returned, so a destructor that sees done knows the handler
            // is finished. The lock keeps the change from slipping between the waiter's check and
            // its sleep.
            std::lock_guard<std::mutex> hold(done_lock);
            done = true;
        }
        done_signal.notify_all();
    }

    std::string host;
    unsigned short port;
    std::string path;
    websocket::response_type answer; // to the upgrade, when it was declined
    connection_handlers handlers;
    // Declared before the resolver, the stream and the work guard, which are built from it and
    // must be destroyed before it.
    asio::io_context io{1};
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer buffer;
    // Keeps run() from returning when no operation is pending, so posted work still finds a
    // running thread.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::mutex done_lock;
    std::condition_variable done_signal;
    bool done = false; // end() has run
    std::deque<bytes> queue;
    bool open = false;
    bool closing = false;
    bool ended = false;
    std::thread thread;
};

connection::connection(const std::string &host, unsigned short port, const std::string &path,
                       connection_handlers handlers)
    : impl_(std::make_unique<impl>(host, port, path, std::move(handlers))) {
    // Called before the thread exists, so it needs no lock: completions run only inside io.run().
    impl_->start();
    impl_->thread = std::thread([state = impl_.get()] { state->io.run(); });
}

// The handlers point at the state: the thread has stopped before it goes, and
// what never ran (a keep-alive timer, say) goes with the io_context.
connection::~connection() {
    // Must not be reached from a handler, since those run on the thread joined below.
    close();
    {
        std::unique_lock<std::mutex> hold(impl_->done_lock);
        // Gives queued messages and the close handshake a bounded time. If the server does not
        // answer, the destructor goes on anyway.
        impl_->done_signal.wait_for(hold, CONNECT_TIME, [this] { return impl_->done; });
    }
    // Needed even after a normal end, because the work guard would keep run() going and join()
    // would never return.
    impl_->io.stop();
    impl_->thread.join();
}

void connection::send(bytes message) {
    // Moves the message to the connection's thread, so the queue needs no lock. Messages posted
    // from one thread keep their order.
    asio::post(impl_->io, [state = impl_.get(), wire = std::move(message)]() mutable {
        state->queue_message(std::move(wire));
    });
}

void connection::close() {
    asio::post(impl_->io, [state = impl_.get()] { state->begin_close(); });
}

} // namespace net
