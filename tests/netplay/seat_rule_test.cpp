// The seat rule as players meet it: whose keys each kind of wait takes.
#include "net/protocol.h"
#include "netplay/seat_rule.h"
#include "platform/pc.h"

#include <gtest/gtest.h>

namespace {

using pc::prompt;

// The default serial makes repeated calls name the same wait; a test passes another serial to
// begin a new one.
pc::waiting_prompt at(prompt kind, int player = 0, int serial = 1) {
    return {kind, player, serial};
}

struct typed {
    pc::waiting_prompt wait;
    std::uint8_t seats;
    int code;
    bool taken;
};

// One rule object sees the whole list, because who owns an entry is carried from key to key. The
// order of the list is therefore part of each case.
void expect_in_turn(const char *name, const std::vector<typed> &keys) {
    netplay::seat_rule rule;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(rule.takes(keys[i].wait, keys[i].seats, keys[i].code), keys[i].taken)
            << name << ", key " << i;
    }
}

constexpr std::uint8_t ONE = net::SEAT_1;
constexpr std::uint8_t TWO = net::SEAT_2;
constexpr std::uint8_t BOTH = net::BOTH_SEATS;

// Player 0's prompts belong to seat 1 and player 1's to seat 2. A client holding both seats passes
// at either, since its seats include the one needed.
TEST(SeatRule, APlayersOwnPromptTakesOnlyTheirSeat) {
    for (const prompt kind : {prompt::name, prompt::speed, prompt::angle}) {
        expect_in_turn("player 1's", {{at(kind, 0), TWO, 'n', false},
                                      {at(kind, 0), ONE, 'A', true},
                                      {at(kind, 0), BOTH, 'b', true}});
        expect_in_turn("player 2's", {{at(kind, 1), ONE, '5', false},
                                      {at(kind, 1), TWO, '5', true},
                                      {at(kind, 1), BOTH, 13, true}});
    }
}

TEST(SeatRule, AnyKeyWaitsTakeEitherSeat) {
    for (const prompt kind : {prompt::title, prompt::notice, prompt::fallover, prompt::matchover}) {
        expect_in_turn("any key", {{at(kind), TWO, ' ', true}, {at(kind), ONE, ' ', true}});
    }
}

// Seat 2's '1' claims the first entry, so seat 1 is refused, and even its ENTER (13) does not end
// it. Seat 2's own ENTER does, and then seat 1's '5' claims the next.
TEST(SeatRule, AnEntryOfNoOnesBelongsToItsFirstKeysSeatUntilEnter) {
    expect_in_turn("the settings' numbers", {
                                                {at(prompt::none), TWO, '1', true},
                                                {at(prompt::none), ONE, '9', false},
                                                {at(prompt::none), TWO, '0', true},
                                                {at(prompt::none), ONE, 13, false},
                                                {at(prompt::none), TWO, 13, true},
                                                {at(prompt::none), ONE, '5', true},
                                                {at(prompt::none), TWO, '5', false},
                                            });
    // The first key claims the question even when it is no answer, as the 'x' shows. Serial 5 is a
    // new question, open to seat 2. The number entry after it is open again too, although its
    // serial is still 5.
    expect_in_turn("a yes/no question, then the next",
                   {
                       {at(prompt::yesno, 0, 4), ONE, 'x', true},
                       {at(prompt::yesno, 0, 4), TWO, 'n', false},
                       {at(prompt::yesno, 0, 4), ONE, 'y', true},
                       {at(prompt::yesno, 0, 5), TWO, 'n', true},
                       {at(prompt::none, 0, 5), ONE, '1', true},
                   });
    // An entry claimed by a client with both seats stays open to a key from either one.
    expect_in_turn("both seats at one keyboard", {
                                                     {at(prompt::none), BOTH, '1', true},
                                                     {at(prompt::none), ONE, '2', true},
                                                     {at(prompt::none), TWO, '3', true},
                                                 });
}

} // namespace
