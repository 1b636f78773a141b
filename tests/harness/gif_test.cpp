// The moving picture of --gif, decoded with giflib: at the moment the game
// waits for each key it shows exactly that key's snapshot, every frame but the
// first is only the rectangle that changed, and the delays add up to the
// virtual clock.
#include "harness/snapshots.h"
#include "image/png_file.h"
#include "platform/framebuffer.h"
#include "record/match_file.h"
#include "support/child_process.h"
#include "support/scratch.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A decoded GIF: its frames drawn one over the other, as a viewer shows them.
class gif_player {
  public:
    // A file that cannot be opened or decoded leaves gif_ null, so a test must check ok() before
    // it calls file(), delay_cs(), total_cs() or at().
    explicit gif_player(const std::string &path) {
        int code = 0;
        gif_ = DGifOpenFileName(path.c_str(), &code);
        if (gif_ != nullptr && DGifSlurp(gif_) != GIF_OK) {
            // The handle is closed and then cleared, so that ok() reports the failure and the
            // destructor does not close it a second time.
            DGifCloseFile(gif_, &code);
            gif_ = nullptr;
        }
        canvas_.assign(pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT, 0);
    }
    ~gif_player() {
        int code = 0;
        if (gif_ != nullptr) {
            DGifCloseFile(gif_, &code);
        }
    }
    // A copy would share the handle, and both destructors would close it.
    gif_player(const gif_player &) = delete;
    gif_player &operator=(const gif_player &) = delete;

    bool ok() const { return gif_ != nullptr; }
    const GifFileType &file() const { return *gif_; }
    int delay_cs(int frame) const {
        // A frame without a graphics control block counts as delay 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif_, frame, &control);
        return control.DelayTime;
    }
    long total_cs() const {
        long total = 0;
        for (int i = 0; i < gif_->ImageCount; ++i) {
            total += delay_cs(i);
        }
        return total;
    }
    // The picture shown at `at_cs` hundredths of a second; times never go back.
    const std::vector<std::uint8_t> &at(long at_cs) {
        // Draws on from where the last call stopped, up to the frame that covers at_cs. With
        // delays of 20 and 20, at(10) draws frame 0 and moves started_cs_ to 20; at(15) then draws
        // nothing more; at(20) draws frame 1, since a frame is already showing at the moment it
        // starts.
        while (next_ < gif_->ImageCount && started_cs_ <= at_cs) {
            draw(gif_->SavedImages[next_]);
            shown_until_cs_ = started_cs_ + delay_cs(next_);
            started_cs_ = shown_until_cs_;
            ++next_;
            if (shown_until_cs_ > at_cs) {
                break;
            }
        }
        return canvas_;
    }

  private:
    // Overwrites only the frame's own rectangle, so pixels outside it stay as earlier frames left
    // them. On a screen 640 wide, a frame at Left 10, Top 2 starts at index 2 * 640 + 10 = 1290.
    void draw(const SavedImage &image) {
        const GifImageDesc &d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                canvas_[(d.Top + y) * pc::SCREEN_WIDTH + d.Left + x] =
                    image.RasterBits[y * d.Width + x];
            }
        }
    }

    GifFileType *gif_ = nullptr;
    std::vector<std::uint8_t> canvas_;
    int next_ = 0;
    // The start time of frame next_: the sum of the delays of the frames already drawn.
    long started_cs_ = 0;
    long shown_until_cs_ = 0;
};

// Compares colours rather than indices, because the PNG is read back as RGB. The mask keeps each
// index within the 16 palette entries.
bool same_picture(const std::vector<std::uint8_t> &indices, const image::rgba_picture &png) {
    for (int y = 0; y < pc::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < pc::SCREEN_WIDTH; ++x) {
            if (pc::PALETTE_RGB[indices[y * pc::SCREEN_WIDTH + x] & 15] != png.rgb_at(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// Adds up the trace lines that begin with "delay "; substr(6) skips that prefix, so "delay 50"
// adds 50. A negative delay adds 0.
long sum_of_delays(const std::string &trace) {
    long total = 0;
    for (const std::string &line : test_support::split_lines(trace)) {
        if (line.rfind("delay ", 0) == 0) {
            total += std::max(0L, std::stol(line.substr(6)));
        }
    }
    return total;
}

TEST(HarnessGif, ShowsEachSnapshotWhileItsKeyIsAwaitedAndLastsAsLongAsTheRun) {
    test_support::scratch_directory dir;
    constexpr long gap_ms = 200;
    // A one-fall match with its flight, blast and taunt, the end screen, then "n".
    const test_support::child_result run = test_support::run_headless_binary(
        {"--time", "5", "--keys", R"(xnAda\rBob\r 20\r0\r0\r1\r 40\r60\r 0\r0\r  n)", "--key-gap",
         std::to_string(gap_ms), "--gif", "m.gif", "--snap", "snaps", "--record", "m.skym",
         "--trace", "m.trace"},
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;

    gif_player gif((dir.path() / "m.gif").string());
    ASSERT_TRUE(gif.ok());
    EXPECT_EQ(gif.file().SWidth, 640);
    EXPECT_EQ(gif.file().SHeight, 480);
    ASSERT_NE(gif.file().SColorMap, nullptr);
    EXPECT_EQ(gif.file().SColorMap->ColorCount, 16);
    for (int i = 0; i < 16; ++i) {
        const GifColorType c = gif.file().SColorMap->Colors[i];
        EXPECT_EQ(static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue),
                  pc::PALETTE_RGB[static_cast<std::size_t>(i)]);
    }
    const GifImageDesc &first = gif.file().SavedImages[0].ImageDesc;
    EXPECT_EQ(first.Width * first.Height, 640 * 480);
    long whole_frames = 0;
    for (int i = 1; i < gif.file().ImageCount; ++i) {
        const GifImageDesc &d = gif.file().SavedImages[i].ImageDesc;
        // The comparison gives 0 or 1, so this counts the frames after the first that cover the
        // whole screen.
        whole_frames += d.Width * d.Height == 640 * 480;
        EXPECT_TRUE(i + 1 == gif.file().ImageCount || gif.delay_cs(i) >= 2) << i;
    }
    EXPECT_LT(whole_frames * 10, gif.file().ImageCount) << "most frames are small rectangles";

    record::match played;
    std::string error;
    ASSERT_TRUE(record::load_match((dir.path() / "m.skym").string(), played, error)) << error;
    // Without enough recorded keys the loop below could pass while checking next to nothing.
    ASSERT_GT(played.keys.size(), 20u);
    // Each key is sampled in the middle of its gap: one typed at 200 ms gives (200 - 100) / 10 =
    // 10 hundredths. The keys are taken in recorded order because gif.at() cannot go back.
    for (std::size_t k = 0; k < played.keys.size(); ++k) {
        // Key k + 1's snapshot is on the screen for the gap before it is typed.
        const long at_cs = (played.keys[k].at_ms - gap_ms / 2) / 10;
        image::rgba_picture snapshot;
        const std::string name = harness::snapshot_series::file_name(static_cast<int>(k) + 1);
        ASSERT_TRUE(image::read_png((dir.path() / "snaps" / name).string(), snapshot, error));
        EXPECT_TRUE(same_picture(gif.at(at_cs), snapshot)) << "key " << k + 1;
    }

    const std::string trace = test_support::read_whole_file(dir.path() / "m.trace");
    // Time passes in the game's own delays and in the gap before each key. Delays of 1500 ms and
    // 21 keys at 200 ms make 5700 ms, which is 570 hundredths in the GIF.
    const long virtual_clock_ms =
        sum_of_delays(trace) + gap_ms * static_cast<long>(played.keys.size());
    EXPECT_EQ(gif.total_cs(), virtual_clock_ms / 10);
}

} // namespace
