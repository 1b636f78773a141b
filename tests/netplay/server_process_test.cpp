// skyhurlers-server as a process of its own: out of open files it waits
// instead of spinning and takes connections again once some close, and
// SIGTERM tells every room the server is restarting before it ends.
#include "network_game.h"
#include "server_process.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace {

using namespace netplay_test;

// The CPU time a process has used, in clock ticks.
long cpu_ticks(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14 || index == 15) {
            ticks += std::stol(field);
        }
    }
    return ticks;
}

class ServerProcess : public NetworkGame {};

TEST_F(ServerProcess, OutOfOpenFilesItWaitsAndThenTakesConnectionsAgain) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "out of open files, UBSan's vptr check cannot open the pipe it reads memory "
                    "through and stops the server: this runs in the plain build";
#endif
    server_process served(scratch.path(), {}, 48);
    ASSERT_NE(served.port, 0) << served.child->output();
    // More connections than the limit lets it open, from addresses of their own.
    std::vector<std::unique_ptr<raw_socket>> held;
    for (int i = 0; i < 80; ++i) {
        const std::string from = "127.0.0." + std::to_string(100 + i / 10);
        held.push_back(std::make_unique<raw_socket>(served.port, socket_origin{from, 0}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long before = cpu_ticks(served.child->pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long used = cpu_ticks(served.child->pid()) - before;
    EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 4) << "the server spun while out of open files";
    held.clear();
    raw_socket newcomer(served.port);
    EXPECT_EQ(newcomer.upgrade(), 101);
}

TEST_F(ServerProcess, SigtermTellsEveryRoomTheServerIsRestarting) {
    server_process served(scratch.path());
    ASSERT_NE(served.port, 0) << served.child->output();
    raw_socket player(served.port);
    ASSERT_EQ(player.upgrade(), 101);
    player.send_frame(hello_frame(net::role::create, ""));
    ASSERT_TRUE(player.read_frame(SECONDS_5)) << "the welcome";
    kill(served.child->pid(), SIGTERM);
    std::optional<net::error> told;
    while (const auto frame = player.read_frame(SECONDS_5)) {
        std::string why;
        const auto message = net::decode_server(frame->data(), frame->size(), why);
        if (message && std::holds_alternative<net::error>(*message)) {
            told = std::get<net::error>(*message);
        }
    }
    ASSERT_TRUE(told);
    EXPECT_NE(told->text.find("restarting"), std::string::npos) << told->text;
    const auto ended = served.child->finish(std::chrono::seconds(10));
    EXPECT_EQ(ended.status, 0) << ended.err;
}

// --prefix: one to four letters of the codes' alphabet, in any case; anything
// else is one line and status 2 before the server starts.
TEST_F(ServerProcess, ThePrefixIsCheckedAndTakenInAnyCase) {
    for (const std::string bad : {"", "IL", "ABCDE", "A/B"}) {
        const auto refused = test_support::run_program({SERVER_BINARY, "--prefix", bad},
                                                       scratch.path(), {}, SECONDS_5);
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_EQ(refused.err, "skyhurlers-server: --prefix needs one to four of 0-9 A-Z but I L O "
                               "U, not '" +
                                   bad + "' (see --help)\n")
            << bad;
    }
    server_process served(scratch.path(), {"--prefix", "b7"});
    ASSERT_NE(served.port, 0) << served.child->output();
    EXPECT_NE(served.child->output().find("server B7: its rooms' codes start with B7"),
              std::string::npos)
        << served.child->output();
}

} // namespace
