/*
 * Tests saving and loading at two levels. The first calls write_save_file and read_save_file on a
 * path in a scratch directory and checks the bytes, the mode, the wording of a refusal and what
 * else is left in the directory. The second runs the game through GameTest by keys, clicks and
 * direct calls, and checks the board, the counter, the message line and standard error. Some tests
 * change the umask or the file size limit of the whole process while they save, and some fork
 * children that leave through _exit, so neither kind mixes with other threads.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "game/footer.h"
#include "game/manage_game.h"
#include "game/save_file.h"
#include "game/save_record.h"
#include "tests/game_fixture.h"

namespace fs = std::filesystem;

namespace {

// What a save file answer says: "ok", or the reason it gives.
template <class T>
std::string said(const Or_refusal<T>& answer) {
    const Refusal* refusal = refusal_of(answer);
    return refusal ? refusal->reason : "ok";
}

}  // namespace

namespace {

// A directory is listed in no fixed order, so the names are sorted to compare with a fixed list.
// Folders and links count too, which is how a forgotten temporary shows up.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sixteen cell fields, ready for a counter.
const std::string mid_fields = "1,2,3,4,5,6,8,12,9,10,0,7,13,14,11,15,";

// Root may write any file, so a save is seen as a player meets it by the
// user nobody: as root, `what` runs in a child that has become nobody, to
// whom the folder is given, and its answer comes back through a pipe.
std::string said_as_a_player(const fs::path& dir, const std::function<std::string()>& what) {
    // A user other than root is already bound by file modes, so no child is needed.
    if (geteuid() != 0) return what();
    constexpr uid_t NOBODY = 65534;
    // The child has to create and rename files in the folder, and only root can give it away, so
    // this comes before the fork.
    if (chown(dir.c_str(), NOBODY, NOBODY) != 0) return "cannot give the folder to nobody";
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        close(ends[0]);
        // The order matters: changing the groups needs the privilege that setuid gives up, so the
        // user goes last.
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
        const std::string answer = dropped ? what() : "cannot become nobody";
        // _exit keeps the child from running the parent's exit handlers or the rest of the tests.
        // Status 0 means the whole answer went into the pipe.
        _exit(write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // While the parent kept its own write end open, read would never report the end and the loop
    // below would wait forever.
    close(ends[1]);
    std::string answer;
    char chunk[256];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    // If waitpid fails, -1 stays here and on Linux does not pass for a normal exit, so the failure
    // is reported.
    int status = -1;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the player's save ended with status " + std::to_string(status);
    return answer;
}

// Runs without the game: each test gets its own directory, and `path` names a save that does not
// exist there yet. The directory starts out empty, so a listing of puzzle.data alone means that
// nothing else was left behind.
class SaveFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = make_scratch_dir();
        path = (dir / "puzzle.data").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(SaveFileTest, WriteReplacesTheWholeFileWithAPlainFileMode) {
    // The mask is fixed so that the expected mode does not depend on who runs the test: 0666
    // without 022 is 0644.
    const mode_t old_mask = umask(022);
    const auto created = write_save_file(path, "a former record, longer than the next one\n");
    const auto replaced = write_save_file(path, "1,2\n");
    umask(old_mask);
    EXPECT_EQ(said(created), "ok");
    // A write answers with the number of bytes written, 4 for "1,2\n". The former text was longer,
    // so any tail of it left over would show in the next check.
    EXPECT_EQ(replaced, (Or_refusal<std::size_t>{std::size_t{4}}));
    EXPECT_EQ(file_text(path), "1,2\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"puzzle.data"});
}

TEST_F(SaveFileTest, SaveKeepsTheModeOfTheFileItReplacesButNeverALinksTarget) {
    const fs::path target = dir / "elsewhere";
    struct Case {
        const char* what;
        std::function<void()> make_former;
        mode_t mode;
    };
    const Case cases[] = {
        {"new", [] {}, 0640},
        {"private", [&] { write_file(path, "x\n"); fs::permissions(path, fs::perms(0600)); }, 0600},
        {"shared", [&] { write_file(path, "x\n"); fs::permissions(path, fs::perms(0664)); }, 0664},
        {"a link",
         [&] {
             write_file(target, "not the game's\n");
             fs::permissions(target, fs::perms(0604));
             fs::create_symlink(target, path);
         },
         0640},
    };
    // Under this mask a new file gets 0666 without 027, which is 0640. The kept modes 0600 and
    // 0664 and the link target's 0604 all differ from that, so each outcome can be told apart.
    const mode_t old_mask = umask(027);
    for (const auto& c : cases) {
        // remove takes away a link itself and not what it points to, so the target needs its own
        // call.
        fs::remove(path);
        fs::remove(target);
        c.make_former();
        EXPECT_EQ(said(write_save_file(path, "1,2\n")), "ok") << c.what;
        struct stat st {};
        // lstat does not follow links: a link still in place would be seen as one and fail the
        // next check, where stat would report its target.
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        EXPECT_EQ(file_text(path), "1,2\n") << c.what;
    }
    umask(old_mask);
    EXPECT_EQ(file_text(target), "not the game's\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0604));
}

TEST_F(SaveFileTest, SaveNeverReplacesAFileThePlayerMadeReadOnly) {
    const std::string former = "the record the player keeps\n";
    const std::string record = mid_fields + "12\n";
    struct Case {
        const char* what;
        mode_t mode;
        bool by_root;
        std::string answer;
        std::string text;
    };
    const Case cases[] = {
        {"read-only", 0444, false, "cannot replace: permission denied", former},
        {"writable", 0644, false, "ok", record},
        // As opening it for writing would, root's save goes through.
        {"read-only, saved by root", 0444, true, "ok", record},
    };
    for (const auto& c : cases) {
        // Only root can try root's case; the other cases run for any user.
        if (c.by_root && geteuid() != 0) continue;
        fs::remove(path);
        // The file is made inside the lambda, so in the child it belongs to nobody. Renaming over
        // a file asks for write permission on the folder, not on the file, so the read-only mode
        // counts only because write_save_file respects it.
        const auto save = [&] {
            write_file(path, former);
            if (chmod(path.c_str(), c.mode) != 0) return std::string("cannot set the mode");
            return said(write_save_file(path, record));
        };
        EXPECT_EQ(c.by_root ? save() : said_as_a_player(dir, save), c.answer) << c.what;
        EXPECT_EQ(file_text(path), c.text) << c.what;
        struct stat st {};
        ASSERT_EQ(lstat(path.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
        // A refused save must not leave its temporary file behind either.
        EXPECT_EQ(entries(dir), std::vector<std::string>{"puzzle.data"}) << c.what;
    }
}

TEST_F(SaveFileTest, FailedWriteLeavesTheFormerFileAsItWasAndNoTemporaryFile) {
    // The disk filling up mid-write, as far as the process can tell.
    write_file(path, "the former record\n");
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    // The record is 38 bytes of fields and 3 more, 41 in all, so it runs into the limit of 8. Only
    // the soft limit is lowered, which can be raised again without privilege.
    small.rlim_cur = 8;
    // Passing the limit raises SIGXFSZ, which ends the process by default; when ignored, the write
    // fails with an error instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const auto full = write_save_file(path, mid_fields + "12\n");
    // The limit holds for every file the process writes, redirected test output included, so it is
    // lifted before any check can print.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(said(full), "cannot write: file too large");
    EXPECT_EQ(file_text(path), "the former record\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"puzzle.data"});

    // A directory in the file's place: refused even for root.
    fs::remove(path);
    fs::create_directory(path);
    // With a file inside, a save that cleared the directory out of its way would be noticed.
    write_file(fs::path(path) / "kept", "x");
    EXPECT_EQ(said(write_save_file(path, "1,2\n")), "cannot replace: is a directory");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"puzzle.data"});
    EXPECT_EQ(entries(path), std::vector<std::string>{"kept"});

    // The temporary file is made first, so a missing folder is reported by that step and not by
    // the replacing.
    EXPECT_EQ(said(write_save_file((dir / "gone" / "puzzle.data").string(), "1,2\n")),
              "cannot create a temporary file: no such file or directory");
}

TEST_F(SaveFileTest, SaveClearsTemporariesThatKilledSavesLeftAndNothingElse) {
    const fs::path keepsake = dir / "keepsake";
    write_file(keepsake, "the player's\n");
    const auto plain = [&](const char* name) { write_file(dir / name, "half a rec"); };
    struct Case {
        const char* name;
        std::function<void(const char*)> make;
        bool removed;
    };
    // A leftover has the save's own name, then ".velkari-save-" and exactly six letters or digits.
    // Ab12Zq fits, Ab12Zq7 is one too long, Ab12_q has an underscore, and puzzle.datum is another
    // file's name.
    const Case cases[] = {
        // Saves killed before their rename.
        {"puzzle.data.velkari-save-Ab12Zq", plain, true},
        {"puzzle.data.velkari-save-000000", plain, true},
        // The player's own files beside the save.
        {"puzzle.data.backup", plain, false},
        {"puzzle.data.123456", plain, false},
        {"puzzle.data.before", plain, false},
        {"puzzle.data.copy01", plain, false},
        {"puzzle.data.velkari-save-Ab12Zq7", plain, false},
        {"puzzle.data.velkari-save-Ab12_q", plain, false},
        {"puzzle.datum.velkari-save-Ab12Zq", plain, false},
        // Of the temporaries' shape, yet not a leftover.
        {"puzzle.data.velkari-save-Link01",
         [&](const char* name) { fs::create_symlink(keepsake, dir / name); }, false},
        {"puzzle.data.velkari-save-Hard01",
         [&](const char* name) { fs::create_hard_link(keepsake, dir / name); }, false},
        {"puzzle.data.velkari-save-Dir001",
         [&](const char* name) { fs::create_directory(dir / name); }, false},
        {"puzzle.data.velkari-save-Fifo01",
         [&](const char* name) { ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0); }, false},
        {"puzzle.data.velkari-save-Held01", plain, false},  // another game is writing it
    };
    for (const auto& c : cases) c.make(c.name);
    // A save in progress in another game holds its temporary locked.
    const int held = open((dir / "puzzle.data.velkari-save-Held01").c_str(), O_RDONLY);
    // A flock belongs to one opening of the file, so it stands against the save's own opening even
    // though both happen in this process.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(said(write_save_file(path, "1,2\n")), "ok");
    // The lock has to last until the save is over; closing the descriptor releases it.
    close(held);
    EXPECT_EQ(file_text(path), "1,2\n");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed) << c.name;
    // The keepsake is reached by a symbolic link and by a hard link, which is a second name for
    // the same file, so a save that wrote through either one would change this text.
    EXPECT_EQ(file_text(keepsake), "the player's\n");
    EXPECT_EQ(file_text(dir / "puzzle.data.velkari-save-Hard01"), "the player's\n");
}

TEST_F(SaveFileTest, SaveLeavesAnotherUsersFileOfTheTemporariesShape) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const fs::path theirs = dir / "puzzle.data.velkari-save-Other1";
    write_file(theirs, "another user's\n");
    // The name fits, the file is plain and nobody holds it locked, so its owner is all that sets
    // it apart from a leftover. Root could delete it, which makes this a real choice.
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(said(write_save_file(path, "1,2\n")), "ok");
    EXPECT_EQ(file_text(theirs), "another user's\n");
}

TEST_F(SaveFileTest, TwoGamesSavingAtOnceLeaveOneWholeRecordOfEither) {
    // The records differ in length, 40 and 46 bytes, so a cut or mixed file equals neither.
    const std::string records[] = {mid_fields + "1\n", mid_fields + "2222222\n"};
    std::vector<pid_t> games;
    for (const std::string& record : records) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < 300; ++i) failed += refusal_of(write_save_file(path, record)) ? 1 : 0;
            // An exit status keeps only eight bits, so 256 failures would read as 0; the cap at
            // 100 prevents that.
            _exit(std::min(failed, 100));
        }
        games.push_back(pid);
    }
    std::set<std::string> seen;
    // These reads run while both children save, to catch a file that is half written. Each
    // distinct content is kept once and judged after the children have ended.
    for (int reads = 0; reads < 2000; ++reads) {
        const auto read = read_save_file(path);
        if (refusal_of(read)) continue;  // before the first rename
        seen.insert(std::get<std::string>(read));
    }
    for (const pid_t pid : games) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed saves: " << status;
    }
    for (const std::string& bytes : seen)
        EXPECT_TRUE(bytes == records[0] || bytes == records[1]) << bytes;
    EXPECT_TRUE(file_text(path) == records[0] || file_text(path) == records[1]);
    // Each save clears leftovers while the other game may be writing its own temporary. The exit
    // statuses above and this listing together show that none was taken away too early or left
    // behind.
    EXPECT_EQ(entries(dir), std::vector<std::string>{"puzzle.data"});
}

TEST_F(SaveFileTest, ReadRefusesWhatIsNoPlainFile) {
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    // Nothing writes `path` in this test, so it stands for the missing save. /dev/zero never ends,
    // so it has to be refused by its type and not by reading it.
    const std::pair<std::string, const char*> cases[] = {
        {path, "no such file"},
        {(dir / "folder").string(), "is a directory"},
        {"/dev/zero", "is not a regular file"},
        {(dir / "fifo").string(), "is not a regular file"},  // no writer: must not wait for one
    };
    for (const auto& [file, reason] : cases) {
        EXPECT_EQ(said(read_save_file(file)), reason) << file;
    }
}

TEST_F(SaveFileTest, ReadStopsAtTheLimitAndKeepsOnlyWholeLines) {
    // A record followed by a huge line: the record is all that is read.
    write_file(path, mid_fields + "12\n" + std::string(1 << 20, 'x') + "\n");
    // The limit falls among the x's, so the last line break within it is the one that ends the
    // record: 41 bytes are kept and the rest is dropped.
    EXPECT_EQ(read_save_file(path), (Or_refusal<std::string>{mid_fields + "12\n"}));

    // A file of exactly the limit is read whole, though its line has no break.
    const std::string counter_7 = std::string(SAVE_READ_LIMIT - mid_fields.size() - 1, '0') + "7";
    write_file(path, mid_fields + counter_7);
    const auto whole = read_save_file(path);
    ASSERT_EQ(said(whole), "ok");
    ASSERT_EQ(std::get<std::string>(whole).size(), SAVE_READ_LIMIT);
    const auto parsed = parse_record(std::get<std::string>(whole));
    ASSERT_TRUE(std::holds_alternative<Save_record>(parsed));
    EXPECT_EQ(std::get<Save_record>(parsed).counter, 7);

    // One byte more and the cut line would read as the counter 0: refused.
    for (const std::string& bytes : {mid_fields + "0" + counter_7, std::string(1 << 20, '7')}) {
        // The first text is 4097 bytes long, its extra 0 pushing the 7 past the limit. Neither
        // text has a line break, so there is no whole line to fall back on.
        write_file(path, bytes);
        EXPECT_EQ(said(read_save_file(path)), "no record within the first 4096 bytes");
    }
}

namespace {

// In sorted order, as entries gives them.
const std::vector<std::string> images_and_save{"frame.png", "piece200.png", "puzzle.data"};
// After one Left arrow from the solved board.
const std::string one_move_line = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,0,15,1\n";


}  // namespace

TEST_F(GameTest, SaveKeyWritesTheBoardAndCounterAsTheOneLine) {
    // The direction is the way the gap goes: LEFT takes it from cell 15 to cell 14, and tile 15
    // slides right.
    game_map->piece_move(LEFT);
    const Values before = game_map->values;
    // The second round saves over a file the game wrote itself, and must give the same bytes and
    // message.
    for (int i = 0; i < 2; ++i) {
        push_key(SDLK_s);
        run_batch();
        EXPECT_EQ(file_text(DATA_FILE), one_move_line);
        EXPECT_EQ(msg->msg, "saved");
    }
    EXPECT_EQ(game_map->values, before);
    EXPECT_EQ(entries(scratch), images_and_save);

    // The counter was not reset: the next move counts on from it.
    game_map->piece_move(UP);
    EXPECT_EQ(msg->msg, "2");
}

TEST_F(GameTest, LoadKeyBringsBackTheSavedGameAfterThreeMoves) {
    game_map->piece_move(LEFT);
    game->save();
    const Values saved = game_map->values;
    // The gap goes from cell 14 to 10, 9 and 13. All three are real moves, so the counter goes
    // from 1 to 4 and the load has something to undo.
    for (int direction : {UP, LEFT, DOWN}) game_map->piece_move(direction);
    ASSERT_EQ(game_map->counter, 4);

    push_key(SDLK_l);
    run_batch();
    EXPECT_EQ(game_map->values, saved);
    EXPECT_EQ(game_map->counter, 1);
    EXPECT_EQ(msg->msg, "1");
    expect_every_sprite_at_its_cell();
    EXPECT_TRUE(dialog_script().shown.empty());

    // Play goes on from the loaded counter, 1, and not from the 4 reached before.
    game_map->piece_move(UP);
    EXPECT_EQ(game_map->counter, 2);
}

TEST_F(GameTest, SaveRightAfterACompletionHoldsTheSolvedOrderAndZero) {
    game_map->piece_move(LEFT);
    // This undoes the first move and solves the board, so the box comes up once and the counter is
    // saved as 0 instead of 2.
    game_map->piece_move(RIGHT);
    ASSERT_EQ(dialog_script().shown.size(), 1u);
    game->save();
    EXPECT_EQ(file_text(DATA_FILE), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,0\n");
}

TEST_F(GameTest, SaveAfterStartThenLoadLeavesTheShuffleCountAndBackStep) {
    game_map->shuffle_num = 5;
    {
        // The shuffle writes its trace to standard output; the capture keeps it out of the test's
        // own output and ends with this block.
        const Output_capture shuffle_trace;
        game->start();
    }
    game->save();
    const Values shuffled = game_map->values;
    std::string line;
    // Each value brings its own comma, so the line is ready for the counter that follows.
    for (int v : shuffled) line += std::to_string(v) + ",";
    EXPECT_EQ(file_text(DATA_FILE), line + "0\n");

    // The record holds only the cells and the counter, so a load has nothing to set these two
    // from. 30 differs from the 5 used at the start, which makes a change visible.
    game_map->shuffle_num = 30;
    game_map->back_num = UP;
    game->load();
    EXPECT_EQ(game_map->values, shuffled);
    EXPECT_EQ(game_map->counter, 0);
    EXPECT_EQ(game_map->shuffle_num, 30);
    EXPECT_EQ(game_map->back_num, UP);
}

TEST_F(GameTest, SolvedRecordLoadsWithoutTheCompletionBox) {
    // The \r\n ending must be accepted like a plain line break.
    write_file(DATA_FILE, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,0,7\r\n");
    game->load();
    EXPECT_EQ(game_map->values, COMPLETE);
    EXPECT_EQ(msg->msg, "7");
    EXPECT_TRUE(dialog_script().shown.empty());

    // The gap is in cell 15 with no cell below it. The attempt still runs the completion test,
    // which shows the box and takes the counter from 7 to 0.
    game_map->piece_move(DOWN);  // moves nothing, yet the board is solved
    EXPECT_EQ(dialog_script().shown.size(), 1u);
    EXPECT_EQ(game_map->counter, 0);
}

TEST_F(GameTest, BadSaveFileChangesNothingAndSaysWhyInOneLine) {
    struct Case {
        const char* what;
        std::function<void()> make_file;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", [] {}, "no such file"},
        {"a directory", [] { fs::create_directory(DATA_FILE); }, "is a directory"},
        {"too few fields", [] { write_file(DATA_FILE, "1,2,3\n"); },
         "record has 3 fields, needs 17"},
        {"a duplicate cell",
         [] { write_file(DATA_FILE, "1,1,3,4,5,6,8,12,9,10,0,7,13,14,11,15,3\n"); },
         "cell values are not a permutation of 0 to 15"},
        {"a negative counter", [] { write_file(DATA_FILE, mid_fields + "-4\n"); },
         "counter is negative"},
        {"a huge line", [] { write_file(DATA_FILE, std::string(1 << 20, '1')); },
         "no record within the first 4096 bytes"},
    };
    // One move makes the board and counter differ from a fresh start, so a load that reset the
    // game would be caught as well as one that took part of a bad record.
    game_map->piece_move(LEFT);
    const Values before = game_map->values;
    for (const auto& c : cases) {
        // An earlier case may have left a directory under this name, so remove_all is used before
        // the next one is made.
        fs::remove_all(DATA_FILE);
        c.make_file();
        // This pass lets pending drawing finish before the snapshot, so a difference afterwards
        // comes from the load.
        run_batch();
        const auto screen_before = snapshot();
        // A new capture for each case, so its text must be this one message and nothing from the
        // case before.
        const Output_capture err(STDERR_FILENO);
        push_key(SDLK_l);
        run_batch();
        EXPECT_EQ(err.text(),
                  "velkari: puzzle.data: not loaded: " + c.reason + "\n")
            << c.what;
        EXPECT_EQ(game_map->values, before) << c.what;
        EXPECT_EQ(game_map->counter, 1) << c.what;
        EXPECT_EQ(msg->msg, "1") << c.what;
        expect_every_sprite_at_its_cell();
        EXPECT_TRUE(region_equal(screen_before, snapshot(), {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}))
            << c.what;
    }
    EXPECT_TRUE(dialog_script().shown.empty());
}

TEST_F(GameTest, FailedSaveKeepsTheMessageLineAndSaysWhy) {
    game_map->piece_move(LEFT);
    fs::create_directory(DATA_FILE);
    const Output_capture err(STDERR_FILENO);
    push_key(SDLK_s);
    run_batch();
    EXPECT_EQ(err.text(),
              "velkari: puzzle.data: not saved: cannot replace: is a directory\n");
    EXPECT_EQ(msg->msg, "1");
    // The directory itself is listed as puzzle.data, so this list matches only when the failed
    // save left no temporary file.
    EXPECT_EQ(entries(scratch), images_and_save);
    EXPECT_TRUE(fs::is_empty(DATA_FILE));
}

TEST_F(GameTest, ClicksInTheSaveAndLoadAreasSaveAndLoad) {
    // The points come from the areas themselves, so the test follows them if the footer's layout
    // changes.
    const auto centre = [](const Rect& r) {
        return std::pair{r.left + r.width / 2, r.top + r.height / 2};
    };
    const auto [save_x, save_y] = centre(save_click_area);
    const auto [load_x, load_y] = centre(load_click_area);
    const Output_capture click_trace;
    game_map->piece_move(LEFT);
    push_button(save_x, save_y);
    run_batch();
    EXPECT_EQ(file_text(DATA_FILE), one_move_line);
    EXPECT_EQ(msg->msg, "saved");

    // A hand-edited record: a blank line, spaces and a quoted field.
    write_file(DATA_FILE, "\n15, 14,13,12,11,10,9,8,7,6,5,4,3,2,1,\"0\" , 42\n");
    push_button(load_x, load_y);
    run_batch();
    // Fifteen tiles in reverse order make 15 * 14 / 2 = 105 inversions, an odd number, and the gap
    // is in its home cell, so no series of slides leads here from the solved board. The load takes
    // any permutation and does not ask for one that can be solved.
    EXPECT_EQ(game_map->values, (Values{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(game_map->counter, 42);
    EXPECT_EQ(msg->msg, "42");
    expect_every_sprite_at_its_cell();
}

TEST_F(GameTest, LargestCounterStaysThereAndItsSaveLoadsBack) {
    // The largest value of a 32-bit int. One more would overflow, so a move leaves the counter
    // there while the tile still slides.
    write_file(DATA_FILE, mid_fields + "2147483647\n");
    game->load();
    ASSERT_EQ(game_map->counter, 2147483647);
    game_map->piece_move(RIGHT);  // slides tile 7 from cell 11 into the gap at cell 10
    ASSERT_EQ(game_map->values[11], 0);
    EXPECT_EQ(game_map->counter, 2147483647);
    EXPECT_EQ(msg->msg, "2147483647");

    game->save();
    const Values moved = game_map->values;
    // Board and counter are overwritten in memory, so the checks below can pass only if the load
    // brings both back.
    game_map->values = COMPLETE;
    game_map->counter = 0;
    const Output_capture err(STDERR_FILENO);
    game->load();
    // Nothing on standard error means the saved maximum was not refused as out of range.
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(game_map->values, moved);
    EXPECT_EQ(game_map->counter, 2147483647);
    EXPECT_EQ(msg->msg, "2147483647");
}
