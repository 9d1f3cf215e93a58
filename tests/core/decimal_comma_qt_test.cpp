// The program under the Qt front end (offscreen) with a decimal-comma locale
// in its environment, which Qt takes for the C library as it starts: start-up,
// a parameter file saved and read, and the trace exported as text, with
// points in the files (tests/core/decimal_comma.h), and number boxes that
// show a point, as the program reads them back.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <cctype>

#include "platform/ui/qt/ui_qt.h"
#include "tests/core/decimal_comma.h"
#include "tests/qt_modal.h"

namespace ivale::testing {
namespace {

// The numbers the line edits of the panels show: none with a decimal comma,
// some with a point.
void expectNumberBoxesWithPoints() {
    QCoreApplication::processEvents();
    int withPoint = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit) continue;
        const std::string text = edit->text().toStdString();
        EXPECT_FALSE(holdsDecimalComma(text)) << text;
        if (!text.empty() && text.find('.') != std::string::npos && std::isdigit(static_cast<unsigned char>(text[0])))
            ++withPoint;
    }
    EXPECT_GT(withPoint, 0);
}

TEST_F(DecimalCommaTest, QtStartUpReadsAndWritesNumbersWithAPoint) {
    ASSERT_EQ(::setenv("LC_ALL", comma.name.c_str(), 1), 0);
    ui::installQtFrontend();
    // The display opened first, as start-up opens it: Qt sets the C
    // library's locale from the environment here.
    static char program[] = "Ivale";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(ui::initRunTime(1, argv), 0);
    // No message comes up (a refused resource file would say so in one).
    whenModal([](QWidget* w) {
        ADD_FAILURE() << "a message came up: " << w->windowTitle().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(0);
        else w->close();
    });
    startSaveReadAndExport();
    ASSERT_NE(QApplication::instance(), nullptr);
    // The boxes of the model as start-up filled them, and filled again
    // after the numeric locale went back to the comma.
    expectNumberBoxesWithPoints();
    ASSERT_NE(std::setlocale(LC_NUMERIC, comma.name.c_str()), nullptr);
    ASSERT_TRUE(readNamedParameterFile(model));
    expectNumberBoxesWithPoints();
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace ivale::testing
