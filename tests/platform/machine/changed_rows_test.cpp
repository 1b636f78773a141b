// The rows a drawing call marks as changed cover every pixel it changed, so
// that a back end shown only those rows never keeps a stale one; and the
// platform presents them at each wait, then forgets them.
#include "platform/framebuffer.h"
#include "platform/headless/backend.h"
#include "platform/headless/script_keys.h"
#include "platform/pc.h"
#include "platform/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Rows where `before` and `after` differ, and whether all lie in the marked range.
testing::AssertionResult changes_are_marked(const pc::framebuffer &before,
                                            const pc::framebuffer &after) {
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        const bool differs =
            !std::equal(before.row(y), before.row(y) + pc::SCREEN_WIDTH, after.row(y));
        // The range includes both its ends. Only changes outside it fail: rows marked without need
        // are allowed, as they cost a back end some work but leave nothing stale.
        if (differs && (y < after.first_changed || y > after.last_changed)) {
            return testing::AssertionFailure() << "row " << y << " changed outside rows "
                                               << after.first_changed << ".." << after.last_changed;
        }
    }
    return testing::AssertionSuccess();
}

TEST(ChangedRows, EveryDrawingCallMarksTheRowsItChanged) {
    std::mt19937 draw(20261224);
    // The generator is captured by reference, so every call draws from one continuing sequence.
    auto coordinate = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(draw);
    };
    const std::vector<std::pair<const char *, std::function<void()>>> calls = {
        {"line",
         [&] {
             // The end points may lie off the screen, so the marks are also tested for clipped
             // lines.
             pc::line(coordinate(-50, 700), coordinate(-50, 530), coordinate(-50, 700),
                      coordinate(-50, 530));
         }},
        {"putpixel",
         [&] { pc::putpixel(coordinate(-5, 645), coordinate(-5, 485), coordinate(0, 15)); }},
        {"fillellipse",
         [&] {
             pc::fillellipse(coordinate(-20, 660), coordinate(-20, 500), coordinate(0, 90),
                             coordinate(0, 90));
         }},
        {"floodfill",
         [&] { pc::floodfill(coordinate(0, 639), coordinate(0, 479), coordinate(0, 15)); }},
        {"outtextxy",
         [&] {
             pc::settextstyle(coordinate(0, 1), pc::HORIZ_DIR, coordinate(1, 6));
             pc::outtextxy(coordinate(0, 639), coordinate(0, 479), "WORM!");
         }},
        {"printf",
         [&] {
             // Cursor positions count from 1. Up to 200 characters are printed, more than a row of
             // 80 columns can hold, so one call may touch more than one text row.
             pc::gotoxy(coordinate(1, 80), coordinate(1, 25));
             pc::printf("%s",
                        std::string(static_cast<std::size_t>(coordinate(1, 200)), 'x').c_str());
         }},
        {"clearviewport", [] { pc::clearviewport(); }},
    };
    pc::reset_machine();
    for (int round = 0; round < 3000; ++round) {
        const auto &[name, call] =
            calls[static_cast<std::size_t>(coordinate(0, static_cast<int>(calls.size()) - 1))];
        pc::setcolor(coordinate(0, 15));
        pc::setfillstyle(pc::SOLID_FILL, coordinate(0, 15));
        // This is a full copy, taken before the call. The screen is not cleared between rounds, so
        // each call draws over whatever the earlier ones left.
        const pc::framebuffer before = pc::screen();
        // Without this, marks from earlier rounds would remain and could hide rows that the call
        // failed to mark.
        pc::screen().forget_changes();
        call();
        ASSERT_TRUE(changes_are_marked(before, pc::screen())) << name << " in round " << round;
    }
}

TEST(ChangedRows, APresentAtEachWaitCarriesTheRowsDrawnSinceTheLast) {
    // There is one key for each getch below, so both return and the function runs to its end.
    pc::headless::script_keys keys("ab");
    pc::headless::backend headless(keys, 1L);
    std::vector<std::pair<int, int>> presented;
    // Only the row range is kept, in the order of the presents, so the list shows both what was
    // presented and at how many waits.
    headless.on_present([&](const pc::framebuffer &, int first, int last, long) {
        presented.emplace_back(first, last);
    });
    pc::run(headless, [] {
        pc::initgraph(nullptr, nullptr, "");
        pc::getch(); // the whole screen, cleared
        pc::line(0, 100, 639, 120);
        pc::delay(15);
        pc::delay(15); // nothing drew: nothing presented
        pc::putpixel(3, 470, 1);
        pc::getch();
    });
    // Four waits give three entries, because the second delay had nothing to present. The
    // parentheses around the vector keep the macro from splitting its arguments at the commas.
    EXPECT_EQ(presented, (std::vector<std::pair<int, int>>{{0, 479}, {100, 120}, {470, 470}}));
}

} // namespace
