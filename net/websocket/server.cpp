// The server's sockets with Boost.Beast: each connection starts as HTTP, is
// either answered (a file of the page, the health or counters path, a
// refusal with its status) or upgraded to a WebSocket at /ws, and then feeds
// the sequencer. One thread runs everything, so the sequencer needs no lock.
#include "server.h"

#include "net/protocol.h"
#include "net/websocket/frames.h"
#include "net/websocket/http_request.h"
#include "net/websocket/page_file.h"
#include "net/websocket/peer_address.h"
#include "net/websocket/server_counters.h"
#include "net/websocket/validators.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace net {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto LINGER_TIME = std::chrono::seconds(2); // reading what follows a refusal
constexpr std::chrono::milliseconds LINGER_MS = LINGER_TIME;
constexpr std::size_t LINGER_CAP = 65536;
constexpr long NEVER = std::numeric_limits<long>::max();
constexpr std::size_t NO_SLOT = std::numeric_limits<std::size_t>::max();
constexpr auto FIRST_ACCEPT_PAUSE = std::chrono::milliseconds(50);
constexpr auto LONGEST_ACCEPT_PAUSE = std::chrono::milliseconds(1600);
constexpr auto DRAIN_TIME = std::chrono::seconds(3);
// What the caps count the clients in this process (the host's) as.
constexpr const char *LOCAL_ADDRESS = "this process";
// A connection that asks for files keeps open for the next (the page's program
// then needs no new connection, a round trip on a slow link), up to this many;
// not a proxy's, whose next request may be another client's, counted apart.
constexpr std::size_t FILES_PER_CONNECTION = 100;
// On every file: tells the page that this host makes rooms, in its own
// response (Server-Timing, which a page can read) or to a HEAD of its address.
constexpr const char *ROOMS_HEADER = "Skyhurlers-Rooms";
constexpr const char *ROOMS_TIMING = "skyhurlers-rooms";

// A file's answer (a 304 too) says that this host makes rooms.
void mark_file(http::response_header<> &head) {
    head.set(ROOMS_HEADER, "1");
    head.set("Server-Timing", ROOMS_TIMING);
}

// Room for the connection cap's sockets, as far as the system lets.
void raise_open_file_limit(std::size_t connections) {
    rlimit files{};
    const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < wanted) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, wanted);
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// An answer for a connection the server will not take: one try to write
// it without waiting, then the socket closes.
void turn_away(tcp::socket &socket, const std::string &text) {
    const std::string body = text + "\n";
    const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; "
                               "charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body;
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(answer), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

origin_rule origins_for(const server_settings &settings, unsigned short port) {
    origin_rule rule;
    if (!settings.origins.empty()) {
        for (const std::string &each : settings.origins) {
            std::string lowered = each;
            std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            rule.allowed.push_back(lowered);
        }
        rule.host_literal = false;
        return rule;
    }
    const asio::ip::address bound = asio::ip::make_address(settings.bind);
    if (!bound.is_unspecified()) {
        const std::string host = bound.is_v6() ? "[" + bound.to_string() + "]" : bound.to_string();
        const std::string with_port = host + ":" + std::to_string(port);
        rule.allowed = {"http://" + with_port, "https://" + with_port};
        if (port == 80) {
            rule.allowed.push_back("http://" + host);
        }
        if (port == 443) {
            rule.allowed.push_back("https://" + host);
        }
    }
    return rule;
}

} // namespace

struct server::impl final : outbox {
    class ws_session;

    // One open connection of the caps, given back when it closes: the
    // server's, and its address's once it is known.
    struct seat {
        explicit seat(impl &o) : owner(o) { ++owner.open; }
        ~seat() {
            --owner.open;
            owner.give_back(owner.per_address, address);
        }
        seat(const seat &) = delete;
        seat &operator=(const seat &) = delete;
        impl &owner;
        std::string address; // empty until counted
    };
    // One HTTP request of an address not answered yet.
    struct request_seat {
        request_seat(impl &o, std::string key) : owner(o), address(std::move(key)) {
            ++owner.requests[address];
        }
        ~request_seat() { owner.give_back(owner.requests, address); }
        request_seat(const request_seat &) = delete;
        request_seat &operator=(const request_seat &) = delete;
        impl &owner;
        std::string address;
    };

    class http_session : public std::enable_shared_from_this<http_session> {
      public:
        http_session(impl &owner, tcp::socket socket, bool via_proxy)
            : owner_(owner), seat_(std::make_unique<seat>(owner)), stream_(std::move(socket)),
              via_proxy_(via_proxy) {}
        // Counts against `address` now, when it is known before the request.
        void count(const std::string &address) {
            owner_.count_against(*seat_, address);
            request_ = std::make_unique<request_seat>(owner_, address);
        }
        void start() {
            parser_.emplace();
            parser_->header_limit(HEADER_CAP);
            // A body is refused from its head and never read (no limit: this
            // Beast takes none as a limit of nothing).
            parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
            stream_.expires_after(std::chrono::milliseconds(owner_.settings.limits.handshake_ms));
            http::async_read_header(
                stream_, buffer_, *parser_,
                [self = shared_from_this()](beast::error_code error, std::size_t) {
                    self->read(error);
                });
        }

      private:
        void read(beast::error_code error);
        void answer(const route &way, request_head request);
        void reply(http::status code, const std::string &text, bool head);
        void serve_file(const std::string &name, const request_head &request, bool keep_alive);
        void linger();
        template <typename Response>
        void send_response(const std::shared_ptr<Response> &response, bool then_linger);

        impl &owner_;
        std::unique_ptr<seat> seat_;
        std::unique_ptr<request_seat> request_;
        beast::tcp_stream stream_;
        bool via_proxy_;
        beast::flat_buffer buffer_;
        std::optional<http::request_parser<http::empty_body>> parser_;
        std::array<char, 4096> discard_{};
        std::size_t discarded_ = 0;
        std::size_t files_sent_ = 0;
    };

    // A WebSocket once Beast has answered its upgrade: the frames are read
    // and written here on the bare socket, so that every frame queued while
    // a write is out goes in the next write, all at once.
    class ws_session : public std::enable_shared_from_this<ws_session> {
      public:
        ws_session(impl &owner, std::unique_ptr<seat> taken, beast::tcp_stream stream)
            : owner_(owner), seat_(std::move(taken)), handshake_(std::in_place, std::move(stream)),
              socket_(owner.io), reader_(CLIENT_MESSAGE_CAP) {}
        ~ws_session() {
            owner_.counters.sent(queued_);
            owner_.forget_sweep(sweep_slot_);
        }
        ws_session(const ws_session &) = delete;
        ws_session &operator=(const ws_session &) = delete;

        // `early`: what the client sent after its request's head, before the answer.
        void start(const request_head &request, const std::string &early) {
            beast::get_lowest_layer(*handshake_).expires_never();
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout =
                std::chrono::milliseconds(owner_.settings.limits.handshake_ms);
            timeouts.idle_timeout = websocket::stream_base::none();
            handshake_->set_option(timeouts);
            if (early.size() > inbox_.size()) {
                return; // more than any frame it may send: the socket closes unanswered
            }
            std::copy(early.begin(), early.end(), inbox_.begin());
            filled_ = early.size();
            handshake_->async_accept(request, [self = shared_from_this()](beast::error_code error) {
                if (!error) {
                    self->opened();
                }
            });
        }

        void send(const shared_frame &frame) {
            if (closing_) {
                return;
            }
            if (queued_ + frame->size() > owner_.settings.queue_cap) {
                ++owner_.counters.slow_readers_dropped;
                drop();
                return;
            }
            queue(frame);
        }

        // Closes after what was sent before, and waits a moment for the client's answer.
        void close() { end_with(CLOSE_NORMAL, after_close::wait_for_answer); }

        // At the end of the loop's turn: what every read of the turn queued
        // goes in one write, so that under load fewer, fuller writes go out.
        void flush() {
            flush_due_ = false;
            if (!writing_ && !dropped_ && !waiting_.empty()) {
                write_waiting();
            }
        }

        // One pass of the idle sweep: a ping to a socket quiet for half the
        // idle time, the end for one quiet for all of it or past its closing
        // time, or whose close frame has not gone out in the idle time. Gives
        // when the sweep must look again, never later than that time: a
        // socket's times only move on.
        long sweep(long now_ms) {
            const long idle = owner_.settings.idle_ms;
            if (dropped_) {
                return NEVER;
            }
            if (closing_) {
                const long until = linger_until_ms_ >= 0 ? linger_until_ms_ : closing_ms_ + idle;
                if (now_ms >= until) {
                    drop();
                    return NEVER;
                }
                return until;
            }
            const long quiet = now_ms - heard_ms_;
            if (quiet >= idle) {
                ++owner_.counters.idle_closed;
                drop();
                return NEVER;
            }
            if (quiet >= idle / 2 && !pinged_) {
                pinged_ = true;
                send(owner_.ping);
            }
            return heard_ms_ + (pinged_ ? idle : idle / 2);
        }
        void moved_to_slot(std::size_t slot) { sweep_slot_ = slot; }

      private:
        enum class after_close { nothing, wait_for_answer, end };

        void opened() {
            socket_ = handshake_->next_layer().release_socket();
            beast::error_code ignored;
            socket_.non_blocking(true, ignored);
            handshake_.reset();
            id_ = owner_.next_id++;
            owner_.sockets[id_] = weak_from_this();
            heard_ms_ = owner_.now_ms();
            sweep_slot_ = owner_.sweep_from(this, heard_ms_);
            owner_.key_sequencer.connected(id_, heard_ms_, seat_->address);
            // A read first, not a wait: what came before the answer went out
            // woke no one, and a wait would wait for bytes after it.
            if (take_frames()) {
                read_now();
            }
        }

        // Waits for bytes, then reads what is there. Only right after a read
        // that emptied the socket (or found it empty): a wait is woken by
        // bytes that come after it began, so it must follow such a read, and
        // it saves trying one that would find nothing (a system call a message).
        void read() {
            socket_.async_wait(tcp::socket::wait_read,
                               [self = shared_from_this()](beast::error_code error) {
                                   if (error) {
                                       self->end_now();
                                       return;
                                   }
                                   self->read_now();
                               });
        }
        void read_now() {
            beast::error_code error;
            const std::size_t room = inbox_.size() - filled_;
            const std::size_t got =
                socket_.read_some(asio::buffer(inbox_.data() + filled_, room), error);
            if (error == asio::error::would_block) {
                read();
                return;
            }
            if (error) {
                end_now();
                return;
            }
            filled_ += got;
            heard_ms_ = owner_.now_ms();
            pinged_ = false;
            if (!take_frames()) {
                return;
            }
            if (got < room) {
                read();
            } else {
                asio::post(owner_.io, [self = shared_from_this()] { self->read_now(); });
            }
        }

        // Acts on every whole frame in the inbox; false when reading ends.
        bool take_frames() {
            std::size_t at = 0;
            for (;;) {
                if (dropped_) {
                    return false;
                }
                frame_event event;
                const std::size_t used = reader_.next(inbox_.data() + at, filled_ - at, event);
                if (used == 0) {
                    break;
                }
                at += used;
                if (!act_on(event)) {
                    return false;
                }
            }
            std::copy(inbox_.begin() + static_cast<long>(at),
                      inbox_.begin() + static_cast<long>(filled_), inbox_.begin());
            filled_ -= at;
            return true;
        }

        bool act_on(frame_event &event) {
            using kind = frame_event::kind;
            switch (event.what) {
            case kind::binary:
                if (!closing_) {
                    owner_.key_sequencer.received(id_, event.payload.data(), event.payload.size(),
                                                  heard_ms_);
                }
                return true;
            case kind::text:
                if (!closing_) {
                    owner_.key_sequencer.refuse(id_, fault::malformed,
                                                "the server takes binary frames only");
                }
                return true;
            case kind::ping:
                send(server_frame(frame_opcode::pong, event.payload.data(), event.payload.size()));
                return true;
            case kind::pong:
            case kind::none:
                return true;
            case kind::close:
                if (answer_ == after_close::wait_for_answer) {
                    end_now();
                } else {
                    end_with(CLOSE_NORMAL, after_close::end);
                }
                return true;
            case kind::refused:
                end_with(event.close_code, after_close::end);
                return false;
            }
            return false;
        }

        void queue(const shared_frame &frame) {
            owner_.counters.queued(frame->size());
            queued_ += frame->size();
            waiting_.push_back(frame);
            if (!writing_ && !flush_due_) {
                flush_due_ = true;
                owner_.flush_later(shared_from_this());
            }
        }

        // Every frame waiting, in one gathered write: tried at once, as most
        // go whole into the kernel's buffer; what is left waits for room.
        void write_waiting() {
            writing_ = true;
            writing_now_.swap(waiting_);
            buffers_.clear();
            std::size_t total = 0;
            for (const shared_frame &frame : writing_now_) {
                buffers_.emplace_back(frame->data(), frame->size());
                total += frame->size();
            }
            beast::error_code failed;
            std::size_t sent = socket_.write_some(buffers_, failed);
            if (failed == asio::error::would_block) {
                failed = {};
            }
            if (failed || sent == total) {
                written(failed);
                return;
            }
            auto unsent = buffers_.begin();
            while (sent >= unsent->size()) {
                sent -= unsent->size();
                ++unsent;
            }
            buffers_.erase(buffers_.begin(), unsent);
            buffers_.front() += sent;
            asio::async_write(socket_, buffers_,
                              [self = shared_from_this()](beast::error_code error, std::size_t) {
                                  self->written(error);
                              });
        }

        void written(beast::error_code error) {
            for (const shared_frame &frame : writing_now_) {
                queued_ -= frame->size();
                owner_.counters.sent(frame->size());
            }
            writing_now_.clear();
            if (error) {
                drop();
                return;
            }
            if (!waiting_.empty()) {
                write_waiting();
                return;
            }
            writing_ = false;
            if (closing_ && linger_until_ms_ < 0) {
                closed_frame_written();
            }
        }

        // The last frame a connection gets is a close; then it waits a moment
        // for the client's own close (if it began) or for the stream's end.
        void end_with(std::uint16_t code, after_close then) {
            if (dropped_) {
                return;
            }
            if (closing_) {
                if (then == after_close::end) {
                    answer_ = after_close::end;
                }
                return;
            }
            closing_ = true;
            closing_ms_ = owner_.now_ms();
            answer_ = then;
            queue(close_frame(code));
        }

        void closed_frame_written() {
            linger_until_ms_ = owner_.now_ms() + static_cast<long>(LINGER_MS.count());
            owner_.sweep_at(sweep_slot_, linger_until_ms_);
            if (answer_ == after_close::end) {
                beast::error_code ignored;
                socket_.shutdown(tcp::socket::shutdown_send, ignored);
            }
        }

        // The closing handshake is over, or the stream ended.
        void end_now() {
            if (dropped_) {
                return;
            }
            dropped_ = true;
            closing_ = true;
            beast::error_code ignored;
            socket_.shutdown(tcp::socket::shutdown_both, ignored);
            socket_.close(ignored);
            finish();
        }

        // Ends the connection without ceremony: a reader too slow or gone.
        // The sequencer hears of it after the send that found it, never inside.
        void drop() {
            if (dropped_) {
                return;
            }
            dropped_ = true;
            closing_ = true;
            beast::error_code ignored;
            socket_.close(ignored);
            asio::post(owner_.io, [self = shared_from_this()] { self->finish(); });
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
        std::optional<websocket::stream<beast::tcp_stream>>
            handshake_; // until the upgrade's answer
        tcp::socket socket_;
        frame_reader reader_;
        // Room for the largest frame a client may send (a control frame) several times over.
        std::array<std::uint8_t, 512> inbox_{};
        std::size_t filled_ = 0;
        client_id id_ = 0;
        std::vector<shared_frame> waiting_;     // queued while a write is out
        std::vector<shared_frame> writing_now_; // in the write that is out
        std::vector<asio::const_buffer> buffers_;
        std::size_t queued_ = 0; // bytes of both
        bool writing_ = false;
        bool flush_due_ = false; // a flush is waiting for the turn's end
        bool closing_ = false;   // a close frame is queued: nothing more is sent
        after_close answer_ = after_close::nothing;
        long closing_ms_ = 0;       // when the close frame was queued
        long linger_until_ms_ = -1; // once the close frame is written
        std::size_t sweep_slot_ = NO_SLOT;
        long heard_ms_ = 0; // when the client last sent anything
        bool pinged_ = false;
        bool dropped_ = false;
        bool finished_ = false;
    };

    explicit impl(const server_settings &given)
        : settings(given), acceptor(io), ticker(io), pause(io),
          key_sequencer(
              *this, given.limits, [] { return static_cast<std::uint32_t>(std::time(nullptr)); },
              given.prefix) {
        raise_open_file_limit(settings.connections);
        beast::error_code error;
        const asio::ip::address address = asio::ip::make_address(settings.bind, error);
        if (error) {
            throw std::runtime_error("--bind needs an IP address, not '" + settings.bind + "'");
        }
        if (settings.trusted_proxy) {
            proxy = asio::ip::make_address(*settings.trusted_proxy, error);
            if (error) {
                throw std::runtime_error("--trusted-proxy needs an IP address, not '" +
                                         *settings.trusted_proxy + "'");
            }
        }
        for (const std::string &each : settings.origins) {
            const bool web = each.rfind("http://", 0) == 0 || each.rfind("https://", 0) == 0;
            const std::size_t rest = each.find("//") + 2;
            if (!web || each.size() == rest || each.find('/', rest) != std::string::npos) {
                throw std::runtime_error(
                    "--origin needs http://HOST[:PORT] or https://HOST[:PORT], not '" + each + "'");
            }
        }
        if (settings.web_dir) {
            page = page_folder(*settings.web_dir);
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
        port = acceptor.local_endpoint().port();
        routes.origins = origins_for(settings, port);
        routes.page = settings.web_dir.has_value();
        routes.metrics = settings.metrics;
        routes.prefix = settings.prefix;
    }

    long now_ms() const {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
    }

    void send(client_id client, bytes message) override {
        if (auto session = find(client)) {
            session->send(server_frame(frame_opcode::binary, message.data(), message.size()));
        } else if (const auto local = locals.find(client); local != locals.end()) {
            local->second.deliver(std::move(message));
        }
    }
    // One frame for the whole room, shared by every socket's queue.
    void send_to(const std::vector<client_id> &clients, const bytes &message) override {
        shared_frame frame;
        for (const client_id client : clients) {
            if (auto session = find(client)) {
                if (!frame) {
                    frame = server_frame(frame_opcode::binary, message.data(), message.size());
                }
                session->send(frame);
            } else if (const auto local = locals.find(client); local != locals.end()) {
                local->second.deliver(message);
            }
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
    void note(const std::string &line) override {
        std::fprintf(stderr, "room server: %s\n", line.c_str());
    }
    // One flush for every socket that was sent to in this turn, posted once:
    // it runs after the reads the loop has already woken for.
    void flush_later(std::shared_ptr<ws_session> session) {
        due_flushes.push_back(std::move(session));
        if (!flush_posted) {
            flush_posted = true;
            asio::post(io, [this] { flush_all(); });
        }
    }
    void flush_all() {
        flush_posted = false;
        flushing.swap(due_flushes);
        for (const auto &each : flushing) {
            each->flush();
        }
        flushing.clear();
    }

    std::shared_ptr<ws_session> find(client_id client) {
        const auto found = sockets.find(client);
        return found == sockets.end() ? nullptr : found->second.lock();
    }

    // The refusal for one more connection of `address`, empty if it may come.
    std::string over_cap(const std::string &address) const {
        const auto connections = per_address.find(address);
        if (connections != per_address.end() &&
            connections->second >= settings.connections_per_address) {
            return "this address has as many connections open as it may";
        }
        const auto waiting = requests.find(address);
        if (waiting != requests.end() && waiting->second >= settings.requests_per_address) {
            return "this address has as many requests in progress as it may";
        }
        return "";
    }
    void count_against(seat &held, const std::string &address) {
        held.address = address;
        ++per_address[address];
    }
    void give_back(std::map<std::string, std::size_t> &counts, const std::string &address) {
        const auto found = counts.find(address);
        if (found != counts.end() && --found->second == 0) {
            counts.erase(found);
        }
    }

    void accept() {
        acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted || !acceptor.is_open()) {
                return;
            }
            if (error) {
                // Out of files or memory: wait for connections to close, never spin.
                ++counters.accept_failures;
                pause.expires_after(accept_pause);
                accept_pause = std::min(accept_pause * 2, LONGEST_ACCEPT_PAUSE);
                pause.async_wait([this](beast::error_code waited) {
                    if (!waited) {
                        accept();
                    }
                });
                return;
            }
            accept_pause = FIRST_ACCEPT_PAUSE;
            take(std::move(socket));
            accept();
        });
    }
    void take(tcp::socket socket) {
        beast::error_code error;
        const tcp::endpoint peer = socket.remote_endpoint(error);
        if (error) {
            return;
        }
        const bool via_proxy = proxy && peer.address() == *proxy;
        const std::string address = via_proxy ? "" : address_key(peer.address());
        std::string refusal =
            open >= settings.connections ? "the server has as many connections as it holds" : "";
        if (refusal.empty() && !via_proxy) {
            refusal = over_cap(address);
        }
        if (!refusal.empty()) {
            ++counters.connections_turned_away;
            turn_away(socket, refusal);
            return;
        }
        // Each key is a frame of its own: send it now, not with the next.
        socket.set_option(tcp::no_delay(true), error);
        if (settings.send_buffer > 0) {
            socket.set_option(asio::socket_base::send_buffer_size(settings.send_buffer), error);
        }
        auto session = std::make_shared<http_session>(*this, std::move(socket), via_proxy);
        if (!via_proxy) {
            session->count(address);
        }
        session->start();
    }

    void tick() {
        ticker.expires_after(std::chrono::milliseconds(250));
        ticker.async_wait([this](beast::error_code error) {
            if (error) {
                return;
            }
            const long now = now_ms();
            key_sequencer.expire(now);
            sweep(now);
            if (draining && ((sockets.empty() && open == 0) ||
                             std::chrono::steady_clock::now() >= drain_deadline)) {
                io.stop();
                return;
            }
            tick();
        });
    }

    // Every socket's idle and closing times, by this one timer rather than
    // one a socket; only the sockets whose time may have come are touched.
    // A socket's sweep neither ends nor opens one, so the slots stay put.
    void sweep(long now) {
        for (sweep_slot &each : sweep_slots) {
            if (each.due_ms <= now) {
                each.due_ms = each.session->sweep(now);
            }
        }
    }
    std::size_t sweep_from(ws_session *session, long heard_ms) {
        sweep_slots.push_back({session, heard_ms + settings.idle_ms / 2});
        return sweep_slots.size() - 1;
    }
    void sweep_at(std::size_t slot, long due_ms) {
        if (slot != NO_SLOT) {
            sweep_slots[slot].due_ms = std::min(sweep_slots[slot].due_ms, due_ms);
        }
    }
    void forget_sweep(std::size_t slot) {
        if (slot == NO_SLOT) {
            return;
        }
        sweep_slots[slot] = sweep_slots.back();
        sweep_slots[slot].session->moved_to_slot(slot);
        sweep_slots.pop_back();
    }

    void begin_drain() {
        if (draining) {
            return;
        }
        draining = true;
        drain_deadline = std::chrono::steady_clock::now() + DRAIN_TIME;
        beast::error_code ignored;
        acceptor.close(ignored);
        key_sequencer.close_all("the server is restarting: this network game ends");
    }

    std::string metrics_text() const { return counters.text(open, sockets.size(), key_sequencer); }

    server_settings settings;
    unsigned short port = 0;
    std::size_t open = 0; // before io: sessions that never ran out give their seat back as it goes
    std::map<std::string, std::size_t> per_address; // open connections of each address
    std::map<std::string, std::size_t> requests;    // unanswered HTTP requests of each
    server_counters counters;
    std::optional<asio::ip::address> proxy;
    std::optional<page_folder> page;
    file_digests digests; // of the page's files, each version read once
    route_settings routes;
    // Every socket past its upgrade, for the sweep, with when it must look at it next;
    // before io, whose end still ends sockets.
    struct sweep_slot {
        ws_session *session;
        long due_ms;
    };
    std::vector<sweep_slot> sweep_slots;
    asio::io_context io{1};
    tcp::acceptor acceptor;
    asio::steady_timer ticker;
    asio::steady_timer pause;
    std::chrono::milliseconds accept_pause = FIRST_ACCEPT_PAUSE;
    bool draining = false;
    std::chrono::steady_clock::time_point drain_deadline;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::atomic<client_id> next_id{1};
    std::unordered_map<client_id, std::weak_ptr<ws_session>> sockets;
    std::vector<std::shared_ptr<ws_session>> due_flushes; // sent to in this turn
    std::vector<std::shared_ptr<ws_session>> flushing;    // being flushed
    bool flush_posted = false;
    const shared_frame ping = server_frame(frame_opcode::ping, nullptr, 0);
    std::map<client_id, local_client> locals; // clients in this process
    sequencer key_sequencer; // last: it is made after, and gone before, what it sends through
};

void server::impl::http_session::read(beast::error_code error) {
    if (error) {
        const http::status status = read_refusal(error, !parser_->get().target().empty());
        if (status != http::status::unknown) {
            reply(status,
                  status == http::status::bad_request    ? "that is not an HTTP request"
                  : status == http::status::uri_too_long ? "too long an address"
                                                         : "too large a request head",
                  false);
        }
        return;
    }
    request_head request = parser_->release();
    if (via_proxy_) {
        const auto client = forwarded_for(request);
        if (!client) {
            reply(http::status::bad_request, "a request through the proxy names no client", false);
            return;
        }
        const std::string address = address_key(*client);
        const std::string refusal = owner_.over_cap(address);
        if (!refusal.empty()) {
            ++owner_.counters.connections_turned_away;
            reply(http::status::service_unavailable, refusal, false);
            return;
        }
        count(address);
    }
    const route way = route_request(request, owner_.routes);
    answer(way, std::move(request));
}

void server::impl::http_session::answer(const route &way, request_head request) {
    request_.reset();
    switch (way.kind) {
    case route_kind::refused:
        reply(way.status, way.text, way.head);
        return;
    case route_kind::socket:
        if (owner_.draining) {
            reply(http::status::service_unavailable, "the server is restarting", false);
            return;
        }
        ++owner_.counters.responses[101];
        std::make_shared<ws_session>(owner_, std::move(seat_), std::move(stream_))
            ->start(request, beast::buffers_to_string(buffer_.cdata()));
        return;
    case route_kind::health:
        reply(http::status::ok, owner_.draining ? "restarting" : "ok", way.head);
        return;
    case route_kind::metrics:
        reply(http::status::ok, owner_.metrics_text(), way.head);
        return;
    case route_kind::file:
        serve_file(way.file, request,
                   request.keep_alive() && !via_proxy_ && ++files_sent_ < FILES_PER_CONNECTION);
        return;
    }
}

void server::impl::http_session::reply(http::status code, const std::string &text, bool head) {
    ++owner_.counters.responses[static_cast<int>(code)];
    auto response = std::make_shared<http::response<http::string_body>>(code, 11);
    response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->keep_alive(false);
    if (code == http::status::method_not_allowed) {
        response->set(http::field::allow, "GET, HEAD");
    }
    response->body() = text.back() == '\n' ? text : text + "\n";
    response->prepare_payload();
    if (head) {
        response->body().clear();
    }
    send_response(response, code != http::status::ok);
}

void server::impl::http_session::serve_file(const std::string &name, const request_head &request,
                                            bool keep_alive) {
    const auto offered = request[http::field::accept_encoding];
    page_file sent = owner_.page->open_for(name, accepted({offered.data(), offered.size()}));
    const file_facts facts = facts_of(name, sent, owner_.digests);
    beast::error_code error;
    http::file_body::value_type body;
    if (sent.file.is_open()) {
        body.reset(std::move(sent.file), error);
    }
    if (!body.is_open() || error) {
        reply(http::status::not_found, "no such file", request.method() == http::verb::head);
        return;
    }
    http::response_header<> head = file_answer(request, facts);
    mark_file(head);
    ++owner_.counters.responses[static_cast<int>(head.result())];
    if (head.result() == http::status::not_modified || request.method() == http::verb::head) {
        const bool whole = head.result() == http::status::ok;
        auto response = std::make_shared<http::response<http::empty_body>>(std::move(head));
        if (whole) {
            response->content_length(body.size());
        }
        response->keep_alive(keep_alive);
        send_response(response, false);
        return;
    }
    auto response =
        std::make_shared<http::response<http::file_body>>(std::move(head), std::move(body));
    response->keep_alive(keep_alive);
    response->prepare_payload();
    send_response(response, false);
}

// After a refusal the client may still be sending (a body, the rest of a
// head): reading it for a moment lets the answer arrive before the close.
void server::impl::http_session::linger() {
    stream_.async_read_some(asio::buffer(discard_),
                            [self = shared_from_this()](beast::error_code error, std::size_t n) {
                                self->discarded_ += n;
                                if (!error && self->discarded_ < LINGER_CAP) {
                                    self->linger();
                                }
                            });
}

template <typename Response>
void server::impl::http_session::send_response(const std::shared_ptr<Response> &response,
                                               bool then_linger) {
    stream_.expires_after(std::chrono::seconds(30));
    http::async_write(
        stream_, *response,
        [self = shared_from_this(), response, then_linger](beast::error_code error, std::size_t) {
            // A file's connection stays for the page's next request, read as the first was.
            if (!error && response->keep_alive()) {
                self->start();
                return;
            }
            beast::error_code ignored;
            self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
            if (!error && then_linger) {
                self->stream_.expires_after(LINGER_TIME);
                self->linger();
            }
        });
}

server::server(const server_settings &settings) : impl_(std::make_unique<impl>(settings)) {}

server::~server() = default;

unsigned short server::port() const { return impl_->port; }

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
        state->key_sequencer.connected(id, state->now_ms(), LOCAL_ADDRESS);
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

void server::drain() {
    asio::post(impl_->io, [this] { impl_->begin_drain(); });
}

} // namespace net
