// The player-facing lines of a room: stories of views told in turn, each step
// with the lines that must stand and the notices it must bring; the names
// learnt from the keys the game took at its name prompts; and a real session
// turned into a view (a refusal, a countdown).
#include "netplay/name_keys.h"
#include "netplay/room_messages.h"

#include "platform/pc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;
using netplay::room_view;
// Zero holds no seat bit, so a view that owns NONE is a watcher's.
constexpr std::uint8_t NONE = 0;
constexpr std::uint8_t S1 = net::SEAT_1;
constexpr std::uint8_t S2 = net::SEAT_2;
constexpr std::uint8_t BOTH = net::BOTH_SEATS;

// In the room, holding `own`, with the seats in `present` held by someone there.
room_view in_room(std::uint8_t own, std::uint8_t present, int watchers = 0) {
    // The two seat arguments say different things: `own` is what this client holds, `present` is
    // what the room's status reports as held. An `own` of S1 with `present` NONE is the moment
    // after the welcome and before the first status.
    room_view view;
    view.welcomed = true;
    view.own_seats = own;
    view.status.connected = true;
    view.status.seats = present;
    // Counts held seats, not clients, so one client in both seats still gives 2.
    view.status.players = (present & S1 ? 1 : 0) + (present & S2 ? 1 : 0);
    // A view without a seat is itself one of the watchers, so in_room(NONE, S1) reports 1 even
    // though the caller passes none.
    view.status.watchers = watchers + (own == NONE ? 1 : 0);
    return view;
}

// Both seats stay marked as held, so only `connected` tells this view from a healthy room. A pause
// of -1 means that no pause is running, and the line then carries no number of seconds.
room_view lost(std::uint8_t own, long reconnect_in_ms) {
    room_view view = in_room(own, S1 | S2);
    view.status.connected = false;
    view.reconnect_in_ms = reconnect_in_ms;
    return view;
}

// The status keeps its defaults here, so the lines can come only from these three values.
// `welcomed` decides the wording: before a welcome the end reads as a failed join, after it the
// fault's own text stands alone.
room_view ended(bool welcomed, std::optional<net::fault> refusal, std::string fault) {
    room_view view;
    view.welcomed = welcomed;
    view.finished = true;
    view.refusal = refusal;
    view.fault = std::move(fault);
    return view;
}

// One view and what must follow from it. `standing` is the whole list of lines after the view,
// while `notices` holds just what this step added.
struct step {
    room_view view;
    lines standing;
    lines notices;
};

struct story {
    const char *what;
    std::string player_1_name; // typed at the name prompts, "" for none
    std::string player_2_name;
    std::vector<step> steps;
};

// All keys of one name carry the same serial, which makes them one prompt. The closing ENTER is
// needed, because an unfinished name is not used in any line. The cast keeps a char above 127 from
// turning into a negative key code.
void type_name(netplay::room_messages &messages, int player, int serial, const std::string &keys) {
    const pc::waiting_prompt at{pc::prompt::name, player, serial};
    for (const char key : keys) {
        messages.key_taken(at, static_cast<unsigned char>(key));
    }
    messages.key_taken(at, pc::KEY_ENTER);
}

TEST(RoomMessages, EachStoryGivesItsLinesStepByStep) {
    const room_view connecting{};
    // Order matters within a story: the same view in_room(S1, S1) reads "waiting for your friend"
    // at first and "Bob left" once Bob has been seen. Seconds are rounded up, so 2000 ms shows 2
    // s, 2999 shows 3 s and 250 shows 1 s. Most refusals give a headline and then the server's own
    // words, but a wrong code gives the headline alone. A failed join with no refusal means the
    // server was not reached, and a fault without a headline of its own, such as the timeout,
    // falls back to "the server refused".
    const std::vector<story> stories = {
        {"the host waits, the friend comes, leaves and comes back",
         "Ann",
         "Bob",
         {{connecting, {"connecting to the server"}, {}},
          {in_room(S1, S1), {"waiting for your friend"}, {}},
          {in_room(S1, S1 | S2), {}, {"Bob joined"}},
          {in_room(S1, S1 | S2, 1), {}, {}},
          {in_room(S1, S1), {"Bob left \u2014 waiting for them to come back"}, {}},
          {in_room(S1, S1 | S2), {}, {"Bob joined"}}}},
        {"before a name is typed the other is player 2",
         "",
         "",
         {{in_room(S1, S1), {"waiting for your friend"}, {}},
          {in_room(S1, S1 | S2), {}, {"player 2 joined"}},
          {in_room(S1, S1), {"player 2 left \u2014 waiting for them to come back"}, {}}}},
        {"the joiner finds the host there and hears of no join",
         "Ann",
         "",
         {{in_room(S2, S1 | S2), {}, {}},
          {in_room(S2, S2), {"Ann left \u2014 waiting for them to come back"}, {}},
          {ended(true, net::fault::host_left, "the host ended the game"),
           {"the host ended the game"},
           {}}}},
        {"one client in both seats waits for nobody", "", "", {{in_room(BOTH, BOTH), {}, {}}}},
        {"a watcher hears of both players by name",
         "Ann",
         "Bob",
         {{in_room(NONE, S1), {"waiting for Bob to join"}, {}},
          {in_room(NONE, S1 | S2), {}, {"Bob joined"}},
          {in_room(NONE, S2), {"Ann left \u2014 waiting for them to come back"}, {}}}},
        {"a lost connection counts the real pause down, then tries",
         "",
         "",
         {{in_room(S2, S1 | S2), {}, {}},
          {lost(S2, 2000), {"connection lost, trying again (2 s)"}, {}},
          {lost(S2, 2999), {"connection lost, trying again (3 s)"}, {}},
          {lost(S2, 250), {"connection lost, trying again (1 s)"}, {}},
          {lost(S2, -1), {"connection lost, trying again"}, {}},
          {in_room(S2, S1 | S2), {}, {}},
          {ended(true, std::nullopt, "lost the connection to the server and could not get it back"),
           {"lost the connection to the server and could not get it back"},
           {}}}},
        {"a status that has not come yet says nothing", "", "", {{in_room(S1, NONE), {}, {}}}},
        {"a clean goodbye leaves nothing to say",
         "",
         "",
         {{ended(true, std::nullopt, ""), {}, {}}}},
        {"every refusal of a join in words",
         "",
         "",
         {{ended(false, net::fault::wrong_code, "no room has that code"),
           {"cannot join: no such room"},
           {}},
          {ended(false, net::fault::room_full, "the room has both its players"),
           {"cannot join: the room is full", "the room has both its players"},
           {}},
          {ended(false, net::fault::server_full, "the server has as many rooms as it holds"),
           {"cannot join: the server is full", "the server has as many rooms as it holds"},
           {}},
          {ended(false, net::fault::version_mismatch, "the server is older"),
           {"cannot join: version mismatch", "the server is older"},
           {}},
          {ended(false, net::fault::wrong_server, "that code is another server's"),
           {"cannot join: that code belongs to another server", "that code is another server's"},
           {}},
          {ended(false, std::nullopt, "cannot connect: Connection refused"),
           {"cannot join: cannot reach the server", "cannot connect: Connection refused"},
           {}},
          {ended(false, net::fault::timeout, "the server waited too long for a hello"),
           {"cannot join: the server refused", "the server waited too long for a hello"},
           {}}}},
    };
    for (const story &told : stories) {
        SCOPED_TRACE(told.what);
        // A new object for each story, because names and the seats seen earlier change what later
        // views say.
        netplay::room_messages messages;
        // An empty name is skipped, not typed as a bare ENTER, so the "player 1" and "player 2"
        // fallbacks are tested with no name prompt seen at all.
        if (!told.player_1_name.empty()) {
            type_name(messages, 0, 1, told.player_1_name);
        }
        if (!told.player_2_name.empty()) {
            type_name(messages, 1, 2, told.player_2_name);
        }
        for (std::size_t at = 0; at < told.steps.size(); ++at) {
            // Steps count from 0 in a failure's trace, so "step 2" of the first story is the one
            // where Bob joins.
            SCOPED_TRACE("step " + std::to_string(at));
            messages.see(told.steps[at].view);
            EXPECT_EQ(messages.standing(), told.steps[at].standing);
            // Notices are taken at every step, so each list is compared with this step's news
            // alone. In the first story "Bob joined" must be gone when a watcher arrives in the
            // next step.
            EXPECT_EQ(messages.take_notices(), told.steps[at].notices);
        }
    }
}

// The wait is the time until the rounded-up second shown becomes another one. At 2300 ms the line
// says 3 s and turns to 2 s after 300 ms; at 2000 it says 2 s and holds for a full 1000. At 250
// the pause itself ends first. With no countdown on screen the answer is -1.
TEST(RoomMessages, TheCountdownAsksToBeLookedAtWhenItsSecondChanges) {
    netplay::room_messages messages;
    const struct {
        room_view view;
        long refresh_in_ms;
    } cases[] = {
        {lost(S1, 2000), 1000}, {lost(S1, 2300), 300}, {lost(S1, 250), 250},
        {lost(S1, -1), -1},     {in_room(S1, S1), -1},
    };
    for (const auto &each : cases) {
        messages.see(each.view);
        // The message reads the first standing line, so a case added here must be a view that has
        // one; at(0) throws on an empty list.
        EXPECT_EQ(messages.refresh_in_ms(), each.refresh_in_ms) << messages.standing().at(0);
    }
}

// Players are counted from 0 in the code and from 1 in the fallback names, so index 1 is "player
// 2". The backspace case runs B, Bx, B, Bo, Bob. In the case of fifteen letters seventeen are
// typed: p and q are dropped, and ENTER still finishes the name.
TEST(PlayerNames, AreTheKeysTheGameTookAtEachPlayersNamePrompt) {
    const int BACK = pc::KEY_BACKSPACE;
    const int ENTER = pc::KEY_ENTER;
    const struct {
        const char *what;
        std::vector<int> keys;
        std::string name;
    } cases[] = {
        {"a name", {'B', 'o', 'b', ENTER}, "Bob"},
        {"unfinished: not known yet", {'B', 'o'}, "player 2"},
        {"backspace takes a letter back", {'B', 'x', BACK, 'o', 'b', ENTER}, "Bob"},
        {"ENTER and BACKSPACE on nothing do nothing", {BACK, ENTER, 'B', ENTER}, "B"},
        {"at most fifteen letters",
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q',
          ENTER},
         "abcdefghijklmno"},
        {"what no screen shows becomes '?'", {'B', 0x07, 0xE9, 'b', ENTER}, "B??b"},
    };
    for (const auto &each : cases) {
        netplay::player_names names;
        for (const int key : each.keys) {
            // Every key carries player 1 and serial 4, so the whole row is one prompt.
            names.key_taken({pc::prompt::name, 1, 4}, key);
        }
        EXPECT_EQ(names.name(1), each.name) << each.what;
        // Keys at one player's prompt must leave the other player's name alone.
        EXPECT_EQ(names.name(0), "player 1") << each.what;
    }
}

// The serial tells one asking from the next. The 'A' left unfinished at serial 2 is dropped when
// serial 3 begins, so the name is "C" and not "AC". The '5' at the speed prompt goes into no name.
// At serial 5 the 'D' has no ENTER yet, so the finished "C" still stands.
TEST(PlayerNames, KeysAtOtherPromptsAndANewPromptsStartDoNotMix) {
    netplay::player_names names;
    names.key_taken({pc::prompt::speed, 0, 1}, '5');
    names.key_taken({pc::prompt::name, 0, 2}, 'A');
    names.key_taken({pc::prompt::name, 0, 3}, 'C'); // the next match asks again
    names.key_taken({pc::prompt::name, 0, 3}, pc::KEY_ENTER);
    EXPECT_EQ(names.name(0), "C");
    names.key_taken({pc::prompt::name, 0, 5}, 'D');
    EXPECT_EQ(names.name(0), "C"); // until the new one is finished
}

// A keyboard with its keys typed in advance: each poll takes one from the front. It ignores the
// time it may wait and answers nothing once empty, which is what ends the reading loop.
struct typed_keys final : pc::key_source {
    std::string keys;
    std::optional<int> poll(long) override {
        if (keys.empty()) {
            return std::nullopt;
        }
        const int key = static_cast<unsigned char>(keys.front());
        keys.erase(0, 1);
        return key;
    }
};

// The wrapper must do two things at once: hand every key on unchanged and report it with the
// prompt current at that time. The name is known at the end only because '\r' counts as ENTER.
TEST(NameKeys, TellTheMessagesEveryKeyTakenAtThePromptOfTheWait) {
    typed_keys typed;
    typed.keys = "Bob\r";
    netplay::room_messages messages;
    netplay::name_keys keys(typed, messages);
    // The current prompt is shared by the whole process, so it is saved here and put back before
    // the checks; otherwise later tests would start at this name prompt.
    const pc::waiting_prompt before = pc::prompt_now();
    pc::prompt_now() = {pc::prompt::name, 1, 9};
    std::string passed;
    while (const std::optional<int> key = keys.poll(0)) {
        passed += static_cast<char>(*key);
    }
    pc::prompt_now() = before;
    EXPECT_EQ(passed, "Bob\r");
    EXPECT_EQ(messages.names().name(1), "Bob");
}

// A link without a network. It numbers connections from 1 and drops what is sent, so a test can
// play the server by handing bytes to the session under the latest number.
struct noting_link final : netplay::link {
    int connections = 0;
    int connect(const std::string &) override { return ++connections; }
    void send(net::bytes) override {}
    void close() override {}
};

TEST(RoomView, TellsASessionsRefusalAndItsReconnectPause) {
    noting_link link;
    netplay::client_session refused(link, net::role::join, "ABCDEFGHJKMN", 1);
    refused.start();
    const net::bytes no_room = net::encode(
        net::server_message(net::error{net::fault::wrong_code, "no room has that code"}));
    // The session is told which connection the bytes came on. Both sessions share the link, so the
    // count must be read before another session connects and raises it.
    refused.received(link.connections, no_room.data(), no_room.size(), 0);
    refused.lost(link.connections, "", 0);
    netplay::room_messages messages;
    messages.see(netplay::view_of(refused, 0));
    EXPECT_EQ(messages.standing(), lines{"cannot join: no such room"});

    netplay::client_session away(link, net::role::join, "ABCDEFGHJKMN", 2);
    away.start();
    net::welcome greeting;
    greeting.seats = S2;
    greeting.join_code = "JJJJJJJJJJJJ";
    greeting.watch_code = "WWWWWWWWWWWW";
    const net::bytes welcome = net::encode(net::server_message(greeting));
    away.received(link.connections, welcome.data(), welcome.size(), 0);
    away.lost(link.connections, "", 1000); // the first pause is 250 ms
    // The loss at 1000 with a pause of 250 sets the next try at 1250, so at 1100 there are 150 ms
    // left. Rounded up, the line below says 1 s.
    EXPECT_EQ(netplay::view_of(away, 1100).reconnect_in_ms, 150);
    // The same messages object has just shown a refusal; the new session's view must replace that
    // line completely.
    messages.see(netplay::view_of(away, 1100));
    EXPECT_EQ(messages.standing(), lines{"connection lost, trying again (1 s)"});
}

} // namespace
