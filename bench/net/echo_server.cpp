// The floor of the load figures: a bare WebSocket echo (Boost.Beast, one
// thread), which sends every message back to its sender and does nothing else.
// Prints "listening on 127.0.0.1 port N" like skyhurlers-server; SIGTERM ends it.
// Usage: skyhurlers_net_echo [PORT]
#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// A connection is owned by its pending handler alone: each holds a shared_ptr to it. When a
// handler returns without starting another operation, the last pointer goes and the socket closes
// with it.
class echo_connection : public std::enable_shared_from_this<echo_connection> {
  public:
    explicit echo_connection(tcp::socket socket) : stream_(std::move(socket)) {}

    // Needs an object already held by a shared_ptr, as shared_from_this throws otherwise; hence it
    // is not part of the constructor.
    void start() {
        // Without this, small messages could be held back to be joined with later ones, which
        // would show in the round trips.
        stream_.next_layer().set_option(tcp::no_delay(true));
        stream_.binary(true);
        stream_.async_accept([self = shared_from_this()](beast::error_code error) {
            if (!error) {
                self->read();
            }
        });
    }

  private:
    // Reads and writes take turns, so the buffer is not changed while it is being sent.
    void read() {
        stream_.async_read(
            buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) {
                    return;
                }
                self->stream_.async_write(self->buffer_.data(),
                                          [self](beast::error_code written, std::size_t) {
                                              // async_read appends to the buffer: without the
                                              // clear, "a" followed by "b" would come back as "a",
                                              // then "ab".
                                              self->buffer_.clear();
                                              if (!written) {
                                                  self->read();
                                              }
                                          });
            });
    }

    beast::websocket::stream<tcp::socket> stream_;
    beast::flat_buffer buffer_;
};

// Holds the acceptor by reference, so it must outlive the event loop. A failed accept is skipped
// and the next one still awaited.
void accept_next(tcp::acceptor &acceptor) {
    acceptor.async_accept([&acceptor](beast::error_code error, tcp::socket socket) {
        if (!error) {
            std::make_shared<echo_connection>(std::move(socket))->start();
        }
        accept_next(acceptor);
    });
}

} // namespace

int main(int argc, char **argv) {
    // Port 0 lets the system pick a free one, which is why the line printed below asks the
    // acceptor.
    const auto port = static_cast<unsigned short>(argc > 1 ? std::atoi(argv[1]) : 0);
    asio::io_context events(1);
    tcp::acceptor acceptor(events, {asio::ip::make_address("127.0.0.1"), port});
    std::printf("skyhurlers_net_echo: listening on 127.0.0.1 port %u\n",
                acceptor.local_endpoint().port());
    // Into a pipe stdout is fully buffered, and a parent waiting for the port would not see the
    // line.
    std::fflush(stdout);
    asio::signal_set stop(events, SIGTERM, SIGINT);
    stop.async_wait([&events](beast::error_code, int) { events.stop(); });
    accept_next(acceptor);
    events.run();
    return 0;
}
