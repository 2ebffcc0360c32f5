// The chat: the shown line, who sees it bold, the input line, the time stamp,
// the panes and the chat log.
#include "multiplayer/chat.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <csignal>
#include <filesystem>
#include <regex>

#include "game/language_file.h"
#include "platform/program_path.h"
#include "support/test_files.h"
#include "ui/connect_chat.h"
#include "ui/ui_support.h"

namespace kordalt {
namespace {

// Names that differ only in letter case, Cyrillic ones included, count as the same player, so only
// the empty own name or a different name makes the line bold.
TEST(Chat, LineIsBoldOnlyForOtherPlayers) {
    struct Case {
        std::string own, sender;
        bool bold;
    } cases[] = {
        {"anna", "anna", false}, {"Anna", "aNNA", false}, {Cp("Анна"), Cp("аННА"), false},
        {"anna", "boris", true}, {"", "boris", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatLineBold(c.own, c.sender), c.bold) << c.own << " / " << c.sender;
    // The shown line puts the sender in angle brackets and one space before the text.
    EXPECT_EQ(ChatLine("anna", "hi there"), "<anna> hi there");
}

TEST(Chat, InputIsTrimmedAndBlankInputSendsNothing) {
    // Only the ends are trimmed; the double space inside the text is kept.
    EXPECT_EQ(ChatInputText("  hi  there "), "hi  there");
    EXPECT_EQ(ChatInputText("x"), "x");
    // Input of nothing but spaces trims to nothing, so there is nothing to send.
    EXPECT_FALSE(ChatInputText("    "));
    EXPECT_FALSE(ChatInputText(""));
}

TEST(Chat, TimeStampFormats) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, so 2 is March and prints as "03".
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 4;
    // The cases trace the format: doubled letters pad to two digits and single ones do not, "nn"
    // is the minute, quoted text is copied as it stands, "zzz" prints the milliseconds argument 42
    // as "042", upper case works as lower, and other signs such as the brackets pass through.
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"yyyy.mm.dd hh:nn:ss", "2026.03.07 09:05:04"},
        {"d/m/yy h:n:s", "7/3/26 9:5:4"},
        {"'at' hh \"h\"", "at 09 h"},
        {"hh:nn:ss.zzz", "09:05:04.042"},
        {"[YYYY]", "[2026]"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatTimeStamp(c.format, t, 42), c.expected) << c.format;
}

// The expected first line "7" takes kLobbyChatLines as 22: after the first batch come 33 more
// lines ("23" and 24 to 55), so only the last 16 of 1 to 22 stay among the 49.
TEST(ChatPane, KeepsTheNewest49LinesAndShowsTheScrollBarPastTheVisibleLines) {
    QTextEdit pane;
    for (int i = 1; i <= kLobbyChatLines; ++i)
        AppendChatLine(&pane, QString::number(i), clBlack, false, kLobbyChatLines);
    // A pane holding exactly kLobbyChatLines lines shows no scroll bar; one more line turns it on.
    EXPECT_EQ(pane.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    AppendChatLine(&pane, "23", clBlack, false, kLobbyChatLines);
    EXPECT_EQ(pane.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (int i = 24; i <= 55; ++i)
        AppendChatLine(&pane, QString::number(i), 0x0000FF, i == 55, kLobbyChatLines);
    QTextDocument* doc = pane.document();
    ASSERT_EQ(doc->blockCount(), 49);
    EXPECT_EQ(doc->firstBlock().text(), "7");
    EXPECT_EQ(doc->lastBlock().text(), "55");
    const QTextCharFormat last = doc->lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(last.fontWeight(), QFont::Bold);
    // The color's low byte is read as red, so 0x0000FF comes out pure red.
    EXPECT_EQ(last.foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat before = doc->lastBlock().previous().begin().fragment().charFormat();
    EXPECT_EQ(before.fontWeight(), QFont::Normal);
}

// A settings file that turns the chat log on, as the program's own file.
class ChatLog : public ::testing::Test {
protected:
    // Each test starts with logging on into chat.txt in its own scratch folder.
    void SetUp() override { UseLog("chat.txt"); }
    // Gives back the settings object moved aside when the fixture was built.
    void TearDown() override { LanguageFile = std::move(previous); }
    // The settings file (UTF-8, as shipped) names `name` in the scratch folder.
    void UseLog(const std::string& name) {
        // The settings use CRLF line ends and a time stamp format that the appended lines must
        // match.
        test::WriteFile(dir.Path("kordalt.INI"),
                        "[Languages]\r\nCount=1\r\nDefault=0\r\n0=Russian\r\n[Russian]\r\n"
                        "[Preferences]\r\nSaveChat=1\r\nChatFileName=" +
                            dir.Path(name) + "\r\nTimeStamp=yyyy.mm.dd hh:nn:ss\r\n");
        // Replaces the global settings, so the chat code reads this file from here on.
        LanguageFile = std::make_unique<TLanguageFile>(dir.Path("kordalt.INI"));
    }

    // Members are built in this order: the scratch folder must exist before the program's file
    // name and the settings path point into it.
    test::ScratchDir dir;
    ScopedProgramFileName program{dir.Path("kordalt")};
    // Moved out before SetUp replaces the global, so TearDown can put it back.
    std::unique_ptr<TLanguageFile> previous = std::move(LanguageFile);
};

TEST_F(ChatLog, TwoLinesAreAppendedWithTimeStamps) {
    // The earlier content must survive; lines are appended after it.
    test::WriteFile(dir.Path("chat.txt"), "earlier\r\n");
    ShowChatMessage("anna", "hello", clBlack);
    ShowChatMessage("boris", Cp("привет"), clBlack);
    const std::string log = test::ReadFile(dir.Path("chat.txt"));
    // The time stamps vary, so a pattern stands for each stamp in the format set by UseLog.
    const std::regex expected(
        "earlier\r\n\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d <anna> hello\r\n"
        "\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d <boris> " +
        Cp("привет") + "\r\n");
    EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

TEST_F(ChatLog, ALogThatCannotBeWrittenIsToldOnceAndSwitchedOff) {
    // A folder at the log's path makes opening the log fail.
    std::filesystem::create_directory(dir.Path("chat.txt"));
    std::vector<QString> boxes;
    ScopedMessageBoxHook hook([&](TMsgType, const QString& text) {
        boxes.push_back(text);
        return TMsgButton::Ok;
    });
    EXPECT_NO_THROW(ShowChatMessage("anna", "hello", clBlack));
    EXPECT_NO_THROW(ShowChatMessage("anna", "again", clBlack));
    // Two messages, one box: after the first failure the log is switched off, so the second
    // message does not try to write.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains("chat.txt")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QString::fromUtf8("Не удалось записать журнал чата")))
        << boxes[0].toStdString();
    // The default of true means false can only come from a stored SaveChat=0.
    EXPECT_FALSE(LanguageFile->ReadBool("Preferences", "SaveChat", true));
}

// A log at its limit takes no more lines: the player is told once, and the
// log is switched off.
TEST_F(ChatLog, AFullLogStopsWithOneNotice) {
    // Ten bytes of room are too few for even the first line: "<anna> hello" alone is 12 bytes
    // before its stamp.
    const std::string almostFull(kChatLogLimit - 10, 'x');
    test::WriteFile(dir.Path("chat.txt"), almostFull);
    std::vector<QString> boxes;
    ScopedMessageBoxHook hook([&](TMsgType, const QString& text) {
        boxes.push_back(text);
        return TMsgButton::Ok;
    });
    for (int i = 0; i < 3; ++i) ShowChatMessage("anna", "hello", clBlack);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("запись в него остановлена"))) << boxes[0].toStdString();
    EXPECT_FALSE(LanguageFile->ReadBool("Preferences", "SaveChat", true));
    // The file is unchanged, so no part of a line is written past the limit.
    EXPECT_TRUE(test::ReadFile(dir.Path("chat.txt")) == almostFull);
}

// The file size limit of the process stands in for a full disk: the line is
// written in part, then the write fails. The log keeps whole lines only.
TEST_F(ChatLog, AWriteThatFailsPartWayLeavesNoTornLine) {
    test::WriteFile(dir.Path("chat.txt"), "earlier\r\n");
    std::vector<QString> boxes;
    ScopedMessageBoxHook hook([&](TMsgType, const QString& text) {
        boxes.push_back(text);
        return TMsgButton::Ok;
    });
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // The file already holds 9 bytes and a stamped line needs about 34, so the write stops at byte
    // 20, partway through the line.
    small.rlim_cur = 20;
    // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ShowChatMessage("anna", "hello", clBlack);
    // The limit and the handler are restored before any assertion, so a failing check cannot leave
    // them in place.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(test::ReadFile(dir.Path("chat.txt")), "earlier\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("файл слишком велик"))) << boxes[0].toStdString();
}

// A log named in Cyrillic is created under that name in the file system's UTF-8.
TEST_F(ChatLog, ACyrillicLogNameIsTheFilesName) {
    // Replaces the settings written by SetUp with ones naming the Cyrillic log.
    UseLog("чат.txt");
    ShowChatMessage("anna", "hello", clBlack);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("чат.txt")));
    EXPECT_NE(test::ReadFile(dir.Path("чат.txt")).find("<anna> hello"), std::string::npos);
    // Exactly two entries means no second file was made under another encoding of the name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}),
              2);  // the log and the settings
}

}  // namespace
}  // namespace kordalt
