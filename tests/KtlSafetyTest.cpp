// What ktl does with files and texts that are not what they should be:
// targets that are no catalogue, hostile texts, broken CSV, interruptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "AtomicFile.h"
#include "CodePage.h"
#include "Fixtures.h"
#include "KtlRunner.h"
#include "MakerCsv.h"
#include "Sanitized.h"

namespace katalog {
namespace {

namespace fs = std::filesystem;
using testing::Header;
using testing::Ktl;
using testing::Lines;
using testing::MakeType;
using testing::ReadBytes;
using testing::Row;
using testing::Sample;
using testing::TemporaryDirectory;
using testing::TOutcome;
using testing::WriteBytes;

// Counts what lies directly in the folder, not what lies in its subfolders. The tests compare this
// number to find a temporary file that a build left behind, whatever its name.
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The sample's CSV, in the folder.
std::string SampleCsv(const TemporaryDirectory& directory) {
    // Dumps the sample to in.csv and returns its path. Building from this CSV gives the sample's
    // bytes again, which is what many tests below compare with. The stream is a temporary, so the
    // file is closed and complete before the path is returned, and binary mode keeps the line ends
    // as ktl wrote them.
    const std::string csv = directory.File("in.csv");
    std::ofstream(testing::PathOf(csv), std::ios::binary) << Ktl({"dump", "-f", Sample}).Out;
    return csv;
}

// Each case puts something else at out.ktl in a folder of its own, then builds from the sample's
// CSV. Either the catalogue is written, or the build is refused and the folder is as it was.
TEST(KtlSafetyTest, BuildReplacesOnlyRegularFilesAndWritesThroughLinks) {
    struct Case {
        const char* What;
        void (*Make)(const fs::path& target, const fs::path& csv);
        const char* Refusal;  // nothing where the build writes the catalogue
    };
    std::vector<Case> cases{
        {"a new file", [](const fs::path&, const fs::path&) {}, nullptr},
        {"a catalogue",
         [](const fs::path& target, const fs::path&) {
             WriteCatalogue(testing::Utf8Name(target), {MakeType("R1")});
         },
         nullptr},
        {"a folder", [](const fs::path& target, const fs::path&) { fs::create_directory(target); },
         "Is a directory"},
        {"the CSV being read",
         [](const fs::path& target, const fs::path& csv) { fs::rename(csv, target); },
         "is the CSV being read"},
    };
#ifndef _WIN32
    // Windows lets only privileged users make symbolic links, and has no
    // named pipes or sockets in its folders.
    cases.insert(
        cases.end(),
        {
            {"a named pipe",
             [](const fs::path& target, const fs::path&) {
                 // ASSERT_EQ returns from the function it stands in, here the lambda, which must
                 // therefore return void. A failure is recorded, but the test goes on with the
                 // case.
                 ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
             },
             "Is a named pipe"},
            {"a socket",
             [](const fs::path& target, const fs::path&) {
                 const int end = ::socket(AF_UNIX, SOCK_STREAM, 0);
                 sockaddr_un address{};
                 address.sun_family = AF_UNIX;
                 // The address is zeroed and one byte less than the room is copied, so the path
                 // keeps its closing null.
                 std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
                 // bind makes the socket's entry in the folder. Closing the descriptor afterwards
                 // does not remove it, so the build still finds a socket there.
                 ASSERT_EQ(::bind(end, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                 ::close(end);
             },
             "Is a socket"},
            {"a link to the CSV",
             [](const fs::path& target, const fs::path& csv) { fs::create_symlink(csv, target); },
             "is the CSV being read"},
            {"a link to a folder",
             [](const fs::path& target, const fs::path&) {
                 fs::create_directory(target.parent_path() / "folder");
                 // A relative link is resolved from the folder it lies in, so the bare name is
                 // enough wherever the test runs.
                 fs::create_symlink("folder", target);
             },
             "Is a directory"},
        });
    if (::geteuid() == 0) {  // only the superuser makes devices
        cases.push_back({"a device",
                         [](const fs::path& target, const fs::path&) {
                             ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                         },
                         "Is a device"});
    }
#endif
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        TemporaryDirectory directory;
        const std::string csv = SampleCsv(directory);
        const fs::path target = directory.Path() / "out.ktl";
        test.Make(target, testing::PathOf(csv));
        // symlink_status looks at the link itself and not at what it points to. A link replaced by
        // a regular file would thus show as a changed type below.
        const fs::file_type before = fs::symlink_status(target).type();
        // Counted after Make, so that what the case itself put there is not taken for something
        // the build left.
        const std::size_t entries = EntriesIn(directory.Path());
        // Where the case renamed the CSV to out.ktl, in.csv is gone and the target is also the
        // input. It is then named with its folder as input and without it as output, so comparing
        // the two names as text would not show that they are one file.
        const TOutcome build =
            Ktl({"build", fs::exists(csv) ? csv : testing::Utf8Name(target), "out.ktl"},
                directory.Path().string());
        if (test.Refusal == nullptr) {
            EXPECT_EQ(build.Status, 0) << build.Error;
            EXPECT_EQ(ReadBytes(testing::Utf8Name(target)), ReadBytes(Sample));
            continue;
        }
        EXPECT_EQ(build.Status, 2);
        // The whole of standard error is compared, so a second message would fail the test as well
        // as a wrong one.
        EXPECT_EQ(build.Error,
                  "ktl: out.ktl: " + std::string(test.Refusal) + "; it was not written\n");
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        EXPECT_EQ(EntriesIn(directory.Path()), entries);
    }
}

#ifndef _WIN32
// dump -o and html -o write a file whole, and never over the catalogue
// they read, under its name, another name or a link.
TEST(KtlSafetyTest, OutputFilesAreWrittenWholeAndNeverOverTheirCatalogue) {
    TemporaryDirectory directory;
    const std::string catalogue = directory.File("Types.ktl");
    WriteCatalogue(catalogue, {MakeType("R1"), MakeType("C2")});
    const std::vector<unsigned char> before = ReadBytes(catalogue);
    const std::string folder = directory.Path().string();
    // No -f is given: ktl takes Types.ktl from the folder it runs in.
    ASSERT_EQ(Ktl({"dump", "-o", "types.csv"}, folder).Status, 0);
    const std::vector<unsigned char> written = ReadBytes(directory.File("types.csv"));
    const std::string dumped = Ktl({"dump"}, folder).Out;
    // The file holds just what the same command prints on standard output.
    EXPECT_EQ(std::string(written.begin(), written.end()), dumped);
#ifndef _WIN32
    std::filesystem::create_symlink("Types.ktl", directory.Path() / "link.ktl");
#endif
    // Three spellings of one file, and a link to it next: the refusal has to rest on which file is
    // meant, not on how it is written.
    std::vector<std::string> targets{"Types.ktl", "./Types.ktl", catalogue};
#ifndef _WIN32
    targets.push_back("link.ktl");
#endif
    for (const std::string command : {"dump", "html"}) {
        for (const std::string& target : targets) {
            SCOPED_TRACE(command + " -o " + target);
            const TOutcome refused = Ktl({command, "-o", target}, folder);
            EXPECT_EQ(refused.Status, 2);
            EXPECT_NE(refused.Error.find("is the catalogue being read; it was not written"),
                      std::string::npos)
                << refused.Error;
            // Compared after each refusal, since a file opened for writing would already be empty
            // even if nothing was written to it.
            EXPECT_EQ(ReadBytes(catalogue), before);
        }
    }
    // Nothing beside them: no file half written.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
        (void)entry;
        ++files;
    }
#ifndef _WIN32
    EXPECT_EQ(files, 3u);  // Types.ktl, types.csv, link.ktl
#else
    EXPECT_EQ(files, 2u);
#endif
}

TEST(KtlSafetyTest, BuildKeepsTheLinksOwnerAndModeOfWhatItReplaces) {
    TemporaryDirectory directory;
    const std::string csv = SampleCsv(directory);
    const fs::path folder = directory.Path();
    fs::create_directory(folder / "real");
    WriteCatalogue(testing::Utf8Name(folder / "real" / "Types.ktl"), {MakeType("R1")});
    fs::create_symlink("real/Types.ktl", folder / "link.ktl");
    fs::create_symlink("link.ktl", folder / "link-to-link.ktl");
    // The link's target does not exist yet. The build has to make real/New.ktl through the link
    // rather than put a file in the link's place.
    fs::create_symlink("real/New.ktl", folder / "dangling.ktl");
    for (const char* link : {"link.ktl", "link-to-link.ktl", "dangling.ktl"}) {
        SCOPED_TRACE(link);
        ASSERT_EQ(Ktl({"build", csv, link}, folder.string()).Status, 0);
        // Renaming a finished file over the link would leave a regular file here and the old
        // catalogue in real/. The link must stay, and reading through it must give the new bytes.
        EXPECT_TRUE(fs::is_symlink(folder / link));
        EXPECT_EQ(ReadBytes(testing::Utf8Name(folder / link)), ReadBytes(Sample));
    }
    EXPECT_EQ(EntriesIn(folder / "real"), 2u);  // Types.ktl and New.ktl, nothing else

    // A new catalogue as the umask has it; one replaced keeps its mode, and
    // its owner and group where this user may give them (the superuser).
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // The umask can be read only by setting it, so it was put back at once: ktl inherits it, and
    // the mode expected below depends on it.
    ASSERT_EQ(Ktl({"build", csv, "new.ktl"}, folder.string()).Status, 0);
    struct stat status {};
    ASSERT_EQ(::stat((folder / "new.ktl").c_str(), &status), 0);
    // With a umask of 022, for example, the new file's mode is 0666 & ~022 = 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
    const bool superuser = ::geteuid() == 0;
    // The modes lie on both sides of what a umask would give. Under 022 a new file gets 0644, so
    // 0600 must be narrowed and 0664 needs the group's write bit added: neither comes about unless
    // the build sets the mode itself.
    for (const mode_t mode : {0600, 0664, 0640}) {
        SCOPED_TRACE(mode);
        const fs::path file = folder / "private.ktl";
        WriteCatalogue(testing::Utf8Name(file), {MakeType("R1")});
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        if (superuser) {
            // Only the superuser may give a file to another owner, so the owner and group are
            // changed, and checked below, in that case alone.
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(Ktl({"build", csv, "private.ktl"}, folder.string()).Status, 0);
        ASSERT_EQ(::stat(file.c_str(), &status), 0);
        // The mask 07777 takes in the set-user, set-group and sticky bits as well, so the build
        // may not add one of those either.
        EXPECT_EQ(status.st_mode & 07777, mode);
        if (superuser) {
            EXPECT_EQ(status.st_uid, 65534u);
            EXPECT_EQ(status.st_gid, 65534u);
        }
    }
}
#endif

TEST(KtlSafetyTest, BuildReadsAndWritesTheStandardStreamsAndLongNames) {
    TemporaryDirectory directory;
    const std::string csv = SampleCsv(directory);
    const std::vector<unsigned char> csvBytes = ReadBytes(csv);
    const std::string text(csvBytes.begin(), csvBytes.end());
    const std::vector<unsigned char> sample = ReadBytes(Sample);

    // As a target, "-" means standard output. The bytes must arrive there unchanged, and no file
    // of that name may appear in the folder.
    const TOutcome toOutput = Ktl({"build", csv, "-"}, directory.Path().string());
    ASSERT_EQ(toOutput.Status, 0) << toOutput.Error;
    EXPECT_EQ(std::vector<unsigned char>(toOutput.Out.begin(), toOutput.Out.end()), sample);
    EXPECT_FALSE(fs::exists(directory.Path() / "-"));

    // As a source, "-" means standard input, here the same CSV text, so the result is again the
    // sample's bytes.
    const TOutcome fromInput = Ktl({"build", "-", "built.ktl"}, directory.Path().string(), text);
    ASSERT_EQ(fromInput.Status, 0) << fromInput.Error;
    EXPECT_EQ(ReadBytes(directory.File("built.ktl")), sample);

    // Bad rows on standard input: nothing on standard output.
    const TOutcome bad = Ktl({"build", "-", "-"}, directory.Path().string(),
                             Header + "\n" + Row("R1", "wide") + "\n");
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(Lines(bad.Error),
              (std::vector<std::string>{
                  "ktl: standard input:2: B (Width): \"wide\" is not a whole number",
                  "ktl: standard output was not written"}));

    // A catalogue read from standard input, in order.
    std::string bytes(sample.begin(), sample.end());
    // The list must not depend on whether the catalogue comes from a file or through a pipe,
    // neither in its types nor in their order.
    EXPECT_EQ(Ktl({"list", "-f", "-"}, directory.Path().string(), bytes).Out,
              Ktl({"list", "-f", Sample}).Out);
    EXPECT_EQ(Ktl({"check", "-f", "-"}, directory.Path().string(), bytes).Status, 0);

    // A name of 250 bytes builds: the file written beside it fits too.
    const std::string longName(250, 'k');
    // Many file systems allow 255 bytes in a name, which leaves five here. A temporary file named
    // after the whole target plus a longer ending could not be made.
    EXPECT_EQ(Ktl({"build", csv, longName}, directory.Path().string()).Status, 0);
    EXPECT_EQ(ReadBytes(directory.File(longName)), sample);
}

#ifndef _WIN32
TEST(KtlSafetyTest, AWriteThatFailsNamesTheTarget) {
    TemporaryDirectory directory;
    const std::string csv = SampleCsv(directory);
    // /dev/full takes no data: each write to it fails for want of space. The command goes through
    // the shell because the Ktl helper captures standard output and could not send it there. The
    // single quotes keep the paths whole if they hold spaces.
    const std::string command = "'" + testing::KtlPath + "' build '" + csv + "' - >/dev/full 2>'" +
                                directory.File("err") + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::vector<unsigned char> error = ReadBytes(directory.File("err"));
    EXPECT_EQ(std::string(error.begin(), error.end()),
              "ktl: standard output: No space left on device; it was not written\n");

    // Help, a command's help and the version fail the same way.
    const std::vector<std::string> commands = {"--help", "list --help", "--version",
                                               "list -f '" + std::string(Sample) + "'"};
    // Buffered output may meet the full device only when it is flushed, so success cannot be
    // decided before that. These commands give one shared message, without the system's reason
    // that a build adds.
    for (const std::string& arguments : commands) {
        SCOPED_TRACE(arguments);
        const std::string failing = "'" + testing::KtlPath + "' " + arguments + " >/dev/full 2>'" +
                                    directory.File("err") + "'";
        EXPECT_EQ(WEXITSTATUS(std::system(failing.c_str())), 2);
        // The shell empties the file at each redirection, so it holds this command's message
        // alone.
        const std::vector<unsigned char> said = ReadBytes(directory.File("err"));
        EXPECT_EQ(std::string(said.begin(), said.end()), "ktl: cannot write to standard output\n");
    }
}

// With little address space, where threads cannot start and memory runs
// out: the work is done on fewer threads or fails, saying so, and nothing
// aborts.
TEST(KtlSafetyTest, LittleMemoryEndsInAMessageNeverAnAbort) {
#ifdef KATALOG_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than the limit gives";
#endif
    TemporaryDirectory directory;
    std::vector<TPanelType> types;
    // 200,000 records make the catalogue large beside the limit set below, so that running short
    // of memory is a real possibility.
    for (int index = 0; index < 200'000; ++index) {
        types.push_back(MakeType("R" + std::to_string(index)));
    }
    WriteCatalogue(directory.File("Types.ktl"), types);
    for (const std::string command :
         {"list", "search --where XPoints=80", "dump", "check", "html"}) {
        SCOPED_TRACE(command);
        // The limit is in KiB, so 60000 is about 58.6 MiB of address space. It is set inside the
        // inner shell and binds that shell and ktl, not the test. The whole line goes between
        // double quotes, hence the single quotes around the paths.
        const std::string line = "ulimit -v 60000; cd '" + directory.Path().string() + "' && '" +
                                 testing::KtlPath + "' " + command + " >/dev/null 2>err";
        const int status = std::system(("sh -c \"" + line + "\"").c_str());
        ASSERT_TRUE(WIFEXITED(status));
        const std::vector<unsigned char> said = ReadBytes(directory.File("err"));
        const std::string error(said.begin(), said.end());
        // Either end is right, as it depends on the command and the machine how much memory is
        // needed. An abort passes neither test: a shell reports a child killed by SIGABRT as 128 +
        // 6 = 134, which is not 0, and the message would not be this one.
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || error == "ktl: Types.ktl: not enough memory\n")
            << WEXITSTATUS(status) << ": " << error;
    }
}

// SIGINT, SIGTERM and SIGHUP while a build reads its CSV from a pipe: the
// old catalogue stays, the new one's file goes, and ktl ends as the signal
// ends a program.
TEST(KtlSafetyTest, AnInterruptedBuildLeavesTheOldCatalogue) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TemporaryDirectory directory;
        const std::string target = directory.File("Types.ktl");
        WriteCatalogue(target, {MakeType("R1")});
        const std::vector<unsigned char> before = ReadBytes(target);
        const std::string pipe = directory.File("in.csv");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        // posix_spawn wants pointers to char that are not const, though it does not change the
        // texts. The list ends with a null pointer.
        std::vector<char*> argv{const_cast<char*>(testing::KtlPath.c_str()),
                                const_cast<char*>("build"), const_cast<char*>(pipe.c_str()),
                                const_cast<char*>(target.c_str()), nullptr};
        pid_t child = 0;
        // Started directly and not through Ktl, because the test needs the process number while
        // ktl is still running.
        ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        {
            std::ofstream feed(pipe, std::ios::binary);  // waits for ktl to open it
            // The flush sends the rows into the pipe now. The stream stays open until the end of
            // this block, after waitpid: closing it earlier would be the end of the CSV, and the
            // build could finish before the signal comes.
            feed << Header << "\n" << Row("R1") << "\n" << std::flush;
            // The new catalogue's file is there once ktl reads; it is then
            // waiting for more.
            for (int wait = 0; wait < 500 && EntriesIn(directory.Path()) < 3; ++wait) {
                ::usleep(10000);
            }
            // The old catalogue, the pipe and the file being written. The loop waits at most 500
            // times 10 ms, about 5 seconds, so a build that makes no such file fails here instead
            // of hanging.
            EXPECT_EQ(EntriesIn(directory.Path()), 3u);
            ASSERT_EQ(::kill(child, signal), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            // It is not enough to exit with some status: the parent must see that this very signal
            // ended ktl, as a shell does when it decides whether to stop a script.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        }
        // The old catalogue is replaced only by a finished one, so its bytes are untouched.
        EXPECT_EQ(ReadBytes(target), before);
        EXPECT_EQ(EntriesIn(directory.Path()), 2u);  // Types.ktl and the pipe
    }
}
#endif

// A build ended by a reader that went away (SIGPIPE, also on its error
// output) or by the file size limit (SIGXFSZ) leaves no file behind.
TEST(KtlSafetyTest, ABuildEndedByASignalLeavesNoFileBehind) {
    TemporaryDirectory directory;
    std::string csv = Header + "\n";
    // Enough rows that the build still has something to write when its reader has gone.
    for (int row = 0; row < 5000; ++row) {
        csv += Row("R" + std::to_string(row)) + "\n";
    }
    std::ofstream(directory.File("in.csv"), std::ios::binary) << csv;
    std::string bad = Header + "\n";
    for (int row = 0; row < 5000; ++row) {
        // Rows 0 to 99 are good and the other 4,900 bad, so the build has taken rows in before it
        // has errors to print.
        bad += Row("R" + std::to_string(row), row < 100 ? "840" : "wide") + "\n";
    }
    const std::string folder = directory.Path().string();
    // The first two commands name this folder in TMPDIR, so that a temporary file put there can be
    // counted as well.
    fs::create_directory(directory.Path() / "tmp");
    std::ofstream(directory.File("tmp/bad.csv"), std::ios::binary) << bad;
    const std::string ktl = "'" + testing::KtlPath + "'";
    // In the first line head leaves after 100 bytes, and further writing meets a closed pipe. In
    // the second, 2>&1 stands before >/dev/null, so that the errors go into the pipe and standard
    // output is dropped; the other order would drop both. The third limits the size of a file,
    // which the catalogue of 5,000 records is to exceed.
    const std::vector<std::string> lines{
        "TMPDIR=tmp " + ktl + " build -q in.csv - | head -c 100 >/dev/null",
        "TMPDIR=tmp " + ktl + " build -q tmp/bad.csv - 2>&1 >/dev/null | head -c 1 >/dev/null",
        "ulimit -f 100; " + ktl + " build -q in.csv out.ktl"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // The status is not looked at, since that of a pipeline is its last command's, here head.
        // What counts is what is left in the folders.
        std::system(("cd '" + folder + "' && sh -c \"" + line + "\" 2>/dev/null").c_str());
        EXPECT_EQ(EntriesIn(directory.Path()), 2u);          // in.csv and tmp/
        EXPECT_EQ(EntriesIn(directory.Path() / "tmp"), 1u);  // bad.csv
    }
}

// Empty rows and empty trailing columns, as spreadsheets save them: no
// types and no faults; a value in a column with no heading is one.
TEST(KtlSafetyTest, EmptyRowsAndSpareColumnsAreLeftOut) {
    TemporaryDirectory directory;
    const std::string folder = directory.Path().string();
    // Two spare columns follow the 17 with headings. The empty rows come in two lengths, five
    // fields and nineteen (18 commas), so a row need not be as long as the heading to count as
    // empty.
    std::ofstream(directory.File("in.csv"), std::ios::binary) << Header << ",,\n"
                                                              << Row("R1") << ",,\n"
                                                              << ",,,,\n"
                                                              << std::string(18, ',') << "\n"
                                                              << Row("R2") << ",,\n";
    const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, folder);
    ASSERT_EQ(build.Status, 0) << build.Error;
    // The empty rows between the two types leave no nameless records in the catalogue.
    EXPECT_EQ(Lines(Ktl({"list", "-f", "out.ktl"}, folder).Out),
              (std::vector<std::string>{"R1", "R2"}));
    std::ofstream(directory.File("spare.csv"), std::ios::binary) << Header << ",,\n"
                                                                 << Row("R1") << ",,x\n";
    const TOutcome spare = Ktl({"build", "spare.csv", "spare.ktl"}, folder);
    EXPECT_EQ(spare.Status, 2);
    // Columns are named by letter as in a spreadsheet: 17 headings and two spare columns make 19,
    // and the nineteenth letter is S.
    EXPECT_EQ(Lines(spare.Error).front(),
              "ktl: spare.csv:2: S: \"x\" is under no heading; the columns after the last "
              "heading stay empty");
}

TEST(KtlSafetyTest, NumbersAsSpreadsheetsWriteThemAreTheirWholeNumbers) {
    TemporaryDirectory directory;
    // The spellings are groups of three set off by a space or a no-break space, a fraction of
    // zeros after a point or a comma, and a minus sign. The value with a comma is quoted, since
    // the comma would otherwise end the field.
    std::ofstream(directory.File("in.csv"), std::ios::binary) << Header << "\n"
                                                              << Row("R1", " 1 020 ") << "\n"
                                                              << Row("R2", "1020.0") << "\n"
                                                              << Row("R3", "\"1020,00\"") << "\n"
                                                              << Row("R4", "12\u00A0345") << "\n"
                                                              << Row("R5", "-7") << "\n";
    const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, directory.Path().string());
    ASSERT_EQ(build.Status, 0) << build.Error;
    std::vector<std::string> widths;
    for (const std::string& line :
         Lines(Ktl({"dump", "-f", "out.ktl"}, directory.Path().string()).Out)) {
        // Cuts out the second column, between the first comma and the second. In "R1,1020,..."
        // they are at 2 and 7, so the cut starts at 3 and takes 7 - 2 - 1 = 4 characters. None of
        // the names holds a comma.
        widths.push_back(line.substr(line.find(',') + 1,
                                     line.find(',', line.find(',') + 1) - line.find(',') - 1));
    }
    EXPECT_EQ(widths, (std::vector<std::string>{"Width", "1020", "1020", "1020", "12345", "-7"}));
}

TEST(KtlSafetyTest, CsvFaultsAreReportedWithTheirLine) {
    struct Case {
        const char* What;
        std::string Csv;
        std::vector<std::string> Errors;  // the first lines of standard error, then the last
    };
    // The first hundred errors are printed and the rest counted: 1,101 - 100 = 1,001, as the last
    // case expects.
    std::string manyBad = Header + "\n";
    for (int row = 0; row < 1101; ++row) {
        manyBad += Row("R" + std::to_string(row), "wide") + "\n";
    }
    std::string farOn = Header + "\r\n";
    for (int row = 0; row < 40'000; ++row) {
        // Now and then a quoted name over lines, whose breaks count too.
        farOn += (row % 1000 == 0 ? Row("\"R\r\n" + std::to_string(row) + "\"")
                                  : Row("R" + std::to_string(row))) +
                 (row % 2 == 0 ? "\r\n" : "\n");
    }
    farOn += Row("Last", "x") + "\n";
    const std::string longField(50'000'000, 'R');
    const std::vector<Case> cases{
        {"LF, CR LF and CR alone",
         Header + "\r" + Row("R1") + "\r\n" + Row("R2") + "\n" + Row("R3", "x") + "\r",
         {"ktl: in.csv:4: B (Width): \"x\" is not a whole number", "ktl: out.ktl was not written"}},
        {"a quoted field over three lines",
         Header + "\n\"R1\nover\r\nlines\"," + Row("", "1").substr(1) + "\n" + Row("R2", "x") +
             "\n",
         {"ktl: in.csv:5: B (Width): \"x\" is not a whole number", "ktl: out.ktl was not written"}},
        {"blank lines before the header, as a spreadsheet may save them, counted",
         "\n \r\n\t\n" + Header + "\n" + Row("R1") + "\n" + Row("R2", "x") + "\n",
         {"ktl: in.csv:6: B (Width): \"x\" is not a whole number", "ktl: out.ktl was not written"}},
        {"numbers as spreadsheets write them; fractions, and what may be thousands, refused",
         Header + "\n" + Row("R1", " 1 020 ") + "\n" + Row("R2", "1020.0") + "\n" +
             Row("R3", "\"1020,00\"") + "\n" + Row("R4", "12\u00A0345") + "\n" +
             Row("R5", "1020.5") + "\n" + Row("R6", "\"1,000\"") + "\n" + Row("R7", "1 02") + "\n" +
             Row("R8", "10 2030") + "\n",
         {"ktl: in.csv:6: B (Width): \"1020.5\" is not a whole number: Width holds whole "
          "millimetres",
          "ktl: in.csv:7: B (Width): \"1,000\" is not a whole number",
          "ktl: in.csv:8: B (Width): \"1 02\" is not a whole number",
          "ktl: in.csv:9: B (Width): \"10 2030\" is not a whole number",
          "ktl: out.ktl was not written"}},
        {"messages in the order of the columns, whatever the fields' order",
         "Name,Height,Width" + Header.substr(std::string("Name,Width,Height").size()) +
             "\nR1,high,wide,1,80,16,1280,1-0-0,800,90,RS 485,8,12 V,230 V,glass,5,10\n",
         {"ktl: in.csv:2: B (Height): \"high\" is not a whole number",
          "ktl: in.csv:2: C (Width): \"wide\" is not a whole number",
          "ktl: out.ktl was not written"}},
        {"numbers that are not decimal",
         Header + "\n" + Row("R1", "0x50") + "\n" + Row("R2", "1e3") + "\n" +
             Row("R3", "\"1,000\"") + "\n",
         {"ktl: in.csv:2: B (Width): \"0x50\" is not a whole number",
          "ktl: in.csv:3: B (Width): \"1e3\" is not a whole number",
          "ktl: in.csv:4: B (Width): \"1,000\" is not a whole number",
          "ktl: out.ktl was not written"}},
        {"a field of 50 MB",
         Header + "\n\"" + longField + "\"," + Row("", "1").substr(1) + "\n",
         {"ktl: in.csv:2: field 1: longer than any column holds: \"" + std::string(40, 'R') +
              "\"...",
          "ktl: out.ktl was not written"}},
        {"a row of 2 MB",
         Header + "\n" + Row("R1") + "\n" + std::string(2'000'000, ',') + "\n",
         {"ktl: in.csv:3: a row of more than 1 MiB, longer than any row of the catalogue",
          "ktl: out.ktl was not written"}},
        {"a quote left open",
         Header + "\n" + Row("R1") + "\n\"R2,1,2\n",
         {"ktl: in.csv:3: the file ends inside a quoted field, which has no closing quote",
          "ktl: out.ktl was not written"}},
        {"a bad row after many chunks of good ones",
         farOn,
         {"ktl: in.csv:40042: B (Width): \"x\" is not a whole number",
          "ktl: out.ktl was not written"}},
        {"1,101 bad rows",
         manyBad,
         {"ktl: in.csv:2: B (Width): \"wide\" is not a whole number",
          "ktl: \u2026 and 1,001 more errors; nothing was written"}},
        {"control characters in a field",
         Header + "\n" + Row("R1", "\"\x1B[2J\u0085\"") + "\n",
         {"ktl: in.csv:2: B (Width): \"\\x1B[2J\\u0085\" is not a whole number",
          "ktl: out.ktl was not written"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.What);
        TemporaryDirectory directory;
        std::ofstream(directory.File("in.csv"), std::ios::binary) << test.Csv;
        // Three bytes that no build would write stand in for an older file. If they are still
        // there afterwards, the failed build did not touch its target.
        WriteBytes(directory.File("out.ktl"), {7, 7, 7});
        const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, directory.Path().string());
        EXPECT_EQ(build.Status, 2);
        std::vector<std::string> lines = Lines(build.Error);
        // The warnings of the rows before (the names over lines): not these faults.
        std::erase_if(lines, [](const std::string& line) {
            return line.find(": warning: ") != std::string::npos;
        });
        // An assertion that ends the test, because the iterators below are valid only if there are
        // at least as many lines as expected.
        ASSERT_GE(lines.size(), test.Errors.size());
        if (test.Errors.size() < lines.size()) {
            EXPECT_EQ(lines.size(), 101u);  // the first hundred, then the count of the rest
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(test.Errors.size()) - 1,
                        lines.end() - 1);
        }
        EXPECT_EQ(lines, test.Errors);
        EXPECT_EQ(ReadBytes(directory.File("out.ktl")), (std::vector<unsigned char>{7, 7, 7}));
        // in.csv and out.ktl: the failed build left no temporary file.
        EXPECT_EQ(EntriesIn(directory.Path()), 2u);
    }
    // Decimal digits alone in the options too: 010 is ten.
    const TOutcome ten = Ktl({"search", "-f", Sample, "--y-points", "010"});
    // Read as octal, 010 would be 8 and find other panels.
    EXPECT_EQ(ten.Out, Ktl({"search", "-f", Sample, "--y-points", "10"}).Out);
    // Without this, two searches that both found nothing would pass as equal.
    EXPECT_FALSE(ten.Out.empty());
    // Options are stricter than a CSV: a space after the number, which a spreadsheet's field may
    // have, is refused here.
    for (const char* number : {"0x50", "1e3", "1,000", "80 "}) {
        const TOutcome refused = Ktl({"search", "-f", Sample, "--x-points", number});
        EXPECT_EQ(refused.Status, 2) << number;
        EXPECT_NE(refused.Error.find("is not a whole number in decimal digits"), std::string::npos)
            << refused.Error;
    }
}

// A CSV is read in blocks whose size is a power of two: rows that end
// exactly where each block does lose nothing between them.
TEST(KtlSafetyTest, RowsEndingWhereTheReadsEndAreAllBuilt) {
    std::string csv = Header + "\n";
    // Zeros fill the number up to five digits, 7 becoming R00007, so each name has six characters
    // and the rows do not grow with their number.
    const auto padded = [](int number) {
        std::string name = std::to_string(number);
        return "R" + std::string(5 - name.size(), '0') + name;
    };
    csv += Row(padded(0)) + "\n";
    // The heading and the first row together end on a multiple of 128. Each later row adds exactly
    // 128 bytes, so a block of 128 bytes or any larger power of two ends where a row does.
    ASSERT_EQ(csv.size() % 128, 0u);
    constexpr int Rows = 20'000;
    for (int row = 1; row < Rows; ++row) {
        // 56 leading zeros more make the row 128 bytes long.
        csv += Row(padded(row), std::string(56, '0') + "840") + "\n";
        // Asserted for each row, since a change to Header or Row would otherwise move the row ends
        // off the block ends and the test would pass without testing anything.
        ASSERT_EQ(csv.size() % 128, 0u);
    }
    TemporaryDirectory directory;
    std::ofstream(directory.File("in.csv"), std::ios::binary) << csv;
    const TOutcome build = Ktl({"build", "in.csv", "out.ktl"}, directory.Path().string());
    ASSERT_EQ(build.Status, 0) << build.Error;
    // A catalogue is its records and nothing else, so its size gives their number: one row lost or
    // doubled changes it by RecordSize.
    EXPECT_EQ(fs::file_size(directory.Path() / "out.ktl"), std::uintmax_t{Rows} * RecordSize);
}

// Texts that a terminal would take as commands, in every text ktl prints.
#ifndef _WIN32
// A file name that is no UTF-8 is shown as the text form shows it, in JSON
// too.
TEST(KtlSafetyTest, AFileNameThatIsNoUtf8IsEscapedInJson) {
    TemporaryDirectory directory;
    // The byte 0xFF occurs nowhere in UTF-8, while a JSON text has to be valid Unicode, so the
    // name cannot be put into it as it is.
    const std::string file = directory.File("\xFF.ktl");
    WriteCatalogue(file, {MakeType("R1")});
    const TOutcome check = Ktl({"check", "--json", "-f", file});
    ASSERT_EQ(check.Status, 0) << check.Error;
    // After parsing, the name holds a backslash, an x and two Fs as four plain characters, as the
    // text form shows them.
    EXPECT_EQ(nlohmann::json::parse(check.Out).at("file"), directory.File("\\xFF.ktl"));
}
#endif

// A CSV or other text where a catalogue belongs is refused by name, with
// what to do instead; a real catalogue with odd records is read as ever.
TEST(KtlSafetyTest, AFileThatIsNoCatalogueIsRefused) {
    TemporaryDirectory directory;
    const std::string csv = SampleCsv(directory);
    // The mark FF FE at the start says UTF-16 with the low byte first. Each ASCII character then
    // follows as its own byte and a zero, as some programs save "Unicode text".
    std::vector<unsigned char> utf16{0xFF, 0xFE};
    for (const char c : std::string("Name,Width\r\nR1,840\r\n")) {
        utf16.insert(utf16.end(), {static_cast<unsigned char>(c), 0});
    }
    WriteBytes(directory.File("utf16.csv"), utf16);
    // Two records' worth of text without a line end: every length byte,
    // a letter, is over its field's room.
    WriteBytes(directory.File("text.bin"), std::vector<unsigned char>(2 * RecordSize, 'z'));
    std::vector<unsigned char> odd = testing::RecordsOf({MakeType("R1"), MakeType("C2")});
    // Offset alone, with no record's start added, lies in the first record, R1. The length byte at
    // the start of its Cover becomes 255, more than the field has room for.
    odd[layout::Cover.Offset] = 0xFF;  // one text too long, the rest as ever
    WriteBytes(directory.File("odd.ktl"), odd);
    const std::vector<std::string> files{csv, directory.File("utf16.csv"),
                                         directory.File("text.bin")};
    // Each command that reads a catalogue has to refuse the same way, not just the ones that list
    // it.
    const std::vector<std::vector<std::string>> commands{
        {"list"}, {"search", "--x-points", "80"}, {"show", "R1"}, {"check"}, {"dump"}, {"facets"},
        {"html"}};
    for (const std::string& file : files) {
        for (const std::vector<std::string>& command : commands) {
            if (command.front() == "check" && file.ends_with(".csv")) {
                continue;  // check reads a CSV as build would
            }
            std::vector<std::string> arguments = command;
            arguments.insert(arguments.end(), {"-f", file});
            SCOPED_TRACE(arguments.front() + " " + file);
            const TOutcome refused = Ktl(arguments);
            EXPECT_EQ(refused.Status, 2);
            EXPECT_EQ(refused.Out, "");
            // The advice repeats the file's name in a command that can be copied.
            EXPECT_EQ(refused.Error, "ktl: " + file +
                                         " looks like a CSV or text file, not a "
                                         "catalogue; build one with 'ktl build " +
                                         file + " OUT.ktl'\n");
        }
    }
    // One length that does not fit is not enough to call the file text: both types are still
    // listed.
    EXPECT_EQ(Lines(Ktl({"list", "-f", directory.File("odd.ktl")}).Out),
              (std::vector<std::string>{"R1", "C2"}));
    // The fuzz target's corpus: only its text is taken for text.
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(FUZZ_CORPUS))) {
        const std::string file = Utf8Name(entry.path());
        // The ending .txt decides what is expected, so a new text file in the corpus needs that
        // ending, and a binary one must not have it.
        const bool text = entry.path().extension() == ".txt";
        SCOPED_TRACE(file);
        // The wording alone is compared. A damaged catalogue in the corpus may well be reported
        // for something else, and that is no matter here.
        EXPECT_EQ(Ktl({"check", "-f", file}).Error.find("looks like a CSV") != std::string::npos,
                  text);
    }
}

// Standard input is looked at as a file is: text piped in is refused
// as soon as it is read, never listed as records.
TEST(KtlSafetyTest, TextOnStandardInputIsRefusedAsAFileIs) {
    TemporaryDirectory directory;
    const std::vector<unsigned char> csv = ReadBytes(SampleCsv(directory));
    const std::string text(csv.begin(), csv.end());
    // compare is given two names besides, so that it is refused for its input and not for want of
    // arguments.
    for (const std::vector<std::string>& command :
         std::vector<std::vector<std::string>>{{"list", "-f", "-"},
                                               {"html", "-f", "-"},
                                               {"dump", "-f", "-"},
                                               {"compare", "-f", "-", "R96x16", "R96x20"}}) {
        SCOPED_TRACE(command.front());
        const TOutcome refused = Ktl(command, directory.Path().string(), text);
        EXPECT_EQ(refused.Status, 2);
        // No record may be printed before the text is recognised, as output already sent down a
        // pipe cannot be taken back.
        EXPECT_EQ(refused.Out, "");
        EXPECT_NE(refused.Error.find("standard input: it looks like a CSV or text file"),
                  std::string::npos)
            << refused.Error;
    }
}

TEST(KtlSafetyTest, ControlCharactersAreShownAsEscapes) {
    struct Case {
        std::string Name;
        std::string Shown;
    };
    // The last name holds a null byte, so its length is given: made from the text alone, the
    // string would end after the R.
    const std::vector<Case> cases{
        {"RA\x1B[2J B", "RA\\x1B[2J B"},
        {"R1\nFAKE", "R1\\nFAKE"},
        {"R\tTAB", "R\\tTAB"},
        {"R\r", "R\\r"},
        {"R\x7F", "R\\x7F"},
        {std::string("R\0Z", 3), "R\\x00Z"},
    };
    TemporaryDirectory directory;
    std::vector<TPanelType> types;
    std::string expected;
    for (const Case& test : cases) {
        types.push_back(MakeType(test.Name));
        expected += test.Shown + "\n";
    }
    // The second type also gets a Cover with control characters, so that fields other than the
    // name are tried. These are the findings for record 2 below.
    types[1].Cover = "glass\x1B]0;title\x07";
    const std::string file = directory.File("Types.ktl");
    std::vector<unsigned char> bytes = testing::RecordsOf(types);
    // Two whole records are skipped, which leads to the third, and the 1 skips the length byte, so
    // the first character of its text is replaced. Findings count records from 1, hence "record
    // 3". The byte is set here because a text that can be encoded would not give it.
    bytes[2 * RecordSize + layout::Programing.Offset + 1] = 0x81;  // no character in the code page
    WriteBytes(file, bytes);

    // The name with a line break must take one line of the list. Printed raw it would look like
    // two types.
    EXPECT_EQ(Ktl({"list", "-f", file}).Out, expected);
    EXPECT_EQ(Ktl({"search", "-f", file, "--color-code", "R"}).Out, expected);
    // The name is given with its real line break and is found by it: escapes are for showing, not
    // for looking up.
    const TOutcome shown = Ktl({"show", "-f", file, "R1\nFAKE"});
    EXPECT_EQ(Lines(shown.Out).front(), " R1\\nFAKE ");
    EXPECT_EQ(Lines(shown.Out)[17], "Cover:\tglass\\x1B]0;title\\x07");
    // What the user typed is printed back in the message, so it has to be escaped as the
    // catalogue's own texts are.
    const TOutcome missing = Ktl({"show", "-f", file, "X\x1B[2J"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Error.find("no type named \"X\\x1B[2J\""), std::string::npos)
        << missing.Error;

    const TOutcome check = Ktl({"check", "-f", file});
    // Findings give status 1, unlike the 2 of a file that cannot be read as a catalogue.
    EXPECT_EQ(check.Status, 1);
    const std::vector<std::string> findings = Lines(check.Out);
    // Each line is looked for among the findings rather than compared with all of them, as these
    // types may give others too.
    for (const std::string& line :
         {std::string("record 1: Name of \"RA\\x1B[2J B\": control character \\x1B"),
          std::string("record 2: Name of \"R1\\nFAKE\": control character \\n"),
          std::string("record 2: Cover of \"R1\\nFAKE\": control character \\x1B"),
          "record 3: Programing of \"R\\tTAB\": byte 0x81 has no character in " + CodePageName(),
          std::string("record 6: Name of \"R\\x00Z\": control character \\x00")}) {
        EXPECT_NE(std::find(findings.begin(), findings.end(), line), findings.end()) << line;
    }
    // Nothing but the line ends is a control character in any of it.
    for (const std::string& output :
         {Ktl({"list", "-f", file}).Out, shown.Out, check.Out, missing.Error}) {
        for (const char byte : output) {
            // char may be signed, and a byte from 0x80 up would then be negative and fail the
            // comparison. Such bytes are let through, since UTF-8 uses them; the tab is let
            // through because show puts it between a label and its value.
            const auto value = static_cast<unsigned char>(byte);
            EXPECT_TRUE(value == '\n' || value == '\t' || (value >= 0x20 && value != 0x7F))
                << int(value);
        }
    }
    // CSV and JSON keep every text exact.
    const auto records = nlohmann::json::parse(Ktl({"dump", "--format", "json", "-f", file}).Out);
    // The parsed names are compared with the raw ones, not with those shown: JSON has escapes of
    // its own, which parsing undoes.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        EXPECT_EQ(records[index]["Name"], cases[index].Name);
    }
    std::ofstream(directory.File("dump.csv"), std::ios::binary) << Ktl({"dump", "-f", file}).Out;
    WriteCatalogue(file, types);  // without the byte that has no character
    std::ofstream(directory.File("dump.csv"), std::ios::binary) << Ktl({"dump", "-f", file}).Out;
    // The way round is catalogue, CSV, catalogue. Equal bytes at the end show that line breaks,
    // tabs and even the null byte came through the CSV unharmed, and that a build takes such
    // names.
    ASSERT_EQ(Ktl({"build", directory.File("dump.csv"), directory.File("again.ktl")}).Status, 0);
    EXPECT_EQ(ReadBytes(directory.File("again.ktl")), ReadBytes(file));
}

TEST(KtlSafetyTest, DevicesAreRefusedAsCatalogues) {
#ifdef _WIN32
    const char* device = "NUL";
#else
    // This device gives zero bytes without end, so a command that tried to read it whole would
    // never finish. It must be refused for what it is, before reading.
    const char* device = "/dev/zero";
#endif
    for (const char* command : {"list", "search", "check", "dump"}) {
        const TOutcome outcome = Ktl({command, "-f", device});
        EXPECT_EQ(outcome.Status, 2) << command;
        // The message is the same on each platform but for the device's name.
        EXPECT_EQ(outcome.Error, "ktl: " + std::string(device) + ": Is a device\n") << command;
    }
}

}  // namespace
}  // namespace katalog
