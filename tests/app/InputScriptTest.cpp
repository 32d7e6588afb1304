// The scripted-input language: what each command becomes, and the errors a script author sees.
#include "App/InputScript.h"

#include "Platform/Media/PlatInput.h"
#include "Platform/Media/PlatPad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands back whatever steps the parser stored, even when it refused the text, so a caller that
// cares about failure has to pass error and check it. That string is overwritten on either
// outcome: cleared on success, set to the parser's message otherwise. With error left null a
// refusal goes unnoticed.
std::vector<SCRIPT_STEP> Parse(const std::string& text, std::string* error = nullptr) {
    std::vector<SCRIPT_STEP> steps;
    std::string e;
    const bool ok = ParseInputScript(text.data(), text.size(), &steps, &e);
    if (error != nullptr) *error = ok ? "" : e;
    return steps;
}

} // namespace

TEST(InputScript, CommandsBecomeSteps) {
    // Of the sixteen lines the comment and the blank one give no step, which leaves fourteen. The
    // spelling varies on purpose: a carriage return before the line feed, a command in capitals, a
    // key name in lower case and a blank after unquoted text must not change the result.
    const std::string script = "# a comment\n"
                               "\n"
                               "wait 250\r\n"
                               "key down Left Shift\n"
                               "KEY a\n"
                               "key up left shift\n"
                               "text Hello World \n"
                               "text \"  say \\\"hi\\\" \\\\ \"\n"
                               "move 0 599\n"
                               "button down right 10 20\n"
                               "button up right\n"
                               "click left 799 0\n"
                               "doubleclick middle\n"
                               "wheel -3\n"
                               "dump out/frame one.png\n"
                               "quit\n";
    std::string error;
    const std::vector<SCRIPT_STEP> s = Parse(script, &error);
    ASSERT_EQ(error, "");
    // Fatal on a mismatch, since the checks below index up to s[13].
    ASSERT_EQ(s.size(), 14u);
    EXPECT_EQ(s[0].op, SCRIPT_OP::Wait);
    EXPECT_EQ(s[0].value, 250);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].op, SCRIPT_OP::KeyDown);
    EXPECT_EQ(s[1].value, plat::ScancodeFromName("Left Shift"));
    EXPECT_NE(plat::ModifierOfScancode(s[1].value), 0);
    EXPECT_EQ(s[2].op, SCRIPT_OP::Key);
    EXPECT_EQ(s[2].value, plat::ScancodeFromName("A"));
    EXPECT_EQ(s[3].op, SCRIPT_OP::KeyUp);
    EXPECT_EQ(s[4].op, SCRIPT_OP::Text);
    // Unquoted text loses the blank at its end but keeps the one between the words.
    EXPECT_EQ(s[4].text, "Hello World");
    EXPECT_EQ(s[5].text, "  say \"hi\" \\ ");
    EXPECT_EQ(s[6].op, SCRIPT_OP::Move);
    EXPECT_EQ(s[6].x, 0);
    EXPECT_EQ(s[6].y, 599);
    EXPECT_EQ(s[7].op, SCRIPT_OP::ButtonDown);
    EXPECT_EQ(s[7].value, SCRIPT_BUTTON_RIGHT);
    // The flag at records whether a position was written: "button down right 10 20" sets it,
    // "button up right" further down does not.
    EXPECT_TRUE(s[7].at);
    EXPECT_EQ(s[7].x, 10);
    EXPECT_EQ(s[8].op, SCRIPT_OP::ButtonUp);
    EXPECT_FALSE(s[8].at);
    EXPECT_EQ(s[9].op, SCRIPT_OP::Click);
    EXPECT_EQ(s[9].value, SCRIPT_BUTTON_LEFT);
    EXPECT_EQ(s[10].op, SCRIPT_OP::DoubleClick);
    EXPECT_EQ(s[10].value, SCRIPT_BUTTON_MIDDLE);
    EXPECT_EQ(s[11].value, -3);
    EXPECT_EQ(s[12].op, SCRIPT_OP::Dump);
    // A file name runs to the end of the line, blanks included, and needs no quotes.
    EXPECT_EQ(s[12].text, "out/frame one.png");
    EXPECT_EQ(s[13].op, SCRIPT_OP::Quit);
}

TEST(InputScript, TouchAndPadCommandsBecomeSteps) {
    std::string error;
    const std::vector<SCRIPT_STEP> s = Parse("touch down 2 100 200\n"
                                             "touch move 2 110 205\n"
                                             "touch up 2 110 205\n"
                                             "tap 799 599\n"
                                             "pad attach\n"
                                             "pad down Start\n"
                                             "pad up start\n"
                                             "pad a\n"
                                             "pad down\n" // the direction "down", pressed and released
                                             "pad stick -100 50\n"
                                             "pad detach\n",
                                             &error);
    ASSERT_EQ(error, "");
    // Must hold before the loop, which runs over s and would read past the eleven entries of ops
    // if more steps came back.
    ASSERT_EQ(s.size(), 11u);
    const SCRIPT_OP ops[] = {SCRIPT_OP::TouchDown, SCRIPT_OP::TouchMove, SCRIPT_OP::TouchUp,
                             SCRIPT_OP::Tap,       SCRIPT_OP::PadAttach, SCRIPT_OP::PadDown,
                             SCRIPT_OP::PadUp,     SCRIPT_OP::PadPress,  SCRIPT_OP::PadPress,
                             SCRIPT_OP::PadStick,  SCRIPT_OP::PadDetach};
    // No line of this script is blank or a comment, so step i comes from line i + 1.
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i].op, ops[i]) << "line " << i + 1;
    // For a touch, value carries the finger number, while x and y carry the position.
    EXPECT_EQ(s[0].value, 2);
    EXPECT_EQ(s[0].x, 100);
    EXPECT_EQ(s[0].y, 200);
    EXPECT_EQ(s[3].x, 799);
    EXPECT_EQ(s[5].value, plat::PAD_START);
    EXPECT_EQ(s[7].value, plat::PAD_A);
    // "pad down" with nothing after it is a press of the direction button, whereas "pad down
    // Start" three lines earlier holds a button down. Only the presence of a further word tells
    // the two apart.
    EXPECT_EQ(s[8].value, plat::PAD_DOWN);
    EXPECT_EQ(s[9].x, -100);
    EXPECT_EQ(s[9].y, 50);
}

TEST(InputScript, ErrorsNameTheLine) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"jump 3", "line 1: unknown command"},
        {"wait\n", "line 1: wait needs milliseconds (0 .. 600000)"},
        {"wait -1", "line 1: wait needs milliseconds (0 .. 600000)"},
        {"wait 600001", "line 1: wait needs milliseconds (0 .. 600000)"},
        {"wait 12ms", "line 1: wait needs milliseconds (0 .. 600000)"},
        {"wait 99999999999999999999", "line 1: wait needs milliseconds (0 .. 600000)"},
        {"# ok\nkey Nonsense Key", "line 2: unknown key name"},
        {"key", "line 1: key needs a key name"},
        {"move 800 0", "line 1: move needs X (0 .. 799) and Y (0 .. 599)"},
        {"move 1 600", "line 1: move needs X (0 .. 799) and Y (0 .. 599)"},
        {"move 1", "line 1: move needs X (0 .. 799) and Y (0 .. 599)"},
        {"move 1 2 3", "line 1: move needs X (0 .. 799) and Y (0 .. 599)"},
        {"click up", "line 1: the button is left, right or middle"},
        {"button left", "line 1: button needs down or up"},
        {"click left 5", "line 1: a button position needs X (0 .. 799) and Y (0 .. 599)"},
        {"wheel 0", "line 1: wheel needs notches (-100 .. 100, not 0)"},
        {"text", "line 1: text needs characters (a quoted string must be closed)"},
        {"text \"open", "line 1: text needs characters (a quoted string must be closed)"},
        {"text \"\"", "line 1: text needs characters (a quoted string must be closed)"},
        {"dump", "line 1: dump needs a file name"},
        {"quit now", "line 1: quit takes nothing"},
        {"touch press 0 1 2", "line 1: touch needs down, move or up"},
        {"touch down 10 1 2", "line 1: touch needs a finger (0 .. 9)"},
        {"touch up 1 2", "line 1: touch needs X (0 .. 799) and Y (0 .. 599)"},
        {"tap 800 10", "line 1: tap needs X (0 .. 799) and Y (0 .. 599)"},
        {"pad attach now", "line 1: pad attach and detach take nothing"},
        {"pad z", "line 1: pad needs a button (a, b, x, y, back, start, lb, rb, up, down, left, right)"},
        {"pad down trigger",
         "line 1: pad needs a button (a, b, x, y, back, start, lb, rb, up, down, left, right)"},
        {"pad a b", "line 1: pad needs a button (a, b, x, y, back, start, lb, rb, up, down, left, right)"},
        {"pad stick 101 0", "line 1: pad stick needs X and Y (-100 .. 100)"},
        {"pad stick 5", "line 1: pad stick needs X and Y (-100 .. 100)"},
    };
    // The message is compared whole, so rewording one in the parser means changing this table too.
    for (const auto& c : cases) {
        std::string error;
        Parse(c.script, &error);
        EXPECT_EQ(error, c.error) << c.script;
    }
    std::vector<SCRIPT_STEP> steps;
    std::string error;
    // A file that cannot be opened is a failure of its own, without a line number to name; only a
    // fragment of its message is checked.
    EXPECT_FALSE(LoadInputScript("/nonexistent/script.txt", &steps, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}
