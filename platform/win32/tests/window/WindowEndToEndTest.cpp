// The game window of the built program driven from outside on an X display
// (Xvfb in the test runs): a centred 1024 x 768 window titled with the
// application's name, Alt+Enter to fullscreen and back, Alt+F4 to quit with
// the console variables saved. Skipped without a display, xdotool or the
// program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

struct Geometry {
    int x = -1, y = -1, w = -1, h = -1;
};

Geometry WindowGeometry(const std::string& window) {
    Geometry g;
    const std::string info = Shell("xwininfo -id " + window + " 2>/dev/null");
    auto field = [&](const std::string& name) {
        const auto at = info.find(name);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
    };
    g.x = field("Absolute upper-left X:");
    g.y = field("Absolute upper-left Y:");
    g.w = field("Width:");
    g.h = field("Height:");
    return g;
}

TEST(WindowEndToEnd, CentredWindowTogglesFullscreenAndQuitsSavingVariables) {
    const char* display = std::getenv("DISPLAY");
    const char* build = std::getenv("ZEMTI_BINARY_DIR");
    if (!display || !*display || !build) GTEST_SKIP() << "no X display or build folder";
    const fs::path program = fs::path(build) / "bin" / "zemti";
    if (!fs::exists(program) || Shell("command -v xdotool").empty() || Shell("command -v xwininfo").empty())
        GTEST_SKIP() << "program, xdotool or xwininfo missing";
    char pattern[] = "/tmp/zemti-window-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "run");
    fs::permissions(folder / "run", fs::perms::owner_all);

    std::vector<std::string> env = {"XDG_DATA_HOME=" + (folder / "data").string(),
                                    "XDG_RUNTIME_DIR=" + (folder / "run").string(), "HOME=" + folder.string(),
                                    "SDL_AUDIODRIVER=dummy", "ZEMTI_MSGBOX_POLICY=safe"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "XDG_DATA_HOME" && name != "XDG_RUNTIME_DIR" && name != "HOME" && name != "SDL_VIDEODRIVER" &&
            name != "SDL_AUDIODRIVER" && name != "ZEMTI_MSGBOX_POLICY")
            env.push_back(entry);
    }
    std::vector<std::string> argv = {program.string()};
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder / "output.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    struct Killer {
        pid_t pid;
        bool done = false;
        ~Killer() {
            if (!done) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } killer{pid};

    std::string window;
    for (int i = 0; i < 600 && window.empty(); ++i) {
        window = Shell("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | tail -1");
        if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(window.empty()) << "no window appeared";
    std::this_thread::sleep_for(500ms);

    // Titled with the application's name, which also names its user data folder.
    const std::string title = Shell("xdotool getwindowname " + window);
    std::string appFolder;
    for (const auto& company : fs::directory_iterator(folder / "data"))
        for (const auto& app : fs::directory_iterator(company.path())) appFolder = app.path().filename().string();
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, appFolder);

    const std::string screen = Shell("xdotool getdisplaygeometry");
    const int screenW = std::atoi(screen.c_str());
    const int screenH = std::atoi(screen.c_str() + screen.find(' ') + 1);
    const Geometry windowed = WindowGeometry(window);
    EXPECT_EQ(windowed.w, 1024);
    EXPECT_EQ(windowed.h, 768);
    EXPECT_EQ(windowed.x, (screenW - 1024) / 2);
    EXPECT_EQ(windowed.y, (screenH - 768) / 2);

    // Polls the window's geometry until it passes the test or time runs out.
    auto waitFor = [&](auto done) {
        Geometry g = WindowGeometry(window);
        for (int i = 0; i < 200 && !done(g); ++i) {
            std::this_thread::sleep_for(50ms);
            g = WindowGeometry(window);
        }
        return g;
    };
    // A key sent while the window is still being mapped can be lost: sent
    // again only when nothing changed.
    auto toggle = [&](auto done) {
        Shell("xdotool key --window " + window + " alt+Return");
        Geometry g = waitFor(done);
        if (!done(g)) {
            Shell("xdotool key --window " + window + " alt+Return");
            g = waitFor(done);
        }
        return g;
    };
    const Geometry full = toggle([&](const Geometry& g) { return g.w == screenW && g.x == 0; });
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_EQ(full.w, screenW);
    EXPECT_EQ(full.h, screenH);

    std::this_thread::sleep_for(1s);   // the switched window settles before the next key
    EXPECT_NE(toggle([](const Geometry& g) { return g.x != 0; }).x, 0) << "back to a framed window";

    std::this_thread::sleep_for(1s);
    Shell("xdotool key --window " + window + " alt+F4");
    int status = 0;
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            killer.done = true;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(killer.done) << "the program did not quit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    bool saved = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data"))
        if (entry.path().filename() == "GameVars.txt") saved = true;
    EXPECT_TRUE(saved) << "GameVars.txt written at shutdown";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
