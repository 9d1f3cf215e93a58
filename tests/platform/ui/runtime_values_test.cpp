// Control values: exact round trips, user-entry coercion, text boxes, rings
// and list boxes, attributes.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/ui/runtime.h"
#include "ui_fixture.h"

namespace ui = ivale::ui;

// memcmp compares the stored bits, so this also tells -0.0 from 0.0 and catches any rounding to
// the two shown digits. No value here, not even the subnormal 4.9e-324 or 1e10, may be changed by
// setCtrlVal or getCtrlVal.
TEST_F(UiTest, DoubleControlKeepsTheVeryDouble) {
    const int p = load(MAIN);
    double d = 0;
    ASSERT_EQ(ui::getCtrlVal(p, MAIN_DBL, d), 0);
    EXPECT_EQ(d, 0.1);  // the default as strtod reads it, not rounded to 2 digits
    for (double v : {1.0 / 3.0, 0.1 + 0.2, -1e-300, 4.9e-324, 123456789.123456789, 1e10}) {
        ASSERT_EQ(ui::setCtrlVal(p, MAIN_DBL, v), 0);
        ASSERT_EQ(ui::getCtrlVal(p, MAIN_DBL, d), 0);
        EXPECT_EQ(std::memcmp(&d, &v, sizeof d), 0) << v;  // bit for bit, even beyond max
    }
    // Read as float and int: converted on the way out only.
    ui::setCtrlVal(p, MAIN_DBL, 2.75);
    float f = 0;
    int i = 0;
    // The float read rounds and the int read truncates toward zero (2.75 gives 2). Reading the
    // double again afterwards shows that neither read wrote back into the stored value.
    ui::getCtrlVal(p, MAIN_DBL, f);
    ui::getCtrlVal(p, MAIN_DBL, i);
    EXPECT_EQ(f, 2.75f);
    EXPECT_EQ(i, 2);
    ui::getCtrlVal(p, MAIN_DBL, d);
    EXPECT_EQ(d, 2.75);
}

TEST_F(UiTest, FloatIntStringValues) {
    const int p = load(MAIN);
    // The double 0.1 is narrowed on the way in. Reading it back as a double therefore widens 0.1f,
    // which is not the double 0.1.
    ui::setCtrlVal(p, MAIN_FLT, 0.1);  // stored as float
    float f = 0;
    double d = 0;
    ui::getCtrlVal(p, MAIN_FLT, f);
    ui::getCtrlVal(p, MAIN_FLT, d);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(d, static_cast<double>(0.1f));

    int i = 0;
    ui::getCtrlVal(p, MAIN_INT, i);
    EXPECT_EQ(i, 7);
    ui::setCtrlVal(p, MAIN_INT, -3.9);  // programmatic: truncated, not coerced into 0..100
    ui::getCtrlVal(p, MAIN_INT, i);
    EXPECT_EQ(i, -3);
    unsigned u = 0;
    // An unsigned value outside the 0..100 range round-trips unchanged, because only user entries
    // are coerced.
    ui::setCtrlVal(p, MAIN_INT, 250u);
    ui::getCtrlVal(p, MAIN_INT, u);
    EXPECT_EQ(u, 250u);

    std::string s;
    ui::getCtrlVal(p, MAIN_NAME, s);
    EXPECT_EQ(s, "abc");
    ui::setCtrlVal(p, MAIN_NAME, "a longer text than eight");  // programmatic: kept whole
    ui::getCtrlVal(p, MAIN_NAME, s);
    EXPECT_EQ(s, "a longer text than eight");
    char buf[5];
    // The buffer read copies at most size minus one characters and terminates them: size 5 gives
    // "a lo" and size 1 gives only the terminator. Size 0 has no room for even the terminator, so
    // it is refused.
    ASSERT_EQ(ui::getCtrlVal(p, MAIN_NAME, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "a lo");
    char one[1] = {'x'};
    ASSERT_EQ(ui::getCtrlVal(p, MAIN_NAME, one, 1), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(ui::getCtrlVal(p, MAIN_NAME, buf, 0), ui::UI_ERR_OUT_OF_RANGE);

    // This control keeps only 0 or 1: any nonzero value set reads back as 1.
    ui::setCtrlVal(p, MAIN_STOP, 5);
    ui::getCtrlVal(p, MAIN_STOP, i);
    EXPECT_EQ(i, 1);
    // For this control the value and the label text are one string, so setting one shows in the
    // other.
    ui::setCtrlVal(p, MAIN_MSG, "Peak");
    ui::getCtrlVal(p, MAIN_MSG, s);
    EXPECT_EQ(s, "Peak");
    ui::getCtrlAttribute(p, MAIN_MSG, ui::ATTR_LABEL_TEXT, s);
    EXPECT_EQ(s, "Peak");

    // Types that do not fit, unknown ids, a control of another panel.
    EXPECT_EQ(ui::setCtrlVal(p, MAIN_DBL, "1.5"), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::getCtrlVal(p, MAIN_NAME, d), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::setCtrlVal(p, MAIN_RUN, 1), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::setCtrlVal(p, 9999, 1), ui::UI_ERR_NO_SUCH_CONTROL);
    // TABLES_K0102 names a control of the TABLES panel. Looked up on this MAIN panel it counts as
    // unknown, not as a wrong type.
    EXPECT_EQ(ui::setCtrlVal(p, TABLES_K0102, 1.0), ui::UI_ERR_NO_SUCH_CONTROL);
    EXPECT_EQ(ui::setCtrlVal(p + 100, MAIN_DBL, 1.0), ui::UI_ERR_NO_SUCH_PANEL);
}

TEST_F(UiTest, UserEntriesAreCoercedAndSendEvents) {
    const int p = load(MAIN);
    double d = 0;
    int i = 0;
    // A user entry is clamped into the control's range, so 7.5 becomes 5.0. The typed text is
    // trimmed of spaces and then parsed exactly, with no rounding to the shown precision.
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_DBL, 7.5), 0);
    ui::getCtrlVal(p, MAIN_DBL, d);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_DBL, std::string(" -0.30000000000000004 ")), 0);
    ui::getCtrlVal(p, MAIN_DBL, d);
    EXPECT_EQ(d, -0.30000000000000004);  // exactly as typed
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_INT, 150), 0);
    ui::getCtrlVal(p, MAIN_INT, i);
    EXPECT_EQ(i, 100);
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_INT, std::string("41.6")), 0);
    ui::getCtrlVal(p, MAIN_INT, i);
    EXPECT_EQ(i, 42);
    ui::test::userSetValue(p, MAIN_NAME, std::string("0123456789"));
    std::string s;
    ui::getCtrlVal(p, MAIN_NAME, s);
    EXPECT_EQ(s, "01234567");  // a user cannot type past maxlength

    // Each entry: EVENT_VAL_CHANGED then EVENT_COMMIT with the callback data.
    EXPECT_EQ(eventsOf(MAIN_INT), (std::vector<int>{ui::EVENT_VAL_CHANGED, ui::EVENT_COMMIT,
                                                    ui::EVENT_VAL_CHANGED, ui::EVENT_COMMIT}));
    // Both accepted MAIN_INT entries produce calls, and every one of them must carry the same
    // callback data.
    for (const auto& c : calls())
        if (c.control == MAIN_INT) { EXPECT_EQ(c.data, 42); }

    // Text that is no number, dimmed and indicator controls: refused, nothing sent.
    calls().clear();
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_DBL, std::string("1.5x")), ui::UI_ERR_WRONG_TYPE);
    // Each cause of refusal is tried alone: first dimming, which is then cleared, and then
    // indicator mode. Neither may change the value or send an event.
    ui::setCtrlAttribute(p, MAIN_INT, ui::ATTR_DIMMED, 1);
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_INT, 3), ui::UI_ERR_WRONG_TYPE);
    ui::setCtrlAttribute(p, MAIN_INT, ui::ATTR_DIMMED, 0);
    ui::setCtrlAttribute(p, MAIN_INT, ui::ATTR_CTRL_MODE, ui::CTRL_INDICATOR);
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_INT, 3), ui::UI_ERR_WRONG_TYPE);
    ui::getCtrlVal(p, MAIN_INT, i);
    EXPECT_EQ(i, 42);
    ui::getCtrlVal(p, MAIN_DBL, d);
    EXPECT_EQ(d, -0.30000000000000004);
    EXPECT_TRUE(calls().empty());
}

// Text typed into a number box that is no number it takes is refused with a
// message that says why and which value stays; no number is guessed ("1,000"
// is one or a thousand). A blank box keeps its value without a word. The
// same for a number cell of a table.
TEST_F(UiTest, TypedTextThatIsNoNumberIsRefusedSayingWhy) {
    // Starting from 1.25 gives every message below the same fixed tail, " The value stays 1.25.".
    const int p = load(MAIN);
    ui::setCtrlVal(p, MAIN_DBL, 1.25);
    struct Case {
        const char* typed;
        const char* why;   // empty: no message
    };
    // Quoted text in the messages is trimmed: " -2,75e-3 " is quoted as "-2,75e-3". A comma with
    // exactly three digits after it is read as a possible thousands separator, which is why
    // "1,000" and "0,5" get different messages.
    const Case cases[] = {
        {"0,5", "\"0,5\" was not taken: numbers are typed with a decimal point, not a comma (0.5)."},
        {" -2,75e-3 ", "\"-2,75e-3\" was not taken: numbers are typed with a decimal point, not a comma (-2.75e-3)."},
        {"1,000", "\"1,000\" was not taken: numbers are typed with a decimal point and without commas between "
                  "thousands (1.5, 1000)."},
        {"1,000,000", "\"1,000,000\" was not taken: numbers are typed with a decimal point and without commas "
                      "between thousands (1.5, 1000)."},
        {"2.5x", "\"2.5x\" was not taken: \"x\" after 2.5 is not part of a number."},
        {"2.5 7", "\"2.5 7\" was not taken: \" 7\" after 2.5 is not part of a number."},
        {"abc", "\"abc\" was not taken: it is not a number."},
        {"nan", "\"nan\" was not taken: it is not a number."},
        {"-inf", "\"-inf\" was not taken: it is not a finite number."},
        {"1e999", "\"1e999\" was not taken: it is beyond the largest number this box holds (1.8e308)."},
        {"", ""},
        {"   ", ""},
    };
    // Each case starts with no popups and no calls, so any popup or event seen belongs to this
    // entry alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui::test::clearPopups();
        calls().clear();
        EXPECT_EQ(ui::test::userSetValue(p, MAIN_DBL, std::string(c.typed)), ui::UI_ERR_WRONG_TYPE);
        double d = 0;
        ui::getCtrlVal(p, MAIN_DBL, d);
        EXPECT_EQ(d, 1.25);
        EXPECT_TRUE(calls().empty());
        // An empty expected reason marks a blank entry: it is refused silently, with no popup at
        // all.
        if (*c.why == 0) {
            EXPECT_TRUE(ui::test::popups().empty());
            continue;
        }
        ASSERT_EQ(ui::test::popups().size(), 1u);
        // Only the first popup is checked, and its text must match exactly, tail included.
        EXPECT_EQ(ui::test::popups()[0].title, "! Error");
        EXPECT_EQ(ui::test::popups()[0].text, std::string(c.why) + " The value stays 1.25.");
    }
    // A number the box takes: no message.
    ui::test::clearPopups();
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_DBL, std::string("0.5")), 0);
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(UiTest, Attributes) {
    const int p = load(MAIN);
    double d = 0;
    int v = 0;
    std::string s;
    // Raising the maximum here keeps the MAIN_DBL value as it is; the attribute read back is the
    // one set.
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_MAX_VALUE, 10.0);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_MAX_VALUE, d);
    EXPECT_EQ(d, 10.0);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_DATA_TYPE, v);
    EXPECT_EQ(v, ui::TYPE_DOUBLE);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_PRECISION, v);
    EXPECT_EQ(v, 2);
    ui::setCtrlAttribute(p, MAIN_RUN, ui::ATTR_LABEL_TEXT, "__Done");
    ui::getCtrlAttribute(p, MAIN_RUN, ui::ATTR_LABEL_TEXT, s);
    EXPECT_EQ(s, "__Done");
    ui::getCtrlAttribute(p, MAIN_RUN, ui::ATTR_CALLBACK_NAME, s);
    EXPECT_EQ(s, "TestCtrlCb");
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_LABEL_COLOR, ui::COLOR_RED);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_LABEL_COLOR, v);
    EXPECT_EQ(v, ui::COLOR_RED);
    ui::getCtrlAttribute(p, MAIN_LAMP, ui::ATTR_ON_COLOR, v);
    EXPECT_EQ(v, ui::COLOR_RED);
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_VISIBLE, 0);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_VISIBLE, v);
    EXPECT_EQ(v, 0);
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_LEFT, 77);
    ui::getCtrlAttribute(p, MAIN_DBL, ui::ATTR_LEFT, v);
    EXPECT_EQ(v, 77);
    // An attribute that does not apply to the control's kind, or that cannot be changed after
    // loading, such as ATTR_DATA_TYPE, is refused as a wrong type.
    EXPECT_EQ(ui::setCtrlAttribute(p, MAIN_NAME, ui::ATTR_PRECISION, 3), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_XNAME, "x"), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_DATA_TYPE, 1), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::getCtrlKind(p, MAIN_UNITS), ui::KIND_RING);

    // Panel attributes.
    ui::setPanelAttribute(p, ui::ATTR_TITLE, std::string("Renamed"));
    ui::getPanelAttribute(p, ui::ATTR_TITLE, s);
    EXPECT_EQ(s, "Renamed");
    ui::getPanelAttribute(p, ui::ATTR_WIDTH, v);
    EXPECT_EQ(v, 600);
    // Loading a panel does not display it; only displayPanel adds it to the visible count, and
    // hidePanel removes it again.
    EXPECT_EQ(ui::test::visiblePanelCount(), 0);
    ui::setPanelAttribute(p, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(p);
    EXPECT_EQ(ui::test::visiblePanelCount(), 1);
    ui::getPanelAttribute(p, ui::ATTR_WINDOW_ZOOM, v);
    EXPECT_EQ(v, ui::WINDOW_MAXIMIZE);
    ui::hidePanel(p);
    EXPECT_EQ(ui::test::visiblePanelCount(), 0);
}

TEST_F(UiTest, TextBoxLines) {
    const int p = load(MAIN);
    int n = -1;
    std::string s;
    ui::getNumTextBoxLines(p, MAIN_LOG, n);
    EXPECT_EQ(n, 0);
    // setCtrlVal appends to a text box.
    ui::setCtrlVal(p, MAIN_LOG, "Q=\n1.0e+00");
    ui::setCtrlVal(p, MAIN_LOG, "    2.0e+00\n");
    ui::getCtrlVal(p, MAIN_LOG, s);
    EXPECT_EQ(s, "Q=\n1.0e+00    2.0e+00\n");
    ui::insertTextBoxLine(p, MAIN_LOG, 0, "newest first");
    ui::insertTextBoxLine(p, MAIN_LOG, -1, "last");
    ui::replaceTextBoxLine(p, MAIN_LOG, 1, "Q:");
    ui::deleteTextBoxLine(p, MAIN_LOG, 2);
    ui::getNumTextBoxLines(p, MAIN_LOG, n);
    EXPECT_EQ(n, 3);
    ui::getTextBoxLine(p, MAIN_LOG, 0, s);
    EXPECT_EQ(s, "newest first");
    ui::getTextBoxLine(p, MAIN_LOG, 2, s);
    EXPECT_EQ(s, "last");
    EXPECT_EQ(ui::getTextBoxLine(p, MAIN_LOG, 3, s), ui::UI_ERR_OUT_OF_RANGE);
    // Index -1 means the end, but an index past the line count (5 of 3) is refused.
    EXPECT_EQ(ui::insertTextBoxLine(p, MAIN_LOG, 5, "x"), ui::UI_ERR_OUT_OF_RANGE);
    ui::resetTextBox(p, MAIN_LOG, "");
    ui::getNumTextBoxLines(p, MAIN_LOG, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ui::insertTextBoxLine(p, MAIN_DBL, 0, "x"), ui::UI_ERR_WRONG_TYPE);
}

TEST_F(UiTest, RingsAndListBoxes) {
    const int p = load(MAIN);
    int v = -1, idx = -1, n = 0;
    ui::getCtrlVal(p, MAIN_UNITS, v);
    EXPECT_EQ(v, 1);  // index=1 in the file
    EXPECT_EQ(ui::setCtrlVal(p, MAIN_UNITS, 2), 0);
    ui::getCtrlIndex(p, MAIN_UNITS, idx);
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(ui::setCtrlVal(p, MAIN_UNITS, 9), ui::UI_ERR_OUT_OF_RANGE);
    // Inserting before the selected item shifts its index from 2 to 3, while its value stays 2.
    ui::insertListItem(p, MAIN_UNITS, 0, "Probability", 3);  // selection stays on "pA"
    ui::getCtrlIndex(p, MAIN_UNITS, idx);
    EXPECT_EQ(idx, 3);
    ui::getCtrlVal(p, MAIN_UNITS, v);
    EXPECT_EQ(v, 2);
    // Deleting from index 2 to the end also removes the selected item (index 3). The selection
    // falls back to the last remaining item, index 1.
    ui::deleteListItem(p, MAIN_UNITS, 2, -1);  // deletes the selected item and after
    ui::getNumListItems(p, MAIN_UNITS, n);
    EXPECT_EQ(n, 2);
    ui::getCtrlIndex(p, MAIN_UNITS, idx);
    EXPECT_EQ(idx, 1);
    std::string label;
    ui::getLabelFromIndex(p, MAIN_UNITS, 0, label);
    EXPECT_EQ(label, "Probability");
    EXPECT_EQ(ui::insertListItem(p, MAIN_UNITS, -1, "x", std::string("t")), ui::UI_ERR_WRONG_TYPE);
    // User choice sends the events.
    EXPECT_EQ(ui::test::userSetValue(p, MAIN_UNITS, 0), 0);
    ui::getCtrlIndex(p, MAIN_UNITS, idx);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(eventsOf(MAIN_UNITS), (std::vector<int>{ui::EVENT_VAL_CHANGED, ui::EVENT_COMMIT}));
    // An empty list has no selection, so it reports index -1 and refuses a value read.
    ui::clearListCtrl(p, MAIN_UNITS);
    ui::getCtrlIndex(p, MAIN_UNITS, idx);
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(ui::getCtrlVal(p, MAIN_UNITS, v), ui::UI_ERR_OUT_OF_RANGE);

    // A list of text values with check marks, declared by a family.
    std::string s;
    ui::getNumListItems(p, MAIN_MODELS, n);
    EXPECT_EQ(n, 3);
    ui::getValueFromIndex(p, MAIN_MODELS, 2, s);
    EXPECT_EQ(s, "model3.mod");
    int checked = 0;
    ui::isListItemChecked(p, MAIN_MODELS, 1, checked);
    EXPECT_EQ(checked, 1);
    ui::isListItemChecked(p, MAIN_MODELS, 0, checked);
    EXPECT_EQ(checked, 0);
    // For a list with text values, setCtrlVal selects the item whose value matches the given
    // string.
    ui::setCtrlVal(p, MAIN_MODELS, "model2.mod");
    ui::getCtrlVal(p, MAIN_MODELS, s);
    EXPECT_EQ(s, "model2.mod");
}

TEST(UiFormat, NumbersShowPrecisionAndFormat) {
    using ivale::ui::detail::formatNumber;
    // 0.125 is exact in binary, so this tie is rounded to 0.12, not 0.13. The same happens to
    // -1234.5 in scientific form.
    EXPECT_EQ(formatNumber(0.125, ui::TYPE_DOUBLE, ui::FORMAT_DECIMAL, 2), "0.12");
    EXPECT_EQ(formatNumber(-1234.5, ui::TYPE_DOUBLE, ui::FORMAT_SCIENTIFIC, 3), "-1.234e+03");
    // Engineering form keeps the exponent a multiple of three, with the precision counting digits
    // after the point. So 12345 becomes 12.35e3 and 0.00042 becomes 420.0e-6.
    EXPECT_EQ(formatNumber(12345.0, ui::TYPE_DOUBLE, ui::FORMAT_ENGINEERING, 2), "12.35e3");
    EXPECT_EQ(formatNumber(0.00042, ui::TYPE_DOUBLE, ui::FORMAT_ENGINEERING, 1), "420.0e-6");
    EXPECT_EQ(formatNumber(42.0, ui::TYPE_INT, ui::FORMAT_DECIMAL, 3), "42");
    // A value that is not zero never reads as zero in a decimal box.
    EXPECT_EQ(formatNumber(1.2e-7, ui::TYPE_DOUBLE, ui::FORMAT_DECIMAL, 4), "1.2000e-07");
    EXPECT_EQ(formatNumber(-4e-5, ui::TYPE_FLOAT, ui::FORMAT_DECIMAL, 3), "-4.000e-05");
    EXPECT_EQ(formatNumber(0.0004, ui::TYPE_DOUBLE, ui::FORMAT_DECIMAL, 4), "0.0004");
    EXPECT_EQ(formatNumber(0.0, ui::TYPE_DOUBLE, ui::FORMAT_DECIMAL, 4), "0.0000");
}
